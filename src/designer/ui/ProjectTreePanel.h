#pragma once

#include "model/GlobalValuesU.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

class DesignSurface;
struct ProjectTreeNode;

// The project at a glance: every window with its visual items nested the way they lie inside
// one another, and under a "Current Window" caption the current window's visual and non-visual
// items. Clicks select items on the design surface or switch windows; the panel never changes
// the model itself.
class ProjectTreePanel : public QWidget
{
    Q_OBJECT

public:
    // Tree node data roles: the window index and the item index (-1 on a window node).
    static constexpr int kWindowRole = Qt::UserRole;
    static constexpr int kItemRole = Qt::UserRole + 1;
    // List entry data role: the item index in the current window.
    static constexpr int kListItemRole = Qt::UserRole;

    // Without a surface (null, or gone) item clicks select nothing.
    ProjectTreePanel(TProject& project, TDesignerState& state, DesignSurface* surface,
                     QWidget* parent = nullptr);

    // Called with a window's index when its node is clicked: the window should come onto the
    // surface. The tree itself does not need refreshing for that. Does nothing until set.
    std::function<void(int window)> openWindow = [](int) {};

    // Builds the tree and both item lists afresh from the model. openWindow may call it: the
    // click handlers touch the clicked node no more after calling out.
    void RefreshTree();

    QTreeWidget* tree() const { return m_tree; }
    QToolButton* currentWindowCaption() const { return m_caption; }
    QWidget* itemListsPanel() const { return m_listsPanel; }
    QListWidget* visualItemList() const { return m_visualList; }
    QListWidget* nonVisualItemList() const { return m_nonVisualList; }
    QLabel* visualItemCount() const { return m_visualCount; }
    QLabel* nonVisualItemCount() const { return m_nonVisualCount; }
    // The node of an item (or of the window itself with item -1), or nullptr.
    QTreeWidgetItem* node(int window, int item) const;

    // "Rename..." (F2, or the context menu of the tree and the lists) on the current node or
    // entry: asks for the new name; the item or window and every reference to it take it.
    QAction* renameAction() const { return m_renameAction; }
    void renameNode(int window, int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void buildLists();
    QTreeWidgetItem* makeNode(const ProjectTreeNode& node);
    QIcon itemIcon(int kind);
    QIcon windowIcon() const;
    void showListsPanel(bool shown);

    void nodeClicked(QTreeWidgetItem* node);
    void renameCurrent();
    void visualItemClicked(QListWidgetItem* entry);
    void nonVisualItemClicked(QListWidgetItem* entry);

    TProject& m_project;
    TDesignerState& m_state;
    QPointer<DesignSurface> m_surface;

    QTreeWidget* m_tree = nullptr;
    QToolButton* m_caption = nullptr;
    QWidget* m_listsPanel = nullptr;
    QListWidget* m_visualList = nullptr;
    QListWidget* m_nonVisualList = nullptr;
    QLabel* m_visualCount = nullptr;
    QLabel* m_nonVisualCount = nullptr;
    QAction* m_renameAction = nullptr;

    QHash<int, QIcon> m_kindIcons;
    QIcon m_windowIcon;
};

} // namespace kivo
