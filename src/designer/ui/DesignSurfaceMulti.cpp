// Several items at once on the design surface: the selection beside the current item, the
// rubber band, Select All, copy and paste of the selection, the Arrange commands, snapping to
// the grid and to neighbours, and the overlay that shows all of it.

#include "designer/ItemCatalogue.h"
#include "designer/ui/DesignSurface.h"

#include "reporting/Guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

namespace kivo {

namespace {

// Identifiers handed to guarded() by the guarded entry points below; each entry point uses its
// own.
constexpr int kArrangeCallSite = 3306;
constexpr int kPasteItemsCallSite = 3307;
constexpr int kBandCallSite = 3308;
// A press and release closer than this is a click, not a rubber band.
constexpr int kBandMinimum = 3;
// An item's alignment code when it is not docked to an edge.
constexpr int kNotAligned = 0;
const QColor kOutlineColour(0x35, 0x66, 0xd6);
const QColor kGuideColour(0xe0, 0x3c, 0x8a);

// Drawn over the items, never taking the mouse: a dashed outline around every selected item
// and the guide lines of a drag.
class SelectionOverlay : public QWidget
{
public:
    // As a child of the surface the overlay shares its coordinates, and being transparent to the
    // mouse lets presses fall through to the items and the surface beneath it.
    explicit SelectionOverlay(DesignSurface* surface) : QWidget(surface), m_surface(surface)
    {
        setObjectName(QStringLiteral("SelectionOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Rectangles in surface coordinates, refilled by updateOverlay() each time the selection
    // changes.
    std::vector<QRect> outlines;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen outline(kOutlineColour);
        outline.setStyle(Qt::DashLine);
        painter.setPen(outline);
        // The top-left is moved out by one pixel and the size grows by one, so a one-pixel pen
        // draws the dashed line just outside the control on all four sides.
        for (const QRect& r : outlines)
            painter.drawRect(r.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(kGuideColour));
        for (const QLine& line : m_surface->guides())
            painter.drawLine(line);
    }

private:
    DesignSurface* m_surface;
};

} // namespace

// --- Selection ---------------------------------------------------------------------------------

int DesignSurface::indexOfName(const QString& name) const
{
    // ItemsCount() is used throughout as the highest valid index, so loops run up to it
    // inclusively. The first item with the name wins, and -1 means no item has it.
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    for (int index = 0; index <= window.ItemsCount(); ++index) {
        if (window.ArrItems[size_t(index)].Name == name)
            return index;
    }
    return -1;
}

// Extra names that no longer match an item, or that match the current item, are dropped. The sort
// returns array order, so the result no longer shows which index is current.
QList<int> DesignSurface::selectedIndexes() const
{
    QList<int> indexes;
    if (m_state.CurrentItemIndex >= 0)
        indexes.append(m_state.CurrentItemIndex);
    for (const QString& name : m_extraSelection) {
        const int index = indexOfName(name);
        if (index >= 0 && !indexes.contains(index))
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool DesignSurface::isSelected(int index) const
{
    // The selection is rebuilt from names on every call, so this stays correct after items shift
    // in the array.
    return selectedIndexes().contains(index);
}

// Out-of-range and repeated indexes are dropped, keeping the first occurrence. The last valid
// index becomes current, and the rest join the extra selection by name. For example, [4, 2, 4, 7]
// becomes [4, 2, 7]: 7 is current and 4 and 2 are extras.
void DesignSurface::selectItems(const QList<int>& indexes)
{
    const TWindow& window = currentWindow();
    QList<int> valid;
    for (const int index : indexes) {
        if (index >= 0 && index <= window.ItemsCount() && !valid.contains(index))
            valid.append(index);
    }
    if (valid.isEmpty()) {
        ClearSelection();
        return;
    }
    SelectByIndex(valid.last());
    for (int k = 0; k + 1 < valid.size(); ++k)
        m_extraSelection.append(window.ArrItems[size_t(valid[k])].Name);
    updateOverlay();
}

// The order of the list decides the outcome, because selectItems() makes its last entry current.
// With [2, 5, 7] selected and 5 current, toggling 2 gives [7, 5], so 5 stays current. Toggling 5
// gives [2, 7], so 7 becomes current. Adding 9 gives [2, 7, 5, 9], so the new item becomes
// current.
void DesignSurface::toggleSelected(int index)
{
    const TWindow& window = currentWindow();
    if (index < 0 || index > window.ItemsCount())
        return;
    QList<int> selected = selectedIndexes();
    const int current = m_state.CurrentItemIndex;
    if (selected.contains(index)) {
        selected.removeAll(index);
        // The current item goes last so that it stays current, unless it is the one leaving.
        if (index != current && selected.removeAll(current) > 0)
            selected.append(current);
    } else {
        selected.removeAll(current);
        if (current >= 0)
            selected.append(current);
        selected.append(index);
    }
    selectItems(selected);
}

void DesignSurface::selectAll()
{
    // Only visual items that have a selectable control are included, so non-visual items are never
    // part of Select All.
    const TWindow& window = currentWindow();
    QList<int> all;
    for (int index = 0; index <= window.ItemsCount(); ++index) {
        const TItem& item = window.ArrItems[size_t(index)];
        if (item.Visual && selectableControl(item.Name))
            all.append(index);
    }
    selectItems(all);
}

// --- Overlay -----------------------------------------------------------------------------------

QRect DesignSurface::surfaceRectOf(const QString& itemName) const
{
    // An empty, invalid rectangle comes back when the item has no selectable control or the
    // control has no parent. Callers test isValid() or accept a null outline.
    QWidget* control = selectableControl(itemName);
    if (!control || !control->parentWidget())
        return {};
    return QRect(control->parentWidget()->mapTo(const_cast<DesignSurface*>(this), control->pos()),
                 control->size());
}

void DesignSurface::updateOverlay()
{
    if (!m_overlay)
        m_overlay = new SelectionOverlay(this);
    auto* overlay = static_cast<SelectionOverlay*>(m_overlay);
    overlay->show();
    overlay->outlines.clear();
    // A single selected item gets no dashed outline; outlines are drawn only when extra items are
    // selected.
    if (!m_extraSelection.isEmpty()) {
        for (const int index : selectedIndexes())
            overlay->outlines.push_back(
                surfaceRectOf(currentWindow().ArrItems[size_t(index)].Name));
    }
    overlay->setGeometry(rect());
    overlay->raise();
    // The overlay is raised first and the visible widgets in m_nodes after it, so those widgets
    // stay above the overlay.
    for (QWidget* node : m_nodes) {
        if (node->isVisible())
            node->raise();
    }
    overlay->update();
}

void DesignSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay covering the whole surface.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

// --- Rubber band -------------------------------------------------------------------------------

void DesignSurface::mousePressEvent(QMouseEvent* event)
{
    guarded(kBandCallSite, [&] {
        // With Shift or Ctrl held, the band adds to the selection. Without either, the press
        // clears the selection first, so a plain click on empty space deselects everything even
        // when no band follows.
        m_bandAdds = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        // A click on the empty window clears the selection (unless it adds to it).
        if (!m_bandAdds)
            ClearSelection();
        m_bandOrigin = event->position().toPoint();
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, this);
        // The band is created once and reused. It stays hidden until mouseMoveEvent sees a large
        // enough drag.
        m_band->setGeometry(QRect(m_bandOrigin, QSize()));
        m_band->hide();
    });
    event->accept();
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_band || !(event->buttons() & Qt::LeftButton))
        return;
    // QRect built from two points includes both of them. From an origin of (10,10), the cursor at
    // (11,11) gives a 2×2 band that stays hidden, while (12,10) gives a width of 3 and shows it.
    const QRect band = QRect(m_bandOrigin, event->position().toPoint()).normalized();
    m_band->setGeometry(band);
    m_band->setVisible(band.width() >= kBandMinimum || band.height() >= kBandMinimum);
    m_band->raise();
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event)
{
    guarded(kBandCallSite, [&] {
        // If the band was never shown, the gesture was a click, and the press has already done all
        // the work.
        if (!m_band || !m_band->isVisible())
            return;
        const QRect band = QRect(m_bandOrigin, event->position().toPoint()).normalized();
        m_band->hide();
        // In adding mode the current item is moved to the end, so it stays current if the band
        // hits nothing new. Otherwise the last item the band hits, which has the highest index,
        // becomes current.
        QList<int> chosen = m_bandAdds ? selectedIndexes() : QList<int>();
        if (m_bandAdds && m_state.CurrentItemIndex >= 0) {
            chosen.removeAll(m_state.CurrentItemIndex);
            chosen.append(m_state.CurrentItemIndex);
        }
        const TWindow& window = currentWindow();
        for (int index = 0; index <= window.ItemsCount(); ++index) {
            const TItem& item = window.ArrItems[size_t(index)];
            if (!item.Visual || chosen.contains(index))
                continue;
            const QRect bounds = surfaceRectOf(item.Name);
            // Touching any part of an item is enough to select it; the item does not have to lie
            // wholly inside the band.
            if (bounds.isValid() && band.intersects(bounds))
                chosen.append(index);
        }
        selectItems(chosen);
    });
    event->accept();
}

// --- Copy, paste, delete -----------------------------------------------------------------------

std::vector<TItem> DesignSurface::selectedItemsForCopy() const
{
    std::vector<TItem> items;
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    for (const int index : selectedIndexes()) {
        // While the current item is being edited, its working copy is taken instead of the array
        // entry, so edits not yet committed are copied too.
        if (index == m_state.CurrentItemIndex && m_state.ItemBeingEdited)
            items.push_back(m_state.CurrentItem);
        else
            items.push_back(window.ArrItems[size_t(index)]);
    }
    return items;
}

// The items are moved into the window array one by one. Each is rebuilt at the newest index before
// the next is added.
void DesignSurface::pasteItems(std::vector<TItem> items)
{
    guarded(kPasteItemsCallSite, [&] {
        if (items.empty())
            return;
        beginChange();
        ClearSelection();
        TWindow& window = currentWindow();
        QList<int> pasted;
        for (TItem& item : items) {
            window.ArrItems.push_back(std::move(item));
            RebuildItem(window.ItemsCount());
            pasted.append(window.ItemsCount());
        }
        refreshTree();
        markChanged();
        // The copies are what the user works on next.
        selectItems(pasted);
    });
}

void DesignSurface::deleteItemNamed(const QString& name)
{
    // deleteItemAt() returns further names to delete, and these are processed until none are left.
    // Each index is looked up afresh because every deletion shifts the array. Names that are no
    // longer found are skipped.
    QStringList pending{name};
    while (!pending.isEmpty()) {
        const int index = indexOfName(pending.takeFirst());
        if (index >= 0)
            pending.append(deleteItemAt(index));
    }
}

// --- Arrange -----------------------------------------------------------------------------------

void DesignSurface::arrangeSelection(ArrangeCommand command)
{
    guarded(kArrangeCallSite, [&] {
        TWindow& window = currentWindow();
        const int current = m_state.CurrentItemIndex;
        if (current < 0 || current > window.ItemsCount())
            return;
        // The working copy is written back first, so the positions read below include edits not
        // yet committed.
        commitWorkingCopy();
        // Positions are relative to the container an item lies on, so only the items on the
        // current item's container are arranged with it.
        const QString parent = window.ArrItems[size_t(current)].ParentName.trimmed();
        QList<int> indexes;
        for (const int index : selectedIndexes()) {
            const TItem& item = window.ArrItems[size_t(index)];
            if (item.ParentName.trimmed() == parent && item.Align == kNotAligned)
                indexes.append(index);
        }
        std::vector<QRect> before;
        int reference = 0;
        for (const int index : indexes) {
            const TItem& item = window.ArrItems[size_t(index)];
            if (index == current)
                reference = int(before.size());
            before.emplace_back(item.X, item.Y, item.Width, item.Height);
        }
        // The reference is the current item's position within the arranged set, not its array
        // index.
        const std::vector<QRect> after = Arrange::arranged(before, command, reference);
        // When nothing would move, no change step is begun, so nothing is recorded.
        if (after == before)
            return;
        beginChange();
        for (size_t k = 0; k < after.size(); ++k) {
            TItem& item = window.ArrItems[size_t(indexes[int(k)])];
            item.X = after[k].x();
            item.Y = after[k].y();
            item.Width = after[k].width();
            item.Height = after[k].height();
            if (QWidget* main = mainControl(item.Name))
                main->setGeometry(after[k]);
            // The working copy of the current item is reassigned, so it does not later write the
            // old geometry back.
            if (indexes[int(k)] == current)
                m_state.CurrentItem.Assign(item);
        }
        markChanged();
        placeHandles();
        updateOverlay();
        Q_EMIT propertiesChanged();
    });
}

// --- Snapping ----------------------------------------------------------------------------------

void DesignSurface::setSnapping(bool on)
{
    m_snapping = on;
    update();
}

QPoint DesignSurface::snappedPosition(const QRect& proposed, QWidget* parent,
                                      const QStringList& moving, Qt::KeyboardModifiers modifiers,
                                      bool withGuides)
{
    // Guides are cleared on every call, so old guides disappear even when snapping is off or Alt
    // is held.
    m_guides.clear();
    // Holding Alt places the item exactly where proposed, bypassing both kinds of snapping.
    if (!m_snapping || (modifiers & Qt::AltModifier) || !parent)
        return proposed.topLeft();
    // Neighbours are the other items on the same container, in its coordinates.
    std::vector<QRect> neighbours;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (moving.contains(it.key()) || !it.value().main)
            continue;
        if (it.value().main->parentWidget() == parent && it.value().main->isVisible())
            neighbours.push_back(it.value().main->geometry());
    }
    const Arrange::Snap snap = Arrange::snappedToNeighbours(proposed, neighbours);
    const QPoint grid = Arrange::snappedToGrid(proposed.topLeft());
    // Each axis is chosen separately: a neighbour snap on that axis wins, and otherwise the grid
    // value is used. If only X meets a neighbour edge, X comes from the neighbour and Y from the
    // grid.
    const QPoint result(snap.snappedX ? snap.topLeft.x() : grid.x(),
                        snap.snappedY ? snap.topLeft.y() : grid.y());
    if (withGuides) {
        // Guides are computed in the container's coordinates and moved into surface coordinates,
        // because the overlay paints them in surface coordinates.
        const QPoint offset = parent->mapTo(this, QPoint(0, 0));
        for (const QLine& line : snap.guides)
            m_guides.push_back(line.translated(offset));
    }
    return result;
}

void DesignSurface::moveExtraSelection(const QPoint& delta)
{
    // Only the extra items are shifted. Items docked to an edge are skipped because their position
    // comes from the alignment. The array entry and the widget move together.
    if (delta.isNull() || m_extraSelection.isEmpty())
        return;
    TWindow& window = currentWindow();
    for (const QString& name : m_extraSelection) {
        const int index = indexOfName(name);
        if (index < 0)
            continue;
        TItem& item = window.ArrItems[size_t(index)];
        if (item.Align != kNotAligned)
            continue;
        item.X += delta.x();
        item.Y += delta.y();
        if (QWidget* main = mainControl(name))
            main->move(item.X, item.Y);
    }
}

} // namespace kivo
