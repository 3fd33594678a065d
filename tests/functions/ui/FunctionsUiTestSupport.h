/*
 * Gives the UI tests projectWith, which builds a project from a flat list of placed items and
 * groups them into windows by name in first-seen order.
 */
#pragma once

#include "model/GlobalValuesU.h"

#include <QString>

#include <utility>
#include <vector>

namespace kivo::testing {

// A project whose windows hold the given items, as (window name, item type, item name).
struct PlacedItem
{
    QString window;
    int itemType;
    QString name;
};

// Clears ArrWindows first, so only named windows exist. A repeated window name adds to that
// window, and an empty list still yields one main window.
inline TProject projectWith(const std::vector<PlacedItem>& items)
{
    TProject project;
    project.ArrWindows.clear();
    for (const PlacedItem& placed : items) {
        auto window = std::find_if(project.ArrWindows.begin(), project.ArrWindows.end(),
                                   [&](const TWindow& w) { return w.Name == placed.window; });
        if (window == project.ArrWindows.end()) {
            TWindow added = TProject::newMainWindow();
            added.Name = placed.window;
            project.ArrWindows.push_back(added);
            // Points at the window just pushed, since push_back may have invalidated the earlier
            // iterator.
            window = project.ArrWindows.end() - 1;
        }
        TItem item;
        item.ItemType = placed.itemType;
        item.Name = placed.name;
        window->ArrItems.push_back(item);
    }
    if (project.ArrWindows.empty())
        project.ArrWindows.push_back(TProject::newMainWindow());
    return project;
}

} // namespace kivo::testing
