/*
 * Decides where each Help menu entry leads. helpTarget first checks whether the user's store names
 * a help server; if it does, every page becomes the web base plus the name from helpPageName.
 * Without a server, pages that have a shipped counterpart (localHelpPageName) open from the data
 * folder's help directory if that file exists, and the others get a message instead of an address.
 * The returned HelpTarget has either its url or its problem filled.
 */
#include "reporting/HelpPages.h"

#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ServiceAddresses.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

const char* helpPageName(HelpPage page)
{
    switch (page) {
    case HelpPage::Contents:
        return "docs";
    case HelpPage::OnlineHelp:
        return "help";
    case HelpPage::Faqs:
        return "faqs";
    case HelpPage::Templates:
        return "programs";
    case HelpPage::Updates:
        return "updates";
    // Home uses the empty name, so helpPageUrl gives the web base itself unchanged.
    case HelpPage::Home:
        break;
    }
    return "";
}

QUrl helpPageUrl(HelpPage page)
{
    // The base is read each time so that a changed setting takes effect without a restart.
    return QUrl(ServiceAddresses::webBase() + QLatin1String(helpPageName(page)));
}

bool helpServerConfigured()
{
    // Reads the raw stored value rather than webBase(), which falls back to a default and would
    // always look configured; a value of only whitespace counts as unset.
    return !UserStore()
                .value(QString::fromLatin1(ServiceAddresses::kWebBaseKey))
                .toString()
                .trimmed()
                .isEmpty();
}

QString localHelpPageName(HelpPage page)
{
    switch (page) {
    // Contents and OnlineHelp share the same shipped index page.
    case HelpPage::Contents:
    case HelpPage::OnlineHelp:
        return QStringLiteral("index.html");
    case HelpPage::Faqs:
        return QStringLiteral("faq.html");
    case HelpPage::Templates:
    case HelpPage::Updates:
    case HelpPage::Home:
        break;
    }
    return {};
}

QString onlinePageMessage(HelpPage page, const QString& entryCaption)
{
    QString does;
    switch (page) {
    case HelpPage::Updates:
        does = QStringLiteral("asks your help server whether a newer Kivo Software Builder is out");
        break;
    case HelpPage::Templates:
        does = QStringLiteral("opens your help server's list of template programs");
        break;
    // Covers Home and any other page; through helpTarget only pages without a shipped file reach
    // this message.
    default:
        does = QStringLiteral("opens the home page of your help server");
        break;
    }
    // Example: caption "Check for Updates" for Updates gives "Check for Updates" asks your help
    // server whether a newer ... is out; to use it, set the server's address as Service/WebBase in
    // the store's path.
    return QStringLiteral("\"%1\" %2; to use it, set the server's address as %3 in %4.")
        .arg(entryCaption, does, QString::fromLatin1(ServiceAddresses::kWebBaseKey),
             QDir::toNativeSeparators(UserStore::defaultPath()));
}

HelpTarget helpTarget(HelpPage page, const QString& entryCaption)
{
    // A configured server wins even for pages that also exist locally.
    if (helpServerConfigured())
        return {helpPageUrl(page), {}};
    const QString local = localHelpPageName(page);
    if (local.isEmpty())
        return {{}, onlinePageMessage(page, entryCaption)};
    const QString path = Folders::dataFile(QStringLiteral("help/") + local);
    // isFile also rejects a directory of that name, which is then reported as missing.
    if (!QFileInfo(path).isFile()) {
        return {{},
                QStringLiteral("The help that comes with the builder is missing: \"%1\" was not "
                               "found. Reinstalling the builder brings it back.")
                    .arg(QDir::toNativeSeparators(path))};
    }
    return {QUrl::fromLocalFile(path), {}};
}

QString helpPageFailedMessage(const QUrl& url)
{
    return QStringLiteral("The page \"%1\" could not be opened: no web browser or viewer for it "
                          "was found on this computer.")
        .arg(url.toDisplayString());
}

} // namespace kivo
