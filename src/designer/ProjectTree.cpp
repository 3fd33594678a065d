#include "designer/ProjectTree.h"

#include "designer/ItemCatalogue.h"

#include <QStringList>

namespace kivo {

namespace {

constexpr int kOnWindow = -1;

// Both names stand for the window's own client area.
bool namesWindowSurface(const QString& parentName)
{
    return parentName.isEmpty() || parentName == QLatin1String("Panel10") ||
           parentName == QLatin1String("ProgramForm");
}

bool captionHoldsTab(const TItem& pageControl, const QString& tabName)
{
    int number = 0;
    int tab = 0;
    for (const QString& entry : pageControl.Caption.split(QStringLiteral("||||"))) {
        if (entry == tabName && ItemCatalogue::parseTabName(entry, number, tab))
            return true;
    }
    return false;
}

int owningPageControl(const TWindow& window, int self, const QString& tabName)
{
    for (int index = 0; index <= window.ItemsCount(); ++index) {
        const TItem& candidate = window.ArrItems[size_t(index)];
        if (index != self && candidate.Visual && candidate.ItemType == kItemPageControl &&
            captionHoldsTab(candidate, tabName))
            return index;
    }
    return kOnWindow;
}

int itemNamed(const TWindow& window, int self, const QString& name)
{
    for (int index = 0; index <= window.ItemsCount(); ++index) {
        const TItem& candidate = window.ArrItems[size_t(index)];
        if (index != self && candidate.Visual && candidate.Name == name)
            return index;
    }
    return kOnWindow;
}

// The item whose node holds the item at index, or kOnWindow. Only items of the same window
// count: item names repeat from window to window ("Item1" is in almost every one), so a
// parent found in another window would be a wrong one.
int parentItem(const TWindow& window, int index)
{
    const QString parentName = window.ArrItems[size_t(index)].ParentName.trimmed();
    if (namesWindowSurface(parentName))
        return kOnWindow;
    int number = 0;
    int tab = 0;
    if (ItemCatalogue::parseTabName(parentName, number, tab)) {
        const int owner = owningPageControl(window, index, parentName);
        if (owner != kOnWindow)
            return owner;
    }
    return itemNamed(window, index, parentName);
}

// A damaged document can make two items each other's parent; such a ring would hang off
// nothing and vanish from the tree, so the item where the ring is noticed moves to the window.
void breakParentRings(std::vector<int>& parents)
{
    enum Mark : char { kUnseen, kOnPath, kSettled };
    std::vector<Mark> marks(parents.size(), kUnseen);
    std::vector<int> path;
    for (int start = 0; start < int(parents.size()); ++start) {
        path.clear();
        int current = start;
        while (current != kOnWindow && marks[size_t(current)] == kUnseen) {
            marks[size_t(current)] = kOnPath;
            path.push_back(current);
            current = parents[size_t(current)];
        }
        if (current != kOnWindow && marks[size_t(current)] == kOnPath)
            parents[size_t(path.back())] = kOnWindow;
        for (const int item : path)
            marks[size_t(item)] = kSettled;
    }
}

// The item as the user sees it now: the selected item's working copy holds edits (new steps
// among them) that reach the window's array only on the next selection change.
const TItem& shownItem(const TWindow& window, int windowIndex, int item,
                       const TDesignerState* working)
{
    if (working && working->ItemBeingEdited && working->CurrentWindow == windowIndex &&
        working->CurrentItemIndex == item)
        return working->CurrentItem;
    return window.ArrItems[size_t(item)];
}

void attachChildren(ProjectTreeNode& node, const TWindow& window,
                    const std::vector<std::vector<int>>& childrenOf, int nodeItem,
                    const TDesignerState* working)
{
    const int slot = nodeItem + 1;
    const std::vector<int>& children = childrenOf[size_t(slot)];
    node.children.reserve(children.size());
    for (const int child : children) {
        ProjectTreeNode childNode;
        childNode.text = itemNodeText(shownItem(window, node.window, child, working));
        childNode.window = node.window;
        childNode.item = child;
        attachChildren(childNode, window, childrenOf, child, working);
        node.children.push_back(std::move(childNode));
    }
}

ProjectTreeNode windowNode(const TWindow& window, int windowIndex, const TDesignerState* working)
{
    ProjectTreeNode root;
    root.text = window.Name;
    root.window = windowIndex;

    const int count = window.ItemsCount() + 1;
    std::vector<int> parents(size_t(count), kOnWindow);
    for (int index = 0; index < count; ++index) {
        if (window.ArrItems[size_t(index)].Visual)
            parents[size_t(index)] = parentItem(window, index);
    }
    breakParentRings(parents);

    // Slot 0 holds the window's own children, slot i + 1 those of item i; filled in item order
    // so that siblings keep the order of the window's items.
    std::vector<std::vector<int>> childrenOf(size_t(count + 1));
    for (int index = 0; index < count; ++index) {
        if (window.ArrItems[size_t(index)].Visual) {
            const int slot = parents[size_t(index)] + 1;
            childrenOf[size_t(slot)].push_back(index);
        }
    }
    attachChildren(root, window, childrenOf, kOnWindow, working);
    return root;
}

std::vector<ProjectItemEntry> itemEntries(const TProject& project, int window, bool visual)
{
    std::vector<ProjectItemEntry> entries;
    if (window < 0 || window > project.WindowCount())
        return entries;
    const TWindow& shown = project.ArrWindows[size_t(window)];
    for (int index = 0; index <= shown.ItemsCount(); ++index) {
        const TItem& item = shown.ArrItems[size_t(index)];
        if (item.Visual == visual)
            entries.push_back({item.Name, index});
    }
    return entries;
}

} // namespace

std::vector<ProjectTreeNode> buildProjectTree(const TProject& project,
                                              const TDesignerState* working)
{
    std::vector<ProjectTreeNode> roots;
    roots.reserve(project.ArrWindows.size());
    for (int index = 0; index <= project.WindowCount(); ++index)
        roots.push_back(windowNode(project.ArrWindows[size_t(index)], index, working));
    return roots;
}

std::vector<ProjectItemEntry> visualItemEntries(const TProject& project, int window)
{
    return itemEntries(project, window, true);
}

std::vector<ProjectItemEntry> nonVisualItemEntries(const TProject& project, int window)
{
    return itemEntries(project, window, false);
}

QString itemNodeText(const TItem& item)
{
    const int steps = item.ActionCount() + 1;
    if (steps <= 0)
        return item.Name;
    return steps == 1 ? item.Name + QStringLiteral(" (1 step)")
                      : item.Name + QStringLiteral(" (%1 steps)").arg(steps);
}

QString itemCountText(qsizetype count)
{
    return QStringLiteral("(%1)").arg(count);
}

} // namespace kivo
