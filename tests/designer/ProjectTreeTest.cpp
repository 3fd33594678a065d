/*
 * Tests buildProjectTree, which turns a project into one root node per window, with each visual
 * item nested under the item named as its parent. It also tests the helpers that list a window's
 * visual and non-visual items with their indexes. projectWith builds projects from compact
 * StoredItem rows. outline flattens a tree into a single string, so a whole shape is compared at
 * once. expectNodesPointAtTheirItems checks that each node's window and item indexes lead back to
 * the name it shows. The last tests cover step counts in node text, including the working copy
 * held in TDesignerState.
 */
#include "designer/ProjectTree.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace kivo {
namespace {

// A compact item row. The caption defaults to empty and matters only for page controls, whose
// caption holds their tab list.
struct StoredItem
{
    const char* name;
    int kind;
    const char* parent;
    const char* caption = "";
};

TItem makeItem(const StoredItem& stored)
{
    TItem item;
    item.Name = QString::fromLatin1(stored.name);
    item.ItemType = stored.kind;
    item.ParentName = QString::fromLatin1(stored.parent);
    item.Caption = QString::fromLatin1(stored.caption);
    // Visual is derived from the kind: here only tray menu entries are non-visual, which the tree
    // and the item lists then filter on.
    item.Visual = stored.kind != kItemTrayMenuEntry;
    return item;
}

TProject projectWith(const std::vector<std::vector<StoredItem>>& windows)
{
    TProject project;
    // A default TProject already holds one window, so the list is cleared first to make window
    // indexes match the rows given.
    project.ArrWindows.clear();
    for (size_t w = 0; w < windows.size(); ++w) {
        TWindow window = TProject::newMainWindow();
        // Window 0 is "MainWindow" and window w is "Window<w>", e.g. "Window1" for the second row.
        window.Name = w == 0 ? QStringLiteral("MainWindow") : QStringLiteral("Window%1").arg(w);
        for (const StoredItem& stored : windows[w])
            window.ArrItems.push_back(makeItem(stored));
        project.ArrWindows.push_back(window);
    }
    return project;
}

// The tree written out as "Window{Child{Grandchild},Child}", roots separated by " | ".
QString outline(const ProjectTreeNode& node)
{
    QString text = node.text;
    if (!node.children.empty()) {
        QStringList children;
        for (const ProjectTreeNode& child : node.children)
            children << outline(child);
        // A node without children shows only its text, with no braces: "Item1{Item2}" means Item1
        // holds exactly Item2.
        text += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return text;
}

QString outline(const std::vector<ProjectTreeNode>& roots)
{
    QStringList texts;
    for (const ProjectTreeNode& root : roots)
        texts << outline(root);
    return texts.join(QStringLiteral(" | "));
}

// Every node must lead back to the item (or window) whose name it shows, so that a click on
// it selects the right thing.
void expectNodesPointAtTheirItems(const TProject& project, const ProjectTreeNode& node)
{
    // node.window indexes ArrWindows for every node, window roots included.
    const TWindow& window = project.ArrWindows[size_t(node.window)];
    if (node.isWindow()) {
        EXPECT_EQ(node.text, window.Name);
    } else {
        // ItemsCount() gives the last index rather than a count (an empty window reports -1 in the
        // window-list tests), so <= keeps node.item inside ArrItems.
        ASSERT_LE(node.item, window.ItemsCount());
        EXPECT_EQ(node.text, window.ArrItems[size_t(node.item)].Name);
        // A non-visual item must never get a node.
        EXPECT_TRUE(window.ArrItems[size_t(node.item)].Visual);
    }
    for (const ProjectTreeNode& child : node.children) {
        // A child must come from the same window as its parent, since parents are looked up per
        // window.
        EXPECT_EQ(child.window, node.window);
        expectNodesPointAtTheirItems(project, child);
    }
}

// label becomes the test name; expected is the outline the tree must produce.
struct TreeCase
{
    const char* label;
    std::vector<std::vector<StoredItem>> windows;
    const char* expected;
};

class ProjectTreeShapeTest : public ::testing::TestWithParam<TreeCase>
{};

TEST_P(ProjectTreeShapeTest, NestsItemsWhereTheyLie)
{
    const TProject project = projectWith(GetParam().windows);
    // Compares the whole shape as one outline string, then checks every node against the item it
    // names.
    const std::vector<ProjectTreeNode> tree = buildProjectTree(project);
    EXPECT_EQ(outline(tree), QString::fromLatin1(GetParam().expected));
    for (const ProjectTreeNode& root : tree)
        expectNodesPointAtTheirItems(project, root);
}

// A page control's tab list as stored in its caption: each tab caption followed by its tab name,
// each entry ended by "||||". An item whose parent is one of these tab names hangs under the page
// control that lists it.
const char* const kThreeTabs = "Tab1||||___0_0||||Tab2||||___0_1||||Tab3||||___0_2||||";

// The cases cover where an item lands. "Panel10", "ProgramForm" and an empty parent all mean the
// window. A tab name, even with spaces around it, puts the item under the page control whose
// caption lists that tab. An unknown parent, an unowned tab, a tray menu entry as parent, or the
// item itself leaves the item on the window. A container stored after its contents still holds
// them. Two panels naming each other are both kept, with Item2 holding Item1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ProjectTreeShapeTest,
    ::testing::Values(
        TreeCase{"an empty window is a lone root", {{}}, "MainWindow"},
        TreeCase{"both surface names and an empty parent mean the window",
                 {{{"Item1", kItemButton, "Panel10"},
                   {"Item2", kItemLabel, "ProgramForm"},
                   {"Item3", kItemLabel, ""}}},
                 "MainWindow{Item1,Item2,Item3}"},
        TreeCase{"a panel holding a button",
                 {{{"Item1", kItemPanel, "Panel10"}, {"Item2", kItemButton, "Item1"}}},
                 "MainWindow{Item1{Item2}}"},
        TreeCase{"containers nest, siblings keep item order",
                 {{{"Item1", kItemGroupBox, "Panel10"},
                   {"Item2", kItemPanel, "Item1"},
                   {"Item3", kItemLabel, "Panel10"},
                   {"Item4", kItemButton, "Item2"},
                   {"Item5", kItemCheckBox, "Item1"}}},
                 "MainWindow{Item1{Item2{Item4},Item5},Item3}"},
        TreeCase{"an item on a tab hangs under the page control",
                 {{{"Item1", kItemPageControl, "Panel10", kThreeTabs},
                   {"Item2", kItemButton, "___0_1"},
                   {"Item3", kItemLabel, " ___0_2 "}}},
                 "MainWindow{Item1{Item2,Item3}}"},
        // After a page control was deleted the number in a tab's name says nothing about which
        // page control it belongs to; only the captions do.
        TreeCase{"the tab's owner is found by caption, not by number",
                 {{{"Pages", kItemPageControl, "Panel10", "A||||___4_0||||B||||___4_1||||"},
                   {"Other", kItemPageControl, "Panel10", kThreeTabs},
                   {"Item3", kItemButton, "___0_0"},
                   {"Item4", kItemButton, "___4_1"}}},
                 "MainWindow{Pages{Item4},Other{Item3}}"},
        TreeCase{"a tab nobody owns leaves the item on the window",
                 {{{"Item1", kItemPageControl, "Panel10", kThreeTabs},
                   {"Item2", kItemButton, "___7_0"}}},
                 "MainWindow{Item1,Item2}"},
        TreeCase{"a tray menu entry is not in the tree",
                 {{{"Item1", kItemButton, "Panel10"}, {"Item2", kItemTrayMenuEntry, "Panel10"}}},
                 "MainWindow{Item1}"},
        TreeCase{"two windows, each with its own items",
                 {{{"Item1", kItemPanel, "Panel10"}, {"Item2", kItemButton, "Item1"}},
                  {{"Item1", kItemButton, "Panel10"}, {"Item2", kItemLabel, "Panel10"}}},
                 "MainWindow{Item1{Item2}} | Window1{Item1,Item2}"},
        // Names repeat across windows; a parent is never looked for in another window.
        TreeCase{"a parent is looked for in the item's own window only",
                 {{{"Box", kItemPanel, "Panel10"}}, {{"Item1", kItemButton, "Box"}}},
                 "MainWindow{Box} | Window1{Item1}"},
        TreeCase{"an unknown parent leaves the item on the window",
                 {{{"Item1", kItemButton, "Nowhere"}, {"Item2", kItemPanel, "Panel10"}}},
                 "MainWindow{Item1,Item2}"},
        TreeCase{"a container stored after its contents still holds them",
                 {{{"Item2", kItemButton, "Item1"}, {"Item1", kItemPanel, "Panel10"}}},
                 "MainWindow{Item1{Item2}}"},
        TreeCase{"a tray menu entry cannot hold items",
                 {{{"Entry", kItemTrayMenuEntry, "Panel10"}, {"Item2", kItemButton, "Entry"}}},
                 "MainWindow{Item2}"},
        TreeCase{"an item naming itself as parent stays on the window",
                 {{{"Item1", kItemPanel, "Item1"}}},
                 "MainWindow{Item1}"},
        TreeCase{"two items holding each other are both kept",
                 {{{"Item1", kItemPanel, "Item2"}, {"Item2", kItemPanel, "Item1"}}},
                 "MainWindow{Item2{Item1}}"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) {
        QString name = QString::fromLatin1(info.param.label);
        // Each run of characters other than letters and digits becomes one underscore, giving
        // valid test names such as "a_panel_holding_a_button".
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST(ProjectTreeTest, NodesCarryWindowAndItemIndexes)
{
    const TProject project = projectWith({{{"Item1", kItemButton, "Panel10"}},
                                          {{"Entry", kItemTrayMenuEntry, "Panel10"},
                                           {"Item1", kItemPanel, "Panel10"},
                                           {"Item2", kItemButton, "Item1"}}});
    const std::vector<ProjectTreeNode> tree = buildProjectTree(project);
    ASSERT_EQ(tree.size(), 2u);
    // Roots follow window order, so tree[1] is Window1. Its only child is the panel, because the
    // tray menu entry gets no node.
    EXPECT_TRUE(tree[1].isWindow());
    EXPECT_EQ(tree[1].window, 1);
    ASSERT_EQ(tree[1].children.size(), 1u);
    const ProjectTreeNode& panel = tree[1].children[0];
    EXPECT_EQ(panel.window, 1);
    EXPECT_EQ(panel.item, 1); // the tray menu entry before it keeps index 0
    ASSERT_EQ(panel.children.size(), 1u);
    // Item indexes are positions in ArrItems, not among visible items, so Item2 is 2 even though
    // the entry before it is hidden.
    EXPECT_EQ(panel.children[0].item, 2);
    EXPECT_FALSE(panel.isWindow());
}

TEST(ProjectTreeTest, ItemListsSplitVisualAndNonVisualItemsInItemOrder)
{
    const TProject project = projectWith({{{"Item1", kItemButton, "Panel10"}},
                                          {{"Entry1", kItemTrayMenuEntry, "Panel10"},
                                           {"Item1", kItemPanel, "Panel10"},
                                           {"Entry2", kItemTrayMenuEntry, "Panel10"},
                                           {"Item2", kItemButton, "Item1"}}});

    // Each entry pairs an item's name with its index in ArrItems. In window 1 the two lists split
    // the four items by Visual, each keeping item order.
    const std::vector<ProjectItemEntry> visual = visualItemEntries(project, 1);
    const std::vector<ProjectItemEntry> expectedVisual = {{QStringLiteral("Item1"), 1},
                                                          {QStringLiteral("Item2"), 3}};
    EXPECT_EQ(visual, expectedVisual);
    const std::vector<ProjectItemEntry> nonVisual = nonVisualItemEntries(project, 1);
    const std::vector<ProjectItemEntry> expectedNonVisual = {{QStringLiteral("Entry1"), 0},
                                                             {QStringLiteral("Entry2"), 2}};
    EXPECT_EQ(nonVisual, expectedNonVisual);

    EXPECT_EQ(visualItemEntries(project, 0).size(), 1u);
    EXPECT_TRUE(nonVisualItemEntries(project, 0).empty());
}

TEST(ProjectTreeTest, AWindowOutOfRangeHasNoItems)
{
    const TProject project = projectWith({{{"Item1", kItemButton, "Panel10"}}});
    // -1, one past the last window and far past it all give empty lists instead of indexing out of
    // range.
    for (const int window : {-1, 1, 99}) {
        EXPECT_TRUE(visualItemEntries(project, window).empty()) << window;
        EXPECT_TRUE(nonVisualItemEntries(project, window).empty()) << window;
    }
}

TEST(ProjectTreeTest, CountTextIsTheNumberInParentheses)
{
    // Zero is written too, as "(0)".
    EXPECT_EQ(itemCountText(0), QStringLiteral("(0)"));
    EXPECT_EQ(itemCountText(12), QStringLiteral("(12)"));
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST(ProjectTreeTest, ItemsWithStepsShowHowMany)
{
    TProject project = projectWith({{{"Button1", kItemButton, "Panel10"},
                                     {"Button2", kItemButton, "Panel10"},
                                     {"Panel1", kItemPanel, "Panel10"},
                                     {"Label1", kItemLabel, "Panel1"}}});
    // A reference into the project, so resizing Actions changes the items that buildProjectTree
    // reads; a copy would leave every count at zero.
    std::vector<TItem>& items = project.ArrWindows[0].ArrItems;
    items[0].Actions.resize(3);
    items[1].Actions.resize(1);
    items[3].Actions.resize(2);
    const std::vector<ProjectTreeNode> tree = buildProjectTree(project);
    // An item with steps shows its count after its name, using "step" for exactly one. Panel1 has
    // none and shows its name alone. The count comes before the braces of the item's own children.
    EXPECT_EQ(outline(tree[0]),
              QStringLiteral("MainWindow{Button1 (3 steps),Button2 (1 step),Panel1{Label1 (2 "
                             "steps)}}"));
}

TEST(ProjectTreeTest, TheSelectedItemCountsTheStepsOfItsWorkingCopy)
{
    // Both windows hold a Button1, so the test can tell which window's node takes the working
    // copy's count.
    TProject project =
        projectWith({{{"Button1", kItemButton, "Panel10"}}, {{"Button1", kItemButton, "Panel10"}}});
    TDesignerState state;
    state.CurrentWindow = 1;
    state.CurrentItemIndex = 0;
    state.ItemBeingEdited = true;
    state.CurrentItem = project.ArrWindows[1].ArrItems[0];
    // Only the working copy has steps; the stored item in window 1 still has none.
    state.CurrentItem.Actions.resize(2);

    // With the state given, the node for CurrentWindow and CurrentItemIndex counts CurrentItem's
    // steps. Window 0's Button1 is a different item and keeps no count.
    const std::vector<ProjectTreeNode> tree = buildProjectTree(project, &state);
    EXPECT_EQ(tree[0].children[0].text, QStringLiteral("Button1"));
    EXPECT_EQ(tree[1].children[0].text, QStringLiteral("Button1 (2 steps)"));
    // Without an item being edited the working copy is nobody's.
    state.ItemBeingEdited = false;
    EXPECT_EQ(buildProjectTree(project, &state)[1].children[0].text, QStringLiteral("Button1"));
}

} // namespace
} // namespace kivo
