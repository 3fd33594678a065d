/*
 * Tests the item catalogue the designer uses to name, group and initialise items. DefaultItemName
 * picks a new name from a window's items; categories and toolsMenu give the toolbox and Tools menu
 * order; fillDefaults writes a kind's size, caption, location and media settings into a fresh
 * TItem, and its third argument ends up in page-control tab names; kind lookups give the names
 * shown in the builder. Picture paths depend on the builder folder, so that test sets Folders'
 * override first and clears it at the end.
 */
#include "designer/ItemCatalogue.h"
#include "platform/Folders.h"
#include <ostream>

#include <gtest/gtest.h>

#include <QDir>

#include <cctype>
#include <set>
#include <string>

namespace kivo {
namespace {

// Builds a window whose items differ only in Name, one per entry and in list order, so each item's
// index matches its position in the list.
TWindow windowWithNames(const std::vector<QString>& names)
{
    TWindow window;
    for (const QString& name : names) {
        TItem item;
        item.Name = name;
        window.ArrItems.push_back(item);
    }
    return window;
}

struct NameCase
{
    std::vector<QString> names;
    QString expected;
};

// Gives gtest a readable description of a failing case instead of the struct's raw bytes.
inline void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << "expects " << c.expected.toStdString();
}

class DefaultItemNameTest : public ::testing::TestWithParam<NameCase>
{};

TEST_P(DefaultItemNameTest, FollowsTheLargestNumberOrTheLastIndex)
{
    // The expected name is one past the largest number read from the names, with an item's index
    // standing in where the table's comments say so, e.g. Item1, Item7, OkButton gives 7+1, Item8.
    EXPECT_EQ(DefaultItemName(windowWithNames(GetParam().names)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefaultItemNameTest,
    ::testing::Values(NameCase{{}, QStringLiteral("Item1")},
                      NameCase{{"Item1", "Item7", "OkButton"}, QStringLiteral("Item8")},
                      NameCase{{"Item"}, QStringLiteral("Item1")},
                      NameCase{{"Item3", "Item-"}, QStringLiteral("Item4")},
                      // Not a number: the last index (3) stands in and beats Item2.
                      NameCase{{"Item2", "Item1-2", "Cancel", "Okay"}, QStringLiteral("Item4")},
                      // Too large for 32 bits: the last index counts instead.
                      NameCase{{"Item99999999999", "Item5"}, QStringLiteral("Item6")},
                      // Only characters 5 to 24 are read, whatever the first four are.
                      NameCase{{"Knob12"}, QStringLiteral("Item13")},
                      NameCase{{"Item-4"}, QStringLiteral("Item1")}),
    [](const testing::TestParamInfo<NameCase>& info) {
        // gtest case names may hold only letters, digits and underscores and must be unique, so
        // each taken name is copied in with other characters turned to '_' and ended by '_', and
        // an empty list is marked Nothing.
        std::string name = "Gives" + info.param.expected.toStdString() + "After";
        for (const QString& taken : info.param.names) {
            for (const QChar c : taken)
                name += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
            name += '_';
        }
        return info.param.names.empty() ? name + "Nothing" : name;
    });

TEST(ItemCatalogueTest, CategoriesInToolboxOrderHoldEveryKindOnce)
{
    const auto& categories = ItemCatalogue::categories();
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(categories[0].name, QStringLiteral("Basic"));
    EXPECT_EQ(categories[1].name, QStringLiteral("Database"));
    EXPECT_EQ(categories[2].name, QStringLiteral("Containers"));
    EXPECT_EQ(categories[3].name, QStringLiteral("Interactive"));
    EXPECT_EQ(categories[0].kinds.size(), 11u);
    EXPECT_EQ(categories[2].kinds, (std::vector<int>{kItemPageControl, kItemPanel, kItemGroupBox}));
    // A set keeps each kind number once, so its size matching the catalogue's kind count means the
    // categories together reach as many distinct kinds as kinds() holds.
    std::set<int> seen;
    for (const auto& category : categories)
        seen.insert(category.kinds.begin(), category.kinds.end());
    EXPECT_EQ(seen.size(), ItemCatalogue::kinds().size());
}

TEST(ItemCatalogueTest, ToolsMenuOrderSeparatorsAndTheDateSelectorEntry)
{
    QStringList captions;
    QStringList beforeSeparator;
    for (const auto& entry : ItemCatalogue::toolsMenu()) {
        captions.append(entry.caption);
        // separatorAfter marks an entry followed by a divider, so beforeSeparator ends up holding
        // the last caption of each menu group.
        if (entry.separatorAfter)
            beforeSeparator.append(entry.caption);
    }
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("Button,Image,Image Button,Text Label,Text Field,Text List,Text "
                             "Box,Check Box,Check List,Drop Down Menu,Panel,Tab Menu,Radio Button "
                             "Group,Number Field,Date Selector,Web Browser,Media Player,Flash "
                             "Player"));
    EXPECT_EQ(beforeSeparator.join(QLatin1Char(',')),
              QStringLiteral("Text Label,Text Box,Check List,Drop Down Menu,Tab Menu,Number "
                             "Field,Web Browser"));
    // The Tools entry captioned Date Selector creates the calendar kind, while the toolbox kind
    // labelled Date Selector is kItemDateSelector; both facts are pinned here.
    for (const auto& entry : ItemCatalogue::toolsMenu()) {
        if (entry.caption == QLatin1String("Date Selector")) {
            EXPECT_EQ(entry.kind, kItemCalendar);
        }
    }
    // The toolbox element "Date Selector" is the Date Selector kind.
    EXPECT_EQ(ItemCatalogue::kind(kItemDateSelector)->toolboxLabel,
              QStringLiteral("Date Selector"));
}

// Expected state of one kind after fillDefaults: its size, plus Caption and Location given as
// Latin-1 text.
struct DefaultsCase
{
    int kind;
    int width;
    int height;
    const char* caption;
    const char* location;
};

inline void PrintTo(const DefaultsCase& c, std::ostream* out)
{
    *out << "kind " << c.kind;
}

class ItemDefaultsTest : public ::testing::TestWithParam<DefaultsCase>
{};

TEST_P(ItemDefaultsTest, NewItemTakesTheKindsValues)
{
    const DefaultsCase& c = GetParam();
    TItem item;
    // The third argument is 0 here; the page-control test shows it being carried into the tab
    // names.
    ItemCatalogue::fillDefaults(item, c.kind, 0);
    EXPECT_EQ(item.ItemType, c.kind);
    EXPECT_TRUE(item.Visual);
    EXPECT_EQ(item.PackageName, QStringLiteral("dclstd190.bpl"));
    EXPECT_EQ(item.Font.Size, 8);
    EXPECT_TRUE(item.Font.Name.isEmpty());
    EXPECT_EQ(item.Width, c.width);
    EXPECT_EQ(item.Height, c.height);
    EXPECT_EQ(item.Caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(item.Location, QString::fromLatin1(c.location));
    // Every kind shares these: the visual flag, the package name, font size 8 with an empty font
    // name, and an ActionCount of -1 on a fresh item.
    EXPECT_EQ(item.ActionCount(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemDefaultsTest,
    ::testing::Values(
        DefaultsCase{kItemButton, 75, 25, "My Button", ""},
        DefaultsCase{kItemLabel, 43, 13, "My Label", ""},
        DefaultsCase{kItemRadioGroup, 185, 105, "Select One",
                     "Option 1||||Option 2||||Option 3||||"},
        DefaultsCase{kItemCheckBox, 81, 17, "Check Box", ""},
        DefaultsCase{kItemTextBox, 201, 109, "My Text", "2"},
        DefaultsCase{kItemDropDown, 145, 21, "Option 1||||Option 2||||Option 3||||", ""},
        DefaultsCase{kItemCheckList, 193, 81, "fIdea 1||||fIdea 2||||fIdea 3||||", ""},
        DefaultsCase{kItemTextField, 121, 21, "My Text", ""},
        DefaultsCase{kItemNumberSelector, 121, 22, "", ""},
        DefaultsCase{kItemTextList, 193, 89, "Text Line 1||||Text Line 2||||Text Line 3||||", ""},
        DefaultsCase{kItemWebBrowser, 258, 105, "", ""},
        DefaultsCase{kItemMediaPlayer, 354, 170, "0", ""},
        DefaultsCase{kItemFlashPlayer, 354, 170, "", ""},
        DefaultsCase{kItemPanel, 185, 91, "Panel", "clBtnFace"},
        DefaultsCase{kItemDataGrid, 320, 120, "", ""}, DefaultsCase{kItemDBGrid, 320, 120, "", ""},
        DefaultsCase{kItemDBNavigator, 240, 25, "", ""},
        DefaultsCase{kItemGroupBox, 201, 105, "Group Box", "clBtnFace"}),
    [](const testing::TestParamInfo<DefaultsCase>& info) {
        // Several captions are empty, so the kind number is what keeps case names apart; caption
        // letters are added only to make them readable.
        std::string name = "Kind" + std::to_string(info.param.kind);
        for (const char* c = info.param.caption; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        }
        return name;
    });

TEST(ItemCatalogueTest, PicturesAreFullPathsBesideTheBuilder)
{
    // KIVO_OUT_DIR is a macro joined to string literals, so the pictures are expected under its
    // data folder with native separators.
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    const QString data = QDir::toNativeSeparators(QStringLiteral(KIVO_OUT_DIR "/data/"));
    TItem image;
    ItemCatalogue::fillDefaults(image, kItemImage, 0);
    EXPECT_EQ(image.Location, data + QStringLiteral("1.jpg"));
    TItem button;
    ItemCatalogue::fillDefaults(button, kItemImageButton, 0);
    EXPECT_EQ(button.MouseOffLocation, data + QStringLiteral("a.jpg"));
    EXPECT_EQ(button.MouseOnLocation, data + QStringLiteral("b.jpg"));
    EXPECT_EQ(button.MouseDownLocation, data + QStringLiteral("c.jpg"));
    TItem bar;
    ItemCatalogue::fillDefaults(bar, kItemTrackBar, 0);
    EXPECT_EQ(bar.Volume, 20);
    EXPECT_TRUE(bar.AutoPlay);
    EXPECT_EQ(bar.MouseOffLocation, data + QStringLiteral("3.jpg"));
    EXPECT_EQ(bar.MouseOnLocation, data + QStringLiteral("2.jpg"));
    EXPECT_EQ(bar.MouseDownLocation, data + QStringLiteral("4.jpg"));
    // Clearing the override restores the default builder folder for later tests; every check above
    // is an EXPECT, so a failure still reaches this line.
    Folders::setBuilderFolderOverride(QString());
}

TEST(ItemCatalogueTest, MediaPlayerPanelAndDates)
{
    TItem player;
    ItemCatalogue::fillDefaults(player, kItemMediaPlayer, 0);
    EXPECT_EQ(player.Volume, 100);
    EXPECT_TRUE(player.AutoPlay);
    EXPECT_FALSE(player.RepeatPlayBack);
    EXPECT_FALSE(player.ScreenForAudio);
    EXPECT_EQ(player.MouseDownLocation, QStringLiteral("0"));
    TItem panel;
    ItemCatalogue::fillDefaults(panel, kItemPanel, 0);
    EXPECT_EQ(panel.Index, 1);
    TItem calendar;
    ItemCatalogue::fillDefaults(calendar, kItemCalendar, 0);
    // The calendar's caption is a fixed date and the date selector's is today's, both compared
    // through shortDate rather than as literal text.
    EXPECT_EQ(calendar.Caption, ItemCatalogue::shortDate(QDate(2011, 1, 11)));
    TItem selector;
    ItemCatalogue::fillDefaults(selector, kItemDateSelector, 0);
    EXPECT_EQ(selector.Caption, ItemCatalogue::shortDate(QDate::currentDate()));
}

TEST(ItemCatalogueTest, PageControlTabsCarryItsNumber)
{
    TItem pageControl;
    ItemCatalogue::fillDefaults(pageControl, kItemPageControl, 2);
    // Each tab title is followed by a name of the form ___<number>_<tab>, with number 2 coming
    // from fillDefaults and tabs counted from 0.
    EXPECT_EQ(pageControl.Caption,
              QStringLiteral("Tab1||||___2_0||||Tab2||||___2_1||||Tab3||||___2_2||||"));
    int number = -1;
    int tab = -1;
    // parseTabName reads back both parts; the -1 starting values show that the outputs are written
    // on success.
    EXPECT_TRUE(ItemCatalogue::parseTabName(QStringLiteral("___12_3"), number, tab));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(tab, 3);
    // A non-digit number part and a name without the ___ prefix both return false.
    EXPECT_FALSE(ItemCatalogue::parseTabName(QStringLiteral("___x_1"), number, tab));
    EXPECT_FALSE(ItemCatalogue::parseTabName(QStringLiteral("Panel1"), number, tab));
}

// Each kind is called by one name wherever the builder shows it: its type line, toolbox entry,
// Tools entry and panel title.
TEST(ItemCatalogueTest, KindsAreCalledByOneNameEverywhere)
{
    // For these two kinds the type line, toolbox label and Tools caption are the same string, and
    // the panel title adds " Attributes".
    const std::pair<int, QString> kinds[] = {{kItemNumberSelector, QStringLiteral("Number Field")},
                                             {kItemDropDown, QStringLiteral("Drop Down Menu")}};
    for (const auto& [code, name] : kinds) {
        const TItemKind* kind = ItemCatalogue::kind(code);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->typeName, name);
        EXPECT_EQ(kind->toolboxLabel, name);
        EXPECT_EQ(kind->toolsCaption, name);
        EXPECT_EQ(kind->panelTitle, name + QStringLiteral(" Attributes"));
    }
    // Every kind is also scanned so that the spelling Calender appears in none of its four shown
    // names.
    for (const TItemKind& kind : ItemCatalogue::kinds()) {
        for (const QString& shown :
             {kind.typeName, kind.toolboxLabel, kind.toolsCaption, kind.panelTitle})
            EXPECT_FALSE(shown.contains(QStringLiteral("Calender"))) << shown.toStdString();
    }
}

} // namespace
} // namespace kivo
