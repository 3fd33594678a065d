/*
 * Runs every database operation on one worker thread that owns the Qt SQL connections. Each Tpdm
 * method wraps its work in Worker::run, which queues it, waits, and returns its result or rethrows
 * its exception. Connections are opened by engine (SQLite for the Access choice, PostgreSQL,
 * MySQL, or ODBC for SQL Server and Oracle) and are kept and reused by connection key. A TDbError
 * marks the current connection as failed, so the next connect reopens it. TableNames resolves
 * tables and fields case-insensitively through a cache that is cleared whenever a statement may
 * change tables.
 */
#include "database/KivoDataModule.h"

#include "functions/ActionCatalogue.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace kivo {

namespace {

// A connection that gets no answer within 10 seconds fails. This default is added only when the
// user gave no timeout of their own.
constexpr int kConnectTimeoutSeconds = 10;
// Rows handed over at once while a table is read: a first screenful soon, then larger pieces.
constexpr qsizetype kFirstChunkRows = 200;
// After the first piece of 200 rows, ReadRows hands rows over 5000 at a time.
constexpr qsizetype kChunkRows = 5000;
// These are the ODBC drivers used when the connection's parameters name none.
constexpr const char* kSqlServerDriver = "ODBC Driver 18 for SQL Server";
constexpr const char* kOracleDriver = "Oracle";

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    // Names are compared with each candidate, case-insensitively.
    for (const char* candidate : names) {
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isUserKey(const QString& name)
{
    // Surrounding spaces are ignored, so " UID" counts as a user key.
    return isOneOf(name.trimmed(), {"User", "User ID", "UserID", "UID", "Username", "User Name"});
}

bool isPasswordKey(const QString& name)
{
    return isOneOf(name.trimmed(), {"Password", "PWD", "Pass"});
}

bool isDriverKey(const QString& name)
{
    return isOneOf(name.trimmed(), {"Driver"});
}

// An ODBC attribute value that holds separators is wrapped in braces.
QString odbcValue(const QString& value)
{
    // A value holding ';', '{' or '}', or with surrounding spaces, is wrapped in braces, and any
    // '}' inside it is doubled: "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}". Other values go
    // out as they are.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString errorText(const QSqlError& error)
{
    // The database's own message is preferred, then the combined text, then the driver's text.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

bool isNumericType(const QMetaType& type)
{
    // Only integer and floating kinds count as numbers; every other type, dates included, is bound
    // as text.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A text typed like the field it goes into, so that every engine compares and stores it as
// that field's kind; a text that cannot be that kind is refused rather than stored wrongly.
QVariant typedValue(const QSqlField& field, const QString& text)
{
    // For a numeric field, "12" becomes the number 12 and " 7 " is trimmed first. An empty or
    // blank text becomes a null of the field's type, and "abc" throws.
    const QMetaType type = field.metaType();
    if (!isNumericType(type))
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(type);
    QVariant value(trimmed);
    if (!value.convert(type))
        throw TDbError(QStringLiteral("\"%1\" is not a number, but the field %2 holds numbers.")
                           .arg(text, field.name()));
    return value;
}

// A field the database fills itself: an auto-increment key or a sequence default.
bool isAutoField(const QSqlField& field)
{
    // A PostgreSQL serial column reports a nextval( default rather than an auto value, so both are
    // checked.
    return field.isAutoValue() ||
           field.defaultValue().toString().contains(QLatin1String("nextval("), Qt::CaseInsensitive);
}

QString cellText(const QVariant& value)
{
    // Null cells read as empty text, the same as empty strings.
    if (value.isNull())
        return {};
    return value.toString();
}

} // namespace

QString TDbConnection::key() const
{
    // The key covers the engine, location, database, port, credentials and every parameter in
    // order, joined with the 0x1F character. Two connections share a key only when all of these
    // parts match.
    QStringList parts{QString::number(engine), location, database, port, user, password};
    for (const TNameValue& pair : parameters)
        parts << pair.first + QLatin1Char('=') + pair.second;
    return parts.join(QChar(0x1F));
}

TDbConnection connectionWithCredentials(TDbConnection connection)
{
    // Parameter rows named like a user or a password move into those fields and leave the list,
    // and when several rows match, the last one wins. The other rows keep their order.
    TPairList rest;
    for (const TNameValue& pair : connection.parameters) {
        if (isUserKey(pair.first))
            connection.user = pair.second;
        else if (isPasswordKey(pair.first))
            connection.password = pair.second;
        else
            rest.push_back(pair);
    }
    connection.parameters = rest;
    return connection;
}

QString dialectSql(int engine, const QString& sql)
{
    // Matches a whole statement of the form "select top 1 ..." in any case and spacing, with an
    // optional trailing ";".
    static const QRegularExpression topOne(
        QStringLiteral("^\\s*select\\s+top\\s+1\\s+(.*?);?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // SQL Server runs TOP itself. Statements that do not match pass unchanged on every engine.
    if (engine == kDbmsSqlServer)
        return sql;
    const QRegularExpressionMatch match = topOne.match(sql);
    if (!match.hasMatch())
        return sql;
    const QString rest = match.captured(1);
    // "select top 1 id from t;" becomes "select id from t fetch first 1 rows only" on Oracle and
    // "select id from t limit 1" on the others.
    if (engine == kDbmsOracle)
        return QStringLiteral("select %1 fetch first 1 rows only").arg(rest);
    return QStringLiteral("select %1 limit 1").arg(rest);
}

QString odbcConnectionString(const TDbConnection& connection)
{
    // A "Driver" parameter replaces the default driver. Every other named parameter is appended
    // after the credentials, with its name trimmed and its value escaped.
    QString driver =
        QString::fromLatin1(connection.engine == kDbmsOracle ? kOracleDriver : kSqlServerDriver);
    QStringList extra;
    for (const TNameValue& pair : connection.parameters) {
        if (isDriverKey(pair.first))
            driver = pair.second;
        else if (!pair.first.trimmed().isEmpty())
            extra << pair.first.trimmed() + QLatin1Char('=') + odbcValue(pair.second);
    }
    QStringList parts{QStringLiteral("DRIVER=") + odbcValue(driver)};
    // Oracle takes a single DBQ target made of the host, then ":port" and "/database" when given,
    // for example "host:1521/orcl".
    if (connection.engine == kDbmsOracle) {
        QString target = connection.location;
        if (!connection.port.trimmed().isEmpty())
            target += QLatin1Char(':') + connection.port.trimmed();
        if (!connection.database.isEmpty())
            target += QLatin1Char('/') + connection.database;
        parts << QStringLiteral("DBQ=") + odbcValue(target);
    } else {
        // SQL Server puts the port after a comma: location "srv", port "1433" and database "shop"
        // give "SERVER=srv,1433;DATABASE=shop".
        QString server = connection.location;
        if (!connection.port.trimmed().isEmpty())
            server += QLatin1Char(',') + connection.port.trimmed();
        if (!server.isEmpty())
            parts << QStringLiteral("SERVER=") + odbcValue(server);
        if (!connection.database.isEmpty())
            parts << QStringLiteral("DATABASE=") + odbcValue(connection.database);
    }
    if (!connection.user.isEmpty())
        parts << QStringLiteral("UID=") + odbcValue(connection.user);
    if (!connection.password.isEmpty())
        parts << QStringLiteral("PWD=") + odbcValue(connection.password);
    parts << extra;
    // The string always ends with ';'.
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

constexpr const char* kSqliteRowKey = "rowid";

// A table's name as the database spells it and its fields, by connection and name as asked.
using TableCache = QHash<QString, std::pair<QString, QSqlRecord>>;

// Runs the module's work, one piece after another, on the thread that owns its connections.
class Tpdm::Worker
{
public:
    // The thread starts at once and waits for tasks in loop().
    Worker()
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~Worker()
    {
        // Closing every connection is queued as the last task before quit is set, so it runs on
        // the thread that opened them. loop() returns only once the queue is empty, so no queued
        // task is dropped.
        run([this] { closeAll(); });
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    template <typename F> auto run(F work) -> decltype(work())
    {
        using Result = decltype(work());
        // Work asked for from the worker thread itself runs at once, because a queued task would
        // wait for a thread that is busy waiting for it.
        if (std::this_thread::get_id() == m_thread.get_id())
            return noteFailures(work);
        // The task holds work by reference, which is sound because the caller stays in done.get()
        // until the task has run. An exception from the work reaches the caller through the
        // future.
        std::packaged_task<Result()> task([this, &work] { return noteFailures(work); });
        std::future<Result> done = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.emplace_back([&task] { task(); });
        }
        m_wake.notify_one();
        return done.get();
    }

    // --- on the worker thread ----------------------------------------------------------

    void connect(const TDbConnection& wanted)
    {
        // Connections are found by key, so asking again for the same settings reuses the open one.
        const QString key = wanted.key();
        // A statement failed on this connection: the server may have gone away (stopped,
        // restarted, the network dropped) and the connection would fail every statement from
        // now on. It is opened afresh; if the server is still away, the opening says why.
        const auto failed = m_connections.constFind(key);
        // m_failed.remove returns true only when the name was marked, and then the connection is
        // dropped before the lookup below.
        if (failed != m_connections.cend() && m_failed.remove(*failed))
            closeConnection(*failed);
        const auto found = m_connections.constFind(key);
        if (found != m_connections.cend()) {
            // A kept connection that has closed is reopened. If that fails, a new connection is
            // made under a fresh name, and the old name is removed once the new one opens.
            QSqlDatabase db = QSqlDatabase::database(*found, false);
            if (db.isOpen() || db.open()) {
                m_current = *found;
                return;
            }
        }
        // Names are unique for each worker: its address in hex and a running count, for example
        // "kivo-pdm-55d0-3".
        const QString name =
            QStringLiteral("kivo-pdm-%1-%2").arg(quintptr(this), 0, 16).arg(++m_connectionCount);
        try {
            // A failed open removes the half-made registration and passes the error on; m_current
            // stays as it was.
            open(name, wanted);
        } catch (...) {
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        if (found != m_connections.cend())
            QSqlDatabase::removeDatabase(*found);
        m_connections.insert(key, name);
        m_current = name;
    }

    void closeCurrent()
    {
        if (!m_current.isEmpty())
            closeConnection(m_current);
    }

    void closeConnection(QString name) // a copy: the name may live in m_connections
    {
        // The entry whose value is this name is erased, which is why the name is taken as a copy.
        // The whole table cache is cleared because some of its entries can belong to this
        // connection.
        m_connections.remove(m_connections.key(name));
        m_failed.remove(name);
        m_engines.remove(name);
        m_tables.clear();
        {
            // The handle leaves scope before removeDatabase is called, so no handle is left on the
            // connection being removed.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (m_current == name)
            m_current.clear();
    }

    QSqlDatabase db() const
    {
        QSqlDatabase db = QSqlDatabase::database(m_current, false);
        // Throws when no connection is current or the current one has closed, so a step fails with
        // a message instead of running on nothing.
        if (m_current.isEmpty() || !db.isOpen())
            throw TDbError(QStringLiteral("No database is open."));
        return db;
    }

    // A name with no recorded engine counts as the Access engine, that is SQLite.
    int engine() const { return m_engines.value(m_current, kDbmsAccess); }

    // Reading a table's names and fields costs the database a query or three; every step
    // needs them, so they are kept until a statement of the user's may have changed them.
    TableCache* tables() { return &m_tables; }
    void forgetTables() { m_tables.clear(); }

private:
    // Runs work on this thread and remembers the connection a database failure came from.
    template <typename F> auto noteFailures(F& work) -> decltype(work())
    {
        // Only a TDbError marks the connection; any other exception passes without marking it.
        try {
            return work();
        } catch (const TDbError&) {
            if (!m_current.isEmpty())
                m_failed.insert(m_current);
            throw;
        }
    }

    void loop()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                // Sleeps until a task arrives or quit is set.
                m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // The task runs outside the lock, so callers can queue more work meanwhile.
            task();
        }
    }

    void closeAll()
    {
        // Every connection is closed and removed at once, and the failure marks, the cache and the
        // current name are cleared.
        for (const QString& name : std::as_const(m_connections)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        m_connections.clear();
        m_failed.clear();
        m_tables.clear();
        m_current.clear();
    }

    static QString connectOptions(const TDbConnection& connection, const char* timeoutKey)
    {
        QStringList options;
        bool hasTimeout = false;
        // Each named parameter goes through with its name trimmed and its value as typed. A
        // parameter whose name matches timeoutKey in any case keeps the default out; with no
        // parameters, PostgreSQL gets "connect_timeout=10".
        for (const TNameValue& pair : connection.parameters) {
            const QString name = pair.first.trimmed();
            if (name.isEmpty())
                continue;
            hasTimeout =
                hasTimeout || name.compare(QLatin1String(timeoutKey), Qt::CaseInsensitive) == 0;
            options << name + QLatin1Char('=') + pair.second;
        }
        // A server that does not answer fails the step instead of hanging the program.
        if (!hasTimeout)
            options << QLatin1String(timeoutKey) + QLatin1Char('=') +
                           QString::number(kConnectTimeoutSeconds);
        return options.join(QLatin1Char(';'));
    }

    static void requireDriver(const char* driver)
    {
        // A missing Qt SQL driver plugin fails with a message that names it.
        if (!QSqlDatabase::isDriverAvailable(QLatin1String(driver)))
            throw TDbError(QStringLiteral("The database driver %1 is not installed.")
                               .arg(QLatin1String(driver)));
    }

    // Each record a step adds is its own transaction. With SQLite's rollback journal every one
    // costs several waits for the disk (15 to 30 ms each on a busy disk); with the write-ahead
    // log and synchronous=NORMAL it costs none: the file is never corrupted, a program that
    // crashes loses nothing, and only a power cut or system crash can take back the last
    // records added before it. The log needs shared memory beside the file, which network file
    // systems do not offer: their files keep the journal they have.
    static void useWriteAheadLog(const QSqlDatabase& db, const QString& file)
    {
        static const QStringList networkFileSystems{
            QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
            QStringLiteral("smb"),   QStringLiteral("smb2"),      QStringLiteral("smbfs"),
            QStringLiteral("9p"),    QStringLiteral("afs"),       QStringLiteral("ceph"),
            QStringLiteral("fuse"),  QStringLiteral("fuseblk"),   QStringLiteral("glusterfs"),
            QStringLiteral("davfs"), QStringLiteral("fuse.sshfs")};
        // An unknown (empty) file system type keeps the journal, as do the listed network types
        // and any "fuse." type.
        const QString type = QString::fromLatin1(QStorageInfo(file).fileSystemType());
        if (type.isEmpty() || networkFileSystems.contains(type, Qt::CaseInsensitive) ||
            type.startsWith(QLatin1String("fuse."), Qt::CaseInsensitive))
            return;
        // journal_mode answers with the mode now in force, and synchronous is lowered only when
        // that answer is "wal".
        QSqlQuery pragma(db);
        // A file the log cannot be made for (a read-only folder) keeps its journal and, with
        // it, the full waits.
        if (pragma.exec(QStringLiteral("pragma journal_mode=wal")) && pragma.next() &&
            pragma.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            pragma.exec(QStringLiteral("pragma synchronous=normal"));
    }

    // Through ODBC the server behind the driver decides which SQL it runs.
    static int dialectOf(const QSqlDatabase& db, int engine)
    {
        // Maps the server the driver reports to the module's engine constants. SQLite counts as
        // the Access engine, and an unrecognised server keeps the engine that was asked for.
        switch (db.driver()->dbmsType()) {
        case QSqlDriver::PostgreSQL:
            return kDbmsPostgreSql;
        case QSqlDriver::MySqlServer:
            return kDbmsMySql;
        case QSqlDriver::Oracle:
            return kDbmsOracle;
        case QSqlDriver::MSSqlServer:
            return kDbmsSqlServer;
        case QSqlDriver::SQLite:
            return kDbmsAccess;
        default:
            return engine;
        }
    }

    void open(const QString& name, const TDbConnection& connection)
    {
        QSqlDatabase db;
        switch (connection.engine) {
        case kDbmsAccess: {
            const QFileInfo file(connection.location);
            if (connection.location.trimmed().isEmpty())
                throw TDbError(QStringLiteral("No database file was given."));
            // Opening a missing file would quietly make a new, empty database.
            if (!file.isFile())
                throw TDbError(QStringLiteral("The database file %1 does not exist.")
                                   .arg(connection.location));
            requireDriver("QSQLITE");
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file.absoluteFilePath());
            // A locked database is waited on for up to 5000 ms before a statement fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            break;
        }
        case kDbmsPostgreSql:
        case kDbmsMySql: {
            const bool postgres = connection.engine == kDbmsPostgreSql;
            requireDriver(postgres ? "QPSQL" : "QMYSQL");
            db = QSqlDatabase::addDatabase(
                postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), name);
            // An empty location means localhost.
            db.setHostName(connection.location.trimmed().isEmpty() ? QStringLiteral("localhost")
                                                                   : connection.location.trimmed());
            db.setDatabaseName(connection.database);
            db.setUserName(connection.user);
            db.setPassword(connection.password);
            if (!connection.port.trimmed().isEmpty()) {
                bool ok = false;
                // The port must be a whole number from 1 to 65535, so "abc" or "70000" fail before
                // anything is opened.
                const int port = connection.port.trimmed().toInt(&ok);
                if (!ok || port <= 0 || port > 65535)
                    throw TDbError(QStringLiteral("%1 is not a port number.").arg(connection.port));
                db.setPort(port);
            }
            db.setConnectOptions(connectOptions(
                connection, postgres ? "connect_timeout" : "MYSQL_OPT_CONNECT_TIMEOUT"));
            break;
        }
        case kDbmsSqlServer:
        case kDbmsOracle:
            requireDriver("QODBC");
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            // SQL Server and Oracle go through ODBC, with the whole connection string given as the
            // database name.
            db.setDatabaseName(odbcConnectionString(connection));
            break;
        default:
            throw TDbError(
                QStringLiteral("The database engine %1 is not known.").arg(connection.engine));
        }
        if (!db.open())
            throw TDbError(
                QStringLiteral("The database cannot be opened: %1").arg(errorText(db.lastError())));
        if (connection.engine == kDbmsAccess) {
            // SQLite opens any file; reading its catalogue tells a database from other files.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
                throw TDbError(QStringLiteral("The database cannot be opened: %1")
                                   .arg(errorText(probe.lastError())));
            // finish releases the probe before the journal mode is changed.
            probe.finish();
            useWriteAheadLog(db, connection.location);
        }
        // The engine recorded is the server's dialect, which engine() hands to dialectSql and
        // columnType.
        m_engines.insert(name, dialectOf(db, connection.engine));
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;

    QHash<QString, QString> m_connections; // by TDbConnection::key()
    QHash<QString, int> m_engines;         // by connection name
    QSet<QString> m_failed;                // connections a statement failed on, by name
    TableCache m_tables;
    QString m_current;
    int m_connectionCount = 0;
};

namespace {

// The names of one table as the database spells them, checked before any SQL is made.
class TableNames
{
public:
    TableNames(const QSqlDatabase& db, const QString& table, TableCache* cache = nullptr)
        : m_db(db), m_cache(cache)
    {
        // The asked name is trimmed. A cached entry for this connection and name skips reading the
        // catalogue.
        m_asked = table.trimmed();
        if (m_asked.isEmpty())
            throw TDbError(QStringLiteral("No table was given."));
        const auto cached = m_cache ? m_cache->constFind(cacheKey()) : TableCache::const_iterator();
        if (m_cache && cached != m_cache->cend()) {
            m_table = cached->first;
            m_record = cached->second;
            m_fromCache = true;
            return;
        }
        lookUp();
    }

    const QString& tableName() const { return m_table; }

    QString table() const
    {
        // The driver quotes the identifier, so names with spaces or reserved words still fit into
        // SQL.
        return m_db.driver()->escapeIdentifier(m_table, QSqlDriver::TableName);
    }

    const QSqlRecord& record() const { return m_record; }

    QSqlField field(const QString& name) const
    {
        const QString wanted = name.trimmed();
        if (wanted.isEmpty())
            throw TDbError(QStringLiteral("No field of the table %1 was given.").arg(m_table));
        // When a cached record lacks the field, the table is read again once before the field is
        // refused.
        int found = indexOf(wanted);
        // Another program may have added the field since the table was read.
        if (found < 0 && m_fromCache) {
            m_fromCache = false;
            lookUp();
            found = indexOf(wanted);
        }
        // On SQLite, "rowid" in any case is accepted even though the record does not list it,
        // typed as a 64-bit integer.
        if (found < 0 && isRowKey(wanted))
            return QSqlField(wanted, QMetaType(QMetaType::LongLong), m_table);
        if (found < 0)
            throw TDbError(QStringLiteral("The table %1 has no field %2.").arg(m_table, wanted));
        return m_record.field(found);
    }

    // SQLite numbers every record of a table without a key of its own: its row key.
    bool isRowKey(const QString& name) const
    {
        return m_db.driver()->dbmsType() == QSqlDriver::SQLite &&
               name.compare(QLatin1String(kSqliteRowKey), Qt::CaseInsensitive) == 0;
    }

    QString quoted(const QString& fieldName) const
    {
        return m_db.driver()->escapeIdentifier(field(fieldName).name(), QSqlDriver::FieldName);
    }
    QString quotedAt(int index) const
    {
        return m_db.driver()->escapeIdentifier(m_record.fieldName(index), QSqlDriver::FieldName);
    }

private:
    // The cache is keyed by connection name and the name as asked, so "Users" and "users" are
    // cached separately but resolve to the same table.
    QString cacheKey() const { return m_db.connectionName() + QChar(0x1F) + m_asked; }

    void lookUp() const
    {
        m_table.clear();
        // Tables and views are both searched, case-insensitively. An exact spelling wins;
        // otherwise the last case-insensitive match is kept.
        const QStringList tables = m_db.tables(QSql::Tables) + m_db.tables(QSql::Views);
        for (const QString& name : tables) {
            if (name.compare(m_asked, Qt::CaseInsensitive) == 0) {
                m_table = name;
                if (name == m_asked)
                    break;
            }
        }
        if (m_table.isEmpty()) {
            // A table that has gone is dropped from the cache before the error is thrown.
            if (m_cache)
                m_cache->remove(cacheKey());
            throw TDbError(
                QStringLiteral("The table %1 does not exist in the database.").arg(m_asked));
        }
        // The record gives the fields as the database spells them, and it is cached together with
        // the table's spelling.
        m_record = m_db.record(m_table);
        if (m_cache)
            m_cache->insert(cacheKey(), {m_table, m_record});
    }

    int indexOf(const QString& wanted) const
    {
        // The same rule holds for fields: the exact spelling wins, otherwise the last
        // case-insensitive match.
        int found = -1;
        for (int i = 0; i < m_record.count(); ++i) {
            if (m_record.fieldName(i).compare(wanted, Qt::CaseInsensitive) == 0) {
                found = i;
                if (m_record.fieldName(i) == wanted)
                    break;
            }
        }
        return found;
    }

    QSqlDatabase m_db;
    TableCache* m_cache = nullptr;
    QString m_asked;
    // field() can read the table again through a const object, so the name, the record and the
    // cache flag are mutable.
    mutable QString m_table;
    mutable QSqlRecord m_record;
    mutable bool m_fromCache = false;
};

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // Forward-only, because rows are read once and in order.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw TDbError(errorText(query.lastError()));
    // Values are bound by position, one for each "?" in order. A failure in prepare or in exec
    // throws with the database's message.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw TDbError(errorText(query.lastError()));
    return query;
}

TGridRows readRows(QSqlQuery& query, QStringList* columns = nullptr)
{
    const QSqlRecord record = query.record();
    // Column names are appended only when a list is given. Every cell is read as text.
    if (columns) {
        for (int i = 0; i < record.count(); ++i)
            columns->append(record.fieldName(i));
    }
    TGridRows rows;
    while (query.next()) {
        QStringList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(cellText(query.value(i)));
        rows.append(row);
    }
    return rows;
}

// Runs body in a transaction: a failure half way leaves the table as it was.
template <typename F> void inTransaction(QSqlDatabase db, F body)
{
    // When the driver has no transactions, or beginning one fails, body runs without one, and a
    // failure half way is then not undone.
    const bool transaction = db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
    try {
        body();
    } catch (...) {
        if (transaction)
            db.rollback();
        throw;
    }
    // A failed commit throws even though body succeeded.
    if (transaction && !db.commit())
        throw TDbError(errorText(db.lastError()));
}

// A field as the table holds it, together with the text to store in it.
struct FieldValue
{
    QSqlField field;
    QString text;
};

// Inserts one record. A number left empty is left to the database (its default, its own key
// numbering); a row with nothing to store is no record. Returns whether a record was added.
bool insertRow(const QSqlDatabase& db, const TableNames& names, const QList<FieldValue>& given)
{
    QStringList fields;
    QStringList marks;
    QVariantList values;
    for (const FieldValue& value : given) {
        // A blank number is left out, so the database's default or key numbering applies. An auto
        // field is left out only when its text is empty, so a key that was typed is stored. With
        // {id: "", name: "Ann"}, only name is inserted.
        if (value.text.trimmed().isEmpty() && isNumericType(value.field.metaType()))
            continue;
        if (value.text.isEmpty() && isAutoField(value.field))
            continue;
        fields << db.driver()->escapeIdentifier(value.field.name(), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
        values << typedValue(value.field, value.text);
    }
    // With nothing left to store, no statement runs and false comes back.
    if (fields.isEmpty())
        return false;
    run(db,
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(names.table(), fields.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
        values);
    return true;
}

} // namespace

// Each Tpdm owns its own worker thread and its connections.
Tpdm::Tpdm() : m_worker(std::make_unique<Worker>()) {}

Tpdm::~Tpdm() = default;

void Tpdm::ConnectTo(const QString& path, const QString& pass)
{
    TDbConnection connection;
    // A path and a password connect to an SQLite file. The SQLite branch of open does not use the
    // password, though it becomes part of the key.
    connection.engine = kDbmsAccess;
    connection.location = path;
    connection.password = pass;
    ConnectTo(connection);
}

void Tpdm::ConnectTo(const TDbConnection& connection)
{
    // run blocks until the connection is made or its error comes back.
    m_worker->run([&] { m_worker->connect(connection); });
}

void Tpdm::Close()
{
    m_worker->run([&] { m_worker->closeCurrent(); });
}

void Tpdm::CreateTable(const QString& tbl)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const QString name = tbl.trimmed();
        if (name.isEmpty())
            throw TDbError(QStringLiteral("No table was given."));
        // The cache is cleared first. The new table gets a single column, id INTEGER not null.
        m_worker->forgetTables();
        run(db, QStringLiteral("CREATE TABLE  %1 (id INTEGER not null)")
                    .arg(db.driver()->escapeIdentifier(name, QSqlDriver::TableName)));
    });
}

QString Tpdm::GetValue(const QString& tbl, const QString& keyf, const QString& keyv,
                       const QString& workf)
{
    return m_worker->run([&]() -> QString {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        const QString key = names.quoted(keyf);
        const QString work = names.quoted(workf);
        // The first query fetches a key only to see whether the table holds any record, so an
        // empty table gives empty text.
        QSqlQuery first =
            run(db, dialectSql(m_worker->engine(),
                               QStringLiteral("select top 1 %1 from %2").arg(key, names.table())));
        if (!first.next())
            return {};
        const QSqlField keyField = names.field(keyf);
        // The first query is finished before the second runs on the same connection.
        first.finish();
        // Finds a record whose key equals keyv and returns its work field from the first row
        // returned. No match or a null cell gives empty text.
        QSqlQuery second =
            run(db, QStringLiteral("select %1 from %2 where %3=?").arg(work, names.table(), key),
                {typedValue(keyField, keyv)});
        if (!second.next())
            return {};
        return cellText(second.value(0));
    });
}

void Tpdm::SetValue(const QString& tbl, const QString& keyf, const QString& keyv,
                    const QString& workf, const QString& value)
{
    // SetValue is a single UpdateRecords call for one field.
    UpdateRecords(tbl, {{workf, value}}, keyf, keyv);
}

void Tpdm::FillDataGrid(TGridRows& dgrid, const QString& tbl, const QString& cndtn,
                        const QString& filter, const QVariantList& cndtnValues)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        const QSqlRecord& record = names.record();
        const int columns = record.count();
        int filterColumn = -1;
        // When a filter field is given, only that column's cells are filled from the query.
        if (!filter.isEmpty())
            filterColumn = record.indexOf(names.field(filter).name());

        QSqlQuery query =
            run(db, QStringLiteral("select * from %1%2").arg(names.table(), cndtn), cndtnValues);
        const TGridRows found = readRows(query);

        // The grid keeps what its cells held where the new size still has them.
        TGridRows grid = dgrid;
        // The grid keeps a header row and at least one data row, so no records give 2 rows and 3
        // records give 4. Each row gets exactly the table's column count, row 1 is emptied, and
        // cells not written keep what dgrid held.
        grid.resize(std::max<qsizetype>(2, found.size() + 1));
        for (QStringList& row : grid)
            row.resize(columns);
        for (int c = 0; c < columns; ++c)
            grid[0][c] = record.fieldName(c);
        for (int c = 0; c < columns; ++c)
            grid[1][c].clear();
        for (qsizetype r = 0; r < found.size(); ++r) {
            for (int c = 0; c < columns && c < found[r].size(); ++c) {
                if (filterColumn < 0 || filterColumn == c)
                    grid[r + 1][c] = found[r][c];
            }
        }
        // dgrid changes only at the end, so a failure leaves it as it was.
        dgrid = grid;
    });
}

void Tpdm::FillFromDataGrid(const TGridRows& dgrid, const QString& savmode, const QString& tbl)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        const QSqlRecord& record = names.record();
        // Some drivers tell a self-numbering key only from a result's columns.
        QSqlQuery probe = run(db, QStringLiteral("select * from %1 where 1=0").arg(names.table()));
        const QSqlRecord columns = probe.record();
        probe.finish();
        // A column counts as self-numbering when either the table's record or the probe's columns
        // say so, and its cells are never written.
        const auto isAuto = [&](int c) {
            return isAutoField(record.field(c)) ||
                   (c < columns.count() && columns.field(c).isAutoValue());
        };
        inTransaction(db, [&] {
            // savmode "0" empties the table inside the same transaction, so a failed insert brings
            // the old rows back.
            if (savmode == QLatin1String("0"))
                run(db, QStringLiteral("delete from %1").arg(names.table()));
            // Row 0 holds the titles and is skipped. Grid columns match fields by position in the
            // table's order, and a short row gives empty text for its missing cells. A row with
            // nothing to store adds no record.
            for (qsizetype r = 1; r < dgrid.size(); ++r) {
                QList<FieldValue> values;
                for (int c = 0; c < record.count(); ++c) {
                    if (!isAuto(c))
                        values.append({record.field(c), dgrid[r].value(c)});
                }
                insertRow(db, names, values);
            }
        });
    });
}

void Tpdm::AddRecord(const QString& tbl, const TPairList& fieldValues)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        QList<FieldValue> values;
        // Each name must be a field of the table; an unknown name throws before anything is
        // stored.
        for (const TNameValue& pair : fieldValues)
            values.append({names.field(pair.first), pair.second});
        if (!insertRow(db, names, values))
            throw TDbError(QStringLiteral("No values were given for the new record."));
    });
}

void Tpdm::AddRecords(const QString& tbl, const QList<TPairList>& records)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        // All records go in one transaction, and a record with nothing to store is skipped without
        // error.
        inTransaction(db, [&] {
            for (const TPairList& record : records) {
                QList<FieldValue> values;
                for (const TNameValue& pair : record)
                    values.append({names.field(pair.first), pair.second});
                insertRow(db, names, values);
            }
        });
    });
}

int Tpdm::UpdateRecords(const QString& tbl, const TPairList& fieldValues, const QString& keyf,
                        const QString& keyv)
{
    return m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        if (fieldValues.empty())
            throw TDbError(QStringLiteral("No fields were given to change."));
        QStringList sets;
        QVariantList values;
        for (const TNameValue& pair : fieldValues) {
            // Fields are set in the order given, and their values are bound in that order, with
            // the key value last to match the final "?".
            sets << names.quoted(pair.first) + QStringLiteral("=?");
            values << typedValue(names.field(pair.first), pair.second);
        }
        const QString key = names.quoted(keyf);
        values << typedValue(names.field(keyf), keyv);
        // All fields of the record change together, its key among them, or none does.
        int changed = 0;
        inTransaction(db, [&] {
            QSqlQuery query = run(db,
                                  QStringLiteral("update %1 set %2 where %3=?")
                                      .arg(names.table(), sets.join(QLatin1String(", ")), key),
                                  values);
            // numRowsAffected gives the number of changed records, or -1 when the driver cannot
            // tell.
            changed = query.numRowsAffected();
        });
        return changed;
    });
}

int Tpdm::DeleteRecords(const QString& tbl, const QString& keyf, const QString& keyv)
{
    return m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        const QString key = names.quoted(keyf);
        QSqlQuery query =
            run(db, QStringLiteral("delete from %1 where %2=?").arg(names.table(), key),
                {typedValue(names.field(keyf), keyv)});
        // Every record whose key equals keyv is deleted, and the count follows the same -1 rule as
        // UpdateRecords.
        return query.numRowsAffected();
    });
}

TGridRows Tpdm::ReadFields(const QString& tbl, const QStringList& fields, const QString& keyf,
                           const QString& keyv)
{
    return m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        QStringList quoted;
        QStringList titles;
        for (const QString& field : fields) {
            quoted << names.quoted(field);
            // Row 0 of the result gives each field as the database spells it, so asking for "NAME"
            // may be titled "Name".
            titles << names.field(field).name();
        }
        if (quoted.isEmpty())
            throw TDbError(QStringLiteral("No fields were given to read."));
        QString sql = QStringLiteral("select %1 from %2")
                          .arg(quoted.join(QLatin1String(", ")), names.table());
        QVariantList values;
        // A blank keyf reads every record; otherwise only records whose key equals keyv are read.
        if (!keyf.trimmed().isEmpty()) {
            sql += QStringLiteral(" where %1=?").arg(names.quoted(keyf));
            values << typedValue(names.field(keyf), keyv);
        }
        QSqlQuery query = run(db, sql, values);
        TGridRows rows = readRows(query);
        rows.prepend(titles);
        return rows;
    });
}

QStringList Tpdm::FieldNames(const QString& tbl)
{
    return m_worker->run([&] {
        const TableNames names(m_worker->db(), tbl, m_worker->tables());
        QStringList fields;
        for (int i = 0; i < names.record().count(); ++i)
            fields << names.record().fieldName(i);
        return fields;
    });
}

QString Tpdm::KeyField(const QString& tbl, const QString& preferred)
{
    return m_worker->run([&]() -> QString {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        if (!preferred.trimmed().isEmpty()) {
            try {
                return names.field(preferred).name();
            } catch (const TDbError&) {
                // Not a field of this table: the primary key serves instead.
            }
        }
        // The primary key's first field is used next. On SQLite a table without one falls back to
        // rowid, and any other engine gives empty text.
        const QSqlIndex primary = db.primaryIndex(names.tableName());
        if (!primary.isEmpty())
            return primary.fieldName(0);
        return db.driver()->dbmsType() == QSqlDriver::SQLite ? QString::fromLatin1(kSqliteRowKey)
                                                             : QString();
    });
}

qsizetype Tpdm::ReadRows(const QString& tbl, const QStringList& fields, const QString& keyf,
                         const QString& keyv, const TRowSink& deliver)
{
    return m_worker->run([&]() -> qsizetype {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        QStringList quoted;
        for (const QString& field : fields)
            quoted << names.quoted(field);
        if (quoted.isEmpty())
            throw TDbError(QStringLiteral("No fields were given to read."));
        QString sql = QStringLiteral("select %1 from %2")
                          .arg(quoted.join(QLatin1String(", ")), names.table());
        QVariantList values;
        if (!keyf.trimmed().isEmpty()) {
            sql += QStringLiteral(" where %1=?").arg(names.quoted(keyf));
            values << typedValue(names.field(keyf), keyv);
        }
        QSqlQuery query = run(db, sql, values);
        const int columns = int(quoted.size());
        qsizetype total = 0;
        // Rows are delivered in pieces: 5300 rows reach deliver as 200, 5000 and 100, and the
        // total returned is 5300.
        qsizetype chunk = kFirstChunkRows;
        TGridRows rows;
        rows.reserve(chunk);
        while (query.next()) {
            QStringList row;
            row.reserve(columns + 1);
            for (int c = 0; c < columns; ++c)
                row.append(cellText(query.value(c)));
            rows.append(std::move(row));
            if (rows.size() >= chunk) {
                total += rows.size();
                // Each piece is moved into deliver and replaced with a fresh list.
                deliver(std::move(rows));
                rows = TGridRows();
                chunk = kChunkRows;
                rows.reserve(chunk);
            }
        }
        // A fetch that stopped on an error throws, after any pieces already delivered.
        if (query.lastError().isValid())
            throw TDbError(errorText(query.lastError()));
        total += rows.size();
        if (!rows.isEmpty())
            deliver(std::move(rows));
        return total;
    });
}

void Tpdm::SaveRecords(const QString& tbl, const QString& keyf, const QList<TRecordChange>& changes)
{
    m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        const TableNames names(db, tbl, m_worker->tables());
        // Every change of the save is one transaction: any failure undoes the inserts and updates
        // made before it.
        inTransaction(db, [&] {
            for (const TRecordChange& change : changes) {
                QList<FieldValue> values;
                for (const TNameValue& pair : change.values)
                    values.append({names.field(pair.first), pair.second});
                if (change.added) {
                    insertRow(db, names, values);
                    continue;
                }
                // A changed record needs a key field to be found by; without one the whole save is
                // undone.
                if (keyf.trimmed().isEmpty())
                    throw TDbError(QStringLiteral("The table %1 has no key field to find the "
                                                  "changed records by.")
                                       .arg(names.tableName()));
                QStringList sets;
                QVariantList bound;
                for (const FieldValue& value : std::as_const(values)) {
                    sets << db.driver()->escapeIdentifier(value.field.name(),
                                                          QSqlDriver::FieldName) +
                                QStringLiteral("=?");
                    bound << typedValue(value.field, value.text);
                }
                // A changed record with no values does nothing.
                if (sets.isEmpty())
                    continue;
                bound << typedValue(names.field(keyf), change.key);
                QSqlQuery query =
                    run(db,
                        QStringLiteral("update %1 set %2 where %3=?")
                            .arg(names.table(), sets.join(QLatin1String(", ")), names.quoted(keyf)),
                        bound);
                // Zero affected rows means no record now has that key, and the throw rolls back
                // the whole save. A driver that reports -1 is not treated as a failure.
                if (query.numRowsAffected() == 0)
                    throw TDbError(
                        QStringLiteral("The table %1 has no record whose %2 is %3 any "
                                       "more.")
                            .arg(names.tableName(), names.field(keyf).name(), change.key));
            }
        });
    });
}

namespace {

// The column type of a declared field on an engine.
QString columnType(int engine, const QString& type, bool key)
{
    // "Integer" is NUMBER(10) on Oracle and INTEGER elsewhere. "Real" is REAL on SQLite,
    // BINARY_DOUBLE on Oracle, FLOAT on SQL Server and DOUBLE PRECISION on the rest.
    const bool mySql = engine == kDbmsMySql;
    if (type == QLatin1String("Integer"))
        return engine == kDbmsOracle ? QStringLiteral("NUMBER(10)") : QStringLiteral("INTEGER");
    if (type == QLatin1String("Real")) {
        if (engine == kDbmsAccess)
            return QStringLiteral("REAL");
        if (engine == kDbmsOracle)
            return QStringLiteral("BINARY_DOUBLE");
        return engine == kDbmsSqlServer ? QStringLiteral("FLOAT")
                                        : QStringLiteral("DOUBLE PRECISION");
    }
    if (type == QLatin1String("Date"))
        return QStringLiteral("DATE");
    // A key must have a bounded length on MySQL, SQL Server and Oracle.
    if (engine == kDbmsAccess || engine == kDbmsPostgreSql)
        return QStringLiteral("TEXT");
    // A "Text" field that is not the key gets an unbounded type. "String", a "Text" key and any
    // other word get 255 characters, so a "Text" key on MySQL gives VARCHAR(255) while other
    // "Text" fields give TEXT.
    if (type == QLatin1String("Text") && !key)
        return engine == kDbmsOracle
                   ? QStringLiteral("CLOB")
                   : (mySql ? QStringLiteral("TEXT") : QStringLiteral("NVARCHAR(MAX)"));
    return engine == kDbmsOracle ? QStringLiteral("VARCHAR2(255)") : QStringLiteral("VARCHAR(255)");
}

QString numberedKey(int engine, const QString& name)
{
    // Gives a self-numbering integer key in each engine's syntax. Every engine not listed, Oracle
    // among them, gets an identity column.
    switch (engine) {
    case kDbmsAccess:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case kDbmsPostgreSql:
        return name + QStringLiteral(" SERIAL PRIMARY KEY");
    case kDbmsMySql:
        return name + QStringLiteral(" INTEGER AUTO_INCREMENT PRIMARY KEY");
    case kDbmsSqlServer:
        return name + QStringLiteral(" INTEGER IDENTITY PRIMARY KEY");
    default:
        return name + QStringLiteral(" NUMBER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
}

// A statement that makes or changes a table: PostgreSQL prepares no such statement.
void runDefinition(const QSqlDatabase& db, const QString& sql)
{
    // The statement runs without being prepared.
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw TDbError(errorText(query.lastError()));
}

bool sameName(const QString& a, const QString& b)
{
    // Names are compared trimmed and case-insensitively.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool Tpdm::EnsureTable(const TDeclaredTable& table)
{
    return m_worker->run([&]() -> bool {
        const QSqlDatabase db = m_worker->db();
        const int engine = m_worker->engine();
        const QString name = table.name.trimmed();
        if (name.isEmpty())
            throw TDbError(QStringLiteral("No table was given."));
        const auto quote = [&](const QString& field) {
            return db.driver()->escapeIdentifier(field.trimmed(), QSqlDriver::FieldName);
        };
        QString existing;
        // The exact spelling is preferred; otherwise the first case-insensitive match among tables
        // and views is used.
        for (const QString& found : db.tables(QSql::Tables) + db.tables(QSql::Views)) {
            if (sameName(found, name) && (existing.isEmpty() || found == name))
                existing = found;
        }
        if (existing.isEmpty()) {
            QStringList columns;
            bool keyDeclared = false;
            // Each field gets its quoted name and its column type. The declared key is typed as a
            // key, which bounds text keys on MySQL, SQL Server and Oracle.
            for (const TNameValue& field : table.fields) {
                const bool key = sameName(field.first, table.primaryKey);
                keyDeclared = keyDeclared || key;
                columns << quote(field.first) + QLatin1Char(' ') +
                               columnType(engine, field.second, key);
            }
            const bool hasId =
                std::any_of(table.fields.begin(), table.fields.end(), [](const TNameValue& field) {
                    return sameName(field.first, QStringLiteral("id"));
                });
            // A declared key becomes a PRIMARY KEY constraint. Without one, and with no field
            // named "id" in any case, a numbered "id" key goes first; a table that declares "id"
            // but names no key gets no key.
            if (keyDeclared)
                columns << QStringLiteral("PRIMARY KEY (%1)").arg(quote(table.primaryKey));
            else if (!hasId)
                columns.prepend(numberedKey(engine, quote(QStringLiteral("id"))));
            if (columns.isEmpty())
                throw TDbError(
                    QStringLiteral("The table %1 has no fields to make it with.").arg(name));
            // The cache is cleared before the table is made, and true reports that it was made.
            m_worker->forgetTables();
            runDefinition(db, QStringLiteral("CREATE TABLE %1 (%2)")
                                  .arg(db.driver()->escapeIdentifier(name, QSqlDriver::TableName),
                                       columns.join(QLatin1String(", "))));
            return true;
        }
        // An existing table only gains the declared fields it lacks, each typed as a non-key. Its
        // own fields are neither changed nor dropped, and the result tells whether any field was
        // added.
        const QSqlRecord record = db.record(existing);
        bool added = false;
        for (const TNameValue& field : table.fields) {
            bool present = false;
            for (int i = 0; i < record.count() && !present; ++i)
                present = sameName(record.fieldName(i), field.first);
            if (present)
                continue;
            // The cache is cleared before each change to the table.
            m_worker->forgetTables();
            runDefinition(db,
                          QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                              .arg(db.driver()->escapeIdentifier(existing, QSqlDriver::TableName),
                                   quote(field.first), columnType(engine, field.second, false)));
            added = true;
        }
        return added;
    });
}

void Tpdm::WithConnection(const TDbConnection& connection, const std::function<void()>& work)
{
    m_worker->run([&] {
        // Connecting and the work run as one task, so no other call can switch the current
        // connection between them. The connection stays current afterwards.
        m_worker->connect(connection);
        work();
    });
}

TQueryResult Tpdm::ExecuteSql(const QString& sql, const QVariantList& values)
{
    return m_worker->run([&] {
        const QSqlDatabase db = m_worker->db();
        if (sql.trimmed().isEmpty())
            throw TDbError(QStringLiteral("No SQL statement was given."));
        // The statement may change tables.
        m_worker->forgetTables();
        // The values are bound by position, one for each "?".
        QSqlQuery query = run(db, sql, values);
        TQueryResult result;
        // Only a select gives rows and column names. rowsAffected is whatever the driver reports,
        // -1 when it cannot tell.
        if (query.isSelect())
            result.rows = readRows(query, &result.columns);
        result.rowsAffected = query.numRowsAffected();
        return result;
    });
}

} // namespace kivo
