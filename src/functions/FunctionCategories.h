#pragma once

#include "functions/OfferedEntries.h"

#include <QString>

#include <vector>

namespace kivo {

class TProject;

// One entry listed under a category of the Functions dialog.
struct TSubButton
{
    int ListBoxIndex = 0; // the entry's line in the list of all captions
    int WindowIndex = -1; // -1 for general and custom function entries
    int ComponentIndex = -1;
    int ActionID = 0;
};

// One category of the Functions dialog's accordion.
struct TButtonItem
{
    QString Caption;
    std::vector<TSubButton> ArrSubButtons;
    bool Expanded_ = false;

    int SubButtons() const { return static_cast<int>(ArrSubButtons.size()) - 1; }
};

inline constexpr int kFixedCategoryCount = 7;

// The seven fixed categories, then one per item that is offered actions (kind by kind in the
// dialog's kind order, windows in project order, items in window order; the caption is the
// kind's prefix and the component reference), then "Custom Functions" when the catalogue
// holds custom function entries.
std::vector<TButtonItem> buildCategories(const TProject& project,
                                         const std::vector<TExecution>& entries);

// The category that lists `line`, -1 for none.
int categoryOfLine(const std::vector<TButtonItem>& categories, int line);
// The position of `line` within that category, -1 for none.
int positionInCategory(const TButtonItem& category, int line);

} // namespace kivo
