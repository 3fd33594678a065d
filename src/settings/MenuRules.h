#pragma once

#include "model/GlobalValuesU.h"
#include "model/MenuTree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kivo {

// The three choices of a menu entry's keyboard shortcut as the editor shows them: two
// modifier choices ("None", "Ctrl", "Shift", "Alt") and a key ("None", "A" to "Z", "0" to "9").
struct ShortCutChoices
{
    QString firstModifier = QStringLiteral("None");
    QString secondModifier = QStringLiteral("None");
    QString key = QStringLiteral("None");

    bool operator==(const ShortCutChoices&) const = default;
};

// The choice lists, in the order the editor offers them.
QStringList shortCutModifierChoices();
QStringList shortCutKeyChoices();

// The shortcut the three choices stand for: none when the key is "None" or both modifiers are;
// otherwise the key with every chosen modifier, a modifier chosen twice counting once.
TShortCut shortCutFromChoices(const ShortCutChoices& choices);
// What the three choices show for a stored shortcut: with one modifier the first choice shows
// "None" and the second the modifier, with two they show them in the order of the shortcut's
// text (Shift, Ctrl, Alt); a key the key choice cannot show leaves it at "None".
ShortCutChoices choicesFromShortCut(TShortCut shortcut);

// The menu a window gets when its main menu is first enabled: File, Edit, View and Help with
// seven sub-entries, named as the default menu names them.
TMenuEntry defaultMainMenu();

// The menu's entries in tree order: a top entry followed by its sub-entries, two levels.
std::vector<const TMenuEntry*> menuEntriesInOrder(const TMenuEntry& root);

// "MenuItem" and a number from 0 to 99 999. A name already taken in the window (by an item or
// an entry of menu) is drawn again, so that an entry never shares its mirroring item's name
// with another; after many clashes the numbers are searched in order.
QString newMenuEntryName(const TWindow& window, const TMenuEntry& menu,
                         const std::function<int()>& draw);

// The window's menu entry items (kind 15).
int menuEntryItemCount(const TWindow& window);
// Removes every menu entry item from the window; returns how many went.
int removeMenuEntryItems(TWindow& window);
// Appends a menu entry item for each entry of the menu in tree order, with the entry's name
// and caption.
void appendMenuEntryItems(TWindow& window, const TMenuEntry& menu);
// Appends one menu entry item; returns its index.
int appendMenuEntryItem(TWindow& window, const QString& name, const QString& caption);
// Index of the window's item of the name, -1 when there is none.
int itemIndexByName(const TWindow& window, const QString& name);

} // namespace kivo
