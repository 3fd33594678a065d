#pragma once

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

} // namespace kivo
