#pragma once

#include "model/GlobalValuesU.h"

#include <QString>

#include <vector>

namespace kivo {

// One node of the project tree: a window (item -1) or one of its visual items, with the nodes
// of the items that lie inside it.
struct ProjectTreeNode
{
    QString text;
    int window = 0;
    int item = -1;
    std::vector<ProjectTreeNode> children;

    bool isWindow() const { return item < 0; }
};

// One entry of the current window's item lists.
struct ProjectItemEntry
{
    QString name;
    int item = 0;

    bool operator==(const ProjectItemEntry&) const = default;
};

// The project tree: one root per window in index order, each holding its visual items nested
// the way they lie inside one another. Items whose parent cannot be found stay directly under
// their window rather than disappear from the tree. An item with steps shows how many
// ("Button1 (3 steps)"), so that a user sees where the behaviour lives; with the designer's
// state given, the selected item counts as its working copy has it.
std::vector<ProjectTreeNode> buildProjectTree(const TProject& project,
                                              const TDesignerState* working = nullptr);

// An item's name in the tree, with its step count when it has steps.
QString itemNodeText(const TItem& item);

// The visual items of a window, and the others (tray menu entries), each in item order. A
// window index out of range gives empty lists.
std::vector<ProjectItemEntry> visualItemEntries(const TProject& project, int window);
std::vector<ProjectItemEntry> nonVisualItemEntries(const TProject& project, int window);

// The count shown beside an item list's caption: "(3)".
QString itemCountText(qsizetype count);

} // namespace kivo
