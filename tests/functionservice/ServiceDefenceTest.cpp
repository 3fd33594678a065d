// kivo-service against hostile clients and nosy neighbours: other accounts naming a function
// that is not theirs, late or repeated project uploads, other web sites reaching the developer
// page through the browser, clients that send slowly, and what lies in the data folder.

#include "ServiceTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace kivo::servicetest {
namespace {

namespace fs = std::filesystem;

// --- Another account's function ---------------------------------------------------------

struct ForeignRequest
{
    // Used by PrintTo and as the suffix of each generated test name.
    const char* name;
    // Sent with the other account's key (where the request carries one) for the first account's
    // function 1-1-1-1.
    std::function<int(ServiceProcess&, const std::string& otherKey)> send;
    // The HTTP status the request must get.
    int status;
};

// Lets GoogleTest print a case by its name instead of dumping the struct's bytes, including the
// std::function.
void PrintTo(const ForeignRequest& request, std::ostream* out)
{
    *out << request.name;
}

class AnotherAccountsFunctionTest : public ServiceTest,
                                    public ::testing::WithParamInterface<ForeignRequest>
{};

TEST_P(AnotherAccountsFunctionTest, IsRefusedAndChangesNothingForEitherAccount)
{
    // The first account owns 1-1-1-1. The second account gets its own ordered and uploaded
    // function, so its list is not empty and any change to it would show in the comparison at the
    // end.
    service().orderWithProject("1-1-1-1", "Ann's function");
    const std::string bob = service().addAccount("Bob");
    ASSERT_FALSE(bob.empty());
    ASSERT_EQ(service().order("2-2-2-2", "Bob's function", "d", bob), 200);
    ASSERT_EQ(service().upload("2-2-2-2"), 200);
    // Snapshots of both accounts' state before the foreign request. Each must read back unchanged
    // afterwards.
    const std::string annStamp = service().timeStamp();
    const std::string annList = service().list();
    const std::string bobList = service().get("/getcfs.php?key=" + bob + "&r=1");

    // Every request carries the second account's key, where the request has a key at all, and
    // names the first account's function.
    EXPECT_EQ(GetParam().send(service(), bob), GetParam().status);

    EXPECT_EQ(service().timeStamp(), annStamp);
    EXPECT_EQ(service().list(), annList);
    EXPECT_EQ(service().get("/getcfs.php?key=" + bob + "&r=2"), bobList);
}

const ForeignRequest kForeignRequests[] = {
    {"MessageNamingIt",
     [](ServiceProcess& s, const std::string& key) {
         // Answered 404: the same status a function unknown to the sender gets
         // (MessageForUnknownFunction in ServiceTest.cpp).
         return s.post("/newmsg.php", {{"key", key},
                                       {"title", "Bob:"},
                                       {"message", "Mine now"},
                                       {"date", "2026-12-13"},
                                       {"guid", "1-1-1-1"}});
     },
     404},
    {"TimeLimitOfIt",
     [](ServiceProcess& s, const std::string& key) {
         // Also 404, exactly as if the function did not exist.
         return s.post("/updatecf.php",
                       {{"key", key}, {"field", "maxtime"}, {"value", "99"}, {"guid", "1-1-1-1"}});
     },
     404},
    {"OrderUnderItsIdentifier",
     [](ServiceProcess& s, const std::string& key) {
         // Reusing an identifier another account already owns gets 409, the same as reusing one of
         // the account's own.
         return s.order("1-1-1-1", "Taken over", "d", key);
     },
     409},
    // The upload carries no key: what keeps it to its own order is one upload per order.
    {"ProjectUploadOverIt",
     [](ServiceProcess& s, const std::string&) { return s.upload("1-1-1-1", "<Replaced/>"); }, 409},
};

// Uses each case's name as the test name, so a failure shows which request got through.
INSTANTIATE_TEST_SUITE_P(Requests, AnotherAccountsFunctionTest,
                         ::testing::ValuesIn(kForeignRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The data folder --------------------------------------------------------------------

// Runs SQL on the service's database file, as another program (or an earlier version) would.
bool runSql(const QString& dataDir, const std::string& sql)
{
    // Opens the running service's database from a second connection. The 5000 ms busy timeout
    // makes the statements wait while the service holds a lock instead of failing at once.
    sqlite3* db = nullptr;
    const std::string path = (dataDir + "/service.sqlite").toStdString();
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    // If opening failed, ok is already false and nothing runs.
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // SQLite's error text becomes a test failure. sqlite3_free of a null pointer does nothing, so
    // the free is unconditional.
    if (error)
        ADD_FAILURE() << error;
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Concatenates the raw bytes of every entry directly in the folder, without descending. Searching
// the result for a key covers the database file and anything beside it, such as a write-ahead log.
std::string everythingIn(const QString& dataDir)
{
    std::string all;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDir.toStdString())) {
        std::ifstream file(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return all;
}

fs::perms modeOf(const fs::path& path)
{
    // Masks off everything but the permission bits, so sticky or set-id bits don't break the
    // comparisons.
    return fs::status(path).permissions() & fs::perms::mask;
}

TEST_F(ServiceTest, DataFolderIsTheOwnersAloneAndHoldsNoAccountKeyInClearText)
{
    service().orderWithProject("1-1-1-1", "Kept");
    const std::string bob = service().addAccount("Bob");
    ASSERT_FALSE(bob.empty());

    // The folder must be 0700 and each file in it 0600 (owner_read | owner_write).
    EXPECT_EQ(modeOf(m_dir.path().toStdString()), fs::perms::owner_all);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir.path().toStdString()))
        EXPECT_EQ(modeOf(entry.path()), fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    // Neither account key may appear anywhere in the stored bytes.
    const std::string stored = everythingIn(m_dir.path());
    EXPECT_EQ(stored.find(service().accountKey()), std::string::npos);
    EXPECT_EQ(stored.find(bob), std::string::npos);
    // Nor does the developer page show a key after it was made.
    const std::string page = service().get("/dev/");
    EXPECT_EQ(page.find(service().accountKey()), std::string::npos);
    EXPECT_EQ(page.find(bob), std::string::npos);
}

TEST(ServiceDataFolder, WiderModesAreReportedAtStartAndNarrowed)
{
    QTemporaryDir dir;
    std::string key;
    {
        // The first process ends with this scope, so the modes are widened while no service is
        // running.
        ServiceProcess first(dir.path());
        ASSERT_TRUE(first.ready());
        key = first.accountKey();
    }
    const fs::path folder = dir.path().toStdString();
    // Opens the folder to 0755 and the database to 0644, both readable by others.
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(folder / "service.sqlite", fs::perms(0644));

    ServiceProcess again(dir.path(), key);
    ASSERT_TRUE(again.ready()) << again.output().toStdString();
    // The start report names the folder and gives the old and new modes in octal.
    EXPECT_TRUE(again.output().contains("data folder " + dir.path() +
                                        " was open to others (mode 0755); it is now 0700"))
        << again.output().toStdString();
    EXPECT_TRUE(again.output().contains("service.sqlite was open to others (mode 0644)"));
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
    EXPECT_EQ(modeOf(folder / "service.sqlite"), fs::perms::owner_read | fs::perms::owner_write);
    // The first run placed no orders, so the list has the empty form with count -1.
    EXPECT_EQ(again.list(), "CustomFunctions[[[-1]]]\n");
}

TEST(ServiceDataFolder, StoreWithClearTextKeysIsMigratedAndEveryKeyStillWorks)
{
    QTemporaryDir dir;
    std::string annList;
    {
        ServiceProcess first(dir.path());
        ASSERT_TRUE(first.ready());
        // One function with its project, plus a second account, give both a listed order and a
        // second key to check after the migration.
        first.orderWithProject("1-1-1-1", "Kept");
        ASSERT_FALSE(first.addAccount("Bob").empty());
        annList = first.list();
    }
    // The accounts and orders as an earlier version kept them: the keys themselves, no order
    // times.
    const std::string ann = "0123456789abcdef0123456789abcdef";
    const std::string bob = "fedcba9876543210fedcba9876543210";
    // Renames key_hash back to key and writes the two plain keys into rows 1 and 2. It then drops
    // ordered_at. The TRUNCATE checkpoint moves everything from the write-ahead log into the main
    // file, so the search below finds the plain key on disk.
    ASSERT_TRUE(runSql(dir.path(), "ALTER TABLE accounts RENAME COLUMN key_hash TO key;"
                                   "UPDATE accounts SET key = '" +
                                       ann + "' WHERE id = 1; UPDATE accounts SET key = '" + bob +
                                       "' WHERE id = 2; ALTER TABLE orders DROP COLUMN ordered_at;"
                                       "PRAGMA wal_checkpoint(TRUNCATE);"));
    // Proves the plain key really is on disk before the restart, so its absence afterwards comes
    // from the service rewriting the store.
    ASSERT_NE(everythingIn(dir.path()).find(ann), std::string::npos);

    ServiceProcess again(dir.path(), ann);
    ASSERT_TRUE(again.ready()) << again.output().toStdString();
    EXPECT_EQ(again.list(), annList);
    int status = 0;
    // The second account's plain key, stored by the SQL above, must still be accepted after the
    // migration.
    again.get("/timestamp.php?key=" + bob + "&r=1", &status);
    EXPECT_EQ(status, 200);
    // The first key shifted one place with a 0 appended keeps its 32 characters but must be
    // refused. Only the exact key matches.
    again.get("/timestamp.php?key=" + ann.substr(1) + "0&r=1", &status);
    EXPECT_EQ(status, 403);
    const std::string stored = everythingIn(dir.path());
    EXPECT_EQ(stored.find(ann), std::string::npos);
    EXPECT_EQ(stored.find(bob), std::string::npos);
    // The migrated order already had its upload, so a second one gets 409. A new order still gets
    // its one upload.
    EXPECT_EQ(again.upload("1-1-1-1"), 409);
    ASSERT_EQ(again.order("2-2-2-2", "New", "d"), 200);
    EXPECT_EQ(again.upload("2-2-2-2"), 200);
}

// --- Project uploads --------------------------------------------------------------------

struct UploadCase
{
    const char* name;
    // Seconds between the order and the upload; nullopt for an order of an earlier version,
    // which kept no order time.
    std::optional<int> age;
    int status;
};

void PrintTo(const UploadCase& upload, std::ostream* out)
{
    *out << upload.name;
}

class ProjectUploadTest : public ServiceTest, public ::testing::WithParamInterface<UploadCase>
{};

TEST_P(ProjectUploadTest, IsTakenOnceWithinTenMinutesOfTheOrder)
{
    ASSERT_EQ(service().order("5-5-5-5", "Late"), 200);
    // An age of 540 becomes "unixepoch() - 540", nine minutes before now. nullopt stores NULL, the
    // same as an order without an order time.
    const std::string age =
        GetParam().age ? "unixepoch() - " + std::to_string(*GetParam().age) : std::string("NULL");
    // The UPDATE has no WHERE clause, so it sets every order. This test has only the one.
    ASSERT_TRUE(runSql(m_dir.path(), "UPDATE orders SET ordered_at = " + age));
    const std::string stamp = service().timeStamp();

    EXPECT_EQ(service().upload("5-5-5-5"), GetParam().status);

    std::string list = service().list();
    if (GetParam().status == 200) {
        // "0" is the highest index, meaning one function is listed once its upload is taken.
        EXPECT_EQ(takeValue(list, "CustomFunctions"), "0");
        // Only once: a second upload is refused and the first stays.
        EXPECT_EQ(service().upload("5-5-5-5", "<Second/>"), 409);
        // Collects every snapshot on the page. Only the first upload's body may be there, so the
        // refused second upload stored nothing.
        const auto link = QRegularExpression(R"re(href="(/dev/snapshot/\d+)")re")
                              .globalMatch(QString::fromStdString(service().get("/dev/")));
        std::vector<std::string> snapshots;
        for (auto it = link; it.hasNext();)
            snapshots.push_back(service().get(it.next().captured(1).toStdString()));
        EXPECT_EQ(snapshots, std::vector<std::string>{"<KivoProject/>"});
    } else {
        // A refused upload leaves the order unlisted and the time stamp where it was.
        EXPECT_EQ(takeValue(list, "CustomFunctions"), "-1");
        EXPECT_EQ(service().timeStamp(), stamp);
    }
}

// Ages of 0 and 540 seconds are taken and 660 is refused, so the ten-minute limit lies between. An
// order with no order time is always refused.
const UploadCase kUploads[] = {
    {"RightAfterTheOrder", 0, 200},
    {"NineMinutesLater", 9 * 60, 200},
    {"ElevenMinutesLater", 11 * 60, 403},
    {"OrderOfAnEarlierVersion", std::nullopt, 403},
};

INSTANTIATE_TEST_SUITE_P(Uploads, ProjectUploadTest, ::testing::ValuesIn(kUploads),
                         [](const auto& info) { return std::string(info.param.name); });

// simplified() collapses line breaks and runs of spaces, so the sentence matches even when the
// help text wraps it.
TEST(ServiceCommandLine, HelpStatesTheUploadRule)
{
    QProcess help;
    help.start(KIVO_SERVICE_EXE, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput()).simplified();
    EXPECT_TRUE(text.contains("exactly one project upload, within 10 minutes after the order"))
        << text.toStdString();
}

// --- The developer page and other web sites ---------------------------------------------

struct PageRequest
{
    const char* name;
    const char* method;
    const char* path;
    // The Host header's name (with the service's port unless it names one), and the Origin
    // and Referer a browser would send; "" leaves a header out.
    std::string host;
    std::string origin;
    std::string referer;
    // Expected status: 421 for a wrong Host, 403 for a wrong or missing source on a form,
    // otherwise the page's normal answer.
    int status;
};

void PrintTo(const PageRequest& request, std::ostream* out)
{
    *out << request.name;
}

class DeveloperPageSourceTest : public ServiceTest,
                                public ::testing::WithParamInterface<PageRequest>
{
protected:
    std::string withPort(const std::string& text)
    {
        std::string result = text;
        const size_t at = result.find("PORT");
        if (at != std::string::npos)
            result.replace(at, 4, std::to_string(service().httpPort()));
        return result;
    }
};

TEST_P(DeveloperPageSourceTest, IsAnsweredOnlyForThePageItself)
{
    service().orderWithProject("10-20-30-40", "Sort List");
    const std::string stamp = service().timeStamp();
    // Every POST carries a valid page token, so only the Host, Origin and Referer checks can turn
    // it away.
    const std::string token = service().devToken();
    const PageRequest& request = GetParam();

    // Host is always sent. Origin and Referer are added only when the case gives them, which
    // covers the cases where both are missing.
    httplib::Headers headers{{"Host", withPort(request.host)}};
    if (!request.origin.empty())
        headers.emplace("Origin", withPort(request.origin));
    if (!request.referer.empty())
        headers.emplace("Referer", withPort(request.referer));
    auto client = service().queryClient();
    const auto result = std::string(request.method) == "GET"
                            ? client->Get(request.path, headers)
                            : client->Post(request.path, headers,
                                           formBody({{"token", token},
                                                     {"guid", "10-20-30-40"},
                                                     {"status", "2"},
                                                     {"time", "0:10"},
                                                     {"cost", "1"}}),
                                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, request.status);
    // A refusal must not leak the token in its body, and must not move the time stamp.
    if (request.status >= 400) {
        EXPECT_EQ(result->body.find(token), std::string::npos);
        EXPECT_EQ(service().timeStamp(), stamp);
    }
}

const PageRequest kPageRequests[] = {
    {"PageUnderItsAddress", "GET", "/dev/", "127.0.0.1:PORT", "", "", 200},
    {"PageUnderLocalhost", "GET", "/dev/", "localhost:PORT", "", "", 200},
    {"PageUnderAnotherName", "GET", "/dev/", "attacker.example:PORT", "", "", 421},
    {"PageUnderAnotherPort", "GET", "/dev/", "127.0.0.1:1", "", "", 421},
    {"PageWithoutPort", "GET", "/dev/", "127.0.0.1", "", "", 421},
    {"SnapshotUnderAnotherName", "GET", "/dev/snapshot/1", "attacker.example:PORT", "", "", 421},
    {"FormFromThePage", "POST", "/dev/progress", "127.0.0.1:PORT", "http://127.0.0.1:PORT", "",
     303},
    {"FormWithRefererOnly", "POST", "/dev/progress", "127.0.0.1:PORT", "",
     "http://127.0.0.1:PORT/dev/", 303},
    {"FormUnderAnotherName", "POST", "/dev/progress", "attacker.example:PORT",
     "http://attacker.example:PORT", "", 421},
    {"FormFromAnotherSite", "POST", "/dev/progress", "127.0.0.1:PORT", "http://attacker.example",
     "", 403},
    {"FormFromAnotherPort", "POST", "/dev/progress", "127.0.0.1:PORT", "http://127.0.0.1:1", "",
     403},
    {"FormFromAnOpaqueOrigin", "POST", "/dev/progress", "127.0.0.1:PORT", "null", "", 403},
    {"FormWithRefererOfAnotherSite", "POST", "/dev/progress", "127.0.0.1:PORT", "",
     "http://attacker.example/dev/", 403},
    {"FormWithoutOriginOrReferer", "POST", "/dev/progress", "127.0.0.1:PORT", "", "", 403},
};

INSTANTIATE_TEST_SUITE_P(Sources, DeveloperPageSourceTest, ::testing::ValuesIn(kPageRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// The page must refuse framing both through X-Frame-Options and through the policy's
// frame-ancestors. It must block all content by default and allow no scripts anywhere.
TEST_F(ServiceTest, DeveloperPageCannotBeFramedNorRunScripts)
{
    auto client = service().queryClient();
    const auto result = client->Get("/dev/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("X-Frame-Options"), "DENY");
    const std::string policy = result->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src"), std::string::npos) << policy;
    EXPECT_EQ(result->body.find("<script"), std::string::npos);
}

// --- Slow clients -----------------------------------------------------------------------

// A TCP connection to the service from the given loopback address (all of 127/8 is this
// machine): the service counts connections per address.
int connectFrom(const std::string& source, int port)
{
    // SOCK_CLOEXEC keeps the descriptor out of the service process the test starts.
    const int socketHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The source port stays 0, so the kernel picks one. Only the source address is chosen.
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // On a failed bind or connect the socket is closed and -1 returned. The callers check for this
    // with ASSERT_GE or ASSERT_TRUE.
    if (::bind(socketHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(socketHandle, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(socketHandle);
        return -1;
    }
    return socketHandle;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE. The
// result is ignored because the tests judge only the service's answers.
void sendText(int socketHandle, const std::string& text)
{
    (void)::send(socketHandle, text.data(), text.size(), MSG_NOSIGNAL);
}

// True when the service closed the connection within the time given.
bool closedByService(int socketHandle, int milliseconds)
{
    // A timeout of 0 checks the state at once. Readable plus a recv of 0, end of stream, or an
    // error means closed. Readable with data means an answer came, which does not count as closed.
    pollfd poll{socketHandle, POLLIN, 0};
    if (::poll(&poll, 1, milliseconds) <= 0)
        return false;
    char byte;
    return ::recv(socketHandle, &byte, 1, MSG_DONTWAIT) <= 0;
}

// What the service answered within the time given: "" when nothing came (the connection is
// held), else the start of its answer, or "closed".
std::string answerWithin(int socketHandle, int milliseconds)
{
    // The buffer is zeroed and recv fills at most 63 bytes, so the text always ends in a NUL.
    pollfd poll{socketHandle, POLLIN, 0};
    if (::poll(&poll, 1, milliseconds) <= 0)
        return {};
    char text[64] = {};
    return ::recv(socketHandle, text, sizeof text - 1, MSG_DONTWAIT) > 0 ? std::string(text)
                                                                         : "closed";
}

// Connections that send their request a few bytes at a time, as long as they live.
class Dribblers
{
public:
    // Stops and joins the sender thread before closing the sockets. Closing first would let the
    // thread write to descriptors that are already closed or reused.
    ~Dribblers()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int socketHandle : m_sockets)
            ::close(socketHandle);
    }

    // Must be called before start. The thread reads m_sockets without a lock, and a push_back
    // while it runs could move the vector under it.
    bool open(const std::string& source, int port, const std::string& start)
    {
        const int socketHandle = connectFrom(source, port);
        if (socketHandle < 0)
            return false;
        sendText(socketHandle, start);
        m_sockets.push_back(socketHandle);
        return true;
    }

    // One more header line (or handshake byte) on every connection every 200 ms.
    void start(const std::string& piece)
    {
        // Captures this, so the Dribblers must outlive the thread; the destructor joins it. Each
        // round sends the piece on every socket, then sleeps 200 ms.
        m_thread = std::thread([this, piece] {
            while (!m_stop) {
                for (int socketHandle : m_sockets)
                    sendText(socketHandle, piece);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }

    const std::vector<int>& sockets() const { return m_sockets; }

private:
    std::vector<int> m_sockets;
    std::thread m_thread;
    // Atomic because the destructor writes it while the sender thread reads it.
    std::atomic<bool> m_stop = false;
};

std::string source(int i)
{
    return "127.0.0." + std::to_string(10 + i % 4);
}

TEST_F(ServiceTest, ClientsThatSendSlowlyDoNotHoldUpOthers)
{
    service().orderWithProject("1-1-1-1", "Answered");
    Dribblers slow;
    // Half start a request header, half a TLS handshake; each sends a little more now and then.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(slow.open(source(i), service().httpPort(),
                              "GET /dev/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(
            slow.open(source(i), service().httpsPort(), std::string("\x16\x03\x01\x02", 4)));
    // From here on every slow connection gets one "X" every 200 ms, so none of them sits fully
    // idle.
    slow.start("X");

    // A query, a post and the developer page are all answered while 80 slow connections are open.
    std::string list = service().list();
    EXPECT_EQ(takeValue(list, "CF_Name0"), "Answered");
    EXPECT_EQ(service().post("/newmsg.php", {{"key", service().accountKey()},
                                             {"title", "Ann:"},
                                             {"message", "Still there?"},
                                             {"date", "2026-12-13"}}),
              200);
    int status = 0;
    service().get("/dev/", &status);
    EXPECT_EQ(status, 200);
    // They are held, not turned away.
    for (int socketHandle : slow.sockets())
        EXPECT_FALSE(closedByService(socketHandle, 0));
}

TEST_F(ServiceTest, OneAddressHoldsAtMostSixtyFourConnections)
{
    std::vector<int> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(connectFrom("127.0.0.7", service().httpPort()));
        ASSERT_GE(held.back(), 0);
        sendText(held.back(), "GET / HTTP/1.1\r\n");
    }
    // The 65th connection from the same address must be closed within 3000 ms.
    const int oneTooMany = connectFrom("127.0.0.7", service().httpPort());
    EXPECT_TRUE(closedByService(oneTooMany, 3000));
    ::close(oneTooMany);

    // Other addresses are served meanwhile, and a place that comes free is taken again.
    const int other = connectFrom("127.0.0.8", service().httpPort());
    EXPECT_FALSE(closedByService(other, 200));
    ::close(other);
    ::close(held.back());
    held.pop_back();
    int again = -1;
    // The service may notice the freed place only a little later. Up to 50 tries of 100 ms each
    // give it about five seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        again = connectFrom("127.0.0.7", service().httpPort());
        if (!closedByService(again, 100))
            break;
        ::close(again);
        again = -1;
    }
    ASSERT_GE(again, 0);
    // A complete raw request on the connection that got in. Its first 12 bytes must read "HTTP/1.1
    // 200".
    sendText(again, "GET /timestamp.php?key=" + service().accountKey() +
                        "&r=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    char answer[16] = {};
    pollfd poll{again, POLLIN, 0};
    ASSERT_GT(::poll(&poll, 1, 5000), 0);
    ASSERT_GT(::recv(again, answer, sizeof answer - 1, 0), 0);
    EXPECT_EQ(std::string(answer).substr(0, 12), "HTTP/1.1 200");
    ::close(again);
    for (int socketHandle : held)
        ::close(socketHandle);
}

TEST_F(ServiceTest, BodiesAnnouncedBeyondTheMemoryBudgetAreTurnedAwayAtOnce)
{
    // Eight uploads of the largest size fill the budget of 512 MB; none of them sends its body.
    const std::string header = "POST /uploadfile.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: multipart/form-data; boundary=x\r\n"
                               "Content-Length: 67108864\r\n\r\n";
    std::vector<int> held;
    for (int i = 0; i < 8; ++i) {
        // Sources cycle over four addresses, two connections each. The refusal below therefore
        // comes from the memory budget, not from the per-address limit.
        held.push_back(connectFrom(source(i), service().httpPort()));
        sendText(held.back(), header);
    }
    const int ninth = connectFrom(source(8), service().httpPort());
    sendText(ninth, header);
    EXPECT_EQ(answerWithin(ninth, 5000).substr(0, 12), "HTTP/1.1 503");
    ::close(ninth);
    // The eight held uploads get no answer yet; they are waiting for bodies that never come.
    for (int socketHandle : held)
        EXPECT_EQ(answerWithin(socketHandle, 0), "");
    // Small requests go on meanwhile, and the budget comes free with the connections.
    EXPECT_FALSE(service().timeStamp().empty());
    for (int socketHandle : held)
        ::close(socketHandle);
    bool heldAgain = false;
    // After the eight close, a probe that is held, not answered, shows the budget is free again.
    // Up to 20 tries of 200 ms allow for the service noticing the closes late.
    for (int attempt = 0; attempt < 20 && !heldAgain; ++attempt) {
        const int probe = connectFrom(source(9), service().httpPort());
        sendText(probe, header);
        heldAgain = answerWithin(probe, 200).empty();
        ::close(probe);
    }
    EXPECT_TRUE(heldAgain);
}

} // namespace
} // namespace kivo::servicetest
