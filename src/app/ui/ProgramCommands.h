#pragma once

#include "builder/Deploy.h"
#include "builder/RunController.h"
#include "functions/ProjectProblems.h"
#include "model/GlobalValuesU.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace kivo {

class BuilderWindow;
class ProblemsPanel;
class ProgramSettingsCommands;
class ProjectLifecycle;

// "Run Program", the stop button, "Save Program" and "Save Program As" in the main window.
// The run and the deploy themselves belong to the builder; this connects them to the menus,
// the status bar and the window: the builder gets out of the way while the program runs and
// comes back when it ends.
class ProgramCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kRunText = "Run Program";
    static constexpr const char* kSaveProgramText = "Save Program";
    static constexpr const char* kSaveProgramAsText = "Save Program As";
    static constexpr const char* kMessageCaption = "Kivo";
    static constexpr int kSaveProgramCallSite = 5160;
    static constexpr int kSaveProgramAsCallSite = 5161;
    static constexpr int kRunSignalCallSite = 5162;
    static constexpr int kGoToProblemCallSite = 5163;

    ProgramCommands(BuilderWindow& window, TProject& project, TDesignerState& state,
                    ProjectLifecycle& lifecycle, QObject* parent = nullptr);

    QMenu* programMenu() const { return m_programMenu; }
    QAction* runAction() const { return m_runAction; }
    QAction* stopAction() const { return m_stopAction; }
    QAction* saveProgramAction() const { return m_saveProgramAction; }
    QAction* saveProgramAsAction() const { return m_saveProgramAsAction; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* buildingLabel() const { return m_buildingLabel; }
    QToolButton* runButton() const { return m_runButton; }
    QToolButton* stopButton() const { return m_stopButton; }

    RunController& runController() { return m_run; }
    // The program settings dialogs and their Program and View menu commands.
    ProgramSettingsCommands& settings() { return *m_settings; }
    Deployer& deployer() { return m_deployer; }
    // The Problems list beside the Run Log, which follows the user's work.
    ProblemsPanel* problemsPanel() const { return m_problems; }

    // Run and Save Program with errors in the project: whether to go on anyway (command is
    // "Run Program", "Save Program"...). The real question unless a test puts its own answer in.
    std::function<bool(const ProblemCounts& counts, const QString& command)> askGoOnWithProblems;

    // Takes the user where a problem is fixed: its window opens in the designer with its item
    // selected, and a step's problem opens the step in its item's functions; problems of the
    // program's own items open their settings.
    void goToProblem(const ProjectProblem& problem);

    // A run that ended before the program started; the real message box unless a test puts
    // its own answer in.
    std::function<void(const QString& message)> showRunFailed;

    void runProgram();
    void stopProgram();
    void saveProgram();
    void saveProgramAs();

private:
    void buildMenus();
    void buildStatusBar();
    void connectRun();
    void commitWorkingCopy();
    void attachProblems();
    // Looks at the project once more; false when it has errors and the user chose not to go on.
    bool goOnDespiteProblems(const QString& command);
    void setProgress(int percent);
    void updateRunCommands();

    BuilderWindow& m_window;
    TProject& m_project;
    TDesignerState& m_state;
    ProjectLifecycle& m_lifecycle;
    RunController m_run;
    Deployer m_deployer;

    QMenu* m_programMenu = nullptr;
    QAction* m_runAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_saveProgramAction = nullptr;
    QAction* m_saveProgramAsAction = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_buildingLabel = nullptr;
    QToolButton* m_runButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    ProgramSettingsCommands* m_settings = nullptr;
    ProblemsPanel* m_problems = nullptr;
};

} // namespace kivo
