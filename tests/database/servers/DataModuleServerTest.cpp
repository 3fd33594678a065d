// The data module's cases against real PostgreSQL and MariaDB servers, and against PostgreSQL
// through its ODBC driver. The servers start once for the whole program, in a private
// temporary folder on local sockets, and stop when it ends.

#include "../DataModuleCases.h"
#include "functions/ActionCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace kivo {
namespace {

constexpr int kStartSeconds = 60;
const char* const kPostgresUser = "kivo";

// Runs a program to its end; its output on failure.
QString runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kStartSeconds * 1000) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
               QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()) +
               process.errorString();
    return {};
}

bool isRoot()
{
    return ::geteuid() == 0;
}

QString postgresBin()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = root.filePath(*it + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

// Waits until a connection opens; the last reason otherwise.
QString waitForServer(const std::function<QSqlDatabase()>& make)
{
    QElapsedTimer timer;
    timer.start();
    QString reason;
    while (timer.elapsed() < kStartSeconds * 1000) {
        {
            QSqlDatabase db = make();
            if (db.open()) {
                db.close();
                return {};
            }
            reason = db.lastError().text();
        }
        QThread::msleep(100);
    }
    return reason;
}

// Both servers, started once by the test program.
class Servers : public testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.setAutoRemove(true);
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeGroup |
                                                QFile::ExeOther | QFile::ReadGroup |
                                                QFile::ReadOther);
        startPostgres();
        startMariaDb();
    }

    void TearDown() override
    {
        if (postgresReady)
            runAsPostgres(m_pgBin + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("-D"), pgData(), QStringLiteral("-m"),
                           QStringLiteral("immediate"), QStringLiteral("-w"),
                           QStringLiteral("stop")});
        if (m_mariadb.state() != QProcess::NotRunning) {
            m_mariadb.terminate();
            if (!m_mariadb.waitForFinished(20000))
                m_mariadb.kill();
            m_mariadb.waitForFinished(5000);
        }
    }

    // Empty when the server runs; else why not, and whether its programs are missing.
    QString postgresProblem;
    bool postgresMissing = false;
    bool postgresReady = false;
    QString mariaDbProblem;
    bool mariaDbMissing = false;
    bool mariaDbReady = false;

    QString postgresSocketDir() const { return m_dir.filePath(QStringLiteral("pg/sock")); }
    QString mariaDbSocket() const { return m_dir.filePath(QStringLiteral("my/sock")); }

private:
    QString pgData() const { return m_dir.filePath(QStringLiteral("pg/data")); }

    QString runAsPostgres(const QString& program, const QStringList& arguments)
    {
        if (!isRoot())
            return runToEnd(program, arguments);
        return runToEnd(QStringLiteral("runuser"),
                        QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                    QStringLiteral("--"), program} +
                            arguments);
    }

    void startPostgres()
    {
        m_pgBin = postgresBin();
        if (m_pgBin.isEmpty()) {
            postgresMissing = true;
            postgresProblem = QStringLiteral("the PostgreSQL server programs are not installed");
            return;
        }
        const QString folder = m_dir.filePath(QStringLiteral("pg"));
        QDir().mkpath(folder + QStringLiteral("/sock"));
        if (isRoot()) {
            // The server refuses to run as root: its folder belongs to its own user.
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                postgresMissing = true;
                postgresProblem = QStringLiteral("there is no postgres user to run the server");
                return;
            }
            for (const QString& path : {folder, folder + QStringLiteral("/sock")}) {
                if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
                    postgresProblem = QStringLiteral("cannot hand %1 to postgres").arg(path);
                    return;
                }
            }
        }
        postgresProblem = runAsPostgres(
            m_pgBin + QStringLiteral("/initdb"),
            {QStringLiteral("-D"), pgData(), QStringLiteral("-A"), QStringLiteral("trust"),
             QStringLiteral("-U"), QLatin1String(kPostgresUser), QStringLiteral("-E"),
             QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
        if (!postgresProblem.isEmpty())
            return;
        postgresProblem =
            runAsPostgres(m_pgBin + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("-D"), pgData(), QStringLiteral("-l"),
                           folder + QStringLiteral("/log"), QStringLiteral("-o"),
                           QStringLiteral("-k %1 -c listen_addresses= -F").arg(postgresSocketDir()),
                           QStringLiteral("-w"), QStringLiteral("-t"),
                           QString::number(kStartSeconds), QStringLiteral("start")});
        postgresReady = postgresProblem.isEmpty();
    }

    void startMariaDb()
    {
        const QString install =
            QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
        QString server = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
        if (server.isEmpty() && QFile::exists(QStringLiteral("/usr/sbin/mariadbd")))
            server = QStringLiteral("/usr/sbin/mariadbd");
        if (install.isEmpty() || server.isEmpty()) {
            mariaDbMissing = true;
            mariaDbProblem = QStringLiteral("the MariaDB server programs are not installed");
            return;
        }
        const QString folder = m_dir.filePath(QStringLiteral("my"));
        QDir().mkpath(folder + QStringLiteral("/data"));
        QStringList common{QStringLiteral("--no-defaults"),
                           QStringLiteral("--datadir=") + folder + QStringLiteral("/data")};
        if (isRoot())
            common << QStringLiteral("--user=root");
        mariaDbProblem = runToEnd(
            install,
            common + QStringList{QStringLiteral("--auth-root-authentication-method=normal"),
                                 QStringLiteral("--skip-test-db")});
        if (!mariaDbProblem.isEmpty())
            return;
        m_mariadb.setProcessChannelMode(QProcess::MergedChannels);
        m_mariadb.setStandardOutputFile(folder + QStringLiteral("/log"));
        m_mariadb.start(
            server,
            common + QStringList{QStringLiteral("--socket=") + mariaDbSocket(),
                                 QStringLiteral("--skip-networking"),
                                 QStringLiteral("--pid-file=") + folder + QStringLiteral("/pid"),
                                 QStringLiteral("--innodb-buffer-pool-size=16M")});
        if (!m_mariadb.waitForStarted()) {
            mariaDbProblem = m_mariadb.errorString();
            return;
        }
        const QString socket = mariaDbSocket();
        mariaDbProblem = waitForServer([socket] {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("kivo-start"));
            db.setHostName(QStringLiteral("localhost"));
            db.setUserName(QStringLiteral("root"));
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
            return db;
        });
        if (mariaDbProblem.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("kivo-start"));
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("create database shop")))
                mariaDbProblem = query.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kivo-start"));
        mariaDbReady = mariaDbProblem.isEmpty();
    }

    // The servers run as their own users, who must reach this folder: a clone or TMPDIR below
    // a private folder would shut them out, so it lives in the system's shared /tmp.
    QTemporaryDir m_dir{QStringLiteral("/tmp/kivo-servers-XXXXXX")};
    QString m_pgBin;
    QProcess m_mariadb;
};

Servers* g_servers = nullptr;

// A direct connection of the test thread to the same database as the module's.
class ServerDatabase : public DataModuleBackend
{
public:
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
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~ServerDatabase() override
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    TDbConnection connection() const override { return m_connection; }
    QSqlDatabase direct() const override { return QSqlDatabase::database(m_name); }
    QString autoKey() const override { return m_autoKey; }

private:
    TDbConnection m_connection;
    QString m_autoKey;
    QString m_name;
};

TDbConnection postgresConnection()
{
    TDbConnection c;
    c.engine = kDbmsPostgreSql;
    c.location = g_servers->postgresSocketDir();
    c.database = QStringLiteral("postgres");
    c.user = QLatin1String(kPostgresUser);
    return c;
}

void skipOrFailWithoutServer(bool ready, bool missing, const QString& problem)
{
    if (ready)
        return;
    if (missing)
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
        if (IsSkipped() || HasFailure())
            return;
        m_backend = std::make_unique<ServerDatabase>(postgresConnection(), QStringLiteral("QPSQL"),
                                                     QStringLiteral("serial primary key"));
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
        c.database = QStringLiteral("shop");
        c.user = QStringLiteral("root");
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
        c.engine = kDbmsSqlServer;
        c.parameters = {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")}};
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
    Tpdm module;
    TDbConnection c;
    c.engine = kDbmsMySql;
    c.location = QStringLiteral("localhost");
    c.user = QStringLiteral("nobody");
    c.password = QStringLiteral("wrong");
    c.parameters = {{QStringLiteral("UNIX_SOCKET"), g_servers->mariaDbSocket()}};
    try {
        module.ConnectTo(c);
        FAIL() << "a wrong user logged in";
    } catch (const TDbError& error) {
        EXPECT_TRUE(error.reason().contains(QStringLiteral("denied"))) << error.what();
    }
    c.engine = kDbmsPostgreSql;
    c.location = QStringLiteral("/nonexistent-socket-folder");
    try {
        module.ConnectTo(c);
        FAIL() << "a server that is not there answered";
    } catch (const TDbError& error) {
        EXPECT_FALSE(error.reason().isEmpty());
    }
}

} // namespace
} // namespace kivo

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    kivo::g_servers = new kivo::Servers;
    testing::AddGlobalTestEnvironment(kivo::g_servers);
    return RUN_ALL_TESTS();
}
