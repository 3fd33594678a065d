/*
 * Shared database tests: a fixture base that seeds a known set of tables through a direct
 * connection, and a macro that stamps one list of test cases onto a fixture derived from it. A
 * derived fixture supplies the database in m_backend. SetUp then drops and rebuilds the tables,
 * inserts three products, and only afterwards connects the module under test to that same
 * database. Each case drives m_module and checks the outcome by querying the direct connection
 * through column(), reading the reason of any TDbError through failureOf(). The table-driven data
 * for GetValue and for names that must be refused sits in inline arrays that the macro loops over.
 */
#pragma once

// The cases every database engine must pass, run against SQLite files and against the real
// PostgreSQL and MariaDB servers the server tests start.

#include "database/KivoDataModule.h"
#include "functions/ActionCatalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {

// One database the cases run against, reachable both through the module and directly.
class DataModuleBackend
{
public:
    // Virtual so that a derived backend held in the fixture's std::unique_ptr<DataModuleBackend>
    // is destroyed through the base pointer, running the derived destructor as well.
    virtual ~DataModuleBackend() = default;
    // Describes the database for the module. SetUp hands it to ConnectTo. The key test reads its
    // engine field and expects rowid as the key of a keyless table only when the engine is
    // kDbmsAccess, and an empty key otherwise.
    virtual TDbConnection connection() const = 0;
    // A connection of the test's own thread, to set up and to look behind the module's back.
    virtual QSqlDatabase direct() const = 0;
    // The column type of a key the database numbers itself.
    virtual QString autoKey() const = 0;
};

// Fixture base for the cases. gtest builds a new fixture object for each test, so each test gets a
// fresh m_module and freshly rebuilt tables. A derived fixture must put a backend into m_backend
// before this SetUp runs.
class DataModuleCases : public testing::Test
{
protected:
    // Order matters here. The tables are dropped and rebuilt through the direct connection first,
    // then filled, and the module connects last, so what the module reads starts from this seeded
    // state and not from what an earlier test or run left behind. The drop list also covers tables
    // that tests create themselves, such as contacts and notes. Otherwise EnsureTable would find
    // them already there when a case expects it to make them.
    void SetUp() override
    {
        // A fatal failure here returns from SetUp, and gtest then skips the test body, so no case
        // runs against a null backend.
        ASSERT_TRUE(m_backend);
        // drop table if exists is accepted by SQLite, PostgreSQL and MariaDB alike, and a table
        // not yet present is no error, so a first run on an empty database passes too.
        for (const char* table : {"products", "empties", "only_auto", "contacts", "notes"})
            exec(QStringLiteral("drop table if exists %1").arg(QLatin1String(table)));
        // The id column takes the backend's own auto-numbering type, so the inserts below name no
        // id and the fresh table numbers them 1, 2 and 3 in order. The cases rely on that:
        // GetValue by id 2 gives Table, and the first data row of the grid starts with 1.
        exec(QStringLiteral("create table products (id %1, name varchar(100), price double "
                            "precision, qty integer)")
                 .arg(m_backend->autoKey()));
        // A table with no key and no auto-numbered column, which stays empty. It serves the
        // empty-table GetValue case, the grid that becomes titles plus one empty row, and KeyField
        // on a table without a key of its own.
        exec(QStringLiteral("create table empties (id integer, name varchar(100))"));
        // Seed rows are Chair 12.5 qty 3, Table 80 qty 1 and Lamp 20 qty 3. Two rows share qty 3,
        // which the counting cases depend on: the grid filtered by qty=3 holds titles plus Chair
        // and Lamp, so its size is 3, and the update where qty=3 reports 2 rows affected.
        exec(QStringLiteral("insert into products (name, price, qty) values ('Chair', 12.5, 3)"));
        // Table is the only row with qty 1. The key test reads that qty as "1" before adding a
        // column behind the module's back, and the SetValue case changes it to 7.
        exec(QStringLiteral("insert into products (name, price, qty) values ('Table', 80, 1)"));
        // Lamp shares Chair's qty but has its own name, so lookups by name and by qty reach
        // different rows. GetValue of QTY for Lamp gives "3".
        exec(QStringLiteral("insert into products (name, price, qty) values ('Lamp', 20, 3)"));
        // A failed exec above returns only from exec, so SetUp still reaches this call. gtest then
        // sees the recorded fatal failure and skips the test body.
        m_module.ConnectTo(m_backend->connection());
    }

    // Runs one statement on the direct connection, outside the module. ASSERT_TRUE here ends only
    // this helper: a caller in a test body carries on, while one in SetUp leads gtest to skip the
    // body. The failure message carries both the SQL and the database's error text.
    void exec(const QString& sql)
    {
        // The query is bound to the backend's direct connection and not to the module, so what the
        // tests see is what the database holds, whatever the module reports.
        QSqlQuery query(m_backend->direct());
        ASSERT_TRUE(query.exec(sql))
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }

    // Returns the first column of each result row as text, in the order the database gives them,
    // which is why cases add order by id when order matters. After the seed, select count(*) from
    // products gives {"3"}, and select price from products order by id gives {"12.5", "80", "20"}.
    QStringList column(const QString& sql)
    {
        QSqlQuery query(m_backend->direct());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing
        // function and compile only in functions returning void. A failed statement is recorded,
        // the loop below finds no row, and the list comes back empty.
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        QStringList values;
        // next() steps through the rows in turn. value(0) is the first selected column, and
        // toString() gives its text, so numbers are compared as strings such as "7".
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

    // The reason of the TDbError that body raises; empty when it raises none.
    template <typename F> static QString failureOf(F body)
    {
        // Runs body at once. The lambdas the cases pass capture by reference, so they act on this
        // fixture's own m_module.
        try {
            body();
        } catch (const TDbError& error) {
            // The text the module put into the error. Some cases compare it whole, for example
            // "The table products has no field colour.", and others only search it, for example
            // for "not a number".
            return error.reason();
        }
        // Reached only when body returns normally. Exceptions of any other type pass through, and
        // gtest reports them as a failure of the test.
        return {};
    }

    // Owned by the fixture and released with it. It stays null until a derived fixture fills it,
    // which is why SetUp checks it before anything else.
    std::unique_ptr<DataModuleBackend> m_backend;
    // The module under test. Every case calls it directly, and its effects are checked against
    // column() and exec() on the direct connection.
    Tpdm m_module;
};

// One row of the GetValue table: look in tbl for the first record whose keyf equals keyv, and
// expect the text of its workf field. The fields are plain C strings so the array can be written
// as literals; the macro turns each one into a QString with fromUtf8.
struct GetValueCase
{
    // Label for SCOPED_TRACE, so a failing row is named in gtest's output.
    const char* what;
    // Table name as typed by the user, which may differ in case from the created table, as
    // PRODUCTS does.
    const char* tbl;
    // Field the record is looked up by.
    const char* keyf;
    // Key value as text, even for a numeric field such as id, where "2" finds Table.
    const char* keyv;
    // Field whose value GetValue returns. It may be the key field itself, as in the Lamp-by-name
    // row.
    const char* workf;
    // Expected text. It is empty both when no record matches and when the table has no rows.
    const char* expected;
};

// inline lets several test files include this header and share one definition. Traced: Chair's
// price is 12.5, giving "12.5"; id 2 is the second insert, Table; PRODUCTS, NAME and QTY match
// whatever their case, so Lamp gives "3". The key "x' or '1'='1" names no product and must give
// "". If it were pasted into the statement, the or-clause would be true for every row and a record
// would come back.
inline const GetValueCase kGetValueCases[] = {
    {"a number by name", "products", "name", "Chair", "price", "12.5"},
    {"a name by numeric key", "products", "id", "2", "name", "Table"},
    {"names in any case", "PRODUCTS", "NAME", "Lamp", "QTY", "3"},
    {"the key field itself", "products", "name", "Lamp", "name", "Lamp"},
    {"no matching key", "products", "name", "Sofa", "price", ""},
    {"an empty table", "empties", "id", "1", "name", ""},
    {"a quote in the key stays a value", "products", "name", "x' or '1'='1", "name", ""},
};

// Names that are no field or table of the database, some of them SQL.
inline const char* const kHostileNames[] = {
    "name; drop table products",
    "name\" from products; --",
    "sofa",
    "",
};

#define KIVO_DATA_MODULE_CASES(Fixture)                                                            \
    TEST_F(Fixture, GetValueFindsTheFirstMatchOrNothing)                                           \
    {                                                                                              \
        for (const GetValueCase& c : kGetValueCases) {                                             \
            SCOPED_TRACE(c.what);                                                                  \
            EXPECT_EQ(m_module                                                                     \
                          .GetValue(QString::fromUtf8(c.tbl), QString::fromUtf8(c.keyf),           \
                                    QString::fromUtf8(c.keyv), QString::fromUtf8(c.workf))         \
                          .toStdString(),                                                          \
                      std::string(c.expected));                                                    \
        }                                                                                          \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, SetValueChangesOnlyTheMatchingRecord)                                          \
    {                                                                                              \
        m_module.SetValue("products", "name", "Chair", "price", "15.25");                          \
        EXPECT_EQ(column("select price from products order by id"),                                \
                  QStringList({"15.25", "80", "20"}));                                             \
        /* The key field itself: both values typed like that field. */                             \
        m_module.SetValue("products", "name", "Lamp", "name", "Stool");                            \
        EXPECT_EQ(column("select name from products order by id"),                                 \
                  QStringList({"Chair", "Table", "Stool"}));                                       \
        m_module.SetValue("products", "id", "2", "qty", "7");                                      \
        EXPECT_EQ(column("select qty from products order by id"), QStringList({"3", "7", "3"}));   \
        EXPECT_TRUE(failureOf([&] {                                                                \
                        m_module.SetValue("products", "id", "2", "qty", "many");                   \
                    }).contains("not a number"));                                                  \
        EXPECT_EQ(column("select qty from products where id=2"), QStringList({"7"}));              \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, FillDataGridGivesTitlesAndRows)                                                \
    {                                                                                              \
        TGridRows grid;                                                                            \
        m_module.FillDataGrid(grid, "products", " order by id", "");                               \
        ASSERT_EQ(grid.size(), 4);                                                                 \
        EXPECT_EQ(grid[0], QStringList({"id", "name", "price", "qty"}));                           \
        EXPECT_EQ(grid[1], QStringList({"1", "Chair", "12.5", "3"}));                              \
        EXPECT_EQ(grid[3], QStringList({"3", "Lamp", "20", "3"}));                                 \
                                                                                                   \
        m_module.FillDataGrid(grid, "products", " where qty=? order by id", "", {3});              \
        ASSERT_EQ(grid.size(), 3);                                                                 \
        EXPECT_EQ(grid[2][1], "Lamp");                                                             \
                                                                                                   \
        /* With a filter only that column is written; the others keep their text. */               \
        grid = {{"a", "b", "c", "d"}, {"x", "x", "x", "x"}, {"y", "y", "y", "y"}};                 \
        m_module.FillDataGrid(grid, "products", " order by id", "name");                           \
        ASSERT_EQ(grid.size(), 4);                                                                 \
        EXPECT_EQ(grid[2], QStringList({"y", "Table", "y", "y"}));                                 \
        EXPECT_EQ(grid[3], QStringList({"", "Lamp", "", ""}));                                     \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, FillDataGridOnAnEmptyTableLeavesTitlesAndOneEmptyRow)                          \
    {                                                                                              \
        TGridRows grid{{"old", "old"}, {"old", "old"}, {"old", "old"}};                            \
        m_module.FillDataGrid(grid, "empties", "", "");                                            \
        ASSERT_EQ(grid.size(), 2);                                                                 \
        EXPECT_EQ(grid[0], QStringList({"id", "name"}));                                           \
        EXPECT_EQ(grid[1], QStringList({"", ""}));                                                 \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, FillFromDataGridReplacesOrAppendsAndLeavesAutoKeysToTheDatabase)               \
    {                                                                                              \
        const TGridRows titleOnly{{"id", "name", "price", "qty"}};                                 \
        m_module.FillFromDataGrid(titleOnly, "1", "products");                                     \
        EXPECT_EQ(column("select count(*) from products"), QStringList({"3"}));                    \
        m_module.FillFromDataGrid(titleOnly, "0", "products");                                     \
        EXPECT_EQ(column("select count(*) from products"), QStringList({"0"}));                    \
                                                                                                   \
        const TGridRows rows{                                                                      \
            {"id", "name", "price", "qty"}, {"99", "Desk", "120", "2"}, {"", "Shelf", "", ""}};    \
        m_module.FillFromDataGrid(rows, "1", "products");                                          \
        EXPECT_EQ(column("select name from products order by id"),                                 \
                  QStringList({"Desk", "Shelf"}));                                                 \
        EXPECT_FALSE(column("select id from products").contains("99"));                            \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, FillFromDataGridThatFailsLosesNoRecord)                                        \
    {                                                                                              \
        const TGridRows rows{{"id", "name", "price", "qty"},                                       \
                             {"", "Desk", "120", "2"},                                             \
                             {"", "Shelf", "5", "several"}};                                       \
        EXPECT_FALSE(                                                                              \
            failureOf([&] { m_module.FillFromDataGrid(rows, "0", "products"); }).isEmpty());       \
        EXPECT_EQ(column("select name from products order by id"),                                 \
                  QStringList({"Chair", "Table", "Lamp"}));                                        \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, HostileValuesAreStoredAsTyped)                                                 \
    {                                                                                              \
        const QString hostile = "O'Brien\"; drop table products; --";                              \
        m_module.AddRecord("products", {{"name", hostile}, {"qty", "4"}});                         \
        EXPECT_EQ(column("select name from products where qty=4"), QStringList({hostile}));        \
        EXPECT_EQ(m_module.UpdateRecords("products", {{"price", "1"}}, "name", hostile), 1);       \
        EXPECT_EQ(m_module.GetValue("products", "name", hostile, "price"), "1");                   \
        const TQueryResult found = m_module.ExecuteSql(                                            \
            "select name, qty from products where name=? or name=?", {hostile, "Chair"});          \
        EXPECT_EQ(found.rows.size(), 2);                                                           \
        EXPECT_EQ(m_module.DeleteRecords("products", "name", hostile), 1);                         \
        EXPECT_EQ(column("select count(*) from products"), QStringList({"3"}));                    \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, UnknownTablesAndFieldsAreRefusedBeforeAnySql)                                  \
    {                                                                                              \
        for (const char* name : kHostileNames) {                                                   \
            SCOPED_TRACE(name);                                                                    \
            EXPECT_FALSE(failureOf([&] {                                                           \
                             m_module.AddRecord("products", {{name, "x"}});                        \
                         }).isEmpty());                                                            \
            EXPECT_FALSE(                                                                          \
                failureOf([&] { m_module.GetValue(name, "id", "1", "name"); }).isEmpty());         \
            EXPECT_FALSE(                                                                          \
                failureOf([&] { m_module.DeleteRecords("products", name, "1"); }).isEmpty());      \
        }                                                                                          \
        EXPECT_EQ(failureOf([&] { m_module.GetValue("sofas", "id", "1", "name"); }),               \
                  "The table sofas does not exist in the database.");                              \
        EXPECT_EQ(failureOf([&] { m_module.GetValue("products", "id", "1", "colour"); }),          \
                  "The table products has no field colour.");                                      \
        EXPECT_EQ(column("select count(*) from products"), QStringList({"3"}));                    \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, StatementErrorsCarryTheDatabasesReason)                                        \
    {                                                                                              \
        const QString reason =                                                                     \
            failureOf([&] { m_module.ExecuteSql("select nosuchcolumn from products", {}); });      \
        EXPECT_TRUE(reason.contains("nosuchcolumn", Qt::CaseInsensitive)) << reason.toStdString(); \
        const TQueryResult changed =                                                               \
            m_module.ExecuteSql("update products set qty=? where qty=?", {5, 3});                  \
        EXPECT_EQ(changed.rowsAffected, 2);                                                        \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, AFieldAddedByAnotherProgramIsFound)                                            \
    {                                                                                              \
        EXPECT_EQ(m_module.GetValue("products", "name", "Table", "qty"), "1");                     \
        exec("alter table products add colour varchar(20)");                                       \
        EXPECT_EQ(m_module.UpdateRecords("products", {{"colour", "red"}}, "name", "Table"), 1);    \
        EXPECT_EQ(m_module.GetValue("products", "name", "Table", "colour"), "red");                \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, GridRecordsComeInChunksWithTheTablesKey)                                       \
    {                                                                                              \
        EXPECT_EQ(m_module.KeyField("products", ""), "id");                                        \
        EXPECT_EQ(m_module.KeyField("products", "NAME"), "name");                                  \
        EXPECT_EQ(m_module.KeyField("products", "colour"), "id");                                  \
        /* A table without a key of its own: SQLite still numbers its rows. */                     \
        EXPECT_EQ(m_module.KeyField("empties", ""),                                                \
                  m_backend->connection().engine == kDbmsAccess ? "rowid" : "");                   \
        exec("delete from products");                                                              \
        QStringList values;                                                                        \
        for (int i = 0; i < 700; ++i)                                                              \
            values << QStringLiteral("('P%1', %1)").arg(i);                                        \
        exec("insert into products (name, qty) values " + values.join(", "));                      \
        QList<qsizetype> chunks;                                                                   \
        TGridRows rows;                                                                            \
        EXPECT_EQ(m_module.ReadRows("products", {"name", "qty"}, "", "",                           \
                                    [&](TGridRows&& found) {                                       \
                                        chunks << found.size();                                    \
                                        rows.append(found);                                        \
                                    }),                                                            \
                  700);                                                                            \
        EXPECT_EQ(chunks, (QList<qsizetype>{200, 500}));                                           \
        ASSERT_EQ(rows.size(), 700);                                                               \
        EXPECT_EQ(rows[0].size(), 2);                                                              \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, SavingGridRecordsStoresAllOrNone)                                              \
    {                                                                                              \
        const QString id = column("select id from products where name='Table'").value(0);          \
        const QString hostile = "Bench'); delete from products; --";                               \
        m_module.SaveRecords("products", "id",                                                     \
                             {{false, id, {{"name", hostile}, {"qty", "7"}}},                      \
                              {true, "", {{"name", "Sofa"}, {"price", "300"}}}});                  \
        EXPECT_EQ(column("select name from products order by id"),                                 \
                  QStringList({"Chair", hostile, "Lamp", "Sofa"}));                                \
        /* A value that does not fit and a record gone both undo the whole save. */                \
        for (const Tpdm::TRecordChange& bad :                                                      \
             {Tpdm::TRecordChange{false, id, {{"qty", "many"}}},                                   \
              Tpdm::TRecordChange{false, "987654", {{"name", "Ghost"}}}}) {                        \
            EXPECT_FALSE(failureOf([&] {                                                           \
                             m_module.SaveRecords("products", "id",                                \
                                                  {{true, "", {{"name", "Stool"}}}, bad});         \
                         }).isEmpty());                                                            \
        }                                                                                          \
        EXPECT_EQ(column("select count(*) from products"), QStringList({"4"}));                    \
        EXPECT_EQ(column("select qty from products where id=" + id), QStringList({"7"}));          \
    }                                                                                              \
                                                                                                   \
    TEST_F(Fixture, DeclaredTablesAreMadeAndCompletedWithoutLosingRecords)                         \
    {                                                                                              \
        const Tpdm::TDeclaredTable contacts{"contacts",                                            \
                                            {{"name", "String"},                                   \
                                             {"notes", "Text"},                                    \
                                             {"age", "Integer"},                                   \
                                             {"score", "Real"},                                    \
                                             {"born", "Date"}},                                    \
                                            "name"};                                               \
        EXPECT_TRUE(m_module.EnsureTable(contacts));                                               \
        EXPECT_EQ(m_module.KeyField("contacts", ""), "name");                                      \
        m_module.AddRecord("contacts", {{"name", "Ada"},                                           \
                                        {"notes", "likes tea"},                                    \
                                        {"age", "36"},                                             \
                                        {"score", "1.5"},                                          \
                                        {"born", "1990-05-01"}});                                  \
        EXPECT_EQ(column("select age from contacts"), QStringList({"36"}));                        \
        /* The declared key keeps records apart. */                                                \
        EXPECT_FALSE(failureOf([&] {                                                               \
                         m_module.AddRecord("contacts", {{"name", "Ada"}});                        \
                     }).isEmpty());                                                                \
        EXPECT_FALSE(m_module.EnsureTable(contacts));                                              \
                                                                                                   \
        /* A table that exists gets only the fields it lacks; its records and key stay. */         \
        EXPECT_TRUE(                                                                               \
            m_module.EnsureTable({"PRODUCTS",                                                      \
                                  {{"name", "String"}, {"colour", "String"}, {"qty", "Integer"}},  \
                                  "name"}));                                                       \
        EXPECT_EQ(column("select name from products order by id"),                                 \
                  QStringList({"Chair", "Table", "Lamp"}));                                        \
        EXPECT_EQ(m_module.UpdateRecords("products", {{"colour", "red"}}, "name", "Table"), 1);    \
        EXPECT_EQ(column("select colour from products where name='Table'"), QStringList({"red"})); \
        EXPECT_EQ(m_module.KeyField("products", ""), "id");                                        \
                                                                                                   \
        /* Without a declared key the table numbers its records itself. */                         \
        EXPECT_TRUE(m_module.EnsureTable({"notes", {{"text", "Text"}}, ""}));                      \
        m_module.AddRecord("notes", {{"text", "first"}});                                          \
        m_module.AddRecord("notes", {{"text", "second"}});                                         \
        EXPECT_EQ(m_module.KeyField("notes", ""), "id");                                           \
        EXPECT_EQ(column("select count(distinct id) from notes"), QStringList({"2"}));             \
    }
} // namespace kivo
