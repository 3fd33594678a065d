// Database steps in a running program, offscreen, against a real SQLite file: a button loads a
// table into a text grid and saves a text field into a record, off the user-interface thread.

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "itemwidgets/ItemWidgetDbGrid.h"
#include "itemwidgets/ItemWidgetNavigator.h"
#include "model/KivoProjectU.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include "RuntimeTestSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace kivo {
namespace {

// Runs database steps inside programs built in memory against a two-row SQLite products table that
// makeShop creates, and checks both the widgets and the file itself. dbStep fills the parameters a
// step needs, taking its engine, location and table key names from the action's catalogue entry.
// GridProgram bundles the temporary directory, shop file, project and running program. Its start()
// must come before widget(), grid(), click() or load(), while names() reads the file through its
// own connection. Results arrive asynchronously, so checks poll with QTRY macros or qWaitFor. The
// last test builds a real executable with the kivo tool and runs it offscreen.
const QString kWindow = QStringLiteral("MainWindow");
// Upper bound in milliseconds for every poll; a poll passes as soon as its condition holds.
constexpr int kWaitMs = 5000;

TItem makeItem(int type, const QString& name, int x, int y, int width = 200, int height = 24)
{
    return runtimetest::placedItem(type, name, x, y, width, height);
}

// A database step on the products table of the file, its keys where the builder writes them.
TKivoAction dbStep(int actionId, const QString& file, const QString& target)
{
    // actionId must be one the catalogue holds, since info is dereferenced at once.
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    // Param5 carries the target item and Param9 the window's name; Param10 is the window's
    // position, 0 for MainWindow.
    step.ParamsS.insert(QStringLiteral("Param5"), target);
    step.ParamsS.insert(QStringLiteral("Param9"), kWindow);
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
    // The engine, location and table key names differ per action, so they come from its catalogue
    // entry rather than being written literally.
    step.ParamsI.insert(info->db.engine, kDbmsAccess);
    step.ParamsS.insert(info->db.location, file);
    step.ParamsS.insert(info->db.table, QStringLiteral("products"));
    return step;
}

} // namespace

class RuntimeDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void buttonLoadsAGridAndSavesAField();
    void dbGridShowsTheMappedFieldsUnderItsTitles_data();
    void dbGridShowsTheMappedFieldsUnderItsTitles();
    void deleteStepRemovesTheSelectedRecord();
    void navigatorMovesAddsSavesAndDeletes();
    void navigatorKeepsChangesTheTableRefuses();
    void builtProgramRunsAStepOfEveryLayout();
};

namespace {
// The connection and query live in an inner scope so both are destroyed before removeDatabase,
// which Qt expects for a connection no longer in use. The first failing step ends the chain with
// false. The table gets id 1 for Chair and id 2 for Table.
bool makeShop(const QString& file)
{
    bool made = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        made = db.open() &&
               query.exec(QStringLiteral(
                   "create table products (id integer primary key, name text, price real)")) &&
               query.exec(QStringLiteral(
                   "insert into products (name, price) values ('Chair', 12.5), ('Table', 80)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return made;
}
} // namespace

void RuntimeDatabaseTest::buttonLoadsAGridAndSavesAField()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shop.mdb"));
    QVERIFY(makeShop(file));

    TProject project;
    project.Title = QStringLiteral("Shop");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Width = 600;
    window.Height = 400;
    window.ArrItems.push_back(makeItem(kItemDataGrid, QStringLiteral("Grid"), 20, 60, 400, 200));
    TItem name = makeItem(kItemTextField, QStringLiteral("Name"), 20, 20);
    // Quotes, a semicolon and a comment marker check that the value reaches the record exactly as
    // typed.
    name.Caption = QStringLiteral("Desk \"O'Brien\"; --");
    window.ArrItems.push_back(name);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 250, 20, 90);
    // Saves the Name field into the name column of the record whose id is 2, so Table becomes the
    // caption.
    TKivoAction save = dbStep(kActionTextFieldSaveToDatabase, file, QStringLiteral("Name"));
    save.ParamsS.insert(QStringLiteral("Param9b"), QStringLiteral("name"));
    save.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    save.ParamsS.insert(QStringLiteral("Param1b"), QStringLiteral("2"));
    button.Actions.push_back(save);
    // Pushed after the save, so the grid loads the table once the name has changed.
    button.Actions.push_back(dbStep(kActionGridLoadFromDatabase, file, QStringLiteral("Grid")));
    window.ArrItems.push_back(button);

    RuntimeProgram program(project);
    program.start();
    QCoreApplication::processEvents();
    RuntimeWindow* shown = program.mainWindow();
    auto* grid = qobject_cast<QTableWidget*>(shown->items().widget(QStringLiteral("Grid")));
    auto* run = shown->items().widget(QStringLiteral("Run"));
    QVERIFY(grid);
    QVERIFY(run);
    QTest::mouseClick(run, Qt::LeftButton);
    // Three rows: the column titles in row 0, then Chair and the changed record.
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 3, kWaitMs);
    // Column 1 holds name, with id in column 0.
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("name"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Chair"));
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("Desk \"O'Brien\"; --"));
}

namespace {

// A shop file, a window with the products grid, a button that runs the given steps, and the
// running program.
struct GridProgram
{
    // Deleted together with the fixture, taking the shop file with it.
    QTemporaryDir dir;
    QString file;
    TProject project;
    // Created only by start(), so it is null until then.
    std::unique_ptr<RuntimeProgram> program;

    explicit GridProgram(const QString& returnField = {}, bool withNavigator = false)
    {
        file = dir.filePath(QStringLiteral("shop.mdb"));
        // On failure the window keeps no items, and start() then returns false.
        if (!makeShop(file))
            return;
        project.Title = QStringLiteral("Shop");
        TWindow& window = project.ArrWindows[0];
        window.Name = kWindow;
        window.Width = 600;
        window.Height = 400;
        TItem grid = makeItem(kItemDBGrid, QStringLiteral("products_db"), 20, 60, 400, 200);
        // Columns follow the caption's order: price in column 0 and name in column 1, as the grid
        // checks read them.
        grid.Caption = QStringLiteral("price||||name||||");
        // Empty by default; the data rows show what the Text form gives for each setting.
        grid.Location = returnField;
        window.ArrItems.push_back(grid);
        if (withNavigator) {
            TItem navigator = makeItem(kItemDBNavigator, QStringLiteral("Nav"), 20, 270, 240, 25);
            // Names the grid the navigator drives, as window.item.
            navigator.Caption = kWindow + QStringLiteral(".products_db");
            window.ArrItems.push_back(navigator);
        }
        TItem load = makeItem(kItemButton, QStringLiteral("Load"), 250, 20, 90);
        load.Actions.push_back(loadStep());
        window.ArrItems.push_back(load);
        // Run is pushed last, so it is the back() item that start() gives the steps to.
        window.ArrItems.push_back(makeItem(kItemButton, QStringLiteral("Run"), 350, 20, 90));
    }

    // Runs the program; the "Run" button runs the given steps.
    bool start(std::vector<TKivoAction> steps = {})
    {
        if (project.ArrWindows[0].ArrItems.empty())
            return false;
        project.ArrWindows[0].ArrItems.back().Actions = std::move(steps);
        // The program is built from the project as it stands, so the steps must be set before this
        // line.
        program = std::make_unique<RuntimeProgram>(project);
        program->start();
        QCoreApplication::processEvents();
        return true;
    }

    // "Load A Database Table Into The DB Grid" as the windows made for tables write it: the
    // window by its position only.
    TKivoAction loadStep() const
    {
        TKivoAction load = dbStep(kActionDBGridLoadTable, file, QStringLiteral("products_db"));
        load.ParamsS.remove(QStringLiteral("Param9"));
        load.ParamsS.insert(QStringLiteral("Param9b"),
                            QStringLiteral("name=name||||price=price||||"));
        return load;
    }
    QWidget* widget(const QString& name) const
    {
        return program->mainWindow()->items().widget(name);
    }
    ItemDbGrid* grid() const { return qobject_cast<ItemDbGrid*>(widget("products_db")); }
    void click(const QString& button) const { QTest::mouseClick(widget(button), Qt::LeftButton); }
    bool load() const
    {
        // Emptying the records first means the wait below sees this load's rows, not rows left by
        // an earlier load.
        grid()->records()->reset({});
        click(QStringLiteral("Load"));
        // Returns false if no row arrives within kWaitMs.
        return QTest::qWaitFor([&] { return grid()->records()->rowCount() > 0; }, kWaitMs);
    }
    QStringList names() const
    {
        QStringList found;
        {
            // A connection of its own, removed once its scope closes, reads the file as the
            // program left it, with rows in id order.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery query(QStringLiteral("select name from products order by id"), db);
            while (query.next())
                found << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return found;
    }
};

void pressNavigator(const GridProgram& shop, ItemNavigator::Button which)
{
    auto* navigator = qobject_cast<ItemNavigator*>(shop.widget(QStringLiteral("Nav")));
    QVERIFY(navigator);
    // Waits for the navigator to be enabled before the press and again after it, then processes
    // events, so the checks that follow see the press's result. A failed check here returns only
    // from this helper, but QTest still records the failure.
    QTRY_VERIFY_WITH_TIMEOUT(navigator->isEnabled(), kWaitMs);
    navigator->button(which)->click();
    QTRY_VERIFY_WITH_TIMEOUT(navigator->isEnabled(), kWaitMs);
    QCoreApplication::processEvents();
}

} // namespace

void RuntimeDatabaseTest::initTestCase()
{
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
}

void RuntimeDatabaseTest::dbGridShowsTheMappedFieldsUnderItsTitles_data()
{
    QTest::addColumn<QString>("returnField");
    QTest::addColumn<QString>("selectedValue");
    // Table, at row 1, has id 2, so without a usable return field the Text value is that key.
    QTest::newRow("no return field: the primary key") << QString() << QStringLiteral("2");
    QTest::newRow("return field") << QStringLiteral("name") << QStringLiteral("Table");
    QTest::newRow("return field not in the table: the primary key")
        << QStringLiteral("nosuchfield") << QStringLiteral("2");
}

void RuntimeDatabaseTest::dbGridShowsTheMappedFieldsUnderItsTitles()
{
    QFETCH(QString, returnField);
    QFETCH(QString, selectedValue);
    GridProgram shop(returnField);
    QVERIFY(shop.start());
    ItemDbGrid* grid = shop.grid();
    QVERIFY(grid);
    QVERIFY(shop.load());
    // Two rows, one per record, with the titles kept in the header rather than in a row.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, kWaitMs);
    QCOMPARE(grid->model()->columnCount(), 2);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("Table"));
    // Column 0 is price; the stored real 80 is shown without a fraction.
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("80"));
    const auto value = [&](ValueForm form) {
        return shop.program->componentValue(kWindow, QStringLiteral("products_db"), form);
    };
    // With nothing selected the Number form gives 0; selecting row 1 makes it 2.
    QCOMPARE(value(ValueForm::Number), std::optional<QString>(QStringLiteral("0")));
    grid->selectRecord(1);
    QCOMPARE(value(ValueForm::Number), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(value(ValueForm::Text), std::optional<QString>(selectedValue));
}

void RuntimeDatabaseTest::deleteStepRemovesTheSelectedRecord()
{
    GridProgram shop;
    // The "Delete Selected" button of the windows made for tables: the record the grid's
    // selected row shows, then the grid loaded again.
    TKivoAction remove(findAction(kActionDeleteRecord)->caption);
    remove.ParamsI.insert(QStringLiteral("ActionID"), kActionDeleteRecord);
    remove.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    // Param1b names the grid whose selected row picks the record; the file, table, engine and key
    // field follow.
    remove.ParamsS.insert(QStringLiteral("Param1b"), kWindow + QStringLiteral(".products_db"));
    remove.ParamsS.insert(QStringLiteral("Param13b"), shop.file);
    remove.ParamsS.insert(QStringLiteral("Param3b"), QStringLiteral("products"));
    remove.ParamsI.insert(QStringLiteral("Param2b"), kDbmsAccess);
    remove.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    // The reload comes after the delete, so the grid drops the removed row.
    QVERIFY(shop.start({remove, shop.loadStep()}));
    QVERIFY(shop.load());

    // Nothing selected: nothing is deleted.
    shop.click(QStringLiteral("Run"));
    // Nothing should change, so there is no condition to poll; the fixed wait gives a wrongful
    // delete time to land.
    QTest::qWait(300);
    QCOMPARE(shop.names(), (QStringList{QStringLiteral("Chair"), QStringLiteral("Table")}));

    // Row 0 is Chair, id 1.
    shop.grid()->selectRecord(0);
    shop.click(QStringLiteral("Run"));
    QTRY_COMPARE_WITH_TIMEOUT(shop.names(), QStringList{QStringLiteral("Table")}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shop.grid()->model()->rowCount(), 1, kWaitMs);
}

void RuntimeDatabaseTest::navigatorMovesAddsSavesAndDeletes()
{
    GridProgram shop({}, true);
    QVERIFY(shop.start());
    QVERIFY(shop.load());
    ItemDbGrid* grid = shop.grid();
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, kWaitMs);

    pressNavigator(shop, ItemNavigator::Last);
    QCOMPARE(grid->selectedRow(), 1);
    pressNavigator(shop, ItemNavigator::Prior);
    QCOMPARE(grid->selectedRow(), 0);
    pressNavigator(shop, ItemNavigator::Next);
    QCOMPARE(grid->selectedRow(), 1);
    pressNavigator(shop, ItemNavigator::First);
    QCOMPARE(grid->selectedRow(), 0);

    // A changed name and a new record, saved together.
    grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("Stool'; drop table x"));
    pressNavigator(shop, ItemNavigator::Insert);
    const int added = grid->selectedRow();
    // After First, Insert places the new row at row 1 and selects it.
    QCOMPARE(added, 1);
    grid->finishEditing();
    grid->model()->setData(grid->model()->index(added, 1), QStringLiteral("Lamp"));
    // Column 0 is price.
    grid->model()->setData(grid->model()->index(added, 0), QStringLiteral("19.5"));
    pressNavigator(shop, ItemNavigator::Post);
    // Post stores the edit and the new row together; Lamp gets id 3, so it comes last.
    QCOMPARE(shop.names(), (QStringList{QStringLiteral("Stool'; drop table x"),
                                        QStringLiteral("Table"), QStringLiteral("Lamp")}));
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 3, kWaitMs);
    QVERIFY(!grid->records()->hasUnsavedRows());

    // The saved record got its key from the table: it can be deleted at once.
    grid->selectRecord(2);
    pressNavigator(shop, ItemNavigator::Delete);
    QCOMPARE(shop.names(),
             (QStringList{QStringLiteral("Stool'; drop table x"), QStringLiteral("Table")}));
    QCOMPARE(grid->model()->rowCount(), 2);
}

void RuntimeDatabaseTest::navigatorKeepsChangesTheTableRefuses()
{
    GridProgram shop({}, true);
    QVERIFY(shop.start());
    QVERIFY(shop.load());
    ItemDbGrid* grid = shop.grid();
    // A price that is no number cannot be stored: nothing is saved, the typing stays.
    grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("Bench"));
    // The price in row 1 is not a number, so the post is refused for every change, Bench included.
    grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("cheap"));
    pressNavigator(shop, ItemNavigator::Post);
    QCOMPARE(shop.names(), (QStringList{QStringLiteral("Chair"), QStringLiteral("Table")}));
    QVERIFY(grid->records()->hasUnsavedRows());
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Bench"));
    // Cancel brings back what the table holds.
    pressNavigator(shop, ItemNavigator::Cancel);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Chair"));
    QVERIFY(!grid->records()->hasUnsavedRows());
}

void RuntimeDatabaseTest::builtProgramRunsAStepOfEveryLayout()
{
    // A real built program: its launch event adds, reads, queries, updates, shows and deletes
    // records, then ends the program.
    GridProgram shop;
    const QString file = shop.file;
    // The fixture's project is copied, so the items added here leave shop.project untouched.
    TProject project = shop.project;
    TWindow& window = project.ArrWindows[0];
    TItem name = makeItem(kItemTextField, QStringLiteral("Name"), 20, 20);
    // SQL-shaped text checks that the value is stored as typed and that the table survives it.
    name.Caption = QStringLiteral("Desk 'x'); drop table products; --");
    window.ArrItems.push_back(name);
    window.ArrItems.push_back(makeItem(kItemTextField, QStringLiteral("Other"), 20, 300));
    // dbStep makes steps for a button click; this lambda moves each one to the program's launch.
    const auto launchStep = [&](int actionId, const QString& target = {}) {
        TKivoAction step = dbStep(actionId, file, target);
        step.ParamsI.insert(QStringLiteral("EventID"), kEventProgramLaunch);
        return step;
    };
    // Puts a literal value into value slot 1 of the step; here it is the id of the record to
    // change or delete.
    const auto direct = [](TKivoAction& step, const QString& value) {
        TValueSlot slot;
        slot.value = value;
        writeValueSlot(step, 1, slot);
    };
    TKivoAction add = launchStep(kActionAddRecord);
    // The new record, id 3, takes its name from the Name field and a price of 5.
    add.ParamsS.insert(QStringLiteral("Param9"),
                       QStringLiteral("name=MainWindow.Name||||price=5||||"));
    TKivoAction read = launchStep(kActionTextFieldLoadFromDatabase, QStringLiteral("Other"));
    // Reads the name of record 2, Table, into Other.
    read.ParamsS.insert(QStringLiteral("Param9b"), QStringLiteral("name"));
    read.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    read.ParamsS.insert(QStringLiteral("Param1b"), QStringLiteral("2"));
    TKivoAction query = launchStep(kActionExecuteSql);
    // Counts records named like either field, the new record and Table, so the result is 2.
    query.ParamsS.insert(QStringLiteral("Param9"),
                         QStringLiteral("select count(*) from products where name = "
                                        "[[MainWindow.Name]] or name = [[MainWindow.Other]]"));
    TKivoAction update = launchStep(kActionUpdateRecord);
    update.ParamsS.insert(QStringLiteral("Param9b"), QStringLiteral("price=99||||"));
    update.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    // Record 2's price becomes 99.
    direct(update, QStringLiteral("2"));
    TKivoAction remove = launchStep(kActionDeleteRecord);
    remove.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    // Record 1, Chair, is deleted.
    direct(remove, QStringLiteral("1"));
    TKivoAction close = launchStep(kActionCloseProgram);
    for (TKivoAction* step : {&add, &read, &query, &update, &remove, &close}) {
        // General steps name no item.
        if (!findAction(step->ParamsI.value(QStringLiteral("ActionID")))->isItemAction()) {
            step->ParamsS.insert(QStringLiteral("Param5"), QString());
            step->ParamsI.insert(QStringLiteral("Param10"), -1);
        }
    }
    // loadStep() is made for a click, so each step's event is set to launch here. The steps are
    // pushed in the order the results below depend on.
    for (const TKivoAction& step : {add, read, query, update, shop.loadStep(), remove, close}) {
        TKivoAction launched = step;
        launched.ParamsI.insert(QStringLiteral("EventID"), kEventProgramLaunch);
        project.ProgramItem.Actions.push_back(launched);
    }
    const QString projectFile = shop.dir.filePath(QStringLiteral("shop.kivo"));
    // The project is written to a file for the command-line build.
    KivoProject::writeProject(project, projectFile);
    QProcess build;
    const QString target = shop.dir.filePath(QStringLiteral("Shop"));
    build.start(QStringLiteral(KIVO_OUT_DIR "/kivo"),
                {QStringLiteral("build"), projectFile, QStringLiteral("-o"), target});
    // The build gets 30 seconds, and a non-zero exit prints its error output.
    QVERIFY(build.waitForFinished(30000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Offscreen, so the program runs without a display. The config directory moves into the
    // temporary one, and KIVO_RUNTIME_DUMP is dropped so the test's own setting does not reach the
    // program.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), shop.dir.filePath(QStringLiteral("cfg")));
    environment.remove(QStringLiteral("KIVO_RUNTIME_DUMP"));
    program.setProcessEnvironment(environment);
    // The build output gets .exe appended to the given target.
    program.start(target + QStringLiteral(".exe"), {});
    QVERIFY(program.waitForFinished(30000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // A failed: line in the error output fails the test and prints all of that output.
    QVERIFY2(!errors.contains(QStringLiteral("failed:")), qPrintable(errors));
    QCOMPARE(program.exitCode(), 0);
    // Both the typed name and the name read into "Other" were found.
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(),
             QStringLiteral("message: count(*)\n2"));
    // Chair was deleted and Table kept its name, while the new record kept the typed text, so the
    // table survived it.
    QCOMPARE(shop.names(), (QStringList{QStringLiteral("Table"),
                                        QStringLiteral("Desk 'x'); drop table products; --")}));
}

} // namespace kivo

QTEST_MAIN(kivo::RuntimeDatabaseTest)
#include "RuntimeDatabaseTest.moc"
