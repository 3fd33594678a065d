/*
 * Joins and splits the "Window.Item" references that steps use, and walks the project's windows
 * and their items to list or locate items by kind and name. The list functions return
 * TComponentRef values that carry both indexes and names, so a caller can show the reference and
 * still reach the item directly. The find functions return the first matching index, or -1.
 */
#include "functions/ComponentReference.h"

#include "model/GlobalValuesU.h"

#include <algorithm>

namespace kivo {

QString componentReference(const QString& windowName, const QString& itemName)
{
    return windowName + QLatin1Char('.') + itemName;
}

bool splitComponentReference(const QString& reference, QString& windowName, QString& itemName)
{
    // Only the first full stop counts, so "Main.Panel.Ok" gives window "Main" and item "Panel.Ok".
    // With no full stop, both outputs are left untouched.
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    windowName = reference.left(dot);
    itemName = reference.mid(dot + 1);
    return true;
}

std::vector<TComponentRef> itemsOfKinds(const TProject& project, const std::vector<int>& kinds)
{
    std::vector<TComponentRef> result;
    // The kind loop is outermost, so kinds {3, 1} list every kind-3 item of all windows before any
    // kind-1 item. A kind given twice lists its items twice.
    for (int kind : kinds) {
        for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
            const TWindow& window = project.ArrWindows[w];
            for (size_t i = 0; i < window.ArrItems.size(); ++i) {
                const TItem& item = window.ArrItems[i];
                if (item.ItemType != kind)
                    continue;
                result.push_back(
                    {static_cast<int>(w), static_cast<int>(i), kind, window.Name, item.Name});
            }
        }
    }
    return result;
}

std::vector<TComponentRef> itemsInProjectOrder(const TProject& project,
                                               const std::vector<int>& kinds)
{
    std::vector<TComponentRef> result;
    for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
        const TWindow& window = project.ArrWindows[w];
        for (size_t i = 0; i < window.ArrItems.size(); ++i) {
            const TItem& item = window.ArrItems[i];
            // Here a kind given twice still lists each item once, and the order of the kinds does
            // not matter.
            if (std::find(kinds.begin(), kinds.end(), item.ItemType) == kinds.end())
                continue;
            result.push_back(
                {static_cast<int>(w), static_cast<int>(i), item.ItemType, window.Name, item.Name});
        }
    }
    return result;
}

int findItemIndex(const TProject& project, int windowIndex, const QString& itemName)
{
    if (windowIndex < 0 || windowIndex > project.WindowCount())
        return -1;
    const auto& items = project.ArrWindows[static_cast<size_t>(windowIndex)].ArrItems;
    // With duplicate names in one window, the first item in window order wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Name == itemName)
            return static_cast<int>(i);
    return -1;
}

int findWindowIndex(const TProject& project, const QString& windowName)
{
    for (size_t w = 0; w < project.ArrWindows.size(); ++w)
        if (project.ArrWindows[w].Name == windowName)
            return static_cast<int>(w);
    return -1;
}

} // namespace kivo
