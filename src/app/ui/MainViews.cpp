#include "app/ui/MainViews.h"

#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "app/ui/StartPageWidget.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/SideButtonIcons.h"
#include "reporting/Guard.h"
#include "reporting/ui/FeedBackF.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kViewShownCallSite = 5180;
constexpr int kFeedbackSentCallSite = 5181;
constexpr int kCardWidth = 560;
constexpr int kCardMargin = 32;
constexpr int kStartPageWidth = 960;
constexpr int kCardRadius = 10;
// Room around a tab's caption for the button's frame and a little air.
constexpr int kTabPadding = 28;
constexpr double kHeadingScale = 1.7;

// The custom functions workroom is not part of this version; the page says so plainly instead
// of offering buttons that would do nothing. The card matches the feedback page's, so the views
// read as one application.
QWidget* makeFunctionsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("functionsPage"));
    page->setStyleSheet(
        QStringLiteral("QFrame#functionsCard { background-color: palette(base);"
                       " border: 1px solid palette(midlight); border-radius: 10px; }"
                       "QLabel#functionsText { color: palette(text); }"));

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("functionsCard"));
    card->setFixedWidth(kCardWidth);
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);

    auto* title = new QLabel(QStringLiteral("Custom Functions"), card);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * kHeadingScale);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto* text = new QLabel(
        QStringLiteral("The workroom for custom functions comes in a later version. There you "
                       "will follow the functions you ordered for your projects and see how far "
                       "each one has come."),
        card);
    text->setObjectName(QStringLiteral("functionsText"));
    text->setWordWrap(true);
    // A wrapped label placed with an alignment gets no height for its width from the layout;
    // the card's width is fixed, so the height the text needs is known here.
    text->setMinimumHeight(text->heightForWidth(kCardWidth - 2 * kCardMargin));

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addWidget(text);

    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    return page;
}

// The start page reads best as a column of its own in the middle of a wide window, framed like
// the other views' cards.
// The Projects page's tab captions turn bold when chosen. Each tab is as wide as its bold
// caption from the start, so that choosing one moves none of the others.
void keepTabsSteady(QWidget* startPage)
{
    auto* strip = startPage->findChild<QWidget*>(QStringLiteral("StartPageTabs"));
    if (strip == nullptr)
        return;
    for (QPushButton* tab : strip->findChildren<QPushButton*>()) {
        QFont bold = tab->font();
        bold.setBold(true);
        tab->setFixedWidth(QFontMetrics(bold).horizontalAdvance(tab->text()) + kTabPadding);
    }
}

QWidget* centredCard(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("projectsPage"));
    // The same rounded, lightly shadowed card as the Functions and Feedback pages.
    page->setStyleSheet(QStringLiteral("QFrame#projectsCard { background-color: palette(base);"
                                       " border: 1px solid palette(midlight);"
                                       " border-radius: 10px; }"));
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("projectsCard"));
    card->setMaximumWidth(kStartPageWidth);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kCardRadius, kCardRadius, kCardRadius, kCardRadius);
    inner->addWidget(content);

    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    outer->addStretch(1);
    outer->addWidget(card, 100);
    outer->addStretch(1);
    return page;
}

QAction* helpMenuAction(const BuilderWindow& window, const QString& text)
{
    for (QAction* action : window.helpMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

void addSideCommands(BuilderWindow& window, ProgramCommands& program)
{
    const auto add = [&window](const QString& name, QAction* action) {
        QAbstractButton* button = window.addSideCommand(name, sideButtonIcon(name), action);
        if (action != nullptr)
            button->setToolTip(action->text());
    };
    add(QStringLiteral("Run"), program.runAction());
    add(QStringLiteral("Stop"), program.stopAction());
    // Run and Stop live in the side bar; a second pair in the status bar only made the user
    // wonder which one to use. The status bar keeps the build progress.
    for (QWidget* duplicate : {program.runButton(), program.stopButton()}) {
        if (duplicate != nullptr)
            duplicate->hide();
    }
    add(QStringLiteral("Help"), helpMenuAction(window, QStringLiteral("Online Help")));
    add(QStringLiteral("Updates"), helpMenuAction(window, QStringLiteral("Check for Updates")));
}

MainViews addMainViews(BuilderWindow& window, ProjectLifecycle& lifecycle)
{
    MainViews views;
    const QString projects = QString::fromLatin1(MainViews::kProjects);
    const QString functions = QString::fromLatin1(MainViews::kFunctions);
    const QString feedback = QString::fromLatin1(MainViews::kFeedback);
    const QString design = QString::fromLatin1(BuilderWindow::kDesignView);

    views.startPage = new StartPageWidget(lifecycle, &window);
    keepTabsSteady(views.startPage);
    views.startPage->showDesignView = [&window, design] { window.showView(design); };
    window.addView(projects, sideButtonIcon(projects), centredCard(views.startPage, &window));

    views.functions = makeFunctionsPage(&window);
    window.addView(functions, sideButtonIcon(functions), views.functions);

    views.feedback = new FeedBackF(&window);
    window.addView(feedback, sideButtonIcon(feedback), views.feedback);

    StartPageWidget* startPage = views.startPage;
    QObject::connect(&window, &BuilderWindow::viewShown, startPage,
                     [startPage, projects](const QString& name) {
                         guarded(kViewShownCallSite, [&] {
                             if (name == projects)
                                 startPage->showTab(StartPageTab::Recent);
                         });
                     });
    QObject::connect(views.feedback, &FeedBackF::sendFinished, &window, [&window, feedback] {
        guarded(kFeedbackSentCallSite, [&] { window.showView(feedback); });
    });
    return views;
}

} // namespace kivo
