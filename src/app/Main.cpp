#include "app/HeadlessCommands.h"
#include "app/ui/MainViews.h"
#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/SplashWindow.h"
#include "designer/ui/BuilderStyle.h"
#include "designer/ui/BuilderWindow.h"
#include "model/GlobalValuesU.h"
#include "platform/UserStore.h"
#include "reporting/Guard.h"
#include "reporting/ui/HelpMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cstring>
#include <memory>

namespace {

constexpr int kAboutCallSite = 5140;
constexpr int kActivationMessageCallSite = 5141;

// Sub-commands need no display, so the choice is made before any window system is touched.
bool wantsHeadless(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const char* first = argv[1];
    return std::strcmp(first, "build") == 0 || std::strcmp(first, "resave") == 0 || first[0] == '-';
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
    QApplication::setApplicationVersion(QStringLiteral(KIVO_VERSION));
    kivo::applyBuilderStyle();

    kivo::SingleInstance instance;
    if (!instance.claim()) {
        // A second start shows its splash, asks the running builder to come forward and ends
        // without a window of its own.
        instance.notifyRunning();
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
    kivo::BuilderWindow window(project, state);
    kivo::ProjectLifecycle lifecycle(window, project, state, store,
                                     QApplication::arguments().mid(1));
    kivo::ProgramCommands program(window, project, state, lifecycle);
    kivo::addMainViews(window, lifecycle);
    kivo::fillHelpMenu(*window.helpMenu(), [] { kivo::SplashWindow::showAboutBox(); });
    kivo::addSideCommands(window, program);
    instance.activationRequested = [&lifecycle] {
        kivo::guarded(kActivationMessageCallSite, [&] { lifecycle.bringToFront(); });
    };

    placeOnScreen(window);
    window.show();
    showSplash();
    window.activateWindow();
    return QApplication::exec();
}
