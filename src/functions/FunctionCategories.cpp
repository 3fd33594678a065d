/*
 * Arranges the offered entries into the accordion categories of the Functions dialog.
 * buildCategories copies each entry's line and location into TSubButton records, filling the
 * general groups first, then one category per item that has entries, then custom functions.
 * categoryOfLine and positionInCategory map a list line back to its category and to its position
 * there by linear search over ListBoxIndex.
 */
#include "functions/FunctionCategories.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "model/GlobalValuesU.h"

#include <QHash>

namespace kivo {

namespace {

TSubButton subButtonOf(const TExecution& entry)
{
    return {entry.ListBoxIndex, entry.WindowIndex, entry.ComponentIndex, entry.actionId()};
}

quint64 itemKey(int windowIndex, int itemIndex)
{
    // Packs the window index into the high 32 bits and the item index into the low ones. Casting
    // through quint32 stops a -1 from spreading its sign bits into the other half. Example: window
    // 2, item 5 gives 0x0000000200000005.
    return (static_cast<quint64>(static_cast<quint32>(windowIndex)) << 32) |
           static_cast<quint32>(itemIndex);
}

} // namespace

std::vector<TButtonItem> buildCategories(const TProject& project,
                                         const std::vector<TExecution>& entries)
{
    std::vector<TButtonItem> categories;
    for (const TActionGroup& group : generalGroups()) {
        TButtonItem category;
        category.Caption = group.caption;
        // Action ids serve directly as positions in entries; ids outside the list are skipped.
        for (int actionId : group.actionIds)
            if (actionId >= 0 && static_cast<size_t>(actionId) < entries.size())
                category.ArrSubButtons.push_back(
                    subButtonOf(entries[static_cast<size_t>(actionId)]));
        categories.push_back(std::move(category));
    }

    // Entries of one item are next to each other in the catalogue; one pass collects them.
    QHash<quint64, std::vector<TSubButton>> byItem;
    std::vector<TSubButton> customFunctions;
    for (const TExecution& entry : entries) {
        if (entry.CustomFunctionIndex >= 0)
            customFunctions.push_back(subButtonOf(entry));
        else if (entry.WindowIndex >= 0)
            byItem[itemKey(entry.WindowIndex, entry.ComponentIndex)].push_back(subButtonOf(entry));
    }
    for (int kind : itemCategoryKinds()) {
        for (const TComponentRef& item : itemsOfKinds(project, {kind})) {
            auto found = byItem.find(itemKey(item.windowIndex, item.itemIndex));
            // Items that are offered no entries get no category.
            if (found == byItem.end() || found->empty())
                continue;
            TButtonItem category;
            category.Caption = itemCategoryPrefix(kind) + item.reference();
            category.ArrSubButtons = std::move(*found);
            categories.push_back(std::move(category));
        }
    }
    if (!customFunctions.empty()) {
        TButtonItem category;
        category.Caption = customFunctionsGroup();
        category.ArrSubButtons = std::move(customFunctions);
        categories.push_back(std::move(category));
    }
    return categories;
}

int categoryOfLine(const std::vector<TButtonItem>& categories, int line)
{
    // When a line appears in several categories, the earliest one wins.
    for (size_t k = 0; k < categories.size(); ++k)
        if (positionInCategory(categories[k], line) >= 0)
            return static_cast<int>(k);
    return -1;
}

int positionInCategory(const TButtonItem& category, int line)
{
    for (size_t i = 0; i < category.ArrSubButtons.size(); ++i)
        if (category.ArrSubButtons[i].ListBoxIndex == line)
            return static_cast<int>(i);
    return -1;
}

} // namespace kivo
