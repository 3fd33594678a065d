#include "designer/ui/BuilderWindow.h"

#include "designer/ItemCatalogue.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/ItemToolBarU.h"
#include "designer/ui/PropertiesArea.h"
#include "reporting/Guard.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kToolsMenuCallSite = 3602;
constexpr int kEditMenuCallSite = 3603;
constexpr int kFileMenuCallSite = 3604;
constexpr int kToolboxWidth = 216;
constexpr int kPropertiesWidth = 250;

} // namespace

BuilderWindow::BuilderWindow(TProject& project, TDesignerState& state, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_state(state)
{
    setObjectName(QStringLiteral("BuilderWindow"));
    setWindowTitle(project.Title + QStringLiteral(" - Kivo Software Builder"));

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The side buttons and the toolbox with the project tree come into this column.
    m_toolboxColumn = new QFrame(central);
    m_toolboxColumn->setObjectName(QStringLiteral("ToolboxColumn"));
    m_toolboxColumn->setFixedWidth(kToolboxWidth);
    m_toolboxColumn->setStyleSheet(
        QStringLiteral("#ToolboxColumn { background: #f3f4f7; border-right: 1px solid #c9d1dc; }"));
    auto* toolboxLayout = new QVBoxLayout(m_toolboxColumn);
    toolboxLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new TItemToolBar(m_toolboxColumn);
    toolboxLayout->addWidget(m_toolbar, 1);
    row->addWidget(m_toolboxColumn);

    m_viewport = new DesignViewport(project, state, central);
    row->addWidget(m_viewport, 1);
    connect(m_toolbar, &TItemToolBar::placementRequested, this, [this](int itemType) {
        guarded(kToolsMenuCallSite, [&] { surface()->StartPlacement(itemType); });
    });
    // Every drop toggles the "Interactive" category, and the toolbox is laid out once more
    // shortly after start-up, when the window has its final size.
    surface()->afterPlacement = [this] { m_toolbar->toggleInteractive(); };
    QTimer::singleShot(2000, m_toolbar, &TItemToolBar::relayoutAfterStartup);

    m_properties = new PropertiesArea(project, state, m_viewport, central);
    m_properties->setFixedWidth(kPropertiesWidth);
    m_properties->setAutoFillBackground(true);
    row->addWidget(m_properties);

    setCentralWidget(central);
    buildMenus();
    openWindow(state.CurrentWindow);
}

DesignSurface* BuilderWindow::surface() const
{
    return m_viewport->surface();
}

QAction* BuilderWindow::command(Command which) const
{
    const auto found = m_commands.find(which);
    return found == m_commands.end() ? nullptr : found->second;
}

void BuilderWindow::buildMenus()
{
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
    add(m_editMenu, Command::Undo, QStringLiteral("Undo"), QKeySequence::Undo)->setEnabled(false);
    add(m_editMenu, Command::Redo, QStringLiteral("Redo"), QKeySequence::Redo)->setEnabled(false);
    m_editMenu->addSeparator();
    add(m_editMenu, Command::Cut, QStringLiteral("Cut"), QKeySequence::Cut);
    add(m_editMenu, Command::Copy, QStringLiteral("Copy"), QKeySequence::Copy);
    add(m_editMenu, Command::Paste, QStringLiteral("Paste"), QKeySequence::Paste);
    QAction* remove =
        add(m_editMenu, Command::Delete, QStringLiteral("Delete"), QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, [this] {
        guarded(kEditMenuCallSite, [&] {
            if (m_state.CurrentItemIndex >= 0)
                surface()->DeleteSelected();
        });
    });
    m_editMenu->addSeparator();
    // "Select All" is offered but selects nothing: the designer selects one item at a time.
    add(m_editMenu, Command::SelectAll, QStringLiteral("Select All"));
    QAction* deselect = add(m_editMenu, Command::DeSelectAll, QStringLiteral("DeSelect All"));
    connect(deselect, &QAction::triggered, this,
            [this] { guarded(kEditMenuCallSite, [&] { surface()->ClearSelection(); }); });

    m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    for (const TToolsMenuEntry& entry : ItemCatalogue::toolsMenu()) {
        QAction* action = m_toolsMenu->addAction(entry.caption);
        const int kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            guarded(kToolsMenuCallSite, [&] { surface()->StartPlacement(kind); });
        });
        if (entry.separatorAfter)
            m_toolsMenu->addSeparator();
    }

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
}

void BuilderWindow::openWindow(int index)
{
    DesignSurface* designSurface = surface();
    designSurface->ClearSelection();
    designSurface->removeAllControls();
    m_state.CurrentWindow = std::clamp(index, 0, m_project.WindowCount());
    designSurface->ClearSelection();
    designSurface->renderCurrentWindow();
    m_viewport->paintFrame();
    m_properties->refresh();
    designSurface->refreshTree();
}

} // namespace kivo
