// The data module's cases against real PostgreSQL and MariaDB servers, and against PostgreSQL
// through its ODBC driver. The servers start once for the whole program, in a private
// temporary folder on local sockets, and stop when it ends.

#include "../../engine/EngineTestSupport.h"
#include "../../support/RequiredTools.h"
#include "../DataModuleCases.h"
#include "TestServers.h"
#include "engine/StepRunner.h"
#include "functions/ActionCatalogue.h"
#include "functions/PairList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace kivo {
namespace {

using test::kPostgresUser;

// Both servers, started once by the test program.
class Servers : public testing::Environment, public test::TestServers
{
public:
    // Starts PostgreSQL and then MariaDB before any test runs. A start that fails does not throw:
    // it leaves the Ready, Missing and Problem fields for each test to check, so one absent server
    // does not stop the other's tests.
    void SetUp() override
    {
        startPostgres();
        startMariaDb();
    }
    // stop() ends both servers once all tests have run.
    void TearDown() override { stop(); }
};

// Set in main before RUN_ALL_TESTS. Google Test owns the environment once it is added, so nothing
// here deletes it.
Servers* g_servers = nullptr;

// A direct connection of the test thread to the same database as the module's.
class ServerDatabase : public DataModuleBackend
{
public:
    // Qt keeps its connections in a registry by name. Naming this one after the object's address
    // lets two of these objects exist at once without clashing. QODBC takes one whole connection
    // string. The other drivers take host, database and user separately, with the parameters
    // joined as options such as "UNIX_SOCKET=/tmp/kivo-servers-abc/my/sock".
    ServerDatabase(TDbConnection connection, QString driver, QString autoKey)
        : m_connection(std::move(connection)), m_autoKey(std::move(autoKey))
    {
        m_name = QStringLiteral("test-%1").arg(quintptr(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        if (driver == QLatin1String("QODBC")) {
            db.setDatabaseName(odbcConnectionString(m_connection));
        } else {
            db.setHostName(m_connection.location);
            db.setDatabaseName(m_connection.database);
            db.setUserName(m_connection.user);
            QStringList options;
            for (const TNameValue& pair : m_connection.parameters)
                options << pair.first + QLatin1Char('=') + pair.second;
            db.setConnectOptions(options.join(QLatin1Char(';')));
        }
        // EXPECT rather than ASSERT: a refused open records the failure and the object is still
        // built, so the fixture goes on.
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~ServerDatabase() override
    {
        // Passing false looks the connection up without opening it again. It is closed before its
        // name is removed from the registry.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    TDbConnection connection() const override { return m_connection; }
    // With the default open argument, this reopens the connection if it was closed.
    QSqlDatabase direct() const override { return QSqlDatabase::database(m_name); }
    QString autoKey() const override { return m_autoKey; }

private:
    TDbConnection m_connection;
    QString m_autoKey;
    QString m_name;
};

// The location is the socket folder of the test PostgreSQL server. The user is the superuser that
// initdb made, with trust authentication, so no password is set.
TDbConnection postgresConnection()
{
    TDbConnection c;
    c.engine = kDbmsPostgreSql;
    c.location = g_servers->postgresSocketDir();
    c.database = QStringLiteral("postgres");
    c.user = QLatin1String(kPostgresUser);
    return c;
}

// GTEST_SKIP and FAIL only return from this helper, so every caller must check IsSkipped() or
// HasFailure() itself before going on. Programs that are not installed skip the test unless
// missingToolsFail() asks for a failure. A server that is installed but did not start always
// fails.
void skipOrFailWithoutServer(bool ready, bool missing, const QString& problem)
{
    if (ready)
        return;
    if (missing && !testsupport::missingToolsFail())
        GTEST_SKIP() << "Skipped: " << problem.toStdString();
    FAIL() << problem.toStdString();
}

class PostgresDataModule : public DataModuleCases
{
protected:
    void SetUp() override
    {
        skipOrFailWithoutServer(g_servers->postgresReady, g_servers->postgresMissing,
                                g_servers->postgresProblem);
        // Stops here so that no backend is built for a server that is not running.
        if (IsSkipped() || HasFailure())
            return;
        // The autoKey is the column type these cases use for a key the database fills in itself.
        m_backend = std::make_unique<ServerDatabase>(postgresConnection(), QStringLiteral("QPSQL"),
                                                     QStringLiteral("serial primary key"));
        // The shared setup runs last, once m_backend exists.
        DataModuleCases::SetUp();
    }
};
KIVO_DATA_MODULE_CASES(PostgresDataModule)

class MariaDbDataModule : public DataModuleCases
{
protected:
    void SetUp() override
    {
        skipOrFailWithoutServer(g_servers->mariaDbReady, g_servers->mariaDbMissing,
                                g_servers->mariaDbProblem);
        if (IsSkipped() || HasFailure())
            return;
        TDbConnection c;
        c.engine = kDbmsMySql;
        c.location = QStringLiteral("localhost");
        // This database was created by the server's first launch. A later restart does not create
        // it again.
        c.database = QStringLiteral("shop");
        c.user = QStringLiteral("root");
        // The server runs with networking off, so the socket given here is its only way in.
        c.parameters = {{QStringLiteral("UNIX_SOCKET"), g_servers->mariaDbSocket()}};
        m_backend = std::make_unique<ServerDatabase>(
            c, QStringLiteral("QMYSQL"), QStringLiteral("integer auto_increment primary key"));
        DataModuleCases::SetUp();
    }
};
KIVO_DATA_MODULE_CASES(MariaDbDataModule)

// The ODBC path (SQL Server and Oracle steps) through the PostgreSQL ODBC driver.
class OdbcDataModule : public DataModuleCases
{
protected:
    void SetUp() override
    {
        skipOrFailWithoutServer(g_servers->postgresReady, g_servers->postgresMissing,
                                g_servers->postgresProblem);
        if (IsSkipped() || HasFailure())
            return;
        TDbConnection c = postgresConnection();
        // The SQL Server engine value takes the module's ODBC path. The Driver parameter then
        // sends that path to PostgreSQL.
        c.engine = kDbmsSqlServer;
        // The driver as Debian installs it logs every conversation to a file in /tmp.
        c.parameters = {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                        {QStringLiteral("CommLog"), QStringLiteral("0")},
                        {QStringLiteral("Debug"), QStringLiteral("0")}};
        m_backend = std::make_unique<ServerDatabase>(c, QStringLiteral("QODBC"),
                                                     QStringLiteral("serial primary key"));
        DataModuleCases::SetUp();
    }
};
KIVO_DATA_MODULE_CASES(OdbcDataModule)

TEST(ServerConnections, WrongPasswordAndDownServerFailWithTheReason)
{
    skipOrFailWithoutServer(g_servers->mariaDbReady, g_servers->mariaDbMissing,
                            g_servers->mariaDbProblem);
    if (IsSkipped() || HasFailure())
        return;
    // The first attempt is a MariaDB user that does not exist, and the driver's reason must say
    // "denied".
    Tpdm module;
    TDbConnection c;
    c.engine = kDbmsMySql;
    c.location = QStringLiteral("localhost");
    c.user = QStringLiteral("nobody");
    c.password = QStringLiteral("wrong");
    c.parameters = {{QStringLiteral("UNIX_SOCKET"), g_servers->mariaDbSocket()}};
    try {
        module.ConnectTo(c);
        // Reached only if ConnectTo returned without throwing.
        FAIL() << "a wrong user logged in";
    } catch (const TDbError& error) {
        EXPECT_TRUE(error.reason().contains(QStringLiteral("denied"))) << error.what();
    }
    // Keeps the same user, password and parameters, and points PostgreSQL at a socket folder that
    // does not exist. Any non-empty reason passes.
    c.engine = kDbmsPostgreSql;
    c.location = QStringLiteral("/nonexistent-socket-folder");
    try {
        module.ConnectTo(c);
        FAIL() << "a server that is not there answered";
    } catch (const TDbError& error) {
        EXPECT_FALSE(error.reason().isEmpty());
    }
}

// A running program's database step while its server stops and comes back: the step while it
// is away fails at once with the reason, and the first one after it is back works, on the
// connection the program kept open.
void stepsGoOnWhenTheServerComesBack(int engine, const TPairList& parameters,
                                     const std::function<void()>& stopServer,
                                     const std::function<QString()>& startServerAgain)
{
    // The folder holds the engine's settings and is removed when this function returns.
    const QTemporaryDir folder;
    enginetest::RecordingHost host;
    const TProject project = enginetest::projectWith({QStringLiteral("MainWindow")}, {});
    const EngineSettings settings = enginetest::settingsIn(folder);
    StepRunner program(project, host, settings);

    TKivoAction sql = enginetest::step(kActionExecuteSql);
    const TDbKeys& keys = findAction(kActionExecuteSql)->db;
    sql.ParamsI.insert(keys.engine, engine);
    // For PostgreSQL the location is its socket folder. For MariaDB it is "localhost", and its
    // socket comes from the parameters.
    sql.ParamsS.insert(keys.location, engine == kDbmsPostgreSql ? g_servers->postgresSocketDir()
                                                                : QStringLiteral("localhost"));
    sql.ParamsS.insert(keys.database, engine == kDbmsPostgreSql ? QStringLiteral("postgres")
                                                                : QStringLiteral("shop"));
    sql.ParamsS.insert(keys.parameters, encodePairList(parameters));
    sql.ParamsS.insert(keys.sql, QStringLiteral("select 40 + 2 as answer"));
    // Clears the recorded host calls, so that shown() reports only this run. It returns the
    // failure's reason, or "no failure" if the run succeeded.
    const auto click = [&] {
        host.calls.clear();
        const EventResult result =
            program.runEvent(QStringLiteral("MainWindow"), enginetest::buttonWith({sql}), 12);
        return (result.failure() ? result.failure()->reason : QStringLiteral("no failure"))
            .toStdString();
    };
    const auto shown = [&] { return host.calls.join(QLatin1Char('|')).toStdString(); };
    // The message shows the column name and then the value of 40 + 2.
    const std::string answered = "message:answer\n42";

    // ASSERT, because with no first success there is nothing to compare after the restart.
    ASSERT_EQ(click(), "no failure");
    EXPECT_EQ(shown(), answered);

    stopServer();
    // Both the step right after the stop and a repeat of it must fail with a reason. Each must
    // show nothing and take under 20 seconds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        const std::string reason = click();
        EXPECT_NE(reason, "no failure") << "attempt " << attempt;
        EXPECT_FALSE(QString::fromStdString(reason).trimmed().isEmpty()) << "attempt " << attempt;
        EXPECT_EQ(shown(), "") << "attempt " << attempt;
        // Told at once, not after the user gave up waiting.
        EXPECT_LT(waited.elapsed(), 20000) << "attempt " << attempt;
    }

    // An empty problem means the server is running again.
    const QString problem = startServerAgain();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // Same StepRunner as before the stop, so this is the connection the program kept open.
    EXPECT_EQ(click(), "no failure");
    EXPECT_EQ(shown(), answered);
}

TEST(ServerConnections, AProgramsPostgresStepsGoOnWhenTheServerComesBack)
{
    skipOrFailWithoutServer(g_servers->postgresReady, g_servers->postgresMissing,
                            g_servers->postgresProblem);
    if (IsSkipped() || HasFailure())
        return;
    stepsGoOnWhenTheServerComesBack(
        kDbmsPostgreSql, {{QStringLiteral("User"), QLatin1String(kPostgresUser)}},
        [] { g_servers->stopPostgres(); },
        [] {
            g_servers->startPostgresAgain();
            // startPostgresAgain leaves its result in postgresProblem.
            return g_servers->postgresProblem;
        });
}

TEST(ServerConnections, AProgramsMariaDbStepsGoOnWhenTheServerComesBack)
{
    skipOrFailWithoutServer(g_servers->mariaDbReady, g_servers->mariaDbMissing,
                            g_servers->mariaDbProblem);
    if (IsSkipped() || HasFailure())
        return;
    stepsGoOnWhenTheServerComesBack(
        kDbmsMySql,
        {{QStringLiteral("User"), QStringLiteral("root")},
         {QStringLiteral("UNIX_SOCKET"), g_servers->mariaDbSocket()}},
        [] { g_servers->stopMariaDb(); },
        [] {
            g_servers->startMariaDbAgain();
            // launchMariaDb(false) restarts without creating the shop database again.
            return g_servers->mariaDbProblem;
        });
}

// Runs last: it takes the MariaDB server away from under a connected module, as a server that
// stops while a program runs.
TEST(ServerConnections, AServerThatGoesAwayFailsTheNextStatementWithTheReason)
{
    skipOrFailWithoutServer(g_servers->mariaDbReady, g_servers->mariaDbMissing,
                            g_servers->mariaDbProblem);
    if (IsSkipped() || HasFailure())
        return;
    Tpdm module;
    TDbConnection c;
    c.engine = kDbmsMySql;
    c.location = QStringLiteral("localhost");
    c.user = QStringLiteral("root");
    c.database = QStringLiteral("shop");
    c.parameters = {{QStringLiteral("UNIX_SOCKET"), g_servers->mariaDbSocket()}};
    // Connects directly through the module, without a StepRunner.
    module.ConnectTo(c);
    // One row shows that the connection works before the server goes.
    ASSERT_EQ(module.ExecuteSql(QStringLiteral("select 1"), {}).rows.size(), 1);

    // This also sets mariaDbReady to false and nothing restarts the server, so any MariaDB test
    // that ran after this one would fail.
    g_servers->stopMariaDb();
    QElapsedTimer waited;
    waited.start();
    try {
        module.ExecuteSql(QStringLiteral("select 1"), {});
        FAIL() << "a statement ran without its server";
    } catch (const TDbError& error) {
        // Any non-blank reason passes.
        EXPECT_FALSE(error.reason().trimmed().isEmpty());
    }
    // Told at once, not after the user gave up waiting.
    EXPECT_LT(waited.elapsed(), 20000);
}

} // namespace
} // namespace kivo

namespace {

// The ODBC driver as Debian sets it up logs every conversation to a file in /tmp: this program
// gives unixODBC a copy of the driver list with that log turned off.
void quietOdbcDriver(const QString& folder)
{
    QFile system(QStringLiteral("/etc/odbcinst.ini"));
    // With no system driver list there is nothing to copy, and the driver keeps its default
    // settings.
    if (!system.open(QIODevice::ReadOnly))
        return;
    QByteArray drivers = system.readAll();
    // Only this exact text is replaced. A line written with spaces around the equals sign stays as
    // it is.
    drivers.replace("CommLog=1", "CommLog=0");
    QFile copy(folder + QStringLiteral("/odbcinst.ini"));
    // ODBCSYSINI is set only if the whole copy was written, so unixODBC never reads a shortened
    // list.
    if (copy.open(QIODevice::WriteOnly) && copy.write(drivers) == drivers.size())
        qputenv("ODBCSYSINI", QFile::encodeName(folder));
}

} // namespace

int main(int argc, char** argv)
{
    // Runs first, so that Google Test's own flags are removed from argc and argv.
    testing::InitGoogleTest(&argc, argv);
    // Lives until main returns, so the copied driver list exists for the whole run. It is set up
    // before any ODBC connection opens.
    const QTemporaryDir odbcSettings;
    quietOdbcDriver(odbcSettings.path());
    kivo::g_servers = new kivo::Servers;
    testing::AddGlobalTestEnvironment(kivo::g_servers);
    // The environment's SetUp starts the servers inside this call, before the first test, and its
    // TearDown stops them after the last.
    return RUN_ALL_TESTS();
}
