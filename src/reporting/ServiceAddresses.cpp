/*
 * Resolves the addresses and mail account of outside services from the user's store, reading a
 * fresh UserStore on every call so that changed settings apply at once. Text values are trimmed
 * and fall back to compiled-in defaults when empty, and base addresses gain a trailing slash so
 * callers can append page names. The mail port and the certificate path have fallbacks of their
 * own.
 */
#include "reporting/ServiceAddresses.h"

#include "platform/UserStore.h"

#include <QStandardPaths>

namespace kivo {

namespace {

QString storedText(const UserStore& store, const char* key, const char* fallback)
{
    // A missing key yields an empty variant whose text is empty, so missing and blank values alike
    // take the fallback.
    const QString text = store.value(QString::fromLatin1(key)).toString().trimmed();
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Callers append page names directly ("exceptionreport.php"), so a base typed without the
// final slash must still give a valid address.
QString baseAddress(const UserStore& store, const char* key, const char* fallback)
{
    QString base = storedText(store, key, fallback);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

} // namespace

QString ServiceAddresses::reportBase()
{
    return baseAddress(UserStore(), kReportBaseKey, kDefaultReportBase);
}

QString ServiceAddresses::webBase()
{
    return baseAddress(UserStore(), kWebBaseKey, kDefaultWebBase);
}

MailSettings ServiceAddresses::mail()
{
    const UserStore store;
    MailSettings settings;
    settings.host = storedText(store, kMailHostKey, kDefaultMailHost);
    bool portOk = false;
    const int port = store.value(QString::fromLatin1(kMailPortKey)).toInt(&portOk);
    // Non-numeric text or a port outside 1 to 65535, such as "abc", "0" or "70000", falls back to
    // kDefaultMailPort.
    settings.port = portOk && port > 0 && port <= 65535 ? port : kDefaultMailPort;
    settings.supportMailbox = storedText(store, kSupportMailboxKey, kDefaultSupportMailbox);
    // User and password are taken untrimmed and without a fallback, so either may be empty.
    settings.user = store.value(QString::fromLatin1(kMailUserKey)).toString();
    settings.password = store.value(QString::fromLatin1(kMailPasswordKey)).toString();
    return settings;
}

QString ServiceAddresses::functionsPostBase()
{
    return baseAddress(UserStore(), kFunctionsPostBaseKey, kDefaultFunctionsPostBase);
}

QString ServiceAddresses::functionsQueryBase()
{
    return baseAddress(UserStore(), kFunctionsQueryBaseKey, kDefaultFunctionsQueryBase);
}

QString ServiceAddresses::functionsPackageBase()
{
    return baseAddress(UserStore(), kFunctionsPackageBaseKey, kDefaultFunctionsPackageBase);
}

QString ServiceAddresses::functionsCertificate()
{
    const QString stored =
        UserStore().value(QString::fromLatin1(kFunctionsCertificateKey)).toString().trimmed();
    if (!stored.isEmpty())
        return stored;
    // Example: with the generic data location ~/.local/share this gives
    // ~/.local/share/kivo/service/cert.pem; whether the file exists is not checked here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + QLatin1String(kDefaultFunctionsCertificateFile);
}

} // namespace kivo
