#include "designer/ui/BuilderWindow.h"

#include "designer/ItemCatalogue.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/PropertiesArea.h"
#include "reporting/Guard.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kToolsMenuCallSite = 3602;
constexpr int kEditMenuCallSite = 3603;
constexpr int kToolboxWidth = 200;
constexpr int kPropertiesWidth = 250;

} // namespace

BuilderWindow::BuilderWindow(TProject& project, TDesignerState& state, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_state(state)
{
    setObjectName(QStringLiteral("BuilderWindow"));
    setWindowTitle(QStringLiteral("Kivo Software Builder - ") + project.Title);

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
    auto* toolboxHint =
        new QLabel(QStringLiteral("Place items from the Tools menu."), m_toolboxColumn);
    toolboxHint->setWordWrap(true);
    toolboxHint->setStyleSheet(QStringLiteral("color: #6b7280;"));
    toolboxLayout->addWidget(toolboxHint);
    toolboxLayout->addStretch(1);
    row->addWidget(m_toolboxColumn);

    m_viewport = new DesignViewport(project, state, central);
    row->addWidget(m_viewport, 1);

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

void BuilderWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* deselect = edit->addAction(QStringLiteral("DeSelect All"));
    connect(deselect, &QAction::triggered, this,
            [this] { guarded(kEditMenuCallSite, [&] { surface()->ClearSelection(); }); });
    QAction* remove = edit->addAction(QStringLiteral("Delete"));
    remove->setShortcut(QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, [this] {
        guarded(kEditMenuCallSite, [&] {
            if (m_state.CurrentItemIndex >= 0)
                surface()->DeleteSelected();
        });
    });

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
