#pragma once

// The service's one SQLite file: accounts, orders, messages, project snapshots and packages.
// Every public call is one transaction under one lock, so the HTTP and HTTPS worker threads
// may call it at the same time.

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace kivo::service {

// A failure of the database file itself (not of a request): answered with 500.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Account
{
    std::int64_t id = 0;
    // Only a hash of it is stored: the key is known when the account is made and when a
    // request brought it.
    std::string key;
    std::string name;
    std::string timeStamp;
};

// Progress steps as the builder counts them; a function never goes back to 0 once ordered.
inline constexpr int kStatusAwaitingDeveloper = 1;
inline constexpr int kStatusInDevelopment = 2;
inline constexpr int kStatusDone = 3;
inline constexpr int kStatusClosed = 4;

struct Order
{
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::string accountName;
    std::string guid;
    std::string name;
    std::string description;
    int maxTime = 0;
    bool alertMe = false;
    int status = kStatusAwaitingDeveloper;
    bool working = false;
    int labourSeconds = 0;
    std::string cost;
    std::string lastUpdate; // yyyy-mm-dd
    std::string ordered;    // yyyy-mm-dd hh:mm:ss
    bool hasProject = false;
    // Set once a list with this closed function went out: the builder has moved it to its past
    // functions, so it must never be listed again or every later position would shift.
    bool handedOver = false;
    bool hasPackage = false;
    std::int64_t packageSize = 0;
};

struct Message
{
    std::int64_t id = 0;
    std::string title;
    std::string text;
    std::string date; // yyyy-mm-dd
    bool fromDeveloper = false;
};

struct Snapshot
{
    std::int64_t id = 0;
    std::string guid;
    std::string uploaded;
    std::int64_t size = 0;
};

struct NewOrder
{
    std::string guid;
    std::string name;
    std::string description;
    int maxTime = 0;
    bool alertMe = false;
};

struct Progress
{
    int status = kStatusAwaitingDeveloper;
    bool working = false;
    int labourSeconds = 0;
    std::string cost;
};

// A project snapshot arrives once per order, in the builder's order step right after the order
// post: later or further uploads are refused (the upload carries no account key).
inline constexpr std::int64_t kUploadWindowSeconds = 10 * 60;

enum class UploadOutcome {
    Added,
    AlreadyArrived,
    TooLate,
};

class ServiceStore
{
public:
    // Opens (creating when missing) the database file.
    explicit ServiceStore(const std::string& path);
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    // Accounts.
    std::vector<Account> accounts();
    std::optional<Account> accountByKey(const std::string& key);
    Account createAccount(const std::string& name);

    // Orders.
    std::optional<Order> orderByGuid(const std::string& guid);
    std::vector<Order> orders();
    // False when the identifier is taken.
    bool addOrder(std::int64_t accountId, const NewOrder& order);
    UploadOutcome addProjectSnapshot(const Order& order, const std::string& content);
    std::vector<Snapshot> snapshots(const std::string& guid);
    std::optional<std::string> snapshotContent(std::int64_t snapshotId, std::string* guid);
    void setMaxTime(const Order& order, int hours);
    void setProgress(const Order& order, const Progress& progress);
    void setPackage(const Order& order, const std::string& content);
    std::optional<std::string> package(const std::string& guid);

    // The functions the builder holds as current, in the order it holds them: ordered (with the
    // project arrived, which is when the builder keeps its record) and not yet handed over.
    std::vector<Order> currentFunctions(std::int64_t accountId);
    // After a list went out: its closed functions now live in the builder's past list.
    void markHandedOver(const std::vector<Order>& listed);
    // The function a message without identifier belongs to: the account's newest current one,
    // else its newest at all.
    std::optional<Order> newestFunction(std::int64_t accountId);

    // Messages, oldest first.
    std::vector<Message> messages(std::int64_t orderId);
    void addMessage(const Order& order, const Message& message);

private:
    // Every change moves the account's time stamp on: the builder only asks for the list when
    // the stamp differs from the one it saw last.
    void touchAccount(std::int64_t accountId);
    void touchOrder(const Order& order);
    std::string databaseId();
    bool hasColumn(const char* table, const char* column);
    void migrate();

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

// Today's local date as yyyy-mm-dd, and the local date and time as yyyy-mm-dd hh:mm:ss.
std::string todayText();
std::string nowText();
// What the store keeps of an account key: its SHA-256, as lowercase hexadecimal. The keys are
// 128 random bits, so a plain hash cannot be reversed by trying keys.
std::string keyHash(const std::string& key);
// A random text of the given number of bytes, as lowercase hexadecimal.
std::string randomHex(int bytes);

} // namespace kivo::service
