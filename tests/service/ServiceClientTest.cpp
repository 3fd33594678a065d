/*
 * Checks how CustomFunctionClient talks to a live test::ServiceTestServer, then reads back what
 * the server recorded. Each form post is one parameterised case that compares page, body, content
 * type and user agent byte for byte. Further tests cover the multipart upload, redirects, error
 * answers, certificate checks, query addresses and package downloads. Every test builds its client
 * from the fixture server's endpoints. The last test reads ServiceEndpoints from a UserStore
 * pointed at a temporary file.
 */
#include "service/ServiceClient.h"
#include "platform/UserStore.h"
#include "reporting/ServiceAddresses.h"

#include "ServiceTestServer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <set>

namespace kivo {
namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

class ServiceClientTest : public ::testing::Test
{
protected:
    CustomFunctionClient client() const
    {
        // The key mixes '&', '=', a space and a non-ASCII letter so every expected body and
        // address shows its encoding: '&' becomes %26, '=' %3D, space %20 and the letter its two
        // UTF-8 bytes %C3%BC, which gives the k%26y%3D1%20%C3%BC prefix seen throughout.
        return CustomFunctionClient(m_service.endpoints(), QStringLiteral("k&y=1 \u00fc"));
    }

    // Started for each test by the fixture; its constructor throws when no certificate can be
    // made, so all these tests need the openssl command.
    test::ServiceTestServer m_service;
};

// Each form post: its page and its body, fields in their order and percent-encoded.
struct PostCase
{
    const char* name;
    std::function<void(const CustomFunctionClient&)> send;
    const char* path;
    const char* body;
};

// Cases print as their names in test output.
void PrintTo(const PostCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class FormPostTest : public ServiceClientTest, public ::testing::WithParamInterface<PostCase>
{};

TEST_P(FormPostTest, SendsItsFieldsInOrder)
{
    GetParam().send(client());
    const auto requests = m_service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, GetParam().path);
    EXPECT_EQ(requests[0].body, GetParam().body);
    EXPECT_EQ(requests[0].contentType, kFormType);
    EXPECT_EQ(requests[0].userAgent, CustomFunctionClient::kUserAgent);
}

const PostCase kPostCases[] = {
    {"Order",
     [](const CustomFunctionClient& client) {
         // The description holds CR LF, '&', '%', '=' and quotes, which must come out as %0D%0A,
         // %26, %25, %3D and %22, with spaces as %20 rather than '+'; true ends the body as
         // alert=true.
         client.postOrder(TCustomFunctionOrder{QStringLiteral("Send SMS"),
                                               QStringLiteral("Line 1\r\nLine 2 & 50% = \"ok\""),
                                               12, QStringLiteral("4711-80-99999-0"), true});
     },
     "/newcf.php",
     "key=k%26y%3D1%20%C3%BC&name=Send%20SMS&description=Line%201%0D%0ALine%202%20%26%2050%25%20"
     "%3D%20%22ok%22&maxtime=12&guid=4711-80-99999-0&alert=true"},
    {"OrderWithoutAlert",
     [](const CustomFunctionClient& client) {
         // An empty QString description still sends the field, as "description=" with nothing
         // after it, and false is written as alert=false.
         client.postOrder(TCustomFunctionOrder{QStringLiteral("x"), QString(), 1,
                                               QStringLiteral("1-2-3-4"), false});
     },
     "/newcf.php", "key=k%26y%3D1%20%C3%BC&name=x&description=&maxtime=1&guid=1-2-3-4&alert=false"},
    {"TimeLimit",
     [](const CustomFunctionClient& client) {
         // The time limit goes to its own page as a field/value pair, field=maxtime and value=48,
         // with the guid last.
         client.postTimeLimit(QStringLiteral("1-2-3-4"), 48);
     },
     "/updatecf.php", "key=k%26y%3D1%20%C3%BC&field=maxtime&value=48&guid=1-2-3-4"},
    {"Message",
     [](const CustomFunctionClient& client) {
         // The '+' must be sent as %2B, or a form parser would read it as a space; the newline
         // becomes %0A and the date is written year-month-day with two-digit month and day.
         client.postMessage(QStringLiteral("Ann Smith:"), QStringLiteral("Hi+there\nbye"),
                            QDate(2026, 3, 4), QStringLiteral("1-2-3-4"));
     },
     "/newmsg.php",
     "key=k%26y%3D1%20%C3%BC&title=Ann%20Smith%3A&message=Hi%2Bthere%0Abye&date=2026-03-04&"
     "guid=1-2-3-4"},
};

// Names each instance after its case; gtest accepts only letters, digits and underscores here, so
// case names must keep to them.
INSTANTIATE_TEST_SUITE_P(Posts, FormPostTest, ::testing::ValuesIn(kPostCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceClientTest, UploadSendsTheSnapshotAsAMultipartForm)
{
    QTemporaryDir folder;
    const QString snapshot = folder.filePath(QStringLiteral("snapshot.kivo"));
    // The explicit length keeps the bytes after the embedded NUL, where the single-pointer
    // constructor would stop; the CR LF and the high byte check that the upload sends bytes
    // unchanged.
    const QByteArray bytes("<KivoProject>\r\n\x80\x00 binary</KivoProject>", 36);
    {
        QFile file(snapshot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    client().uploadProject(QStringLiteral("4711-80-99999-0"), snapshot);

    const auto requests = m_service.requestsTo("/uploadfile.php");
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 is a starts-with test: the boundary after the prefix differs per
    // request and is not compared.
    EXPECT_EQ(requests[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(requests[0].userAgent, CustomFunctionClient::kUserAgent);
    const auto& files = requests[0].files;
    // files is keyed by part name; checking the count first keeps find() below from returning
    // end().
    ASSERT_EQ(files.count("guid"), 1u);
    EXPECT_EQ(files.find("guid")->second.content, "4711-80-99999-0");
    ASSERT_EQ(files.count("file"), 1u);
    const auto& file = files.find("file")->second;
    // The part's file name is fixed and does not follow the local name snapshot.kivo.
    EXPECT_EQ(file.filename, "cfpf.kivo");
    EXPECT_EQ(file.content_type, "application/kivofile");
    EXPECT_EQ(QByteArray::fromStdString(file.content), bytes);
}

TEST_F(ServiceClientTest, MissingSnapshotFailsBeforeAnythingIsSent)
{
    // The path names no file, so the client must throw CustomFunctionServiceError before it opens
    // a connection.
    EXPECT_THROW(client().uploadProject(QStringLiteral("1"), QStringLiteral("/no/such/file")),
                 CustomFunctionServiceError);
    EXPECT_TRUE(m_service.requests().empty());
}

TEST_F(ServiceClientTest, MessageAndTimeLimitFollowRedirectsOrderAndUploadDoNot)
{
    // Every post is now answered with a redirect to /landed.
    m_service.setPostStatus(302);
    EXPECT_NO_THROW(client().postMessage(QStringLiteral("A:"), QStringLiteral("m"),
                                         QDate(2026, 1, 1), QStringLiteral("1")));
    EXPECT_NO_THROW(client().postTimeLimit(QStringLiteral("1"), 3));
    // Two GETs of /landed, one from each post that followed the redirect.
    EXPECT_EQ(m_service.requestsTo("/landed").size(), 2u);

    EXPECT_THROW(client().postOrder(TCustomFunctionOrder{QStringLiteral("x"), QString(), 1,
                                                         QStringLiteral("1"), false}),
                 CustomFunctionServiceError);
    // Still two, so the order post, which threw, did not follow the redirect.
    EXPECT_EQ(m_service.requestsTo("/landed").size(), 2u);
}

TEST_F(ServiceClientTest, ErrorAnswerIsAFailedPost)
{
    m_service.setPostStatus(500);
    EXPECT_THROW(client().postTimeLimit(QStringLiteral("1"), 3), CustomFunctionServiceError);
    // One recorded request: the client does not retry after the error answer.
    EXPECT_EQ(m_service.requestsTo("/updatecf.php").size(), 1u);
}

TEST_F(ServiceClientTest, PostsRefuseAnUntrustedCertificateAndPlainHttp)
{
    QTemporaryDir other;
    // A second self-signed certificate, made the same way, that the running server does not use.
    ASSERT_TRUE(test::makeCertificate(other.path()));
    ServiceEndpoints untrusted = m_service.endpoints();
    // The client now trusts only the other certificate, so the server's own certificate fails
    // verification.
    untrusted.certificatePath = other.path() + QStringLiteral("/cert.pem");
    EXPECT_THROW(CustomFunctionClient(untrusted, QString()).postTimeLimit(QStringLiteral("1"), 1),
                 CustomFunctionServiceError);

    ServiceEndpoints plain = m_service.endpoints();
    // Posts aimed at the plain HTTP base must be refused rather than sent without TLS.
    plain.postBase = plain.queryBase;
    EXPECT_THROW(CustomFunctionClient(plain, QString()).postTimeLimit(QStringLiteral("1"), 1),
                 CustomFunctionServiceError);
    EXPECT_TRUE(m_service.requests().empty());
}

TEST_F(ServiceClientTest, QueriesCarryTheKeyAndAFreshCacheBreaker)
{
    const QString base = m_service.endpoints().queryBase;
    // The address functions take the cache breaker as an argument, so their results can be
    // compared exactly: the key comes first, then r with the given number.
    EXPECT_EQ(client().timeStampAddress(9999999),
              base + QStringLiteral("timestamp.php?key=k%26y%3D1%20%C3%BC&r=9999999"));
    EXPECT_EQ(client().listAddress(0),
              base + QStringLiteral("getcfs.php?key=k%26y%3D1%20%C3%BC&r=0"));

    m_service.setTimeStamp("42");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client().queryTimeStamp(), QStringLiteral("42"));
    std::set<std::string> breakers;
    // substr from "&r=" keeps just the breaker, for example "&r=123" out of
    // "/timestamp.php?key=...&r=123".
    for (const auto& request : m_service.requestsTo("/timestamp.php"))
        breakers.insert(request.target.substr(request.target.find("&r=")));
    // At least two distinct breakers among three calls shows that the breaker changes between
    // queries, while still allowing one chance repeat.
    EXPECT_GE(breakers.size(), 2u);
}

TEST_F(ServiceClientTest, PackageDownloadsOnlyForSafeIdentifiers)
{
    QTemporaryDir folder;
    m_service.setPackage("1-2-3-4.bpl", "package");
    const QString target = folder.filePath(QStringLiteral("p.bpl"));
    EXPECT_TRUE(client().downloadPackage(QStringLiteral("1-2-3-4"), target));
    EXPECT_FALSE(client().downloadPackage(QStringLiteral("9-9-9-9"), target));
    // After that failed call no file is left at target, although the previous call had written one
    // there.
    EXPECT_FALSE(QFile::exists(target));
    // A path-like identifier and an empty one are refused by the client itself, so neither reaches
    // the server.
    EXPECT_FALSE(client().downloadPackage(QStringLiteral("../../etc/passwd"), target));
    EXPECT_FALSE(client().downloadPackage(QString(), target));
    EXPECT_EQ(m_service.requestsTo("/cffiles/1-2-3-4.bpl").size(), 1u);
    // Two requests in all, one for each well-formed identifier; the refused ones sent nothing.
    EXPECT_EQ(m_service.requests().size(), 2u);
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST(ServiceEndpointsTest, DefaultsPointAtTheLocalServiceAndSettingsOverrideThem)
{
    QTemporaryDir folder;
    // Points the default store at a fresh, empty file so the defaults below do not come from a
    // real settings file.
    UserStore::setDefaultPath(folder.filePath(QStringLiteral("registry.ini")));
    const ServiceEndpoints defaults = ServiceEndpoints::fromStore();
    // With nothing stored, posts use HTTPS while queries and packages use plain HTTP, all on the
    // local machine; packages sit under the cffiles folder of the query base.
    EXPECT_EQ(defaults.postBase, QStringLiteral("https://127.0.0.1:8443/"));
    EXPECT_EQ(defaults.queryBase, QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(defaults.packageBase, QStringLiteral("http://127.0.0.1:8080/cffiles/"));
    EXPECT_EQ(defaults.certificatePath,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/kivo/service/cert.pem"));

    UserStore store;
    store.setValue(QString::fromLatin1(ServiceAddresses::kFunctionsPostBaseKey),
                   QStringLiteral("https://cf.example.test/scripts"));
    store.setValue(QString::fromLatin1(ServiceAddresses::kFunctionsCertificateKey),
                   QStringLiteral("/etc/kivo/cf.pem"));
    const ServiceEndpoints stored = ServiceEndpoints::fromStore();
    // A base stored without a trailing slash is given one, so page names can be appended directly.
    EXPECT_EQ(stored.postBase, QStringLiteral("https://cf.example.test/scripts/"));
    EXPECT_EQ(stored.certificatePath, QStringLiteral("/etc/kivo/cf.pem"));
    // Keys left unset keep their defaults.
    EXPECT_EQ(stored.queryBase, defaults.queryBase);
    // Resets the default path before the temporary folder and its file are deleted, so later tests
    // do not use it.
    UserStore::setDefaultPath(QString());
}

} // namespace
} // namespace kivo
