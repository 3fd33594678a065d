#include "reporting/ui/HelpMenu.h"

#include "reporting/HelpPages.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>

#include <utility>

namespace kivo {

namespace {

void addPageAction(QMenu& menu, const QString& text, HelpPage page, const UrlOpener& opener)
{
    QAction* action = menu.addAction(text);
    QObject::connect(action, &QAction::triggered, action,
                     [opener, page] { opener(helpPageUrl(page)); });
    if (page == HelpPage::Contents)
        action->setShortcut(QKeySequence::HelpContents);
}

} // namespace

void fillHelpMenu(QMenu& menu, std::function<void()> showAbout, UrlOpener opener)
{
    if (!opener)
        opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    addPageAction(menu, QStringLiteral("Help Contents"), HelpPage::Contents, opener);
    addPageAction(menu, QStringLiteral("Online Help"), HelpPage::OnlineHelp, opener);
    addPageAction(menu, QStringLiteral("Kivo FAQs"), HelpPage::Faqs, opener);
    menu.addSeparator();
    addPageAction(menu, QStringLiteral("Templates"), HelpPage::Templates, opener);
    addPageAction(menu, QStringLiteral("Check for Updates"), HelpPage::Updates, opener);
    menu.addSeparator();
    addPageAction(menu, QStringLiteral("Kivo Online"), HelpPage::Home, opener);

    QAction* about = menu.addAction(QStringLiteral("About Kivo"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, about, [showAbout = std::move(showAbout)] {
        if (showAbout)
            showAbout();
    });
}

} // namespace kivo
