#include "app/HeadlessCommands.h"
#include "designer/ui/BuilderWindow.h"
#include "model/GlobalValuesU.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>

namespace {

// Sub-commands need no display, so the choice is made before any window system is touched.
bool wantsHeadless(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const char* first = argv[1];
    return std::strcmp(first, "build") == 0 || std::strcmp(first, "resave") == 0 || first[0] == '-';
}

} // namespace

int main(int argc, char** argv)
{
    if (wantsHeadless(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kivo"));
        return kivo::runHeadlessCommand(QCoreApplication::arguments()).value_or(0);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kivo Software Builder"));
    kivo::TProject project;
    kivo::TDesignerState state;
    kivo::BuilderWindow window(project, state);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
