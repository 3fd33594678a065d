/*
 * Pins the action catalogue against a hand-written table of every action: identifier, caption,
 * category, item kind, and for each value slot the dialog title, value name and required message.
 * Parameterized suites walk that table and the database key layouts one entry per test, naming
 * each test after the action's id. The remaining tests check the functions built on the catalogue:
 * findAction for ids outside the table, the general groups, which actions each item kind offers
 * and in what order, plain parameters, which parameter keys a slot shares with the action's own
 * settings, and the order in which missing requirements are reported. The table order itself is
 * part of what is checked.
 */
#include "functions/ActionCatalogue.h"
#include "FunctionsTestSupport.h"
#include "functions/ValueSlot.h"
#include "model/ActionsU.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kivo {
namespace {

// One value slot as the catalogue must describe it; kind takes one of the kValue aliases below.
struct SlotCase
{
    // Slot number as the catalogue gives it, counted from 1 in every row.
    int slot;
    int kind;
    const char* title;
    const char* valueName;
    const char* message; // nullptr: not required
};

// Expected catalogue entry; itemType is -1 in every row whose group is not empty, and slotCases is
// empty for actions without value slots.
struct ActionCase
{
    int id;
    const char* caption;
    const char* group;
    int itemType;
    std::vector<SlotCase> slotCases;
};

// Lets gtest name a failing parameter by id and caption instead of printing the struct's bytes.
void PrintTo(const ActionCase& action, std::ostream* out)
{
    *out << action.id << " " << action.caption;
}

// Short aliases keep the table rows compact; N, the empty group, appears in every row with an id
// above 30.
const char* const G = "General Functions";
const char* const T = "System Tray Functions";
const char* const F = "File Functions";
const char* const I = "Internet Functions";
const char* const M = "Timer Functions";
const char* const C = "Component Functions";
const char* const D = "Database Functions";
const char* const N = "";
// Aliases for the value-kind constants the catalogue's slots use.
constexpr int kText = kValueText;
constexpr int kLong = kValueLongText;
constexpr int kFile = kValueFileName;
constexpr int kNum = kValueNumber;
constexpr int kDate = kValueDate;

// Every action as the users know it: caption, category, item kind and value slotCases with the
// value-source dialog's title and value name and the Functions dialog's required message.
const std::vector<ActionCase> kActions = {
    {0,
     "Display a Message",
     G,
     -1,
     {{1, kText, "Set The Message To Display", "Message", "Please Set The Message To Display."}}},
    {1,
     "Resize a Window",
     G,
     -1,
     {{1, kNum, "Set The Program's New Width", "New Width", "Please Set The Width Of The Program."},
      {2, kNum, "Set The Program's New Height", "New Height",
       "Please Set The Height Of The Program."}}},
    {2, "Hide a Window", G, -1, {}},
    {3, "Show a Window", G, -1, {}},
    {4, "Close The Program", G, -1, {}},
    {5,
     "Move a Window",
     G,
     -1,
     {{1, kNum, "Set The Program's New Left Position", "Left Position",
       "Please Set The Program's New Left Position."},
      {2, kNum, "Set The Program's New Top Position", "Top Position",
       "Please Set The Program's New Top Position."}}},
    {6, "Hide a Component", C, -1, {}},
    {7, "Show a Component", C, -1, {}},
    {8,
     "Move a Component",
     C,
     -1,
     {{1, kNum, "Set The Item's New Left Position", "Left Position",
       "Please Set The Component's Left Position."},
      {2, kNum, "Set The Item's New Top Position", "Top Position",
       "Please Set The Component's Top Position."}}},
    {9,
     "Delete a File",
     F,
     -1,
     {{1, kFile, "Set The File Name To Delete", "File Name", "Please Set The File To Delete."}}},
    {10,
     "Rename a File",
     F,
     -1,
     {{1, kFile, "Set The Old File Name", "File Name", "Please Set The Old File To Rename."},
      {2, kFile, "Set The New File Name", "File Name", "Please Set The New File Name."}}},
    {11,
     "Copy a File",
     F,
     -1,
     {{1, kFile, "Set The Existing File Name", "File Name", "Please Set The Source File To Copy."},
      {2, kFile, "Set The New File Name", "File Name", "Please Set The Destination File Name."}}},
    {12, "Beep", G, -1, {}},
    {13,
     "Launch a File or Program",
     F,
     -1,
     {{1, kFile, "Set The File Name To Open", "File Name",
       "Please Set The File Or Program To Launch."}}},
    {14, "Minimize To The System Tray", T, -1, {}},
    {15, "Restore From The System Tray", T, -1, {}},
    {16,
     "Show a System Tray Balloon Message",
     T,
     -1,
     {{1, kText, "Set The Message To Display", "Message", "Please Set The Message To Show."}}},
    {17,
     "Email Data",
     I,
     -1,
     {{1, kText, "Set The Recipient's Email Address", "Email Address",
       "Please Set The Recipient's Email Address."},
      {2, kText, "Set The Sender's Email Address", "Email Address",
       "Please Set The Sender's Email."},
      {3, kText, "Set The Email's Subject", "Subject", "Please Set The Subject."},
      {4, kText, "Set The SMTP Server", "SMTP Server", "Please Set The SMTP Server."},
      {5, kText, "Set The SMTP Username", "Username", "Please Set The SMTP Username."},
      {6, kText, "Set The SMTP Password", "Password", "Please Set The SMTP Password."},
      {7, kNum, "Set The SMTP Port", "SMTP Port", "Please Set The SMTP Port."}}},
    {18,
     "Save Data To File",
     F,
     -1,
     {{1, kFile, "Set The Destination's File Name", "File Name",
       "Please Set The Destination File"}}},
    {19,
     "Download An Internet File",
     I,
     -1,
     {{1, kText, "Set The URL Of The File To Download", "URL",
       "Please Set The URL Of The File To Download."},
      {2, kFile, "Set The Local Destination File Name", "File Name",
       "Please Set The Local Destination File Name."}}},
    {20,
     "Upload A File To An FTP Server",
     I,
     -1,
     {{1, kText, "Set The Host Server", "Host", "Please Set The Host Server."},
      {2, kText, "Set The Username", "Username", "Please Set The Host Server's Username."},
      {3, kText, "Set The Password", "Password", "Please Set The Host Server's Password."},
      {4, kFile, "Set The File Name Of The File To Upload", "File Name",
       "Please Set The Source File To Upload."},
      {5, kText, "Set The Name Of The Destination Directory", "Directory",
       "Please Set The Destination Directory To Upload The File To."},
      {6, kText, "Set The Name Of The Destination File", "File Name",
       "Please Set The Destination File Name."}}},
    {21, "Start The Timer", M, -1, {}},
    {22, "Stop The Timer", M, -1, {}},
    {23, "Enter / Exit Full Screen", G, -1, {}},
    {24,
     "Open a Web Page",
     I,
     -1,
     {{1, kText, "Set The Web Address To Open", "Web Address",
       "Please Set The URL Of The Page To Open."}}},
    {25, "Perform a Custom Function", G, -1, {}},
    {26, "Add New Record To Table", D, -1, {}},
    {27, "Update Table Record", D, -1, {{1, kNum, "Set Integer Value", "Integer Value", nullptr}}},
    {28, "Delete Table Record", D, -1, {{1, kNum, "Set Integer Value", "Integer Value", nullptr}}},
    {29, "Execute SQL Query", D, -1, {}},
    {30,
     "Set a Program Value",
     G,
     -1,
     {{1, kText, "Set The Program Value", "Value", "Please Set The Value."}}},
    {45,
     "Change The Caption Of The Button ",
     N,
     1,
     {{1, kText, "Set The New Text Of The Button", "New Text",
       "Please Set The Caption Of The Button."}}},
    {46, "Click On The Button ", N, 1, {}},
    {47,
     "Load A Picture To The Image ",
     N,
     2,
     {{1, kFile, "Set The Location Of The Picture To Load", "Location",
       "Please Set The Location Of The Picture To Load."}}},
    {48,
     "Change The Text Of The Text Label ",
     N,
     3,
     {{1, kText, "Set The New Text Of The Label", "New Text",
       "Please Set The Text Of The Text Label."}}},
    {49,
     "Add An Item To The Radio Button Group ",
     N,
     4,
     {{1, kText, "Set The Text Of The New Item", "Text",
       "Please Set The Text Of The Item To Add."}}},
    {50,
     "Delete An Item From The Radio Button Group ",
     N,
     4,
     {{1, kNum, "Set The Item Number To Delete", "Item Number",
       "Please Set The Number Of The Item To Delete."}}},
    {51, "Delete All Items From The Radio Button Group ", N, 4, {}},
    {52, "Check The Check Box ", N, 5, {}},
    {53, "UnCheck The Check Box ", N, 5, {}},
    {54,
     "Change The Text Of The Check Box ",
     N,
     5,
     {{1, kText, "Set The New Text Of The Check Box", "New Text",
       "Please Set The Text Of The Check Box."}}},
    {55,
     "Change The Text Of The Text Box ",
     N,
     6,
     {{1, kLong, "Set The New Text Of The Text Box", "New Text",
       "Please Set The Text Of The Text Box."}}},
    {56,
     "Change The Open Tab Of The Tab Menu ",
     N,
     8,
     {{1, kNum, "Set The Tab Number To Display", "Tab Number",
       "Please Set The Number Of The Open Tab In The Tab Menu."}}},
    {57,
     "Change The Text Of An Item In The Check List ",
     N,
     9,
     {{1, kNum, "Set The Item Number To Change", "Item Number",
       "Please Set The Iten Number To Change."},
      {2, kText, "Set The Item's New Text", "New Text",
       "Please Set The New Text Of The Item To Change."}}},
    {58,
     "Delete An Item From The Check List ",
     N,
     9,
     {{1, kNum, "Set The Item Number To Delete", "Item Number",
       "Please Set The Number Of The Item To Delete."}}},
    {59,
     "Add An Item To The Check List ",
     N,
     9,
     {{1, kText, "Set The Text Of The New Item", "Text",
       "Please Set The Text Of The Item To Add."}}},
    {60,
     "Change The Text Of The Text Field ",
     N,
     10,
     {{1, kText, "Set The New Text Of The Text Field", "New Text",
       "Please Set The Text Of The Text Field."}}},
    {61,
     "Change The Number Of The Number Field ",
     N,
     11,
     {{1, kNum, "Set The Number Value Of The Number Field", "Number Value",
       "Please Set The New Number Of The Number Field."}}},
    {62,
     "Change The Date Of The Calendar ",
     N,
     12,
     {{1, kDate, "Set The New Date Of The Date Selector", "Date",
       "Please Set The Date Of The Calendar."}}},
    {63,
     "Change The Text Of An Item In The Text List ",
     N,
     13,
     {{1, kNum, "Set The Item Number To Change", "Item Number",
       "Please Set The Iten Number To Change."},
      {2, kText, "Set The Item's New Text", "New Text",
       "Please Set The New Text Of The Item To Change."}}},
    {64,
     "Delete An Item From The Text List ",
     N,
     13,
     {{1, kNum, "Set The Item Number To Delete", "Item Number",
       "Please Set The Number Of The Item To Delete."}}},
    {65,
     "Add An Item To The Text List ",
     N,
     13,
     {{1, kText, "Set The Text Of The New Item", "Text",
       "Please Set The Text Of The Item To Add."}}},
    {66,
     "Open A Web Page In The Web Browser ",
     N,
     14,
     {{1, kText, "Set The URL Of The Web Page To Open", "URL",
       "Please Set The Url Of The Web Page To Open."}}},
    {67, "Stop The Navigation Of The Web Browser ", N, 14, {}},
    {68, "Refresh The Page Of The Web Browser ", N, 14, {}},
    {69, "'Go Back' In The Web Browser ", N, 14, {}},
    {70, "'Go Forward' In The Web Browser ", N, 14, {}},
    {71,
     "Change The Caption Of The Menu Item ",
     N,
     15,
     {{1, kText, "Set The New Text Of The Menu Item", "New Text",
       "Please Set The Caption Of The Menu Item."}}},
    {72, "Click The Menu Item ", N, 15, {}},
    {73,
     "Load And Play A New File With The Media Player ",
     N,
     16,
     {{1, kFile, "Set The File Name Of The Media To Play", "File Name",
       "Please Set The File Name Of The Media To Play."}}},
    {74, "Pause / Play The Current File Of The Media Player ", N, 16, {}},
    {75, "Stop The Current File Of The Media Player ", N, 16, {}},
    {76,
     "Change The Volume Of The Media Player ",
     N,
     16,
     {{1, kNum, "Set The New Volume Of The Media Player", "Volume",
       "Please Set The Percent (0 - 100) Of The New Volume."}}},
    {77, "Click On The Image Button ", N, 18, {}},
    {78,
     "Load A File To The Flash Item ",
     N,
     17,
     {{1, kFile, "Set The Location Of The Flash File To Load", "File Name",
       "Please Set The Flash File To Load."}}},
    {79, "Add A File Path Using An Open Dialog To This Text Field", N, 10, {}},
    {80,
     "Change The Progress Of The Track Bar ",
     N,
     20,
     {{1, kNum, "Set The New The Track Bar Position", "Percent",
       "Please Set The New The Track Bar Position."}}},
    {81, "Save Data To A Database From This Text Grid", N, 22, {}},
    {82, "Load Data From A Database To This Text Grid", N, 22, {}},
    {83, "Custom Function", N, -1, {}},
    {84, "Load Text To This Text Box From A Database", N, 6, {}},
    {85, "Save Text From This Text Box To A Database", N, 6, {}},
    {86, "Load Text To This Text Field From A Database", N, 10, {}},
    {87, "Save Text From This Text Field To A Database", N, 10, {}},
    {88, "Load Number To This Number Field From A Database", N, 11, {}},
    {89, "Save Number From This Number Field To A Database", N, 11, {}},
    {90, "Load A Database Table Into The DB Grid ", N, 24, {}},
    {91,
     "Change The Date Of This Date Selector",
     N,
     23,
     {{1, kDate, "Set The New Date Of The Date Selector", "Date",
       "Please Set The Date Of The Date Selector."}}},
    {92, "Load Date From A Database To This Date Selector", N, 23, {}},
    {93, "Save Date From This Date Selector To A Database", N, 23, {}},
    {6143052, "Source Code [Pascal Script]", N, -1, {}},
};

// Runs one test per row of kActions.
class ActionTableTest : public ::testing::TestWithParam<ActionCase>
{};

TEST_P(ActionTableTest, CaptionGroupKindAndSlots)
{
    const ActionCase& expected = GetParam();
    // findAction returns nullptr for an unknown id; ASSERT stops before the pointer is used.
    const ActionInfo* info = findAction(expected.id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->id, expected.id);
    // Captions must match exactly, including the trailing space most item-action captions carry.
    EXPECT_EQ(info->caption, QString::fromLatin1(expected.caption));
    EXPECT_EQ(info->group, QString::fromLatin1(expected.group));
    EXPECT_EQ(info->itemType, expected.itemType);
    // ASSERT on the count so the indexed loop below never reads past either list.
    ASSERT_EQ(info->valueSlots.size(), expected.slotCases.size());
    for (size_t i = 0; i < expected.slotCases.size(); ++i) {
        const SlotCase& slot = expected.slotCases[i];
        const TValueSlotInfo& actual = info->valueSlots[i];
        // Tags every failure in this iteration with its slot number.
        SCOPED_TRACE(slot.slot);
        EXPECT_EQ(actual.slot, slot.slot);
        EXPECT_EQ(actual.valueKind, slot.kind);
        EXPECT_EQ(actual.title, QString::fromLatin1(slot.title));
        EXPECT_EQ(actual.valueName, QString::fromLatin1(slot.valueName));
        // A slot is required exactly when its row gives a message; for a nullptr message
        // fromLatin1 yields a null string, so requiredMessage must then be empty as well.
        EXPECT_EQ(actual.required, slot.message != nullptr);
        EXPECT_EQ(actual.requiredMessage, QString::fromLatin1(slot.message));
        // The table does not fix the button caption, but every slot must have one.
        EXPECT_FALSE(actual.buttonCaption.isEmpty());
    }
}

// Test names are built from ids, e.g. "Action17"; ids are non-negative and unique, so each name is
// a distinct valid identifier.
INSTANTIATE_TEST_SUITE_P(EveryAction, ActionTableTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<ActionCase>& info) {
                             return "Action" + std::to_string(info.param.id);
                         });

// The catalogue must hold exactly the table's ids in the same order; comparing whole vectors
// catches a missing, extra or reordered entry.
TEST(ActionCatalogueTest, HoldsExactlyTheKnownIdentifiersInOrder)
{
    std::vector<int> ids;
    for (const ActionInfo& info : allActions())
        ids.push_back(info.id);
    std::vector<int> expected;
    for (const ActionCase& action : kActions)
        expected.push_back(action.id);
    EXPECT_EQ(ids, expected);
    // Ids 31 to 44 lie inside the numbering but are unassigned; -1 and 94 lie just outside it.
    for (int unassigned = 31; unassigned <= 44; ++unassigned)
        EXPECT_EQ(findAction(unassigned), nullptr) << unassigned;
    EXPECT_EQ(findAction(-1), nullptr);
    EXPECT_EQ(findAction(94), nullptr);
}

TEST(ActionCatalogueTest, NamesAreUniqueIdentifiers)
{
    std::set<QString> names;
    for (const ActionInfo& info : allActions()) {
        EXPECT_FALSE(info.name.isEmpty()) << info.id;
        EXPECT_FALSE(info.name.contains(QLatin1Char(' '))) << info.id;
        // std::set::insert reports false in second when the name is already present, which is how
        // a duplicate is caught.
        EXPECT_TRUE(names.insert(info.name).second) << info.name.toStdString();
    }
}

TEST(ActionCatalogueTest, GeneralGroupsListEachGeneralActionOnceUnderItsGroup)
{
    // A multiset keeps duplicates, so an action listed twice shows up in the size and count
    // checks.
    std::multiset<int> listed;
    for (const TActionGroup& group : generalGroups()) {
        for (int id : group.actionIds) {
            listed.insert(id);
            // Each listed action's own group must equal the caption of the group that lists it.
            EXPECT_EQ(findAction(id)->group, group.caption) << id;
        }
    }
    // The total size check also catches ids listed outside 0 to kGeneralActionCount - 1, which the
    // per-id count loop would not see.
    EXPECT_EQ(listed.size(), static_cast<size_t>(kGeneralActionCount));
    for (int id = 0; id < kGeneralActionCount; ++id)
        EXPECT_EQ(listed.count(id), 1u) << id;
    // The first group holds exactly the rows of kActions in group G, in id order.
    EXPECT_EQ(generalGroups()[0].actionIds, (std::vector<int>{0, 1, 2, 3, 4, 5, 12, 23, 25, 30}));
}

TEST(ActionCatalogueTest, TextGridOffersLoadingBeforeSaving)
{
    std::vector<int> ids;
    // The order returned is the order of offering; the test fixes load before save rather than any
    // id order.
    for (const ActionInfo* info : offeredActionsOfKind(kItemDataGrid))
        ids.push_back(info->id);
    EXPECT_EQ(ids, (std::vector<int>{kActionGridLoadFromDatabase, kActionGridSaveToDatabase}));
}

TEST(ActionCatalogueTest, KindsWithoutActionsOfTheirOwnOfferNone)
{
    // Kinds with no actions in the table, and kNoItemKind, get an empty list rather than a
    // failure.
    for (int kind :
         std::vector<int>{kItemDropDown, kItemPanel, kItemDBNavigator, kItemGroupBox, kNoItemKind})
        EXPECT_TRUE(offeredActionsOfKind(kind).empty()) << kind;
    // These four are the rows of kActions with item type 10.
    EXPECT_EQ(offeredActionsOfKind(kItemTextField).size(), 4u); // 60, 79, 86, 87
}

TEST(ActionCatalogueTest, PlainParametersOfTheSpecialActions)
{
    // Collects the keys of an action's plain parameters in catalogue order.
    auto keys = [](int id) {
        QStringList result;
        for (const TPlainParam& param : findAction(id)->plainParams)
            result << param.key;
        return result;
    };
    EXPECT_EQ(keys(kActionResizeWindow), QStringList{"Param1c"});
    EXPECT_EQ(keys(kActionHideWindow), QStringList{"Param1"});
    EXPECT_EQ(keys(kActionMoveComponent), QStringList{"Param5"});
    EXPECT_EQ(keys(kActionEmailData), (QStringList{"Param13", "Param13b", "Param15b"}));
    EXPECT_EQ(keys(kActionSaveDataToFile), QStringList{"Param13"});
    EXPECT_EQ(keys(kActionOrderCustomFunction), (QStringList{"Param1", "Param2"}));
    EXPECT_EQ(keys(kActionCustomFunction), (QStringList{"Param1", "Param2", "Param3"}));
    // Each component action has exactly one plain parameter, which asks for the component to act
    // on.
    for (int id : {kActionHideComponent, kActionShowComponent, kActionMoveComponent}) {
        ASSERT_EQ(findAction(id)->plainParams.size(), 1u);
        EXPECT_EQ(findAction(id)->plainParams[0].requiredMessage,
                  QStringLiteral("Please Select A Component."));
    }
}

// Expected database keys of one action; an empty string marks a setting the layout does not store.
struct LayoutCase
{
    int id;
    int layout;
    // database, table, engine, location, port, fields, parameters, where field, where value,
    // value field, sql
    std::vector<const char*> keys;
};

void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.id;
}

class DatabaseLayoutTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(DatabaseLayoutTest, KeysOfEachParameter)
{
    const TDbKeys& db = findAction(GetParam().id)->db;
    EXPECT_EQ(db.layout, GetParam().layout);
    // Built in the field order given in LayoutCase, so one list comparison checks all eleven keys
    // and their positions.
    const QStringList actual = {db.database,   db.table,      db.engine,     db.location,
                                db.port,       db.fields,     db.parameters, db.whereField,
                                db.whereValue, db.valueField, db.sql};
    QStringList expected;
    for (const char* key : GetParam().keys)
        expected << QString::fromLatin1(key);
    EXPECT_EQ(actual, expected);
}

// Shared by the load and save actions of the text box, text field, number field and date selector
// (84 to 89, 92 and 93); unlike kLayoutC it has a where field, where value and value field.
const std::vector<const char*> kLayoutE = {"Param15b", "Param3b", "Param2b", "Param13b",
                                           "Param1",   "",        "Param5b", "Param11b",
                                           "Param1b",  "Param9b", ""};
// Shared by the two text grid actions and the DB grid load (81, 82, 90), none of which uses where
// or sql keys.
const std::vector<const char*> kLayoutC = {
    "Param1b", "Param3b", "Param2b", "Param13b", "Param11b", "Param9b", "Param5b", "", "", "", ""};

// 26 uses unsuffixed keys while 27 and 28 use "b" keys; 28 keeps its port under "Param11" instead
// of 27's "Param1b", and the shadow cases below expect slot 1's parameter 11 shadowed only for
// Delete Table Record; 29 alone has an sql key.
INSTANTIATE_TEST_SUITE_P(
    EveryDatabaseAction, DatabaseLayoutTest,
    ::testing::Values(LayoutCase{26,
                                 kDbLayoutA,
                                 {"Param1", "Param3", "Param2", "Param13", "Param11", "Param9",
                                  "Param5", "", "", "", ""}},
                      LayoutCase{27,
                                 kDbLayoutB,
                                 {"Param15b", "Param3b", "Param2b", "Param13b", "Param1b",
                                  "Param9b", "Param5b", "Param11b", "", "", ""}},
                      LayoutCase{28,
                                 kDbLayoutB,
                                 {"Param15b", "Param3b", "Param2b", "Param13b", "Param11", "",
                                  "Param5b", "Param11b", "", "", ""}},
                      LayoutCase{29,
                                 kDbLayoutD,
                                 {"Param1", "Param3", "Param2", "Param13", "Param11", "", "Param5",
                                  "", "", "", "Param9"}},
                      LayoutCase{81, kDbLayoutC, kLayoutC}, LayoutCase{82, kDbLayoutC, kLayoutC},
                      LayoutCase{90, kDbLayoutC, kLayoutC}, LayoutCase{84, kDbLayoutE, kLayoutE},
                      LayoutCase{85, kDbLayoutE, kLayoutE}, LayoutCase{86, kDbLayoutE, kLayoutE},
                      LayoutCase{87, kDbLayoutE, kLayoutE}, LayoutCase{88, kDbLayoutE, kLayoutE},
                      LayoutCase{89, kDbLayoutE, kLayoutE}, LayoutCase{92, kDbLayoutE, kLayoutE},
                      LayoutCase{93, kDbLayoutE, kLayoutE}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        return "Action" + std::to_string(info.param.id);
    });

TEST(ActionCatalogueTest, OnlyTheGridLoadCarriesTheLegacyKeys)
{
    // Exactly one action, the grid load, carries the legacy keys; every other action must report
    // false.
    for (const ActionInfo& info : allActions())
        EXPECT_EQ(info.legacyGridKeys, info.id == kActionGridLoadFromDatabase) << info.id;
    // Grid save treats its fields as columns, while Add New Record does not.
    EXPECT_TRUE(findAction(kActionGridSaveToDatabase)->db.fieldsAreColumns);
    EXPECT_FALSE(findAction(kActionAddRecord)->db.fieldsAreColumns);
}

TEST(ActionCatalogueTest, EngineListInStoredOrder)
{
    // Compared as an ordered list, so reordering the names fails as surely as renaming one.
    EXPECT_EQ(dbmsNames(),
              (QStringList{"MS Access", "MS SQL Server", "PostgreSQL", "MySQL", "Oracle"}));
}

// One shadowing check: name becomes the test name, slot and param pick a parameter of that slot,
// and shadowed is the expected answer of slotKeyIsShadowed.
struct ShadowCase
{
    const char* name;
    int action;
    int slot;
    int param;
    bool shadowed;
};

void PrintTo(const ShadowCase& shadow, std::ostream* out)
{
    *out << shadow.name;
}

class SlotShadowTest : public ::testing::TestWithParam<ShadowCase>
{};

TEST_P(SlotShadowTest, KeysTheActionUsesForSomethingElse)
{
    const ShadowCase& c = GetParam();
    // findAction is dereferenced directly, so every action id listed in these cases must exist.
    EXPECT_EQ(slotKeyIsShadowed(*findAction(c.action), c.slot, c.param), c.shadowed);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SlotShadowTest,
    ::testing::Values(
        // General actions keep their whole slot 1.
        ShadowCase{"MessageStartAfterText", kActionDisplayMessage, 1, 5, false},
        ShadowCase{"MessagePrefixText", kActionDisplayMessage, 1, 9, false},
        ShadowCase{"MessageCopyToEnd", kActionDisplayMessage, 1, 10, false},
        // ... except the item "Move a Component" names in Param5.
        ShadowCase{"MoveComponentStartAfter", kActionMoveComponent, 1, 5, true},
        ShadowCase{"MoveComponentCopyToEnd", kActionMoveComponent, 1, 10, false},
        // Item actions name their item with Param5, Param9, Param10.
        ShadowCase{"ButtonCaptionStartAfter", kActionButtonCaption, 1, 5, true},
        ShadowCase{"ButtonCaptionPrefix", kActionButtonCaption, 1, 9, true},
        ShadowCase{"ButtonCaptionCopyToEnd", kActionButtonCaption, 1, 10, true},
        ShadowCase{"ButtonCaptionStopAt", kActionButtonCaption, 1, 7, false},
        ShadowCase{"TextListSecondSlot", kActionTextListChange, 2, 10, false},
        // "Delete Table Record" keeps its port where slot 1 keeps its suffix.
        ShadowCase{"DeleteRecordPort", kActionDeleteRecord, 1, 11, true},
        ShadowCase{"UpdateRecordSuffix", kActionUpdateRecord, 1, 11, false},
        // The value and its source always belong to the slot.
        ShadowCase{"ValueNeverShadowed", kActionButtonCaption, 1, 1, false},
        ShadowCase{"SourceNeverShadowed", kActionButtonCaption, 1, 2, false}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return info.param.name; });

TEST(ActionCatalogueTest, TargetKeysOnlyForItemActions)
{
    for (const ActionInfo& info : allActions()) {
        // Item actions are ids 45 to 93 except 83; the general actions 0 to 30 and the remaining
        // id must not write target keys.
        const bool itemAction = info.id >= 45 && info.id <= 93 && info.id != 83;
        EXPECT_EQ(writesTargetKeys(info.id), itemAction) << info.id;
    }
}

TEST(ActionCatalogueTest, RequirementsAreCheckedItemFirstThenSlotsInOrder)
{
    // Move a Component needs a chosen component and both value slots, which makes it suitable for
    // tracing the order of checks.
    const ActionInfo& move = *findAction(kActionMoveComponent);
    std::set<int> setSlots;
    bool itemChosen = false;
    // firstMissingRequirement gets two callbacks, one saying whether a slot is set and one whether
    // a plain key is chosen; capturing by reference lets each later call see the updated setSlots
    // and itemChosen.
    auto missing = [&] {
        return firstMissingRequirement(
            move, [&](int slot) { return setSlots.count(slot) > 0; },
            [&](const QString& key) { return key == QLatin1String("Param5") && itemChosen; });
    };
    // Worked: with nothing set the component message comes first; after choosing it, slot 1's
    // message; setting only slot 2 still leaves slot 1 missing; once slot 1 is set an empty string
    // means nothing is missing.
    EXPECT_EQ(missing(), QStringLiteral("Please Select A Component."));
    itemChosen = true;
    EXPECT_EQ(missing(), QStringLiteral("Please Set The Component's Left Position."));
    setSlots.insert(2);
    EXPECT_EQ(missing(), QStringLiteral("Please Set The Component's Left Position."));
    setSlots.insert(1);
    EXPECT_EQ(missing(), QString());

    // Optional slots and actions without parameters never stop a step.
    auto nothingSet = [](int) { return false; };
    auto nothingChosen = [](const QString&) { return false; };
    // Update Table Record's only slot has no message in the table, so it is optional; Beep has no
    // slots at all.
    EXPECT_EQ(firstMissingRequirement(*findAction(kActionUpdateRecord), nothingSet, nothingChosen),
              QString());
    EXPECT_EQ(firstMissingRequirement(*findAction(kActionBeep), nothingSet, nothingChosen),
              QString());
    // With nothing set, Email Data reports its first slot, the recipient, not any later one.
    EXPECT_EQ(firstMissingRequirement(*findAction(kActionEmailData), nothingSet, nothingChosen),
              QStringLiteral("Please Set The Recipient's Email Address."));
}

TEST(ActionCatalogueTest, PerItemCategoriesInTheirOwnOrderWithTheirPrefixes)
{
    // One category per offered item kind, in an order of its own.
    const auto& kinds = itemCategoryKinds();
    ASSERT_EQ(kinds.size(), offeredItemKinds().size());
    // Unlike the entries, the categories put Text Box before Text Field and Text Grid late.
    EXPECT_EQ(kinds[5], kItemTextBox);
    EXPECT_EQ(kinds[8], kItemTextField);
    EXPECT_EQ(kinds[18], kItemDataGrid);
    // A kind without a category of its own, such as the panel, gets an empty prefix.
    EXPECT_EQ(itemCategoryPrefix(kItemCalendar), QStringLiteral("Calendar: "));
    EXPECT_EQ(itemCategoryPrefix(kItemFlashPlayer), QStringLiteral("Flash Item: "));
    EXPECT_EQ(itemCategoryPrefix(kItemPanel), QString());
    // Every kind that has a category offers at least one action.
    for (int kind : kinds)
        EXPECT_FALSE(offeredActionsOfKind(kind).empty()) << kind;
    // A Calendar is listed as a date selector among the components to hide, show or move.
    EXPECT_EQ(componentChoiceKinds().size(), 15u);
    EXPECT_EQ(componentChoiceKinds()[9].itemType, kItemCalendar);
    EXPECT_EQ(componentChoiceKinds()[9].prefix, QStringLiteral("Date Selector: "));
}

} // namespace
} // namespace kivo
