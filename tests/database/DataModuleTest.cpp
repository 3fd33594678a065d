// The data module against real SQLite files: the six operations, the extra step operations,
// names checked against the table, values bound, and the SQL rewrite per engine.

#include "DataModuleCases.h"
#include "database/KivoDataModule.h"
#include "functions/ActionCatalogue.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Backend for the shared data module cases: a SQLite file in a temporary directory, reported to
// the module as an MS Access connection whose location is that file.
class SqliteDatabase : public DataModuleBackend
{
public:
    SqliteDatabase()
    {
        // The file lives inside the temporary directory, so it is removed together with the
        // directory.
        m_path = m_dir.filePath(QStringLiteral("shop.mdb"));
        // The object's address makes the connection name unique, so two backends alive at once
        // never share one registered Qt connection.
        m_name = QStringLiteral("test-%1").arg(quintptr(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        // A failed open is recorded as a test failure, but construction goes on.
        EXPECT_TRUE(db.open());
    }
    ~SqliteDatabase() override
    {
        // database(name, false) fetches the connection without reopening it. The handle is a
        // temporary, so no copy is held when removeDatabase runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    TDbConnection connection() const override
    {
        TDbConnection c;
        // The module is given the file path and opens the file itself, apart from the connection
        // direct() returns.
        c.engine = kDbmsAccess;
        c.location = m_path;
        return c;
    }
    // The test's own connection to the same file, for seeding and checking data beside the module.
    QSqlDatabase direct() const override { return QSqlDatabase::database(m_name); }
    // In SQLite, an INTEGER PRIMARY KEY column aliases the rowid and gets a value when an insert
    // leaves it out.
    QString autoKey() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    // m_dir is declared first, so it exists when the constructor reads its path. It is destroyed
    // after the destructor body has closed the connection.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
};

class SqliteDataModule : public DataModuleCases
{
protected:
    void SetUp() override
    {
        // The backend is created before the shared setup runs.
        m_backend = std::make_unique<SqliteDatabase>();
        DataModuleCases::SetUp();
    }
    // The cast holds because SetUp always stores a SqliteDatabase.
    SqliteDatabase& sqlite() { return static_cast<SqliteDatabase&>(*m_backend); }
};

KIVO_DATA_MODULE_CASES(SqliteDataModule)

TEST_F(SqliteDataModule, MissingFileIsAnErrorAndNoNewDatabase)
{
    Tpdm module;
    // The path is in the temporary folder and never created.
    const QString missing = sqlite().folder() + QStringLiteral("/nothing.mdb");
    try {
        module.ConnectTo(missing, QString());
        FAIL() << "a missing file opened";
    } catch (const TDbError& error) {
        EXPECT_TRUE(error.reason().contains(QStringLiteral("does not exist"))) << error.what();
    }
    // SQLite creates a missing file when it opens one, so this shows the module refused before
    // opening.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SqliteDataModule, FileThatIsNoDatabaseIsRefusedWithTheReason)
{
    const QString path = sqlite().folder() + QStringLiteral("/notes.mdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' cannot be a SQLite file, so the error must give the reason, not just a
    // failure.
    file.write(QByteArray(4096, 'x'));
    file.close();
    Tpdm module;
    try {
        module.ConnectTo(path, QString());
        FAIL() << "a text file opened as a database";
    } catch (const TDbError& error) {
        EXPECT_TRUE(error.reason().contains(QStringLiteral("not a database"))) << error.what();
    }
}

TEST_F(SqliteDataModule, ConnectionStaysOpenAcrossThreads)
{
    // Steps run on a new worker thread per event: the module keeps serving its connection.
    std::string failure;
    // AddRecord runs on a thread other than the one that created m_module. The error text is
    // copied out because an exception cannot cross the join.
    std::thread other([&] {
        try {
            m_module.AddRecord(QStringLiteral("products"),
                               {{QStringLiteral("name"), QStringLiteral("Lamp")}});
        } catch (const TDbError& error) {
            failure = error.what();
        }
    });
    // Joining first makes the worker's write to failure visible before it is read.
    other.join();
    EXPECT_EQ(failure, "");
    // Back on the test thread, the row added by the worker must be found by its name.
    EXPECT_EQ(m_module.GetValue(QStringLiteral("products"), QStringLiteral("name"),
                                QStringLiteral("Lamp"), QStringLiteral("name")),
              QStringLiteral("Lamp"));
}

// name becomes the test name, engine picks the dialect, and sql is rewritten and compared with
// expected.
struct DialectCase
{
    const char* name;
    int engine;
    const char* sql;
    const char* expected;
};

class Dialect : public testing::TestWithParam<DialectCase>
{};

TEST_P(Dialect, RewritesOnlyWhatTheEngineCannotRun)
{
    const DialectCase& c = GetParam();
    EXPECT_EQ(dialectSql(c.engine, QString::fromLatin1(c.sql)), QString::fromLatin1(c.expected));
}

// Only "top 1" is rewritten: to a trailing "limit 1" for MS Access, PostgreSQL and MySQL, and to
// "fetch first 1 rows only" for Oracle. SQL Server keeps it, and "top 10" is left alone. The
// PostgreSQL case shows that the leading "SELECT TOP 1" comes out as lower-case "select", while
// the rest, "FROM", keeps its case.
INSTANTIATE_TEST_SUITE_P(
    PerEngine, Dialect,
    testing::Values(DialectCase{"AccessTopOne", kDbmsAccess, "select top 1 \"id\" from \"t\"",
                                "select \"id\" from \"t\" limit 1"},
                    DialectCase{"PostgresTopOneTwoFields", kDbmsPostgreSql,
                                "SELECT TOP 1 a, b FROM t", "select a, b FROM t limit 1"},
                    DialectCase{"MySqlTopOne", kDbmsMySql, "select top 1 `a` from `t`",
                                "select `a` from `t` limit 1"},
                    DialectCase{"OracleTopOne", kDbmsOracle, "select top 1 a from t",
                                "select a from t fetch first 1 rows only"},
                    DialectCase{"SqlServerKeepsTop", kDbmsSqlServer, "select top 1 a from t",
                                "select top 1 a from t"},
                    DialectCase{"OtherStatementsUntouched", kDbmsAccess,
                                "select a from t where b=?", "select a from t where b=?"},
                    DialectCase{"TopTenUntouched", kDbmsPostgreSql, "select top 10 a from t",
                                "select top 10 a from t"}),
    [](const testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

TEST(OdbcConnection, StringCarriesServerPortCredentialsAndEscapedParameters)
{
    TDbConnection c;
    c.engine = kDbmsSqlServer;
    c.location = QStringLiteral("db.local");
    c.port = QStringLiteral("1433");
    c.database = QStringLiteral("shop");
    c.parameters = {{QStringLiteral("User"), QStringLiteral("ann")},
                    {QStringLiteral("Password"), QStringLiteral("a;b}c")},
                    {QStringLiteral("Encrypt"), QStringLiteral("no")}};
    // After this call, the user and password are part of the connection. UID and PWD still appear
    // for Oracle below, although its parameters are replaced with only Driver.
    c = connectionWithCredentials(c);
    // A value holding ';' or '}' is wrapped in braces, with '}' doubled: "a;b}c" becomes
    // "{a;b}}c}". SQL Server joins server and port with a comma, and the other parameters follow
    // as given.
    EXPECT_EQ(odbcConnectionString(c),
              QStringLiteral("DRIVER=ODBC Driver 18 for SQL Server;SERVER=db.local,1433;"
                             "DATABASE=shop;UID=ann;PWD={a;b}}c};Encrypt=no;"));
    c.engine = kDbmsOracle;
    c.parameters = {{QStringLiteral("Driver"), QStringLiteral("Oracle 21")}};
    // The Driver parameter replaces the default driver, and Oracle's DBQ joins host, port and
    // database as "host:port/database".
    EXPECT_EQ(odbcConnectionString(c),
              QStringLiteral("DRIVER=Oracle 21;DBQ=db.local:1433/shop;UID=ann;PWD={a;b}}c};"));
}

} // namespace
} // namespace kivo
