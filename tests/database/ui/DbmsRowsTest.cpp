/*
 * Exercises the database connection rows widget and the condition settings dialog that embeds it,
 * through their accessors rather than real clicks. The row tests pick an engine on the combo box
 * and check four things for both layouts: which rows are visible, the location caption, and where
 * the lower panel starts. Other tests drive the placeholder menu, the injected file chooser and
 * the parameter table. The dialog tests load a TKivoAction's Condition* keys, compare the
 * controls, then store into a fresh action. The cancel test runs the modal edit while a zero-delay
 * timer changes a field and presses a button once the dialog's loop is running.
 */
#include "database/ui/DbmsRows.h"
#include "database/ui/DBSettingsF.h"
#include "functions/ActionCatalogue.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kivo;

namespace {

// Builds an item with only its type and name set; every other TItem field keeps what default
// construction gives it.
TItem item(int type, const QString& name)
{
    TItem result;
    result.ItemType = type;
    result.Name = name;
    return result;
}

// Two windows with the kinds the "=" list offers between others it leaves out.
TProject projectWithFields()
{
    TProject project;
    TWindow first;
    first.Name = QStringLiteral("Main");
    // The window and item order here is the order the value list must show: Main.Name, Main.Age,
    // Other.Notes, with the button and the label left out.
    first.ArrItems = {item(kItemButton, "Ok"), item(kItemTextField, "Name"),
                      item(kItemNumberSelector, "Age")};
    TWindow second;
    second.Name = QStringLiteral("Other");
    second.ArrItems = {item(kItemTextBox, "Notes"), item(kItemLabel, "Title")};
    project.ArrWindows = {first, second};
    return project;
}

} // namespace

// Each private slot is one QTest case; rowRule runs once per row added in rowRule_data.
class DbmsRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowRule_data();
    void rowRule();
    void backToAccessShowsLocationAgain();
    void placeholderMenuReplacesTheLocation();
    void browseTakesTheChosenFile();
    void parametersKeepOneEmptyRowAndSkipBlankNames();
    void settingsDialogLoadsAndStoresTheConditionKeys();
    void settingsDialogShowsATypedValueAsText();
    void settingsDialogCancelStoresNothingAndClosesTheConnection();
};

void DbmsRowsTest::rowRule_data()
{
    // The engine column is the index set on the combo box and compared with dbms(), so 0 to 4
    // follow the row names from MS Access to Oracle.
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("form"); // 0 database settings, 1 new table
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("location");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<bool>("port");
    // Worked numbers: in the settings layout a server engine moves the lower panel from 75 to 99,
    // which is 24 pixels for the port row; in the new table layout it moves from 79 to 113.
    QTest::addColumn<int>("lowerTop");

    const QString location = QStringLiteral("Location:");
    const QString server = QStringLiteral("Server:");
    // Every server engine shows its server and its port: without them a MySQL program would
    // always reach this machine and an Oracle connection would name no host.
    QTest::newRow("settings/MS Access") << 0 << 0 << location << true << true << false << 75;
    QTest::newRow("settings/MS SQL Server") << 1 << 0 << server << true << false << true << 99;
    QTest::newRow("settings/PostgreSQL") << 2 << 0 << server << true << false << true << 99;
    QTest::newRow("settings/MySQL") << 3 << 0 << server << true << false << true << 99;
    QTest::newRow("settings/Oracle") << 4 << 0 << server << true << false << true << 99;
    QTest::newRow("new table/MS Access") << 0 << 1 << location << true << true << false << 79;
    QTest::newRow("new table/PostgreSQL") << 2 << 1 << server << true << false << true << 113;
    QTest::newRow("new table/Oracle") << 4 << 1 << server << true << false << true << 113;
}

void DbmsRowsTest::rowRule()
{
    QFETCH(int, engine);
    QFETCH(int, form);
    QFETCH(QString, caption);
    QFETCH(bool, location);
    QFETCH(bool, buttons);
    QFETCH(bool, port);
    QFETCH(int, lowerTop);

    DbmsRows::Options options;
    // The tops table chosen here gives the y of each row, so the same widget serves both forms
    // with different spacing.
    options.tops = form == 0 ? DbmsRows::kDatabaseSettingsTops : DbmsRows::kNewTableTops;
    DbmsRows rows(options);
    // isVisible is only true for a shown widget, so show() must come before the visibility checks.
    rows.show();
    // Through the user's choice, by way of PostgreSQL so that every caption has been shown.
    rows.dbmsChoice()->setCurrentIndex(kDbmsPostgreSql);
    rows.dbmsChoice()->setCurrentIndex(engine);

    QCOMPARE(rows.dbms(), engine);
    QCOMPARE(rows.locationLabel()->text(), caption);
    QCOMPARE(rows.locationLabel()->isVisible(), location);
    QCOMPARE(rows.locationField()->isVisible(), location);
    QCOMPARE(rows.placeholderButton()->isVisible(), buttons);
    QCOMPARE(rows.browseButton()->isVisible(), buttons);
    QCOMPARE(rows.portLabel()->isVisible(), port);
    QCOMPARE(rows.portField()->isVisible(), port);
    // lowerPanelTop is the computed value and y() is where the panel really sits; both must agree.
    QCOMPARE(rows.lowerPanelTop(), lowerTop);
    QCOMPARE(rows.lowerPanel()->y(), lowerTop);
    // The lower panel never covers a row that is shown.
    if (location)
        QVERIFY(rows.locationField()->geometry().bottom() < lowerTop);
    if (port)
        QVERIFY(rows.portField()->geometry().bottom() < lowerTop);
}

void DbmsRowsTest::backToAccessShowsLocationAgain()
{
    DbmsRows rows;
    // Shown for the same reason as in rowRule: the visibility checks need a shown widget.
    rows.show();
    rows.setDbms(kDbmsMySql);
    QVERIFY(rows.locationField()->isVisible());
    QVERIFY(rows.portField()->isVisible());
    QCOMPARE(rows.locationLabel()->text(), QStringLiteral("Server:"));
    rows.setDbms(kDbmsAccess);
    QVERIFY(!rows.portField()->isVisible());
    QVERIFY(rows.locationField()->isVisible());
    QCOMPARE(rows.locationLabel()->text(), QStringLiteral("Location:"));
    // A damaged index falls back to the first engine.
    rows.setDbms(17);
    QCOMPARE(rows.dbms(), static_cast<int>(kDbmsAccess));
}

void DbmsRowsTest::placeholderMenuReplacesTheLocation()
{
    DbmsRows rows;
    rows.show();
    rows.setLocation(QStringLiteral("C:\\old.mdb"));
    // The triggers below pick entries by index, so this order fixes index 3 as Program's Folder
    // and index 1 as All Users Documents Folder.
    const QList<QAction*> entries = rows.placeholderMenu()->actions();
    QStringList texts;
    for (QAction* entry : entries)
        texts << entry->text();
    QCOMPARE(texts, (QStringList{"My Documents Folder", "All Users Documents Folder",
                                 "Program Files Folder", "Program's Folder", "Desktop"}));
    // Triggering replaces the whole location instead of inserting into it: the old path is gone
    // and only the placeholder with a trailing backslash remains.
    entries[3]->trigger();
    QCOMPARE(rows.location(), QStringLiteral("[Program Folder]\\"));
    entries[1]->trigger();
    QCOMPARE(rows.location(), QStringLiteral("[All Users Documents]\\"));

    // The settings dialog keeps its own spelling of the second entry.
    TProject project;
    // An empty project is enough to build the dialog and reach its rows.
    TfmDBSettings dialog(project);
    QCOMPARE(dialog.rows()->placeholderMenu()->actions()[1]->text(),
             QStringLiteral("All Users  Documents Folder"));
}

void DbmsRowsTest::browseTakesTheChosenFile()
{
    DbmsRows rows;
    QString filterAsked;
    QString startAsked;
    QString answer = QStringLiteral("/data/shop.mdb");
    // The injected chooser stands in for a file dialog; it receives the file filter and, as its
    // start, the current location.
    rows.setFileChooser([&](const QString& filter, const QString& start) {
        filterAsked = filter;
        startAsked = start;
        return answer;
    });
    rows.setLocation(QStringLiteral("/data/old.mdb"));
    rows.browseButton()->click();
    QCOMPARE(startAsked, QStringLiteral("/data/old.mdb"));
    QVERIFY(filterAsked.contains(QStringLiteral("*.accdb")));
    QCOMPARE(rows.location(), QStringLiteral("/data/shop.mdb"));
    answer.clear(); // cancelled: the location stays
    // browse() is called directly here; the empty answer counts as cancel.
    rows.browse();
    QCOMPARE(rows.location(), QStringLiteral("/data/shop.mdb"));
}

void DbmsRowsTest::parametersKeepOneEmptyRowAndSkipBlankNames()
{
    DbmsRows rows;
    QTableWidget* editor = rows.parametersEditor();
    QCOMPARE(editor->rowCount(), 1);
    editor->setItem(0, 0, new QTableWidgetItem(QStringLiteral("sslmode")));
    QCOMPARE(editor->rowCount(), 2); // editing the last row offers a new one
    editor->setItem(0, 1, new QTableWidgetItem(QStringLiteral("require")));
    QCOMPARE(editor->rowCount(), 2);
    // Row 1 is the empty row that was offered; a value without a name never becomes a pair,
    // because parameters() skips rows whose name is blank.
    editor->setItem(1, 1, new QTableWidgetItem(QStringLiteral("value without a name")));
    QCOMPARE(rows.parameters(), (TPairList{{"sslmode", "require"}}));

    rows.setParameters({{"a", "1"}, {"b", "x=y"}});
    // The row with the blank name took the second pair; a new empty row stays at the bottom.
    QCOMPARE(rows.parameters(), (TPairList{{"sslmode", "require"}, {"a", "1"}, {"b", "x=y"}}));
    // item() must exist for the last row; its blank name is the one empty row always left for
    // typing.
    QVERIFY(editor->item(editor->rowCount() - 1, 0)->text().trimmed().isEmpty());
}

void DbmsRowsTest::settingsDialogLoadsAndStoresTheConditionKeys()
{
    const TProject project = projectWithFields();
    TfmDBSettings dialog(project);
    TKivoAction step;
    step.ParamsI.insert("ConditionDBMS", kDbmsPostgreSql);
    step.ParamsS.insert("ConditionDBPath", "db.local");
    step.ParamsS.insert("ConditionDBPort", "5433");
    step.ParamsS.insert("ConditionDBName", "shop");
    // The trailing bars must come back unchanged when the dialog stores into a fresh action.
    step.ParamsS.insert("ConditionDBParams", "sslmode=disable||||");
    step.ParamsS.insert("ConditionDBTable", "users");
    step.ParamsS.insert("ConditionDBKeyField", "id");
    // Main.Age is the name of a field of projectWithFields, so the combo box selects it (index 1)
    // instead of holding free text.
    step.ParamsS.insert("ConditionDBKeyValue", "Main.Age");
    step.ParamsS.insert("ConditionDBField", "name");
    dialog.loadFrom(step);

    QStringList listed;
    for (int i = 0; i < dialog.valueChoice()->count(); ++i)
        listed << dialog.valueChoice()->itemText(i);
    // Only the text field, the number selector and the text box are listed, each as window.item,
    // in window order and then item order.
    QCOMPARE(listed, (QStringList{"Main.Name", "Main.Age", "Other.Notes"}));
    QCOMPARE(dialog.valueChoice()->currentIndex(), 1);
    QCOMPARE(dialog.rows()->dbms(), static_cast<int>(kDbmsPostgreSql));
    QCOMPARE(dialog.rows()->port(), QStringLiteral("5433"));
    QCOMPARE(dialog.whereField()->text(), QStringLiteral("id"));
    QCOMPARE(dialog.fieldField()->text(), QStringLiteral("name"));

    TKivoAction stored;
    dialog.storeInto(stored);
    for (const char* key :
         {"ConditionDBPath", "ConditionDBPort", "ConditionDBName", "ConditionDBParams",
          "ConditionDBTable", "ConditionDBKeyField", "ConditionDBKeyValue", "ConditionDBField"})
        QCOMPARE(stored.ParamsS.value(key), step.ParamsS.value(key));
    QCOMPARE(stored.ParamsI.value("ConditionDBMS"), static_cast<int>(kDbmsPostgreSql));
    // Nothing else of the step is touched.
    QCOMPARE(stored.ParamsI.value("ConditionID"), -1);
}

void DbmsRowsTest::settingsDialogShowsATypedValueAsText()
{
    const TProject project = projectWithFields();
    TfmDBSettings dialog(project);
    TKivoAction step;
    step.ParamsS.insert("ConditionDBKeyValue", "42");
    dialog.loadFrom(step);
    // A value that names no listed field selects no index, yet it is still shown as the combo
    // box's editable text.
    QCOMPARE(dialog.valueChoice()->currentIndex(), -1);
    QCOMPARE(dialog.valueChoice()->currentText(), QStringLiteral("42"));
    TKivoAction stored;
    dialog.storeInto(stored);
    QCOMPARE(stored.ParamsS.value("ConditionDBKeyValue"), QStringLiteral("42"));
    QCOMPARE(stored.ParamsS.value("ConditionDBParams"), QString()); // empty list, empty text
}

void DbmsRowsTest::settingsDialogCancelStoresNothingAndClosesTheConnection()
{
    const TProject project = projectWithFields();
    TfmDBSettings dialog(project);
    int closed = 0;
    // Counts how often the dialog asks to close its connection; cancel must ask exactly once.
    dialog.setCloseConnection([&] { ++closed; });
    TKivoAction step;
    step.ParamsS.insert("ConditionDBTable", "before");
    // edit() runs a modal loop and only returns after a button is pressed; the zero-delay timer
    // fires inside that loop to change the table field and press Cancel.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.tableField()->setText(QStringLiteral("after"));
        dialog.buttons()->button(QDialogButtonBox::Cancel)->click();
    });
    QVERIFY(!dialog.edit(step));
    // Cancel leaves the step as it was loaded, even though the table field was changed.
    QCOMPARE(step.ParamsS.value("ConditionDBTable"), QStringLiteral("before"));
    QCOMPARE(closed, 1);

    QTimer::singleShot(0, &dialog, [&] {
        dialog.tableField()->setText(QStringLiteral("after"));
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    // Done the same way with OK: edit returns true and the changed table is written into step.
    QVERIFY(dialog.edit(step));
    QCOMPARE(step.ParamsS.value("ConditionDBTable"), QStringLiteral("after"));
    // The OK button keeps the ampersand that marks its keyboard mnemonic.
    QCOMPARE(dialog.buttons()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("&OK"));
}

QTEST_MAIN(DbmsRowsTest)
#include "DbmsRowsTest.moc"
