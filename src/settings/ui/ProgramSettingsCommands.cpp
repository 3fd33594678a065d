/*
 * Wires the builder's program settings dialogs to its main window. The constructor starts from the
 * standard hooks and overrides most of them in wireHooks so that they act through the design
 * surface, properties area and viewport. It then creates the five dialogs on that shared hooks
 * object and connects the details dialog's buttons, the window's field callbacks and the menus.
 * Every menu command runs under guarded with one call site. gather and refresh move settings
 * between a project and the tray, timer and splash dialogs, while the details dialog writes
 * straight into the model.
 */
#include "settings/ui/ProgramSettingsCommands.h"

#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/panels/PanelServices.h"
#include "reporting/Guard.h"
#include "settings/ProgramSettingsRules.h"
#include "settings/ui/MainMenuUnit.h"
#include "settings/ui/SplashScreenDialog.h"
#include "settings/ui/SystemTrayDialogs.h"
#include "settings/ui/TimerSettingsDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace kivo {

ProgramSettingsCommands::ProgramSettingsCommands(BuilderWindow& window, TProject& project,
                                                 TDesignerState& state,
                                                 std::function<void()> runProgram, QObject* parent)
    : QObject(parent), m_window(window), m_project(project), m_state(state),
      m_hooks(SettingsHooks::standard(project, state))
{
    setObjectName(QStringLiteral("ProgramSettingsCommands"));
    // editFunctions, showMessage, chooseFile and askText keep their standard forms; wireHooks
    // replaces the rest.
    wireHooks(std::move(runProgram));
    // The builder starts on a new project, whose dialogs hold their defaults.
    if (project.MilliSeconds == 0)
        project.MilliSeconds = kTimerDefault;
    if (project.SplashSeconds == 0)
        project.SplashSeconds = kSplashDefaultSeconds;
    m_details = new ProgramDetailsDialog(project, state, m_hooks, &window);
    m_menuEditor = new MainMenuEditor(project, state, m_hooks, &window);
    m_tray = new SystemTraySettingsDialog(project, state, m_hooks, &window);
    m_timer = new TimerSettingsDialog(project, state, m_hooks, &window);
    m_splash = new SplashScreenDialog(project, state, m_hooks, &window);

    // The details dialog's lower buttons lead to the same actions as the menu commands, except
    // that its main menu button always passes false for tickEnable.
    m_details->setFunctions = [this] { editProgramFunctions(); };
    m_details->setSplashScreen = [this] { m_splash->showAtPlace(); };
    m_details->editMainMenu = [this] { m_menuEditor->openEditor(false); };

    // Title opens the details modally with the title focused; state and border open it without
    // blocking the window.
    window.openProgramDetails = [this](BuilderWindow::WindowField field) {
        switch (field) {
        case BuilderWindow::WindowField::Title:
            openDetails(ProgramDetailsDialog::Focus::Title);
            break;
        case BuilderWindow::WindowField::WindowState:
            m_details->openModeless(ProgramDetailsDialog::Focus::WindowState);
            break;
        case BuilderWindow::WindowField::BorderType:
            m_details->openModeless(ProgramDetailsDialog::Focus::BorderType);
            break;
        }
    };
    connect(&window, &BuilderWindow::windowOpened, this,
            [this](int) { m_details->windowSwitched(); });
    // The window's own border and state fields and the program details show the same choice.
    PanelServices& panel = window.properties()->services();
    // Reloading only a visible dialog is enough, because each opening runs load anyway; the int
    // argument is ignored.
    panel.borderTypeChosen = [this](int) {
        if (m_details->isVisible())
            m_details->load();
    };
    // Both callbacks share one body, copied from borderTypeChosen.
    panel.windowStateChosen = panel.borderTypeChosen;
    buildMenus();
}

ProgramSettingsCommands::~ProgramSettingsCommands()
{
    // The window and the panel keep lambdas that capture this; they are reset here so that none of
    // them can run after this object is gone.
    m_window.openProgramDetails = nullptr;
    PanelServices& panel = m_window.properties()->services();
    panel.borderTypeChosen = [](int) {};
    panel.windowStateChosen = [](int) {};
}

void ProgramSettingsCommands::wireHooks(std::function<void()> runProgram)
{
    DesignSurface* surface = m_window.surface();
    // ClearSelection runs before each item change the dialogs make; it also starts createTrayEntry
    // and removeItem.
    m_hooks.itemsAboutToChange = [surface] { surface->ClearSelection(); };
    m_hooks.itemsChanged = [surface] {
        // Items after an added or removed one changed their places: the surface's controls are
        // made afresh so that each knows its item again.
        surface->renderCurrentWindow();
        surface->refreshTree();
    };
    m_hooks.itemsAdded = [surface] { surface->refreshTree(); };
    m_hooks.createTrayEntry = [surface](const QString& caption) {
        surface->ClearSelection();
        return surface->createNonVisualItem(kItemTrayMenuEntry, caption);
    };
    // An index outside the current window's items does nothing beyond clearing the selection. A
    // valid one takes an undo step through beginChange before the erase, then the surface and tree
    // are rebuilt because later items moved.
    m_hooks.removeItem = [this, surface](int index) {
        surface->ClearSelection();
        TWindow& window = currentWindowOf(m_project, m_state);
        if (index < 0 || size_t(index) >= window.ArrItems.size())
            return;
        surface->beginChange();
        window.ArrItems.erase(window.ArrItems.begin() + index);
        surface->renderCurrentWindow();
        surface->refreshTree();
    };
    // takeUndoSnapshot and removeItem use the same beginChange step.
    m_hooks.takeUndoSnapshot = [surface] { surface->beginChange(); };
    m_hooks.markChanged = [surface] { surface->markChanged(); };
    m_hooks.rename = [surface](int window, int item, const QString& name) {
        return surface->renameEverywhere(window, item, name);
    };
    m_hooks.windowLookChanged = [this] { m_window.viewport()->paintFrame(); };
    m_hooks.refreshProperties = [this] { m_window.properties()->refresh(); };
    m_hooks.runProgram = std::move(runProgram);
}

QAction* ProgramSettingsCommands::addCommand(QMenu* menu, const QString& caption,
                                             std::function<void()> body)
{
    QAction* made = menu->addAction(caption);
    made->setObjectName(caption);
    // The body is moved into the lambda and runs under guarded with the menu call site on each
    // trigger.
    connect(made, &QAction::triggered, this,
            [body = std::move(body)] { guarded(kMenuCallSite, body); });
    // Each action is kept so that action can find it again by its caption.
    m_actions.push_back(made);
    return made;
}

QAction* ProgramSettingsCommands::action(const QString& caption) const
{
    // A linear search by text: with two equal captions the first one added wins, and an unknown
    // caption gives nullptr.
    for (QAction* made : m_actions)
        if (made->text() == caption)
            return made;
    return nullptr;
}

void ProgramSettingsCommands::buildMenus()
{
    using Focus = ProgramDetailsDialog::Focus;
    QMenu* program = m_window.programMenu();
    program->addSeparator();
    addCommand(program, QStringLiteral("Properties"), [this] { openDetails(Focus::None); });
    // Several commands open the same details dialog with no special focus.
    addCommand(program, QStringLiteral("Edit Icon"), [this] { openDetails(Focus::None); });
    addCommand(program, QStringLiteral("Edit Functions"), [this] { editProgramFunctions(); });
    program->addSeparator();
    addCommand(program, QStringLiteral("Edit Main Menu"), [this] { editMainMenu(false); });
    addCommand(program, QStringLiteral("Edit System Tray"), [this] { editTray(); });
    addCommand(program, QStringLiteral("Edit Timer"), [this] { editTimer(); });
    addCommand(program, QStringLiteral("Edit Splash Screen"), [this] { editSplash(); });

    // The View menu sits between Edit and Tools.
    m_viewMenu = new QMenu(QStringLiteral("&View"), &m_window);
    m_viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    // insertMenu places the new menu before the given menu's action.
    m_window.menuBar()->insertMenu(m_window.toolsMenu()->menuAction(), m_viewMenu);
    addCommand(m_viewMenu, QStringLiteral("Program Properties Window"),
               [this] { openDetails(Focus::None); });
    addCommand(m_viewMenu, QStringLiteral("Background Edit Window"),
               [this] { openDetails(Focus::None); });
    addCommand(m_viewMenu, QStringLiteral("Title Edit Window"),
               [this] { openDetails(Focus::Title); });
    addCommand(m_viewMenu, QStringLiteral("Icon Edit Window"),
               [this] { openDetails(Focus::None); });
    addCommand(m_viewMenu, QStringLiteral("Functions Edit Window"),
               [this] { editProgramFunctions(); });
    addCommand(m_viewMenu, QStringLiteral("Splash Screen Edit Window"), [this] { editSplash(); });
    m_viewMenu->addSeparator();
    // Only this command opens the main menu editor with tickEnable set.
    addCommand(m_viewMenu, QStringLiteral("Enable Main Menu"), [this] { editMainMenu(true); });
}

void ProgramSettingsCommands::openDetails(ProgramDetailsDialog::Focus focus)
{
    m_details->openModal(focus);
}

void ProgramSettingsCommands::editProgramFunctions()
{
    // The program's functions belong to no item: the window is selected in the designer first.
    m_window.surface()->ClearSelection();
    // The properties area is refreshed after the selection is cleared, so it shows the window
    // before the functions dialog opens.
    m_window.properties()->refresh();
    m_hooks.editFunctions(&m_window, m_project.ProgramItem);
    // The project is marked changed whether or not anything was edited in the dialog.
    m_hooks.markChanged();
}

void ProgramSettingsCommands::editMainMenu(bool tickEnable)
{
    m_menuEditor->openEditor(tickEnable);
}

void ProgramSettingsCommands::editTray()
{
    // The tray dialog, like the timer dialog, runs modally with the dialog open flag set until
    // exec returns.
    const DialogOpenFlag flag(m_state);
    m_tray->exec();
}

void ProgramSettingsCommands::editTimer()
{
    m_window.surface()->ClearSelection();
    m_window.properties()->refresh();
    const DialogOpenFlag flag(m_state);
    m_timer->exec();
}

void ProgramSettingsCommands::editSplash()
{
    m_splash->showAtPlace();
}

void ProgramSettingsCommands::gather(TProject& project) const
{
    // Only the tray, timer and splash dialogs are asked; the details dialog writes into the model
    // while the user edits.
    m_tray->gather(project);
    m_timer->gather(project);
    m_splash->gather(project);
}

void ProgramSettingsCommands::refresh(bool newProject)
{
    // Defaults go into the model first so that the dialogs' refresh below shows them.
    if (newProject) {
        m_project.MilliSeconds = kTimerDefault;
        m_project.SplashSeconds = kSplashDefaultSeconds;
    }
    m_tray->refresh(m_project);
    m_timer->refresh(m_project);
    m_splash->refresh(m_project);
    // No message is shown for an icon file that cannot be used.
    m_details->showIcon(m_project.DefaultIcon, false);
    m_details->load();
}

} // namespace kivo
