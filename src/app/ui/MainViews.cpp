#include "app/ui/MainViews.h"

#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "app/ui/StartPageWidget.h"
#include "database/ui/DataViews.h"
#include "database/ui/DatabaseWizard.h"
#include "database/ui/DesignerTextWidth.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/SideButtonIcons.h"
#include "reporting/Guard.h"
#include "reporting/ui/FeedBackF.h"
#include "service/WorkroomCustomFunctions.h"
#include "service/ui/ServiceDoor.h"
#include "service/ui/WorkroomView.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kViewShownCallSite = 5180;
constexpr int kFeedbackSentCallSite = 5181;
constexpr int kDataViewsCallSite = 5182;
constexpr int kCardMargin = 32;
constexpr int kStartPageWidth = 960;
constexpr int kCardRadius = 10;
// Room around a tab's caption for the button's frame and a little air.
constexpr int kTabPadding = 28;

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

// The workroom lives in the Functions view: its badge on the side button, "Update Now" bringing
// the view to front, and the Functions dialogs of this window ordering through the same records.
void wireWorkroom(BuilderWindow& window, WorkroomView& workroom,
                  WorkroomCustomFunctions& customFunctions)
{
    const QString functions = QString::fromLatin1(MainViews::kFunctions);
    workroom.badgeChanged = [&window, functions](int count) {
        window.setSideBadge(functions, count);
    };
    workroom.isOnScreen = [&window, &workroom, functions] {
        return window.currentView() == functions && workroom.isVisible();
    };
    workroom.bringToScreen = [&window, functions] { window.showView(functions); };
    window.setSideBadge(functions, customFunctions.currentCount());
    attachCustomFunctionService(
        &window, std::make_unique<BusyCustomFunctionService>(customFunctions, &window));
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

MainViews addMainViews(BuilderWindow& window, ProjectLifecycle& lifecycle,
                       WorkroomCustomFunctions& customFunctions)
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

    views.functions = new WorkroomView(customFunctions, &window);
    window.addView(functions, sideButtonIcon(functions), views.functions);
    wireWorkroom(window, *views.functions, customFunctions);
    // Whatever the answer to the save prompt, the records go back to the user's store: a
    // cancelled close loses nothing by it, and one that goes on must not lose them.
    lifecycle.onCloseRequest = [&customFunctions] { customFunctions.save(); };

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

namespace {

// Puts the design view's toolbox, surface and properties into a page of their own, below the
// data application tabs and beside the data overview, which takes the same room.
QStackedWidget* stackDesignPage(BuilderWindow& window, DataAppTabs*& tabs, QWidget*& content)
{
    QWidget* design = window.view(QString::fromLatin1(BuilderWindow::kDesignView));
    auto* row = qobject_cast<QBoxLayout*>(design->layout());
    content = new QWidget(design);
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    while (row->count() > 0) {
        QLayoutItem* item = row->takeAt(0);
        if (QWidget* widget = item->widget())
            contentRow->addWidget(widget, widget == window.viewport() ? 1 : 0);
        delete item;
    }
    row->setDirection(QBoxLayout::TopToBottom);
    tabs = new DataAppTabs(design);
    row->addWidget(tabs);
    auto* area = new QStackedWidget(design);
    area->addWidget(content);
    row->addWidget(area, 1);
    return area;
}

} // namespace

DataViews* addDataViews(BuilderWindow& window, ProjectLifecycle& lifecycle, TProject& project,
                        TDesignerState& state)
{
    DataAppTabs* tabs = nullptr;
    QWidget* content = nullptr;
    QStackedWidget* area = stackDesignPage(window, tabs, content);
    auto* data = new DataViews(project, state, area, content, tabs, &window);
    data->openWindow = [&window](int index) { window.openWindow(index); };
    data->beforeChange = [&window] { window.surface()->ClearSelection(); };
    data->redisplayWindow = [&window] {
        DesignSurface* surface = window.surface();
        surface->ClearSelection();
        surface->removeAllControls();
        surface->renderCurrentWindow();
        surface->update();
    };
    data->takeUndoSnapshot = [&window] {
        if (window.surface()->takeUndoSnapshot)
            window.surface()->takeUndoSnapshot();
    };
    data->changed = [&window] {
        if (window.surface()->markChanged)
            window.surface()->markChanged();
    };
    // Labels are as wide as their caption in the font the designer draws them with.
    data->textWidth = &designerTextWidth;
    QObject::connect(&window, &BuilderWindow::windowOpened, data, [data](int index) {
        guarded(kDataViewsCallSite, [&] { data->windowOpened(index); });
    });
    QObject::connect(&lifecycle, &ProjectLifecycle::projectReplaced, data, [data, &project] {
        guarded(kDataViewsCallSite, [&] {
            data->followProject();
            if (project.Type == TProject::kDataApplication)
                data->showOverview(DataOverview::List::Tables);
        });
    });
    lifecycle.dialogs().showDataWizard = [&window, &lifecycle, data] {
        DatabaseWizard wizard(&window);
        if (wizard.exec() != QDialog::Accepted)
            return;
        const TWizardAnswers answers = wizard.answers();
        // The wizard makes a new project; whatever was open was saved or let go before the
        // application type was asked.
        lifecycle.newBlankProject();
        data->finishWizard(answers);
    };
    return data;
}

} // namespace kivo
