#include "app/HeadlessCommands.h"
#include "app/ui/Autosave.h"
#include "app/ui/MainViews.h"
#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/SplashWindow.h"
#include "designer/ui/BuilderStyle.h"
#include "designer/ui/BuilderWindow.h"
#include "model/GlobalValuesU.h"
#include "platform/Folders.h"
#include "platform/PrivateTemp.h"
#include "platform/UserStore.h"
#include "reporting/Guard.h"
#include "reporting/ui/ContextHelp.h"
#include "reporting/ui/HelpMenu.h"
#include "service/WorkroomCustomFunctions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kAboutCallSite = 5140;
constexpr int kActivationMessageCallSite = 5141;
constexpr int kCustomFunctionsCallSite = 5142;

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Why the window cannot be shown, or empty when a display seems to be there. Qt itself ends the
// process with an abort and several lines of advice when it finds none; a person who started
// the builder over ssh should read one line that says what is wrong.
QString missingDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return {};
    if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    // A local display ":N" is a socket of the X server; a remote one is left to Qt.
    if (display.startsWith(QLatin1Char(':'))) {
        const QString number = display.mid(1).section(QLatin1Char('.'), 0, 0);
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number))
            return QStringLiteral("no X server answers on DISPLAY %1").arg(display);
    }
    return {};
}

// The splash picture in a window of its own; nothing when the picture is missing or unusable,
// since the builder works as well without it.
kivo::SplashWindow* showSplash()
{
    kivo::SplashWindow* splash = nullptr;
    kivo::guarded(kAboutCallSite, [&] {
        const QImage picture = kivo::SplashWindow::builderPicture();
        if (picture.isNull())
            return;
        splash = new kivo::SplashWindow(picture);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->start();
    });
    return splash;
}

// 1280 x 800 where that fits; a larger screen gets four fifths of its room, so that the design
// view grows with it; either way centred on the screen.
void placeOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.resize(1280, 800);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize wanted = QSize(1280, 800).expandedTo(room.size() * 4 / 5).boundedTo(room.size());
    window.resize(wanted);
    window.move(room.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
}

// The builder's own icon in every size the artwork draws, for its windows and the task bar.
QIcon builderIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(kivo::Folders::dataFile(QStringLiteral("icons/kivo-%1.png").arg(size)));
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    // Scratch files of builder runs that crashed or were killed go first.
    kivo::PrivateTemp::removeStaleSessions();
    // Sub-commands need no display, so the choice is made before any window system is touched.
    if (kivo::isCommandLineForHeadless(argumentList(argc, argv))) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kivo"));
        return kivo::runHeadlessCommand(QCoreApplication::arguments()).value_or(0);
    }
    if (const QString why = missingDisplay(); !why.isEmpty()) {
        std::fprintf(stderr,
                     "kivo: the builder needs a graphical display (%s); 'kivo --help' lists "
                     "what runs without one\n",
                     qPrintable(why));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kivo Software Builder"));
    QApplication::setApplicationVersion(QStringLiteral(KIVO_VERSION));
    // The desktop matches the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kivo"));
    QApplication::setWindowIcon(builderIcon());
    kivo::applyBuilderStyle();

    kivo::SingleInstance instance;
    if (!instance.claim()) {
        // A second start shows its splash, asks the running builder to come forward and ends
        // without a window of its own.
        // A double-clicked project goes to the running builder, which opens it.
        instance.notifyRunning(1000, QApplication::arguments().value(1));
        if (QPointer<kivo::SplashWindow> splash = showSplash()) {
            QEventLoop wait;
            QObject::connect(splash, &QObject::destroyed, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return 0;
    }

    kivo::TProject project;
    kivo::TDesignerState state;
    kivo::UserStore store;
    // The user's custom functions are read before the main window is shown.
    kivo::WorkroomCustomFunctions customFunctions;
    kivo::guarded(kCustomFunctionsCallSite, [&] { customFunctions.load(); });
    kivo::BuilderWindow window(project, state);
    kivo::ProjectLifecycle lifecycle(window, project, state, store,
                                     QApplication::arguments().mid(1));
    kivo::ProgramCommands program(window, project, state, lifecycle);
    kivo::addMainViews(window, lifecycle, customFunctions);
    kivo::addDataViews(window, lifecycle, project, state);
    kivo::fillHelpMenu(
        *window.helpMenu(), [] { kivo::SplashWindow::showAboutBox(); }, {}, {},
        [&lifecycle] { lifecycle.openTemplates(); });
    kivo::addSideCommands(window, program);
    kivo::ContextHelp contextHelp;
    contextHelp.designerContext = [&state] {
        return state.ItemBeingEdited && state.CurrentItemIndex >= 0
                   ? kivo::helpContextOfKind(state.CurrentItem.ItemType)
                   : QString();
    };
    kivo::Autosave autosave(lifecycle);
    autosave.askRestore = [&window](const kivo::RecoveryCopy& copy) {
        return kivo::Autosave::askWithMessageBox(copy, &window);
    };
    instance.activationRequested = [&lifecycle] {
        kivo::guarded(kActivationMessageCallSite, [&] { lifecycle.bringToFront(); });
    };
    // After the save prompt, as a Reopen entry does; outside the socket's handler, because the
    // prompt waits for the user.
    instance.openRequested = [&lifecycle](const QString& path) {
        QTimer::singleShot(0, &lifecycle, [&lifecycle, path] {
            kivo::guarded(kActivationMessageCallSite, [&] { lifecycle.openWithPrompt(path); });
        });
    };

    placeOnScreen(window);
    window.show();
    showSplash();
    window.activateWindow();
    const int exitCode = QApplication::exec();
    // A normal end: the work was saved or deliberately left, so no recovery copy is kept.
    autosave.discard();
    return exitCode;
}
