/*
 * Keeps accounts, orders, messages, project snapshots and packages in one SQLite file, opened and
 * brought up to date in the constructor. The data methods lock m_mutex, so callers on several
 * threads share the single connection one at a time. Writes run inside a Transaction. Except for
 * markHandedOver, each write bumps a revision through touchAccount, which is how an account's time
 * stamp shows that something changed. Statement wraps one prepared statement whose binds fill the
 * placeholders in order. readOrder reads rows built from kOrderColumns by column position. Account
 * keys are stored only as SHA-256 hashes.
 */
#include "functionservice/ServiceStore.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <ctime>

namespace kivo::service {

namespace {

// The schema creates only what is missing, so changes to existing tables come from migrate, which
// runs first. WAL lets reads go on during a write, and foreign_keys makes this connection enforce
// the REFERENCES clauses.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    key_hash TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT '',
    revision INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS orders (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    guid TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    max_time INTEGER NOT NULL DEFAULT 0,
    alert_me INTEGER NOT NULL DEFAULT 0,
    status INTEGER NOT NULL DEFAULT 1,
    working INTEGER NOT NULL DEFAULT 0,
    labour_seconds INTEGER NOT NULL DEFAULT 0,
    cost TEXT NOT NULL DEFAULT '0.00',
    last_update TEXT NOT NULL,
    ordered TEXT NOT NULL,
    ordered_at INTEGER,
    has_project INTEGER NOT NULL DEFAULT 0,
    handed_over INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL REFERENCES orders(id),
    title TEXT NOT NULL,
    text TEXT NOT NULL,
    date TEXT NOT NULL,
    from_developer INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS snapshots (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL REFERENCES orders(id),
    uploaded TEXT NOT NULL,
    content BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS packages (
    order_id INTEGER PRIMARY KEY REFERENCES orders(id),
    uploaded TEXT NOT NULL,
    content BLOB NOT NULL
);
)sql";

// The text ends with the joins and a trailing space, so callers append WHERE or ORDER BY directly.
// Its column order is the one readOrder reads by index, so the two must change together. The last
// two columns say whether a package exists and give its size, which is 0 without one.
constexpr const char* kOrderColumns =
    "o.id, o.account_id, a.name, o.guid, o.name, o.description, o.max_time, o.alert_me, "
    "o.status, o.working, o.labour_seconds, o.cost, o.last_update, o.ordered, o.has_project, "
    "o.handed_over, p.order_id IS NOT NULL, COALESCE(length(p.content), 0) "
    "FROM orders o JOIN accounts a ON a.id = o.account_id "
    "LEFT JOIN packages p ON p.order_id = o.id ";

// One prepared statement; binds by position, steps, and finalises itself.
class Statement
{
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db)
    {
        // A length of -1 makes SQLite read the SQL up to its terminating zero. A preparation error
        // throws, and the destructor does not run for a constructor that threw.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("database: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& value)
    {
        // m_bound counts the binds, so each call fills the next "?" in turn. A chain such as the
        // one in addOrder must list its values in the order of its placeholders. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, so a temporary such as keyHash(key) may end before the
        // step.
        sqlite3_bind_text(m_stmt, ++m_bound, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(const std::string& value)
    {
        sqlite3_bind_blob64(m_stmt, ++m_bound, value.data(), value.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(std::int64_t value)
    {
        sqlite3_bind_int64(m_stmt, ++m_bound, value);
        return *this;
    }
    Statement& bind(int value) { return bind(std::int64_t(value)); }
    // A bool goes in as 0 or 1, the form the schema's flag columns hold.
    Statement& bind(bool value) { return bind(std::int64_t(value ? 1 : 0)); }

    // True while there is a row to read.
    bool next()
    {
        const int result = sqlite3_step(m_stmt);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw StoreError(std::string("database: ") + sqlite3_errmsg(m_db));
    }
    // Runs a statement that returns no rows; false when a constraint refused it.
    bool run()
    {
        const int result = sqlite3_step(m_stmt);
        if (result == SQLITE_DONE)
            return true;
        // The low byte of a result code is its primary code, so extended constraint codes, such as
        // a unique or foreign key failure, also give false.
        if ((result & 0xff) == SQLITE_CONSTRAINT)
            return false;
        throw StoreError(std::string("database: ") + sqlite3_errmsg(m_db));
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool hasValue(int column) const { return sqlite3_column_type(m_stmt, column) != SQLITE_NULL; }
    // Ends a statement that returned a row, so that the transaction can commit.
    void finish() { sqlite3_reset(m_stmt); }
    // The bytes are read as stored, together with their count, so values come back whole even with
    // zero bytes inside. NULL gives an empty string.
    std::string text(int column) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return data ? std::string(data, size_t(sqlite3_column_bytes(m_stmt, column)))
                    : std::string();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bound = 0;
};

void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("database: " + message);
    }
}

// Commits at the end of the scope, or rolls back when an exception leaves it.
class Transaction
{
public:
    // IMMEDIATE takes the write lock at BEGIN, so a transaction that reads and then writes cannot
    // fail on the lock halfway. The busy timeout lets BEGIN wait up to 5 seconds for another
    // writer.
    explicit Transaction(sqlite3* db) : m_db(db) { execute(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        // Statements declared after the Transaction are destroyed first, so they are finalised
        // before this rollback. The rollback's result is ignored because a destructor must not
        // throw.
        if (!m_committed)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        execute(m_db, "COMMIT");
        // The flag is set only after COMMIT succeeded. A failing COMMIT throws, and the destructor
        // then rolls back.
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

// The column indices follow kOrderColumns.
Order readOrder(const Statement& row)
{
    Order order;
    order.id = row.integer(0);
    order.accountId = row.integer(1);
    order.accountName = row.text(2);
    order.guid = row.text(3);
    order.name = row.text(4);
    order.description = row.text(5);
    order.maxTime = int(row.integer(6));
    order.alertMe = row.integer(7) != 0;
    order.status = int(row.integer(8));
    order.working = row.integer(9) != 0;
    order.labourSeconds = int(row.integer(10));
    order.cost = row.text(11);
    order.lastUpdate = row.text(12);
    order.ordered = row.text(13);
    order.hasProject = row.integer(14) != 0;
    order.handedOver = row.integer(15) != 0;
    order.hasPackage = row.integer(16) != 0;
    order.packageSize = row.integer(17);
    return order;
}

std::vector<Order> readOrders(Statement& statement)
{
    std::vector<Order> result;
    while (statement.next())
        result.push_back(readOrder(statement));
    return result;
}

std::string formatLocal(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a caller-owned struct rather than shared static state.
    localtime_r(&now, &local);
    // 32 bytes hold the longest format used here, "%Y-%m-%d %H:%M:%S", which is 19 characters.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

} // namespace

std::string todayText()
{
    return formatLocal("%Y-%m-%d");
}

std::string nowText()
{
    return formatLocal("%Y-%m-%d %H:%M:%S");
}

std::string hexText(const unsigned char* data, size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first, so the byte 0x3c gives "3c"; the text is twice as long as the
        // data.
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

std::string keyHash(const std::string& key)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The result is 64 hex digits. Only this is stored, and every lookup hashes the given key the
    // same way.
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw StoreError("cannot hash an account key");
    return hexText(digest, length);
}

std::string randomHex(int bytes)
{
    std::vector<unsigned char> data(static_cast<size_t>(bytes));
    // A failure throws rather than returning text that is not random. randomHex(16) gives 32 hex
    // digits.
    if (RAND_bytes(data.data(), bytes) != 1)
        throw StoreError("no random numbers available");
    return hexText(data.data(), data.size());
}

ServiceStore::ServiceStore(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A handle can exist even when opening failed, and it must still be closed; m_db is null
        // only when memory ran out.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // What is overwritten or deleted (a key in clear text, a removed snapshot) is not left
        // readable in the file's free pages.
        execute(m_db, "PRAGMA secure_delete = ON");
        // migrate runs before the schema. CREATE TABLE IF NOT EXISTS leaves old tables as they
        // are, so renamed or added columns must be in place first. databaseId then creates the id
        // and the change counter in a new file.
        migrate();
        execute(m_db, kSchema);
        databaseId();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here
        // before rethrowing.
        sqlite3_close(m_db);
        throw;
    }
}

ServiceStore::~ServiceStore()
{
    sqlite3_close(m_db);
}

bool ServiceStore::hasColumn(const char* table, const char* column)
{
    Statement info(m_db,
                   std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?");
    info.bind(std::string(column));
    return info.next();
}

// Brings a file of an earlier version up to date before the schema is applied. Such a file kept
// the account keys in clear text: each is replaced by its hash, so that every builder keeps
// its access, and the file is rewritten so that the clear keys are gone from it.
void ServiceStore::migrate()
{
    if (hasColumn("accounts", "key")) {
        {
            Transaction transaction(m_db);
            // Renaming keeps each clear key in place under the new name, and the loop overwrites
            // it with its hash. All rows are read into the vector first, so the select is not
            // stepping while rows change.
            execute(m_db, "ALTER TABLE accounts RENAME COLUMN key TO key_hash");
            std::vector<std::pair<std::int64_t, std::string>> keys;
            Statement select(m_db, "SELECT id, key_hash FROM accounts");
            while (select.next())
                keys.emplace_back(select.integer(0), select.text(1));
            for (const auto& [id, key] : keys) {
                Statement update(m_db, "UPDATE accounts SET key_hash = ? WHERE id = ?");
                update.bind(keyHash(key)).bind(id).run();
            }
            transaction.commit();
        }
        // VACUUM cannot run inside a transaction, so it follows the closed scope. It rebuilds the
        // file, and the TRUNCATE checkpoint empties the write-ahead log, so no page holding a
        // clear key is left behind.
        execute(m_db, "VACUUM");
        execute(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // Only an existing orders table that lacks ordered_at gets the column. Its old rows hold NULL
    // there, which addProjectSnapshot answers with TooLate.
    if (hasColumn("orders", "ordered") && !hasColumn("orders", "ordered_at"))
        execute(m_db, "ALTER TABLE orders ADD COLUMN ordered_at INTEGER");
}

// A random name of this database, part of every time stamp: a builder that saw a stamp of an
// earlier database must not take a new database's equal counter for "nothing changed".
std::string ServiceStore::databaseId()
{
    Statement select(m_db, "SELECT value FROM meta WHERE name = 'database_id'");
    // Once the id exists it is returned, so the inserts below run once per file, during
    // construction.
    if (select.next())
        return select.text(0);
    const std::string id = randomHex(4);
    Statement insert(m_db, "INSERT INTO meta (name, value) VALUES ('database_id', ?)");
    insert.bind(id).run();
    // The change counter starts at 0 next to the id; OR IGNORE keeps a counter that is already
    // there.
    Statement counter(m_db, "INSERT OR IGNORE INTO meta (name, value) VALUES ('changes', '0')");
    counter.run();
    return id;
}

void ServiceStore::touchAccount(std::int64_t accountId)
{
    // One counter for all accounts, so that two accounts never show the same stamp either.
    Statement count(m_db, "UPDATE meta SET value = CAST(value AS INTEGER) + 1 "
                          "WHERE name = 'changes' RETURNING value");
    // RETURNING hands back the new counter value, which becomes the account's revision. Example:
    // with the counter at 16, the revision becomes 17, and the stamp ends in "-17".
    if (!count.next())
        throw StoreError("database: change counter missing");
    const std::int64_t revision = count.integer(0);
    Statement update(m_db, "UPDATE accounts SET revision = ? WHERE id = ?");
    update.bind(revision).bind(accountId).run();
}

void ServiceStore::touchOrder(const Order& order)
{
    // last_update holds only the day, as yyyy-mm-dd. Callers already hold the mutex and an open
    // transaction, and touchAccount runs in that same transaction.
    Statement update(m_db, "UPDATE orders SET last_update = ? WHERE id = ?");
    update.bind(todayText()).bind(order.id).run();
    touchAccount(order.accountId);
}

std::vector<Account> ServiceStore::accounts()
{
    std::lock_guard lock(m_mutex);
    const std::string id = databaseId();
    Statement select(m_db, "SELECT id, name, revision FROM accounts ORDER BY id");
    std::vector<Account> result;
    while (select.next())
        result.push_back({select.integer(0), std::string(), select.text(1),
                          id + "-" + std::to_string(select.integer(2))});
    return result;
}

std::optional<Account> ServiceStore::accountByKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const std::string id = databaseId();
    Statement select(m_db, "SELECT id, name, revision FROM accounts WHERE key_hash = ?");
    select.bind(keyHash(key));
    if (!select.next())
        return std::nullopt;
    // Returns the key the caller passed, which matched the stored hash.
    return Account{select.integer(0), key, select.text(1),
                   id + "-" + std::to_string(select.integer(2))};
}

Account ServiceStore::createAccount(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    // This returned Account is the only place the clear key exists. The database keeps its hash,
    // so a lost key cannot be read back.
    const std::string key = randomHex(16);
    Statement insert(m_db, "INSERT INTO accounts (key_hash, name) VALUES (?, ?)");
    insert.bind(keyHash(key)).bind(name).run();
    // This is the row id just inserted on this connection; the mutex keeps other inserts out in
    // the meantime.
    const std::int64_t id = sqlite3_last_insert_rowid(m_db);
    touchAccount(id);
    transaction.commit();
    // The revision is read after the commit; touchAccount set it inside the transaction.
    Statement select(m_db, "SELECT revision FROM accounts WHERE id = ?");
    select.bind(id).next();
    return Account{id, key, name, databaseId() + "-" + std::to_string(select.integer(0))};
}

std::optional<Order> ServiceStore::orderByGuid(const std::string& guid)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, std::string("SELECT ") + kOrderColumns + "WHERE o.guid = ?");
    select.bind(guid);
    if (!select.next())
        return std::nullopt;
    return readOrder(select);
}

std::vector<Order> ServiceStore::orders()
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, std::string("SELECT ") + kOrderColumns + "ORDER BY o.id DESC");
    return readOrders(select);
}

bool ServiceStore::addOrder(std::int64_t accountId, const NewOrder& order)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    // ordered keeps the readable time, while ordered_at keeps the seconds since the epoch that the
    // upload window is measured from.
    Statement insert(m_db, "INSERT INTO orders (account_id, guid, name, description, max_time, "
                           "alert_me, status, last_update, ordered, ordered_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(accountId)
        .bind(order.guid)
        .bind(order.name)
        .bind(order.description)
        .bind(order.maxTime)
        .bind(order.alertMe)
        .bind(kStatusAwaitingDeveloper)
        .bind(todayText())
        .bind(nowText())
        .bind(std::int64_t(std::time(nullptr)));
    // A constraint failure, such as a guid already in use, returns false. The Transaction
    // destructor then rolls back, and the counter is not bumped.
    if (!insert.run())
        return false;
    touchAccount(accountId);
    transaction.commit();
    return true;
}

UploadOutcome ServiceStore::addProjectSnapshot(const Order& order, const std::string& content)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    // Checked and marked in one step, so that two uploads at the same moment cannot both pass.
    Statement mark(m_db, "UPDATE orders SET has_project = 1 WHERE id = ? AND has_project = 0 "
                         "RETURNING ordered_at");
    mark.bind(order.id);
    // No row comes back when the project has arrived already or no order has this id; either way
    // the answer is AlreadyArrived.
    if (!mark.next())
        return UploadOutcome::AlreadyArrived;
    // Orders from before the window was kept have none.
    const bool knownTime = mark.hasValue(0);
    const std::int64_t orderedAt = mark.integer(0);
    mark.finish();
    const std::int64_t now = std::time(nullptr);
    // Returning TooLate leaves the scope without a commit, so the rollback also undoes the
    // has_project mark. An upload exactly kUploadWindowSeconds after the order is still taken, but
    // one second later it is not. A clock earlier than orderedAt also counts as too late.
    if (!knownTime || now < orderedAt || now - orderedAt > kUploadWindowSeconds)
        return UploadOutcome::TooLate;
    Statement insert(m_db, "INSERT INTO snapshots (order_id, uploaded, content) VALUES (?, ?, ?)");
    insert.bind(order.id).bind(nowText()).bindBlob(content).run();
    touchOrder(order);
    transaction.commit();
    return UploadOutcome::Added;
}

std::vector<Snapshot> ServiceStore::snapshots(const std::string& guid)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT s.id, o.guid, s.uploaded, length(s.content) FROM snapshots s "
                           "JOIN orders o ON o.id = s.order_id WHERE o.guid = ? ORDER BY s.id");
    select.bind(guid);
    std::vector<Snapshot> result;
    while (select.next())
        result.push_back({select.integer(0), select.text(1), select.text(2), select.integer(3)});
    return result;
}

std::optional<std::string> ServiceStore::snapshotContent(std::int64_t snapshotId, std::string* guid)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT s.content, o.guid FROM snapshots s "
                           "JOIN orders o ON o.id = s.order_id WHERE s.id = ?");
    select.bind(snapshotId);
    if (!select.next())
        return std::nullopt;
    // guid may be null when only the content is wanted.
    if (guid)
        *guid = select.text(1);
    return select.text(0);
}

void ServiceStore::setMaxTime(const Order& order, int hours)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    Statement update(m_db, "UPDATE orders SET max_time = ? WHERE id = ?");
    update.bind(hours).bind(order.id).run();
    touchOrder(order);
    transaction.commit();
}

void ServiceStore::setProgress(const Order& order, const Progress& progress)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    Statement update(m_db, "UPDATE orders SET status = ?, working = ?, labour_seconds = ?, "
                           "cost = ? WHERE id = ?");
    update.bind(progress.status)
        .bind(progress.working)
        .bind(progress.labourSeconds)
        .bind(progress.cost)
        .bind(order.id)
        .run();
    touchOrder(order);
    transaction.commit();
}

void ServiceStore::setPackage(const Order& order, const std::string& content)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    // One package per order: a new upload replaces the content and the time of the earlier one.
    Statement upsert(m_db, "INSERT INTO packages (order_id, uploaded, content) VALUES (?, ?, ?) "
                           "ON CONFLICT (order_id) DO UPDATE SET uploaded = excluded.uploaded, "
                           "content = excluded.content");
    upsert.bind(order.id).bind(nowText()).bindBlob(content).run();
    touchOrder(order);
    transaction.commit();
}

std::optional<std::string> ServiceStore::package(const std::string& guid)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT p.content FROM packages p JOIN orders o ON o.id = p.order_id "
                           "WHERE o.guid = ?");
    select.bind(guid);
    if (!select.next())
        return std::nullopt;
    return select.text(0);
}

std::vector<Order> ServiceStore::currentFunctions(std::int64_t accountId)
{
    std::lock_guard lock(m_mutex);
    // Only functions whose project arrived and that were not handed over are returned. Oldest
    // first is the order the list's indices follow.
    Statement select(m_db, std::string("SELECT ") + kOrderColumns +
                               "WHERE o.account_id = ? AND o.has_project = 1 "
                               "AND o.handed_over = 0 ORDER BY o.id");
    select.bind(accountId);
    return readOrders(select);
}

void ServiceStore::markHandedOver(const std::vector<Order>& listed)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    for (const Order& order : listed) {
        // Functions that are not closed stay in later lists. A closed one goes out in one answer
        // and is then dropped.
        if (order.status != kStatusClosed)
            continue;
        // Only when it is still closed: a developer may have reopened it meanwhile, and then
        // the list that went out does not match what is stored any more.
        Statement update(m_db, "UPDATE orders SET handed_over = 1 WHERE id = ? AND status = ?");
        update.bind(order.id).bind(kStatusClosed).run();
    }
    // There is no touchAccount here, so handing a function over does not change the account's
    // stamp.
    transaction.commit();
}

std::optional<Order> ServiceStore::newestFunction(std::int64_t accountId)
{
    std::lock_guard lock(m_mutex);
    // Functions in the current list sort first, then the newest by id. An account with none listed
    // still gets its newest order of any kind.
    Statement select(m_db, std::string("SELECT ") + kOrderColumns +
                               "WHERE o.account_id = ? "
                               "ORDER BY (o.has_project = 1 AND o.handed_over = 0) DESC, o.id DESC "
                               "LIMIT 1");
    select.bind(accountId);
    if (!select.next())
        return std::nullopt;
    return readOrder(select);
}

std::vector<Message> ServiceStore::messages(std::int64_t orderId)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT id, title, text, date, from_developer FROM messages "
                           "WHERE order_id = ? ORDER BY id");
    select.bind(orderId);
    std::vector<Message> result;
    while (select.next())
        result.push_back({select.integer(0), select.text(1), select.text(2), select.text(3),
                          select.integer(4) != 0});
    return result;
}

void ServiceStore::addMessage(const Order& order, const Message& message)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    Statement insert(m_db, "INSERT INTO messages (order_id, title, text, date, from_developer) "
                           "VALUES (?, ?, ?, ?, ?)");
    insert.bind(order.id)
        .bind(message.title)
        .bind(message.text)
        .bind(message.date)
        .bind(message.fromDeveloper)
        .run();
    touchOrder(order);
    transaction.commit();
}

} // namespace kivo::service
