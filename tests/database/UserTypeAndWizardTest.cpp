/*
 * Exercises the generators that turn user-type, table and wizard requests into windows, items and
 * action steps inside a shared project, then reads back the resulting layout and step parameters.
 * Most tests run on DataFixture, whose project, context, state, window() and item() they use to
 * create, inspect and delete parts. The count accessors read here (FieldCount, ActionCount,
 * UserTypes, Entities) behave as last valid index: a count of 3 goes with reading ArrFields[3].
 * The wizard tests cover page navigation, validation messages, the finished sample application and
 * the shipped sample database copied into a fresh file. The window-index tests check how indexes
 * held by user types, tables and steps move after a window is deleted.
 */
#include "DataTestSupport.h"

#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "database/WindowIndexes.h"
#include "database/WizardResult.h"
#include "designer/TypingFilter.h"
#include "designer/WindowList.h"
#include "functions/ActionCatalogue.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

// Shortens the lookup of a step's string parameter by its Latin-1 key; number() below does the
// same for the integer parameters.
QString text(const TKivoAction& step, const char* key)
{
    return step.ParamsS.value(QString::fromLatin1(key));
}
int number(const TKivoAction& step, const char* key)
{
    return step.ParamsI.value(QString::fromLatin1(key));
}

class UserTypeGeneratorTest : public DataFixture
{};

TEST_F(UserTypeGeneratorTest, SignUpAndOverviewForms)
{
    // The blank-named fifth row is dropped while the row with a blank type is kept. That leaves
    // four fields, so FieldCount() reports 3 and ArrFields[3] is "untyped".
    TUserTypeRequest request = userType("tblMember", {{"login", "String"},
                                                      {"bio", "Text"},
                                                      {"age", "Integer"},
                                                      {"untyped", " "},
                                                      {"  ", "String"}});
    request.UsernameField = QStringLiteral("login");
    request.PasswordField = QStringLiteral("pass");
    // CreateUserType returns the new user type's position in ArrUserTypes, which indexes the
    // reference below.
    const int position = CreateUserType(context, request);
    const TUserType& member = project.ArrUserTypes[size_t(position)];
    ASSERT_EQ(member.FieldCount(), 3);
    EXPECT_EQ(member.ArrFields[3].Name, QStringLiteral("untyped"));
    // The sign-up form lands at window 1 and the overview at window 2, while the sign-in index
    // stays 0, the main window. The change-password index is also 0 here.
    EXPECT_EQ(member.SUFIndex, 1);
    EXPECT_EQ(member.OFIndex, 2);
    EXPECT_EQ(member.SIFIndex, 0);
    EXPECT_EQ(member.CPFIndex, 0);

    const TWindow& signUp = window(1);
    EXPECT_EQ(signUp.Title, QStringLiteral("New Member User"));
    // Rows start at Y 50. The String row is 40 apart from the next one, but the Text box takes
    // more room: age sits 110 below bio.
    EXPECT_EQ(item(1, "login_db")->Y, 50);
    EXPECT_EQ(item(1, "login_db")->Height, 25);
    EXPECT_EQ(item(1, "login_db")->Font.Size, 0);
    EXPECT_EQ(item(1, "bio_db")->Y, 90);
    EXPECT_EQ(item(1, "age_db")->Y, 200);
    // A field of no known type still gets something to type into.
    EXPECT_EQ(item(1, "untyped_db")->ItemType, kItemTextField);
    const TItem& button = signUp.ArrItems.back();
    EXPECT_EQ(button.Caption, QStringLiteral("Sign Up"));
    // The window's height of 370 is 80 past the button's Y of 290.
    EXPECT_EQ(button.Y, 290);
    EXPECT_EQ(signUp.Height, 370);
    // ActionCount() of 1 means two steps: the add-record step checked here and the step at
    // Actions[1] read below.
    ASSERT_EQ(button.ActionCount(), 1);
    const TKivoAction& add = button.Actions[0];
    EXPECT_EQ(number(add, "ActionID"), kActionAddRecord);
    // For this file database both Param1 and Param13 carry the database path. The MySQL and
    // PostgreSQL cases in the wizard tests show what servers put there instead.
    EXPECT_EQ(text(add, "Param1"), QStringLiteral("/data/users.mdb"));
    EXPECT_EQ(text(add, "Param13"), QStringLiteral("/data/users.mdb"));
    EXPECT_EQ(text(add, "Param3"), QStringLiteral("tblMember"));
    // Each field maps to its input on the sign-up window as name=Window1.name_db. Pairs are joined
    // by "||||", with a trailing separator after the last pair, and only fields that were kept
    // appear.
    EXPECT_EQ(text(add, "Param9"),
              QStringLiteral("login=Window1.login_db||||bio=Window1.bio_db||||age=Window1.age_db"
                             "||||untyped=Window1.untyped_db||||"));
    // The second step names the sign-up window itself, Window1.
    EXPECT_EQ(text(button.Actions[1], "Param1"), QStringLiteral("Window1"));

    const TWindow& overview = window(2);
    EXPECT_EQ(overview.Title, QStringLiteral("Overview | Home"));
    EXPECT_EQ(overview.Height, 130);
    ASSERT_EQ(overview.ArrItems.size(), 1u);
    EXPECT_EQ(overview.ArrItems[0].Font.Size, 12);
    // The only item's expected width is 7*8+25, that is 81.
    EXPECT_EQ(overview.ArrItems[0].Width, 7 * 8 + 25);
    EXPECT_EQ(overview.ArrItems[0].Height, 28);
}

TEST_F(UserTypeGeneratorTest, AUserTypeAfterATableGetsAnEntryThatGrantsNothing)
{
    // The first user type exists before the table, so the table's permission row covers it.
    CreateUserType(context, userType("First"));
    TTableRequest request = accessTable("tblThings", {{"title", "String"}});
    request.Permissions = {{true, true, true, true}};
    CreateTable(context, request);
    CreateUserType(context, userType("Second"));
    const TEntity& table = project.ArrEntities[0];
    // ArrUsers keeps one entry per user type, in user-type order. The type added after the table
    // gets an appended entry with all four rights off.
    ASSERT_EQ(table.ArrUsers.size(), 2u);
    EXPECT_TRUE(table.ArrUsers[0].Read);
    EXPECT_FALSE(table.ArrUsers[1].Read || table.ArrUsers[1].Write || table.ArrUsers[1].Update ||
                 table.ArrUsers[1].Delete);
    // With no rights on any table, the second type's overview holds only its one fixed item and
    // gets no table buttons.
    EXPECT_EQ(window(project.ArrUserTypes[1].OFIndex).ArrItems.size(), 1u);

    // Deleting the first user type keeps the entries in step with the user types.
    DeleteUserType(project, 0);
    // UserTypes() of 0 means one type is left; the table's remaining entry is the second type's,
    // with no rights.
    ASSERT_EQ(project.UserTypes(), 0);
    ASSERT_EQ(project.ArrEntities[0].ArrUsers.size(), 1u);
    EXPECT_FALSE(project.ArrEntities[0].ArrUsers[0].Read);
}

TEST_F(UserTypeGeneratorTest, EntriesAProjectFileHeldForTheNewPositionGiveOverviewButtons)
{
    TTableRequest request = accessTable("tblA", {{"title", "String"}});
    CreateTable(context, request);
    // The same request is reused with only its name changed, so all three tables share one field
    // list.
    request.Name = QStringLiteral("tblB");
    CreateTable(context, request);
    request.Name = QStringLiteral("tblC");
    CreateTable(context, request);
    // As read from a file written when a user type existed.
    project.ArrEntities[0].ArrUsers = {{true, true, false, false}};
    project.ArrEntities[1].ArrUsers = {{false, false, true, true}};
    project.ArrEntities[2].ArrUsers = {{true, false, false, false}};
    // The new type takes position 0, so the entries already held at index 0 are used instead of a
    // fresh entry being appended.
    CreateUserType(context, userType("Member"));
    const int overview = project.ArrUserTypes[0].OFIndex;
    ASSERT_NE(item(overview, "view_tblA_db"), nullptr);
    // Buttons go in rows at X 20 and X 110. The first row is at Y 50.
    EXPECT_EQ(item(overview, "view_tblA_db")->X, 20);
    EXPECT_EQ(item(overview, "view_tblA_db")->Y, 50);
    EXPECT_EQ(item(overview, "view_tblA_db")->Caption, QStringLiteral("View A Records"));
    ASSERT_NE(item(overview, "new_tblA_db"), nullptr);
    EXPECT_EQ(item(overview, "new_tblA_db")->X, 110);
    // The write right gives tblA a "new" button, but it carries no steps.
    EXPECT_TRUE(item(overview, "new_tblA_db")->Actions.empty());
    // tblB grants no read, so it gets no view button and its row does not take up a line.
    EXPECT_EQ(item(overview, "view_tblB_db"), nullptr);
    // A further table goes one row lower instead of on top of the first.
    ASSERT_NE(item(overview, "view_tblC_db"), nullptr);
    EXPECT_EQ(item(overview, "view_tblC_db")->Y, 80);
    // A second button row adds 30 to the overview's height of 130, just as it moves the row from Y
    // 50 to 80.
    EXPECT_EQ(window(overview).Height, 160);
    // The entry read from the file was reused, so tblB's list still has one element.
    EXPECT_EQ(project.ArrEntities[1].ArrUsers.size(), 1u);
}

// One register-button scenario: whether a login panel exists, whether the request offers the
// button, and how many buttons already sit in the panel.
struct RegisterCase
{
    const char* name;
    bool panel;
    bool offered;
    int buttonsBefore;
    // Existing panel buttons sit at 15 + 110*i with width 100, so the next free slot is at 15 +
    // 110*buttonsBefore. For example, two buttons give 235.
    int expectedX; // -1: no button
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const RegisterCase& c, std::ostream* out)
{
    *out << c.name;
}

class RegisterButtonTest : public DataFixture, public testing::WithParamInterface<RegisterCase>
{};

TEST_P(RegisterButtonTest, GoesIntoTheLoginPanelWhenThereIsOne)
{
    // The panel is added to window 0, the main window, where the register button is searched for.
    if (GetParam().panel) {
        TItem panel;
        panel.Name = QStringLiteral("login_panel");
        panel.ItemType = kItemPanel;
        project.ArrWindows[0].ArrItems.push_back(panel);
    }
    // These buttons are parented to the panel by name, which is how the generator finds them when
    // it picks the next slot.
    for (int i = 0; i < GetParam().buttonsBefore; ++i) {
        TItem button;
        button.Name = QStringLiteral("b%1").arg(i);
        button.ParentName = QStringLiteral("login_panel");
        button.X = 15 + 110 * i;
        button.Width = 100;
        project.ArrWindows[0].ArrItems.push_back(button);
    }
    TUserTypeRequest request = userType("tblMember");
    request.OfferRegisterButton = GetParam().offered;
    CreateUserType(context, request);
    // The button's name is the user type's name followed by "_reg".
    const TItem* button = item(0, "tblMember_reg");
    if (GetParam().expectedX < 0) {
        EXPECT_EQ(button, nullptr);
        return;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->X, GetParam().expectedX);
    EXPECT_EQ(button->Y, 15);
    EXPECT_EQ(button->ParentName, QStringLiteral("login_panel"));
    EXPECT_EQ(button->Caption, QStringLiteral("Register as Member"));
    // The Sign Up form opens empty: its inputs are cleared before it is shown.
    ASSERT_GE(button->ActionCount(), 0);
    // Every step except the last is checked for an empty Param1, and the last step shows the
    // sign-up window.
    for (size_t i = 0; i + 1 < button->Actions.size(); ++i)
        EXPECT_EQ(text(button->Actions[i], "Param1"), QString());
    EXPECT_EQ(number(button->Actions.back(), "ActionID"), kActionShowWindow);
    EXPECT_EQ(text(button->Actions.back(), "Param1"),
              window(project.ArrUserTypes[0].SUFIndex).Name);

    // Deleting the user type also removes its register button from the main window.
    DeleteUserType(project, 0);
    EXPECT_EQ(item(0, "tblMember_reg"), nullptr);
}

// A button needs both a login panel and OfferRegisterButton. Placement follows the 110-pixel
// spacing: 15, 125, 235.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterButtonTest,
                         testing::Values(RegisterCase{"NoPanel", false, true, 0, -1},
                                         RegisterCase{"NotOnScreen", true, false, 0, -1},
                                         RegisterCase{"FirstInPanel", true, true, 0, 15},
                                         RegisterCase{"SecondInPanel", true, true, 1, 125},
                                         RegisterCase{"ThirdInPanel", true, true, 2, 235}),
                         [](const testing::TestParamInfo<RegisterCase>& info) {
                             return std::string(info.param.name);
                         });

// A type typed into the blank row's cell comes with the row's spaces around it; the Sign Up
// form must still get the input of that type.
struct TypedCellCase
{
    // The type text exactly as typed, with its spaces, and the item type its input must be.
    const char* typed;
    int kind;
};

class TypeCellTest : public DataFixture, public testing::WithParamInterface<TypedCellCase>
{};

TEST_P(TypeCellTest, SpacesAroundTheTypeWordDoNotChangeTheInput)
{
    TUserTypeRequest request = userType("members", {{"field", GetParam().typed}});
    const int position = CreateUserType(context, request);
    const TUserType& members = project.ArrUserTypes[size_t(position)];
    // The stored field type is the trimmed text, so " Text " is kept as "Text".
    EXPECT_EQ(members.ArrFields[0].FieldType, QString::fromLatin1(GetParam().typed).trimmed());
    ASSERT_NE(item(members.SUFIndex, "field_db"), nullptr);
    EXPECT_EQ(item(members.SUFIndex, "field_db")->ItemType, GetParam().kind);
    // A table reads the same cell the same way.
    CreateTable(context, accessTable("things", {{"field", GetParam().typed}}));
    ASSERT_EQ(project.ArrEntities[0].ArrFields.size(), 1u);
    EXPECT_EQ(item(project.ArrEntities[0].NRFIndex, "field_db")->ItemType, GetParam().kind);
}

// Integer gives a number selector, Text a text box and Date a date selector. Real and String both
// give a plain text field.
INSTANTIATE_TEST_SUITE_P(Cells, TypeCellTest,
                         testing::Values(TypedCellCase{" Integer", kItemNumberSelector},
                                         TypedCellCase{" Text ", kItemTextBox},
                                         TypedCellCase{"  Date", kItemDateSelector},
                                         TypedCellCase{" Real", kItemTextField},
                                         TypedCellCase{"String ", kItemTextField}));

// --- The wizard -----------------------------------------------------------------------------

class WizardTest : public DataFixture
{
protected:
    // Target path handed to FinishWizard for the sample database copy; it only shows up as text in
    // the generated steps.
    const QString sampleCopy = QStringLiteral("/tmp/kivo/sampledb.mdb");
};

TEST_F(WizardTest, AProgramTitleTheUserGaveIsKept)
{
    // A title that is blank, only spaces or "Untitled" is replaced by the application's name,
    // "Products"; any other title is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"Untitled", "Products"}, {"", "Products"}, {"  ", "Products"}, {"My Shop", "My Shop"}};
    for (const auto& [given, kept] : cases) {
        // The project is reset for each case so that one run's windows and types do not carry into
        // the next.
        project = TProject();
        project.Title = QString::fromLatin1(given);
        FinishWizard(context, TWizardAnswers{}, sampleCopy);
        EXPECT_EQ(project.Title, QString::fromLatin1(kept)) << given;
        // The main window is titled "Products" whatever the program's title is.
        EXPECT_EQ(window(0).Title, QStringLiteral("Products")) << given;
    }
}

TEST_F(WizardTest, AllDefaultsMakeTheSampleApplication)
{
    FinishWizard(context, TWizardAnswers{}, sampleCopy);
    // UserTypes() of 1 means two types: Guest at 0 with no fields (FieldCount -1) and tblAdmin at
    // 1 with four fields.
    ASSERT_EQ(project.UserTypes(), 1);
    EXPECT_EQ(project.ArrUserTypes[0].Name, QStringLiteral("Guest"));
    EXPECT_EQ(project.ArrUserTypes[0].FieldCount(), -1);
    const TUserType& admin = project.ArrUserTypes[1];
    EXPECT_EQ(admin.Name, QStringLiteral("tblAdmin"));
    EXPECT_EQ(admin.UsernameField, QStringLiteral("username"));
    EXPECT_EQ(admin.PasswordField, QStringLiteral("pass"));
    ASSERT_EQ(admin.FieldCount(), 3);
    // Entities() of 0 means exactly one table, tblProducts. It has three fields (indexes 0 to 2):
    // price is Real at 1 and the field at 2 is an Integer.
    ASSERT_EQ(project.Entities(), 0);
    const TEntity& table = project.ArrEntities[0];
    EXPECT_EQ(table.Name, QStringLiteral("tblProducts"));
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.ArrFields[1].Name, QStringLiteral("price"));
    EXPECT_EQ(table.ArrFields[1].FieldType, QStringLiteral("Real"));
    EXPECT_EQ(table.ArrFields[2].FieldType, QStringLiteral("Integer"));
    // The view-all window's item is bound to the table's name field.
    EXPECT_EQ(item(table.VAFIndex, "tblProducts_db")->Location, QStringLiteral("name"));
    // The new-record window's add step writes to the copy that was passed in, not to the shipped
    // file.
    EXPECT_EQ(text(window(table.NRFIndex).ArrItems.back().Actions[0], "Param13"), sampleCopy);

    EXPECT_EQ(project.Type, TProject::kDataApplication);
    // The program's window carries the application's name, and so does the program: its
    // messages are titled with it.
    EXPECT_EQ(window(0).Title, QStringLiteral("Products"));
    EXPECT_EQ(project.Title, QStringLiteral("Products"));
    // The main window is 340 high to fit the login panel and its contents.
    EXPECT_EQ(window(0).Height, 340);
    const TItem* panel = item(0, "login_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ItemType, kItemPanel);
    // The panel's Location holds this literal value; it is compared as given.
    EXPECT_EQ(panel->Location, QStringLiteral("$00585858"));
    // A password field by kind, with no marker text to show in the designer.
    EXPECT_EQ(item(0, "password_db")->Caption, QString());
    EXPECT_EQ(item(0, "password_db")->TextType, kTextPassword);
    EXPECT_EQ(item(admin.SUFIndex, "pass_db")->TextType, kTextPassword);
    EXPECT_EQ(item(admin.SUFIndex, "username_db")->TextType, kTextAll);
    EXPECT_EQ(window(admin.SUFIndex).Title, QStringLiteral("New Admin User"));
    const TItem* reg = item(0, "tblAdmin_reg");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->Caption, QStringLiteral("Register as Admin"));
    EXPECT_EQ(reg->X, 15);
    // Exactly one register button is expected, for tblAdmin; Guest gets none.
    int registerButtons = 0;
    for (const TItem& each : window(0).ArrItems)
        registerButtons += each.Name.endsWith(QStringLiteral("_reg")) ? 1 : 0;
    EXPECT_EQ(registerButtons, 1);

    // The Login button is found by its caption and item type; if several matched, the last one
    // would win.
    const TItem* login = nullptr;
    for (const TItem& each : window(0).ArrItems)
        if (each.Caption == QStringLiteral("Login") && each.ItemType == kItemButton)
            login = &each;
    ASSERT_NE(login, nullptr);
    // Sign in, or say why not; then the password field is emptied.
    ASSERT_EQ(login->ActionCount(), 2);
    const TKivoAction& refused = login->Actions[1];
    EXPECT_EQ(number(refused, "ActionID"), kActionDisplayMessage);
    EXPECT_EQ(text(refused, "Param1"), QStringLiteral("Wrong user name or password."));
    // Both steps use condition 11, and "not" in ConditionParam1 turns the refusal step into the
    // inverse of the show step. So exactly one of the two runs.
    EXPECT_EQ(text(refused, "ConditionParam1"), QStringLiteral("not"));
    EXPECT_EQ(number(refused, "ConditionID"), 11);
    EXPECT_EQ(number(login->Actions[2], "ActionID"), kActionTextFieldText);
    EXPECT_EQ(text(login->Actions[2], "Param5"), QStringLiteral("password_db"));
    const TKivoAction& show = login->Actions[0];
    EXPECT_EQ(text(show, "Param1"), window(admin.OFIndex).Name);
    EXPECT_EQ(number(show, "ConditionID"), 11);
    EXPECT_EQ(text(show, "ConditionParam3"), QStringLiteral("_db_"));
    // The condition compares the value read from the database with the typed password on the main
    // window.
    EXPECT_EQ(text(show, "ConditionComponentToCompare"), QStringLiteral("MainWindow.password_db"));
    // The record is found by the typed user name; its password must be the typed one.
    EXPECT_EQ(text(show, "ConditionDBKeyValue"), QStringLiteral("MainWindow.username_db"));
    EXPECT_EQ(text(show, "ConditionDBPath"), sampleCopy);
    // For a file database the path carries the location and the database name stays empty; server
    // settings fill both.
    EXPECT_EQ(text(show, "ConditionDBName"), QString());
    // The lookup reads tblUsers, not tblAdmin. The sample database test checks that a row added to
    // tblAdmin can be read from tblUsers, so registered admins can sign in.
    EXPECT_EQ(text(show, "ConditionDBTable"), QStringLiteral("tblUsers"));
    EXPECT_EQ(text(show, "ConditionDBKeyField"), QStringLiteral("username"));
    EXPECT_EQ(text(show, "ConditionDBField"), QStringLiteral("password"));

    // The records are for signed-in users: the guest gets no row on the main window, the
    // account's overview has the rows and a Sign Out that closes every record window.
    EXPECT_EQ(item(0, "tblProducts_vr"), nullptr);
    EXPECT_EQ(item(0, "tblProducts_ds"), nullptr);
    EXPECT_NE(item(admin.OFIndex, "tblProducts_vr"), nullptr);
    const TItem* signOut = item(admin.OFIndex, "sign_out");
    ASSERT_NE(signOut, nullptr);
    EXPECT_EQ(signOut->Caption, QStringLiteral("Sign Out"));
    QStringList hidden;
    // Every Sign Out step hides one window. The order is new record, edit record, view all, and
    // finally the overview itself.
    for (const TKivoAction& step : signOut->Actions) {
        EXPECT_EQ(number(step, "ActionID"), kActionHideWindow);
        hidden << text(step, "Param1");
    }
    EXPECT_EQ(hidden, (QStringList{window(table.NRFIndex).Name, window(table.ERFIndex).Name,
                                   window(table.VAFIndex).Name, window(admin.OFIndex).Name}));
}

TEST_F(WizardTest, WithoutMultipleUserTypesOnlyGuestAndNoLoginArea)
{
    TWizardAnswers answers;
    answers.UserTypes = WizardUserTypes::None;
    FinishWizard(context, answers, sampleCopy);
    // With UserTypes None, only Guest is created (UserTypes() 0), and the main window gets no
    // login panel.
    ASSERT_EQ(project.UserTypes(), 0);
    EXPECT_EQ(project.ArrUserTypes[0].Name, QStringLiteral("Guest"));
    EXPECT_EQ(item(0, "login_panel"), nullptr);
    // Without sign-in, the table's label, view row and delete row go straight onto the main
    // window.
    EXPECT_NE(item(0, "tblProducts_l1"), nullptr);
    EXPECT_NE(item(0, "tblProducts_vr"), nullptr);
    EXPECT_NE(item(0, "tblProducts_ds"), nullptr);
}

TEST_F(WizardTest, OwnSettingsFillTheTableUserTypeAndLoginCheck)
{
    TWizardAnswers answers;
    // Turning the sample table off makes the wizard use the own table settings below.
    answers.SampleTable = false;
    answers.TableConnection.Dbms = kDbmsMySql;
    answers.TableConnection.Database = QStringLiteral("stock");
    answers.TableName = QStringLiteral("items");
    answers.TableFieldRows = {{"sku", "String"}, {"stock", "Integer"}};
    answers.PrimaryKey = QStringLiteral("sku");
    answers.UserTypes = WizardUserTypes::MultipleWithOwn;
    answers.UserConnection.Dbms = kDbmsPostgreSql;
    answers.UserConnection.Location = QStringLiteral("db.local");
    answers.UserConnection.Database = QStringLiteral("people");
    // The parameter with an empty key is dropped, so only sslmode reaches ConditionDBParams.
    answers.UserConnection.Parameters = {{"sslmode", "require"}, {"", "x"}};
    answers.UserTypeName = QStringLiteral("staff");
    answers.UserFieldRows = {{"user", "String"}, {"secret", "String"}};
    answers.UsernameField = QStringLiteral("user");
    answers.PasswordField = QStringLiteral("secret");
    FinishWizard(context, answers, sampleCopy);

    EXPECT_EQ(project.ArrUserTypes[1].Name, QStringLiteral("staff"));
    EXPECT_EQ(project.ArrEntities[0].Name, QStringLiteral("items"));
    // A server's steps keep the database in their database key, the server in their location.
    const TKivoAction& add = window(project.ArrEntities[0].NRFIndex).ArrItems.back().Actions[0];
    // MySQL here leaves Param13 empty and puts the database name in Param1.
    EXPECT_EQ(text(add, "Param1"), QStringLiteral("stock"));
    EXPECT_EQ(text(add, "Param13"), QString());
    const TKivoAction& signUp = window(project.ArrUserTypes[1].SUFIndex).ArrItems.back().Actions[0];
    // PostgreSQL puts the database name in Param1 and the server location in Param13.
    EXPECT_EQ(text(signUp, "Param1"), QStringLiteral("people"));
    EXPECT_EQ(text(signUp, "Param13"), QStringLiteral("db.local"));
    const TItem* reg = item(0, "staff_reg");
    ASSERT_NE(reg, nullptr);
    const TItem* login = nullptr;
    for (const TItem& each : window(0).ArrItems)
        if (each.Caption == QStringLiteral("Login") && each.ItemType == kItemButton)
            login = &each;
    ASSERT_NE(login, nullptr);
    const TKivoAction& show = login->Actions[0];
    // Server settings split the lookup: ConditionDBPath carries the location, ConditionDBName the
    // database, and the table is the user type's own name.
    EXPECT_EQ(text(show, "ConditionDBPath"), QStringLiteral("db.local"));
    EXPECT_EQ(text(show, "ConditionDBName"), QStringLiteral("people"));
    EXPECT_EQ(text(show, "ConditionDBTable"), QStringLiteral("staff"));
    EXPECT_EQ(text(show, "ConditionDBKeyField"), QStringLiteral("user"));
    EXPECT_EQ(text(show, "ConditionDBField"), QStringLiteral("secret"));
    EXPECT_EQ(text(show, "ConditionDBKeyValue"), QStringLiteral("MainWindow.username_db"));
    // Parameters are written as key=value, each followed by "||||", the same format as the sign-up
    // field list.
    EXPECT_EQ(text(show, "ConditionDBParams"), QStringLiteral("sslmode=require||||"));
}

// Inputs for one wizardNextPage call and the page it must return.
struct NavigationCase
{
    const char* name;
    bool sampleTable;
    WizardUserTypes userTypes;
    int from;
    bool forward;
    int to;
};

void PrintTo(const NavigationCase& c, std::ostream* out)
{
    *out << c.name;
}

// wizardNextPage depends only on its arguments, so this test needs no DataFixture project.
class WizardNavigationTest : public testing::TestWithParam<NavigationCase>
{};

TEST_P(WizardNavigationTest, SkipsThePagesOfSampleChoices)
{
    TWizardAnswers answers;
    answers.SampleTable = GetParam().sampleTable;
    answers.UserTypes = GetParam().userTypes;
    // Page 2 appears only when SampleTable is false and page 4 only for MultipleWithOwn. Going
    // back skips the same pages, and going back from page 1 stays on page 1.
    EXPECT_EQ(wizardNextPage(GetParam().from, GetParam().forward, answers), GetParam().to);
}

using WUT = WizardUserTypes;
INSTANTIATE_TEST_SUITE_P(
    Pages, WizardNavigationTest,
    testing::Values(NavigationCase{"SampleSkipsPage2", true, WUT::MultipleWithSample, 1, true, 3},
                    NavigationCase{"OwnShowsPage2", false, WUT::MultipleWithSample, 1, true, 2},
                    NavigationCase{"SampleSkipsPage4", true, WUT::MultipleWithSample, 3, true, 5},
                    NavigationCase{"NoneSkipsPage4", true, WUT::None, 3, true, 5},
                    NavigationCase{"OwnShowsPage4", true, WUT::MultipleWithOwn, 3, true, 4},
                    NavigationCase{"BackFrom5ToPage3", true, WUT::MultipleWithSample, 5, false, 3},
                    NavigationCase{"BackFrom3ToPage1", true, WUT::MultipleWithSample, 3, false, 1},
                    NavigationCase{"BackFrom3ToPage2", false, WUT::None, 3, false, 2},
                    NavigationCase{"NothingBeforePage1", true, WUT::None, 1, false, 1}),
    [](const testing::TestParamInfo<NavigationCase>& info) {
        return std::string(info.param.name);
    });

// One set of connection, table and user answers and the first message expected from the table page
// (2) and the user page (4). An empty string means the page passes.
struct ValidationCase
{
    const char* name;
    int dbms;
    const char* location;
    const char* database;
    const char* table;
    std::vector<TFieldRow> rows;
    const char* user;
    const char* pass;
    const char* tableMessage;
    const char* userMessage;
};

void PrintTo(const ValidationCase& c, std::ostream* out)
{
    *out << c.name;
}

class WizardValidationTest : public testing::TestWithParam<ValidationCase>
{};

TEST_P(WizardValidationTest, ReportsTheFirstMissingValue)
{
    const ValidationCase& c = GetParam();
    TWizardAnswers answers;
    answers.SampleTable = false;
    answers.UserTypes = WizardUserTypes::MultipleWithOwn;
    // Both connections get the same settings, so the two pages can be compared on one set of
    // answers.
    for (TConnectionSettings* connection : {&answers.TableConnection, &answers.UserConnection}) {
        connection->Dbms = c.dbms;
        connection->Location = QString::fromLatin1(c.location);
        connection->Database = QString::fromLatin1(c.database);
    }
    // The table and the user type share one name and one set of field rows, so a single value
    // tests both pages.
    answers.TableName = answers.UserTypeName = QString::fromLatin1(c.table);
    answers.TableFieldRows = answers.UserFieldRows = c.rows;
    answers.UsernameField = QString::fromLatin1(c.user);
    answers.PasswordField = QString::fromLatin1(c.pass);
    // validateWizardPage returns only the first problem found. The order is location, database
    // name, table name, field rows, then field types; the user page then checks the username
    // field, the password field and that they differ.
    EXPECT_EQ(validateWizardPage(2, answers), QString::fromLatin1(c.tableMessage));
    EXPECT_EQ(validateWizardPage(4, answers), QString::fromLatin1(c.userMessage));
}

// A single complete field row used by every case that is not about rows.
const std::vector<TFieldRow> kOneField{{"name", "String"}};
INSTANTIATE_TEST_SUITE_P(
    Pages, WizardValidationTest,
    testing::Values(
        ValidationCase{"Complete", 0, "a.mdb", "a", "t", kOneField, "name", "pass", "", ""},
        ValidationCase{"AccessWithoutLocation", 0, "  ", "a", "t", kOneField, "u", "p",
                       "Please enter the database's location.",
                       "Please enter the database's location."},
        ValidationCase{"MySqlSkipsTheLocation", 3, "", "a", "t", kOneField, "u", "p", "", ""},
        ValidationCase{"NoDatabase", 3, "", " ", "t", kOneField, "u", "p",
                       "Please enter the database's name.", "Please enter the database's name."},
        ValidationCase{"NoTable", 1, "", "a", "", kOneField, "u", "p",
                       "Please enter the database table name.",
                       "Please enter the database table name."},
        ValidationCase{"NoFieldRow",
                       1,
                       "",
                       "a",
                       "t",
                       {},
                       "u",
                       "p",
                       "Please specify at least one table field.",
                       "Please specify at least one table field."},
        ValidationCase{"FirstFieldRowBlank",
                       1,
                       "",
                       "a",
                       "t",
                       {{" ", "String"}, {"b", "Text"}},
                       "u",
                       "p",
                       "Please specify at least one table field.",
                       "Please specify at least one table field."},
        // Only the table needs typed fields; a user type takes any field it is given.
        ValidationCase{"NoFieldWithAType",
                       1,
                       "",
                       "a",
                       "t",
                       {{"name", ""}, {"phone", "string"}},
                       "u",
                       "p",
                       "Please choose a type (String, Text, Integer, Real or Date) for the "
                       "table's fields.",
                       ""},
        ValidationCase{"NoUsernameField", 1, "", "a", "t", kOneField, "", "p", "",
                       "Please specify which field keeps the username."},
        ValidationCase{"NoPasswordField", 1, "", "a", "t", kOneField, "u", "", "",
                       "Please specify which field keeps the password."},
        // One field for both would let in whoever types the same word twice.
        ValidationCase{"OneFieldForUsernameAndPassword", 1, "", "a", "t", kOneField, "name",
                       " Name ", "",
                       "Please keep the username and the password in different fields."}),
    [](const testing::TestParamInfo<ValidationCase>& info) {
        return std::string(info.param.name);
    });

TEST(SampleDatabaseTest, ShippedFileHoldsWhatTheSampleSettingsName)
{
    // KIVO_OUT_DIR is supplied by the build; the shipped sample file is expected under its data
    // folder.
    const QString shipped = QStringLiteral(KIVO_OUT_DIR "/data/sample.mdb");
    ASSERT_TRUE(QFile::exists(shipped));
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString copy = temp.filePath(QStringLiteral("sampledb.mdb"));
    // A file already sits at the copy's path when the copy is made, so copySampleDatabase must
    // succeed over an existing target.
    QFile::copy(shipped, temp.filePath(QStringLiteral("old")));
    ASSERT_TRUE(QFile::rename(temp.filePath(QStringLiteral("old")), copy));
    QString why;
    ASSERT_TRUE(copySampleDatabase(shipped, copy, &why)) << why.toStdString();
    // A missing source fails and leaves a reason in why.
    EXPECT_FALSE(copySampleDatabase(temp.filePath(QStringLiteral("none.mdb")), copy, &why));
    EXPECT_FALSE(why.isEmpty());
    {
        // The sample .mdb file is opened with Qt's SQLite driver under its own connection name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sampletest"));
        db.setDatabaseName(copy);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(
            query.exec(QStringLiteral("select password from tblUsers where username = 'admin'")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("admin"));
        // Whoever registers as a tblAdmin user is a user the sample login knows.
        ASSERT_TRUE(query.exec(
            QStringLiteral("insert into tblAdmin (username, pass) values ('ada', 'lovelace')")));
        ASSERT_TRUE(
            query.exec(QStringLiteral("select password from tblUsers where username = 'ada'")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("lovelace"));
        ASSERT_TRUE(query.exec(QStringLiteral("select name, price, quantity from tblProducts")));
        int rows = 0;
        while (query.next())
            ++rows;
        // At least three product rows are expected; the exact count is not fixed.
        EXPECT_GE(rows, 3);
        // These queries only check that the tables and columns named by the sample settings exist.
        EXPECT_TRUE(query.exec(QStringLiteral("select first_name, last_name, username, pass "
                                              "from tblAdmin")));
        EXPECT_TRUE(query.exec(QStringLiteral("select * from Guest")));
        // The copy is the program's to write into.
        EXPECT_TRUE(query.exec(QStringLiteral("insert into tblProducts (name, price, quantity) "
                                              "values ('x', 1.0, 1)")));
        db.close();
    }
    // The connection is removed only after the block closes, so no QSqlDatabase handle is still
    // alive when Qt drops it.
    QSqlDatabase::removeDatabase(QStringLiteral("sampletest"));
}

// A second application made by the wizard gets a copy of its own: the first one's records stay.
TEST(SampleDatabaseTest, EveryCopyGetsAFreshNameInTheLastingFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.filePath(QStringLiteral("databases"));
    // When no copy exists yet, the path is sampledb.mdb in the given folder.
    const QString first = sampleDatabaseCopyPath(folder);
    EXPECT_EQ(first, folder + QStringLiteral("/sampledb.mdb"));
    ASSERT_TRUE(copySampleDatabase(QStringLiteral(KIVO_OUT_DIR "/data/sample.mdb"), first));
    const QString second = sampleDatabaseCopyPath(folder);
    // Once that name is taken, the next path adds "-2" to it, and the first file stays where it
    // is.
    EXPECT_EQ(second, folder + QStringLiteral("/sampledb-2.mdb"));
    EXPECT_TRUE(QFile::exists(first));
}

// --- Window indexes after a deletion ---------------------------------------------------------

class WindowRenumberTest : public DataFixture
{};

TEST_F(WindowRenumberTest, DeletingAWindowMovesTheIndexesThatPointPastIt)
{
    // The all-defaults wizard gives a known layout of windows: 0 is the main window and the
    // numbering follows below.
    FinishWizard(context, TWizardAnswers{}, QStringLiteral("/tmp/s.mdb"));
    // Guest: sign up 1, overview 2; tblAdmin: 3, 4; tblProducts: 5, 6, 7.
    ASSERT_EQ(project.ArrEntities[0].NRFIndex, 5);
    ASSERT_EQ(project.ArrUserTypes[1].OFIndex, 4);
    const TItem* view = item(7, "tblProducts_ds");
    // The delete-row item on window 7 carries 7 in its second step's Param10, the window it
    // belongs to.
    ASSERT_EQ(number(view->Actions[1], "Param10"), 7);

    // DeleteWindow only removes the window. renumberAfterWindowDeletion must follow it so that the
    // stored indexes match the shortened list.
    ASSERT_TRUE(DeleteWindow(project, state, 4).deleted);
    renumberAfterWindowDeletion(project, 4);
    // An index that pointed at the deleted window becomes kMissingWindow. Indexes below it (3, 2,
    // 0) stay as they were, and those above drop by one.
    EXPECT_EQ(project.ArrUserTypes[1].OFIndex, kMissingWindow);
    EXPECT_EQ(project.ArrUserTypes[1].SUFIndex, 3);
    EXPECT_EQ(project.ArrUserTypes[0].OFIndex, 2);
    EXPECT_EQ(project.ArrUserTypes[0].SIFIndex, 0);
    const TEntity& table = project.ArrEntities[0];
    EXPECT_EQ(table.NRFIndex, 4);
    EXPECT_EQ(table.ERFIndex, 5);
    EXPECT_EQ(table.VAFIndex, 6);
    // Steps on items follow their window; general steps keep their values.
    const TItem* remove = item(6, "tblProducts_ds");
    // Item steps that held 7 or 6 now hold 6 and 5, following their windows down.
    EXPECT_EQ(number(remove->Actions[1], "Param10"), 6);
    EXPECT_EQ(number(item(6, "tblProducts_es")->Actions[0], "Param10"), 5);
    // A Param10 of 0 is below the deleted window and stays 0.
    EXPECT_EQ(number(window(table.NRFIndex).ArrItems.back().Actions[0], "Param10"), 0);

    // A step on an item of the deleted window names no window any more.
    ASSERT_TRUE(DeleteWindow(project, state, 5).deleted);
    renumberAfterWindowDeletion(project, 5);
    EXPECT_EQ(project.ArrEntities[0].ERFIndex, kMissingWindow);
    // Deleting window 5 turns the step that held 5 into kMissingWindow rather than a shifted
    // number.
    EXPECT_EQ(number(item(5, "tblProducts_es")->Actions[0], "Param10"), kMissingWindow);
}

TEST(ShiftedWindowIndexTest, BeforeAtAndAfter)
{
    // A lower index is kept, the deleted index becomes kMissingWindow and a higher index drops by
    // one. A negative index below 0 is returned unchanged.
    EXPECT_EQ(shiftedWindowIndex(1, 3), 1);
    EXPECT_EQ(shiftedWindowIndex(3, 3), kMissingWindow);
    EXPECT_EQ(shiftedWindowIndex(4, 3), 3);
    EXPECT_EQ(shiftedWindowIndex(-1, 0), -1);
    EXPECT_EQ(shiftedWindowIndex(0, 0), kMissingWindow);
}

} // namespace
