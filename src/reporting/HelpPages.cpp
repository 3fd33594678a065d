#include "reporting/HelpPages.h"

#include "reporting/ServiceAddresses.h"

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

} // namespace kivo
