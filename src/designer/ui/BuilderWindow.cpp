/*
 * Builds the main window as a side bar of view buttons beside a stack of view pages. The first
 * page is the design view: the toolbox column, the design viewport and the properties area in one
 * row. The constructor joins these through the surface's hooks, builds the menus and then opens
 * the state's current window, so the menus exist before the first openWindow. Menu and side bar
 * handlers run their work inside guarded, with a call-site number for each group. Views are kept
 * by name in m_viewPages, and their side buttons are found again by the object name "SideButton"
 * plus the view name.
 */
#include "designer/ui/BuilderWindow.h"

#include "designer/ItemCatalogue.h"
#include "designer/WindowList.h"
#include "designer/ui/ArrangeIcons.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/ItemToolBarU.h"
#include "designer/ui/ProgramWindowsDialog.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/SideButtonIcons.h"
#include "designer/ui/ToolboxColumn.h"
#include "designer/ui/WindowBackgroundDialog.h"
#include "designer/ui/panels/KindPanel.h"
#include "functions/ui/ItemFunctionsEntry.h"
#include "reporting/Guard.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Call-site numbers handed to guarded, one for each group of handlers; the toolbox and the Tools
// menu share kToolsMenuCallSite.
constexpr int kToolsMenuCallSite = 3602;
constexpr int kEditMenuCallSite = 3603;
constexpr int kFileMenuCallSite = 3604;
constexpr int kToolboxWidth = 216;
constexpr int kPropertiesWidth = 250;
constexpr int kSideViewCallSite = 3620;
// Side bar and badge sizes in pixels. Every side button is kSideBarWidth wide, and view buttons
// are taller than command buttons.
constexpr int kSideBarWidth = 76;
constexpr int kSideButtonHeight = 62;
constexpr int kSideCommandHeight = 54;
constexpr int kProgramMenuCallSite = 3621;
constexpr int kArrangeMenuCallSite = 3622;
constexpr int kBadgeHeight = 15;
constexpr int kNarrowBadgeWidth = 15;
constexpr int kWideBadgeWidth = 23;

// Every side button, for a view or a command, is made here. Each gets the object name "SideButton"
// plus its name, which sideButton searches for, and the bar's full width with the text under a
// 28-pixel picture. It takes no focus, so a click leaves keyboard focus where it was.
QToolButton* makeSideButton(QWidget* bar, const QString& name, const QIcon& icon, int height)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("SideButton") + name);
    button->setText(name);
    button->setToolTip(name);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kSideBarWidth, height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

BuilderWindow::BuilderWindow(TProject& project, TDesignerState& state, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_state(state)
{
    setObjectName(QStringLiteral("BuilderWindow"));
    setWindowTitle(project.Title + QStringLiteral(" - Kivo Software Builder"));

    auto* central = new QWidget(this);
    auto* shell = new QHBoxLayout(central);
    shell->setContentsMargins(0, 0, 0, 0);
    shell->setSpacing(0);
    m_sideBar = buildSideBar(central);
    shell->addWidget(m_sideBar);
    m_views = new QStackedWidget(central);
    shell->addWidget(m_views, 1);

    auto* design = new QWidget(m_views);
    auto* row = new QHBoxLayout(design);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The viewport holds the surface that surface() returns, so it must exist before the toolbox
    // column and everything else that calls surface().
    m_viewport = new DesignViewport(project, state, design);
    row->addWidget(m_viewport, 1);

    // The toolbox column, with the project tree behind its second tab, left of the viewport.
    m_toolbar = new TItemToolBar;
    auto* column = new ToolboxColumn(project, state, surface(), m_toolbar, design);
    column->setFixedWidth(kToolboxWidth);
    // Opening from the tree passes refreshTree false, which leaves the tree as the user left it.
    column->setOpenWindow([this](int index) { openWindow(index, false); });
    m_toolboxColumn = column;
    row->insertWidget(0, column);
    // openWindow, newWindow, manageFunctions and window deletion all reach the column's project
    // tree through this surface hook.
    surface()->refreshTree = [column] { column->RefreshTree(); };

    // A pick in the toolbox starts placement on the surface under the same call site as the Tools
    // menu.
    connect(m_toolbar, &TItemToolBar::placementRequested, this, [this](int itemType) {
        guarded(kToolsMenuCallSite, [&] { surface()->StartPlacement(itemType); });
    });
    // The toolbox is laid out again after every drop and once more shortly after start-up,
    // when the window has its final size; categories never open or close by themselves.
    surface()->afterPlacement = [this] { m_toolbar->relayout(); };
    // The toolbar is the timer's context object, so the call is dropped if the toolbar is
    // destroyed within the two seconds.
    QTimer::singleShot(2000, m_toolbar, &TItemToolBar::relayoutAfterStartup);

    m_properties = new PropertiesArea(project, state, m_viewport, design);
    m_properties->setFixedWidth(kPropertiesWidth);
    m_properties->setAutoFillBackground(true);
    row->addWidget(m_properties);
    // The properties area's Manage Functions service opens the editor with no step focused
    // (focusAction -1).
    m_properties->services().manageFunctions = [this] { manageFunctions(); };

    // The design view is the first view added, so its side button starts checked and its page is
    // the stack's current one.
    addView(QString::fromLatin1(kDesignView), sideButtonIcon(QString::fromLatin1(kDesignView)),
            design);
    setCentralWidget(central);
    // The menus must come before openWindow: buildArrangeMenu reads the surface's snapping
    // setting, and openWindow refreshes the properties area built above.
    buildMenus();
    openWindow(state.CurrentWindow);
}

DesignSurface* BuilderWindow::surface() const
{
    return m_viewport->surface();
}

QAction* BuilderWindow::command(Command which) const
{
    // Returns nullptr for a command that buildMenus has not registered yet.
    const auto found = m_commands.find(which);
    return found == m_commands.end() ? nullptr : found->second;
}

void BuilderWindow::buildMenus()
{
    // Every File and Edit action is made here, so that command() can hand it to the owner. Without
    // a shortcut argument the action gets an empty key sequence, which means it has no shortcut.
    const auto add = [this](QMenu* menu, Command which, const QString& text,
                            const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(text);
        action->setShortcut(shortcut);
        m_commands[which] = action;
        return action;
    };

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    add(m_fileMenu, Command::NewProject, QStringLiteral("New Project"), QKeySequence::New);
    add(m_fileMenu, Command::OpenProject, QStringLiteral("Open Project"), QKeySequence::Open);
    m_reopenMenu = m_fileMenu->addMenu(QStringLiteral("Reopen Project"));
    m_fileMenu->addSeparator();
    add(m_fileMenu, Command::SaveProject, QStringLiteral("Save Project"), QKeySequence::Save);
    add(m_fileMenu, Command::SaveProjectAs, QStringLiteral("Save Project As..."),
        QKeySequence::SaveAs);
    m_fileMenu->addSeparator();
    add(m_fileMenu, Command::Print, QStringLiteral("Print"), QKeySequence::Print);
    add(m_fileMenu, Command::OpenTemplates, QStringLiteral("Open Templates"));
    m_fileMenu->addSeparator();
    QAction* exit = add(m_fileMenu, Command::Exit, QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this,
            [this] { guarded(kFileMenuCallSite, [&] { close(); }); });

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Undo and Redo start disabled.
    add(m_editMenu, Command::Undo, QStringLiteral("Undo"), QKeySequence::Undo)->setEnabled(false);
    QAction* redo = add(m_editMenu, Command::Redo, QStringLiteral("Redo"), QKeySequence::Redo);
    redo->setEnabled(false);
    // Ctrl+Y as well, wherever the platform's own Redo key is another one.
    if (!redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redo->setShortcuts(redo->shortcuts() << QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_editMenu->addSeparator();
    add(m_editMenu, Command::Cut, QStringLiteral("Cut"), QKeySequence::Cut);
    add(m_editMenu, Command::Copy, QStringLiteral("Copy"), QKeySequence::Copy);
    add(m_editMenu, Command::Paste, QStringLiteral("Paste"), QKeySequence::Paste);
    QAction* remove =
        add(m_editMenu, Command::Delete, QStringLiteral("Delete"), QKeySequence::Delete);
    // Delete acts only while CurrentItemIndex is 0 or more. With a negative index, meaning no
    // current item, the menu entry and its key do nothing.
    connect(remove, &QAction::triggered, this, [this] {
        guarded(kEditMenuCallSite, [&] {
            if (m_state.CurrentItemIndex >= 0)
                surface()->DeleteSelected();
        });
    });
    m_editMenu->addSeparator();
    QAction* selectAll =
        add(m_editMenu, Command::SelectAll, QStringLiteral("Select All"), QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this,
            [this] { guarded(kEditMenuCallSite, [&] { surface()->selectAll(); }); });
    QAction* deselect = add(m_editMenu, Command::DeSelectAll, QStringLiteral("DeSelect All"));
    connect(deselect, &QAction::triggered, this,
            [this] { guarded(kEditMenuCallSite, [&] { surface()->ClearSelection(); }); });

    m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    // The Tools menu follows the catalogue's order. The kind is copied into each lambda, so every
    // action places its own item type, and separatorAfter puts a separator below that entry.
    for (const TToolsMenuEntry& entry : ItemCatalogue::toolsMenu()) {
        QAction* action = m_toolsMenu->addAction(entry.caption);
        const int kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            guarded(kToolsMenuCallSite, [&] { surface()->StartPlacement(kind); });
        });
        if (entry.separatorAfter)
            m_toolsMenu->addSeparator();
    }

    // addMenu appends, so the menu bar reads File, Edit, Tools, Arrange, Program, Help.
    buildArrangeMenu();
    buildProgramMenu();
    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
}

// Each arrange command is one QAction shown both in the Arrange menu and on the top toolbar. A
// click in either place runs the same handler, and enabling or disabling the action affects both.
void BuilderWindow::buildArrangeMenu()
{
    m_arrangeMenu = menuBar()->addMenu(QStringLiteral("&Arrange"));
    m_arrangeBar = new QToolBar(QStringLiteral("Arrange"), this);
    m_arrangeBar->setObjectName(QStringLiteral("ArrangeToolBar"));
    m_arrangeBar->setMovable(false);
    m_arrangeBar->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, m_arrangeBar);
    struct Entry
    {
        const char* text;
        ArrangeCommand command;
        bool separatorAfter;
    };
    // The table's order is the order of both the menu and the toolbar. The two entries with
    // separatorAfter split both into groups: align and centre, distribute, and size.
    static const Entry kEntries[] = {
        {"Align Left Edges", ArrangeCommand::AlignLefts, false},
        {"Align Right Edges", ArrangeCommand::AlignRights, false},
        {"Align Top Edges", ArrangeCommand::AlignTops, false},
        {"Align Bottom Edges", ArrangeCommand::AlignBottoms, false},
        {"Centre Horizontally", ArrangeCommand::CentreHorizontally, false},
        {"Centre Vertically", ArrangeCommand::CentreVertically, true},
        {"Distribute Horizontally", ArrangeCommand::DistributeHorizontally, false},
        {"Distribute Vertically", ArrangeCommand::DistributeVertically, true},
        {"Same Width", ArrangeCommand::SameWidth, false},
        {"Same Height", ArrangeCommand::SameHeight, false},
    };
    for (const Entry& entry : kEntries) {
        const QString text = QString::fromLatin1(entry.text);
        QAction* action = m_arrangeMenu->addAction(arrangeIcon(entry.command), text);
        action->setObjectName(text);
        const ArrangeCommand command = entry.command;
        // Each action arranges the surface's current selection with its own copied command.
        connect(action, &QAction::triggered, this, [this, command] {
            guarded(kArrangeMenuCallSite, [&] { surface()->arrangeSelection(command); });
        });
        m_arrangeBar->addAction(action);
        if (entry.separatorAfter) {
            m_arrangeMenu->addSeparator();
            m_arrangeBar->addSeparator();
        }
    }
    // Snap to Grid is only in the menu, below a separator; it is not on the toolbar.
    m_arrangeMenu->addSeparator();
    QAction* snap = m_arrangeMenu->addAction(QStringLiteral("Snap to Grid"));
    snap->setObjectName(QStringLiteral("Snap to Grid"));
    snap->setCheckable(true);
    // The action starts from the surface's current setting, so the check mark and the surface
    // agree; toggling writes straight back to the surface.
    snap->setChecked(surface()->snapping());
    snap->setToolTip(QStringLiteral("Hold Alt while dragging to place freely"));
    connect(snap, &QAction::toggled, this, [this](bool on) { surface()->setSnapping(on); });
}

void BuilderWindow::buildProgramMenu()
{
    m_programMenu = menuBar()->addMenu(QStringLiteral("&Program"));
    // Runs each Program command's body inside guarded under the Program call site. The body is
    // moved into the lambda, which keeps it.
    const auto addWindowCommand = [this](const QString& text, std::function<void()> body) {
        QAction* action = m_programMenu->addAction(text);
        connect(action, &QAction::triggered, this,
                [body = std::move(body)] { guarded(kProgramMenuCallSite, body); });
        return action;
    };
    // Title, state and border are fields of the window's properties; these commands bring
    // the window's properties up with the field ready for typing.
    const auto detailsOr = [this](WindowField field, const char* caption) {
        // openProgramDetails is tested when the command runs, not when the menu is built, so a
        // dialog joined in after construction takes over these commands.
        return [this, field, caption] {
            if (openProgramDetails)
                openProgramDetails(field);
            else
                focusWindowField(QString::fromLatin1(caption));
        };
    };
    // The caption must match the object name of the field in the window's kind panel, because
    // focusWindowField finds the field by that name.
    addWindowCommand(QStringLiteral("Edit Title"), detailsOr(WindowField::Title, "Window Title"));
    addWindowCommand(QStringLiteral("Edit Background"), [this] { editBackground(); });
    addWindowCommand(QStringLiteral("Change Window Size"),
                     detailsOr(WindowField::WindowState, "Window State"));
    addWindowCommand(QStringLiteral("Change Border"),
                     detailsOr(WindowField::BorderType, "Border Type"));
    m_programMenu->addSeparator();
    addWindowCommand(QStringLiteral("Program Windows"), [this] { showProgramWindows(); });
}

// Shows the design view and clears the selection before refreshing, so the properties area shows
// the window rather than an item. It then looks for a child of the kind panel whose object name is
// the caption; if the panel or the field is missing, focus stays where it was.
void BuilderWindow::focusWindowField(const QString& caption)
{
    showView(QString::fromLatin1(kDesignView));
    surface()->ClearSelection();
    m_properties->refresh();
    if (QWidget* panel = m_properties->kindPanel())
        if (auto* field = panel->findChild<QWidget*>(caption))
            field->setFocus(Qt::ShortcutFocusReason);
}

// View buttons stack from the top and command buttons sit at the bottom, with a stretch between
// them. Only view buttons join the exclusive group, so one view is checked at a time.
QWidget* BuilderWindow::buildSideBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("SideBar"));
    bar->setFixedWidth(kSideBarWidth);
    // The selected button carries the accent bar at its left edge and the brighter picture;
    // a hovered one lightens, so that the column reads as one strip of choices.
    bar->setStyleSheet(QStringLiteral(
        "#SideBar { background: #232b38; }"
        "#SideBar QToolButton { color: #aab4c3; background: transparent; border: none;"
        " border-left: 3px solid transparent; padding: 6px 0 4px 0; font-size: 11px; }"
        "#SideBar QToolButton:hover { background: #2f3a4b; color: #ffffff; }"
        "#SideBar QToolButton:checked { background: #344257; color: #ffffff;"
        " border-left: 3px solid #4c9aff; font-weight: 600; }"
        // A command that cannot act now (Stop while nothing runs) is plainly dimmed.
        "#SideBar QToolButton:disabled { color: #4f5a6b; }"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    m_sideButtons = new QVBoxLayout;
    m_sideButtons->setSpacing(2);
    column->addLayout(m_sideButtons);
    column->addStretch(1);
    m_sideCommands = new QVBoxLayout;
    m_sideCommands->setSpacing(2);
    column->addLayout(m_sideCommands);
    m_sideGroup = new QButtonGroup(bar);
    m_sideGroup->setExclusive(true);
    return bar;
}

// A null page, or a name already present, is ignored, so the first page registered under a name
// stays.
void BuilderWindow::addView(const QString& name, const QIcon& icon, QWidget* page)
{
    if (page == nullptr || m_viewPages.contains(name))
        return;
    m_views->addWidget(page);
    m_viewPages[name] = page;

    // The button must be a direct child of the side bar so that sideButton can find it.
    QToolButton* button = makeSideButton(m_sideBar, name, icon, kSideButtonHeight);
    button->setCheckable(true);
    m_sideGroup->addButton(button);
    m_sideButtons->addWidget(button);
    // The name is copied into the lambda, and a click goes through showView just like a switch
    // made in code.
    connect(button, &QToolButton::clicked, this,
            [this, name] { guarded(kSideViewCallSite, [&] { showView(name); }); });
    // Only the first view added starts checked; QStackedWidget also makes the first page it
    // receives its current one.
    if (m_viewPages.size() == 1)
        button->setChecked(true);
}

void BuilderWindow::showView(const QString& name)
{
    const auto found = m_viewPages.find(name);
    if (found == m_viewPages.end())
        return;
    // Checking this button unchecks the previous one through the exclusive group.
    if (QAbstractButton* button = sideButton(name))
        button->setChecked(true);
    if (m_views->currentWidget() != found->second)
        m_views->setCurrentWidget(found->second);
    // Arranging items belongs to the design; the other views have no use for it.
    const bool design = name == QLatin1String(kDesignView);
    // The null checks let showView run before buildArrangeMenu has made the bar and the menu. In
    // every view except the design view the bar is hidden and the Arrange menu is disabled.
    if (m_arrangeBar)
        m_arrangeBar->setVisible(design);
    if (m_arrangeMenu)
        m_arrangeMenu->menuAction()->setEnabled(design);
    // Emitted even when the named view was already showing.
    Q_EMIT viewShown(name);
}

// A reverse lookup by page pointer. It returns an empty string when the current page matches no
// entry, as happens before any view is added.
QString BuilderWindow::currentView() const
{
    for (const auto& [name, page] : m_viewPages)
        if (page == m_views->currentWidget())
            return name;
    return {};
}

QWidget* BuilderWindow::view(const QString& name) const
{
    const auto found = m_viewPages.find(name);
    return found == m_viewPages.end() ? nullptr : found->second;
}

QAbstractButton* BuilderWindow::sideButton(const QString& name) const
{
    // Searches direct children only, so badge labels and deeper widgets are not searched.
    return m_sideBar->findChild<QAbstractButton*>(QStringLiteral("SideButton") + name,
                                                  Qt::FindDirectChildrenOnly);
}

// Command buttons are not checkable and stay out of the view group. With a null action the button
// does nothing when clicked.
QAbstractButton* BuilderWindow::addSideCommand(const QString& name, const QIcon& icon,
                                               QAction* action)
{
    QToolButton* button = makeSideButton(m_sideBar, name, icon, kSideCommandHeight);
    m_sideCommands->addWidget(button);
    if (action != nullptr) {
        button->setEnabled(action->isEnabled());
        // The button is the connection's context object, so the connection ends when the button is
        // destroyed. Every change of the action, including its enabled state, is copied to the
        // button.
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    }
    return button;
}

int BuilderWindow::badgeWidth(int count)
{
    // One digit fits the narrow badge: 9 gives 15 pixels, 10 and above give 23, and zero or
    // negative counts also give 15.
    return count >= 10 ? kWideBadgeWidth : kNarrowBadgeWidth;
}

void BuilderWindow::setSideBadge(const QString& viewName, int count)
{
    QAbstractButton* button = sideButton(viewName);
    if (button == nullptr)
        return;
    // The badge is made on first use and found again by its object name afterwards, so repeated
    // calls update the same label.
    auto* badge = button->findChild<QLabel*>(QStringLiteral("SideBadge"));
    if (badge == nullptr) {
        badge = new QLabel(button);
        badge->setObjectName(QStringLiteral("SideBadge"));
        badge->setAlignment(Qt::AlignCenter);
        // Mouse events pass through to the button underneath, so a click on the badge still
        // switches the view.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setStyleSheet(QStringLiteral("#SideBadge { background: #e5484d; color: white;"
                                            " border-radius: 7px; font-size: 9px;"
                                            " font-weight: 700; }"));
    }
    badge->setText(QString::number(count));
    badge->setFixedSize(badgeWidth(count), kBadgeHeight);
    // At the upper right of the picture, where a count is looked for.
    badge->move(kSideBarWidth / 2 + 6, 4);
    // A count of 0 hides the badge but keeps it for later counts.
    badge->setVisible(count >= 1);
}

QWidget* BuilderWindow::sideBadge(const QString& viewName) const
{
    QAbstractButton* button = sideButton(viewName);
    return button == nullptr ? nullptr : button->findChild<QLabel*>(QStringLiteral("SideBadge"));
}

// The old window's controls come off the surface before CurrentWindow changes, so
// renderCurrentWindow starts from an empty surface.
void BuilderWindow::openWindow(int index, bool refreshTree)
{
    DesignSurface* designSurface = surface();
    designSurface->ClearSelection();
    designSurface->removeAllControls();
    // A negative index becomes 0, and larger ones are held to WindowCount(). The signal below
    // carries this clamped value, not the argument.
    m_state.CurrentWindow = std::clamp(index, 0, m_project.WindowCount());
    designSurface->ClearSelection();
    designSurface->renderCurrentWindow();
    m_properties->refresh();
    designSurface->update();
    // The owner's hook resets undo only after the new window is on the surface and in the
    // properties area.
    clearUndoHistory();
    m_viewport->paintFrame();
    if (refreshTree)
        designSurface->refreshTree();
    Q_EMIT windowOpened(m_state.CurrentWindow);
}

// NewWindow changes the project and the state after the surface has been emptied. Unlike
// openWindow, this method marks the project changed, brings the design view forward and always
// refreshes the tree.
void BuilderWindow::newWindow()
{
    DesignSurface* designSurface = surface();
    designSurface->ClearSelection();
    designSurface->removeAllControls();
    NewWindow(m_project, m_state);
    clearUndoHistory();
    designSurface->markChanged();
    m_properties->refresh();
    designSurface->update();
    showView(QString::fromLatin1(kDesignView));
    m_viewport->paintFrame();
    designSurface->refreshTree();
    // Carries the current window as NewWindow left it in the state.
    Q_EMIT windowOpened(m_state.CurrentWindow);
}

void BuilderWindow::wireProgramWindowsDialog(ProgramWindowsDialog& dialog)
{
    dialog.newWindow = [this] { newWindow(); };
    dialog.openWindow = [this](int index) { openWindow(index); };
    // A deletion that did not happen changes nothing. Otherwise the project is marked changed; the
    // surface reloads the current window only when the result says the current window changed, and
    // otherwise only the tree is refreshed.
    dialog.windowDeleted = [this](const DeleteResult& result) {
        if (!result.deleted)
            return;
        surface()->markChanged();
        if (result.currentChanged)
            openWindow(m_state.CurrentWindow);
        else
            surface()->refreshTree();
    };
}

void BuilderWindow::showProgramWindows()
{
    // A modal dialog on the stack. Its hooks capture only this window, and the dialog is destroyed
    // when exec returns.
    ProgramWindowsDialog dialog(m_project, m_state, this);
    wireProgramWindowsDialog(dialog);
    dialog.exec();
}

// beginNamedChange is passed as the callback that opens each named undo step. Only when the helper
// returns true are the surface's working copy committed, the project marked changed and the tree
// refreshed; on false none of these three run.
void BuilderWindow::manageFunctions(int focusAction)
{
    // Each change of the steps is one undo step; they go into the item at once so that the
    // project tree counts them and a save keeps them.
    if (manageCurrentItemFunctions(
            this, m_project, m_state,
            [this](const QString& what) { surface()->beginNamedChange(what); }, focusAction)) {
        surface()->commitWorkingCopy();
        surface()->markChanged();
        surface()->refreshTree();
    }
}

void BuilderWindow::editBackground()
{
    // Hands the dialog the surface and the properties area's services, so it works on the same
    // objects the window shows.
    WindowBackgroundDialog dialog(m_project, m_state, surface(), m_properties->services(), this);
    dialog.exec();
}

} // namespace kivo
