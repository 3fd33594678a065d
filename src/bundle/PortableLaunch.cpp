/*
 * Reads and clears the variables the start part hands to the runtime, puts back the host variables
 * it changed, and points GStreamer at the bundle's plugins while a BundledMediaFramework lives.
 * takePortableLaunch and restoreHostEnvironment each remove the variables they read, so programs
 * the runtime starts later never see them. BundledMediaFramework records each variable before
 * overwriting it, and its destructor restores exactly that recorded state.
 */
#include "bundle/PortableLaunch.h"

#include "bundle/BundleFormat.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstdlib>

namespace kivo {

PortableLaunch takePortableLaunch()
{
    PortableLaunch launch;
    // All three hand-over variables are read first and then unset, even when the launch turns out
    // inactive, so none of them leaks into child processes.
    const QByteArray file = qgetenv(bundle::kProgramFileVariable);
    const QByteArray offset = qgetenv(bundle::kDocumentOffsetVariable);
    qunsetenv(bundle::kProgramFileVariable);
    qunsetenv(bundle::kDocumentOffsetVariable);
    const QByteArray data = qgetenv(bundle::kDataOffsetVariable);
    qunsetenv(bundle::kDataOffsetVariable);
    bool number = false;
    launch.documentOffset = offset.toLongLong(&number);
    // The launch counts only with a program file and a positive number. For example, an offset of
    // "0" or "abc" leaves it inactive, and documentOffset is then reset to -1.
    launch.active = !file.isEmpty() && number && launch.documentOffset > 0;
    if (launch.active) {
        launch.programFile = QString::fromLocal8Bit(file);
        bool dataNumber = false;
        const qint64 dataOffset = data.toLongLong(&dataNumber);
        // The data section is optional: a missing, zero or non-numeric value keeps dataOffset at
        // -1.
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
    // The list is colon-separated, such as "LD_LIBRARY_PATH:QT_PLUGIN_PATH". For each name, the
    // saved copy under kSavedVariablePrefix holds the user's value.
    for (const QByteArray& variable : changed.split(':')) {
        const QByteArray saved = bundle::kSavedVariablePrefix + variable;
        // A saved copy means the user had the variable, so it is restored. No saved copy means the
        // start part created it, so it is removed.
        if (qEnvironmentVariableIsSet(saved.constData()))
            qputenv(variable.constData(), qgetenv(saved.constData()));
        else
            qunsetenv(variable.constData());
        // The saved copy is dropped too, so the restored environment carries no trace of the start
        // part.
        qunsetenv(saved.constData());
    }
    qunsetenv(bundle::kChangedVariablesVariable);
}

// Both the scanner and the plugin folder must be present; otherwise an empty string leaves
// GStreamer on the system's setup.
QString BundledMediaFramework::pluginFolder()
{
    const QDir runtimeFolder(QCoreApplication::applicationDirPath());
    // Only a bundle has the scanner beside its plugins; a runtime installed elsewhere uses the
    // system's GStreamer as it is.
    if (!QFileInfo::exists(runtimeFolder.filePath(QStringLiteral("libexec/gst-plugin-scanner"))))
        return {};
    const QString folder = runtimeFolder.filePath(QStringLiteral("gstreamer-1.0"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

BundledMediaFramework::BundledMediaFramework()
{
    // GStreamer reads the variables once, when it starts.
    static bool pointed = false;
    // Only the first construction in the process changes and records anything. Later instances
    // save nothing, so their destructors restore nothing.
    if (pointed)
        return;
    pointed = true;
    const QString plugins = pluginFolder();
    if (plugins.isEmpty())
        return;
    const QDir runtimeFolder(QCoreApplication::applicationDirPath());
    // Plugins, scanner and registry are all redirected together, so the scanner builds a registry
    // for exactly the bundle's plugins.
    const QPair<const char*, QString> variables[] = {
        {"GST_PLUGIN_SYSTEM_PATH_1_0", plugins},
        // Plugins the user installed for another GStreamer may not load into this one.
        {"GST_PLUGIN_PATH_1_0", QString()},
        {"GST_PLUGIN_SCANNER_1_0",
         runtimeFolder.filePath(QStringLiteral("libexec/gst-plugin-scanner"))},
        // The registry belongs to the bundle's plugins: the cache entry keeps it.
        {"GST_REGISTRY_1_0", runtimeFolder.filePath(QStringLiteral("gstreamer-1.0.registry"))},
    };
    for (const auto& [name, value] : variables) {
        // An unset variable is recorded as nullopt rather than an empty value, so the destructor
        // can tell "was empty" from "was absent".
        m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name)
                                              ? std::optional<QByteArray>(qgetenv(name))
                                              : std::nullopt});
        qputenv(name, QFile::encodeName(value));
    }
}

BundledMediaFramework::~BundledMediaFramework()
{
    // Each recorded variable goes back to its old value, or is unset if it did not exist before.
    for (const auto& [name, value] : std::as_const(m_saved)) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

} // namespace kivo
