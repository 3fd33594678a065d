/*
 * Converts a menu entry's shortcut between the editor's three choice lists and a stored TShortCut,
 * builds the default main menu, and mirrors a menu tree as a window's menu entry items. The tree
 * is flattened two levels deep, and each flattened entry becomes one appended item carrying its
 * name and caption. So removeMenuEntryItems followed by appendMenuEntryItems leaves exactly one
 * such item per listed entry, in tree order. New entry names are drawn so that they clash with no
 * item of the window and no entry of the menu.
 */
#include "settings/MenuRules.h"

#include <QSet>

namespace kivo {

namespace {

// Modifier bits, ORed above the key's Latin-1 code, which for 'A' to 'Z' and '0' to '9' stays
// below all three bits.
constexpr TShortCut kShift = 0x2000;
constexpr TShortCut kCtrl = 0x4000;
constexpr TShortCut kAlt = 0x8000;
// Names run from "MenuItem0" to "MenuItem99999"; a random number is drawn up to kDrawAttempts
// times before the numbers are searched in order.
constexpr int kEntryNumbers = 100000;
constexpr int kDrawAttempts = 1000;

const QString kNone = QStringLiteral("None");

// Any other text, "None" included, gives 0 and so adds no bit.
TShortCut modifierBit(const QString& name)
{
    if (name == QLatin1String("Ctrl"))
        return kCtrl;
    if (name == QLatin1String("Shift"))
        return kShift;
    if (name == QLatin1String("Alt"))
        return kAlt;
    return 0;
}

TMenuEntry entry(const char* caption, const char* name, std::vector<TMenuEntry> subEntries = {})
{
    TMenuEntry made;
    made.Caption = QString::fromLatin1(caption);
    made.Name = QString::fromLatin1(name);
    made.SubEntries = std::move(subEntries);
    return made;
}

// Gathers the names of every entry below the given one, at any depth; the given entry's own name
// is not added.
void collectNames(const TMenuEntry& entry, QSet<QString>& names)
{
    for (const TMenuEntry& sub : entry.SubEntries) {
        names.insert(sub.Name);
        collectNames(sub, names);
    }
}

} // namespace

QStringList shortCutModifierChoices()
{
    return {kNone, QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt")};
}

QStringList shortCutKeyChoices()
{
    QStringList keys{kNone};
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.append(QString(QLatin1Char(c)));
    for (char c = '0'; c <= '9'; ++c)
        keys.append(QString(QLatin1Char(c)));
    return keys;
}

TShortCut shortCutFromChoices(const ShortCutChoices& choices)
{
    const TShortCut modifiers =
        modifierBit(choices.firstModifier) | modifierBit(choices.secondModifier);
    // A key outside "A" to "Z" and "0" to "9" gives no shortcut (mid(1) drops "None"), and so do
    // two "None" modifiers. For example, Ctrl, None, A gives 0x4000 | 0x41 = 0x4041, and Ctrl,
    // Ctrl, A gives the same value.
    if (modifiers == 0 || !shortCutKeyChoices().mid(1).contains(choices.key))
        return 0;
    return static_cast<TShortCut>(modifiers | choices.key.at(0).toLatin1());
}

ShortCutChoices choicesFromShortCut(TShortCut shortcut)
{
    ShortCutChoices choices;
    const QString text = ShortCutToText(shortcut);
    if (text.isEmpty())
        return choices;
    // The last part is the key and the parts before it are modifiers; beyond two modifiers, only
    // the first two are shown.
    const QStringList parts = text.split(QLatin1Char('+'));
    const QStringList modifiers = parts.mid(0, parts.size() - 1);
    // A lone modifier goes in the second choice, leaving the first at "None".
    if (modifiers.size() == 1) {
        choices.secondModifier = modifiers[0];
    } else if (modifiers.size() >= 2) {
        choices.firstModifier = modifiers[0];
        choices.secondModifier = modifiers[1];
    }
    const QString key = parts.last();
    // A key part longer than one character, or one not in the list, leaves the key choice at
    // "None".
    if (key.size() == 1 && shortCutKeyChoices().contains(key))
        choices.key = key;
    return choices;
}

TMenuEntry defaultMainMenu()
{
    TMenuEntry root;
    root.SubEntries = {
        entry("File", "File1", {entry("New...", "New1"), entry("Close", "Close1")}),
        entry("Edit", "Edit1", {entry("Undo", "Undo1"), entry("Redo", "Redo1")}),
        entry("View", "View1",
              {entry("Main Window", "MainWindow1"), entry("Other Window", "OtherWindow1")}),
        entry("Help", "Help1", {entry("About", "About1")}),
    };
    return root;
}

std::vector<const TMenuEntry*> menuEntriesInOrder(const TMenuEntry& root)
{
    // The pointers point into root's vectors, so they stay valid only while root and its sub-entry
    // vectors are left unchanged.
    std::vector<const TMenuEntry*> entries;
    for (const TMenuEntry& top : root.SubEntries) {
        entries.push_back(&top);
        // Only two levels are listed: deeper sub-entries are left out.
        for (const TMenuEntry& sub : top.SubEntries)
            entries.push_back(&sub);
    }
    return entries;
}

QString newMenuEntryName(const TWindow& window, const TMenuEntry& menu,
                         const std::function<int()>& draw)
{
    QSet<QString> taken;
    collectNames(menu, taken);
    for (const TItem& item : window.ArrItems)
        taken.insert(item.Name);
    const auto nameOf = [](int number) { return QStringLiteral("MenuItem%1").arg(number); };
    for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
        // Folds any int, negatives too, into 0 to 99999. A draw of -7 gives -7 % 100000 = -7, then
        // -7 + 100000 = 99993.
        const int number = ((draw() % kEntryNumbers) + kEntryNumbers) % kEntryNumbers;
        if (!taken.contains(nameOf(number)))
            return nameOf(number);
    }
    // After 1000 clashing draws, the lowest free number is taken.
    for (int number = 0; number < kEntryNumbers; ++number) {
        if (!taken.contains(nameOf(number)))
            return nameOf(number);
    }
    return nameOf(draw() % kEntryNumbers);
}

int menuEntryItemCount(const TWindow& window)
{
    return int(std::count_if(window.ArrItems.begin(), window.ArrItems.end(),
                             [](const TItem& item) { return item.ItemType == kItemMenuItem; }));
}

int removeMenuEntryItems(TWindow& window)
{
    const auto before = window.ArrItems.size();
    // erase_if keeps the remaining items in their existing order.
    std::erase_if(window.ArrItems,
                  [](const TItem& item) { return item.ItemType == kItemMenuItem; });
    return int(before - window.ArrItems.size());
}

int appendMenuEntryItem(TWindow& window, const QString& name, const QString& caption)
{
    TItem item;
    item.ItemType = kItemMenuItem;
    item.Name = name;
    item.Caption = caption;
    item.ParentName = QStringLiteral("Panel10");
    item.PackageName = QString::fromLatin1(kStandardPackage);
    // Index is the position the item is about to occupy, so it equals the returned index.
    item.Index = int(window.ArrItems.size());
    window.ArrItems.push_back(std::move(item));
    return int(window.ArrItems.size()) - 1;
}

void appendMenuEntryItems(TWindow& window, const TMenuEntry& menu)
{
    // Entries are appended in menuEntriesInOrder's order, so items follow the tree: each top
    // entry, then its sub-entries.
    for (const TMenuEntry* entry : menuEntriesInOrder(menu))
        appendMenuEntryItem(window, entry->Name, entry->Caption);
}

// The first item with the name wins when names repeat.
int itemIndexByName(const TWindow& window, const QString& name)
{
    for (size_t i = 0; i < window.ArrItems.size(); ++i) {
        if (window.ArrItems[i].Name == name)
            return int(i);
    }
    return -1;
}

} // namespace kivo
