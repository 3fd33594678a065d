/*
 * Checks the rules behind the main menu editor and the program settings, with no window shown. It
 * covers turning three choice-box values into a shortcut and back, the default four-menu layout,
 * and adding and removing the window items that mirror menu entries. It also covers drawing fresh
 * entry names, parsing timer and splash numbers, and the icon preview. The shortcut cases run as a
 * parameterised suite whose rows name themselves, so a failure is reported by its row's name. The
 * other tests build a window or an image in memory or in a temporary folder and compare the
 * results directly.
 */
#include "settings/MenuRules.h"
#include "settings/ProgramSettingsRules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace kivo;

namespace {

// One row of the parameterised shortcut suite: the row's name, the three choices fed in, and the
// shortcut text expected back.
struct ShortCutCase
{
    const char* name;
    ShortCutChoices choices;
    QString expected; // the stored shortcut's text, empty for none
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failing
// parameter by its row name rather than as raw bytes.
void PrintTo(const ShortCutCase& c, std::ostream* out)
{
    *out << c.name;
}

// Empty fixture; it exists only so that TEST_P bodies can reach the current row through GetParam.
class ShortCutCases : public testing::TestWithParam<ShortCutCase>
{};

// Builds the choices in the order first modifier, second modifier, key. Because it uses brace
// initialisation, this order must match the field order of ShortCutChoices.
ShortCutChoices choose(const char* first, const char* second, const char* key)
{
    return {QString::fromLatin1(first), QString::fromLatin1(second), QString::fromLatin1(key)};
}

} // namespace

// The result goes through ShortCutToText so the rows can be written as text. An empty expected
// string means the choices gave a shortcut whose text is empty.
TEST_P(ShortCutCases, ChoicesGiveTheShortcut)
{
    EXPECT_EQ(ShortCutToText(shortCutFromChoices(GetParam().choices)), GetParam().expected);
}

// The rows pin the rules. Shift is written before Ctrl whichever box it was chosen in. "None" in
// either box is ignored, and the same modifier chosen twice counts once. A key with no modifier,
// modifiers with no key, and a key outside the choice list (F5) each give no shortcut. The last
// argument names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    MainMenuEditor, ShortCutCases,
    testing::Values(
        ShortCutCase{"CtrlShiftAInPlatformOrder", choose("Ctrl", "Shift", "A"), "Shift+Ctrl+A"},
        ShortCutCase{"AltWithNoneAndDigit", choose("Alt", "None", "5"), "Alt+5"},
        ShortCutCase{"SecondModifierOnly", choose("None", "Ctrl", "Z"), "Ctrl+Z"},
        ShortCutCase{"ModifierChosenTwiceCountsOnce", choose("Ctrl", "Ctrl", "B"), "Ctrl+B"},
        ShortCutCase{"KeyWithoutModifiersIsNone", choose("None", "None", "Q"), ""},
        ShortCutCase{"ModifiersWithoutKeyIsNone", choose("Ctrl", "Alt", "None"), ""},
        ShortCutCase{"UnknownKeyIsNone", choose("Ctrl", "None", "F5"), ""}),
    [](const testing::TestParamInfo<ShortCutCase>& info) { return std::string(info.param.name); });

// The reverse direction. Zero gives None in all three boxes. A lone modifier lands in the second
// box ("Ctrl+N" shows None, Ctrl, N). With two modifiers Shift goes in the first box and Ctrl in
// the second.
TEST(MainMenuShortCut, StoredShortcutsShowInTheChoices)
{
    EXPECT_EQ(choicesFromShortCut(0), choose("None", "None", "None"));
    EXPECT_EQ(choicesFromShortCut(TextToShortCut(QStringLiteral("Ctrl+N"))),
              choose("None", "Ctrl", "N"));
    EXPECT_EQ(choicesFromShortCut(TextToShortCut(QStringLiteral("Shift+Ctrl+S"))),
              choose("Shift", "Ctrl", "S"));
    EXPECT_EQ(choicesFromShortCut(TextToShortCut(QStringLiteral("Alt+7"))),
              choose("None", "Alt", "7"));
    // A key the choice list does not hold (a shortcut from an older project) shows no key.
    EXPECT_EQ(choicesFromShortCut(TextToShortCut(QStringLiteral("F1"))).key,
              QStringLiteral("None"));
    // Showing a shortcut and reading the choices back gives the same shortcut.
    for (const char* text : {"Ctrl+N", "Shift+Ctrl+S", "Alt+7", "Shift+Alt+Q"}) {
        // Each text is turned into a shortcut, shown as choices and read back. Streaming the text
        // labels which one failed.
        const TShortCut shortcut = TextToShortCut(QString::fromLatin1(text));
        EXPECT_EQ(shortCutFromChoices(choicesFromShortCut(shortcut)), shortcut) << text;
    }
}

// menuEntriesInOrder walks the menu depth first: each top entry is followed by its own
// sub-entries. That gives 4 top entries plus 7 sub-entries, so 11 captions.
TEST(MainMenuDefault, FourTopEntriesWithSevenSubEntries)
{
    const TMenuEntry menu = defaultMainMenu();
    QStringList captions;
    for (const TMenuEntry* entry : menuEntriesInOrder(menu))
        captions.append(entry->Caption);
    EXPECT_EQ(captions, (QStringList{"File", "New...", "Close", "Edit", "Undo", "Redo", "View",
                                     "Main Window", "Other Window", "Help", "About"}));
    QStringList names;
    for (const TMenuEntry* entry : menuEntriesInOrder(menu))
        names.append(entry->Name);
    // After duplicates are removed, a count of 11 shows that no two entries share a name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 11) << "every entry needs a name of its own";
}

// The window starts with one ordinary button. appendMenuEntryItems must add exactly one
// kItemMenuItem per menu entry, named after the entry. removeMenuEntryItems must return how many
// it took and leave the button alone.
TEST(MainMenuItems, EntryItemsComeAndGoWithoutTouchingOtherItems)
{
    TWindow window = TProject::newMainWindow();
    TItem button;
    button.ItemType = kItemButton;
    button.Name = QStringLiteral("Item1");
    window.ArrItems.push_back(button);

    appendMenuEntryItems(window, defaultMainMenu());
    EXPECT_EQ(menuEntryItemCount(window), 11);
    const TItem& newEntry = window.ArrItems[size_t(itemIndexByName(window, "New1"))];
    EXPECT_EQ(newEntry.ItemType, kItemMenuItem);
    EXPECT_EQ(newEntry.Caption, QStringLiteral("New..."));

    EXPECT_EQ(removeMenuEntryItems(window), 11);
    ASSERT_EQ(window.ArrItems.size(), 1u);
    EXPECT_EQ(window.ArrItems[0].Name, QStringLiteral("Item1"));
}

// newMenuEntryName draws numbers from the given callable until the name is free. Here 7 clashes
// with the window item MenuItem7 and 8 clashes with the menu entry MenuItem8. 123456 is then kept
// below 100 000, giving 23456.
TEST(MainMenuNames, ClashesAreDrawnAgain)
{
    TWindow window = TProject::newMainWindow();
    TItem item;
    item.Name = QStringLiteral("MenuItem7");
    window.ArrItems.push_back(item);
    TMenuEntry menu;
    TMenuEntry taken;
    taken.Name = QStringLiteral("MenuItem8");
    menu.SubEntries.push_back(taken);

    int calls = 0;
    // The callable reads draws[calls++], so checking that calls ends at 3 also shows that no
    // fourth draw was made.
    const int draws[] = {7, 8, 123456};
    const QString name = newMenuEntryName(window, menu, [&] { return draws[calls++]; });
    EXPECT_EQ(name, QStringLiteral("MenuItem23456")) << "drawn numbers stay below 100 000";
    EXPECT_EQ(calls, 3);

    // With every draw clashing the first free number is taken rather than looping for ever.
    EXPECT_EQ(newMenuEntryName(window, menu, [] { return 7; }), QStringLiteral("MenuItem0"));
}

// Frequencies are accepted from 1 to 10 000 000 inclusive, with surrounding spaces trimmed. Zero,
// one above the limit, negatives, words, numbers too long for an int and a null string all give no
// value. Splash seconds accept a negative number but refuse a unit suffix such as "4s".
TEST(TimerFrequency, WholeNumbersInRangeOnly)
{
    EXPECT_EQ(parseTimerFrequency(QStringLiteral("500")), 500);
    EXPECT_EQ(parseTimerFrequency(QStringLiteral(" 1 ")), 1);
    EXPECT_EQ(parseTimerFrequency(QStringLiteral("10000000")), 10000000);
    EXPECT_FALSE(parseTimerFrequency(QStringLiteral("0")));
    EXPECT_FALSE(parseTimerFrequency(QStringLiteral("10000001")));
    EXPECT_FALSE(parseTimerFrequency(QStringLiteral("-5")));
    EXPECT_FALSE(parseTimerFrequency(QStringLiteral("fast")));
    EXPECT_FALSE(parseTimerFrequency(QStringLiteral("99999999999999999999")));
    EXPECT_FALSE(parseTimerFrequency(QString()));
    EXPECT_EQ(parseSplashSeconds(QStringLiteral("-3")), -3);
    EXPECT_FALSE(parseSplashSeconds(QStringLiteral("4s")));
}

// A 16 x 16 icon saved as a real ICO comes back scaled to 34 x 34, with both corners keeping the
// fill colour.
TEST(ProgramIcon, PreviewIsTheIconStretchedToThirtyFourPixels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    const QString file = folder.filePath(QStringLiteral("app.ico"));
    ASSERT_TRUE(icon.save(file, "ICO"));

    const QImage preview = iconPreview(file);
    ASSERT_EQ(preview.size(), QSize(34, 34));
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(preview.pixelColor(33, 33), QColor(Qt::green));

    // A picture renamed to .ico is not an icon.
    const QString fake = folder.filePath(QStringLiteral("fake.ico"));
    // The PNG bytes saved under an .ico name are refused, so the file's content decides rather
    // than its extension. The reason is written through the optional out-parameter.
    ASSERT_TRUE(icon.save(fake, "PNG"));
    QString why;
    EXPECT_TRUE(iconPreview(fake, &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("not an icon file"))) << why.toStdString();
}
