#include "bundle/PortableLaunch.h"

#include "bundle/BundleFormat.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>

namespace kivo {

PortableLaunch takePortableLaunch()
{
    PortableLaunch launch;
    const QByteArray file = qgetenv(bundle::kProgramFileVariable);
    const QByteArray offset = qgetenv(bundle::kDocumentOffsetVariable);
    qunsetenv(bundle::kProgramFileVariable);
    qunsetenv(bundle::kDocumentOffsetVariable);
    const QByteArray data = qgetenv(bundle::kDataOffsetVariable);
    qunsetenv(bundle::kDataOffsetVariable);
    bool number = false;
    launch.documentOffset = offset.toLongLong(&number);
    launch.active = !file.isEmpty() && number && launch.documentOffset > 0;
    if (launch.active) {
        launch.programFile = QString::fromLocal8Bit(file);
        bool dataNumber = false;
        const qint64 dataOffset = data.toLongLong(&dataNumber);
        if (dataNumber && dataOffset > 0)
            launch.dataOffset = dataOffset;
    } else
        launch.documentOffset = -1;
    return launch;
}

void restoreHostEnvironment()
{
    const QByteArray changed = qgetenv(bundle::kChangedVariablesVariable);
    if (changed.isEmpty())
        return;
    for (const QByteArray& variable : changed.split(':')) {
        const QByteArray saved = bundle::kSavedVariablePrefix + variable;
        if (qEnvironmentVariableIsSet(saved.constData()))
            qputenv(variable.constData(), qgetenv(saved.constData()));
        else
            qunsetenv(variable.constData());
        qunsetenv(saved.constData());
    }
    qunsetenv(bundle::kChangedVariablesVariable);
}

} // namespace kivo
