#include "designer/ui/PlacementPreview.h"

#include "itemwidgets/ItemWidgetFactory.h"
#include "reporting/Guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace kivo {

namespace {

constexpr int kDropCallSite = 3202;
const QColor kOutlineColor(0x35, 0x66, 0xd6);

// A dashed outline over the sample, so the preview reads as "not placed yet".
class PreviewOutline : public QWidget
{
public:
    explicit PreviewOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(kOutlineColor);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

PlacementPreview::PlacementPreview(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("PlacementPreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(0.85);
    // The preview follows the pointer before any button goes down.
    setMouseTracking(true);
}

QPoint PlacementPreview::topLeftFor(const QPoint& globalPos, const QSize& size)
{
    return globalPos - QPoint(size.width() / 2, size.height() / 2);
}

void PlacementPreview::start(const TItem& sample, const QPoint& globalPos)
{
    delete m_sample;
    delete m_outline;
    TItem shown;
    shown.Assign(sample);
    shown.X = 0;
    shown.Y = 0;
    shown.Align = 0;
    m_sample = ItemWidgetFactory::create(shown, this);
    const QSize size(std::max(sample.Width, 1), std::max(sample.Height, 1));
    if (m_sample)
        m_sample->setGeometry(QRect(QPoint(0, 0), size));
    m_outline = new PreviewOutline(this);
    m_outline->setGeometry(QRect(QPoint(0, 0), size));
    m_outline->raise();
    setFixedSize(size);
    centreOn(globalPos);
    show();
    raise();
    // The cross pointer says that a click now places the item; Escape calls it off.
    grabMouse(Qt::CrossCursor);
    grabKeyboard();
    // The window system takes a pointer grab only once the window is really on the screen; grab
    // again when it is, so that moves outside the builder's windows reach the preview too.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            grabMouse(Qt::CrossCursor);
            grabKeyboard();
        }
    });
}

void PlacementPreview::finish()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    hide();
}

void PlacementPreview::centreOn(const QPoint& globalPos)
{
    move(topLeftFor(globalPos, size()));
}

void PlacementPreview::mouseMoveEvent(QMouseEvent* event)
{
    centreOn(event->globalPosition().toPoint());
}

void PlacementPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint globalPos = event->globalPosition().toPoint();
    guarded(kDropCallSite, [&] {
        if (dropped)
            dropped(globalPos);
    });
}

void PlacementPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        event->ignore();
        return;
    }
    guarded(kDropCallSite, [&] {
        if (cancelled)
            cancelled();
    });
}

} // namespace kivo
