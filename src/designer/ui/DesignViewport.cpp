/*
 * Shows the program window being designed, inside a scroll area. A painted desk holds a window
 * picture, which hosts the design surface, and three grips at the picture's edges resize the
 * window. paintFrame sizes the picture from the current window and then places the grips and sizes
 * the desk around it. A grip drag is a press, moves and a release. The press snapshots the items'
 * bounds and opens an undo step. Each move only emits gripDragged with the proposed size. The
 * release has the surface read back any item bounds that changed meanwhile.
 */
#include "designer/ui/DesignViewport.h"

#include "designer/ui/DesignSurface.h"
#include "designer/ui/WindowPicture.h"
#include "reporting/Guard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kGripCallSite = 3601;
constexpr int kGripSize = 7;
// Room around the window picture, so the grips and a little of the desk stay visible.
constexpr int kCanvasMargin = 24;
const QColor kDeskColor(0xdd, 0xe2, 0xea);

// The desk the window picture lies on. Painted rather than given by a palette, which would
// pass on to the items and make them look unlike the built program.
class DeskWidget : public QWidget
{
public:
    // The widget fills its whole area itself, so Qt need not clear it first.
    DeskWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kDeskColor); }
};

class GripWidget : public QWidget
{
public:
    GripWidget(QWidget* parent, const QString& name, Qt::CursorShape shape) : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(kGripSize, kGripSize);
        setCursor(shape);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0x35, 0x66, 0xd6));
        // The outline is drawn one pixel in from the right and bottom, so it falls inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

DesignViewport::DesignViewport(TProject& project, TDesignerState& state, QWidget* parent)
    : QScrollArea(parent), m_project(project), m_state(state)
{
    setObjectName(QStringLiteral("DesignViewport"));
    setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size paintFrame gives it, and the scroll bars appear when it is larger
    // than the view.
    setWidgetResizable(false);
    m_canvas = new DeskWidget;
    m_canvas->setObjectName(QStringLiteral("DesignCanvas"));
    // Each widget is parented to the one before, so Qt deletes the whole chain with the viewport.
    m_picture = new WindowPicture(m_canvas);
    m_surface = new DesignSurface(project, state, m_picture);
    m_picture->setSurface(m_surface);

    const std::pair<const char*, Qt::CursorShape> grips[3] = {
        {"BottomGrip", Qt::SizeVerCursor},
        {"RightGrip", Qt::SizeHorCursor},
        {"CornerGrip", Qt::SizeFDiagCursor},
    };
    for (size_t i = 0; i < 3; ++i) {
        m_grips[i] = new GripWidget(m_canvas, QString::fromLatin1(grips[i].first), grips[i].second);
        // The viewport's own eventFilter handles the grips' mouse events.
        m_grips[i]->installEventFilter(this);
    }
    setWidget(m_canvas);
    paintFrame();
}

TWindow& DesignViewport::currentWindow()
{
    // The index is clamped to the range 0 to WindowCount(), the last window.
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    return m_project.ArrWindows[size_t(index)];
}

void DesignViewport::paintFrame()
{
    const TWindow& window = currentWindow();
    // A stored size of zero or less is painted as one pixel.
    const QSize designed(std::max(window.Width, 1), std::max(window.Height, 1));
    m_picture->setIconFile(m_project.DefaultIcon);
    m_picture->paintFrame(window.BorderType, window.Title, designed,
                          window.UseMainMenu ? &window.MainMenuLink : nullptr);
    // The grips sit at the edges of the picture, menu bar included.
    const QSize size = m_picture->size();
    const QPoint origin(kCanvasMargin, kCanvasMargin);
    m_picture->move(origin);
    // Example: a 400x300 picture at margin 24 puts the bottom grip at (221,324), the right grip at
    // (424,171) and the corner at (424,324). The canvas then becomes 455x355.
    m_grips[kBottomGrip]->move(origin + QPoint(size.width() / 2 - kGripSize / 2, size.height()));
    m_grips[kRightGrip]->move(origin + QPoint(size.width(), size.height() / 2 - kGripSize / 2));
    m_grips[kCornerGrip]->move(origin + QPoint(size.width(), size.height()));
    for (QWidget* grip : m_grips)
        grip->raise();
    m_canvas->resize(size.width() + kGripSize + 2 * kCanvasMargin,
                     size.height() + kGripSize + 2 * kCanvasMargin);
}

void DesignViewport::gripDown(int which, const QPoint& globalPos)
{
    guarded(kGripCallSite, [&] {
        m_boundsBefore = m_surface->visualItemBounds();
        m_surface->beginChange();
        // The grab offset keeps the point of the grip that was pressed under the pointer for the
        // whole drag.
        m_grabOffset = m_grips[size_t(which)]->mapFromGlobal(globalPos);
        m_activeGrip = which;
    });
}

void DesignViewport::gripMove(const QPoint& globalPos)
{
    guarded(kGripCallSite, [&] {
        if (m_activeGrip < 0)
            return;
        // Measured from the window picture, which lies a margin away from the desk's corner;
        // the limits keep the grips that far from the visible edge of the desk.
        const QPoint pointer = m_picture->mapFromGlobal(globalPos) - m_grabOffset;
        const int scrollX = horizontalScrollBar()->value();
        const int scrollY = verticalScrollBar()->value();
        const TWindow& window = currentWindow();
        int width = window.Width;
        int height = window.Height;
        // Example: unscrolled, a pointer at x=150 gives a width of 200, the minimum. When
        // scrolled, the minimum grows by the scroll offset.
        if (m_activeGrip == kRightGrip || m_activeGrip == kCornerGrip)
            width = std::max(pointer.x(), kMinimumGripLeft + scrollX);
        // The menu bar adds to the picture but not to the window's stored height.
        if (m_activeGrip == kBottomGrip || m_activeGrip == kCornerGrip)
            height = std::max(pointer.y(), kMinimumGripTop + scrollY) - m_picture->menuHeight();
        // The window itself is left unchanged here. Whatever receives this signal applies the
        // size.
        Q_EMIT gripDragged(width, height);
    });
}

void DesignViewport::gripUp()
{
    guarded(kGripCallSite, [&] {
        if (m_activeGrip < 0)
            return;
        m_activeGrip = -1;
        // Items moved or resized by the new window size are written back into the model.
        m_surface->readBackItemBounds(m_boundsBefore);
        m_boundsBefore.clear();
    });
}

void DesignViewport::paintEvent(QPaintEvent*)
{
    // Paints the part of the view not covered by the canvas in the same desk color.
    QPainter(viewport()).fillRect(viewport()->rect(), kDeskColor);
}

bool DesignViewport::eventFilter(QObject* watched, QEvent* event)
{
    // Only the three grips are handled here. Everything else goes to the base class, as do grip
    // events other than press, move and release.
    const auto found = std::find(m_grips.begin(), m_grips.end(), watched);
    if (found == m_grips.end())
        return QScrollArea::eventFilter(watched, event);
    const int which = int(found - m_grips.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        gripDown(which, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        gripMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        gripUp();
        return true;
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

} // namespace kivo
