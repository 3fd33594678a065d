/*
 * Tests how a project and its custom function records become the list of entries a step editor
 * offers, and how stored steps map back to that list. buildOfferedEntries fills a caller's vector
 * with the general actions first and then the actions of each item. actionCaption and stepCaption
 * render the caption of a stored step. findEntryOfStep finds the line of a step, and
 * storeEntryKeys writes an entry's keys into a step so that findEntryOfStep returns the same line
 * again. The fixture builds its entries once in the constructor, so every fixture test sees the
 * same line layout.
 */
#include "functions/OfferedEntries.h"
#include "FunctionsTestSupport.h"
#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::makeItem;
using test::makeProject;
using test::makeWindow;

// Wraps the out-parameter form so each test starts from an empty vector; the rebuild test below
// calls buildOfferedEntries directly to reuse one.
std::vector<TExecution> build(const TProject& project,
                              const std::vector<TCustomFunctionEntry>& functions = {})
{
    std::vector<TExecution> entries;
    buildOfferedEntries(project, functions, entries);
    return entries;
}

// With no items only the general actions remain. Each sits at the line equal to its own action id
// and carries no window or component name.
TEST(OfferedEntriesTest, ProjectWithoutItemsOffersTheGeneralActions)
{
    const auto entries = build(makeProject({makeWindow("MainWindow")}));
    ASSERT_EQ(entries.size(), size_t(kGeneralActionCount));
    for (int line = 0; line < kGeneralActionCount; ++line) {
        EXPECT_EQ(entries[line].ListBoxIndex, line);
        EXPECT_EQ(entries[line].actionId(), line);
        EXPECT_EQ(entries[line].caption(), findAction(line)->caption);
        EXPECT_TRUE(entries[line].WindowName.isEmpty());
        EXPECT_TRUE(entries[line].ComponentName.isEmpty());
    }
    EXPECT_EQ(entryCaptions(entries).first(), QStringLiteral("Display a Message"));
}

TEST(OfferedEntriesTest, CustomFunctionsFollowAndFinishedOnesTwice)
{
    // Tax has 1 as its third field and gets one line. Zip has kCustomFunctionFinished and gets
    // two, so the two records add three lines, all under the component name CustomFunctions.
    const auto entries =
        build(makeProject({makeWindow("MainWindow")}),
              {{"Tax", "1-2-3-4", 1}, {"Zip", "5-6-7-8", kCustomFunctionFinished}});
    ASSERT_EQ(entries.size(), size_t(kGeneralActionCount) + 3);
    const QStringList captions = entryCaptions(entries).mid(kGeneralActionCount);
    EXPECT_EQ(captions, (QStringList{"Tax", "Zip", "Zip"}));
    for (size_t i = kGeneralActionCount; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].actionId(), kActionCustomFunction);
        EXPECT_EQ(entries[i].ComponentName, QStringLiteral("CustomFunctions"));
        EXPECT_TRUE(entries[i].WindowName.isEmpty());
    }
    // The second Zip line still points at record 1, so both of Zip's lines lead back to the same
    // record.
    EXPECT_EQ(entries[kGeneralActionCount + 2].CustomFunctionIndex, 1);
}

TEST(OfferedEntriesTest, TwoWindowsGiveTwoGroupsDifferingInTheWindowPart)
{
    // Each window holds a button named Button1. Each button gives two lines, caption change then
    // click, and only the window part of the captions differs.
    const TProject project = makeProject({makeWindow("Form1", {makeItem(kItemButton, "Button1")}),
                                          makeWindow("Form2", {makeItem(kItemButton, "Button1")})});
    const auto entries = build(project);
    ASSERT_EQ(entries.size(), size_t(kGeneralActionCount) + 4);
    const QStringList captions = entryCaptions(entries).mid(kGeneralActionCount);
    EXPECT_EQ(captions, (QStringList{"Change The Caption Of The Button Form1.Button1",
                                     "Click On The Button Form1.Button1",
                                     "Change The Caption Of The Button Form2.Button1",
                                     "Click On The Button Form2.Button1"}));
    // Line G+2 (G being kGeneralActionCount) opens Form2's group: window index 1, and item index 0
    // within that window.
    EXPECT_EQ(entries[kGeneralActionCount + 2].WindowName, QStringLiteral("Form2"));
    EXPECT_EQ(entries[kGeneralActionCount + 2].WindowIndex, 1);
    EXPECT_EQ(entries[kGeneralActionCount + 2].ComponentIndex, 0);
    // ListBoxIndex keeps counting across the groups and always equals the entry's position in the
    // vector.
    EXPECT_EQ(entries[kGeneralActionCount + 3].ListBoxIndex, kGeneralActionCount + 3);
}

TEST(OfferedEntriesTest, KindsInCatalogueOrderAndGridLoadFirst)
{
    // Items placed in the opposite order: the catalogue lists kind by kind, Text Field before
    // Text Box, and a Text Grid offers loading before saving.
    const TProject project = makeProject(
        {makeWindow("W", {makeItem(kItemDataGrid, "Grid"), makeItem(kItemTextBox, "Box"),
                          makeItem(kItemTextField, "Field"), makeItem(kItemDropDown, "Menu")})});
    const auto entries = build(project);
    std::vector<int> ids;
    for (size_t i = kGeneralActionCount; i < entries.size(); ++i)
        ids.push_back(entries[i].actionId());
    // The expected ids follow the catalogue's order, not the reversed order in which the items
    // were placed on the window.
    EXPECT_EQ(ids, (std::vector<int>{60, 79, 86, 87, 55, 84, 85, 82, 81}));
    EXPECT_EQ(entries.back().caption(),
              QStringLiteral("Save Data To A Database From This Text Grid"));
}

TEST(OfferedEntriesTest, RebuildingKeepsTheEntriesActionObjects)
{
    // Building again into the same vector keeps each entry's action object, seen through its
    // UniqueID. The action id and caption still follow the item's new kind.
    TProject project = makeProject({makeWindow("W", {makeItem(kItemButton, "B")})});
    std::vector<TExecution> entries;
    buildOfferedEntries(project, {}, entries);
    // UniqueID is read before the rebuild so it can be compared afterwards.
    const int firstId = entries[kGeneralActionCount].Action.ParamsI.value("UniqueID");
    // Turning the button into an image leaves one item line, because the image offers a single
    // action here.
    project.ArrWindows[0].ArrItems[0].ItemType = kItemImage;
    buildOfferedEntries(project, {}, entries);
    ASSERT_EQ(entries.size(), size_t(kGeneralActionCount) + 1);
    EXPECT_EQ(entries[kGeneralActionCount].Action.ParamsI.value("UniqueID"), firstId);
    EXPECT_EQ(entries[kGeneralActionCount].actionId(), kActionImageLoad);
    EXPECT_EQ(entries[kGeneralActionCount].caption(),
              QStringLiteral("Load A Picture To The Image W.B"));
}

TEST(OfferedEntriesTest, CaptionsOfStoredSteps)
{
    const TProject project = makeProject({makeWindow(
        "Form1", {makeItem(kItemButton, "Button1"), makeItem(kItemTextField, "Name")})});
    // Arguments after the action id are a window index and an item index within that window;
    // Window.Item is appended to the catalogue caption.
    EXPECT_EQ(actionCaption(project, kActionButtonClick, 0, 0),
              QStringLiteral("Click On The Button Form1.Button1"));
    // Texts without a trailing blank and the custom function stand alone.
    EXPECT_EQ(actionCaption(project, kActionTextFieldOpenDialog, 0, 1),
              QStringLiteral("Add A File Path Using An Open Dialog To This Text Field"));
    EXPECT_EQ(actionCaption(project, kActionCustomFunction, -1, -1),
              QStringLiteral("Custom Function"));
    // A window or item that is gone leaves the item part empty.
    EXPECT_EQ(actionCaption(project, kActionButtonClick, -1, 0),
              QStringLiteral("Click On The Button "));
    EXPECT_EQ(actionCaption(project, kActionButtonClick, 3, 0),
              QStringLiteral("Click On The Button "));
    EXPECT_EQ(actionCaption(project, kActionButtonClick, 0, 7),
              QStringLiteral("Click On The Button "));
    // An action id with no catalogue caption gives an empty string.
    EXPECT_EQ(actionCaption(project, 31, -1, -1), QString());

    // For item steps stepCaption reads the window index from Param10 and the item name from
    // Param5, then looks the item up by name. A name that is not on that window leaves the item
    // part empty.
    TKivoAction step;
    step.ParamsI.insert("ActionID", kActionButtonClick);
    step.ParamsI.insert("Param10", 0);
    step.ParamsS.insert("Param5", "Button1");
    EXPECT_EQ(stepCaption(project, step), QStringLiteral("Click On The Button Form1.Button1"));
    step.ParamsS.insert("Param5", "Gone");
    EXPECT_EQ(stepCaption(project, step), QStringLiteral("Click On The Button "));
    // A general step's Param10 is its copy-to-the-end flag, not a window.
    step.ParamsI.insert("ActionID", kActionDisplayMessage);
    step.ParamsI.insert("Param10", 1);
    EXPECT_EQ(stepCaption(project, step), QStringLiteral("Display a Message"));
}

class EntryOfStepTest : public ::testing::Test
{
protected:
    // Form1 holds Button1, and Form2 holds a label followed by a button of the same name. Both
    // custom function records carry 1, so each gets one line.
    EntryOfStepTest()
        : project(makeProject({makeWindow("Form1", {makeItem(kItemButton, "Button1")}),
                               makeWindow("Form2", {makeItem(kItemLabel, "Hello"),
                                                    makeItem(kItemButton, "Button1")})}))
    {
        buildOfferedEntries(project, {{"Tax", "1", 1}, {"Zip", "2", 1}}, entries);
    }

    TKivoAction step(int actionId, int windowIndex, const QString& item)
    {
        TKivoAction action;
        action.ParamsI.insert("ActionID", actionId);
        action.ParamsI.insert("Param10", windowIndex);
        action.ParamsS.insert("Param5", item);
        return action;
    }

    // Returns the line of the entry that matches the step, or -1 when none does.
    int line(const TKivoAction& action) { return findEntryOfStep(entries, project, action); }

    TProject project;
    std::vector<TExecution> entries;
};

TEST_F(EntryOfStepTest, GeneralStepsAreFoundByTheirActionAlone)
{
    // Whatever slot 1 left in Param5 and Param10: -1 (older documents), 0 or 1.
    for (int flag : {-1, 0, 1}) {
        EXPECT_EQ(line(step(kActionDisplayMessage, flag, "Start")), 0) << flag;
        // General entries sit at the line equal to their action id, so the expected line is
        // kActionExecuteSql's own number, whatever Param5 holds.
        EXPECT_EQ(line(step(kActionExecuteSql, flag, "Button1")), 29) << flag;
    }
}

TEST_F(EntryOfStepTest, ItemStepsAreFoundByWindowAndItem)
{
    // Item steps need both keys: the same item name leads to different lines for window 1 and
    // window 0.
    const int form2Click = line(step(kActionButtonClick, 1, "Button1"));
    ASSERT_GE(form2Click, 0);
    EXPECT_EQ(entries[form2Click].caption(), QStringLiteral("Click On The Button Form2.Button1"));
    const int form1Click = line(step(kActionButtonClick, 0, "Button1"));
    EXPECT_EQ(entries[form1Click].caption(), QStringLiteral("Click On The Button Form1.Button1"));
    // Buttons come before labels: the four lines after the general actions are the two buttons'
    // actions.
    EXPECT_EQ(form1Click, kGeneralActionCount + 1);
    // Worked layout: G is Form1's caption change, G+1 its click, G+2 and G+3 the same two for
    // Form2, and G+4 the label.
    EXPECT_EQ(form2Click, kGeneralActionCount + 3);
    EXPECT_EQ(line(step(kActionLabelText, 1, "Hello")), kGeneralActionCount + 4);
}

TEST_F(EntryOfStepTest, ItemStepWhoseItemIsGoneHasNoEntry)
{
    // A renamed item, a window index past the two windows, a script step with no target and an
    // action id with no entry all give -1.
    EXPECT_EQ(line(step(kActionButtonClick, 0, "Renamed")), -1);
    EXPECT_EQ(line(step(kActionButtonClick, 5, "Button1")), -1);
    EXPECT_EQ(line(step(kActionScript, -1, "")), -1);
    EXPECT_EQ(line(step(40, -1, "")), -1);
}

TEST_F(EntryOfStepTest, CustomFunctionStepsFindTheirRecord)
{
    TKivoAction custom = step(kActionCustomFunction, -1, "");
    // Param2 holds the custom function record index; 1 reaches Zip.
    custom.ParamsI.insert("Param2", 1);
    EXPECT_EQ(entries[line(custom)].caption(), QStringLiteral("Zip"));
    // An index past the two records still yields a line, the one captioned Tax.
    custom.ParamsI.insert("Param2", 9);
    EXPECT_EQ(entries[line(custom)].caption(), QStringLiteral("Tax"));
    // Ordering a custom function is a general action of its own.
    EXPECT_EQ(line(step(kActionOrderCustomFunction, -1, "")), 25);
}

// Reuses the fixture's project and entries; only the grouping of the tests differs.
class StoreEntryTest : public EntryOfStepTest
{};

TEST_F(StoreEntryTest, GeneralStepKeepsSlotOneWhollyAndItsOwnNumber)
{
    TKivoAction stored;
    TValueSlot message;
    // Every field of slot 1 is set to a non-default value, so the comparison below catches any
    // field that storeEntryKeys overwrites.
    message.source = kSourceFile;
    message.location = "notes.txt";
    message.subTextOnly = true;
    message.startAtBeginning = false;
    message.startAfterText = "Subject:";
    message.copyToEnd = false;
    message.stopAtText = "\n";
    message.addPrefix = true;
    message.prefixText = "Re: ";
    writeValueSlot(stored, 1, message, findAction(kActionDisplayMessage));

    // The third argument becomes EventID; ActionID, UniqueID and Caption come from the entry.
    storeEntryKeys(stored, entries[0], 12, project);
    EXPECT_EQ(stored.ParamsI.value("ActionID"), kActionDisplayMessage);
    EXPECT_EQ(stored.ParamsI.value("EventID"), 12);
    EXPECT_EQ(stored.ParamsI.value("UniqueID"), entries[0].Action.ParamsI.value("UniqueID"));
    EXPECT_EQ(stored.ParamsS.value("Caption"), QStringLiteral("Display a Message"));
    EXPECT_EQ(readValueSlot(stored, 1), message);
}

TEST_F(StoreEntryTest, ItemStepNamesItsItemAndWindow)
{
    const int entryLine = line(step(kActionButtonClick, 1, "Button1"));
    TKivoAction stored;
    // Writes the item name (Param5), the window name (Param9) and the window index (Param10).
    // findEntryOfStep on the result then returns the line it came from.
    storeEntryKeys(stored, entries[entryLine], 0, project);
    EXPECT_EQ(stored.ParamsS.value("Param5"), QStringLiteral("Button1"));
    EXPECT_EQ(stored.ParamsS.value("Param9"), QStringLiteral("Form2"));
    EXPECT_EQ(stored.ParamsI.value("Param10"), 1);
    EXPECT_EQ(findEntryOfStep(entries, project, stored), entryLine);
}

TEST_F(StoreEntryTest, WindowThatIsGoneLeavesTheTargetKeys)
{
    TExecution entry = entries[line(step(kActionButtonClick, 1, "Button1"))];
    // After the rename the entry's window no longer exists under its name, so storeEntryKeys
    // leaves the step's earlier Form1 keys as they were.
    project.ArrWindows[1].Name = "Renamed";
    TKivoAction stored = step(kActionButtonClick, 0, "Button1");
    stored.ParamsS.insert("Param9", "Form1");
    storeEntryKeys(stored, entry, 0, project);
    EXPECT_EQ(stored.ParamsS.value("Param9"), QStringLiteral("Form1"));
    EXPECT_EQ(stored.ParamsI.value("Param10"), 0);
}

TEST_F(StoreEntryTest, CustomFunctionEntryStoresEightyThreeAndOrderingTwentyFive)
{
    TKivoAction ordered;
    // entries[25] is the general ordering action, since a general entry's line equals its action
    // id.
    storeEntryKeys(ordered, entries[25], 12, project);
    EXPECT_EQ(ordered.ParamsI.value("ActionID"), kActionOrderCustomFunction);

    TKivoAction custom;
    // entries.back() is Zip's line, the last entry in the fixture's layout.
    storeEntryKeys(custom, entries.back(), 12, project);
    EXPECT_EQ(custom.ParamsI.value("ActionID"), kActionCustomFunction);
    EXPECT_EQ(custom.ParamsS.value("Caption"), QStringLiteral("Zip"));
    EXPECT_EQ(custom.ParamsI.value("Param10"), -1); // no target keys
}

} // namespace
} // namespace kivo
