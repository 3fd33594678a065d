/*
 * Builds the entries of the main window's Help menu and sends each page entry through
 * openHelpPage, which asks helpTarget for either an address or a problem text, then hands the
 * address to an opener or the problem to a teller. fillHelpMenu swaps in a default opener and
 * teller when it is given empty ones, so the lambdas it stores can always call them. Each action
 * is the context of its own connection, so the connection ends when the action is deleted.
 */
#include "reporting/ui/HelpMenu.h"

#include "reporting/ui/HelpWindow.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <utility>

namespace kivo {

namespace {

void addPageAction(QMenu& menu, const QString& text, HelpPage page, const UrlOpener& opener,
                   const HelpProblemTeller& tell)
{
    QAction* action = menu.addAction(text);
    // The lambda holds its own copies of opener, tell, page and text, so it keeps working after
    // fillHelpMenu has returned.
    QObject::connect(action, &QAction::triggered, action,
                     [opener, tell, page, text] { openHelpPage(page, text, opener, tell); });
}

} // namespace

void openHelpPage(HelpPage page, const QString& entryCaption, const UrlOpener& opener,
                  const HelpProblemTeller& tell)
{
    const HelpTarget target = helpTarget(page, entryCaption);
    // A non-empty problem means there is no address to open, so the user is told why and nothing
    // is opened.
    if (!target.problem.isEmpty()) {
        tell(target.problem);
        return;
    }
    // An opener that returns false gets the address named in the message, so an entry never fails
    // silently.
    if (!opener(target.url))
        tell(helpPageFailedMessage(target.url));
}

void showHelpProblem(QWidget* parent, const QString& message)
{
    QMessageBox::information(parent, QStringLiteral("Kivo Help"), message);
}

void fillHelpMenu(QMenu& menu, std::function<void()> showAbout, UrlOpener opener,
                  HelpProblemTeller tell, std::function<void()> showTemplates)
{
    if (!opener)
        opener = openUrlInBuilder;
    if (!tell)
        tell = [&menu](const QString& message) {
            showHelpProblem(menu.parentWidget() ? menu.parentWidget()->window() : nullptr, message);
        };

    addPageAction(menu, QStringLiteral("Help Contents"), HelpPage::Contents, opener, tell);
    addPageAction(menu, QStringLiteral("Online Help"), HelpPage::OnlineHelp, opener, tell);
    addPageAction(menu, QStringLiteral("Kivo FAQs"), HelpPage::Faqs, opener, tell);
    menu.addSeparator();
    // With showTemplates the entry never reaches openHelpPage, so the opener and the teller play
    // no part in it.
    if (showTemplates) {
        QAction* templates = menu.addAction(QStringLiteral("Templates"));
        QObject::connect(templates, &QAction::triggered, templates,
                         [showTemplates = std::move(showTemplates)] { showTemplates(); });
    } else {
        addPageAction(menu, QStringLiteral("Templates"), HelpPage::Templates, opener, tell);
    }
    addPageAction(menu, QStringLiteral("Check for Updates"), HelpPage::Updates, opener, tell);
    menu.addSeparator();
    addPageAction(menu, QStringLiteral("Kivo Online"), HelpPage::Home, opener, tell);

    QAction* about = menu.addAction(QStringLiteral("About Kivo"));
    // AboutRole lets Qt move the entry into the application menu on macOS.
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, about, [showAbout = std::move(showAbout)] {
        // An empty showAbout leaves the entry in the menu, doing nothing when chosen.
        if (showAbout)
            showAbout();
    });
}

} // namespace kivo
