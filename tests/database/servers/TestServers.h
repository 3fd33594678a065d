#pragma once

// Database servers for tests: PostgreSQL and MariaDB started by the test program itself in a
// temporary folder on local sockets, so that many test cases share one start-up.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <pwd.h>
#include <unistd.h>

namespace kivo::test {

inline constexpr int kStartSeconds = 60;
inline constexpr const char* kPostgresUser = "kivo";

// Runs a program to its end; its output on failure.
inline QString runToEnd(const QString& program, const QStringList& arguments)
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

inline bool isRoot()
{
    return ::geteuid() == 0;
}

inline QString postgresBin()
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
inline QString waitForServer(const std::function<QSqlDatabase()>& make)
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

// A PostgreSQL and a MariaDB server of the test program's own, in a temporary folder on local
// sockets; each starts when asked and both stop with stop() or the object's end.
class TestServers
{
public:
    TestServers()
    {
        m_dir.setAutoRemove(true);
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeGroup |
                                                QFile::ExeOther | QFile::ReadGroup |
                                                QFile::ReadOther);
    }
    ~TestServers() { stop(); }
    TestServers(const TestServers&) = delete;
    TestServers& operator=(const TestServers&) = delete;

    void stop()
    {
        if (postgresReady) {
            postgresReady = false;
            runAsPostgres(m_pgBin + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("-D"), pgData(), QStringLiteral("-m"),
                           QStringLiteral("immediate"), QStringLiteral("-w"),
                           QStringLiteral("stop")});
        }
        stopMariaDb();
    }

    void stopMariaDb()
    {
        mariaDbReady = false;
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

    // ctest ends a test that runs past its time with SIGKILL, and nothing of the test runs
    // after that: a small watcher outside it stops the servers and removes their folder once the
    // test process is gone, however it ended.
    void watchOverServers()
    {
        if (m_watching)
            return;
        m_watching = true;
        const QString folder = m_dir.path();
        const QString pgCtl = postgresBin() + QStringLiteral("/pg_ctl");
        const QString asPostgres = isRoot() ? QStringLiteral("runuser -u postgres -- ") : QString();
        const QString script =
            QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done\n"
                           "if [ -f '%2/pg/data/postmaster.pid' ]; then\n"
                           "  %3'%4' -D '%2/pg/data' -m immediate -w stop\n"
                           "fi\n"
                           "if [ -f '%2/my/pid' ]; then kill -9 \"$(cat '%2/my/pid')\"; fi\n"
                           "rm -rf '%2'\n")
                .arg(QString::number(QCoreApplication::applicationPid()), folder, asPostgres,
                     pgCtl);
        QProcess watcher;
        // A session of its own, so that whatever ends the test's process group spares it.
        watcher.setProgram(QStringLiteral("setsid"));
        watcher.setArguments({QStringLiteral("sh"), QStringLiteral("-c"), script});
        watcher.setStandardInputFile(QProcess::nullDevice());
        watcher.setStandardOutputFile(QProcess::nullDevice());
        watcher.setStandardErrorFile(QProcess::nullDevice());
        watcher.startDetached();
    }

public:
    void startPostgres()
    {
        watchOverServers();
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
        startPostgresAgain();
    }

    // Starts the PostgreSQL server made by startPostgres() once more, after stopPostgres().
    void startPostgresAgain()
    {
        postgresProblem =
            runAsPostgres(m_pgBin + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("-D"), pgData(), QStringLiteral("-l"),
                           m_dir.filePath(QStringLiteral("pg/log")), QStringLiteral("-o"),
                           QStringLiteral("-k %1 -c listen_addresses= -F").arg(postgresSocketDir()),
                           QStringLiteral("-w"), QStringLiteral("-t"),
                           QString::number(kStartSeconds), QStringLiteral("start")});
        postgresReady = postgresProblem.isEmpty();
    }

    // Stops the PostgreSQL server as its administrator would ("fast": the connections end).
    void stopPostgres()
    {
        if (!postgresReady)
            return;
        postgresReady = false;
        runAsPostgres(m_pgBin + QStringLiteral("/pg_ctl"),
                      {QStringLiteral("-D"), pgData(), QStringLiteral("-m"), QStringLiteral("fast"),
                       QStringLiteral("-w"), QStringLiteral("stop")});
    }

    void startMariaDb()
    {
        watchOverServers();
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
        m_mariaDbArguments =
            common + QStringList{QStringLiteral("--socket=") + mariaDbSocket(),
                                 QStringLiteral("--skip-networking"),
                                 QStringLiteral("--pid-file=") + folder + QStringLiteral("/pid"),
                                 QStringLiteral("--innodb-buffer-pool-size=16M")};
        m_mariaDbServer = server;
        launchMariaDb(true);
    }

    // Starts the MariaDB server made by startMariaDb() once more, after stopMariaDb().
    void startMariaDbAgain() { launchMariaDb(false); }

private:
    void launchMariaDb(bool makeShop)
    {
        m_mariadb.setProcessChannelMode(QProcess::MergedChannels);
        m_mariadb.setStandardOutputFile(m_dir.filePath(QStringLiteral("my/log")),
                                        QIODevice::Append);
        m_mariadb.start(m_mariaDbServer, m_mariaDbArguments);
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
        if (mariaDbProblem.isEmpty() && makeShop) {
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
    QString m_mariaDbServer;
    QStringList m_mariaDbArguments;
    bool m_watching = false;
};

} // namespace kivo::test
