#pragma once

#include <QString>
#include <QUrl>

#include <array>

namespace kivo {

// The web pages the Help menu opens, all under the web base address W.
enum class HelpPage {
    Contents,
    OnlineHelp,
    Faqs,
    Templates,
    Updates,
    Home,
};

inline constexpr std::array<HelpPage, 6> kHelpPages = {
    HelpPage::Contents,  HelpPage::OnlineHelp, HelpPage::Faqs,
    HelpPage::Templates, HelpPage::Updates,    HelpPage::Home,
};

// The page's name below W: "docs", "help", "faqs", "programs", "updates", "" for the home page.
const char* helpPageName(HelpPage page);
// W + the page's name, W as configured at the moment of asking.
QUrl helpPageUrl(HelpPage page);

// Whether the user's store names a help server (Service/WebBase). Without one the builder
// opens the help pages that come with it, and the pages that exist only online say so.
bool helpServerConfigured();

// The shipped page that stands in for a page, below the data folder's "help/"; empty for
// pages that exist only online (templates, updates, the home page).
QString localHelpPageName(HelpPage page);

// What opening a page means now: an address to open, or, when there is nothing to open, the
// message that tells the user why and what to do.
struct HelpTarget
{
    QUrl url;
    QString problem;
};
HelpTarget helpTarget(HelpPage page, const QString& entryCaption);
// For a page that exists only on a help server, while none is set: in one sentence, what the
// entry would do and where to set the server.
QString onlinePageMessage(HelpPage page, const QString& entryCaption);

// The message for an address the desktop could not open.
QString helpPageFailedMessage(const QUrl& url);

} // namespace kivo
