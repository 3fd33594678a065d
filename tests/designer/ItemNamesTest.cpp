/*
 * Tests the item-name helpers. checkItemName is checked against a window holding Item1 and Item2.
 * duplicateNameMessage is checked for its wording. renameItem must carry a panel's new name into
 * its children's ParentName and into the panel registry. Each case builds its TWindow by hand, so
 * ArrItems and ArrPanels hold exactly what the test sets before the function under test runs.
 */
#include "designer/ItemNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace kivo;

namespace {

// Builds a bare item with only name, type and parent set. The default parent "Panel10" is a name
// the project tree treats as the window surface itself.
TItem named(const QString& name, int kind = kItemButton, const QString& parent = "Panel10")
{
    TItem item;
    item.Name = name;
    item.ItemType = kind;
    item.ParentName = parent;
    return item;
}

// One row of the table: a candidate name and the verdict checkItemName must give when item 0 is
// being renamed.
struct NameCase
{
    const char* name;
    NameCheck expected;
};

class NameCheckTest : public ::testing::TestWithParam<NameCase>
{};

TEST_P(NameCheckTest, decidesAsTheNameFieldDoes)
{
    TWindow window;
    window.ArrItems = {named("Item1"), named("Item2")};
    // Index 0 is the item being renamed, so "Item1" is its own name and passes, while "Item2"
    // belongs to another item and is a duplicate.
    EXPECT_EQ(checkItemName(window, 0, QString::fromLatin1(GetParam().name)), GetParam().expected);
}

// "Ok Button" refused names the case Ok_Button_BadCharacters_4.
std::string nameOfCase(const testing::TestParamInfo<NameCase>& info)
{
    // Indexed by int(expected), so the entries must stay in the enumerator order Accepted,
    // Duplicate, BadCharacters.
    static const char* const kChecks[] = {"Accepted", "Duplicate", "BadCharacters"};
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    // The index suffix keeps names apart if two cases reduce to the same text.
    return name + "_" + kChecks[int(info.param.expected)] + "_" + std::to_string(info.index);
}

// Together the rows show the rules: comparison is exact and case-sensitive; letters, digits,
// underscore and hyphen pass; a space or a dot is refused; a leading digit is allowed.
INSTANTIATE_TEST_SUITE_P(Names, NameCheckTest,
                         ::testing::Values(NameCase{"Item1", NameCheck::Accepted}, // its own name
                                           NameCase{"Item2", NameCheck::Duplicate},
                                           NameCase{"item2",
                                                    NameCheck::Accepted}, // exact comparison
                                           NameCase{"Ok_Button-2", NameCheck::Accepted},
                                           NameCase{"Ok Button", NameCheck::BadCharacters},
                                           NameCase{"Ok.Button", NameCheck::BadCharacters},
                                           NameCase{"1st", NameCheck::Accepted}),
                         nameOfCase);

TEST(ItemNames, duplicateMessageQuotesTheName)
{
    EXPECT_EQ(duplicateNameMessage("Item2"), QString("An item named \"Item2\" already exists."));
}

TEST(ItemNames, renamingAPanelTakesItsItemsAndRegistryAlong)
{
    TWindow window;
    window.ArrItems = {named("Item1", kItemPanel), named("Item2", kItemButton, "Item1"),
                       named("Item3", kItemButton)};
    // The registry entry for the panel Item1 lists Item2 as its child.
    window.ArrPanels = {TMyPanel{"Item1", 0, {"Item2"}}};
    // One rename must change three places: the item's Name, the ParentName of each item it holds,
    // and the registry entry. Item3 keeps "Panel10" because it names a different parent.
    renameItem(window, 0, "Tools");
    EXPECT_EQ(window.ArrItems[0].Name, QString("Tools"));
    EXPECT_EQ(window.ArrItems[1].ParentName, QString("Tools"));
    EXPECT_EQ(window.ArrItems[2].ParentName, QString("Panel10"));
    EXPECT_EQ(window.ArrPanels[0].Name, QString("Tools"));

    // Renaming a child also rewrites its name in the registry's child list.
    renameItem(window, 1, "Okay");
    EXPECT_EQ(window.ArrPanels[0].ArrChildren, QStringList{"Okay"});
}

} // namespace
