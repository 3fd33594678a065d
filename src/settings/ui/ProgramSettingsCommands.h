#pragma once

#include "model/GlobalValuesU.h"
#include "settings/ui/ProgramDetailsDialog.h"
#include "settings/ui/SettingsSupport.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace kivo {

class BuilderWindow;
class MainMenuEditor;
class SplashScreenDialog;
class SystemTraySettingsDialog;
class TimerSettingsDialog;

// The program settings dialogs of the builder (program details, main menu, tray, timer and
// splash screen), which live as long as the main window and hold the settings while the user
// works, and the Program and View menu commands that open them.
class ProgramSettingsCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMenuCallSite = 6302;

    // runProgram runs the program as "Run Program" does (for the splash screen's preview).
    ProgramSettingsCommands(BuilderWindow& window, TProject& project, TDesignerState& state,
                            std::function<void()> runProgram, QObject* parent = nullptr);
    ~ProgramSettingsCommands() override;

    // Copies the settings the dialogs hold into a project about to be written.
    void gather(TProject& project) const;
    // A project was read: the dialogs show its settings. A new project gets the dialogs'
    // defaults (a timer of 1000 ms, a splash of 4 seconds), which go into the model at once.
    void refresh(bool newProject = false);

    QMenu* viewMenu() const { return m_viewMenu; }
    QAction* action(const QString& caption) const;
    ProgramDetailsDialog& details() { return *m_details; }
    MainMenuEditor& mainMenuEditor() { return *m_menuEditor; }
    SystemTraySettingsDialog& trayDialog() { return *m_tray; }
    TimerSettingsDialog& timerDialog() { return *m_timer; }
    SplashScreenDialog& splashDialog() { return *m_splash; }
    SettingsHooks& hooks() { return m_hooks; }

    void openDetails(ProgramDetailsDialog::Focus focus);
    void editProgramFunctions();
    void editMainMenu(bool tickEnable);
    void editTray();
    void editTimer();
    void editSplash();

private:
    void wireHooks(std::function<void()> runProgram);
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& caption, std::function<void()> body);

    BuilderWindow& m_window;
    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks m_hooks;
    ProgramDetailsDialog* m_details = nullptr;
    MainMenuEditor* m_menuEditor = nullptr;
    SystemTraySettingsDialog* m_tray = nullptr;
    TimerSettingsDialog* m_timer = nullptr;
    SplashScreenDialog* m_splash = nullptr;
    QMenu* m_viewMenu = nullptr;
    std::vector<QAction*> m_actions;
};

} // namespace kivo
