/*
 * Shows a picture as a borderless, always-on-top splash window. The constructor loads the picture
 * and sets up two timers. start() centres the window and shows it at zero opacity. The fade timer
 * then raises the opacity tick by tick until it is opaque. The single-shot timer or a mouse click
 * closes the window, and closing emits finished at most once.
 */
#include "runtime/RuntimeSplash.h"

#include "itemwidgets/ItemWidgetValues.h"
#include "model/SplashFade.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace kivo {

namespace {

// A damaged document must not keep a program behind its splash for days.
constexpr int kLongestSplashSeconds = 60;

} // namespace

RuntimeSplash::RuntimeSplash(const QString& picturePath, int seconds, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    const QPixmap pixmap = loadItemPicture(picturePath);
    if (!pixmap.isNull())
        m_picture =
            SplashFade::premultiplied(pixmap.toImage().convertToFormat(QImage::Format_ARGB32));
    setAttribute(Qt::WA_TranslucentBackground);
    // An unreadable picture gives a 1×1 window rather than an empty one.
    setFixedSize(m_picture.isNull() ? QSize(1, 1) : m_picture.size());
    m_fade.setInterval(SplashFade::kTickMilliseconds);
    connect(&m_fade, &QTimer::timeout, this, &RuntimeSplash::fadeStep);
    m_closeTimer.setSingleShot(true);
    // The delay in milliseconds is clamped first: 300 seconds becomes 60000 ms, and a negative
    // value becomes 0, so the splash closes as soon as the event loop runs.
    m_closeTimer.setInterval(std::clamp(seconds, 0, kLongestSplashSeconds) * 1000);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void RuntimeSplash::start()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_opacity = 0;
    setWindowOpacity(0.0);
    show();
    m_fade.start();
    m_closeTimer.start();
}

void RuntimeSplash::fadeStep()
{
    m_opacity = SplashFade::nextOpacity(m_opacity);
    setWindowOpacity(m_opacity / double(SplashFade::kOpaque));
    if (m_opacity >= SplashFade::kOpaque)
        m_fade.stop();
}

void RuntimeSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode copies the picture's alpha unchanged onto the translucent window instead of
    // blending it over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void RuntimeSplash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

void RuntimeSplash::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    m_fade.stop();
    m_closeTimer.stop();
    // A timer close and a click can both reach here, so finished is emitted only the first time.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished();
    }
}

} // namespace kivo
