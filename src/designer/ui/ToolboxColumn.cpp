/*
 * Builds the left column of the design view: a stack holding the toolbar and the project tree,
 * topped by a switch tab that paints a cached picture and only reports the x of each left press. A
 * press travels as pressedAt(x) to tabPressed, which calls showTree or showToolbox; both switch
 * the stack and then pass the result to setTreeShown, which repaints the tab. The tab's
 * m_treeShown therefore follows the stack's current widget. Each tab picture is loaded once, at
 * the density of the first paint that needs it, and kept for the tab's lifetime.
 */
#include "designer/ui/ToolboxColumn.h"

#include "designer/ui/BinPictures.h"
#include "designer/ui/ItemToolBarU.h"
#include "designer/ui/ProjectTreePanel.h"
#include "reporting/Guard.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

constexpr int kTabPressCallSite = 3646;

constexpr int kToolboxTabPicture = 85;
constexpr int kProjectTabPicture = 86;
constexpr QSize kTabPictureSize(200, ToolboxSwitchTab::kHeight);

// Stands in for a missing tab picture, so that the column can still be switched.
QPixmap plainTabPicture(bool treeShown)
{
    // The pixmap keeps a device pixel ratio of 1, so paintEvent reads its pixels as design pixels
    // and draws it unscaled.
    QPixmap pixmap(kTabPictureSize);
    pixmap.fill(QColor(0xe4e9f0));
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, kTabPictureSize.height() - 1, kTabPictureSize.width(), 1),
                     QColor(0xc9d1dc));
    // The left part covers x 0 to 80 (81 pixels) and the right part starts at 81, the same split
    // the mouse handlers and tabPressed use.
    const QRect parts[] = {QRect(0, 0, ToolboxSwitchTab::kLastToolboxX + 1, 22),
                           QRect(ToolboxSwitchTab::kLastToolboxX + 1, 0, 80, 22)};
    const QString names[] = {QStringLiteral("Toolbox"), QStringLiteral("Project")};
    for (int part = 0; part < 2; ++part) {
        // Part 1 ("Project") is active when the tree is shown and part 0 when it is not; with
        // treeShown false, part 0 gives (false) == false, which is true.
        const bool active = (part == 1) == treeShown;
        if (active)
            painter.fillRect(parts[part].adjusted(2, 3, -1, 0), Qt::white);
        QFont font = painter.font();
        font.setBold(active);
        painter.setFont(font);
        painter.setPen(active ? QColor(0x1f2937) : QColor(0x6b7280));
        painter.drawText(parts[part], Qt::AlignCenter, names[part]);
    }
    return pixmap;
}

bool integralRatio(qreal ratio)
{
    // Allows for rounding in the reported ratio: 2.0004 counts as whole, 1.5 does not.
    return std::abs(ratio - std::round(ratio)) < 0.001;
}

} // namespace

// --- ToolboxSwitchTab -----------------------------------------------------------------------

ToolboxSwitchTab::ToolboxSwitchTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolboxSwitchTab"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ToolboxSwitchTab::sizeHint() const
{
    return kTabPictureSize;
}

void ToolboxSwitchTab::setTreeShown(bool treeShown)
{
    // An unchanged state skips the repaint.
    if (m_treeShown == treeShown)
        return;
    m_treeShown = treeShown;
    update();
}

QPixmap ToolboxSwitchTab::picture(bool treeShown)
{
    // A reference into the member, so the assignment below fills the cache for that state.
    QPixmap& cached = treeShown ? m_projectPicture : m_toolboxPicture;
    if (cached.isNull()) {
        const int number = treeShown ? kProjectTabPicture : kToolboxTabPicture;
        // Opaque like every toolbox picture.
        const QImage image = binPicture(number, devicePixelRatioF());
        cached = image.isNull() ? plainTabPicture(treeShown)
                                : QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB888));
    }
    return cached;
}

void ToolboxSwitchTab::paintEvent(QPaintEvent*)
{
    const QPixmap tab = picture(m_treeShown);
    QPainter painter(this);
    // At a whole-number density every pixel of the picture becomes a clean block; only an
    // in-between density needs smoothing, or the edges would wobble.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !integralRatio(devicePixelRatioF()));
    // Source rectangles count the picture's own pixels, two per design pixel in a sharp one.
    const qreal ratio = tab.devicePixelRatio();
    // For example, a 400 by 44 picture at ratio 2 is 200 design pixels wide; in a 150-pixel tab,
    // pictureWidth is 150 and the source is the first 300 picture pixels.
    const int pictureWidth = std::min(int(tab.width() / ratio), width());
    painter.drawPixmap(QRect(0, 0, pictureWidth, kHeight), tab,
                       QRect(0, 0, int(pictureWidth * ratio), tab.height()));
    // The column can be wider than the picture; its last column of pixels (the bar past the
    // tabs) carries on to the edge.
    if (width() > pictureWidth)
        painter.drawPixmap(QRect(pictureWidth, 0, width() - pictureWidth, kHeight), tab,
                           QRect(tab.width() - 1, 0, 1, tab.height()));
}

void ToolboxSwitchTab::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses go on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Flooring keeps 80.7 at 80, which is still the toolbox part.
    Q_EMIT pressedAt(int(std::floor(event->position().x())));
}

void ToolboxSwitchTab::mouseMoveEvent(QMouseEvent* event)
{
    // Only the part that is not active does something when pressed.
    const bool onToolboxPart = event->position().x() < kLastToolboxX + 1;
    // The hand shows over the toolbox part while the tree is shown, or over the project part while
    // the toolbox is shown.
    setCursor(onToolboxPart == m_treeShown ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// --- ToolboxColumn --------------------------------------------------------------------------

ToolboxColumn::ToolboxColumn(TProject& project, TDesignerState& state, DesignSurface* surface,
                             TItemToolBar* toolbar, QWidget* parent)
    : QFrame(parent), m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("ToolboxColumn"));
    setStyleSheet(
        QStringLiteral("#ToolboxColumn { background: #f3f4f7; border-right: 1px solid #c9d1dc; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tab = new ToolboxSwitchTab(this);
    column->addWidget(m_tab);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("ToolboxStack"));
    // Without a toolbar the tree panel is the stack's only page and so its current one, and
    // showToolbox below leaves the tree shown.
    if (m_toolbar)
        m_stack->addWidget(m_toolbar);
    m_treePanel = new ProjectTreePanel(project, state, surface, m_stack);
    m_stack->addWidget(m_treePanel);
    column->addWidget(m_stack, 1);
    // Sets the tab's state from the stack, not from an assumption.
    showToolbox();

    connect(m_tab, &ToolboxSwitchTab::pressedAt, this,
            [this](int x) { guarded(kTabPressCallSite, [&] { tabPressed(x); }); });
}

void ToolboxColumn::RefreshTree()
{
    m_treePanel->RefreshTree();
}

void ToolboxColumn::setOpenWindow(std::function<void(int window)> openWindow)
{
    // An empty function becomes a no-op, so the panel can always call openWindow.
    m_treePanel->openWindow = openWindow ? std::move(openWindow) : [](int) {};
}

void ToolboxColumn::tabPressed(int x)
{
    const bool onToolboxPart = x <= ToolboxSwitchTab::kLastToolboxX;
    // A press on the part that is already active does nothing.
    if (treeShown() && onToolboxPart) {
        showToolbox();
    } else if (!treeShown() && !onToolboxPart) {
        // The tree is rebuilt before it is shown, so it matches the project as it is now.
        RefreshTree();
        showTree();
    }
}

void ToolboxColumn::showTree()
{
    m_stack->setCurrentWidget(m_treePanel);
    m_tab->setTreeShown(true);
}

void ToolboxColumn::showToolbox()
{
    if (m_toolbar)
        m_stack->setCurrentWidget(m_toolbar);
    // Read back from the stack, because showToolbox cannot switch pages when there is no toolbar.
    m_tab->setTreeShown(m_stack->currentWidget() == m_treePanel);
}

bool ToolboxColumn::treeShown() const
{
    return m_stack->currentWidget() == m_treePanel;
}

} // namespace kivo
