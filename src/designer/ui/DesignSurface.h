#pragma once

#include "designer/Arrange.h"
#include "designer/ui/PlacementPreview.h"
#include "model/GlobalValuesU.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

namespace kivo {

// The client area of the current program window ("Panel10"): the items of the window shown
// with the same widgets the built program uses, a transparent capture layer ("_op") above every
// item that is not a container so that the designer, not the item, gets the mouse, the eight
// selection handles, placement of new items and the selection with its working copy.
class DesignSurface : public QWidget
{
    Q_OBJECT

public:
    DesignSurface(TProject& project, TDesignerState& state, QWidget* parent = nullptr);
    ~DesignSurface() override;

    // Places where other parts of the builder join in. Each does nothing until its part is
    // built: undo snapshots are taken where the designer changes the model, the project tree is
    // refreshed after items come and go, and the toolbox reacts to a finished placement.
    std::function<void()> takeUndoSnapshot = [] {};
    // A change that takes no snapshot (moving or resizing an item by hand) still counts as
    // unsaved work.
    std::function<void()> markChanged = [] {};
    std::function<void()> refreshTree = [] {};
    std::function<void()> afterPlacement = [] {};

    // --- Undo steps ----------------------------------------------------------------------------
    // Every change of the design is one undo step: its snapshot is taken here, before the
    // change touches the model. Typing into one field is one step until the field is left or
    // Enter pressed, so a change from the field that is being typed into takes no new
    // snapshot; any other change (source nullptr or another object) starts a new step.
    void beginChange(const QObject* typingSource = nullptr);
    // A change with a name for the Edit menu ("Undo Move step up"); changeName() holds it
    // while its snapshot is taken.
    void beginNamedChange(const QString& what);
    const QString& changeName() const { return m_changeName; }
    // The field was left or Enter pressed: its next change is a new step.
    void endTyping(const QObject* typingSource);

    TProject& project() { return m_project; }
    TDesignerState& state() { return m_state; }
    TWindow& currentWindow();

    // --- Rendering ---------------------------------------------------------------------------
    // Removes the controls of the shown window and renders the current window anew, filling the
    // container registry in item order.
    void renderCurrentWindow();
    // Renders one stored item of a window with its parent resolved; nothing happens when its
    // main control already exists.
    void RenderItem(int window, int index);
    // Renders the item of the current window at index, with tag = index.
    void RebuildItem(int index);
    // Destroys the controls of one item of the current window (and of the items shown inside
    // it, for a container).
    void RemoveControls(int index);
    void removeAllControls();

    // --- Placement ---------------------------------------------------------------------------
    void StartPlacement(int kind);
    bool isPlacing() const { return m_placingKind >= 0; }
    int placingKind() const { return m_placingKind; }
    PlacementPreview* preview() const { return m_preview; }
    // Escape, or a release outside the window: the placement ends and nothing is created.
    void cancelPlacement();
    // What the left-button release does while placing: the preview goes, an undo snapshot is
    // taken and the item is created at the pointer's global position.
    void dropAt(const QPoint& globalPos);
    // Creates an item of the placing kind. From the toolbox the item lands where the preview
    // centred on globalPos lies, in the container under the pointer. Returns its index.
    int CreateItem(bool selectAfter, const QPoint& globalPos);
    // Creates a non-visual item (a tray menu entry) with the given caption, as the tray menu
    // editor does; no control is made for it.
    int createNonVisualItem(int kind, const QString& caption);

    // --- Selection ---------------------------------------------------------------------------
    void SelectByIndex(int index);
    void ClearSelection();
    // Writes CurrentItem back into the item array when it holds edits (saving, building and
    // every selection change do this).
    void commitWorkingCopy();
    void DeleteSelected();

    // --- Several items at once ------------------------------------------------------------
    // The selected items: the current item (the one with handles, selected last) and the
    // items selected with it. Indexes in the current window, in array order.
    QList<int> selectedIndexes() const;
    bool isSelected(int index) const;
    // Selects the items; the last one becomes the current item.
    void selectItems(const QList<int>& indexes);
    // Shift- or Ctrl-click: the item joins the selection, or leaves it when it was in it.
    void toggleSelected(int index);
    void selectAll();
    // The selected items as they are now (the current item's working copy included), in
    // array order, for Copy.
    std::vector<TItem> selectedItemsForCopy() const;
    // Paste: the items join the current window as one undo step and become the selection.
    void pasteItems(std::vector<TItem> items);
    // The Arrange menu: the selected items lying on the same container as the current item
    // are aligned to it, spaced evenly or given its size, as one undo step.
    void arrangeSelection(ArrangeCommand command);
    // Snapping of moved and dropped items to the grid (shown as dots) and to the edges of
    // neighbouring items; holding Alt places freely.
    void setSnapping(bool on);
    bool snapping() const { return m_snapping; }
    // The guide lines shown while an item is dragged next to a neighbour.
    const std::vector<QLine>& guides() const { return m_guides; }
    // After CurrentItem's position or size changed from outside (the Position and Size
    // fields): the controls take it and the handles follow.
    void applyCurrentItemBounds();
    void placeHandles();

    // --- Property changes of the selected item ---------------------------------------------
    // The selected item's controls show CurrentItem again after a property changed; the bounds
    // an alignment gives it are read back into CurrentItem, and the handles follow.
    void showCurrentItem();
    // The selected item was renamed from oldName (CurrentItem and the array already carry the
    // new name): its controls, capture layer and container area follow.
    void renameCurrentItemControls(const QString& oldName, const QString& newName);
    // Renames an item of a window (itemIndex -1: the window itself) and every reference to it
    // in the project, as one undo step, and shows the new name on the surface. Returns why the
    // name was refused, empty when it was taken (or was the name already).
    QString renameEverywhere(int windowIndex, int itemIndex, const QString& newName);
    // The selected Page Control gets one tab per caption: existing tabs take the captions, new
    // tabs are added, tabs past the last caption are removed with the items lying on them.
    void setCurrentPageControlTabs(const QStringList& captions);
    // A Data Grid's cells are edited on the surface; every change is stored in its item at once.
    void watchGridCells(QWidget* grid);
    // A double click on a Data Grid opens the cell under the pointer for typing.
    void editGridCellAt(QWidget* selectable, const QPoint& globalPos);
    // After the window was resized: the bounds of aligned items are read back into the items.
    void readBackItemBounds(const std::vector<std::pair<int, QRect>>& before);
    std::vector<std::pair<int, QRect>> visualItemBounds() const;

    // --- Look-ups ----------------------------------------------------------------------------
    QWidget* mainControl(const QString& itemName) const;
    QWidget* captureLayer(const QString& itemName) const;
    // The control that takes the mouse for an item: its capture layer, or the container itself.
    QWidget* selectableControl(const QString& itemName) const;
    QWidget* tabPage(const QString& internalName) const;
    QWidget* handle(int number) const { return m_nodes[size_t(number)]; }
    QString selectedControlName() const { return m_selectedControlName; }
    bool inReposition() const { return m_inReposition; }
    bool nodePositioning() const { return m_nodePositioning; }
    int dropTab() const { return m_dropTab; }
    static int tagOf(const QWidget* control);

Q_SIGNALS:
    // The properties area shows CurrentItem, or the window when nothing is selected.
    void propertiesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Controls
    {
        QWidget* main = nullptr;
        QWidget* capture = nullptr;
    };
    struct Parent
    {
        QWidget* widget = nullptr;
        QString name;
        int tab = -1;
        int containerIndex = -1;
    };

    QWidget* buildControls(TWindow& window, int index, QWidget* parent, bool creating);
    void registerContainer(TWindow& window, TItem& item, QWidget* main);
    Parent resolveParent(const QString& parentName) const;
    Parent hitContainer(const QPoint& globalPos, int newKind) const;
    int nextPageControlNumber() const;
    void forgetControls(const QString& name);
    // Whether the items may go: when steps elsewhere name them, the user is asked, with those
    // steps named.
    bool confirmDeletingReferenced(const QList<int>& indexes);
    // The controls of an item follow its new name.
    void renameControls(const QString& oldName, const QString& newName);
    void setTag(QWidget* control, int tag);

    // Pointer handling of items and handles.
    void pointerDown(QWidget* control, const QPoint& globalPos);
    void pointerMove(QWidget* control, const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
    void pointerUp();
    void nodeDown(int node, const QPoint& globalPos);
    void nodeMove(const QPoint& globalPos);
    void nodeUp();
    void placeHandlesAround(QWidget* control);
    void hideHandles();
    QWidget* controlForSelection(const QString& name) const;

    // Deletes the item at index with its controls and returns the names of the items that
    // lay inside it.
    QStringList deleteItemAt(int index);
    // Deletes the named item and everything inside it.
    void deleteItemNamed(const QString& name);
    int indexOfName(const QString& name) const;
    // The selection's outlines and the guides are drawn over the items.
    void updateOverlay();
    QRect surfaceRectOf(const QString& itemName) const;
    // Moves the other selected items along with a dragged one.
    void moveExtraSelection(const QPoint& delta);
    // The position a dragged or dropped item snaps to; guides are collected for drags.
    QPoint snappedPosition(const QRect& proposed, QWidget* parent, const QStringList& moving,
                           Qt::KeyboardModifiers modifiers, bool withGuides);

    TProject& m_project;
    TDesignerState& m_state;

    QHash<QString, Controls> m_controls;       // by item name
    QHash<QString, QWidget*> m_containerAreas; // Panel and Group Box names -> their widgets
    QHash<QString, QWidget*> m_tabPages;       // tab internal names -> pages
    QHash<QObject*, QWidget*> m_mouseOwner;    // widget that receives the mouse -> selectable
    QHash<QObject*, QWidget*> m_captureOf;     // main control -> its capture layer

    // Placement.
    int m_placingKind = -1;
    bool m_placingFromToolbox = false;
    int m_dropTab = -1;
    QPointer<PlacementPreview> m_preview;

    // The items selected together with the current item, by name.
    QStringList m_extraSelection;
    QWidget* m_overlay = nullptr;
    bool m_snapping = true;
    std::vector<QLine> m_guides;
    // Rubber-band selection on the empty surface.
    QPoint m_bandOrigin;
    QWidget* m_band = nullptr;
    bool m_bandAdds = false;
    // A Shift-press: the selection before it and the item pressed.
    QList<int> m_shiftClick;
    int m_shiftClickItem = -1;
    // Where the dragged item was when the drag began and where the pointer went down.
    QPoint m_dragOrigin;
    QPoint m_dragPointer;

    QString m_changeName;
    // The field whose typing makes up the open undo step, if any.
    const QObject* m_typingSource = nullptr;

    // Selection.
    QString m_selectedControlName;
    QPoint m_oldPos;
    bool m_inReposition = false;
    bool m_pointerMoved = false;
    bool m_nodePositioning = false;
    bool m_nodeMoved = false;
    int m_activeNode = -1;
    std::array<QWidget*, 8> m_nodes{};
    QPointer<QWidget> m_currentNodeControl;
};

} // namespace kivo
