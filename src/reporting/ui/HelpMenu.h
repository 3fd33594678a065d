#pragma once

#include <QUrl>

#include <functional>

class QMenu;

namespace kivo {

// Opens a web page in the user's browser. The menu uses QDesktopServices::openUrl unless it is
// given another (tests watch which page would have opened).
using UrlOpener = std::function<void(const QUrl&)>;

// Fills the main window's Help menu: "Help Contents", "Online Help", "Kivo FAQs", separator,
// "Templates", "Check for Updates", separator, "Kivo Online", "About Kivo". The first six open
// their page under W; "About Kivo" calls showAbout, which the main window provides because
// the about box is its splash window.
void fillHelpMenu(QMenu& menu, std::function<void()> showAbout, UrlOpener opener = {});

} // namespace kivo
