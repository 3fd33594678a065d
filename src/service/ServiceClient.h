#pragma once

#include "functions/CustomFunctionOrder.h"

#include <QDate>
#include <QString>

namespace kivo {

// Where the custom functions service lives and how long we wait for it. fromStore() reads the
// addresses from the user's settings (ServiceAddresses); tests fill the fields themselves.
struct ServiceEndpoints
{
    QString postBase;        // B for the four posts, HTTPS, ending with '/'
    QString queryBase;       // B for the two queries, ending with '/'
    QString packageBase;     // F, the package folder, ending with '/'
    QString certificatePath; // trusted for the posts when the file exists; else the system store
    // A slow or silent service must not hold the builder: every exchange gives up after these.
    int connectSeconds = 10;
    int totalSeconds = 30;
    int packageSeconds = 120; // a package may be large
    // All package downloads of one synchronisation together: a package folder that answers
    // slowly must not keep the user waiting once per function.
    int syncPackageSeconds = 60;

    static ServiceEndpoints fromStore();
};

// The requests the builder makes to the custom functions service. Every call builds its own
// connection; nothing is shared between calls, so a client may be used from a worker thread
// (one call at a time per client object).
//
// Posts: form fields in their fixed order, UTF-8 percent-encoded, user agent kUserAgent, HTTPS
// only with the peer verified (an http:// post base is refused). A post fails (raises
// CustomFunctionServiceError) when the connection fails or the final answer is not 2xx; the
// order and upload posts do not follow redirects, so a redirect counts as a failure there.
class CustomFunctionClient
{
public:
    static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; Kivo Software Builder)";
    static constexpr const char* kSnapshotFileName = "cfpf.kivo";
    static constexpr const char* kSnapshotContentType = "application/kivofile";
    static constexpr const char* kPackageSuffix = ".bpl";

    CustomFunctionClient(ServiceEndpoints endpoints, QString accountKey);

    // newcf.php: key, name, description, maxtime, guid, alert ("true"/"false").
    void postOrder(const TCustomFunctionOrder& order) const;
    // uploadfile.php, multipart: text field "guid", file field "file" named "cfpf.kivo" of type
    // "application/kivofile" with the bytes of snapshotPath.
    void uploadProject(const QString& guid, const QString& snapshotPath) const;
    // updatecf.php: key, field=maxtime, value, guid. Follows redirects.
    void postTimeLimit(const QString& guid, int hours) const;
    // newmsg.php: key, title, message, date ("yyyy-MM-dd"), guid. Follows redirects.
    void postMessage(const QString& title, const QString& message, const QDate& date,
                     const QString& guid) const;

    // timestamp.php?key=..&r=.. and getcfs.php?key=..&r=.. through the text download (lines
    // joined without separators). Empty when the query fails.
    QString queryTimeStamp() const;
    QString queryList() const;
    // F + guid + ".bpl" into destinationPath (an existing file is deleted first). False on any
    // failure, and then no file is left.
    // totalSeconds above 0 limits this download further than packageSeconds.
    bool downloadPackage(const QString& guid, const QString& destinationPath,
                         int totalSeconds = 0) const;

    // The addresses the queries use, with the given cache breaker (tests check them).
    QString timeStampAddress(int cacheBreaker) const;
    QString listAddress(int cacheBreaker) const;
    // A fresh cache breaker: 0 .. 9 999 999.
    static int cacheBreaker();

    const ServiceEndpoints& endpoints() const { return m_endpoints; }
    const QString& accountKey() const { return m_accountKey; }

private:
    ServiceEndpoints m_endpoints;
    QString m_accountKey;
};

// Whether an identifier is safe to use as a file and folder name and in an address: the digits
// and dashes we draw, or letters, digits, '-' and '_' from elsewhere; never empty.
bool isSafeGuid(const QString& guid);

// Temp folder + guid + ".bpl": where a function's package is downloaded to.
QString packagePath(const QString& guid);

} // namespace kivo
