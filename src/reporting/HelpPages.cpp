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
    return !UserStore()
                .value(QString::fromLatin1(ServiceAddresses::kWebBaseKey))
                .toString()
                .trimmed()
                .isEmpty();
}

QString localHelpPageName(HelpPage page)
{
    switch (page) {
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

HelpTarget helpTarget(HelpPage page, const QString& entryCaption)
{
    if (helpServerConfigured())
        return {helpPageUrl(page), {}};
    const QString local = localHelpPageName(page);
    if (local.isEmpty()) {
        return {{},
                QStringLiteral("No help server is configured, so \"%1\" has nothing to open.\n\n"
                               "To use a server, set its address as %2 in %3.")
                    .arg(entryCaption, QString::fromLatin1(ServiceAddresses::kWebBaseKey),
                         QDir::toNativeSeparators(UserStore::defaultPath()))};
    }
    const QString path = Folders::dataFile(QStringLiteral("help/") + local);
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
