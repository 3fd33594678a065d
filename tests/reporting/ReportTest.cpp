/*
 * Tests the error report sent as an HTTP GET to a local cpp-httplib server, the guard wrappers
 * that turn thrown exceptions into reports, text and file downloads, the service addresses and the
 * kernel version parsing. LocalServer runs on its own thread and records each request to the
 * report page under a mutex. ReportingTest redirects the user store, TMPDIR, the computer name and
 * the system version before each test, restores them after, and installs an observer that collects
 * every report built. Tests read the server's record right after each call returns, so they rely
 * on reporting and downloading finishing before they return.
 */
#include "model/GlobalFunctionsU.h"
#include "platform/SystemInfo.h"
#include "platform/UserStore.h"
#include "reporting/Downloads.h"
#include "reporting/ErrorReport.h"
#include "reporting/Guard.h"
#include "reporting/ServiceAddresses.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

using Clock = std::chrono::steady_clock;

// Failures against 127.0.0.1 are answered at once; anything near the report's connect timeout
// means a download waited where it should have given up.
constexpr auto kQuickly = std::chrono::seconds(2);

// A real HTTP server on an ephemeral port of 127.0.0.1 with the few pages the tests fetch. It
// keeps the raw request target of every report, before any decoding.
class LocalServer
{
public:
    // Handlers run on the server's threads, so the report handler appends under the same mutex
    // that reports() takes.
    LocalServer()
    {
        m_server.Get("/exceptionreport.php",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         const std::lock_guard lock(m_mutex);
                         m_reports.push_back(request);
                         response.set_content("ok\r\n", "text/plain");
                     });
        addPage("/three-lines", "a\nb\nc");
        addPage("/crlf", "a\r\nb\r\nc\r\n");
        addPage("/blank-lines", "\n\nx\r\n\r\ny\n");
        // A page whose bytes are not valid UTF-8; the download test expects the decoded text
        // listed there.
        addPage("/ansi", "Gr\xfc\xdf"
                         "e \x80"
                         "5");
        // Redirects to /three-lines, so a client that follows redirects gets that page's text.
        m_server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/three-lines");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        // Promises 100 bytes, sends 10 and hangs up.
        m_server.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
            // Returning false from the provider ends the response after 10 of the announced 100
            // bytes, so the client receives a short body.
            response.set_content_provider(100, "text/plain",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write("0123456789", 10);
                                              return false;
                                          });
        });
        // Binding picks a free port at once, so address() works before the thread starts;
        // listen_after_bind then serves on the background thread.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only reaches a server that is already running.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // stop ends listen_after_bind, and join waits for that thread before the handlers' captured
    // this goes away.
    ~LocalServer()
    {
        m_server.stop();
        m_thread.join();
    }

    QString address(const char* path = "/") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // handling requests.
    std::vector<httplib::Request> reports() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    // body is captured by value so each route keeps its own text after addPage returns.
    void addPage(const char* path, std::string body)
    {
        m_server.Get(path, [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "text/plain");
        });
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<httplib::Request> m_reports;
};

// A port on 127.0.0.1 that nothing listens on: bound to learn a free number, then released.
int closedPort()
{
    const int socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back.
    address.sin_port = 0;
    EXPECT_EQ(::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    EXPECT_EQ(::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(socketHandle);
    // sin_port is in network byte order; ntohs turns it into the port number.
    return ntohs(address.sin_port);
}

// Each test gets its own store (R points at the test server), its own temp folder (so the
// scratch file of text downloads is visible and no other test program shares it) and a known
// machine.
class ReportingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder that could not be created stops the test before anything is pointed at it.
        ASSERT_TRUE(m_storeFolder.isValid());
        ASSERT_TRUE(m_tempFolder.isValid());
        // The previous TMPDIR is kept so TearDown can put it back for later tests.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tempFolder.path()));
        UserStore::setDefaultPath(m_storeFolder.filePath(QStringLiteral("registry.ini")));
        // Reports of this test then go to its own LocalServer.
        UserStore().setValue(QString::fromLatin1(ServiceAddresses::kReportBaseKey),
                             m_server.address());
        SystemInfo::setComputerNameOverride(QStringLiteral("OFFICE-PC"));
        SystemInfo::setSystemVersionOverride(SystemVersion{6, 1});
        // The observer sees each report built, so tests can check what was reported even when
        // sending failed.
        setReportObserver([this](const ExceptionReport& report) { m_seen.push_back(report); });
    }

    void TearDown() override
    {
        // The observer captures this fixture, so it is cleared before the fixture goes away; the
        // other overrides of SetUp are undone after it.
        setReportObserver({});
        SystemInfo::setComputerNameOverride(std::nullopt);
        SystemInfo::setSystemVersionOverride(std::nullopt);
        UserStore::setDefaultPath({});
        qputenv("TMPDIR", m_previousTmp);
    }

    // Files left anywhere in the temporary folder, the builder's private folder inside it
    // included (the folder itself stays, empty).
    QStringList tempFolderEntries() const
    {
        QStringList files;
        // Hidden and system files are listed too so no leftover scratch file is missed; folders
        // themselves are not listed.
        QDirIterator it(m_tempFolder.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(m_tempFolder.path()).relativeFilePath(it.next()));
        return files;
    }

    // Declared first, the server is built before SetUp points the store at it and destroyed after
    // the temp folders.
    LocalServer m_server;
    QTemporaryDir m_storeFolder;
    QTemporaryDir m_tempFolder;
    QByteArray m_previousTmp;
    std::vector<ExceptionReport> m_seen;
};

// Cuts the target at the last "&r=", so two reports can be compared without their random
// parameter; without "&r=" rfind gives npos and the whole target is kept.
std::string withoutRandomPart(const std::string& target)
{
    return target.substr(0, target.rfind("&r="));
}

// --- the report encoding --------------------------------------------------------------------

TEST(ReportEncodeTest, EncodesEachByteOfTheTable)
{
    // Letters, digits and !$'()*-._@ pass unchanged, a space becomes "+", and every other byte,
    // NUL and bytes above 0x7F included, becomes "%" with two lowercase hex digits; e.g. "a b/c"
    // gives "a+b%2fc".
    const struct
    {
        QByteArray ansi;
        QByteArray encoded;
    } cases[] = {
        {"a b/c", "a+b%2fc"},
        {"", ""},
        {"AZaz09!$'()*-._@", "AZaz09!$'()*-._@"},
        {"&=?#%+~", "%26%3d%3f%23%25%2b%7e"},
        {"\"<>[]{}|\\^`,;:", "%22%3c%3e%5b%5d%7b%7d%7c%5c%5e%60%2c%3b%3a"},
        {"\xe4\xfc\x80\xff", "%e4%fc%80%ff"},
        {QByteArray("\t\r\n\x01\x7f\0z", 7), "%09%0d%0a%01%7f%00z"},
        {"  ", "++"},
    };
    // toHex prints the input on failure, since it may hold unprintable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(ReportEncode(c.ansi), c.encoded) << c.ansi.toHex().constData();
}

// --- the report -----------------------------------------------------------------------------

TEST_F(ReportingTest, ReportArrivesWithItsFieldsEncodedInOrder)
{
    // A name holding non-ASCII text, "&" and "=" shows that these are escaped instead of splitting
    // the query.
    SystemInfo::setComputerNameOverride(QStringLiteral("B\u00fcro PC&Co=1"));
    ReportException(QStringLiteral("kivo::TagFormatError"),
                    QStringLiteral("Zeile 3: \u00e4 & b = c/d"), 412);

    const auto reports = m_server.reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& target = reports[0].target;
    // The fields come in the order pcname, classname, message, index; pcname is the computer name
    // followed by the overridden version in parentheses, "(6.1)".
    EXPECT_EQ(withoutRandomPart(target), "/exceptionreport.php?pcname=B%fcro+PC%26Co%3d1+(6.1)"
                                         "&classname=kivo%3a%3aTagFormatError"
                                         "&message=Zeile+3%3a+%e4+%26+b+%3d+c%2fd&index=412");
    // The random part is 1 to 7 digits and ends the target.
    const QRegularExpression randomPart(QStringLiteral("&r=([0-9]{1,7})$"));
    EXPECT_TRUE(randomPart.match(QString::fromStdString(target)).hasMatch()) << target;

    // The server sees exactly the five fields with their original (Windows-1252) values.
    const httplib::Params& params = reports[0].params;
    // Five fields in all: the four above plus r, which decode back to the byte values given.
    EXPECT_EQ(params.size(), 5u);
    EXPECT_EQ(reports[0].get_param_value("pcname"), "B\xfcro PC&Co=1 (6.1)");
    EXPECT_EQ(reports[0].get_param_value("message"), "Zeile 3: \xe4 & b = c/d");
    EXPECT_EQ(reports[0].get_param_value("index"), "412");

    // The observer gets the class name as text and the call site as given.
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("kivo::TagFormatError"));
    EXPECT_EQ(m_seen[0].callSite, 412);
}

TEST_F(ReportingTest, RepeatedReportDiffersOnlyInTheRandomPart)
{
    // The same exception object is reported twice from the same site.
    const std::out_of_range error("index 7 out of range");
    ReportException(error, 95);
    ReportException(error, 95);

    const auto reports = m_server.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(withoutRandomPart(reports[0].target), withoutRandomPart(reports[1].target));
    // Only r tells the two requests apart, and its values must differ.
    EXPECT_NE(reports[0].get_param_value("r"), reports[1].get_param_value("r"));
    EXPECT_EQ(reports[0].get_param_value("classname"), "std::out_of_range");
}

TEST_F(ReportingTest, UnreachableEndpointLosesTheReportQuietlyAndQuickly)
{
    // Points the report base at a port nothing listens on, so the request is refused.
    UserStore().setValue(QString::fromLatin1(ServiceAddresses::kReportBaseKey),
                         QStringLiteral("http://127.0.0.1:%1/reports").arg(closedPort()));
    const auto started = Clock::now();
    ReportException(QStringLiteral("Error"), QStringLiteral("lost"), 3);
    // ReportException returns without throwing and well before any connect timeout.
    EXPECT_LT(Clock::now() - started, kQuickly);
    // The observer still saw the report although sending failed, and no scratch file stays in the
    // temp folder.
    EXPECT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(tempFolderEntries().isEmpty()) << tempFolderEntries().join(u' ').toStdString();
}

// --- the guard ------------------------------------------------------------------------------

struct LocalFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

TEST_F(ReportingTest, GuardReportsWhatTheBodyThrowsWithItsSite)
{
    // The class name carries the full namespace, with an anonymous namespace spelled "(anonymous
    // namespace)"; a thrown non-exception such as an int gives kUnknownExceptionClass and an empty
    // message.
    const struct
    {
        int site;
        std::function<void()> body;
        QString className;
        QString message;
    } cases[] = {
        {731, [] { throw std::out_of_range("index 5 of 3"); }, QStringLiteral("std::out_of_range"),
         QStringLiteral("index 5 of 3")},
        {12, [] { throw TagFormatError("bad <Width>"); }, QStringLiteral("kivo::TagFormatError"),
         QStringLiteral("bad <Width>")},
        {13, [] { throw LocalFailure("\u00e4rger"); },
         QStringLiteral("kivo::(anonymous namespace)::LocalFailure"), QStringLiteral("\u00e4rger")},
        {-4, [] { throw 42; }, QString::fromLatin1(kUnknownExceptionClass), QString()},
    };
    for (const auto& c : cases) {
        m_seen.clear();
        // guarded runs the body and reports what it throws with the given site; a throw escaping
        // it would end the test here.
        guarded(c.site, c.body);
        ASSERT_EQ(m_seen.size(), 1u) << c.site;
        EXPECT_EQ(m_seen[0].className, c.className);
        EXPECT_EQ(m_seen[0].message, c.message);
        EXPECT_EQ(m_seen[0].callSite, c.site);
    }

    const auto reports = m_server.reports();
    // Every guarded failure also reached the server, one request per case in case order.
    ASSERT_EQ(reports.size(), std::size(cases));
    EXPECT_EQ(reports[0].get_param_value("classname"), "std::out_of_range");
    EXPECT_EQ(reports[0].get_param_value("index"), "731");
}

TEST_F(ReportingTest, QuietBodiesReportNothing)
{
    bool ran = false;
    // A body that does not throw runs and reports nothing; guardedSilently swallows both a std
    // exception and an int without any report.
    guarded(5, [&ran] { ran = true; });
    guardedSilently([] { throw std::logic_error("expected"); });
    guardedSilently([] { throw 1; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_TRUE(m_server.reports().empty());
}

// --- downloads ------------------------------------------------------------------------------

TEST_F(ReportingTest, DownloadAsTextJoinsLinesAndGivesEmptyOnFailure)
{
    // Line ends are dropped and lines joined, so "a\r\nb\r\nc\r\n" gives "abc" and blank lines
    // vanish; a redirect is followed, while a 404, a short body or a refused connection each give
    // an empty string.
    const struct
    {
        QString address;
        QString text;
    } cases[] = {
        {m_server.address("/three-lines"), QStringLiteral("abc")},
        {m_server.address("/crlf"), QStringLiteral("abc")},
        {m_server.address("/blank-lines"), QStringLiteral("xy")},
        {m_server.address("/ansi"), QStringLiteral("Gr\u00fc\u00dfe \u20ac5")},
        {m_server.address("/moved"), QStringLiteral("abc")},
        {m_server.address("/missing"), QString()},
        {m_server.address("/truncated"), QString()},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()), QString()},
    };
    for (const auto& c : cases) {
        const auto started = Clock::now();
        EXPECT_EQ(downloadAsText(c.address), c.text) << c.address.toStdString();
        // Each case must end within kQuickly and leave no scratch file in the temp folder.
        EXPECT_LT(Clock::now() - started, kQuickly) << c.address.toStdString();
        EXPECT_TRUE(tempFolderEntries().isEmpty())
            << c.address.toStdString() << ": " << tempFolderEntries().join(u' ').toStdString();
    }
}

TEST_F(ReportingTest, DownloadToFileReplacesTheFileOrLeavesNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("page.txt"));
    const struct
    {
        QString address;
        bool ok;
        QByteArray content;
    } cases[] = {
        {m_server.address("/three-lines"), true, "a\nb\nc"},
        {m_server.address("/moved"), true, "a\nb\nc"},
        {m_server.address("/crlf"), true, "a\r\nb\r\nc\r\n"},
        {m_server.address("/missing"), false, {}},
        {m_server.address("/truncated"), false, {}},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()), false, {}},
        {QStringLiteral("not an address"), false, {}},
    };
    for (const auto& c : cases) {
        const std::string label = c.address.toStdString();
        {
            // The destination is refilled with longer content before each case, so a successful
            // download must replace the whole file and a failed one must leave no file at all.
            QFile old(destination);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older and longer file that must not survive");
        }
        EXPECT_EQ(downloadToFile(c.address, destination), c.ok) << label;
        QFile result(destination);
        if (c.ok) {
            ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << label;
            EXPECT_EQ(result.readAll(), c.content) << label;
        } else {
            EXPECT_FALSE(result.exists()) << label;
        }
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        // One file on success and none on failure, so no partial or temporary file stays beside
        // the destination.
        EXPECT_EQ(entries.size(), c.ok ? 1 : 0)
            << label << ": " << entries.join(u' ').toStdString();
    }
    // A destination in a folder that does not exist makes the download fail.
    EXPECT_FALSE(downloadToFile(m_server.address("/three-lines"),
                                folder.filePath(QStringLiteral("no/such/folder/page.txt"))));
}

// --- addresses and machine ------------------------------------------------------------------

TEST_F(ReportingTest, ServiceBasesFallBackToTheLocalServiceAndEndWithSlash)
{
    // A missing or whitespace-only value falls back to the local service on port 8086; a stored
    // base gets a trailing slash if it lacks one.
    const QString key = QString::fromLatin1(ServiceAddresses::kReportBaseKey);
    const struct
    {
        QString stored;
        QString base;
    } cases[] = {
        {QString(), QStringLiteral("http://127.0.0.1:8086/")},
        {QStringLiteral("  "), QStringLiteral("http://127.0.0.1:8086/")},
        {QStringLiteral("https://reports.test/kivo"), QStringLiteral("https://reports.test/kivo/")},
        {QStringLiteral("https://reports.test/kivo/"),
         QStringLiteral("https://reports.test/kivo/")},
    };
    for (const auto& c : cases) {
        // A null stored value means removing the key, as opposed to storing an empty string.
        if (c.stored.isNull())
            UserStore().remove(key);
        else
            UserStore().setValue(key, c.stored);
        EXPECT_EQ(ServiceAddresses::reportBase(), c.base) << c.stored.toStdString();
    }
    // No web base is stored here, so the local default is expected.
    EXPECT_EQ(ServiceAddresses::webBase(), QStringLiteral("http://127.0.0.1:8086/"));

    // A port value that is not a number gives the default port 587.
    UserStore().setValue(QString::fromLatin1(ServiceAddresses::kMailPortKey), QStringLiteral("x"));
    const MailSettings mail = ServiceAddresses::mail();
    EXPECT_EQ(mail.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(mail.port, 587);
}

TEST(SystemInfoTest, VersionIsTheLeadingMajorAndMinorOfTheRelease)
{
    // parseRelease reads the leading major and minor digits: a missing minor gives 0 and anything
    // after the digits is ignored, while text before them, an empty string or a part too large to
    // hold gives {0, 0}.
    const struct
    {
        const char* release;
        SystemVersion version;
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1}}, {"5.10.0", {5, 10}},       {"4", {4, 0}},
        {"6.8-rc3", {6, 8}},        {"Linux 6.1", {0, 0}},     {"", {0, 0}},
        {"99999999999.1", {0, 0}},  {"3.99999999999", {0, 0}},
    };
    for (const auto& c : cases) {
        const SystemVersion version = SystemInfo::parseRelease(QString::fromLatin1(c.release));
        EXPECT_EQ(version.major, c.version.major) << c.release;
        EXPECT_EQ(version.minor, c.version.minor) << c.release;
    }
    // The running kernel always has a release number.
    EXPECT_GT(SystemInfo::systemVersion().major, 0);
}

} // namespace
} // namespace kivo
