#include "app/ui/SplashWindow.h"

#include "model/SplashFade.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace kivo {

namespace {

constexpr int kFadeCallSite = 5130;
constexpr int kCloseCallSite = 5131;
constexpr int kAboutCallSite = 5132;

} // namespace

SplashWindow::SplashWindow(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(SplashFade::premultiplied(picture))
{
    setObjectName(QStringLiteral("SplashWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_picture.size());
    // Without a compositing window manager a translucent window shows black where the picture
    // is transparent; the mask keeps the corners and margins out of the window there too.
    setMask(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
    m_fade.setInterval(SplashFade::kTickMilliseconds);
    connect(&m_fade, &QTimer::timeout, this,
            [this] { guarded(kFadeCallSite, [&] { fadeStep(); }); });
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(SplashFade::kShowMilliseconds);
    connect(&m_closeTimer, &QTimer::timeout, this,
            [this] { guarded(kCloseCallSite, [&] { close(); }); });
}

QImage SplashWindow::builderPicture()
{
    QImage picture(Folders::dataFile(QStringLiteral("splash.png")));
    if (picture.isNull())
        return {};
    return picture.convertToFormat(QImage::Format_ARGB32);
}

void SplashWindow::start()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_opacity = 0;
    setWindowOpacity(0.0);
    show();
    m_fade.start();
    m_closeTimer.start();
}

void SplashWindow::startAsAboutBox()
{
    // Called up from the menu, the box must take the keyboard from the main window for Escape
    // to reach it; a splash-screen window is never given the focus.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
    m_closeTimer.setInterval(kAboutMilliseconds);
    // The about box says which version this is, for reports and for checking for updates.
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(KIVO_VERSION)), this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    version->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 120);"
                                          " padding: 3px 8px; border-radius: 4px; }"));
    // Measured before its style is applied, the label would leave out the padding and cut off
    // the end of its text.
    version->ensurePolished();
    version->adjustSize();
    // Inside the picture's card: the transparent margin around it is masked out of the window
    // and would cut the label off.
    const QRect card = mask().isEmpty() ? rect() : mask().boundingRect();
    version->move(card.right() - version->width() - 16, card.bottom() - version->height() - 16);
    start();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

SplashWindow* SplashWindow::showAboutBox(QWidget* parent)
{
    SplashWindow* about = nullptr;
    guarded(kAboutCallSite, [&] {
        const QImage picture = builderPicture();
        if (picture.isNull())
            return;
        about = new SplashWindow(picture, parent);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->startAsAboutBox();
    });
    return about;
}

void SplashWindow::fadeStep()
{
    m_opacity = SplashFade::nextOpacity(m_opacity);
    setWindowOpacity(m_opacity / double(SplashFade::kOpaque));
    if (m_opacity >= SplashFade::kOpaque)
        m_fade.stop();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    guarded(kCloseCallSite, [&] { close(); });
}

void SplashWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    guarded(kCloseCallSite, [&] { close(); });
}

} // namespace kivo
