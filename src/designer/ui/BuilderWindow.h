#pragma once

#include "model/GlobalValuesU.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QIcon;
class QMenu;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;

namespace kivo {

class TItemToolBar;

class DesignSurface;
class DesignViewport;
class ProgramWindowsDialog;
class PropertiesArea;

// The builder's main window: menus, the toolbox column, the design viewport with the program
// window being designed, and the properties area. The model and the designer state belong to
// the caller.
class BuilderWindow : public QMainWindow
{
    Q_OBJECT

public:
    BuilderWindow(TProject& project, TDesignerState& state, QWidget* parent = nullptr);

    DesignViewport* viewport() const { return m_viewport; }
    DesignSurface* surface() const;
    PropertiesArea* properties() const { return m_properties; }
    QMenu* toolsMenu() const { return m_toolsMenu; }

    // The commands of the File and Edit menus. The window only wires up what concerns the
    // surface alone ("Exit", "Delete", "DeSelect All"); the project's life (new, open, save,
    // undo, the clipboard) is connected by whoever owns the project.
    enum class Command {
        NewProject,
        OpenProject,
        SaveProject,
        SaveProjectAs,
        Print,
        OpenTemplates,
        Exit,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        Delete,
        SelectAll,
        DeSelectAll,
    };
    QAction* command(Command which) const;
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* reopenMenu() const { return m_reopenMenu; }
    QMenu* editMenu() const { return m_editMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    // Aligning, spacing and sizing several selected items, and snapping.
    QMenu* arrangeMenu() const { return m_arrangeMenu; }
    QToolBar* arrangeToolBar() const { return m_arrangeBar; }
    // The Program menu with the window commands; the run commands join it at the top.
    QMenu* programMenu() const { return m_programMenu; }
    QWidget* toolboxColumn() const { return m_toolboxColumn; }

    // OpenWindow: shows window index of the project on the surface, with its background, in
    // the properties area, and starts a fresh undo history; the project tree follows when
    // refreshTree is set (a click in the tree itself leaves it as it is).
    void openWindow(int index, bool refreshTree = true);
    // "&New Window" of the program windows dialog: a window with the defaults becomes current
    // on an empty surface in the design view.
    void newWindow();
    // The program windows dialog's hooks: new and open as above; after a deletion the surface
    // shows the current window again when it was the one deleted.
    void wireProgramWindowsDialog(ProgramWindowsDialog& dialog);

    // Where the owner of the undo history joins in: switching windows starts a fresh history
    // (without forgetting that the project has unsaved changes).
    std::function<void()> clearUndoHistory = [] {};
    // The Program menu's title, size and border commands open the program details dialog once
    // it is joined in here; until then they bring up the window's own fields.
    enum class WindowField { Title, WindowState, BorderType };
    std::function<void(WindowField)> openProgramDetails;

    // The views of the main window, each with its side button in the column at the left edge.
    // The window brings the design view itself; whoever builds the application adds the others,
    // so that the designer needs to know nothing of them. Buttons appear in the order added.
    static constexpr const char* kDesignView = "Design";
    void addView(const QString& name, const QIcon& icon, QWidget* page);
    // Hides the current view and shows the named one; an unknown name changes nothing.
    void showView(const QString& name);
    QString currentView() const;
    QWidget* view(const QString& name) const;
    QAbstractButton* sideButton(const QString& name) const;
    // A side button below the views that starts a command without changing the view; it is
    // enabled while the action is.
    QAbstractButton* addSideCommand(const QString& name, const QIcon& icon, QAction* action);
    // The small count on a view's side button (the number of custom functions on
    // "Functions"): shown from 1 on, 15 pixels wide, 23 from 10 on.
    void setSideBadge(const QString& viewName, int count);

    // "Manage Functions" of the selected item; focusAction, an index into its Actions, opens
    // that step for editing at once.
    void manageFunctions(int focusAction = -1);
    QWidget* sideBadge(const QString& viewName) const;
    static int badgeWidth(int count);

Q_SIGNALS:
    // After a view came to front, by its side button or by showView.
    void viewShown(const QString& name);
    // After OpenWindow or "&New Window" put a window on the surface.
    void windowOpened(int index);

private:
    void buildMenus();
    void buildProgramMenu();
    void buildArrangeMenu();
    void focusWindowField(const QString& caption);
    void editBackground();
    void showProgramWindows();
    QWidget* buildSideBar(QWidget* parent);

    TProject& m_project;
    TDesignerState& m_state;
    DesignViewport* m_viewport = nullptr;
    PropertiesArea* m_properties = nullptr;
    QWidget* m_toolboxColumn = nullptr;
    TItemToolBar* m_toolbar = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_reopenMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_programMenu = nullptr;
    QMenu* m_arrangeMenu = nullptr;
    QToolBar* m_arrangeBar = nullptr;
    std::map<Command, QAction*> m_commands;
    QWidget* m_sideBar = nullptr;
    QVBoxLayout* m_sideButtons = nullptr;
    QVBoxLayout* m_sideCommands = nullptr;
    QButtonGroup* m_sideGroup = nullptr;
    QStackedWidget* m_views = nullptr;
    std::map<QString, QWidget*> m_viewPages;
};

} // namespace kivo
