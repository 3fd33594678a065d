#pragma once

#include "reporting/HelpPages.h"

#include <QUrl>

#include <functional>

class QMenu;
class QWidget;

namespace kivo {

// Opens a page; false when it could not. The menu opens the shipped help in the builder's help
// window and other addresses in the user's browser (openUrlInBuilder) unless it is given
// another opener (tests watch which page would have opened).
using UrlOpener = std::function<bool(const QUrl&)>;
// Tells the user why a page did not open. The menu shows a message box unless given another.
using HelpProblemTeller = std::function<void(const QString& message)>;

// Opens the page an entry stands for: the help server's page when one is configured, else the
// help that comes with the builder; tells the user when there is nothing to open or opening
// failed, so that an entry never does nothing.
void openHelpPage(HelpPage page, const QString& entryCaption, const UrlOpener& opener,
                  const HelpProblemTeller& tell);

// Fills the main window's Help menu: "Help Contents", "Online Help", "Kivo FAQs", separator,
// "Templates", "Check for Updates", separator, "Kivo Online", "About Kivo". F1 is not "Help
// Contents"' key: it opens the help for where the user is (ContextHelp). The first six open
// their page (openHelpPage); "About Kivo" calls showAbout, which the main window provides
// because the about box is its splash window. With showTemplates, "Templates" calls it (the
// gallery of template programs that come with the builder) instead of opening a page.
void fillHelpMenu(QMenu& menu, std::function<void()> showAbout, UrlOpener opener = {},
                  HelpProblemTeller tell = {}, std::function<void()> showTemplates = {});

// The message box of a help problem, over parent.
void showHelpProblem(QWidget* parent, const QString& message);

} // namespace kivo
