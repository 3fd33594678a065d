// Database steps in a running program, offscreen, against a real SQLite file: a button loads a
// table into a text grid and saves a text field into a record, off the user-interface thread.

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kivo {
namespace {

const QString kWindow = QStringLiteral("MainWindow");
constexpr int kWaitMs = 5000;

TItem makeItem(int type, const QString& name, int x, int y, int width = 200, int height = 24)
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = x;
    item.Y = y;
    item.Width = width;
    item.Height = height;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QStringLiteral("Panel10");
    return item;
}

// A database step on the products table of the file, its keys where the builder writes them.
TKivoAction dbStep(int actionId, const QString& file, const QString& target)
{
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    step.ParamsS.insert(QStringLiteral("Param5"), target);
    step.ParamsS.insert(QStringLiteral("Param9"), kWindow);
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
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
    void buttonLoadsAGridAndSavesAField();
    void dbGridShowsTheMappedFieldsUnderItsTitles();
};

namespace {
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
    name.Caption = QStringLiteral("Desk \"O'Brien\"; --");
    window.ArrItems.push_back(name);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 250, 20, 90);
    TKivoAction save = dbStep(kActionTextFieldSaveToDatabase, file, QStringLiteral("Name"));
    save.ParamsS.insert(QStringLiteral("Param9b"), QStringLiteral("name"));
    save.ParamsS.insert(QStringLiteral("Param11b"), QStringLiteral("id"));
    save.ParamsS.insert(QStringLiteral("Param1b"), QStringLiteral("2"));
    button.Actions.push_back(save);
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
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 3, kWaitMs);
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("name"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Chair"));
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("Desk \"O'Brien\"; --"));
}

void RuntimeDatabaseTest::dbGridShowsTheMappedFieldsUnderItsTitles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shop.mdb"));
    QVERIFY(makeShop(file));

    TProject project;
    project.Title = QStringLiteral("Shop");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    TItem grid = makeItem(kItemDBGrid, QStringLiteral("products_db"), 20, 60, 400, 200);
    grid.Caption = QStringLiteral("price||||name||||");
    window.ArrItems.push_back(grid);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 250, 20, 90);
    TKivoAction load = dbStep(kActionDBGridLoadTable, file, QStringLiteral("products_db"));
    load.ParamsS.insert(QStringLiteral("Param9b"), QStringLiteral("name=name||||price=price||||"));
    button.Actions.push_back(load);
    window.ArrItems.push_back(button);

    RuntimeProgram program(project);
    program.start();
    QCoreApplication::processEvents();
    auto* shown = qobject_cast<QTableWidget*>(
        program.mainWindow()->items().widget(QStringLiteral("products_db")));
    QVERIFY(shown);
    QTest::mouseClick(program.mainWindow()->items().widget(QStringLiteral("Run")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shown->rowCount(), 2, kWaitMs);
    QCOMPARE(shown->columnCount(), 2);
    QCOMPARE(shown->horizontalHeaderItem(1)->text(), QStringLiteral("name"));
    QCOMPARE(shown->item(1, 1)->text(), QStringLiteral("Table"));
    QCOMPARE(shown->item(1, 0)->text(), QStringLiteral("80"));
    shown->setCurrentCell(1, 0);
    QCOMPARE(program.componentValue(kWindow, QStringLiteral("products_db"), ValueForm::Number),
             std::optional<QString>(QStringLiteral("2")));
}

} // namespace kivo

QTEST_MAIN(kivo::RuntimeDatabaseTest)
#include "RuntimeDatabaseTest.moc"
