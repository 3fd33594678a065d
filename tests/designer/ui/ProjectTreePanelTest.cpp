/*
 * Tests the project tree column that sits beside the design viewport. The column holds a tree of
 * every window and its items, two lists of the current window's visual and non-visual items, and a
 * tab strip that switches between the toolbox and the tree. Each test starts from a fresh
 * two-window project built by fillProject and a host widget that lays the column beside the
 * viewport. Hooks record window-open requests and send the surface's tree refresh back to the
 * column. Clicks are real QTest mouse events on the tree, lists and tab, so the panel's own
 * handlers run. Results are read back from the shared TDesignerState and from the panel's widgets.
 */
#include "designer/ui/ProjectTreePanel.h"
#include "designer/ItemCatalogue.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/ItemToolBarU.h"
#include "designer/ui/ToolboxColumn.h"

#include "DesignerTestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace kivo;
using namespace kivo::test;

namespace {

// Built by hand rather than with storedItem so it can be marked non-visual. Visual false keeps it
// out of the tree, so node(0, 4) is null, and puts it in the non-visual list instead. Its
// ParentName names no item of the window.
TItem trayMenuEntry(const QString& name)
{
    TItem item;
    item.ItemType = kItemTrayMenuEntry;
    item.Name = name;
    item.Caption = QStringLiteral("Show");
    item.ParentName = QStringLiteral("Panel10");
    item.Visual = false;
    return item;
}

// Window 0: a panel holding a button, a page control with a label on its second tab, a tray
// menu entry and a loose label. Window 1: a single button.
void fillProject(TProject& project)
{
    // Index 0 is the window the project starts with. The tree test expects its caption to be
    // "MainWindow".
    TWindow& main = project.ArrWindows[0];
    main.Width = 700;
    main.Height = 500;
    // The tests address items by array index, so this order matters. The tray entry Item5 sits at
    // index 4, which is why visual-list row 4 maps to array index 5.
    main.ArrItems = {
        storedItem(kItemPanel, QStringLiteral("Item1"), catalogueBounds(kItemPanel, {10, 10})),
        storedItem(kItemButton, QStringLiteral("Item2"), catalogueBounds(kItemButton, {10, 10}),
                   QStringLiteral("Item1")),
        storedItem(kItemPageControl, QStringLiteral("Item3"),
                   catalogueBounds(kItemPageControl, {10, 10})),
        storedItem(kItemLabel, QStringLiteral("Item4"), catalogueBounds(kItemLabel, {10, 10}),
                   QStringLiteral("___0_1")),
        trayMenuEntry(QStringLiteral("Item5")),
        storedItem(kItemLabel, QStringLiteral("Item6"), catalogueBounds(kItemLabel, {10, 10}))};
    // A second window made from the same template, renamed so the tree shows two distinct
    // top-level captions.
    TWindow second = TProject::newMainWindow();
    second.Name = QStringLiteral("Window1");
    second.ArrItems = {
        storedItem(kItemButton, QStringLiteral("Item1"), catalogueBounds(kItemButton, {10, 10}))};
    project.ArrWindows.push_back(second);
}

// Returns the row texts in order. An empty list gives an empty QStringList.
QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

class ProjectTreePanelTest : public QObject
{
    Q_OBJECT

private:
    // Owned here so that cleanup can choose the order of destruction. The viewport and column are
    // children of m_host and die with it.
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<QWidget> m_host;
    DesignViewport* m_viewport = nullptr;
    ToolboxColumn* m_column = nullptr;
    // Records the window index of every open-window request, in order. It is cleared in init so
    // each test sees only its own requests.
    std::vector<int> m_opened;

    // The surface comes from the viewport, and the column was built around this same surface.
    DesignSurface* surface() { return m_viewport->surface(); }
    ProjectTreePanel* panel() { return m_column->treePanel(); }

    // Clicks the node for one item of one window. An item of -1 addresses the window's own
    // top-level node.
    void clickNode(int window, int item)
    {
        QTreeWidgetItem* node = panel()->node(window, item);
        QVERIFY(node);
        QTreeWidget* tree = panel()->tree();
        // Scrolling first keeps the node's rect inside the viewport, so the click lands on it and
        // not on empty space.
        tree->scrollToItem(node);
        // visualItemRect is in viewport coordinates, which is what a click sent to
        // tree->viewport() expects.
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    void clickRow(QListWidget* list, int row)
    {
        // Fails the check when the row does not exist, before any click is sent.
        QListWidgetItem* entry = list->item(row);
        QVERIFY(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(entry).center());
    }

    // Presses and releases at y 10, inside the 22-pixel-high tab. x decides which half is hit: up
    // to 80 is the toolbox part and from 81 on is the project part, as the tab-press data rows
    // show.
    void pressTab(int x)
    {
        QTest::mousePress(m_column->tab(), Qt::LeftButton, {}, QPoint(x, 10));
        QTest::mouseRelease(m_column->tab(), Qt::LeftButton, {}, QPoint(x, 10));
    }

private Q_SLOTS:
    // Shared one-time setup for all designer tests.
    void initTestCase() { prepareDesignerTests(); }

    // The project is filled before the viewport and column are built, because both are constructed
    // with references to it and to the state.
    void init()
    {
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        fillProject(*m_project);
        m_host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(m_host.get());
        row->setContentsMargins(0, 0, 0, 0);
        m_viewport = new DesignViewport(*m_project, *m_state, m_host.get());
        m_column = new ToolboxColumn(*m_project, *m_state, m_viewport->surface(), new TItemToolBar,
                                     m_host.get());
        // Fixes the column width so that tab positions, such as the 80/81 boundary, fall at known
        // x values.
        m_column->setFixedWidth(216);
        row->addWidget(m_column);
        row->addWidget(m_viewport, 1);
        m_opened.clear();
        // Replaces the column's open-window action with a recorder. Clicking a window node then
        // only records its index and switches no window.
        m_column->setOpenWindow([this](int window) { m_opened.push_back(window); });
        // Routes the surface's tree refresh request to the column so that changes made on the
        // surface rebuild the tree.
        surface()->refreshTree = [this] { m_column->RefreshTree(); };
        m_host->resize(1100, 760);
        m_host->show();
        // Waits for the host to be exposed so that rendering and item rects use real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        surface()->renderCurrentWindow();
        m_viewport->paintFrame();
        // Shows the tree and refreshes it so that every test starts with the tree visible and
        // filled.
        m_column->showTree();
        m_column->RefreshTree();
    }

    void cleanup()
    {
        // The host goes first because the widgets inside it hold references to the state and the
        // project. Those two must still exist while the widgets are destroyed.
        m_host.reset();
        m_state.reset();
        m_project.reset();
    }

    // Counts every node to pin the tree's shape. Window 0 has six items, but the tray entry has no
    // node, so its items give 5 nodes. Window 1 gives 1 node. With the two windows, that makes 2 +
    // 5 + 1 = 8.
    void treeShowsWindowsAndItemsExpandedAndFixed()
    {
        QTreeWidget* tree = panel()->tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("MainWindow"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Window1"));
        // Item2's ParentName "Item1" nests it under the panel's node. Item4's parent is a page of
        // the page control, so it nests under the page control's node.
        QCOMPARE(panel()->node(0, 1)->parent(), panel()->node(0, 0));
        QCOMPARE(panel()->node(0, 3)->parent(), panel()->node(0, 2));
        QVERIFY(!panel()->node(0, 4)); // the tray menu entry
        // Breadth-first walk over both windows. Every node must be read-only and carry an icon,
        // and any node with children must be expanded.
        QList<QTreeWidgetItem*> pending{tree->topLevelItem(0), tree->topLevelItem(1)};
        int nodes = 0;
        while (!pending.isEmpty()) {
            QTreeWidgetItem* node = pending.takeFirst();
            ++nodes;
            QVERIFY(!(node->flags() & Qt::ItemIsEditable));
            QVERIFY(!node->icon(0).isNull());
            if (node->childCount() > 0)
                QVERIFY2(node->isExpanded(), qPrintable(node->text(0)));
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->child(i));
        }
        QCOMPARE(nodes, 2 + 5 + 1);
    }

    void itemListsShowTheCurrentWindow()
    {
        // The visual list leaves out the tray entry, so it has five rows and the count label reads
        // "(5)".
        QCOMPARE(listTexts(panel()->visualItemList()),
                 QStringList({"Item1", "Item2", "Item3", "Item4", "Item6"}));
        QCOMPARE(panel()->visualItemCount()->text(), QStringLiteral("(5)"));
        QCOMPARE(listTexts(panel()->nonVisualItemList()), QStringList{"Item5"});
        QCOMPARE(panel()->nonVisualItemCount()->text(), QStringLiteral("(1)"));

        // Another window becomes current: the lists follow on the next refresh.
        m_state->CurrentWindow = 1;
        m_column->RefreshTree();
        QCOMPARE(listTexts(panel()->visualItemList()), QStringList{"Item1"});
        QCOMPARE(panel()->visualItemCount()->text(), QStringLiteral("(1)"));
        // Window 1 has no non-visual items, so the list is empty and the label reads "(0)".
        QCOMPARE(panel()->nonVisualItemList()->count(), 0);
        QCOMPARE(panel()->nonVisualItemCount()->text(), QStringLiteral("(0)"));
    }

    void currentWindowCaptionTogglesTheLists()
    {
        // The caption works as a toggle: each click flips whether the lists panel is visible.
        QWidget* lists = panel()->itemListsPanel();
        QVERIFY(lists->isVisible());
        panel()->currentWindowCaption()->click();
        QVERIFY(!lists->isVisible());
        panel()->currentWindowCaption()->click();
        QVERIFY(lists->isVisible());
    }

    // Includes the window that is already current: clicking its node still asks for it to be
    // opened exactly once.
    void windowNodeOpensItsWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("another window") << 1;
        QTest::newRow("the current window") << 0;
    }

    void windowNodeOpensItsWindow()
    {
        QFETCH(int, window);
        clickNode(window, -1);
        QCOMPARE(m_opened, std::vector<int>{window});
    }

    // The builder opens a window from the tree without refreshing the tree: the lists under
    // "Current Window" must follow all the same.
    void windowNodeShowsItsItemsUnderCurrentWindow()
    {
        // This opener only sets CurrentWindow and never refreshes the tree, so the panel must
        // update its lists by itself right after the click.
        m_column->setOpenWindow([this](int window) { m_state->CurrentWindow = window; });
        clickNode(1, -1);
        QCOMPARE(listTexts(panel()->visualItemList()), QStringList{"Item1"});
        QCOMPARE(panel()->visualItemCount()->text(), QStringLiteral("(1)"));
        QCOMPARE(panel()->nonVisualItemList()->count(), 0);
        // Going back to window 0 must bring back both lists, including the tray entry.
        clickNode(0, -1);
        QCOMPARE(panel()->visualItemCount()->text(), QStringLiteral("(5)"));
        QCOMPARE(listTexts(panel()->nonVisualItemList()), QStringList{"Item5"});
    }

    // Opening a window may refresh the tree, which deletes the clicked node inside its own
    // click.
    void windowNodeSurvivesARefreshDuringItsClick()
    {
        // The opener removes the last item of window 0 (Item6) and rebuilds the tree while the
        // click is still being handled, which deletes the node that was clicked.
        m_column->setOpenWindow([this](int window) {
            m_opened.push_back(window);
            m_project->ArrWindows[0].ArrItems.pop_back();
            m_column->RefreshTree();
        });
        clickNode(1, -1);
        QCOMPARE(m_opened, std::vector<int>{1});
        // Item6's node is gone and Item4's node is still there, which shows the tree was rebuilt
        // from the shortened array.
        QVERIFY(!panel()->node(0, 5));
        QVERIFY(panel()->node(0, 3));
    }

    // Item nodes select only in window 0, the current window. Clicking an item of window 1 clears
    // the selection, so CurrentItemIndex is -1 and ItemBeingEdited is false. No row opens a
    // window.
    void itemNodeSelectsOnlyInTheCurrentWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("selected");
        QTest::newRow("item on the window") << 0 << 5 << 5;
        QTest::newRow("item inside a panel") << 0 << 1 << 1;
        QTest::newRow("item on a tab") << 0 << 3 << 3;
        QTest::newRow("page control") << 0 << 2 << 2;
        QTest::newRow("item of another window") << 1 << 0 << -1;
    }

    void itemNodeSelectsOnlyInTheCurrentWindow()
    {
        QFETCH(int, window);
        QFETCH(int, item);
        QFETCH(int, selected);
        // Selects item 0 first, so a row that expects -1 proves the click cleared an existing
        // selection.
        surface()->SelectByIndex(0);
        QCOMPARE(m_state->CurrentItemIndex, 0);

        clickNode(window, item);
        QCOMPARE(m_state->CurrentItemIndex, selected);
        QCOMPARE(m_state->ItemBeingEdited, selected >= 0);
        if (selected >= 0)
            QCOMPARE(m_state->CurrentItem.Name, m_project->ArrWindows[0].ArrItems[selected].Name);
        QVERIFY(m_opened.empty());
    }

    // Row 4 of the visual list is Item6, which is array index 5, because the tray entry at index 4
    // has no row.
    void visualListSelectsTheItem_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selected");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("after the tray menu entry") << 4 << 5;
    }

    void visualListSelectsTheItem()
    {
        QFETCH(int, row);
        QFETCH(int, selected);
        // Counts propertiesChanged. Selecting from the visual list emits it exactly once.
        QSignalSpy shown(surface(), &DesignSurface::propertiesChanged);
        clickRow(panel()->visualItemList(), row);
        QCOMPARE(m_state->CurrentItemIndex, selected);
        QCOMPARE(m_state->CurrentItem.Name, m_project->ArrWindows[0].ArrItems[selected].Name);
        // The handles sit around the item's own control.
        QCOMPARE(surface()->selectedControlName(),
                 surface()->selectableControl(m_state->CurrentItem.Name)->objectName());
        QCOMPARE(shown.count(), 1);
    }

    void nonVisualListClearsThenSelects()
    {
        // Starts with Item2 selected, so that there are handles on the surface for the click to
        // remove.
        surface()->SelectByIndex(1);
        QVERIFY(!surface()->selectedControlName().isEmpty());
        QSignalSpy shown(surface(), &DesignSurface::propertiesChanged);
        clickRow(panel()->nonVisualItemList(), 0);
        QCOMPARE(m_state->CurrentItemIndex, 4);
        QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("Item5"));
        // A tray menu entry has no control, so no handles remain anywhere.
        QVERIFY(surface()->selectedControlName().isEmpty());
        // First the selection is cleared (the properties show the window), then the entry.
        QCOMPARE(shown.count(), 2);
    }

    // Covers both sides of the boundary: x 80 is the last toolbox pixel and x 81 the first project
    // pixel. A press past the tabs (x 190) counts as the project part. A press on the part already
    // shown keeps it shown.
    void tabPressSwitchesBetweenToolboxAndTree_data()
    {
        QTest::addColumn<bool>("treeBefore");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("treeAfter");
        QTest::newRow("tree shown, toolbox part") << true << 40 << false;
        QTest::newRow("tree shown, last toolbox pixel") << true << 80 << false;
        QTest::newRow("tree shown, project part") << true << 120 << true;
        QTest::newRow("toolbox shown, project part") << false << 120 << true;
        QTest::newRow("toolbox shown, first project pixel") << false << 81 << true;
        QTest::newRow("toolbox shown, past the tabs") << false << 190 << true;
        QTest::newRow("toolbox shown, toolbox part") << false << 40 << false;
    }

    // Four views of the same state must agree: the column's flag, the tree's visibility, the
    // toolbar's visibility and the tab's own flag.
    void tabPressSwitchesBetweenToolboxAndTree()
    {
        QFETCH(bool, treeBefore);
        QFETCH(int, x);
        QFETCH(bool, treeAfter);
        if (treeBefore)
            m_column->showTree();
        else
            m_column->showToolbox();
        pressTab(x);
        QCOMPARE(m_column->treeShown(), treeAfter);
        QCOMPARE(m_column->treePanel()->isVisible(), treeAfter);
        QCOMPARE(m_column->toolbar()->isVisible(), !treeAfter);
        QCOMPARE(m_column->tab()->treeShown(), treeAfter);
    }

    void showingTheTreeRefreshesIt()
    {
        // With the toolbox shown, an item added to window 1 does not appear in the tree.
        m_column->showToolbox();
        m_project->ArrWindows[1].ArrItems.push_back(
            storedItem(kItemLabel, QStringLiteral("Item2"), catalogueBounds(kItemLabel, {10, 10})));
        QVERIFY(!panel()->node(1, 1));
        // Pressing the project part shows the tree, and showing it refreshes it, so the new item
        // gets a node.
        pressTab(120);
        QVERIFY(panel()->node(1, 1));
        QCOMPARE(panel()->node(1, 1)->text(0), QStringLiteral("Item2"));
    }

    void tabSpansTheColumn()
    {
        // The tab is 22 pixels high, sits at the top, and spans the column to within one pixel.
        QCOMPARE(m_column->tab()->height(), 22);
        QVERIFY(m_column->tab()->width() >= m_column->width() - 1);
        QCOMPARE(m_column->tab()->y(), 0);
    }
};

QTEST_MAIN(ProjectTreePanelTest)
#include "ProjectTreePanelTest.moc"
