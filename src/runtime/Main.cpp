#include "runtime/ProgramImage.h"
#include "runtime/RuntimeDump.h"
#include "runtime/RuntimeIcon.h"
#include "runtime/RuntimeWindow.h"
#include "runtime/TerminationSignals.h"

#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

using namespace kivo;

constexpr int kExitCannotStart = 1;

// Automation for the tests that run built programs: where to write the description of the
// shown window, and whether to end right after writing it.
constexpr const char* kDumpVariable = "KIVO_RUNTIME_DUMP";
constexpr const char* kExitAfterDumpVariable = "KIVO_RUNTIME_EXIT_AFTER_DUMP";
// Messages go to stderr instead of a dialog that nobody would close.
constexpr const char* kNoDialogVariable = "KIVO_RUNTIME_NO_DIALOG";

bool dialogsWanted()
{
    return !qEnvironmentVariableIsSet(kDumpVariable) &&
           qEnvironmentVariable(kNoDialogVariable) != QLatin1String("1");
}

int cannotStart(const QString& reason)
{
    const QString message =
        QStringLiteral("This program cannot start: its program data is missing or damaged.");
    std::fprintf(stderr, "%s\n%s\n", qPrintable(message), qPrintable(reason));
    if (dialogsWanted())
        QMessageBox::critical(nullptr, QStringLiteral("Kivo"), message);
    return kExitCannotStart;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Reports go to the builder's maker; a built program belongs to its user and sends none.
    setReportDelivery(false);
    // The program ends when its main window closes, whatever other windows are open then.
    app.setQuitOnLastWindowClosed(false);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
                     [] { QApplication::closeAllWindows(); });

    ExtractedFiles extracted;
    TProject project;
    const ProgramLoad load = ProgramImage::load(QCoreApplication::applicationFilePath(), project);
    extracted.add(load.extractedFiles);
    if (!load.ok)
        return cannotStart(load.error);

    const QIcon icon = runtimeIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    RuntimeWindow window(project.ArrWindows.front());
    QObject::connect(&window, &RuntimeWindow::closed, &app, [] { QCoreApplication::quit(); });
    window.showAsDesigned();

    const QString dumpPath = qEnvironmentVariable(kDumpVariable);
    if (!dumpPath.isEmpty()) {
        const bool exitAfterDump =
            qEnvironmentVariable(kExitAfterDumpVariable) == QLatin1String("1");
        const QStringList files = load.extractedFiles;
        QTimer::singleShot(0, &window, [&window, dumpPath, exitAfterDump, files] {
            if (!RuntimeDump::write(dumpPath, window, files))
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(dumpPath));
            if (exitAfterDump)
                window.close();
        });
    }
    return app.exec();
}
