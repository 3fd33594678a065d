/*
 * Validates item names and renames an item in every list of the window that refers to it by name:
 * the parent names of contained items, and the names and child lists of panels and page controls.
 */
#include "designer/ItemNames.h"

namespace kivo {

namespace {

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters, digits, underscore and hyphen pass; spaces and non-ASCII letters fail,
    // and an empty name passes.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-';
}

} // namespace

NameCheck checkItemName(const TWindow& window, int index, const QString& name)
{
    // Indices run through ItemsCount() inclusive, skipping the item itself. Duplicates are checked
    // before characters, so a duplicate name with bad characters reports Duplicate.
    for (int other = 0; other <= window.ItemsCount(); ++other) {
        if (other != index && window.ArrItems[size_t(other)].Name == name)
            return NameCheck::Duplicate;
    }
    for (const QChar c : name) {
        if (!isNameCharacter(c))
            return NameCheck::BadCharacters;
    }
    return NameCheck::Accepted;
}

QString duplicateNameMessage(const QString& name)
{
    return QStringLiteral("An item named \"") + name + QStringLiteral("\" already exists.");
}

void renameItem(TWindow& window, int index, const QString& newName)
{
    if (index < 0 || index > window.ItemsCount())
        return;
    TItem& item = window.ArrItems[size_t(index)];
    const QString oldName = item.Name;
    if (oldName == newName)
        return;
    item.Name = newName;
    const bool holdsItems = item.ItemType == kItemPanel || item.ItemType == kItemGroupBox;
    // ParentName is rewritten only for Panel and Group Box, compared trimmed. An empty old name is
    // skipped so that items without a parent are not adopted.
    if (holdsItems && !oldName.isEmpty()) {
        for (TItem& other : window.ArrItems) {
            if (other.ParentName.trimmed() == oldName)
                other.ParentName = newName;
        }
    }
    for (TMyPanel& panel : window.ArrPanels) {
        if (panel.Name == oldName)
            panel.Name = newName;
        for (QString& child : panel.ArrChildren) {
            if (child == oldName)
                child = newName;
        }
    }
    for (TMyPageControl& pageControl : window.ArrPageControls) {
        if (pageControl.Name == oldName)
            pageControl.Name = newName;
        for (QString& child : pageControl.ArrChildren) {
            if (child == oldName)
                child = newName;
        }
    }
}

} // namespace kivo
