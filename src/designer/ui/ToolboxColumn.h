#pragma once

#include "model/GlobalValuesU.h"

#include <QFrame>
#include <QPixmap>

#include <functional>

class QStackedWidget;

namespace kivo {

class DesignSurface;
class ProjectTreePanel;
class TItemToolBar;

// The two-part tab over the toolbox column: "Toolbox" on its left part, "Project" on its
// right. It only paints and reports where it was pressed; the column decides what a press means.
class ToolboxSwitchTab : public QWidget
{
    Q_OBJECT

public:
    // The tab pictures are this tall; the parts meet between x 80 and x 81.
    static constexpr int kHeight = 22;
    static constexpr int kLastToolboxX = 80;

    explicit ToolboxSwitchTab(QWidget* parent = nullptr);

    void setTreeShown(bool treeShown);
    bool treeShown() const { return m_treeShown; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void pressedAt(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap picture(bool treeShown);

    bool m_treeShown = false;
    QPixmap m_toolboxPicture;
    QPixmap m_projectPicture;
};

// The column at the left of the design view: the switch tab on top and below it either the
// toolbox or the project tree. The toolbox is shown first.
class ToolboxColumn : public QFrame
{
    Q_OBJECT

public:
    // The toolbar is made by the caller and moves into the column. The surface is where tree
    // and list clicks select items; it may be null.
    ToolboxColumn(TProject& project, TDesignerState& state, DesignSurface* surface,
                  TItemToolBar* toolbar, QWidget* parent = nullptr);

    // Rebuilds the project tree and the item lists.
    void RefreshTree();

    // What a click on a window node does; see ProjectTreePanel::openWindow.
    void setOpenWindow(std::function<void(int window)> openWindow);

    // A press on the switch tab at x (tab coordinates): the left part (x up to 80) hides a
    // shown tree, the right part (x from 81) refreshes and shows a hidden tree.
    void tabPressed(int x);
    void showTree();
    void showToolbox();
    bool treeShown() const;

    ToolboxSwitchTab* tab() const { return m_tab; }
    TItemToolBar* toolbar() const { return m_toolbar; }
    ProjectTreePanel* treePanel() const { return m_treePanel; }

private:
    ToolboxSwitchTab* m_tab = nullptr;
    QStackedWidget* m_stack = nullptr;
    TItemToolBar* m_toolbar = nullptr;
    ProjectTreePanel* m_treePanel = nullptr;
};

} // namespace kivo
