/*
 * Tests that the generators build a project from table and user type requests. CreateTable adds an
 * entity with three forms (new record, edit record and view all). It lays out captions and inputs
 * by field type and attaches action steps whose string and integer parameters carry the
 * connection, the table and field-to-input pairs. Depending on each user type's permissions, it
 * also adds a row of label and buttons to that type's overview window and to the main window.
 * DeleteTable, EditTable, field parsing, readable titles, default permissions and text measuring
 * are checked too. Each test starts from a fresh DataFixture, where the project already holds
 * window 0.
 */
#include "DataTestSupport.h"

#include "database/FormBuilder.h"
#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"

#include <QGuiApplication>

using namespace kivo;
using namespace kivo::test;

namespace {

// One row for each type word that qualifies. Each word gets a different input kind or size in the
// layout checked below.
const std::vector<TFieldRow> kFiveTypes{{"title", "String"},
                                        {"notes", "Text"},
                                        {"count", "Integer"},
                                        {"price", "Real"},
                                        {"due", "Date"}};

// The three readers use value(), which returns 0 or an empty string for a missing key. An expected
// 0 or empty value therefore also passes when the step lacks the key.
int actionId(const TKivoAction& step)
{
    return step.ParamsI.value(QStringLiteral("ActionID"));
}
QString text(const TKivoAction& step, const char* key)
{
    return step.ParamsS.value(QString::fromLatin1(key));
}
int number(const TKivoAction& step, const char* key)
{
    return step.ParamsI.value(QString::fromLatin1(key));
}

class TableGeneratorTest : public DataFixture
{};

TEST_F(TableGeneratorTest, FiveFieldTypesStackTheNewRecordInputs)
{
    // CreateTable returns the index of the new entity in ArrEntities.
    const int table = CreateTable(context, accessTable("tblThings", kFiveTypes));
    const TEntity& entity = project.ArrEntities[size_t(table)];
    // Window 0 already exists, so the three forms take indexes 1, 2 and 3.
    ASSERT_EQ(entity.NRFIndex, 1);
    ASSERT_EQ(entity.ERFIndex, 2);
    ASSERT_EQ(entity.VAFIndex, 3);

    // Rows are 40 apart, except that the 100-high text box pushes the next row 110 down (90 to
    // 200). Within this form, Real fields use a 21-high text field, and the date selector has font
    // size 0.
    const struct
    {
        const char* input;
        int kind, y, width, height, font;
    } expected[] = {{"title_db", kItemTextField, 50, 200, 25, 8},
                    {"notes_db", kItemTextBox, 90, 200, 100, 8},
                    {"count_db", kItemNumberSelector, 200, 100, 25, 8},
                    {"price_db", kItemTextField, 240, 200, 21, 8},
                    {"due_db", kItemDateSelector, 280, 100, 25, 0}};
    for (const auto& row : expected) {
        const TItem* input = item(1, QString::fromLatin1(row.input));
        ASSERT_NE(input, nullptr) << row.input;
        EXPECT_EQ(input->ItemType, row.kind) << row.input;
        EXPECT_EQ(input->X, 160);
        EXPECT_EQ(input->Y, row.y) << row.input;
        EXPECT_EQ(input->Width, row.width) << row.input;
        EXPECT_EQ(input->Height, row.height) << row.input;
        EXPECT_EQ(input->Font.Size, row.font) << row.input;
        EXPECT_EQ(input->ParentName, QStringLiteral("Panel10"));
        EXPECT_EQ(input->PackageName, QStringLiteral("dclstd190.bpl"));
    }
    // Title "Item1", then caption and input per field, then the save button.
    const TWindow& form = window(1);
    EXPECT_EQ(form.Title, QStringLiteral("Add New Record"));
    EXPECT_EQ(form.Name, QStringLiteral("Window1"));
    // 12 items = the heading, five captions, five inputs and the save button.
    ASSERT_EQ(form.ArrItems.size(), 12u);
    const TItem& heading = form.ArrItems[0];
    EXPECT_EQ(heading.Name, QStringLiteral("Item1"));
    EXPECT_EQ(heading.Caption, QStringLiteral("New Things Record"));
    // The heading drops the "tbl" prefix. "New Things Record" has 17 characters, so the
    // seven-per-character measure gives 119.
    EXPECT_EQ(heading.Width, 7 * 17);
    EXPECT_EQ(heading.Height, 13);
    const TItem& caption = form.ArrItems[3];
    EXPECT_EQ(caption.Caption, QStringLiteral("Notes:"));
    // The item at index 3 is named Item3: heading Item1, then the title caption, then the notes
    // caption. The numbering skips the inputs named after fields with "_db".
    EXPECT_EQ(caption.Name, QStringLiteral("Item3"));
    EXPECT_EQ(caption.Y, 90);
    const TItem& save = form.ArrItems.back();
    EXPECT_EQ(save.Caption, QStringLiteral("Save"));
    EXPECT_EQ(save.X, 20);
    // The save button sits 50 below the last row (280 + 50), and the form is 80 taller than the
    // button's y (330 + 80 = 410).
    EXPECT_EQ(save.Y, 330);
    EXPECT_EQ(save.Width, 80);
    EXPECT_EQ(form.Height, 410);
    EXPECT_EQ(window(2).Height, 410);
    EXPECT_EQ(window(2).Title, QStringLiteral("Edit Record"));
    // The edit form sizes inputs differently from the new record form: the Integer input is 21
    // high here, not 25, and the date font is 8, not 0.
    EXPECT_EQ(item(2, "count_db")->Height, 21);
    EXPECT_EQ(item(2, "due_db")->Font.Size, 8);
    EXPECT_EQ(window(3).Height, 390);
    EXPECT_EQ(window(3).Title, QStringLiteral("View All: Things"));
    // The designer is left on the last form made, the view-all window.
    EXPECT_EQ(state.CurrentWindow, 3);
}

TEST_F(TableGeneratorTest, NewRecordSaveStepsCarryEveryKey)
{
    CreateTable(context, accessTable("tblThings", {{"title", "String"}, {"count", "Integer"}}));
    const TItem& save = window(1).ArrItems.back();
    // ActionCount is compared as the highest step index, so 1 means two steps: Actions[0] and
    // Actions[1] are read below.
    ASSERT_EQ(save.ActionCount(), 1);
    const TKivoAction& add = save.Actions[0];
    EXPECT_EQ(actionId(add), kActionAddRecord);
    EXPECT_EQ(number(add, "EventID"), 12);
    EXPECT_EQ(text(add, "Caption"), QStringLiteral("Add New Record To Table"));
    EXPECT_EQ(text(add, "Param13"), QStringLiteral("/data/shop.mdb"));
    EXPECT_EQ(text(add, "Param3"), QStringLiteral("tblThings"));
    EXPECT_EQ(number(add, "Param2"), 0);
    EXPECT_EQ(number(add, "Param10"), 0);
    EXPECT_EQ(text(add, "Param11"), QStringLiteral("5432"));
    // Connection parameters go as key=value pairs, each followed by "||||". The blank-key pair
    // from accessTable is absent.
    EXPECT_EQ(text(add, "Param5"), QStringLiteral("mode=rw||||"));
    // Each field is paired with its input, qualified by the window name, in field order, with a
    // trailing "||||".
    EXPECT_EQ(text(add, "Param9"),
              QStringLiteral("title=Window1.title_db||||count=Window1.count_db||||"));
    EXPECT_EQ(text(add, "Param1"), QStringLiteral("shop"));
    const TKivoAction& hide = save.Actions[1];
    EXPECT_EQ(actionId(hide), kActionHideWindow);
    EXPECT_EQ(text(hide, "Caption"), QStringLiteral("Hide a Window"));
    EXPECT_EQ(text(hide, "Param1"), QStringLiteral("Window1"));
    // Each step gets its own UniqueID.
    EXPECT_NE(number(add, "UniqueID"), number(hide, "UniqueID"));
}

TEST_F(TableGeneratorTest, ChangeRecordAndViewAllStepsNameTheGridAndTheInputs)
{
    // "title" is passed as the primary key, and it reappears below as Param11b of the update and
    // delete steps and as the grid's Location.
    CreateTable(context, accessTable("tblThings", kFiveTypes, "title"));
    const TItem& save = window(2).ArrItems.back();
    ASSERT_EQ(save.ActionCount(), 2);
    // Every field is saved in one update of the record the grid's selected row names, so a
    // changed key or a refused value never leaves the record half changed.
    const TKivoAction& update = save.Actions[0];
    EXPECT_EQ(actionId(update), kActionUpdateRecord);
    // The update takes its record key from the grid component on the view-all window (Param2 says
    // the source is a component).
    EXPECT_EQ(text(update, "Param1"), QStringLiteral("Window3.tblThings_db"));
    EXPECT_EQ(number(update, "Param2"), int(kSourceComponent));
    EXPECT_EQ(text(update, "Param13b"), QStringLiteral("/data/shop.mdb"));
    EXPECT_EQ(text(update, "Param3b"), QStringLiteral("tblThings"));
    EXPECT_EQ(number(update, "Param2b"), 0);
    EXPECT_EQ(text(update, "Param11b"), QStringLiteral("title"));
    EXPECT_EQ(text(update, "Param1b"), QStringLiteral("5432"));
    EXPECT_EQ(text(update, "Param5b"), QStringLiteral("mode=rw||||"));
    EXPECT_EQ(text(update, "Param9b"),
              QStringLiteral("title=Window2.title_db||||notes=Window2.notes_db||||"
                             "count=Window2.count_db||||price=Window2.price_db||||"
                             "due=Window2.due_db||||"));
    const TKivoAction& reload = save.Actions.back();
    // The hide step comes second to last, so the form closes before the grid reloads.
    EXPECT_EQ(actionId(save.Actions[save.Actions.size() - 2]), kActionHideWindow);
    EXPECT_EQ(actionId(reload), kActionDBGridLoadTable);
    EXPECT_EQ(text(reload, "Caption"), QStringLiteral("Load A Database Table Into The DB Grid"));
    // Param10 is the index of the window holding the grid, here view-all window 3.
    EXPECT_EQ(number(reload, "Param10"), 3);
    EXPECT_EQ(text(reload, "Param5"), QStringLiteral("tblThings_db"));
    EXPECT_EQ(text(reload, "Param11b"), QStringLiteral("5432"));
    // Each field goes into the column of its readable title.
    EXPECT_EQ(text(reload, "Param9b"),
              QStringLiteral("title=Title||||notes=Notes||||count=Count||||price=Price||||"
                             "due=Due||||"));

    const TItem* grid = item(3, "tblThings_db");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ItemType, kItemDBGrid);
    // Column titles are the readable names of the fields, joined with "||||".
    EXPECT_EQ(grid->Caption, QStringLiteral("Title||||Notes||||Count||||Price||||Due||||"));
    EXPECT_EQ(grid->Location, QStringLiteral("title"));
    const TItem* edit = item(3, "tblThings_es");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->ActionCount(), 5);
    // One load step per field, in field order. With ActionCount 5, a sixth step follows at
    // Actions[5], and it names the edit form Window2.
    const int loadIds[] = {86, 84, 88, 86, 92};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(actionId(edit->Actions[size_t(i)]), loadIds[i]);
    EXPECT_EQ(text(edit->Actions[2], "Caption"),
              QStringLiteral("Load Text To This Number Field From A Database"));
    EXPECT_EQ(text(edit->Actions[5], "Param1"), QStringLiteral("Window2"));
    const TItem* remove = item(3, "tblThings_ds");
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->ActionCount(), 1);
    EXPECT_EQ(actionId(remove->Actions[0]), kActionDeleteRecord);
    EXPECT_EQ(text(remove->Actions[0], "Param11b"), QStringLiteral("title"));
    EXPECT_EQ(text(remove->Actions[0], "Param1b"), QStringLiteral("Window3.tblThings_db"));
    // The key of the record to delete is the grid's value: slot 1 reads it from the grid.
    EXPECT_EQ(text(remove->Actions[0], "Param1"), QStringLiteral("Window3.tblThings_db"));
    EXPECT_EQ(number(remove->Actions[0], "Param2"), int(kSourceComponent));
    EXPECT_EQ(text(remove->Actions[0], "Param11"), QStringLiteral("5432"));
    // With ActionCount 1, the delete button has a second step, and it targets the grid's window 3.
    EXPECT_EQ(number(remove->Actions[1], "Param10"), 3);
    // Deleting asks first.
    EXPECT_EQ(text(remove->Actions[0], "Param7b"),
              QStringLiteral("Delete the selected Things record?"));
}

TEST_F(TableGeneratorTest, GridColumnsAreTitledInWordsAndEveryLoadPutsTheFieldsUnderThem)
{
    CreateUserType(context, userType("Member"));
    TTableRequest request = accessTable("contacts", {{"first_name", "String"},
                                                     {"EmailAddress", "String"},
                                                     {"email_address", "String"},
                                                     {"Email address", "String"},
                                                     {"customerID", "Integer"}});
    request.Permissions = {TPermissions{true, true, true, true}};
    CreateTable(context, request);
    // Titles clash as follows: "EmailAddress" reads "Email address"; "email_address" would read
    // the same, so it keeps its own name. "Email address" finds both its reading and its own name
    // taken, so it becomes "Email address 2".
    const TEntity& table = project.ArrEntities[0];
    // Fields that read alike keep apart: the second keeps its own name as its title, the third,
    // whose own name is taken too, gets a number.
    EXPECT_EQ(item(table.VAFIndex, "contacts_db")->Caption,
              QStringLiteral("First name||||Email address||||email_address||||Email address "
                             "2||||Customer ID||||"));
    const QString pairs = QStringLiteral("first_name=First name||||EmailAddress=Email "
                                         "address||||email_address=email_address||||Email "
                                         "address=Email address 2||||customerID=Customer ID||||");
    // The loads of the grid: after a change, and from the overview's and the main window's
    // View All Records buttons.
    const TItem& change = window(table.ERFIndex).ArrItems.back();
    EXPECT_EQ(text(change.Actions.back(), "Param9b"), pairs);
    // The same pairs must reach the grid from the overview window of the user type and from main
    // window 0.
    for (const int windowIndex : {project.ArrUserTypes[0].OFIndex, 0}) {
        const TItem* view = item(windowIndex, "contacts_vr");
        ASSERT_NE(view, nullptr) << windowIndex;
        EXPECT_EQ(actionId(view->Actions[0]), kActionDBGridLoadTable);
        EXPECT_EQ(text(view->Actions[0], "Param9b"), pairs) << windowIndex;
    }
}

TEST_F(TableGeneratorTest, TableWithoutQualifyingFieldsStillGetsWorkingForms)
{
    // Neither row qualifies: the type word must match exactly, so "string" fails, and an empty
    // type fails. The table ends with no fields.
    CreateTable(context, accessTable("tblEmpty", {{"name", "string"}, {"other", ""}}));
    // FieldCount is -1 when there are no fields, the highest index of an empty list.
    ASSERT_EQ(project.ArrEntities[0].FieldCount(), -1);
    const TItem& save = window(1).ArrItems.back();
    EXPECT_EQ(save.X, 20);
    // With no rows, the save button sits at y 60 and the form is 60 + 80 = 140 high.
    EXPECT_EQ(save.Y, 60);
    EXPECT_EQ(window(1).Height, 140);
    EXPECT_EQ(text(save.Actions[0], "Param9"), QString());
    const TItem& change = window(2).ArrItems.back();
    // With no fields, the edit form's save has no update step: Actions[0] hides the form and
    // Actions[1] reloads the grid.
    ASSERT_EQ(change.ActionCount(), 1);
    EXPECT_EQ(actionId(change.Actions[0]), kActionHideWindow);
    EXPECT_EQ(actionId(change.Actions[1]), kActionDBGridLoadTable);
}

// The parameter is the Dbms value, 0 to 4, set on the request.
class ConnectionTargetTest : public DataFixture, public testing::WithParamInterface<int>
{};

// Every step names the file (MS Access) or the server in its location key and the database in
// its database key, where the program that runs it reads them.
TEST_P(ConnectionTargetTest, StepsCarryTheLocationAndTheDatabaseInTheirOwnKeys)
{
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Connection.Dbms = GetParam();
    request.Connection.Location = QStringLiteral("where-it-lives");
    CreateUserType(context, userType("Guest"));
    // Read and Write are granted to the single user type, so a view button exists on the main
    // window.
    request.Permissions = {{true, true, false, false}};
    CreateTable(context, request);
    const TEntity& table = project.ArrEntities[0];
    const QString location = QStringLiteral("where-it-lives");
    const QString database = QStringLiteral("shop");
    const TKivoAction& add = window(table.NRFIndex).ArrItems.back().Actions[0];
    // Different step kinds keep the location and database under different keys. The add step uses
    // Param13 and Param1, the update and delete steps use Param13b and Param15b, and the grid
    // loads use Param13b and Param1b.
    EXPECT_EQ(text(add, "Param13"), location);
    EXPECT_EQ(text(add, "Param1"), database);
    EXPECT_EQ(number(add, "Param2"), GetParam());
    const TKivoAction& save = window(table.ERFIndex).ArrItems.back().Actions[0];
    EXPECT_EQ(text(save, "Param13b"), location);
    EXPECT_EQ(text(save, "Param15b"), database);
    const TKivoAction& reload = window(table.ERFIndex).ArrItems.back().Actions.back();
    EXPECT_EQ(text(reload, "Param13b"), location);
    EXPECT_EQ(text(reload, "Param1b"), database);
    const TItem* remove = item(table.VAFIndex, "tblThings_ds");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(text(remove->Actions[0], "Param13b"), location);
    EXPECT_EQ(text(remove->Actions[0], "Param15b"), database);
    // The main window's "View All Records" loads the grid from the same place.
    const TItem* view = item(0, "tblThings_vr");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view->Actions[0], "Param13b"), location);
    EXPECT_EQ(text(view->Actions[0], "Param1b"), database);
}

INSTANTIATE_TEST_SUITE_P(
    Dbms, ConnectionTargetTest, testing::Range(0, 5), [](const testing::TestParamInfo<int>& info) {
        // Spaces are removed from the engine name because gtest test names may hold only letters,
        // digits and underscores.
        return QString(dbmsNames()[info.param]).remove(QLatin1Char(' ')).toStdString();
    });

// granted is the permission entry for the one user type. label, view and add say whether the
// label, the View All button and the Add New Record button should appear.
struct RowCase
{
    const char* name;
    TPermissions granted;
    bool label, view, add;
};

// Prints only the case name, so failures name the case instead of dumping the struct.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class OverviewRowTest : public DataFixture, public testing::WithParamInterface<RowCase>
{};

TEST_P(OverviewRowTest, PermissionsDecideTheRow)
{
    CreateUserType(context, userType("Member"));
    const int overview = project.ArrUserTypes[0].OFIndex;
    const int heightBefore = window(overview).Height;
    const int mainHeightBefore = window(0).Height;
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Permissions = {GetParam().granted};
    CreateTable(context, request);

    // From the cases: the label appears with Read or Write, the view button with Read, and the add
    // button with Write. Update or Delete alone gives no row.
    EXPECT_EQ(item(overview, "tblThings_l1") != nullptr, GetParam().label);
    EXPECT_EQ(item(overview, "tblThings_vr") != nullptr, GetParam().view);
    EXPECT_EQ(item(overview, "tblThings_ds") != nullptr, GetParam().add);
    EXPECT_EQ(item(0, "tblThings_l1") != nullptr, GetParam().label);
    if (!GetParam().label) {
        EXPECT_EQ(window(overview).Height, heightBefore);
        EXPECT_EQ(window(0).Height, mainHeightBefore);
        return;
    }
    // On the overview, the row takes the place 40 above the old bottom, and the window grows by 40
    // (y + 80). On the main window, the row starts 10 below the old height, its label 5 lower
    // still, and the window grows by 90.
    const int y = heightBefore - 40;
    EXPECT_EQ(item(overview, "tblThings_l1")->Y, y);
    EXPECT_EQ(item(overview, "tblThings_l1")->X, 30);
    EXPECT_EQ(item(overview, "tblThings_l1")->Caption, QStringLiteral("Things:"));
    EXPECT_EQ(window(overview).Height, y + 80);
    const int mainY = mainHeightBefore + 10;
    EXPECT_EQ(item(0, "tblThings_l1")->Y, mainY + 5);
    EXPECT_EQ(window(0).Height, mainY + 80);
    if (GetParam().view) {
        const TItem* view = item(overview, "tblThings_vr");
        // The button sizes differ per window: View All is 125 wide at x 130 on the overview but
        // 100 wide on the main window, and Add sits at x 280 on the overview and x 240 on the main
        // window.
        EXPECT_EQ(view->X, 130);
        EXPECT_EQ(view->Width, 125);
        ASSERT_EQ(view->ActionCount(), 1);
        EXPECT_EQ(actionId(view->Actions[0]), kActionDBGridLoadTable);
        EXPECT_EQ(number(view->Actions[0], "Param10"), project.ArrEntities[0].VAFIndex);
        // The second step shows the view-all window, after the grid has been loaded.
        EXPECT_EQ(text(view->Actions[1], "Param1"), window(project.ArrEntities[0].VAFIndex).Name);
        EXPECT_EQ(item(0, "tblThings_vr")->Width, 100);
    }
    if (GetParam().add) {
        const TItem* add = item(overview, "tblThings_ds");
        EXPECT_EQ(add->X, 280);
        EXPECT_EQ(add->Caption, QStringLiteral("Add New Record"));
        // The New Record form opens empty: its input is cleared, then the form is shown.
        ASSERT_EQ(add->ActionCount(), 1);
        EXPECT_EQ(actionId(add->Actions[0]), kActionTextFieldText);
        EXPECT_EQ(text(add->Actions[0], "Param5"), QStringLiteral("title_db"));
        // Param10 points the clearing step at the new record form, where title_db lives, and
        // Param1 is the empty text it sets.
        EXPECT_EQ(number(add->Actions[0], "Param10"), project.ArrEntities[0].NRFIndex);
        EXPECT_EQ(text(add->Actions[0], "Param1"), QString());
        EXPECT_EQ(actionId(add->Actions[1]), kActionShowWindow);
        EXPECT_EQ(text(add->Actions[1], "Param1"), window(project.ArrEntities[0].NRFIndex).Name);
        EXPECT_EQ(item(0, "tblThings_ds")->X, 240);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Permissions, OverviewRowTest,
    testing::Values(RowCase{"ReadAndWrite", {true, true, false, false}, true, true, true},
                    RowCase{"ReadOnly", {true, false, false, false}, true, true, false},
                    RowCase{"WriteOnly", {false, true, false, false}, true, false, true},
                    RowCase{"OnlyUpdateAndDelete", {false, false, true, true}, false, false, false},
                    RowCase{"Nothing", {}, false, false, false}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Both buttons are named tblThings_ds. item() searches one window, so the lookups do not collide.
TEST_F(TableGeneratorTest, AddNewRecordAndDeleteSelectedShareANameOnDifferentWindows)
{
    CreateUserType(context, userType("Member"));
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Permissions = {{true, true, true, true}};
    CreateTable(context, request);
    const TEntity& table = project.ArrEntities[0];
    EXPECT_EQ(item(project.ArrUserTypes[0].OFIndex, "tblThings_ds")->Caption,
              QStringLiteral("Add New Record"));
    EXPECT_EQ(item(table.VAFIndex, "tblThings_ds")->Caption, QStringLiteral("Delete Selected"));
}

TEST_F(TableGeneratorTest, DeletingATableTakesItsRowsButKeepsItsForms)
{
    CreateUserType(context, userType("Member"));
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Permissions = {{true, true, true, true}};
    CreateTable(context, request);
    request.Name = QStringLiteral("tblOther");
    CreateTable(context, request);
    const int overview = project.ArrUserTypes[0].OFIndex;
    const int windows = project.WindowCount();
    // The index is read before deleting. It stays valid because the window count does not change.
    const int viewAll = project.ArrEntities[0].VAFIndex;

    DeleteTable(project, 0);
    // Entities() counts like ActionCount: 0 means one entity is left, and it is tblOther, moved to
    // index 0.
    ASSERT_EQ(project.Entities(), 0);
    EXPECT_EQ(project.ArrEntities[0].Name, QStringLiteral("tblOther"));
    EXPECT_EQ(project.WindowCount(), windows);
    // The table's row is gone from both the overview and the main window, while the other table's
    // row remains.
    for (const char* name : {"tblThings_l1", "tblThings_vr", "tblThings_ds"}) {
        EXPECT_EQ(item(overview, name), nullptr) << name;
        EXPECT_EQ(item(0, name), nullptr) << name;
    }
    EXPECT_NE(item(overview, "tblOther_vr"), nullptr);
    // The forms still hold their items and steps.
    ASSERT_NE(item(viewAll, "tblThings_ds"), nullptr);
    EXPECT_EQ(item(viewAll, "tblThings_ds")->ActionCount(), 1);
}

TEST_F(TableGeneratorTest, EditingATableChangesNoForm)
{
    CreateTable(context, accessTable("tblThings", {{"title", "String"}}));
    // The windows are copied before the edit, to compare item counts afterwards.
    const std::vector<TWindow> before = project.ArrWindows;
    TTableRequest edited = accessTable("tblRenamed", {{"a", "Integer"}, {"b", "Date"}});
    EditTable(project, 0, edited);
    EXPECT_EQ(project.ArrEntities[0].Name, QStringLiteral("tblRenamed"));
    // FieldCount 1 means two fields, "a" and "b", with b at index 1.
    ASSERT_EQ(project.ArrEntities[0].FieldCount(), 1);
    EXPECT_EQ(project.ArrEntities[0].ArrFields[1].FieldType, QStringLiteral("Date"));
    ASSERT_EQ(project.ArrWindows.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(project.ArrWindows[i].ArrItems.size(), before[i].ArrItems.size());
}

TEST(TableFieldsTest, RowsQualifyByTheirTypeWordAndNamesStayUnique)
{
    // Names are trimmed and must be non-empty. The type word is trimmed and must match exactly, so
    // "string" and "" fail. A name equal to an earlier one apart from case is dropped, so "NAME"
    // goes. Three rows remain, including names with a space and a quote.
    const auto fields = tableFieldsFromRows({{" name ", "String"},
                                             {"lower", "string"},
                                             {"untyped", ""},
                                             {"", "Integer"},
                                             {"NAME", "Text"},
                                             {"with space", " Real "},
                                             {"quo\"te", "Date"}});
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Name, QStringLiteral("name"));
    EXPECT_EQ(fields[1].Name, QStringLiteral("with space"));
    EXPECT_EQ(fields[1].FieldType, QStringLiteral("Real"));
    EXPECT_EQ(fields[2].Name, QStringLiteral("quo\"te"));
}

TEST_F(TableGeneratorTest, OddNamesGiveConsistentForms)
{
    // The second "first name" is dropped as a duplicate, so one "first name_db" input remains.
    // Spaces and quotes go into item names unchanged.
    CreateTable(context, accessTable("my \"table\"", {{"first name", "String"},
                                                      {"first name", "Integer"},
                                                      {"it's", "Text"}}));
    const TWindow& form = window(1);
    EXPECT_NE(item(1, "first name_db"), nullptr);
    EXPECT_NE(item(1, "it's_db"), nullptr);
    QStringList names;
    // No two items on the form share a name.
    for (const TItem& each : form.ArrItems) {
        EXPECT_FALSE(names.contains(each.Name)) << each.Name.toStdString();
        names << each.Name;
    }
    EXPECT_EQ(text(window(1).ArrItems.back().Actions[0], "Param9"),
              QStringLiteral("first name=Window1.first name_db||||it's=Window1.it's_db||||"));
}

TEST_F(TableGeneratorTest, StoredFormIndexesOutOfRangeAreSkipped)
{
    CreateUserType(context, userType("Member"));
    // 99 is past the last window, and -1 below is before the first. The calls must pass over these
    // windows without indexing them.
    project.ArrUserTypes[0].OFIndex = 99;
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Permissions = {{true, true, true, true}};
    CreateTable(context, request);
    EXPECT_NE(item(0, "tblThings_vr"), nullptr);
    project.ArrEntities[0].VAFIndex = -1;
    addTableRows(context, 0);
    DeleteTable(project, 0);
    // -1 means no entities remain.
    EXPECT_EQ(project.Entities(), -1);
}

TEST(NewTablePermissionsTest, TheGuestOfAProjectWithSignInGetsNothingEveryoneElseEverything)
{
    const TPermissions all{true, true, true, true};
    const auto typed = [](const char* name, const char* password) {
        TUserType type;
        type.Name = QString::fromLatin1(name);
        type.PasswordField = QString::fromLatin1(password);
        return type;
    };
    // Per case: the user types in order and the permissions expected for each. Only the first type
    // is restricted, and only when it has no password field while a later type has a non-blank
    // one. "  " counts as blank.
    const struct
    {
        const char* name;
        std::vector<TUserType> types;
        std::vector<TPermissions> expected;
    } cases[] = {
        {"no user types", {}, {}},
        {"only a guest", {typed("Guest", "")}, {all}},
        {"user types without sign-in", {typed("Guest", ""), typed("Staff", "")}, {all, all}},
        {"guest and accounts",
         {typed("Guest", ""), typed("Members", "password"), typed("Staff", "")},
         {TPermissions{}, all, all}},
        {"a blank password field is none", {typed("Guest", ""), typed("Staff", "  ")}, {all, all}},
        // Without a guest in front there is no record row before the login to keep closed.
        {"accounts first", {typed("Members", "pass"), typed("Staff", "")}, {all, all}},
    };
    for (const auto& each : cases) {
        TProject project;
        project.ArrUserTypes = each.types;
        const std::vector<TPermissions> given = newTablePermissions(project);
        ASSERT_EQ(given.size(), each.expected.size()) << each.name;
        for (size_t i = 0; i < given.size(); ++i) {
            EXPECT_EQ(given[i].Read, each.expected[i].Read) << each.name << ' ' << i;
            EXPECT_EQ(given[i].Write, each.expected[i].Write) << each.name << ' ' << i;
            EXPECT_EQ(given[i].Update, each.expected[i].Update) << each.name << ' ' << i;
            EXPECT_EQ(given[i].Delete, each.expected[i].Delete) << each.name << ' ' << i;
        }
    }
}

TEST(ReadableNameTest, NamesBecomeWordsAPersonReads)
{
    // Cases: underscores become spaces; camel case splits with later words lowercased; "ID" stays
    // upper case; "tbl" is dropped only before a capital or an underscore ("tblusers" and "tbl"
    // keep it); ends are trimmed; the first letter is capitalised; "__" and "" are unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"first_name", "First name"},
        {"tblAdmin", "Admin"},
        {"tblProducts", "Products"},
        {"tbl_users", "Users"},
        {"EmailAddress", "Email address"},
        {"customerID", "Customer ID"},
        {"ID", "ID"},
        {"phone", "Phone"},
        {" Phone number ", "Phone number"},
        {"table", "Table"},
        {"tblusers", "Tblusers"},
        {"tbl", "Tbl"},
        {"__", "__"},
        {"", ""},
    };
    for (const auto& [name, words] : cases)
        EXPECT_EQ(readableName(QString::fromUtf8(name)), QString::fromUtf8(words)) << name;
}

TEST(BuilderTextWidthTest, MeasuresInTheWindowFontWhenAFontSystemIsThere)
{
    // With no QGuiApplication yet, only a positive estimate is required.
    const int estimate = builderTextWidth(QStringLiteral("Username:"), 8);
    EXPECT_GT(estimate, 0);
    int argc = 1;
    char name[] = "test_database";
    char* argv[] = {name, nullptr};
    // From here on, fonts are available until the application object leaves scope at the end of
    // the test.
    QGuiApplication application(argc, argv);
    const int measured = builderTextWidth(QStringLiteral("Username:"), 8);
    EXPECT_GT(measured, 20);
    EXPECT_LT(measured, 120);
    // A longer caption must measure wider.
    EXPECT_GT(builderTextWidth(QStringLiteral("Username: and more"), 8), measured);
}

} // namespace

namespace {

class MissingEntryTest : public DataFixture
{};

TEST_F(MissingEntryTest, WithoutUserTypesATableAddsNoRowAnywhere)
{
    const int heightBefore = window(0).Height;
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    // One entry is given, but there are no user types to receive it.
    request.Permissions = {{true, true, true, true}}; // more entries than user types
    CreateTable(context, request);
    // ArrUsers stays empty and the main window gains no row, because entries follow the user
    // types, not the request.
    EXPECT_TRUE(project.ArrEntities[0].ArrUsers.empty());
    EXPECT_EQ(item(0, "tblThings_l1"), nullptr);
    EXPECT_EQ(window(0).Height, heightBefore);
}

TEST_F(MissingEntryTest, AMissingEntryGrantsNothingAndEditingFillsIt)
{
    CreateUserType(context, userType("First"));
    CreateUserType(context, userType("Second"));
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    // The second user type has no entry in the request, so it is granted nothing and gets no label
    // on its overview.
    request.Permissions = {{true, false, false, false}}; // nothing said about "Second"
    CreateTable(context, request);
    EXPECT_NE(item(project.ArrUserTypes[0].OFIndex, "tblThings_vr"), nullptr);
    EXPECT_EQ(item(project.ArrUserTypes[1].OFIndex, "tblThings_l1"), nullptr);
    // ArrUsers still has one entry per user type; the missing one is filled with no rights.
    ASSERT_EQ(project.ArrEntities[0].ArrUsers.size(), 2u);
    EXPECT_FALSE(project.ArrEntities[0].ArrUsers[1].Read);

    // Editing with no entries resets every user type's rights, so the first type loses the Read it
    // had.
    request.Permissions = {};
    EditTable(project, 0, request);
    ASSERT_EQ(project.ArrEntities[0].ArrUsers.size(), 2u);
    EXPECT_FALSE(project.ArrEntities[0].ArrUsers[0].Read);
}

TEST_F(MissingEntryTest, AUserTypeNamedLikeATableKeepsItsOwnItems)
{
    TItem panel;
    panel.Name = QStringLiteral("login_panel");
    panel.ItemType = kItemPanel;
    // A panel that no generator made, to check that deletions leave it alone.
    project.ArrWindows[0].ArrItems.push_back(panel);
    CreateUserType(context, userType("Guest"));
    TTableRequest request = accessTable("tblSame", {{"title", "String"}});
    request.Permissions = {{true, true, true, true}};
    CreateTable(context, request);
    TUserTypeRequest same = userType("tblSame", {{"title", "String"}});
    // With OfferRegisterButton, the user type puts a button named "<type>_reg" on the main window,
    // here tblSame_reg.
    same.OfferRegisterButton = true;
    CreateUserType(context, same);
    EXPECT_NE(item(0, "tblSame_reg"), nullptr);
    // Deleting the table removes its own row items but not the register button of the user type
    // that shares its name.
    DeleteTable(project, 0);
    EXPECT_EQ(item(0, "tblSame_vr"), nullptr);
    EXPECT_NE(item(0, "tblSame_reg"), nullptr);
    // The user type is at index 1, after Guest. Deleting it removes its button and leaves the
    // unrelated panel.
    DeleteUserType(project, 1);
    EXPECT_EQ(item(0, "tblSame_reg"), nullptr);
    EXPECT_NE(item(0, "login_panel"), nullptr);
}

} // namespace
