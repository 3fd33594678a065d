// Selection, dragging, handles and deletion on the design surface.

#include "designer/ItemCatalogue.h"
#include "designer/ui/DesignSurface.h"
#include "functions/ProjectReferences.h"

#include "reporting/Guard.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace kivo {

namespace {

// Identifiers passed to guarded(), one for each group of entry points below. The three pointer
// handlers share one.
constexpr int kPointerCallSite = 3301;
constexpr int kNodeCallSite = 3302;
constexpr int kSelectByIndexCallSite = 3303;
constexpr int kClearSelectionCallSite = 3304;
constexpr int kDeleteCallSite = 3305;

// Shift-dragging never makes an item this small or smaller.
constexpr int kMinimumShiftSize = 20;
// Each handle is moved up and left by this much, so it sits over its anchor point instead of
// hanging below and to the right of it.
constexpr int kNodeHalf = 2;

// Controls named with this suffix are capture layers laid over a main control, for example
// "btn_op" over "btn".
const char* const kCaptureSuffix = "_op";

QString mainNameOf(const QString& controlName)
{
    // Strips the suffix if it is there, so "btn_op" becomes "btn" and "btn" stays "btn".
    return controlName.endsWith(QLatin1String(kCaptureSuffix))
               ? controlName.chopped(int(qstrlen(kCaptureSuffix)))
               : controlName;
}

// Which edges each handle moves: left, top, right, bottom.
struct NodeEdges
{
    bool left, top, right, bottom;
};
// Indexed by handle number, in the same order as the points in placeHandlesAround: top-left, top,
// top-right, right, bottom-right, bottom, bottom-left, left.
constexpr NodeEdges kNodeEdges[8] = {
    {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
    {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
    {true, false, false, true},  {true, false, false, false},
};

} // namespace

// Picks the widget the handles should surround. A name ending in the capture suffix resolves to
// the capture layer of the item whose name has that suffix removed. Any other name resolves to the
// item's main control.
QWidget* DesignSurface::controlForSelection(const QString& name) const
{
    if (name.endsWith(QLatin1String(kCaptureSuffix)))
        return captureLayer(mainNameOf(name));
    return mainControl(name);
}

// --- Working copy ------------------------------------------------------------------------------

void DesignSurface::commitWorkingCopy()
{
    // Writes the working copy m_state.CurrentItem back into the window's item array. Every
    // selection change calls it first, so edits made to the working copy are kept. ItemsCount()
    // serves as the last valid index, as the loops here run up to and including it.
    if (!m_state.ItemBeingEdited)
        return;
    TWindow& window = currentWindow();
    const int index = m_state.CurrentItemIndex;
    if (index < 0 || index > window.ItemsCount())
        return;
    window.ArrItems[size_t(index)].Assign(m_state.CurrentItem);
}

// --- Handles -----------------------------------------------------------------------------------

void DesignSurface::hideHandles()
{
    for (QWidget* node : m_nodes)
        node->hide();
    m_currentNodeControl = nullptr;
}

// The control's position is relative to its parent, so it is mapped into surface coordinates.
// Example: a 100x40 control at (10,20) gives points (10,20), (60,20), (110,20), (110,40),
// (110,60), (60,60), (10,60) and (10,40). Each handle is then offset by kNodeHalf and raised above
// the items.
void DesignSurface::placeHandlesAround(QWidget* control)
{
    m_currentNodeControl = control;
    if (!control) {
        hideHandles();
        return;
    }
    const QRect r(control->parentWidget()->mapTo(this, control->pos()), control->size());
    const int l = r.x();
    const int t = r.y();
    const int w = r.width();
    const int h = r.height();
    const QPoint points[8] = {{l, t},         {l + w / 2, t},     {l + w, t}, {l + w, t + h / 2},
                              {l + w, t + h}, {l + w / 2, t + h}, {l, t + h}, {l, t + h / 2}};
    for (int k = 0; k < 8; ++k) {
        QWidget* node = m_nodes[size_t(k)];
        node->move(points[k] - QPoint(kNodeHalf, kNodeHalf));
        node->show();
        node->raise();
    }
}

void DesignSurface::placeHandles()
{
    // With no current item there is nothing to surround.
    if (m_state.CurrentItemIndex < 0) {
        hideHandles();
        return;
    }
    placeHandlesAround(controlForSelection(m_selectedControlName));
}

// --- Pointer on items --------------------------------------------------------------------------

void DesignSurface::pointerDown(QWidget* control, const QPoint& globalPos)
{
    guarded(kPointerCallSite, [&] {
        // Pressing one of several selected items keeps them together (to drag them all);
        // pressing any other item selects it alone.
        const TWindow& before = currentWindow();
        // tagOf gives the index in ArrItems that the control stands for.
        const int pressed = tagOf(control);
        if (pressed >= 0 && pressed <= before.ItemsCount()) {
            const QString pressedName = before.ArrItems[size_t(pressed)].Name;
            // Pressing an item that was in the extra selection makes it the current item. The old
            // current item takes its place among the extras, so the whole group still drags
            // together. Pressing the current item itself leaves the extras alone.
            if (m_extraSelection.removeAll(pressedName) > 0) {
                if (m_state.CurrentItemIndex >= 0 &&
                    m_state.CurrentItemIndex <= before.ItemsCount())
                    m_extraSelection.append(before.ArrItems[size_t(m_state.CurrentItemIndex)].Name);
            } else if (pressed != m_state.CurrentItemIndex) {
                m_extraSelection.clear();
            }
        }
        commitWorkingCopy();
        m_typingSource = nullptr;
        // The drag origin and the pointer start are recorded once here. pointerMove measures every
        // step from them.
        m_inReposition = true;
        m_pointerMoved = false;
        m_dragOrigin = control->pos();
        m_dragPointer = globalPos;
        m_state.ItemBeingEdited = true;
        m_oldPos = globalPos;
        placeHandlesAround(control);
        m_selectedControlName = control->objectName();
        // The working copy is reloaded only after commitWorkingCopy has stored the previous item.
        m_state.CurrentItemIndex = tagOf(control);
        const TWindow& window = currentWindow();
        if (m_state.CurrentItemIndex >= 0 && m_state.CurrentItemIndex <= window.ItemsCount())
            m_state.CurrentItem.Assign(window.ArrItems[size_t(m_state.CurrentItemIndex)]);
    });
}

void DesignSurface::pointerMove(QWidget* control, const QPoint& globalPos,
                                Qt::KeyboardModifiers modifiers)
{
    guarded(kPointerCallSite, [&] {
        if (!m_inReposition || !control)
            return;
        if (!m_pointerMoved) {
            // One drag is one undo step, taken before the item first moves.
            beginChange();
            m_pointerMoved = true;
        }
        QWidget* main = mainControl(mainNameOf(control->objectName()));
        // Shift resizes from the top-left corner to the pointer. A side is resized only while the
        // pointer is more than kMinimumShiftSize in from that edge. Example: a local pointer at
        // (15,50) keeps the width and sets the height to 50.
        if (modifiers & Qt::ShiftModifier) {
            control->setCursor(Qt::SizeFDiagCursor);
            const QPoint local = control->mapFromGlobal(globalPos);
            int width = control->width();
            int height = control->height();
            if (local.x() > kMinimumShiftSize)
                width = local.x();
            if (local.y() > kMinimumShiftSize)
                height = local.y();
            control->resize(width, height);
            // The pressed control may be a capture layer. The main control follows it, so both
            // keep the same geometry.
            if (main && main != control)
                main->resize(width, height);
            m_state.CurrentItem.Width = width;
            m_state.CurrentItem.Height = height;
        } else {
            control->setCursor(Qt::SizeAllCursor);
            // Measured from where the drag began, so that snapping never lets the item drift
            // away from the pointer.
            const QRect proposed(m_dragOrigin + (globalPos - m_dragPointer), control->size());
            // The list passed to snapping holds every item being moved, presumably so they are not
            // used as snap targets for one another.
            QStringList moving = m_extraSelection;
            moving.append(mainNameOf(control->objectName()));
            const QPoint target =
                snappedPosition(proposed, control->parentWidget(), moving, modifiers, true);
            // The extra selection moves by the offset that snapping actually produced, so the
            // group keeps its shape.
            const QPoint delta = target - control->pos();
            control->move(target);
            moveExtraSelection(delta);
            m_oldPos = globalPos;
        }
        if (main && main != control)
            main->move(control->pos());
        // Position is taken from the main control, because it is the one the stored item
        // describes.
        if (main) {
            m_state.CurrentItem.X = main->x();
            m_state.CurrentItem.Y = main->y();
        }
        placeHandlesAround(control);
        updateOverlay();
    });
}

void DesignSurface::pointerUp()
{
    guarded(kPointerCallSite, [&] {
        if (!m_inReposition)
            return;
        m_inReposition = false;
        if (QWidget* control = controlForSelection(m_selectedControlName))
            control->unsetCursor();
        // A click without movement marks nothing changed. beginChange was also never called in
        // that case.
        if (m_pointerMoved)
            markChanged();
        m_pointerMoved = false;
        // Alignment guides shown during the drag are dropped with it.
        m_guides.clear();
        updateOverlay();
        Q_EMIT propertiesChanged();
    });
}

// --- Handles -----------------------------------------------------------------------------------

void DesignSurface::nodeDown(int node, const QPoint& globalPos)
{
    // Only records the press. The undo step is taken on the first move, as with item drags.
    m_nodePositioning = true;
    m_nodeMoved = false;
    m_activeNode = node;
    m_oldPos = globalPos;
}

void DesignSurface::nodeMove(const QPoint& globalPos)
{
    guarded(kNodeCallSite, [&] {
        QWidget* control = controlForSelection(m_selectedControlName);
        if (!m_nodePositioning || !control || m_activeNode < 0)
            return;
        if (!m_nodeMoved) {
            beginChange();
            m_nodeMoved = true;
        }
        // The pointer is mapped into the parent's coordinates, the same space as geometry(). Only
        // the edges named in kNodeEdges for the active handle are moved.
        const QPoint p = control->parentWidget()->mapFromGlobal(globalPos);
        const QRect r = control->geometry();
        int left = r.left();
        int top = r.top();
        int right = r.left() + r.width();
        int bottom = r.top() + r.height();
        const NodeEdges& edges = kNodeEdges[m_activeNode];
        // An edge pulled over the opposite one stops one pixel short of it: items are never
        // narrower or lower than one pixel.
        if (edges.left)
            left = std::min(p.x(), right - 1);
        // Example: dragging the right handle (index 3) of an item whose left edge is at 10, with
        // the pointer at x=5, gives right = max(5, 11) = 11, a width of 1.
        if (edges.right)
            right = std::max(p.x(), left + 1);
        if (edges.top)
            top = std::min(p.y(), bottom - 1);
        if (edges.bottom)
            bottom = std::max(p.y(), top + 1);
        const QRect bounds(left, top, right - left, bottom - top);
        control->setGeometry(bounds);
        // If the selection is a capture layer, its main control takes the same bounds.
        if (QWidget* main = mainControl(mainNameOf(m_selectedControlName)); main && main != control)
            main->setGeometry(bounds);
        m_state.CurrentItem.X = bounds.x();
        m_state.CurrentItem.Y = bounds.y();
        m_state.CurrentItem.Width = bounds.width();
        m_state.CurrentItem.Height = bounds.height();
        placeHandlesAround(control);
    });
}

// Mirrors pointerUp for handles: the drag state is reset, the change is marked only if a move
// happened, and the properties are refreshed either way.
void DesignSurface::nodeUp()
{
    if (!m_nodePositioning)
        return;
    m_nodePositioning = false;
    m_activeNode = -1;
    if (m_nodeMoved)
        markChanged();
    m_nodeMoved = false;
    Q_EMIT propertiesChanged();
}

bool DesignSurface::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A main control that moves or resizes carries its capture layer with it. Returning false lets
    // the widget still handle the event.
    if (type == QEvent::Move || type == QEvent::Resize) {
        if (QWidget* capture = m_captureOf.value(watched))
            capture->setGeometry(static_cast<QWidget*>(watched)->geometry());
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint globalPos = mouse->globalPosition().toPoint();

    // Presses, moves and releases on a handle are all consumed. A double click on a handle is
    // consumed without effect.
    for (int k = 0; k < 8; ++k) {
        if (watched != m_nodes[size_t(k)])
            continue;
        if (type == QEvent::MouseButtonPress)
            nodeDown(k, globalPos);
        else if (type == QEvent::MouseMove)
            nodeMove(globalPos);
        else if (type == QEvent::MouseButtonRelease)
            nodeUp();
        return true;
    }

    // m_mouseOwner maps a watched widget to the item control it acts for. Widgets with no owner
    // are left to themselves.
    QWidget* owner = m_mouseOwner.value(watched);
    if (!owner)
        return false;
    // The tab bar keeps its clicks, so the user can open another tab to drop items on.
    const bool passOn = qobject_cast<QTabBar*>(watched) != nullptr;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // While an item is being placed, presses on existing items are swallowed.
        if (isPlacing())
            return true;
        // Control-click toggles the item in the selection and skips the drag entirely.
        if (type == QEvent::MouseButtonPress && (mouse->modifiers() & Qt::ControlModifier)) {
            toggleSelected(tagOf(owner));
            return !passOn;
        }
        // Shift with a drag resizes the item; Shift with a click adds it to the selection or
        // takes it away, which is known only at the release.
        m_shiftClick.clear();
        m_shiftClickItem = -1;
        if (type == QEvent::MouseButtonPress && (mouse->modifiers() & Qt::ShiftModifier)) {
            // The selection as it was before the press is saved, with the current item moved to
            // the end. The release restores it, because pointerDown below alters the selection.
            m_shiftClick = selectedIndexes();
            if (m_shiftClick.removeAll(m_state.CurrentItemIndex) > 0)
                m_shiftClick.append(m_state.CurrentItemIndex);
            m_shiftClickItem = tagOf(owner);
        }
        pointerDown(owner, globalPos);
        if (type == QEvent::MouseButtonDblClick)
            editGridCellAt(owner, globalPos);
        break;
    case QEvent::MouseMove:
        pointerMove(owner, globalPos, mouse->modifiers());
        break;
    case QEvent::MouseButtonRelease: {
        // Read before pointerUp, which resets m_pointerMoved.
        const bool clicked = !m_pointerMoved;
        pointerUp();
        // A Shift press that ended without movement was a click. The saved selection is restored
        // and the clicked item is toggled in it. After a drag, the resize stands instead.
        if (m_shiftClickItem >= 0 && clicked) {
            selectItems(m_shiftClick);
            toggleSelected(m_shiftClickItem);
        }
        m_shiftClick.clear();
        m_shiftClickItem = -1;
        break;
    }
    default:
        break;
    }
    // Consumed unless it came from the tab bar.
    return !passOn;
}

// --- Selection by index and clearing -----------------------------------------------------------

void DesignSurface::SelectByIndex(int index)
{
    guarded(kSelectByIndexCallSite, [&] {
        TWindow& window = currentWindow();
        // Out-of-range indexes are ignored silently, leaving the selection as it was.
        if (index < 0 || index > window.ItemsCount())
            return;
        commitWorkingCopy();
        m_typingSource = nullptr;
        m_extraSelection.clear();
        m_state.ItemBeingEdited = true;
        const TItem& item = window.ArrItems[size_t(index)];
        // Non-visual items, and visual ones without a control, are selected with no handles and an
        // empty control name. placeHandles then has nothing to surround.
        QWidget* control = item.Visual ? selectableControl(item.Name) : nullptr;
        if (control) {
            placeHandlesAround(control);
            m_selectedControlName = control->objectName();
        } else {
            hideHandles();
            m_selectedControlName.clear();
        }
        m_state.CurrentItemIndex = index;
        m_state.CurrentItem.Assign(item);
        Q_EMIT propertiesChanged();
    });
}

void DesignSurface::ClearSelection()
{
    guarded(kClearSelectionCallSite, [&] {
        commitWorkingCopy();
        m_typingSource = nullptr;
        // The working copy is reset to stand for the window itself, with index -1, so the property
        // fields show the window.
        m_state.CurrentItem.ItemType = kItemWindow;
        m_state.CurrentItem.Index = -1;
        m_state.ItemBeingEdited = false;
        m_state.CurrentItemIndex = -1;
        // Any drag in progress is abandoned without marking a change.
        m_inReposition = false;
        m_nodePositioning = false;
        hideHandles();
        m_extraSelection.clear();
        updateOverlay();
        Q_EMIT propertiesChanged();
    });
}

// Pushes the working copy's bounds onto the main control and its capture layer. It works the
// opposite way to readBackItemBounds.
void DesignSurface::applyCurrentItemBounds()
{
    if (m_state.CurrentItemIndex < 0)
        return;
    const TItem& item = m_state.CurrentItem;
    if (QWidget* main =
            mainControl(currentWindow().ArrItems[size_t(m_state.CurrentItemIndex)].Name)) {
        main->setGeometry(item.X, item.Y, item.Width, item.Height);
        if (QWidget* capture = m_captureOf.value(main))
            capture->setGeometry(main->geometry());
    }
    if (item.Visual)
        placeHandles();
}

// Snapshot of item index and current geometry for each visual item that has a main control. The
// const_cast only reaches currentWindow(), which is not const.
std::vector<std::pair<int, QRect>> DesignSurface::visualItemBounds() const
{
    std::vector<std::pair<int, QRect>> bounds;
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    for (int index = 0; index <= window.ItemsCount(); ++index) {
        const TItem& item = window.ArrItems[size_t(index)];
        if (!item.Visual)
            continue;
        if (QWidget* main = mainControl(item.Name))
            bounds.emplace_back(index, main->geometry());
    }
    return bounds;
}

// Compares each item's geometry with the snapshot. Only items whose control geometry changed since
// then are written back into the model, and their capture layers follow.
void DesignSurface::readBackItemBounds(const std::vector<std::pair<int, QRect>>& before)
{
    TWindow& window = currentWindow();
    for (const auto& [index, rect] : before) {
        if (index > window.ItemsCount())
            continue;
        TItem& item = window.ArrItems[size_t(index)];
        QWidget* main = mainControl(item.Name);
        if (!main || main->geometry() == rect)
            continue;
        const QRect now = main->geometry();
        item.X = now.x();
        item.Y = now.y();
        item.Width = now.width();
        item.Height = now.height();
        if (QWidget* capture = m_captureOf.value(main))
            capture->setGeometry(now);
        // The working copy of the selected item follows too, or the next commit would put
        // the old bounds back.
        if (m_state.ItemBeingEdited && index == m_state.CurrentItemIndex) {
            // Only the bounds are copied, so other unsaved edits in the working copy stay.
            m_state.CurrentItem.X = item.X;
            m_state.CurrentItem.Y = item.Y;
            m_state.CurrentItem.Width = item.Width;
            m_state.CurrentItem.Height = item.Height;
        }
    }
    if (m_state.CurrentItemIndex >= 0) {
        placeHandles();
        // The fields showed the window while the grip moved; they go back to the item.
        Q_EMIT propertiesChanged();
    }
}

// --- Deleting ----------------------------------------------------------------------------------

QStringList DesignSurface::deleteItemAt(int index)
{
    TWindow& window = currentWindow();
    QStringList inside;
    if (index < 0 || index > window.ItemsCount())
        return inside;
    // Copied rather than referenced, because the entry is erased below.
    const TItem item = window.ArrItems[size_t(index)];

    // Items inside a container go with it, whatever the kind of container: their positions
    // mean nothing without it, and no item may stay without a control.
    QStringList parentNames;
    if (item.ItemType == kItemPageControl) {
        // A page control's caption holds its tab entries separated by "||||". Entries that parse
        // as tab names are the parent names its children use.
        for (const QString& entry : item.Caption.split(QStringLiteral("||||"))) {
            int number = 0;
            int tab = 0;
            if (ItemCatalogue::parseTabName(entry, number, tab))
                parentNames.append(entry);
        }
    } else if (item.ItemType == kItemPanel || item.ItemType == kItemGroupBox) {
        parentNames.append(item.Name);
    }
    if (!parentNames.isEmpty()) {
        for (const TItem& other : window.ArrItems) {
            // Only the names of contained items are collected and returned. This method does not
            // delete them, so the caller must.
            if (other.Name != item.Name && parentNames.contains(other.ParentName.trimmed()))
                inside.append(other.Name);
        }
    }

    RemoveControls(index);
    window.ArrItems.erase(window.ArrItems.begin() + index);
    // Every later item shifts down one index, so its control's tag is renumbered. Example:
    // deleting index 2 of five items retags the items that were 3 and 4 as 2 and 3.
    for (int next = index; next <= window.ItemsCount(); ++next)
        setTag(selectableControl(window.ArrItems[size_t(next)].Name), next);
    for (TMyPanel& panel : window.ArrPanels) {
        if (panel.ArrChildren.removeAll(item.Name) > 0)
            panel.Children = int(panel.ArrChildren.size()) - 1;
    }
    for (TMyPageControl& pageControl : window.ArrPageControls) {
        if (pageControl.ArrChildren.removeAll(item.Name) > 0)
            pageControl.Children = int(pageControl.ArrChildren.size()) - 1;
    }
    return inside;
}

bool DesignSurface::confirmDeletingReferenced(const QList<int>& indexes)
{
    // The window index is clamped into range before any item is looked up.
    const int windowIndex = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    const TWindow& window = m_project.ArrWindows[size_t(windowIndex)];
    std::vector<ProjectReference> references;
    QStringList names;
    for (const int index : indexes) {
        if (index < 0 || index > window.ItemsCount())
            continue;
        names.append(QLatin1Char('"') + window.ArrItems[size_t(index)].Name + QLatin1Char('"'));
        for (ProjectReference& reference :
             referencesBlockingDeletion(m_project, windowIndex, index)) {
            // Steps of items deleted together go with them.
            if (reference.windowIndex == windowIndex && indexes.contains(reference.itemIndex))
                continue;
            references.push_back(std::move(reference));
        }
    }
    if (references.empty())
        return true;
    const QString question =
        QStringLiteral("Steps refer to %1:\n\n%2\n\nThese steps will fail when the program runs. "
                       "Delete anyway?")
            .arg(names.join(QStringLiteral(", ")), describeReferences(m_project, references));
    // No is the default button, so pressing Enter keeps the items.
    return QMessageBox::question(this, QStringLiteral("Kivo"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DesignSurface::DeleteSelected()
{
    guarded(kDeleteCallSite, [&] {
        TWindow& window = currentWindow();
        // With no current item nothing is deleted, even if extras exist.
        const int index = m_state.CurrentItemIndex;
        if (index < 0 || index > window.ItemsCount())
            return;
        if (!confirmDeletingReferenced(selectedIndexes()))
            return;
        hideHandles();
        beginChange();
        // The deleted items are not written back; all of the selection goes in one step.
        QStringList names;
        for (const int selected : selectedIndexes())
            names.append(window.ArrItems[size_t(selected)].Name);
        // Clearing ItemBeingEdited and the index stops ClearSelection's commit from writing the
        // stale working copy into the shifted array.
        m_state.ItemBeingEdited = false;
        m_extraSelection.clear();
        for (const QString& name : names)
            deleteItemNamed(name);
        m_state.CurrentItemIndex = -1;
        ClearSelection();
        refreshTree();
    });
}

} // namespace kivo
