// Database steps and the database condition against a real SQLite file: values from items and
// literals, bound references in SQL, text grids, item values, and failures that name the reason.

#include "EngineTestSupport.h"

#include "engine/DbGridSource.h"
#include "model/ItemU.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kivo::enginetest {
namespace {

// The recording host with text grids.
class GridHost : public RecordingHost
{
public:
    // Each text grid, keyed by "Window.Item"; a row is a list of cell texts.
    QMap<QString, QList<QStringList>> grids; // by "Window.Item"

    // A grid never set gives nullopt, so steps can tell a missing grid from an empty one.
    std::optional<QList<QStringList>> gridCells(const QString& window,
                                                const QString& item) const override
    {
        const auto found = grids.constFind(window + QLatin1Char('.') + item);
        if (found == grids.cend())
            return std::nullopt;
        return *found;
    }
    // Each save replaces the whole grid for that key.
    HostResult setGridCells(const QString& window, const QString& item,
                            const QList<QStringList>& rows) override
    {
        grids[window + QLatin1Char('.') + item] = rows;
        return HostResult::done();
    }

    // DB grids: titles in row 0, then each record's cells and key, and the chunks they came in.
    QMap<QString, TDbGridSource> sources;
    // The size of each append since the last beginDbGridLoad, in the order the appends arrived.
    QList<qsizetype> chunks;
    // Starting a load resets the grid to its title row and clears chunks, so chunks covers only
    // the latest load.
    HostResult beginDbGridLoad(const QString& window, const QString& item,
                               const QStringList& titles, const TDbGridSource& source) override
    {
        grids[window + QLatin1Char('.') + item] = {titles};
        sources[window + QLatin1Char('.') + item] = source;
        chunks.clear();
        return HostResult::done();
    }
    // Each append adds its rows below the rows already in the grid and records how many came in
    // that batch.
    HostResult appendDbGridRows(const QString& window, const QString& item,
                                QList<QStringList> rows) override
    {
        chunks << rows.size();
        grids[window + QLatin1Char('.') + item].append(rows);
        return HostResult::done();
    }
    std::vector<QString> messages;
    // Keeps the text for exact checks, then calls RecordingHost::showMessage so the base class
    // still handles the message.
    HostResult showMessage(const QString& text) override
    {
        messages.push_back(text);
        return RecordingHost::showMessage(text);
    }
};

class DatabaseSteps : public testing::Test
{
protected:
    // Builds a six-item project and a SQLite file with two products: Chair (id 1, 12.5, qty 3,
    // dated 2026-03-01) and Table (id 2, 80, qty 1, 2025-12-24T00:00:00).
    DatabaseSteps()
        : project(projectWith({"MainWindow"}, {{"MainWindow", "Name", kItemTextField},
                                               {"MainWindow", "Qty", kItemNumberSelector},
                                               {"MainWindow", "Notes", kItemTextBox},
                                               {"MainWindow", "When", kItemDateSelector},
                                               {"MainWindow", "Grid", kItemDataGrid},
                                               {"MainWindow", "Records", kItemDBGrid}})),
          settings(settingsIn(folder))
    {
        host.addItem("MainWindow", "Name", {"Chair", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Qty", {"4", QStringLiteral("4"), {}, {}});
        host.addItem("MainWindow", "Notes", {"", std::nullopt, {}, {}});
        host.addItem("MainWindow", "When", {"", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Grid", {"", std::nullopt, {}, {}});
        // The text grid starts with titles A and B, which a load may replace.
        host.grids["MainWindow.Grid"] = {{"A", "B"}};
        host.addItem("MainWindow", "Records", {"", QStringLiteral("0"), {}, {}});

        // The file is named .mdb but written by the QSQLITE driver, and dbStep points every step
        // at it under the kDbmsAccess engine.
        m_path = folder.filePath("shop.mdb");
        // Each fixture uses its own connection name, so the test's connection is kept apart from
        // any other one.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName());
        db.setDatabaseName(m_path);
        EXPECT_TRUE(db.open());
        exec("create table products (id integer primary key, name text, price real, qty "
             "integer, added text)");
        exec("insert into products (name, price, qty, added) values ('Chair', 12.5, 3, "
             "'2026-03-01')");
        exec("insert into products (name, price, qty, added) values ('Table', 80, 1, "
             "'2025-12-24T00:00:00')");
    }
    ~DatabaseSteps() override
    {
        // database(name, false) does not open the connection again just to close it;
        // removeDatabase then drops the name.
        QSqlDatabase::database(connectionName(), false).close();
        QSqlDatabase::removeDatabase(connectionName());
    }

    // The object's address makes the connection name unique among live fixtures.
    QString connectionName() const { return QStringLiteral("steps-%1").arg(quintptr(this)); }
    void exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(connectionName()));
        // An ASSERT inside this void helper ends only the helper, so the calling test goes on.
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }
    // Returns the first column of each result row as text, in the order the query returns them.
    QStringList column(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(connectionName()));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

    // A database step on the shop's products table, its keys where the builder writes them.
    TKivoAction dbStep(int actionId, const QString& item = {})
    {
        const ActionInfo* info = findAction(actionId);
        TKivoAction action =
            item.isEmpty() ? step(actionId) : itemStep(actionId, "MainWindow", item);
        // Each action has its own parameter names for engine, file, table and the rest; info->db
        // says which keys this action uses.
        const TDbKeys& keys = info->db;
        action.ParamsI.insert(keys.engine, kDbmsAccess);
        action.ParamsS.insert(keys.location, m_path);
        action.ParamsS.insert(keys.table, "products");
        return action;
    }
    void set(TKivoAction& action, QString TDbKeys::*key, const QString& value)
    {
        // Finds the action's key names through its ActionID, then writes the value under the key
        // the member pointer picks. For example, &TDbKeys::fields stores the field list under the
        // add action's fields key.
        action.ParamsS.insert(findAction(action.ParamsI.value("ActionID"))->db.*key, value);
    }

    EventResult run(std::vector<TKivoAction> actions)
    {
        // Each run has a new StepRunner on the same project, host and settings, so runs share only
        // the host's recordings and the database.
        StepRunner runner(project, host, settings);
        return runner.runEvent("MainWindow", buttonWith(std::move(actions)), 12);
    }
    static QString reasonOf(const EventResult& result)
    {
        // A run without failure gives "no failure", so EXPECT_EQ prints the real reason when a
        // step fails.
        return result.failure() ? result.failure()->reason : QStringLiteral("no failure");
    }

    QTemporaryDir folder;
    GridHost host;
    TProject project;
    EngineSettings settings;
    QString m_path;
};

TEST_F(DatabaseSteps, AddRecordTakesItemValuesAndLiteralsAsTyped)
{
    // The name holds SQL text; the test expects it to be stored as a plain value and the table to
    // survive.
    host.items["MainWindow.Name"].text = "Desk'); drop table products; --";
    TKivoAction add = dbStep(kActionAddRecord);
    set(add, &TDbKeys::fields, "name=MainWindow.Name||||qty=7||||price=MainWindow.Qty||||");
    const EventResult result = run({add});
    EXPECT_EQ(reasonOf(result), "no failure");
    // The new record gets id 3; price is read from Qty ("4") and stored in a real column, so it
    // reads back as "4.0".
    EXPECT_EQ(column("select name || '|' || qty || '|' || price from products where id=3"),
              QStringList({"Desk'); drop table products; --|7|4.0"}));
}

TEST_F(DatabaseSteps, UpdateAndDeleteFindTheirRecordByTheWhereValue)
{
    TKivoAction update = dbStep(kActionUpdateRecord);
    set(update, &TDbKeys::fields, "price=99.5||||name=MainWindow.Name||||");
    set(update, &TDbKeys::whereField, "id");
    setDirect(update, 1, "2");
    TKivoAction remove = dbStep(kActionDeleteRecord);
    set(remove, &TDbKeys::whereField, "id");
    setFromComponent(remove, 1, "MainWindow.Qty");
    // Chair is moved to id 4 before the run. The update then renames Table (id 2) to Chair at
    // 99.5, and the delete, keyed by Qty's "4", removes the old Chair, leaving only "Chair|99.5".
    exec("update products set id=4 where id=1");
    EXPECT_EQ(reasonOf(run({update, remove})), "no failure");
    EXPECT_EQ(column("select name || '|' || price from products"), QStringList({"Chair|99.5"}));

    // Nothing to change is said, and the steps after it do not run.
    TKivoAction missing = update;
    setDirect(missing, 1, "42");
    // The failed update stops the event, so only one step is recorded and the add never runs.
    const EventResult result = run({missing, dbStep(kActionAddRecord)});
    EXPECT_EQ(reasonOf(result), "The table products has no record whose id is 42.");
    EXPECT_EQ(result.steps.size(), 1u);
}

TEST_F(DatabaseSteps, ExecuteSqlBindsItemReferencesSoTypedTextIsNeverSql)
{
    TKivoAction sql = dbStep(kActionExecuteSql);
    set(sql, &TDbKeys::sql,
        "update products set qty=[[MainWindow.Qty]] where name=[[MainWindow.Name]]");
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    EXPECT_EQ(column("select qty from products order by id"), QStringList({"4", "1"}));

    // With these texts, the name matches no record and the qty text is only a value, so both
    // quantities stay 4 and 1.
    host.items["MainWindow.Name"].text = "x' or '1'='1";
    host.items["MainWindow.Qty"].text = "0; delete from products";
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    EXPECT_EQ(column("select qty from products order by id"), QStringList({"4", "1"}));
}

TEST_F(DatabaseSteps, ExecuteSqlTakesAQuotedReferenceAsTheSameValue)
{
    // Written as a text would be written in SQL, quotes and all; the value is still bound.
    TKivoAction sql = dbStep(kActionExecuteSql);
    set(sql, &TDbKeys::sql,
        "update products set qty='[[MainWindow.Qty]]' where name = '[[MainWindow.Name]]' and "
        "name <> 'it''s [[not an item]]'");
    // Quoted references bind the same way: Table's qty becomes 7. The doubled quote and the "[[not
    // an item]]" inside it are left as SQL text, and the run still succeeds.
    host.items["MainWindow.Name"].text = "Table";
    host.items["MainWindow.Qty"].text = "7";
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    EXPECT_EQ(column("select qty from products order by id"), QStringList({"3", "7"}));

    host.items["MainWindow.Name"].text = "x' or '1'='1";
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    EXPECT_EQ(column("select qty from products order by id"), QStringList({"3", "7"}));
}

TEST_F(DatabaseSteps, ExecuteSqlSaysWhyAReferenceInsideLongerQuotedTextCannotBeUsed)
{
    TKivoAction sql = dbStep(kActionExecuteSql);
    set(sql, &TDbKeys::sql, "select name from products where name like '%[[MainWindow.Name]]%'");
    // A reference written inside a longer quoted text, such as a LIKE pattern, fails the step with
    // this explanation.
    EXPECT_EQ(reasonOf(run({sql})),
              "[[MainWindow.Name]] is written inside a quoted text of the SQL. A reference is a "
              "value of its own: write it alone, as in name = [[MainWindow.Name]], not inside "
              "other text.");
}

TEST_F(DatabaseSteps, ExecuteSqlShowsASelectsRecordsInTheGridItNamesOrInAMessage)
{
    TKivoAction sql = dbStep(kActionExecuteSql);
    set(sql, &TDbKeys::sql, "select name, qty from products where qty < [[MainWindow.Qty]]");
    set(sql, &TDbKeys::table, "MainWindow.Records");
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    EXPECT_EQ(host.grids["MainWindow.Records"],
              QList<QStringList>({{"name", "qty"}, {"Chair", "3"}, {"Table", "1"}}));
    // A statement's result is shown, not saved back by a navigator.
    EXPECT_FALSE(host.sources["MainWindow.Records"].isSet());

    set(sql, &TDbKeys::table, "");
    // With the table key empty and Qty at 2, only Table is selected. It is shown in a message: tab
    // between cells, newline between rows.
    host.items["MainWindow.Qty"].text = "2";
    EXPECT_EQ(reasonOf(run({sql})), "no failure");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "name\tqty\nTable\t1");
}

// caption and map are "||||"-separated lists; returnField names the field whose value becomes each
// row's key.
struct DbGridCase
{
    const char* name;
    const char* caption; // the grid's titles
    const char* map;     // the step's field = column pairs
    const char* returnField;
    QList<QStringList> rows; // titles, then cells and key
};

class LoadDbGrid : public DatabaseSteps, public testing::WithParamInterface<DbGridCase>
{};

TEST_P(LoadDbGrid, ShowsTheMappedFieldsUnderTheGridsTitlesWithEachRecordsKey)
{
    const DbGridCase& c = GetParam();
    // Records is declared last, so it is the window's last item; its Caption gives the titles and
    // its Location the return field.
    TItem& grid = project.ArrWindows[0].ArrItems.back();
    grid.Caption = c.caption;
    grid.Location = c.returnField;
    // As the windows made for tables write it: the window by its position only.
    TKivoAction load = dbStep(kActionDBGridLoadTable, "Records");
    load.ParamsS.remove("Param9");
    set(load, &TDbKeys::fields, c.map);
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    // Each record row holds its mapped cells, followed by the record's key.
    EXPECT_EQ(host.grids["MainWindow.Records"], c.rows);
    EXPECT_EQ(host.sources["MainWindow.Records"].table, "products");
}

// ByTitleAndNumber maps name by title and price by column 2, with the id as key.
// UnknownTitleBecomesAColumn adds Stock after Product, leaves Product empty and keys rows by name.
// NoMapShowsEveryField ignores the caption and lists every field, with the id as key.
INSTANTIATE_TEST_SUITE_P(
    Maps, LoadDbGrid,
    testing::Values(
        DbGridCase{"ByTitleAndNumber",
                   "Product||||Price||||",
                   "name=Product||||price=2||||",
                   "",
                   {{"Product", "Price"}, {"Chair", "12.5", "1"}, {"Table", "80", "2"}}},
        DbGridCase{"UnknownTitleBecomesAColumn",
                   "Product||||",
                   "qty=Stock||||",
                   "name",
                   {{"Product", "Stock"}, {"", "3", "Chair"}, {"", "1", "Table"}}},
        DbGridCase{"NoMapShowsEveryField",
                   "Ignored||||",
                   "",
                   "",
                   {{"id", "name", "price", "qty", "added"},
                    {"1", "Chair", "12.5", "3", "2026-03-01", "1"},
                    {"2", "Table", "80", "1", "2025-12-24T00:00:00", "2"}}}),
    NameOf());

TEST_F(DatabaseSteps, DbGridRowsArriveInChunksTheFirstOneSmall)
{
    // Adds 6000 products to the two already there; 6002 records plus the title row give 6003 grid
    // rows.
    exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
         "insert into products (name, price, qty) select 'P' || i, i, i from n");
    TKivoAction load = dbStep(kActionDBGridLoadTable, "Records");
    set(load, &TDbKeys::fields, "name=1||||");
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    EXPECT_EQ(host.grids["MainWindow.Records"].size(), 6003);
    ASSERT_GE(host.chunks.size(), 2);
    // Besides the total, the test asks for at least two chunks, a first chunk of at most 500 rows,
    // and a first chunk smaller than the last and second chunks added together.
    EXPECT_LT(host.chunks.first(), host.chunks.last() + host.chunks[1]);
    EXPECT_LE(host.chunks.first(), 500);
}

TEST_F(DatabaseSteps, DeleteStepRemovesTheRecordSelectedInTheGridItNames)
{
    TKivoAction remove = dbStep(kActionDeleteRecord);
    set(remove, &TDbKeys::whereField, "id");
    // Param1b names the grid whose selected record the delete uses.
    remove.ParamsS.insert("Param1b", "MainWindow.Records");
    // No selected row names no record: nothing is deleted.
    EXPECT_EQ(reasonOf(run({remove})), "No record is selected in MainWindow.Records.");
    EXPECT_EQ(column("select count(*) from products"), QStringList({"2"}));

    // With the grid item's value set, the delete removes Table (id 2) and leaves Chair.
    host.items["MainWindow.Records"] = {"2", QStringLiteral("1"), {}, {}};
    EXPECT_EQ(reasonOf(run({remove})), "no failure");
    EXPECT_EQ(column("select name from products"), QStringList({"Chair"}));
}

TEST_F(DatabaseSteps, TextGridLoadKeepsItsLegacyWhereAndFindsItsWindowByPosition)
{
    // These keys come from the database settings dialog; Param9 holds its index field, so the
    // window is found by its position.
    TKivoAction load = dbStep(kActionGridLoadFromDatabase, "Grid");
    load.ParamsS.insert("Param9", "id");
    load.ParamsS.insert("Param11", "name");
    // The where value is taken from the Name item ("Chair"), so only record 1 is loaded.
    load.ParamsS.insert("Param13", "MainWindow.Name");
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    EXPECT_EQ(host.grids["MainWindow.Grid"],
              QList<QStringList>({{"id", "name", "price", "qty", "added"},
                                  {"1", "Chair", "12.5", "3", "2026-03-01"}}));

    load.ParamsS.insert("Param13", "x' or '1'='1");
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    // The quoted text matches no record; the grid keeps its five titles and one row of five empty
    // cells.
    EXPECT_EQ(host.grids["MainWindow.Grid"].size(), 2); // titles and one empty row
    EXPECT_EQ(host.grids["MainWindow.Grid"][1], QStringList(5));

    load.ParamsS.insert("Param11", "colour");
    // A where field missing from the table fails the step and names that field.
    EXPECT_EQ(reasonOf(run({load})), "The table products has no field colour.");
}

TEST_F(DatabaseSteps, TextGridsLoadFromAndAppendToTables)
{
    TKivoAction load = dbStep(kActionGridLoadFromDatabase, "Grid");
    // With no map, every field is loaded: a title row plus the two records.
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    const QList<QStringList> loaded = host.grids["MainWindow.Grid"];
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0], QStringList({"id", "name", "price", "qty", "added"}));
    EXPECT_EQ(loaded[2][1], "Table");

    // A map of fields to columns (by number or title) reads just those.
    set(load, &TDbKeys::fields, "name=2||||qty=1||||");
    host.grids["MainWindow.Grid"] = {{"Count", "Product"}};
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    EXPECT_EQ(host.grids["MainWindow.Grid"],
              QList<QStringList>({{"Count", "Product"}, {"3", "Chair"}, {"1", "Table"}}));

    TKivoAction save = dbStep(kActionGridSaveToDatabase, "Grid");
    set(save, &TDbKeys::fields, "name=Product||||qty=Count||||");
    host.grids["MainWindow.Grid"] = {{"Count", "Product"}, {"5", "Lamp"}, {"2", "Shelf"}};
    EXPECT_EQ(reasonOf(run({save})), "no failure");
    EXPECT_EQ(column("select name || qty from products order by id"),
              QStringList({"Chair3", "Table1", "Lamp5", "Shelf2"}));

    // A row that does not fit stores none of the rows.
    host.grids["MainWindow.Grid"] = {{"Count", "Product"}, {"6", "Sofa"}, {"many", "Bed"}};
    EXPECT_TRUE(reasonOf(run({save})).contains("not a number"));
    EXPECT_EQ(column("select count(*) from products"), QStringList({"4"}));
}

// One load-into-item case: the step reads field from the record named Table, and the host must
// receive setAction with expected.
struct ItemValueCase
{
    const char* name;
    int actionId;
    const char* item;
    const char* field;
    int setAction;
    const char* expected;
};

class LoadItemValue : public DatabaseSteps, public testing::WithParamInterface<ItemValueCase>
{};

TEST_P(LoadItemValue, PutsTheRecordsValueIntoTheItem)
{
    const ItemValueCase& c = GetParam();
    TKivoAction load = dbStep(c.actionId, c.item);
    set(load, &TDbKeys::valueField, c.field);
    set(load, &TDbKeys::whereField, "name");
    set(load, &TDbKeys::whereValue, "Table");
    // The load must reach the host as exactly one item action carrying the record's value.
    EXPECT_EQ(reasonOf(run({load})), "no failure");
    ASSERT_EQ(host.itemActions.size(), 1u);
    EXPECT_EQ(host.itemActions[0].actionId, c.setAction);
    EXPECT_EQ(host.itemActions[0].item, QString::fromLatin1(c.item));
    EXPECT_EQ(host.itemActions[0].values, QStringList({QString::fromLatin1(c.expected)}));
}

// Table's price 80 fills the text box and the number field, and its added value
// 2025-12-24T00:00:00 reaches the date selector as just the date.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LoadItemValue,
    testing::Values(ItemValueCase{"TextField", kActionTextFieldLoadFromDatabase, "Name", "name",
                                  kActionTextFieldText, "Table"},
                    ItemValueCase{"TextBox", kActionTextBoxLoadFromDatabase, "Notes", "price",
                                  kActionTextBoxText, "80"},
                    ItemValueCase{"NumberField", kActionNumberFieldLoadFromDatabase, "Qty", "price",
                                  kActionNumberFieldNumber, "80"},
                    ItemValueCase{"DateSelector", kActionDateSelectorLoadFromDatabase, "When",
                                  "added", kActionDateSelectorDate, "2025-12-24"}),
    NameOf());

TEST_F(DatabaseSteps, SavingAnItemValueChangesTheRecordItsKeyNames)
{
    // Writes Qty's 4 into qty for the record whose name equals the Name item's text, "Chair".
    TKivoAction save = dbStep(kActionNumberFieldSaveToDatabase, "Qty");
    set(save, &TDbKeys::valueField, "qty");
    set(save, &TDbKeys::whereField, "name");
    set(save, &TDbKeys::whereValue, "MainWindow.Name");
    // Writes the Name item's text into the name of record 2, so Table becomes a second Chair with
    // qty 1.
    TKivoAction text = dbStep(kActionTextFieldSaveToDatabase, "Name");
    set(text, &TDbKeys::valueField, "name");
    set(text, &TDbKeys::whereField, "id");
    set(text, &TDbKeys::whereValue, "2");
    host.items["MainWindow.Name"].text = "Chair";
    EXPECT_EQ(reasonOf(run({save, text})), "no failure");
    EXPECT_EQ(column("select name || qty from products order by id"),
              QStringList({"Chair4", "Chair1"}));
}

// One database-condition case: the record is looked up by name, and its qty (Chair 3, Table 1) is
// compared with the item or the literal.
struct ConditionCase
{
    const char* name;
    const char* keyValue;
    const char* component; // compared item, or empty for the literal
    const char* literal;
    bool holds;
};

class DatabaseCondition : public DatabaseSteps, public testing::WithParamInterface<ConditionCase>
{};

TEST_P(DatabaseCondition, ComparesTheRecordsValue)
{
    const ConditionCase& c = GetParam();
    // The message "in" is shown only when the condition holds, so host.calls shows the result.
    TKivoAction guarded = step(kActionDisplayMessage);
    setDirect(guarded, 1, "in");
    guarded.ParamsI.insert("ConditionID", 11);
    guarded.ParamsI.insert("ConditionDBMS", kDbmsAccess);
    guarded.ParamsS.insert("ConditionDBPath", m_path);
    guarded.ParamsS.insert("ConditionDBTable", "products");
    guarded.ParamsS.insert("ConditionDBKeyField", "name");
    guarded.ParamsS.insert("ConditionDBField", "qty");
    // keyValue may be a literal name or an item reference, as in KeyFromItem.
    guarded.ParamsS.insert("ConditionDBKeyValue", c.keyValue);
    guarded.ParamsS.insert("ConditionComponentToCompare", c.component);
    guarded.ParamsS.insert("ConditionValueToCompare", c.literal);
    const EventResult result = run({guarded});
    // A false condition, or no matching record, skips the step without failing the event.
    EXPECT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(host.calls.contains("message:in"), c.holds);
}

// Table's qty 1 differs from Qty's 4. A missing record, or a quoted key that matches no name,
// makes the condition false.
INSTANTIATE_TEST_SUITE_P(
    Values, DatabaseCondition,
    testing::Values(ConditionCase{"LiteralEqual", "Chair", "", "3", true},
                    ConditionCase{"LiteralDiffers", "Chair", "", "4", false},
                    ConditionCase{"KeyFromItem", "MainWindow.Name", "", "3", true},
                    ConditionCase{"ComparedWithItem", "Table", "MainWindow.Qty", "", false},
                    ConditionCase{"NoRecordNeverHolds", "Nobody", "", "", false},
                    ConditionCase{"QuotedKeyIsAValue", "x' or '1'='1", "", "", false}),
    NameOf());

// One failing add: file and table replace the fixture's values, and reasonPart must appear in the
// reason; fields defaults to a single valid entry.
struct FailureCase
{
    const char* name;
    const char* file;
    const char* table;
    const char* reasonPart;
    const char* fields = "name=x||||";
};

class DatabaseFailures : public DatabaseSteps, public testing::WithParamInterface<FailureCase>
{};

TEST_P(DatabaseFailures, FailTheStepWithTheReason)
{
    const FailureCase& c = GetParam();
    // notes.mdb is 2048 bytes of plain text, so it exists but is not a database.
    QFile notes(folder.filePath("notes.mdb"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(2048, 'n'));
    notes.close();
    TKivoAction add = dbStep(kActionAddRecord);
    // Param13 and Param3 are written directly and replace the file and table that dbStep set.
    add.ParamsS.insert("Param13", folder.filePath(c.file));
    add.ParamsS.insert("Param3", c.table);
    set(add, &TDbKeys::fields, c.fields);
    const EventResult result = run({add});
    EXPECT_TRUE(reasonOf(result).contains(QString::fromLatin1(c.reasonPart)))
        << reasonOf(result).toStdString();
    // Exactly one failure is reported, the failed open does not create missing.mdb, and when the
    // shop file was used its two products are left as they were.
    EXPECT_EQ(host.failures.size(), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath("missing.mdb")));
    if (QString::fromLatin1(c.file) == "shop.mdb") {
        EXPECT_EQ(column("select count(*) from products"), QStringList({"2"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseFailures,
    testing::Values(FailureCase{"MissingFile", "missing.mdb", "products", "does not exist"},
                    FailureCase{"NotADatabase", "notes.mdb", "products", "not a database"},
                    FailureCase{"MissingTable", "shop.mdb", "sofas", "table sofas does not"},
                    FailureCase{"MissingField", "shop.mdb", "products", "has no field colour",
                                "name=x||||colour=red||||"},
                    FailureCase{"ValueDoesNotFit", "shop.mdb", "products", "not a number",
                                "name=x||||qty=3; drop table products||||"},
                    FailureCase{"QuotedTableName", "shop.mdb", "products; drop table products",
                                "does not exist"}),
    NameOf());

// A SELECT without a grid shows its records in a message: the first twenty, then how many more
// there are, or that there are none.
struct MessageRowsCase
{
    const char* name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const MessageRowsCase& c, std::ostream* out) { *out << c.name; }
    // How many records the numbers table gets.
    int records;
    const char* end; // the message's last line
    int shown;       // records listed before it
};

class ExecuteSqlMessage : public DatabaseSteps, public testing::WithParamInterface<MessageRowsCase>
{};

// The expected message is the column title "n", then the listed numbers, then the closing line if
// there is one.
TEST_P(ExecuteSqlMessage, ListsTwentyRecordsAtMost)
{
    exec("create table numbers (n integer)");
    for (int n = 1; n <= GetParam().records; ++n)
        exec(QStringLiteral("insert into numbers values (%1)").arg(n));
    TKivoAction sql = dbStep(kActionExecuteSql);
    set(sql, &TDbKeys::sql, "select n from numbers order by n");
    EXPECT_EQ(reasonOf(run({sql})), "no failure");

    QStringList expected{QStringLiteral("n")};
    for (int n = 1; n <= GetParam().shown; ++n)
        expected << QString::number(n);
    // end is empty when exactly twenty records fill the message, so no closing line follows them.
    if (*GetParam().end)
        expected << QString::fromUtf8(GetParam().end);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], expected.join(QLatin1Char('\n')));
}

// Zero records say "No records."; twenty are listed in full; twenty-three show twenty, then count
// the 3 left.
INSTANTIATE_TEST_SUITE_P(Records, ExecuteSqlMessage,
                         testing::Values(MessageRowsCase{"None", 0, "No records.", 0},
                                         MessageRowsCase{"Twenty", 20, "", 20},
                                         MessageRowsCase{"TwentyThree", 23, "… and 3 more records.",
                                                         20}),
                         NameOf());

} // namespace
} // namespace kivo::enginetest
