/*
 * Talks to the custom functions service: the four posts go through libcurl here, while the two
 * queries and the package download use the shared download helpers. Every post passes through
 * post(), which makes a fresh easy handle and allows HTTPS only, including on redirects. It
 * verifies the peer and the host name, sets timeouts that do not use signals, and counts the
 * answer and throws it away. The caller's prepare callable sets the body and returns whatever must
 * outlive the transfer. postForm sends an ampersand-joined, percent-encoded body and uploadProject
 * sends a multipart form. Query addresses carry the account key and a random number, and package
 * downloads get a capped time limit.
 */
#include "service/ServiceClient.h"

#include "model/GlobalFunctionsU.h"
#include "reporting/CurlGlobal.h"
#include "reporting/Downloads.h"
#include "reporting/ServiceAddresses.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kivo {

namespace {

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlMime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

// Takes effect only when a post follows redirects.
constexpr long kMaxRedirects = 10;
// The answer to a post is read and thrown away; a service that keeps sending is cut off here.
constexpr size_t kMaxAnswerBytes = 1 << 20;
// The account key and the service's secrets travel in the posts: never over plain HTTP, also
// not after a redirect.
constexpr const char* kPostProtocols = "https";

using FormFields = std::vector<std::pair<const char*, QString>>;

// The libcurl write callback. Returning a count other than size * count makes libcurl end the
// transfer with a write error, so an answer longer than kMaxAnswerBytes fails the post.
size_t discardAnswer(char*, size_t size, size_t count, void* userData)
{
    auto* received = static_cast<size_t*>(userData);
    *received += size * count;
    // With a 1 048 576-byte limit, the chunk that brings the running total to 1 048 577 returns 0.
    return *received > kMaxAnswerBytes ? 0 : size * count;
}

// name=value&name=value in the given order, each value UTF-8 and percent-encoded.
QByteArray formBody(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // Puts '&' only between fields. Names go in as given and only values are encoded: {{"a","x
        // y"},{"b","é"}} gives "a=x%20y&b=%C3%A9".
        if (!body.isEmpty())
            body += '&';
        body += name;
        body += '=';
        body += QUrl::toPercentEncoding(value);
    }
    return body;
}

QString withSlash(QString base)
{
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString failureText(const char* page, CURLcode code, const char* errorBuffer)
{
    // libcurl fills errorBuffer with a detailed message when it has one; otherwise the generic
    // text for the code is used.
    const QString detail = errorBuffer[0] != '\0' ? QString::fromUtf8(errorBuffer)
                                                  : QString::fromUtf8(curl_easy_strerror(code));
    return QString::fromLatin1(page) + QStringLiteral(": ") + detail;
}

// Sends one post and raises CustomFunctionServiceError unless the final answer is 2xx.
// `prepare` sets the body (form or multipart).
template <typename Prepare>
void post(const ServiceEndpoints& endpoints, const char* page, bool followRedirects,
          Prepare&& prepare)
{
    initCurlOnce();
    // The deleter runs curl_easy_cleanup on every way out, including the throws below.
    const CurlHandle handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        throw CustomFunctionServiceError(std::string(page) + ": no HTTP client");
    CURL* curl = handle.get();
    const QByteArray address = (withSlash(endpoints.postBase) + QLatin1String(page)).toUtf8();
    // Zeroed so that an empty first byte means libcurl wrote no detail, which failureText tests.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kPostProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kPostProtocols);
    // When redirects are not followed, a 3xx answer reaches the status check below and raises.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, CustomFunctionClient::kUserAgent);
    // Timeouts must not use signals: exchanges may run on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(endpoints.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(endpoints.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate matches the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray certificate = QFile::encodeName(endpoints.certificatePath);
    // The local service's own certificate; the system's authorities stay trusted through the
    // built-in CA path, so a service with a public certificate is still verified.
    if (!endpoints.certificatePath.isEmpty() && QFileInfo(endpoints.certificatePath).isFile())
        curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    // What the body needs (a multipart form) lives until the transfer is over.
    [[maybe_unused]] const auto keepAlive = prepare(curl);

    // Blocks until the transfer ends, fails, or runs past the timeouts set above.
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK)
        throw CustomFunctionServiceError(failureText(page, code, errorBuffer).toStdString());
    long status = 0;
    // status stays 0 when no answer code was received, and 0 falls outside 2xx.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Example: a redirect on newcf.php raises "newcf.php: the service answered HTTP 301".
    if (status < 200 || status > 299)
        throw CustomFunctionServiceError(std::string(page) + ": the service answered HTTP " +
                                         std::to_string(status));
}

void postForm(const ServiceEndpoints& endpoints, const char* page, bool followRedirects,
              const FormFields& fields)
{
    const QByteArray body = formBody(fields);
    // CURLOPT_POSTFIELDS does not copy the data, so `body` must live in this frame until post
    // returns. Nothing else needs keeping, hence the 0.
    post(endpoints, page, followRedirects, [&body](CURL* curl) {
        // The size is given explicitly so that libcurl does not measure the body with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        return 0;
    });
}

QString queryAddress(const ServiceEndpoints& endpoints, const char* page, const QString& key,
                     int cacheBreaker)
{
    return withSlash(endpoints.queryBase) + QLatin1String(page) + QStringLiteral("?key=") +
           QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral("&r=") +
           QString::number(cacheBreaker);
}

} // namespace

ServiceEndpoints ServiceEndpoints::fromStore()
{
    ServiceEndpoints endpoints;
    endpoints.postBase = ServiceAddresses::functionsPostBase();
    endpoints.queryBase = ServiceAddresses::functionsQueryBase();
    endpoints.packageBase = ServiceAddresses::functionsPackageBase();
    endpoints.certificatePath = ServiceAddresses::functionsCertificate();
    return endpoints;
}

CustomFunctionClient::CustomFunctionClient(ServiceEndpoints endpoints, QString accountKey)
    : m_endpoints(std::move(endpoints)), m_accountKey(std::move(accountKey))
{}

void CustomFunctionClient::postOrder(const TCustomFunctionOrder& order) const
{
    // Redirects are not followed here, so a redirect answer raises.
    postForm(m_endpoints, "newcf.php", false,
             {{"key", m_accountKey},
              {"name", order.Name},
              {"description", order.Description},
              {"maxtime", QString::number(order.TimeLimit)},
              {"guid", order.GUID},
              {"alert", order.AlertMe ? QStringLiteral("true") : QStringLiteral("false")}});
}

void CustomFunctionClient::uploadProject(const QString& guid, const QString& snapshotPath) const
{
    // Checked before any connection, so a missing snapshot raises without sending a request.
    if (!QFileInfo(snapshotPath).isFile())
        throw CustomFunctionServiceError("uploadfile.php: the project snapshot is missing");
    const QByteArray guidBytes = guid.toUtf8();
    const QByteArray path = QFile::encodeName(snapshotPath);
    post(m_endpoints, "uploadfile.php", false, [&](CURL* curl) {
        CurlMime mime(curl_mime_init(curl), &curl_mime_free);
        curl_mimepart* text = curl_mime_addpart(mime.get());
        curl_mime_name(text, "guid");
        curl_mime_data(text, guidBytes.constData(), static_cast<size_t>(guidBytes.size()));
        curl_mimepart* file = curl_mime_addpart(mime.get());
        curl_mime_name(file, "file");
        curl_mime_filedata(file, path.constData());
        curl_mime_filename(file, kSnapshotFileName);
        curl_mime_type(file, kSnapshotContentType);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
        // Returning the form moves its ownership into post's keepAlive, so it is freed only after
        // curl_easy_perform. Freed here, it would leave CURLOPT_MIMEPOST pointing at released
        // memory.
        return mime;
    });
}

void CustomFunctionClient::postTimeLimit(const QString& guid, int hours) const
{
    postForm(m_endpoints, "updatecf.php", true,
             {{"key", m_accountKey},
              {"field", QStringLiteral("maxtime")},
              {"value", QString::number(hours)},
              {"guid", guid}});
}

void CustomFunctionClient::postMessage(const QString& title, const QString& message,
                                       const QDate& date, const QString& guid) const
{
    postForm(m_endpoints, "newmsg.php", true,
             {{"key", m_accountKey},
              {"title", title},
              {"message", message},
              {"date", date.toString(QStringLiteral("yyyy-MM-dd"))},
              {"guid", guid}});
}

QString CustomFunctionClient::queryTimeStamp() const
{
    // A new random r on each call makes each address differ from the one before.
    return downloadAsText(timeStampAddress(cacheBreaker()),
                          DownloadTimeouts{m_endpoints.connectSeconds, m_endpoints.totalSeconds},
                          TextEncoding::Utf8);
}

QString CustomFunctionClient::queryList() const
{
    return downloadAsText(listAddress(cacheBreaker()),
                          DownloadTimeouts{m_endpoints.connectSeconds, m_endpoints.totalSeconds},
                          TextEncoding::Utf8);
}

bool CustomFunctionClient::downloadPackage(const QString& guid, const QString& destinationPath,
                                           int totalSeconds) const
{
    // An identifier that fails the check never reaches an address; it reports false like any other
    // failure.
    if (!isSafeGuid(guid))
        return false;
    // Example: totalSeconds 30 and packageSeconds 120 give a 30-second limit with a 10-second
    // connect; totalSeconds 5 gives 5 and 5, so the connect time never exceeds the total.
    const int limit = totalSeconds > 0 ? std::min(totalSeconds, m_endpoints.packageSeconds)
                                       : m_endpoints.packageSeconds;
    return downloadToFile(withSlash(m_endpoints.packageBase) + guid + QLatin1String(kPackageSuffix),
                          destinationPath,
                          DownloadTimeouts{std::min(m_endpoints.connectSeconds, limit), limit});
}

QString CustomFunctionClient::timeStampAddress(int cacheBreaker) const
{
    return queryAddress(m_endpoints, "timestamp.php", m_accountKey, cacheBreaker);
}

QString CustomFunctionClient::listAddress(int cacheBreaker) const
{
    return queryAddress(m_endpoints, "getcfs.php", m_accountKey, cacheBreaker);
}

int CustomFunctionClient::cacheBreaker()
{
    // bounded(10000000) gives 0 to 9 999 999, which fits an int.
    return static_cast<int>(QRandomGenerator::global()->bounded(10000000));
}

bool isSafeGuid(const QString& guid)
{
    // More than 100 characters is refused.
    if (guid.isEmpty() || guid.size() > 100)
        return false;
    // Only ASCII letters, digits, '-' and '_' pass, so separators, dots and spaces are refused:
    // "3f2a-9_b" passes and "a.b" does not.
    for (const QChar c : guid) {
        const bool safe = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!safe)
            return false;
    }
    return true;
}

QString packagePath(const QString& guid)
{
    // exportCustomFunction looks for the package at this same path.
    return TempFolder() + guid + QLatin1String(CustomFunctionClient::kPackageSuffix);
}

} // namespace kivo
