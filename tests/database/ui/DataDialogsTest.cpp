/*
 * Tests the data dialogs and views one at a time, without a builder window: FieldsEditor,
 * TableDialog, UserTypeDialog, DatabaseWizard, DataOverview, and DataViews with DataAppTabs. The
 * DataProject fixture builds its model through CreateUserType and CreateTable, using a fixed-width
 * text measure so that results do not depend on installed fonts. Callbacks such as showMessage,
 * openForm, openWindow and runTableDialog are replaced by lambdas that record their arguments, and
 * the tests compare those records. Checks that depend on focus use QTRY macros, because focus
 * changes are only handled when the event loop runs.
 */
#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "database/WizardResult.h"
#include "database/ui/DataOverview.h"
#include "database/ui/DataViews.h"
#include "database/ui/DatabaseWizard.h"
#include "database/ui/DbmsRows.h"
#include "database/ui/DeclarationDialogs.h"
#include "database/ui/FieldsEditor.h"
#include "functions/ActionCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace kivo;

namespace {

// Gives every character 7 pixels and ignores the second argument, so "title" measures 35 on any
// machine.
int measure(const QString& text, int)
{
    return int(text.size()) * 7;
}

// A project with two user types and one table granting both everything.
struct DataProject
{
    TProject project;
    TDesignerState state;

    DataProject()
    {
        // Bundles the project, state and measure function for the generator calls.
        TDataContext context{project, state, &measure};
        // Guest becomes user type 0 and Member user type 1.
        for (const char* name : {"Guest", "Member"}) {
            TUserTypeRequest request;
            request.Name = QString::fromLatin1(name);
            CreateUserType(context, request);
        }
        TTableRequest table;
        table.Name = QStringLiteral("tblThings");
        table.FieldRows = {{"title", "String"}, {"count", "Integer"}};
        // One permission entry per user type, with all four flags set.
        table.Permissions.assign(2, TPermissions{true, true, true, true});
        CreateTable(context, table);
    }
};

} // namespace

class DataDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsEditorKeepsAnEmptyRowAtTheBottom();
    void leavingTheFieldsRefillsTheChoicesAndKeepsTheSelection();
    void permissionBoxesGoIntoTheSelectedUserType();
    void editModesShowTheStoredValues();
    void wizardNavigationSkipsSamplePages();
    void wizardValidation_data();
    void wizardValidation();
    void wizardFieldListsShowThreeFieldsAndTheBlankRow();
    void userTypePageStartsFromTheTablesDatabase();
    void rowActionBoxOpensFormsAndResets();
    void deleteDisposesOfTheBoxLater();
    void missingFormIsReportedInsteadOfOpened();
    void newTableThroughTheTabCreatesAndShowsTheList();
};

// A fresh editor has one blank row whose cells hold a single space. Starting an edit in that last
// row appends another blank row.
void DataDialogsTest::fieldsEditorKeepsAnEmptyRowAtTheBottom()
{
    FieldsEditor editor(QStringLiteral("Name"), QStringLiteral("Type"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.rowCount(), 1);
    QCOMPARE(editor.item(0, 0)->text(), QStringLiteral(" "));
    editor.editItem(editor.item(0, 0));
    QCOMPARE(editor.rowCount(), 2);
    QCOMPARE(editor.item(1, 1)->text(), QStringLiteral(" "));
    // Editing a row above the last adds nothing.
    editor.closePersistentEditor(editor.item(0, 0));
    editor.setFocus();
    editor.editItem(editor.item(0, 1));
    QCOMPARE(editor.rowCount(), 2);

    // Two fields plus the blank row make 3 rows. A row of spaces counts as the blank row, so the
    // second call leaves 2 rows and only "a" among the field names.
    editor.setFieldRows({{"a", "String"}, {"b", "Text"}});
    QCOMPARE(editor.rowCount(), 3);
    editor.setFieldRows({{"a", "String"}, {" ", " "}});
    QCOMPARE(editor.rowCount(), 2);
    QCOMPARE(editor.fieldNames(), QStringList{QStringLiteral("a")});

    // A type typed into the blank row's cell is the type word alone, without the row's space.
    editor.setCurrentCell(1, 1);
    editor.editItem(editor.item(1, 1));
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    QCOMPARE(box->currentText(), QString());
    QTest::keyClicks(box, QStringLiteral("Integer"));
    // commitData is a protected slot of QAbstractItemView, so it is invoked by name to write the
    // editor's text back to the cell.
    QVERIFY(QMetaObject::invokeMethod(&editor, "commitData", Q_ARG(QWidget*, box)));
    QCOMPARE(editor.item(1, 1)->text(), QStringLiteral("Integer"));
    QCOMPARE(editor.fieldRows()[1].Type, QStringLiteral("Integer"));

    // So is a name typed into its name cell: the row shows "email", not " email".
    editor.closePersistentEditor(editor.item(1, 1));
    editor.setFocus();
    editor.setCurrentCell(1, 0);
    editor.editItem(editor.item(1, 0));
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(line);
    QCOMPARE(line->text(), QString());
    QTest::keyClicks(line, QStringLiteral("email"));
    QVERIFY(QMetaObject::invokeMethod(&editor, "commitData", Q_ARG(QWidget*, line)));
    QCOMPARE(editor.item(1, 0)->text(), QStringLiteral("email"));
    QCOMPARE(editor.fieldRows()[1].Name, QStringLiteral("email"));
}

// Focus leaving the fields editor refills the primary key choices.
void DataDialogsTest::leavingTheFieldsRefillsTheChoicesAndKeepsTheSelection()
{
    DataProject data;
    TableDialog dialog(data.project);
    dialog.prepareCreate();
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.tabs()->setCurrentIndex(1);
    FieldsEditor* fields = dialog.fieldsEditor();
    // " id " is trimmed to "id" and the row with no name is dropped, so two choices remain.
    fields->setFieldRows({{" id ", "Integer"}, {"name", "String"}, {"", "Text"}});
    fields->setFocus();
    QTRY_VERIFY(fields->hasFocus());
    dialog.nameField()->setFocus();
    QTRY_COMPARE(dialog.primaryKeyChoice()->count(), 2);
    QCOMPARE(dialog.primaryKeyChoice()->itemText(0), QStringLiteral("id"));
    // Selects "name". It survives the next refill because "name" is still a field, even though
    // "code" now comes first.
    dialog.primaryKeyChoice()->setCurrentIndex(1);

    fields->setFieldRows({{"code", "String"}, {"name", "String"}});
    fields->setFocus();
    QTRY_VERIFY(fields->hasFocus());
    dialog.nameField()->setFocus();
    QTRY_COMPARE(dialog.primaryKeyChoice()->itemText(0), QStringLiteral("code"));
    QCOMPARE(dialog.primaryKeyChoice()->currentText(), QStringLiteral("name"));

    fields->setFieldRows({{"other", "String"}});
    fields->setFocus();
    QTRY_VERIFY(fields->hasFocus());
    dialog.nameField()->setFocus();
    QTRY_COMPARE(dialog.primaryKeyChoice()->itemText(0), QStringLiteral("other"));
    // Once "name" is gone, no choice stays selected.
    QCOMPARE(dialog.primaryKeyChoice()->currentIndex(), -1);
}

// With a user type selected, the four permission boxes show and store that type's flags.
void DataDialogsTest::permissionBoxesGoIntoTheSelectedUserType()
{
    DataProject data;
    TableDialog dialog(data.project);
    dialog.prepareCreate();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.userTypesList()->count(), 2);
    QCOMPARE(dialog.permissions().size(), size_t(2));
    QVERIFY(dialog.permissionBox(0)->isChecked());

    // Nothing selected: the boxes show nothing, and the release selects the first user type
    // and stores the four boxes into it.
    dialog.userTypesList()->setCurrentRow(-1);
    QVERIFY(!dialog.permissionBox(0)->isChecked());
    // Clicking at (6, 6) hits the box's indicator. With only box 1 checked, the stored flags give
    // Write true and Read false, so box 1 is Write and box 0 is Read.
    QTest::mouseClick(dialog.permissionBox(1), Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(dialog.userTypesList()->currentRow(), 0);
    QVERIFY(dialog.permissions()[0].Write);
    QVERIFY(!dialog.permissions()[0].Read);

    dialog.userTypesList()->setCurrentRow(1);
    QVERIFY(dialog.permissionBox(1)->isChecked());
    // Clears Delete for Member only. Guest's Delete is already false from the four boxes stored
    // above.
    QTest::mouseClick(dialog.permissionBox(3), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(!dialog.permissions()[1].Delete);
    QVERIFY(dialog.permissions()[1].Read);
    QVERIFY(!dialog.permissions()[0].Delete);
    dialog.userTypesList()->setCurrentRow(0);
    QVERIFY(dialog.permissionBox(1)->isChecked());
    QVERIFY(!dialog.permissionBox(0)->isChecked());
    // The request carries one permission entry per user type.
    QCOMPARE(dialog.request().Permissions.size(), size_t(2));
}

void DataDialogsTest::editModesShowTheStoredValues()
{
    DataProject data;
    // Member gets the first and fourth flags; edit mode reads them back as Delete true and Write
    // false.
    data.project.ArrEntities[0].ArrUsers[1] = {true, false, false, true};
    TableDialog table(data.project);
    table.prepareEdit(0);
    QCOMPARE(table.windowTitle(), QStringLiteral("Edit Table"));
    QCOMPARE(table.nameField()->text(), QStringLiteral("tblThings"));
    // Two fields plus the blank row make 3 rows.
    QCOMPARE(table.fieldsEditor()->rowCount(), 3);
    QCOMPARE(table.fieldsEditor()->item(1, 1)->text(), QStringLiteral("Integer"));
    QCOMPARE(table.permissions()[1].Delete, true);
    QCOMPARE(table.permissions()[1].Write, false);
    // prepareCreate on the same dialog resets the title and clears the name.
    table.prepareCreate();
    QCOMPARE(table.windowTitle(), QStringLiteral("New Table"));
    QCOMPARE(table.nameField()->text(), QString());

    // Edit mode selects the stored username and password fields among the user type's own fields.
    data.project.ArrUserTypes[1].ArrFields = {{"login", "String"}, {"secret", "String"}};
    data.project.ArrUserTypes[1].UsernameField = QStringLiteral("login");
    data.project.ArrUserTypes[1].PasswordField = QStringLiteral("secret");
    UserTypeDialog user(data.project);
    user.prepareEdit(1);
    QCOMPARE(user.windowTitle(), QStringLiteral("Edit User Type"));
    QCOMPARE(user.usernameChoice()->currentText(), QStringLiteral("login"));
    QCOMPARE(user.passwordChoice()->currentText(), QStringLiteral("secret"));
    user.prepareCreate();
    // Create mode starts with no username choices and offers the register button.
    QCOMPARE(user.usernameChoice()->count(), 0);
    QVERIFY(user.request().OfferRegisterButton);
}

void DataDialogsTest::wizardNavigationSkipsSamplePages()
{
    DatabaseWizard wizard;
    QStringList messages;
    wizard.showMessage = [&](const QString& message) { messages << message; };
    // Its words are spelled right; what is stored keeps its old spelling elsewhere.
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Database Application Wizard"));
    QStringList texts;
    for (const QLabel* label : wizard.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.join(QLatin1Char(' ')).contains(QStringLiteral("users permission to add")));
    QVERIFY(!texts.join(QLatin1Char(' ')).contains(QStringLiteral("permmission")));
    // The wizard starts on page 1 with Previous disabled. With the sample table left chosen, Next
    // skips page 2, and page 5 turns Next into Finish.
    QCOMPARE(wizard.page(), 1);
    QVERIFY(!wizard.previousButton()->isEnabled());
    QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
    QCOMPARE(wizard.page(), 3);
    QVERIFY(wizard.previousButton()->isEnabled());
    QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
    QCOMPARE(wizard.page(), 5);
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Finish"));
    QTest::mouseClick(wizard.previousButton(), Qt::LeftButton);
    QCOMPARE(wizard.page(), 3);
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("&Next"));
    QTest::mouseClick(wizard.previousButton(), Qt::LeftButton);
    QCOMPARE(wizard.page(), 1);

    // Choosing an own table routes Next through page 2, which refuses to go on without a location.
    wizard.ownTableChoice()->setChecked(true);
    wizard.next();
    QCOMPARE(wizard.page(), 2);
    wizard.next();
    QCOMPARE(wizard.page(), 2);
    QCOMPARE(messages, QStringList{QStringLiteral("Please enter the database's location.")});
    // Location, database, name and one field are enough to pass page 2.
    wizard.tableRows()->setLocation(QStringLiteral("/data/x.mdb"));
    wizard.tableRows()->setDatabase(QStringLiteral("x"));
    wizard.tableName()->setText(QStringLiteral("items"));
    wizard.tableFields()->setFieldRows({{"sku", "String"}});
    wizard.next();
    QCOMPARE(wizard.page(), 3);
    // With no user types, page 4 is skipped.
    wizard.userTypesChoice(WizardUserTypes::None)->setChecked(true);
    wizard.next();
    QCOMPARE(wizard.page(), 5);
    QCOMPARE(wizard.findChild<QLabel*>(QStringLiteral("FinishTable"))->text(),
             QStringLiteral("items"));
    // Next on page 5 accepts the dialog; the answers reflect the own table, its single field and
    // no user types.
    wizard.next();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    const TWizardAnswers answers = wizard.answers();
    QVERIFY(!answers.SampleTable);
    QCOMPARE(answers.TableFieldRows.size(), size_t(1));
    QCOMPARE(answers.UserTypes, WizardUserTypes::None);
}

void DataDialogsTest::wizardValidation_data()
{
    QTest::addColumn<int>("dbms");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // Per the row names, dbms 3 needs no location while dbms 0 does. An empty message means page 4
    // must pass.
    QTest::newRow("mysql skips the location") << 3 << "u"
                                              << "p" << QString();
    QTest::newRow("no user name field")
        << 3 << ""
        << "p" << QStringLiteral("Please specify which field keeps the username.");
    QTest::newRow("no password field")
        << 3 << "u"
        << "" << QStringLiteral("Please specify which field keeps the password.");
    QTest::newRow("access without location")
        << 0 << "u"
        << "p" << QStringLiteral("Please enter the database's location.");
}

void DataDialogsTest::wizardValidation()
{
    QFETCH(int, dbms);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, message);
    DatabaseWizard wizard;
    QStringList messages;
    wizard.showMessage = [&](const QString& text) { messages << text; };
    // With the sample table, Next goes from 1 to 3 and then, because user types were asked for, to
    // 4.
    wizard.userTypesChoice(WizardUserTypes::MultipleWithOwn)->setChecked(true);
    wizard.next();
    QCOMPARE(wizard.page(), 3);
    wizard.next();
    QCOMPARE(wizard.page(), 4);
    // The location is left empty on purpose, so only the dbms decides whether it is demanded.
    wizard.userRows()->setDbms(dbms);
    wizard.userRows()->setDatabase(QStringLiteral("people"));
    wizard.userTypeName()->setText(QStringLiteral("staff"));
    wizard.userFields()->setFieldRows({{"u", "String"}, {"p", "String"}});
    // Both choices are refilled with "u" and "p" and set by text; findText("") gives -1, which
    // leaves the choice unselected.
    for (auto [choice, text] : {std::pair{wizard.usernameChoice(), username},
                                std::pair{wizard.passwordChoice(), password}}) {
        choice->clear();
        choice->addItems({QStringLiteral("u"), QStringLiteral("p")});
        choice->setCurrentIndex(choice->findText(text));
    }
    wizard.next();
    if (message.isEmpty()) {
        QCOMPARE(wizard.page(), 5);
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(wizard.page(), 4);
        QCOMPARE(messages, QStringList{message});
    }
}

// A contact list's three fields and the blank row for a fourth fit without scrolling, on the
// table's page and on the user type's page alike.
void DataDialogsTest::wizardFieldListsShowThreeFieldsAndTheBlankRow()
{
    DatabaseWizard wizard;
    wizard.showMessage = [](const QString&) {};
    wizard.ownTableChoice()->setChecked(true);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    wizard.next();
    QCOMPARE(wizard.page(), 2);
    const std::vector<TFieldRow> three{
        {"name", "String"}, {"phone", "String"}, {"email", "String"}};
    // Fills the three rows, lets the layout settle, then requires the blank fourth row to lie
    // fully inside the viewport.
    const auto allRowsShown = [&](FieldsEditor* editor) {
        editor->setFieldRows(three);
        QApplication::processEvents();
        const QRect blank = editor->visualItemRect(editor->item(3, 0));
        return editor->rowCount() == 4 && editor->viewport()->rect().contains(blank);
    };
    QVERIFY(allRowsShown(wizard.tableFields()));
    wizard.tableRows()->setLocation(QStringLiteral("/data/x.mdb"));
    wizard.tableRows()->setDatabase(QStringLiteral("x"));
    wizard.tableName()->setText(QStringLiteral("contacts"));
    // With an own table and user types, two Next presses go from page 2 to 3 to 4.
    wizard.userTypesChoice(WizardUserTypes::MultipleWithOwn)->setChecked(true);
    wizard.next();
    wizard.next();
    QCOMPARE(wizard.page(), 4);
    QVERIFY(allRowsShown(wizard.userFields()));
}

void DataDialogsTest::userTypePageStartsFromTheTablesDatabase()
{
    DatabaseWizard wizard;
    QStringList messages;
    wizard.showMessage = [&](const QString& message) { messages << message; };
    wizard.ownTableChoice()->setChecked(true);
    wizard.next();
    // Fills every part of the table's connection so the copy to page 4 can be checked part by
    // part.
    wizard.tableRows()->setDbms(kDbmsPostgreSql);
    wizard.tableRows()->setLocation(QStringLiteral("db.example.org"));
    wizard.tableRows()->setPort(QStringLiteral("5433"));
    wizard.tableRows()->setDatabase(QStringLiteral("phonebook"));
    wizard.tableRows()->setParameters({{QStringLiteral("User"), QStringLiteral("ada")}});
    wizard.tableName()->setText(QStringLiteral("contacts"));
    wizard.tableFields()->setFieldRows({{"name", "String"}});
    wizard.next();
    wizard.userTypesChoice(WizardUserTypes::MultipleWithOwn)->setChecked(true);
    wizard.next();
    QCOMPARE(wizard.page(), 4);
    QVERIFY(messages.isEmpty());
    QCOMPARE(wizard.userRows()->dbms(), int(kDbmsPostgreSql));
    QCOMPARE(wizard.userRows()->location(), QStringLiteral("db.example.org"));
    QCOMPARE(wizard.userRows()->port(), QStringLiteral("5433"));
    QCOMPARE(wizard.userRows()->database(), QStringLiteral("phonebook"));
    QCOMPARE(wizard.userRows()->parameters(),
             (TPairList{{QStringLiteral("User"), QStringLiteral("ada")}}));

    // What the user then gives on the user type's page stays when they come back to it.
    wizard.userRows()->setDatabase(QStringLiteral("accounts"));
    wizard.userRows()->setLocation(QStringLiteral("users.example.org"));
    wizard.previousButton()->click();
    wizard.previousButton()->click();
    QCOMPARE(wizard.page(), 2);
    // Changing the table's database after page 4 was edited does not overwrite what page 4 now
    // holds.
    wizard.tableRows()->setDatabase(QStringLiteral("other"));
    wizard.next();
    wizard.next();
    QCOMPARE(wizard.page(), 4);
    QCOMPARE(wizard.userRows()->database(), QStringLiteral("accounts"));
    QCOMPARE(wizard.userRows()->location(), QStringLiteral("users.example.org"));

    // The sample table names no database of the user's: the page starts empty.
    DatabaseWizard sample;
    sample.showMessage = [&](const QString& message) { messages << message; };
    // Takes the sample-table path straight to page 4.
    sample.userTypesChoice(WizardUserTypes::MultipleWithOwn)->setChecked(true);
    sample.next();
    sample.next();
    QCOMPARE(sample.page(), 4);
    QCOMPARE(sample.userRows()->location(), QString());
    QCOMPARE(sample.userRows()->database(), QString());
}

void DataDialogsTest::rowActionBoxOpensFormsAndResets()
{
    DataProject data;
    DataOverview overview(data.project);
    QList<int> opened;
    overview.openForm = [&](int index) { opened << index; };
    int edited = -1;
    overview.editTable = [&](int index) { edited = index; };
    overview.show();
    overview.showList(DataOverview::List::Tables);
    // One table gives one action box: the "--- Action ---" placeholder plus five entries.
    QList<QComboBox*> boxes = overview.actionBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0]->itemText(0), QStringLiteral("--- Action ---"));
    QCOMPARE(boxes[0]->count(), 6);
    const TEntity& table = data.project.ArrEntities[0];
    // Entries 3, 4 and 5 open the table's NRF, ERF and VAF forms in that order, and the box
    // returns to the placeholder after each choice.
    for (int entry : {3, 4, 5}) {
        boxes[0]->setCurrentIndex(entry);
        overview.choose(boxes[0], entry);
        QCOMPARE(boxes[0]->currentIndex(), 0);
    }
    QCOMPARE(opened, (QList<int>{table.NRFIndex, table.ERFIndex, table.VAFIndex}));
    // Entry 1 edits the table, passing its index 0.
    overview.choose(boxes[0], 1);
    QCOMPARE(edited, 0);

    overview.showList(DataOverview::List::UserTypes);
    boxes = overview.actionBoxes();
    // Two user types give two boxes with 7 entries each. Only the second row's parent carries the
    // "striped" property.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1]->count(), 7);
    QCOMPARE(boxes[1]->parentWidget()->property("striped").toBool(), true);
    QCOMPARE(boxes[0]->parentWidget()->property("striped").toBool(), false);
    opened.clear();
    for (int entry : {3, 4, 5, 6})
        overview.choose(boxes[1], entry);
    const TUserType& member = data.project.ArrUserTypes[1];
    // For Member, entries 3 to 6 open SUFIndex, window 0 twice, then OFIndex.
    QCOMPARE(opened, (QList<int>{member.SUFIndex, 0, 0, member.OFIndex}));
}

void DataDialogsTest::deleteDisposesOfTheBoxLater()
{
    DataProject data;
    DataOverview overview(data.project);
    overview.deleteUserType = [&](int index) { DeleteUserType(data.project, index); };
    overview.show();
    overview.showList(DataOverview::List::UserTypes);
    QPointer<QComboBox> box = overview.actionBoxes().at(0);
    // Entry 2 on row 0 deletes Guest through the deleteUserType callback.
    box->setCurrentIndex(2);
    overview.choose(box, 2);
    // The box is still alive right after choose: it has been renamed and dropped from actionBoxes,
    // and it goes away only once the event loop runs, within a second.
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("_cbt_"));
    QCOMPARE(overview.actionBoxes().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 1000);
    // With Guest gone, Member moves to index 0.
    QCOMPARE(data.project.ArrUserTypes[0].Name, QStringLiteral("Member"));
}

void DataDialogsTest::missingFormIsReportedInsteadOfOpened()
{
    DataProject data;
    QStackedWidget area;
    auto* design = new QWidget(&area);
    area.addWidget(design);
    DataAppTabs tabs;
    // The views share a stacked area with a design page and a tab bar; no builder window is
    // involved.
    DataViews views(data.project, data.state, &area, design, &tabs, nullptr);
    QList<int> opened;
    QStringList messages;
    views.openWindow = [&](int index) { opened << index; };
    views.showMessage = [&](const QString& message) { messages << message; };
    // -1 and 42 name no window of the fixture, so both are reported and only NRFIndex reaches
    // openWindow.
    data.project.ArrEntities[0].ERFIndex = -1;
    data.project.ArrEntities[0].VAFIndex = 42;
    views.openForm(data.project.ArrEntities[0].ERFIndex);
    views.openForm(data.project.ArrEntities[0].VAFIndex);
    views.openForm(data.project.ArrEntities[0].NRFIndex);
    QCOMPARE(opened, QList<int>{data.project.ArrEntities[0].NRFIndex});
    QCOMPARE(messages.size(), 2);
}

void DataDialogsTest::newTableThroughTheTabCreatesAndShowsTheList()
{
    DataProject data;
    // Marks the project as a data application so the views treat it as one.
    data.project.Type = TProject::kDataApplication;
    QStackedWidget area;
    auto* design = new QWidget(&area);
    area.addWidget(design);
    DataAppTabs tabs;
    DataViews views(data.project, data.state, &area, design, &tabs, nullptr);
    views.textWidth = &measure;
    QList<int> opened;
    views.openWindow = [&](int index) { opened << index; };
    views.runTableDialog = [](TableDialog& dialog) {
        dialog.nameField()->setText(QStringLiteral("tblMore"));
        dialog.fieldsEditor()->setFieldRows({{"note", "Text"}});
        return true;
    };
    const int windows = data.project.WindowCount();
    // The kTable tab runs runTableDialog, which accepts with "tblMore"; Entities() 1 then means
    // two tables.
    tabs.tab(QString::fromLatin1(DataAppTabs::kTable))->click();
    QCOMPARE(data.project.Entities(), 1);
    // The new table adds three windows, and exactly one window index is passed to openWindow.
    QCOMPARE(data.project.WindowCount(), windows + 3);
    QCOMPARE(opened, QList<int>{windows + 3});
    QVERIFY(views.overviewShown());
    QCOMPARE(tabs.selected(), QString::fromLatin1(DataAppTabs::kOverview));
    QCOMPARE(views.overview()->actionBoxes().size(), 2);

    // Opening window 0 of a data application marks "Main Form"; another window does not.
    views.windowOpened(0);
    QVERIFY(!views.overviewShown());
    QCOMPARE(tabs.selected(), QString::fromLatin1(DataAppTabs::kMainForm));
    views.windowOpened(1);
    QCOMPARE(tabs.selected(), QString());
    // After the project turns blank, followProject hides the tabs.
    data.project.Type = TProject::kBlankApplication;
    views.followProject();
    QVERIFY(tabs.isHidden());
}

// Creates the application and runs the private slots in declaration order.
QTEST_MAIN(DataDialogsTest)
#include "DataDialogsTest.moc"
