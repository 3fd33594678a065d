// How property changes of the selected item reach its controls on the design surface.

#include "designer/ItemCatalogue.h"
#include "designer/ListEditing.h"
#include "designer/ui/DesignSurface.h"
#include "functions/ProjectReferences.h"
#include "itemwidgets/ItemWidgetAlignLayout.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/ColorText.h"
#include "reporting/Guard.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace kivo {

namespace {

// Identifiers handed to guarded() by the entry points in this file.
constexpr int kShowItemCallSite = 3401;
constexpr int kPageTabsCallSite = 3402;
constexpr int kGridCellCallSite = 3701;
constexpr int kRenameCallSite = 3418;

// Appended to an item's name to form the name of its capture control. editGridCellAt() strips it
// to find the main control.
const char* const kCaptureSuffix = "_op";

// If the colour text stored in Location cannot be parsed, the button-face colour is used.
QColor colourOf(const QString& location)
{
    bool ok = false;
    const TColor color = TextToColor(location.trimmed(), &ok);
    return toQColor(ok ? color : kClBtnFace);
}

// Containers keep their widget, because the items inside them live in it: their look is
// changed in place.
void updateContainer(QWidget* main, const TItem& item)
{
    // A hint that is only whitespace clears the tooltip.
    main->setToolTip(item.Hint.trimmed().isEmpty() ? QString() : item.Hint);
    main->setFont(itemFont(item.Font));
    QPalette palette = main->palette();
    const QColor textColor = itemFontColor(item.Font);
    // When the item's font colour is invalid, each text role falls back to the default palette's
    // colour, undoing any earlier custom colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, textColor.isValid() ? textColor : QPalette().color(role));
    main->setPalette(palette);
    if (auto* panel = qobject_cast<ItemPanel*>(main)) {
        panel->setCaption(item.Caption);
        panel->setBorder(item.Index);
        panel->setBackground(colourOf(item.Location));
    } else if (auto* group = qobject_cast<ItemGroupBox*>(main)) {
        group->setTitle(item.Caption);
        group->setBackground(colourOf(item.Location));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(main)) {
        const std::vector<TabEntry> entries = splitTabList(item.Caption);
        // Only as many tabs as both the widget and the caption list have are renamed; extra tabs
        // and extra entries are ignored.
        for (int i = 0; i < tabs->count() && size_t(i) < entries.size(); ++i)
            tabs->setTabText(i, entries[size_t(i)].caption);
        tabs->setCurrentIndex(std::max(rowFromIndex(item.Index, tabs->count()), 0));
    }
    // Alignment is touched only when it changes. Going back to no alignment restores the stored
    // geometry, since no layout places the widget any more.
    if (AlignLayout::alignOf(main) != item.Align) {
        AlignLayout::setAlign(main, item.Align);
        if (item.Align == kAlignNone)
            main->setGeometry(item.X, item.Y, item.Width, item.Height);
    }
    main->update();
}

} // namespace

void DesignSurface::showCurrentItem()
{
    guarded(kShowItemCallSite, [&] {
        TWindow& window = currentWindow();
        const int index = m_state.CurrentItemIndex;
        if (index < 0 || index > window.ItemsCount())
            return;
        TItem& current = m_state.CurrentItem;
        // Nothing is shown unless the item, under its name in the array, already has a main
        // control.
        if (!m_controls.value(window.ArrItems[size_t(index)].Name).main)
            return;
        if (ItemCatalogue::isContainer(current.ItemType)) {
            updateContainer(mainControl(current.Name), current);
        } else {
            // A control made anew from the working copy shows every property exactly as the
            // built program will. It is made from the array, so the working copy stands in
            // there while it is made.
            RemoveControls(index);
            TItem stored = window.ArrItems[size_t(index)];
            window.ArrItems[size_t(index)].Assign(current);
            RebuildItem(index);
            window.ArrItems[size_t(index)] = std::move(stored);
        }
        QWidget* main = mainControl(current.Name);
        if (!main)
            return;
        // For aligned items and labels the widget decides the geometry, so the working copy takes
        // its position and size from the widget.
        if (current.Align != kAlignNone || current.ItemType == kItemLabel) {
            // Where the alignment put it is where the item now is; a label is as large as its
            // caption.
            const QRect bounds = main->geometry();
            current.X = bounds.x();
            current.Y = bounds.y();
            current.Width = bounds.width();
            current.Height = bounds.height();
        }
        if (QWidget* control = selectableControl(current.Name); control && current.Visual) {
            m_selectedControlName = control->objectName();
            placeHandlesAround(control);
        }
    });
}

void DesignSurface::renameCurrentItemControls(const QString& oldName, const QString& newName)
{
    // The rename does nothing when the name is unchanged, when no controls exist under the old
    // name, or when the new name is already taken.
    if (oldName == newName || !m_controls.contains(oldName) || m_controls.contains(newName))
        return;
    renameControls(oldName, newName);
    const Controls controls = m_controls.value(newName);
    // The selected control is the capture control when one exists, because that is the widget that
    // carries the selection.
    m_selectedControlName = (controls.capture ? controls.capture : controls.main)->objectName();
}

void DesignSurface::renameControls(const QString& oldName, const QString& newName)
{
    if (oldName == newName || !m_controls.contains(oldName) || m_controls.contains(newName))
        return;
    const Controls controls = m_controls.take(oldName);
    m_controls.insert(newName, controls);
    controls.main->setObjectName(newName);
    if (controls.capture)
        controls.capture->setObjectName(newName + QLatin1String(kCaptureSuffix));
    // The container-area entry moves with the name only when it points at this item's main widget.
    if (m_containerAreas.value(oldName) == controls.main) {
        m_containerAreas.remove(oldName);
        m_containerAreas.insert(newName, controls.main);
    }
}

// Returns the naming problem text, which is empty on success. It is also empty when an index is
// out of range or the name is unchanged; in both cases nothing is done. An itemIndex below zero
// renames the window itself.
QString DesignSurface::renameEverywhere(int windowIndex, int itemIndex, const QString& newName)
{
    QString problem;
    guarded(kRenameCallSite, [&] {
        if (windowIndex < 0 || windowIndex > m_project.WindowCount())
            return;
        TWindow& window = m_project.ArrWindows[size_t(windowIndex)];
        if (itemIndex > window.ItemsCount())
            return;
        problem = itemIndex < 0 ? nameProblemForWindow(m_project, windowIndex, newName)
                                : nameProblemForItem(m_project, windowIndex, itemIndex, newName);
        const QString oldName =
            itemIndex < 0 ? window.Name : window.ArrItems[size_t(itemIndex)].Name;
        if (!problem.isEmpty() || oldName == newName)
            return;
        beginNamedChange(QStringLiteral("Rename"));
        if (itemIndex < 0) {
            renameWindowEverywhere(m_project, windowIndex, newName, &m_state);
        } else {
            renameItemEverywhere(m_project, windowIndex, itemIndex, newName, &m_state);
            // Widgets exist only for the current window. The current item also needs its
            // selected-control name updated.
            if (windowIndex == m_state.CurrentWindow && itemIndex == m_state.CurrentItemIndex)
                renameCurrentItemControls(oldName, newName);
            else if (windowIndex == m_state.CurrentWindow)
                renameControls(oldName, newName);
        }
        markChanged();
        refreshTree();
        Q_EMIT propertiesChanged();
    });
    return problem;
}

void DesignSurface::setCurrentPageControlTabs(const QStringList& captions)
{
    guarded(kPageTabsCallSite, [&] {
        TWindow& window = currentWindow();
        const int index = m_state.CurrentItemIndex;
        if (index < 0 || index > window.ItemsCount())
            return;
        TItem& current = m_state.CurrentItem;
        auto* tabs = qobject_cast<QTabWidget*>(mainControl(current.Name));
        if (!tabs || current.ItemType != kItemPageControl)
            return;
        // Tab numbers come from the first existing tab whose name parses. Only when no tab name
        // parses is the ParentIndex slot used.
        const int slot = window.ArrItems[size_t(index)].ParentIndex;
        // New tabs carry the number the existing tabs carry, so that all tabs of one page
        // control share it; a page control without tabs takes its registry slot.
        int number = slot;
        for (int i = 0; i < tabs->count(); ++i) {
            int n = 0;
            int k = 0;
            if (ItemCatalogue::parseTabName(tabs->widget(i)->objectName(), n, k)) {
                number = n;
                break;
            }
        }
        QStringList names;
        for (int i = 0; i < captions.size(); ++i) {
            if (i < tabs->count()) {
                tabs->setTabText(i, captions[i]);
                QWidget* page = tabs->widget(i);
                // Pages that have no name yet are given the shared number and their position.
                if (page->objectName().isEmpty())
                    page->setObjectName(ItemCatalogue::tabName(number, i));
                names.append(page->objectName());
                continue;
            }
            const QString name = ItemCatalogue::tabName(number, i);
            auto* page = new QWidget(tabs);
            page->setObjectName(name);
            tabs->addTab(page, captions[i]);
            // The new page passes its mouse handling to the page control, is watched through the
            // event filter, and is registered under its name unless that name is already
            // registered.
            m_mouseOwner.insert(page, tabs);
            page->installEventFilter(this);
            if (!m_tabPages.contains(name))
                m_tabPages.insert(name, page);
            names.append(name);
        }

        // Tabs past the last caption go, and with them every item lying on them.
        const QString pageControlName = current.Name;
        // Tabs are removed from the last one backwards. With four tabs and two captions, tab 3 and
        // then tab 2 go. Items on a removed tab are deleted, together with any further names
        // deleteItemAt() returns.
        while (tabs->count() > captions.size()) {
            const int last = tabs->count() - 1;
            QWidget* page = tabs->widget(last);
            const QString tabName = page->objectName();
            QStringList pending;
            for (const TItem& other : window.ArrItems) {
                if (other.ParentName.trimmed() == tabName)
                    pending.append(other.Name);
            }
            while (!pending.isEmpty()) {
                const QString name = pending.takeFirst();
                const auto found =
                    std::find_if(window.ArrItems.begin(), window.ArrItems.end(),
                                 [&](const TItem& item) { return item.Name == name; });
                if (found != window.ArrItems.end())
                    pending.append(deleteItemAt(int(found - window.ArrItems.begin())));
            }
            tabs->removeTab(last);
            m_mouseOwner.remove(page);
            if (m_tabPages.value(tabName) == page)
                m_tabPages.remove(tabName);
            delete page;
        }
        // Deleted items before it move the page control down the array.
        const auto self =
            std::find_if(window.ArrItems.begin(), window.ArrItems.end(),
                         [&](const TItem& item) { return item.Name == pageControlName; });
        if (self != window.ArrItems.end())
            m_state.CurrentItemIndex = int(self - window.ArrItems.begin());

        current.Caption = joinTabLines(captions, names);
        if (slot >= 0 && size_t(slot) < window.ArrPageControls.size()) {
            TMyPageControl& entry = window.ArrPageControls[size_t(slot)];
            entry.ArrTabs = names;
            // TabCount uses the highest-index convention: three tab names give 2.
            entry.TabCount = int(names.size()) - 1;
        }
        // The tab shown is taken from the item's Index and is never below 0.
        tabs->setCurrentIndex(std::max(rowFromIndex(current.Index, tabs->count()), 0));
        placeHandles();
        refreshTree();
    });
}

void DesignSurface::watchGridCells(QWidget* grid)
{
    auto* table = qobject_cast<QTableWidget*>(grid);
    if (!table)
        return;
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    connect(table, &QTableWidget::itemChanged, this, [this, table](QTableWidgetItem*) {
        guarded(kGridCellCallSite, [&] {
            // The cell shows the new text already, the item still holds the old one. One edit
            // of a cell can report several changes at once (a new cell, then its text): they
            // make one step.
            if (m_typingSource != table) {
                // The first change in a burst begins a change step, with the table recorded as its
                // source. A zero-delay timer ends typing on the next event-loop pass, so changes
                // reported in between join the same step.
                beginChange(table);
                QTimer::singleShot(0, table, [this, table] { endTyping(table); });
            }
            // The whole table is copied. Cells that have no item stay as empty strings.
            TextGrid cells(size_t(table->rowCount()),
                           std::vector<QString>(size_t(table->columnCount())));
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    if (const QTableWidgetItem* cell = table->item(row, column))
                        cells[size_t(row)][size_t(column)] = cell->text();
                }
            }
            TWindow& window = currentWindow();
            for (int index = 0; index <= window.ItemsCount(); ++index) {
                TItem& item = window.ArrItems[size_t(index)];
                // The grid's item is found by the table's object name, and only the first match is
                // updated.
                if (item.Name != table->objectName())
                    continue;
                item.GetContentFromGrid(cells);
                // The working copy of a selected grid goes back into the array later; it must
                // not put the old cells back then.
                if (m_state.ItemBeingEdited && index == m_state.CurrentItemIndex)
                    m_state.CurrentItem.GridContentXML = item.GridContentXML;
                markChanged();
                break;
            }
        });
    });
}

void DesignSurface::editGridCellAt(QWidget* selectable, const QPoint& globalPos)
{
    guarded(kGridCellCallSite, [&] {
        if (!selectable)
            return;
        QString name = selectable->objectName();
        if (name.endsWith(QLatin1String(kCaptureSuffix)))
            name.chop(int(qstrlen(kCaptureSuffix)));
        auto* table = qobject_cast<QTableWidget*>(mainControl(name));
        const TWindow& window = currentWindow();
        const int index = tagOf(selectable);
        // Cell editing applies only to data-grid items, whose index comes from the tag of the
        // selectable widget.
        if (!table || index < 0 || index > window.ItemsCount() ||
            window.ArrItems[size_t(index)].ItemType != kItemDataGrid)
            return;
        const QModelIndex cell = table->indexAt(table->viewport()->mapFromGlobal(globalPos));
        if (!cell.isValid())
            return;
        // An empty item is set first, so a blank cell has something to edit.
        if (!table->item(cell.row(), cell.column()))
            table->setItem(cell.row(), cell.column(), new QTableWidgetItem);
        table->setCurrentIndex(cell);
        table->edit(cell);
    });
}

} // namespace kivo
