/*
 * Puts the commands that run, stop and save the finished program into the main window's Program
 * and File menus and its status bar, and drives a RunController for runs and a deployer for saves.
 * Before a run or a save, the working copy of the item being edited is committed and the Problems
 * panel is refreshed; the user is asked whether to go on only when it counts errors. The
 * constructor's order matters: actions exist before the status bar buttons use them, and the
 * settings commands exist before the Problems panel is added to their View menu. The lifecycle's
 * settings hooks and program-saved flag tie these commands to the project being read and written.
 */
#include "app/ui/ProgramCommands.h"

#include "app/ui/ProjectLifecycle.h"
#include "builder/ui/DeployDialog.h"
#include "builder/ui/ProblemsPanel.h"
#include "builder/ui/RunLogPanel.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "reporting/Guard.h"
#include "settings/ui/ProgramSettingsCommands.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace kivo {

namespace {

// Both the progress bar's maximum and the only value that turns its chunk lime.
constexpr int kFinishedPercent = 100;
constexpr int kProgressWidth = 160;

// For example, 100 gives lime, while 0 or 99 gives grey.
QString progressStyle(int percent)
{
    // Lime once the build is complete, grey while it is under way.
    return percent == kFinishedPercent
               ? QStringLiteral("QProgressBar::chunk { background: lime; }")
               : QStringLiteral("QProgressBar::chunk { background: grey; }");
}

} // namespace

ProgramCommands::ProgramCommands(BuilderWindow& window, TProject& project, TDesignerState& state,
                                 ProjectLifecycle& lifecycle, QObject* parent)
    : QObject(parent), m_window(window), m_project(project), m_state(state), m_lifecycle(lifecycle)
{
    setObjectName(QStringLiteral("ProgramCommands"));
    // Both the run and the deploy write the project as the user sees it, including the item
    // whose properties are being edited right now.
    m_deployer.setBeforeDeploy([this] { commitWorkingCopy(); });
    // The default failure report is a warning box; connectRun calls it only while it is set, so a
    // caller can replace or empty it.
    showRunFailed = [this](const QString& message) {
        QMessageBox::warning(&m_window, QString::fromLatin1(kMessageCaption), message,
                             QMessageBox::Ok | QMessageBox::Cancel);
    };
    // buildMenus must come first: buildStatusBar gives its tool buttons m_runAction and
    // m_stopAction as default actions, and connectRun and updateRunCommands enable them.
    buildMenus();
    buildStatusBar();
    connectRun();
    RunLogPanel::attach(m_window, m_project, m_run);
    // Sets the run action from the controller's current state before any stateChanged signal
    // arrives.
    updateRunCommands();
    // The settings dialogs hold the tray, timer and splash settings while the user works: they
    // go into every project written and come back from every project read.
    m_settings = new ProgramSettingsCommands(
        window, project, state, [this] { runProgram(); }, this);
    // The lifecycle calls these hooks with the project being written, or after a project is read;
    // the newProject flag is passed on unchanged.
    lifecycle.gatherEditorSettings = [this](TProject& target) { m_settings->gather(target); };
    lifecycle.refreshEditorSettings = [this](bool newProject) { m_settings->refresh(newProject); };
    // This comes last because it adds the Problems dock's toggle to m_settings' View menu.
    attachProblems();
}

void ProgramCommands::attachProblems()
{
    // Cancel is the default button, so Enter or Escape does not go on; only a click on the
    // "<command> Anyway" button returns true. For example, the command "Run" gives a "Run Anyway"
    // button.
    askGoOnWithProblems = [this](const ProblemCounts& counts, const QString& command) {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kMessageCaption),
                        QStringLiteral("The project has %1 (see the Problems list): the program "
                                       "will fail where they are.\n\n%2 anyway?")
                            .arg(problemCountsText(counts), command),
                        QMessageBox::NoButton, &m_window);
        QPushButton* goOn =
            box.addButton(command + QStringLiteral(" Anyway"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == goOn;
    };
    // Every source of project change below only schedules a refresh; goOnDespiteProblems forces an
    // immediate one.
    m_problems = ProblemsPanel::attach(m_window, m_project, m_state);
    connect(&m_lifecycle, &ProjectLifecycle::projectChanged, m_problems,
            &ProblemsPanel::scheduleRefresh);
    connect(&m_lifecycle, &ProjectLifecycle::projectReplaced, m_problems,
            &ProblemsPanel::scheduleRefresh);
    // Selecting another item writes the working copy back; a window opened shows its items.
    connect(m_window.surface(), &DesignSurface::propertiesChanged, m_problems,
            &ProblemsPanel::scheduleRefresh);
    connect(&m_window, &BuilderWindow::windowOpened, m_problems, &ProblemsPanel::scheduleRefresh);
    connect(m_problems, &ProblemsPanel::problemChosen, this,
            [this](const ProjectProblem& problem) { goToProblem(problem); });
    if (QMenu* view = m_settings->viewMenu())
        view->addAction(ProblemsPanel::dockOf(m_problems)->toggleViewAction());
    // Lists the problems of the project that is already open, before any change signal arrives.
    m_problems->scheduleRefresh();
}

bool ProgramCommands::goOnDespiteProblems(const QString& command)
{
    // An immediate refresh, so the counts include the working copy that the caller has just
    // committed.
    m_problems->refreshNow();
    const ProblemCounts counts = m_problems->counts();
    // Only errors stop the command; without an asker the command always goes on.
    if (counts.errors == 0 || !askGoOnWithProblems)
        return true;
    // DialogOpen is true while the question is shown and goes back to its earlier value on every
    // exit, including an exception, so an already open dialog keeps it true.
    const bool dialogWasOpen = m_state.DialogOpen;
    m_state.DialogOpen = true;
    const auto restore = qScopeGuard([&] { m_state.DialogOpen = dialogWasOpen; });
    return askGoOnWithProblems(counts, command);
}

void ProgramCommands::goToProblem(const ProjectProblem& problem)
{
    guarded(kGoToProblemCallSite, [&] {
        const ProblemPlace& place = problem.place;
        // A place in a window shows the design view and opens that window only when it is not the
        // current one; a negative window index falls through to the program-level items below.
        if (place.windowIndex >= 0 && place.windowIndex <= m_project.WindowCount()) {
            m_window.showView(QString::fromLatin1(BuilderWindow::kDesignView));
            if (m_state.CurrentWindow != place.windowIndex)
                m_window.openWindow(place.windowIndex);
            const TWindow& window = m_project.ArrWindows[size_t(place.windowIndex)];
            // An item index out of range leaves the window shown with nothing selected.
            if (place.itemIndex < 0 || place.itemIndex > window.ItemsCount()) {
                m_window.surface()->ClearSelection();
                return;
            }
            m_window.surface()->SelectByIndex(place.itemIndex);
            // A non-negative action index then opens the function manager at that action.
            if (place.actionIndex >= 0)
                m_window.manageFunctions(place.actionIndex);
            return;
        }
        // Program-level places open the matching settings dialog; a program item with an action
        // goes to the program's functions, one without goes to the splash settings, and any other
        // type does nothing.
        switch (place.programItemType) {
        case kItemTray:
            m_settings->editTray();
            break;
        case kItemTimer:
            m_settings->editTimer();
            break;
        case kItemProgram:
            if (place.actionIndex >= 0)
                m_settings->editProgramFunctions();
            else
                m_settings->editSplash();
            break;
        default:
            break;
        }
    });
}

void ProgramCommands::buildMenus()
{
    m_runAction = new QAction(QString::fromLatin1(kRunText), this);
    m_runAction->setShortcut(QKeySequence(Qt::Key_F9));
    m_stopAction = new QAction(QString::fromLatin1(RunController::kStopHint), this);
    m_stopAction->setEnabled(false);
    // The status bar has little room: its buttons show short texts, the hint says the rest.
    m_runAction->setIconText(QStringLiteral("Run"));
    m_runAction->setToolTip(QString::fromLatin1(kRunText));
    m_stopAction->setIconText(QStringLiteral("Stop"));
    m_stopAction->setToolTip(QString::fromLatin1(RunController::kStopHint));
    m_runAction->setIcon(m_window.style()->standardIcon(QStyle::SP_MediaPlay));
    m_stopAction->setIcon(m_window.style()->standardIcon(QStyle::SP_MediaStop));
    m_saveProgramAction = new QAction(QString::fromLatin1(kSaveProgramText), this);
    m_saveProgramAsAction = new QAction(QString::fromLatin1(kSaveProgramAsText), this);

    // Running comes first in the main window's Program menu, above its window commands.
    m_programMenu = m_window.programMenu();
    // Run and Stop go before the menu's first action, with a separator; on an empty menu they are
    // appended and no separator is added.
    QAction* firstWindowCommand =
        m_programMenu->actions().isEmpty() ? nullptr : m_programMenu->actions().first();
    m_programMenu->insertActions(firstWindowCommand, {m_runAction, m_stopAction});
    if (firstWindowCommand != nullptr)
        m_programMenu->insertSeparator(firstWindowCommand);

    // Saving the finished program belongs with saving the project, in the File menu right
    // after "Save Project As...".
    QMenu* file = m_window.fileMenu();
    const QList<QAction*> fileActions = file->actions();
    // When "Save Project As..." is missing or is the last action, before is null and the two save
    // commands are appended to the end of the menu.
    const qsizetype saveAs =
        fileActions.indexOf(m_window.command(BuilderWindow::Command::SaveProjectAs));
    QAction* before =
        saveAs >= 0 && saveAs + 1 < fileActions.size() ? fileActions.at(saveAs + 1) : nullptr;
    file->insertActions(before, {m_saveProgramAction, m_saveProgramAsAction});

    connect(m_runAction, &QAction::triggered, this, [this] { runProgram(); });
    connect(m_stopAction, &QAction::triggered, this, [this] { stopProgram(); });
    connect(m_saveProgramAction, &QAction::triggered, this, [this] { saveProgram(); });
    connect(m_saveProgramAsAction, &QAction::triggered, this, [this] { saveProgramAs(); });
}

void ProgramCommands::buildStatusBar()
{
    QStatusBar* bar = m_window.statusBar();

    // The label and bar stay hidden until the controller emits buildingShown.
    m_buildingLabel = new QLabel(QString::fromLatin1(RunController::kBuildingText), bar);
    m_buildingLabel->setObjectName(QStringLiteral("BuildingLabel"));
    m_progressBar = new QProgressBar(bar);
    m_progressBar->setObjectName(QStringLiteral("BuildProgress"));
    m_progressBar->setRange(0, kFinishedPercent);
    m_progressBar->setFixedWidth(kProgressWidth);
    m_progressBar->setTextVisible(false);
    m_buildingLabel->hide();
    m_progressBar->hide();

    m_runButton = new QToolButton(bar);
    m_runButton->setObjectName(QStringLiteral("RunButton"));
    m_runButton->setDefaultAction(m_runAction);
    m_runButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_stopButton = new QToolButton(bar);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setDefaultAction(m_stopAction);
    m_stopButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    bar->addPermanentWidget(m_buildingLabel);
    bar->addPermanentWidget(m_progressBar);
    bar->addPermanentWidget(m_runButton);
    bar->addPermanentWidget(m_stopButton);
    // Starts the bar at 0 with the grey style.
    setProgress(0);
}

void ProgramCommands::connectRun()
{
    // Stop is enabled only by this signal; updateRunCommands governs Run alone.
    connect(&m_run, &RunController::stopActiveChanged, this, [this](bool active) {
        guarded(kRunSignalCallSite, [&] { m_stopAction->setEnabled(active); });
    });
    connect(&m_run, &RunController::buildingShown, this, [this](bool shown) {
        guarded(kRunSignalCallSite, [&] {
            m_buildingLabel->setVisible(shown);
            m_progressBar->setVisible(shown);
        });
    });
    connect(&m_run, &RunController::progressChanged, this,
            [this](int percent) { guarded(kRunSignalCallSite, [&] { setProgress(percent); }); });
    // The builder is minimised while the program runs, and the lifecycle brings it back when the
    // run finishes.
    connect(&m_run, &RunController::programStarted, this, [this](const QString&) {
        guarded(kRunSignalCallSite, [&] { m_window.showMinimized(); });
    });
    connect(&m_run, &RunController::runFailed, this, [this](const QString& message) {
        guarded(kRunSignalCallSite, [&] {
            if (showRunFailed)
                showRunFailed(message);
        });
    });
    connect(&m_run, &RunController::finished, this,
            [this] { guarded(kRunSignalCallSite, [&] { m_lifecycle.bringToFront(); }); });
    connect(&m_run, &RunController::stateChanged, this, [this](RunController::State) {
        guarded(kRunSignalCallSite, [&] { updateRunCommands(); });
    });
}

// Only an item whose properties are open in the editor has a working copy to write back.
void ProgramCommands::commitWorkingCopy()
{
    if (m_state.ItemBeingEdited)
        m_window.surface()->commitWorkingCopy();
}

void ProgramCommands::setProgress(int percent)
{
    m_progressBar->setValue(percent);
    m_progressBar->setStyleSheet(progressStyle(percent));
    // Draws the new value at once instead of waiting for the next paint event.
    m_progressBar->repaint();
}

void ProgramCommands::updateRunCommands()
{
    // One program at a time: while a run builds or is watched, only the stop button acts.
    m_runAction->setEnabled(m_run.state() == RunController::State::Idle);
}

void ProgramCommands::runProgram()
{
    guarded(RunController::kRunCallSite, [&] {
        // This also covers callers that bypass the disabled action, such as the settings commands'
        // run callback.
        if (m_run.state() != RunController::State::Idle)
            return;
        // Commits first, so the problem check and the run both see the user's latest edits.
        commitWorkingCopy();
        if (!goOnDespiteProblems(QString::fromLatin1(kRunText)))
            return;
        m_run.run(m_project);
    });
}

void ProgramCommands::stopProgram()
{
    guarded(RunController::kStopCallSite, [&] { m_run.stop(); });
}

void ProgramCommands::saveProgram()
{
    guarded(kSaveProgramCallSite, [&] {
        commitWorkingCopy();
        if (!goOnDespiteProblems(QString::fromLatin1(kSaveProgramText)))
            return;
        // The lifecycle keeps the project's program saved flag, which new and open project
        // clear; the deployer decides between the dialog and the repeated deploy by its own
        // copy, so that copy follows the lifecycle's before and after every deploy.
        if (!m_lifecycle.programSaved())
            m_deployer.clearProgramSaved();
        // The deployer receives the project's path and the lifecycle's flag; after a new project,
        // the flag is false, so the deployer's own flag was cleared just above.
        m_deployer.useProject(m_lifecycle.projectPath(), m_lifecycle.programSaved());
        m_deployer.setProjectKey(m_state.ProjectPath);
        DeployDialog::saveProgram(m_deployer, m_project, &m_window);
        // The deployer's flag is copied back whatever the dialog's outcome, so the two never
        // disagree before the next save.
        m_lifecycle.setProgramSaved(m_deployer.programSaved());
    });
}

void ProgramCommands::saveProgramAs()
{
    guarded(kSaveProgramAsCallSite, [&] {
        commitWorkingCopy();
        if (!goOnDespiteProblems(QString::fromLatin1(kSaveProgramText)))
            return;
        if (!m_lifecycle.programSaved())
            m_deployer.clearProgramSaved();
        m_deployer.useProject(m_lifecycle.projectPath(), m_lifecycle.programSaved());
        m_deployer.setProjectKey(m_state.ProjectPath);
        // The same sequence as saveProgram; only the dialog that is opened differs.
        DeployDialog::saveProgramAs(m_deployer, m_project, &m_window);
        m_lifecycle.setProgramSaved(m_deployer.programSaved());
    });
}

} // namespace kivo
