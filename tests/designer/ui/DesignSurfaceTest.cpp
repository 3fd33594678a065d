/*
 * Tests of the design surface, driven through a shown builder: placing items by drop, picking the
 * container a drop lands in, rendering stored items, selection with its working copy, mouse moves
 * and resizes, and deletes. init gives each test an 800 x 600 window with snapping off, and
 * replaces the undo hook with a counter, so positions can be checked to the pixel and snapshots
 * counted. Items are named Item1, Item2 and so on. An item lying on the surface has the parent
 * name Panel10. A page control's tabs are named ___<page control number>_<tab>. Items are stored
 * in the window array, while edits go first to the state's working copy (CurrentItem) and reach
 * the array only on a commit.
 */
#include "designer/ui/DesignSurface.h"
#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/PlacementPreview.h"
#include "designer/ui/PropertiesArea.h"

#include "DesignerTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

class DesignSurfaceTest : public QObject, protected ShownBuilder
{
    Q_OBJECT

private:
    // The number of undo snapshots taken since the last reset; init resets it, and so does a test
    // that wants to count only its own step.
    int m_snapshots = 0;

    DesignSurface* surface() { return m_window->surface(); }
    TWindow& window() { return m_project->ArrWindows[0]; }
    const TItem& item(int index) { return window().ArrItems[size_t(index)]; }

    // Places an item of the kind with the pointer at a point of the surface, the way the
    // preview's drop does.
    int drop(int kind, const QPoint& surfacePoint)
    {
        surface()->StartPlacement(kind);
        const int before = window().ItemsCount();
        surface()->dropAt(surface()->mapToGlobal(surfacePoint));
        return before == window().ItemsCount() ? -1 : window().ItemsCount();
    }

    // Replaces the stored items wholesale and reopens window 0, so the surface is rebuilt only
    // from the model.
    void render(std::vector<TItem> items)
    {
        window().ArrItems = std::move(items);
        m_window->openWindow(0);
    }

    // The window made large, so drops have room.
    void enlarge()
    {
        // paintFrame is needed because a size set only in the model does not re-lay the viewport.
        window().Width = 800;
        window().Height = 600;
        m_window->viewport()->paintFrame();
    }

    // The widget that takes mouse presses for an item: a capture layer for ordinary items, and the
    // main control itself for containers, which have no layer.
    QWidget* selectable(int index) { return surface()->selectableControl(item(index).Name); }

    void click(QWidget* control, const QPoint& at = QPoint(2, 2))
    {
        QTest::mousePress(control, Qt::LeftButton, {}, at);
        QTest::mouseRelease(control, Qt::LeftButton, {}, at);
    }

    void sendMove(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers)
    {
        // QTest::mouseMove carries no modifiers or held buttons, so the move is built by hand with
        // the left button down and the given modifiers.
        QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(widget, &move);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }

    void init()
    {
        QVERIFY(showBuilder());
        m_snapshots = 0;
        surface()->takeUndoSnapshot = [this] { ++m_snapshots; };
        // These tests follow exact pixels; snapping to the grid and neighbours has its own.
        surface()->setSnapping(false);
        enlarge();
    }

    void cleanup() { closeBuilder(); }

    void dropNextToAndIntoAPanel_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("parent");
        // The panel lies at (100, 100), 185 x 91.
        QTest::newRow("3 px inside the left edge") << QPoint(103, 140) << "Panel10";
        QTest::newRow("4 px inside the left edge") << QPoint(104, 140) << "Item1";
        QTest::newRow("3 px inside the bottom edge") << QPoint(180, 100 + 90 - 3) << "Panel10";
        QTest::newRow("4 px inside the bottom edge") << QPoint(180, 100 + 90 - 4) << "Item1";
        QTest::newRow("middle") << QPoint(190, 145) << "Item1";
        QTest::newRow("outside") << QPoint(400, 300) << "Panel10";
    }

    void dropNextToAndIntoAPanel()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QString, parent);
        render({storedItem(kItemPanel, QStringLiteral("Item1"), {100, 100, 185, 91})});

        const int index = drop(kItemButton, pointer);
        QCOMPARE(index, 1);
        const TItem& button = item(index);
        QCOMPARE(button.ParentName, parent);
        QCOMPARE(button.PageControlIndex, -1);
        // A new button takes the next free name, the caption "My Button" and a 75 x 25 size.
        QCOMPARE(button.Name, QStringLiteral("Item2"));
        QCOMPARE(button.Caption, QStringLiteral("My Button"));
        QCOMPARE(QSize(button.Width, button.Height), QSize(75, 25));
        // The preview was centred on the pointer; the item keeps its place relative to the
        // container it landed in.
        const QPoint origin = parent == QLatin1String("Item1") ? QPoint(100, 100) : QPoint(0, 0);
        // The drop subtracts half the preview size, (37, 12), and then the origin of the container
        // it lands in. In the middle row (190, 145) gives (153, 133), minus the panel's (100,
        // 100): (53, 33).
        QCOMPARE(QPoint(button.X, button.Y), pointer - QPoint(37, 12) - origin);
        QWidget* control = surface()->mainControl(button.Name);
        QVERIFY(control);
        // The control is re-parented to the panel's control, named Item1, or to the surface, named
        // Panel10.
        QCOMPARE(control->parentWidget()->objectName(), parent == QLatin1String("Item1")
                                                            ? QStringLiteral("Item1")
                                                            : QStringLiteral("Panel10"));
        QCOMPARE(control->pos(), QPoint(button.X, button.Y));
        // The new item is selected, and the drop took one undo snapshot.
        QCOMPARE(m_state->CurrentItemIndex, index);
        QCOMPARE(m_snapshots, 1);
        if (parent == QLatin1String("Item1")) {
            // Children stays 0 while ArrChildren lists the one new name.
            QCOMPARE(window().ArrPanels[0].Children, 0);
            QCOMPARE(window().ArrPanels[0].ArrChildren, QStringList{QStringLiteral("Item2")});
        }
    }

    void laterContainerPassesWin_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("pageControlIndex");
        // A page control at (50, 50), a panel over it at (60, 80) and a group box over both at
        // (70, 100); the pointer lies inside all three.
        QTest::newRow("button: group box wins") << int(kItemButton) << "Item3" << -1;
        QTest::newRow("page control: never on a tab") << int(kItemPageControl) << "Item3" << -1;
    }

    void laterContainerPassesWin()
    {
        QFETCH(int, kind);
        QFETCH(QString, parent);
        QFETCH(int, pageControlIndex);
        render({storedItem(kItemPageControl, QStringLiteral("Item1"), {50, 50, 400, 300}),
                storedItem(kItemPanel, QStringLiteral("Item2"), {60, 80, 300, 200}),
                storedItem(kItemGroupBox, QStringLiteral("Item3"), {70, 100, 250, 150})});
        const int index = drop(kind, QPoint(150, 160));
        QCOMPARE(item(index).ParentName, parent);
        QCOMPARE(item(index).PageControlIndex, pageControlIndex);
    }

    void pageControlAndFlashPlayerSkipTabs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("page control") << int(kItemPageControl);
        QTest::newRow("flash player") << int(kItemFlashPlayer);
    }

    void pageControlAndFlashPlayerSkipTabs()
    {
        QFETCH(int, kind);
        render({storedItem(kItemPageControl, QStringLiteral("Item1"), {20, 20, 600, 400})});
        const int index = drop(kind, QPoint(300, 200));
        // Even with the pointer over the page control, these kinds land on the surface itself.
        QCOMPARE(item(index).ParentName, QStringLiteral("Panel10"));
        QCOMPARE(item(index).PageControlIndex, -1);
        QCOMPARE(surface()->mainControl(item(index).Name)->parentWidget(), surface());
    }

    void dropOnTheActiveTab()
    {
        // The last two arguments give the parent name and the page control's number, 0. This is
        // why its tab names start ___0_.
        render({storedItem(kItemPageControl, QStringLiteral("Item1"), {20, 20, 300, 200},
                           QStringLiteral("Panel10"), 0)});
        auto* tabs = qobject_cast<QTabWidget*>(surface()->mainControl(QStringLiteral("Item1")));
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        const int index = drop(kItemButton, QPoint(150, 120));
        const TItem& button = item(index);
        // With tab 1 open, the button goes onto page ___0_1, and PageControlIndex records the tab.
        QCOMPARE(button.ParentName, QStringLiteral("___0_1"));
        QCOMPARE(button.PageControlIndex, 1);
        QWidget* page = tabs->widget(1);
        QCOMPARE(surface()->mainControl(button.Name)->parentWidget(), page);
        const QPoint pageOrigin = page->mapTo(surface(), QPoint(0, 0));
        // The position is relative to the tab page, mapped into surface coordinates, after the
        // same centring offset of (37, 12).
        QCOMPARE(QPoint(button.X, button.Y), QPoint(150, 120) - QPoint(37, 12) - pageOrigin);
        // The drop leaves the open tab as it was.
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(window().ArrPageControls[0].ArrChildren, QStringList{button.Name});
    }

    void containersOnAHiddenTabTakeNothing()
    {
        const int tabs = drop(kItemPageControl, QPoint(200, 150));
        const int panel = drop(kItemPanel, QPoint(200, 160));
        // The panel is dropped inside the new page control's open tab, ___0_0.
        QCOMPARE(item(panel).ParentName, QStringLiteral("___0_0"));
        auto* tabControl = qobject_cast<QTabWidget*>(surface()->mainControl(item(tabs).Name));
        tabControl->setCurrentIndex(1);
        // The panel lies on the first tab, out of sight: the button goes onto the open tab.
        const int button = drop(kItemButton, QPoint(200, 160));
        QCOMPARE(item(button).ParentName, QStringLiteral("___0_1"));
        QCOMPARE(item(button).PageControlIndex, 1);
    }

    void newPageControlsNumberTheirTabs()
    {
        // A new page control has three tabs. Its caption alternates tab titles and page names,
        // each followed by "||||", so section 1 is the first tab's page name.
        QCOMPARE(item(drop(kItemPageControl, QPoint(150, 100))).Caption,
                 QStringLiteral("Tab1||||___0_0||||Tab2||||___0_1||||Tab3||||___0_2||||"));
        QCOMPARE(item(drop(kItemPageControl, QPoint(500, 100))).Caption.section("||||", 1, 1),
                 QStringLiteral("___1_0"));
        QCOMPARE(item(drop(kItemPageControl, QPoint(150, 400))).Caption.section("||||", 1, 1),
                 QStringLiteral("___2_0"));
        // PageControlCount 2 means three page controls, numbered 0, 1 and 2.
        QCOMPARE(window().PageControlCount, 2);
    }

    void dropThroughThePreviewsMouseGrab()
    {
        surface()->StartPlacement(kItemCheckBox);
        PlacementPreview* preview = surface()->preview();
        QVERIFY(preview->isVisible());
        // While placing, the preview grabs the mouse, so presses, moves and the release reach it
        // wherever the pointer is.
        QCOMPARE(QWidget::mouseGrabber(), preview);
        // The check box preview is 81 x 17.
        QCOMPARE(preview->size(), QSize(81, 17));

        // It follows the pointer with no button down...
        const QPoint passing = surface()->mapToGlobal(QPoint(100, 50));
        QMouseEvent hover(QEvent::MouseMove, preview->mapFromGlobal(passing), passing, Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &hover);
        QCOMPARE(preview->geometry().center(), passing);
        // ...and with one.
        const QPoint target = surface()->mapToGlobal(QPoint(300, 200));
        QTest::mousePress(preview, Qt::LeftButton, {}, preview->mapFromGlobal(target));
        QTest::mouseMove(preview, preview->mapFromGlobal(target));
        QCOMPARE(preview->geometry().center(), target);
        // A press drops nothing; the release does.
        QCOMPARE(window().ItemsCount(), -1);
        QTest::mouseRelease(preview, Qt::LeftButton, {}, preview->mapFromGlobal(target));

        QCOMPARE(window().ItemsCount(), 0);
        // The centring offset is half the preview size rounded down: 81 / 2 = 40 and 17 / 2 = 8.
        QCOMPARE(QPoint(item(0).X, item(0).Y), QPoint(300 - 40, 200 - 8));
        QVERIFY(!preview->isVisible());
        QVERIFY(QWidget::mouseGrabber() != preview);
        QVERIFY(!surface()->isPlacing());
        // The watch is over: a later release creates nothing.
        QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(window().ItemsCount(), 0);
    }

    void everyToolsKindPlacesWithItsControls()
    {
        int x = 10;
        for (const TToolsMenuEntry& entry : ItemCatalogue::toolsMenu()) {
            // Reapplied before each drop; the drops are spaced 400 px apart along a 9000 px wide
            // window so each one lands on open surface.
            window().Width = 9000;
            m_window->viewport()->paintFrame();
            const int index = drop(entry.kind, QPoint(x + 200, 300));
            x += 400;
            const TItem& placed = item(index);
            QCOMPARE(placed.ItemType, entry.kind);
            QVERIFY(surface()->mainControl(placed.Name));
            const bool container = ItemCatalogue::isContainer(entry.kind);
            // Only non-container kinds get a capture layer.
            QCOMPARE(surface()->captureLayer(placed.Name) == nullptr, container);
            // The tag on each selectable control is the item's index, and selection uses it to
            // find the item.
            QCOMPARE(DesignSurface::tagOf(surface()->selectableControl(placed.Name)), index);
        }
    }

    void trayMenuEntryStaysOffTheSurface()
    {
        drop(kItemButton, QPoint(100, 100));
        // createNonVisualItem places the item by kind and caption, with no pointer.
        const int index = surface()->createNonVisualItem(kItemTrayMenuEntry, "Open");
        const TItem& entry = item(index);
        QVERIFY(!entry.Visual);
        QCOMPARE(entry.ParentName, QStringLiteral("Panel10"));
        // The tray menu entry carries its package name, and it has no control on the surface.
        QCOMPARE(entry.PackageName, QStringLiteral("dclstd190.bpl"));
        QCOMPARE(entry.Caption, QStringLiteral("Open"));
        QVERIFY(!surface()->mainControl(entry.Name));
    }

    void renderingRegistersContainersInItemOrder()
    {
        render({storedItem(kItemButton, QStringLiteral("Item1"), {5, 5, 75, 25}),
                storedItem(kItemPanel, QStringLiteral("Item2"), {10, 40, 185, 91}),
                storedItem(kItemButton, QStringLiteral("Item3"), {5, 5, 75, 25},
                           QStringLiteral("Item4")),
                storedItem(kItemGroupBox, QStringLiteral("Item4"), {210, 40, 201, 105}),
                storedItem(kItemButton, QStringLiteral("Item5"), {5, 20, 75, 25},
                           QStringLiteral("Item4"))});
        // Containers are registered in item order as they render: Item2 into ArrPanels slot 0,
        // then Item4 into slot 1. PanelCount, counting like ItemsCount, is 1. Each container's
        // ParentIndex is its slot.
        QCOMPARE(window().PanelCount, 1);
        QCOMPARE(window().ArrPanels[0].Name, QStringLiteral("Item2"));
        QCOMPARE(window().ArrPanels[1].Name, QStringLiteral("Item4"));
        QCOMPARE(item(1).ParentIndex, 0);
        QCOMPARE(item(3).ParentIndex, 1);
        // A container later in the list has no control yet: its item goes onto the surface
        // rather than nowhere. One that was made before takes its items.
        QCOMPARE(surface()->mainControl(QStringLiteral("Item3"))->parentWidget(), surface());
        QCOMPARE(surface()->mainControl(QStringLiteral("Item5"))->parentWidget(),
                 surface()->mainControl(QStringLiteral("Item4")));
        // Rendering changes nothing stored.
        QCOMPARE(item(4).ParentName, QStringLiteral("Item4"));
        for (int i = 0; i <= window().ItemsCount(); ++i)
            QCOMPARE(DesignSurface::tagOf(selectable(i)), i);
        // An item already shown is not rendered twice.
        QWidget* panel = surface()->mainControl(QStringLiteral("Item2"));
        // Rendering the panel a second time keeps the existing control and does not register it
        // again.
        surface()->RenderItem(0, 1);
        QCOMPARE(surface()->mainControl(QStringLiteral("Item2")), panel);
        QCOMPARE(window().PanelCount, 1);
        // Removing a container's controls removes those shown inside it.
        surface()->RemoveControls(3);
        QVERIFY(!surface()->mainControl(QStringLiteral("Item4")));
        QVERIFY(!surface()->mainControl(QStringLiteral("Item5")));
        QVERIFY(surface()->mainControl(QStringLiteral("Item3")));
    }

    void tabsResolveThroughTheirOwnerAfterAnEarlierPageControlWasDeleted()
    {
        // The second page control was made as number 1; after the first is deleted and the
        // window rendered again it sits in slot 0, yet its items stay on its tabs.
        render({storedItem(kItemPageControl, QStringLiteral("Item1"), {10, 10, 200, 150},
                           QStringLiteral("Panel10"), 0),
                storedItem(kItemPageControl, QStringLiteral("Item2"), {250, 10, 300, 200},
                           QStringLiteral("Panel10"), 1),
                storedItem(kItemButton, QStringLiteral("Item3"), {5, 5, 75, 25},
                           QStringLiteral("___1_2"))});
        // Deleting Item1 leaves Item2 as the only page control; reopening re-registers it in slot
        // 0, and PageControlCount 0 counts that one control.
        SelectByIndexAndDelete(0);
        m_window->openWindow(0);
        QCOMPARE(window().PageControlCount, 0);
        auto* tabs = qobject_cast<QTabWidget*>(surface()->mainControl(QStringLiteral("Item2")));
        // ___1_2 still resolves to Item2's tab 2, because tab names are matched to the page
        // control that owns them, not to its slot.
        QCOMPARE(surface()->mainControl(QStringLiteral("Item3"))->parentWidget(), tabs->widget(2));
        // A new page control takes a number no tab of the window carries yet.
        const int index = drop(kItemPageControl, QPoint(150, 400));
        // Number 1 is still carried by Item2's tabs, so the new page control takes number 2.
        QCOMPARE(item(index).Caption.section("||||", 1, 1), QStringLiteral("___2_0"));
    }

    // QtTest runs only private slots without parameters, so this helper is not run as a test.
    void SelectByIndexAndDelete(int index)
    {
        surface()->SelectByIndex(index);
        surface()->DeleteSelected();
    }

    void selectingAnotherItemCommitsTheWorkingCopy()
    {
        const int a = drop(kItemButton, QPoint(100, 100));
        const int b = drop(kItemButton, QPoint(300, 100));
        click(selectable(a));
        QCOMPARE(m_state->CurrentItemIndex, a);
        m_window->properties()->field(PropertiesArea::kLeft)->setText("77");
        // An edit in the properties changes only the working copy.
        QCOMPARE(m_state->CurrentItem.X, 77);
        // The array still holds the state before the edit until the next commit.
        QVERIFY(item(a).X != 77);
        click(selectable(b));
        // Selecting b first writes a's working copy back to the array.
        QCOMPARE(item(a).X, 77);
        QCOMPARE(m_state->CurrentItemIndex, b);
        QCOMPARE(m_state->CurrentItem.Name, item(b).Name);
        // A capture layer is named after its item with "_op", and the selected control is b's
        // layer.
        QCOMPARE(surface()->selectedControlName(), item(b).Name + "_op");
        // Clearing commits too and leaves the window selected.
        m_window->properties()->field(PropertiesArea::kTop)->setText("5");
        surface()->ClearSelection();
        QCOMPARE(item(b).Y, 5);
        QCOMPARE(m_state->CurrentItemIndex, -1);
        // Clearing resets the working copy to an empty item (Index -1, type 0) and hides the
        // handles.
        QCOMPARE(m_state->CurrentItem.Index, -1);
        QCOMPARE(m_state->CurrentItem.ItemType, 0);
        QVERIFY(!surface()->handle(0)->isVisible());
    }

    void clickOnTheEmptySurfaceClearsTheSelection()
    {
        const int a = drop(kItemButton, QPoint(100, 100));
        QCOMPARE(m_state->CurrentItemIndex, a);
        // (600, 500) lies on bare surface, away from the button placed near (100, 100).
        click(surface(), QPoint(600, 500));
        QCOMPARE(m_state->CurrentItemIndex, -1);
        // With no item selected, the properties panel describes the window.
        QCOMPARE(m_window->properties()->typeLabel()->text(), QStringLiteral("Window"));
    }

    void containersTakeTheMouseThemselves()
    {
        const int panel = drop(kItemPanel, QPoint(150, 100));
        // Dropped onto the panel, the button goes inside it.
        const int inside = drop(kItemButton, QPoint(150, 100));
        const int tabs = drop(kItemPageControl, QPoint(500, 300));
        QWidget* panelControl = surface()->mainControl(item(panel).Name);
        QCOMPARE(selectable(panel), panelControl);
        QVERIFY(!surface()->captureLayer(item(panel).Name));

        // Dragging the panel by its free area carries the button inside it along.
        QTest::mousePress(panelControl, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_state->CurrentItemIndex, panel);
        QCOMPARE(surface()->selectedControlName(), item(panel).Name);
        QTest::mouseMove(panelControl, QPoint(25, 35));
        QTest::mouseRelease(panelControl, Qt::LeftButton, {}, QPoint(25, 35));
        // The array still holds the position from before the drag, because a move is committed
        // only on the next selection change.
        const QPoint dropped(item(panel).X, item(panel).Y);
        // The press at (5, 5) and release at (25, 35) move the panel by (20, 30).
        QCOMPARE(panelControl->pos(), dropped + QPoint(20, 30));
        QCOMPARE(QPoint(m_state->CurrentItem.X, m_state->CurrentItem.Y), dropped + QPoint(20, 30));
        QWidget* button = surface()->mainControl(item(inside).Name);
        QCOMPARE(button->parentWidget(), panelControl);
        // The button moves with its parent control, keeping its stored offset inside the panel.
        QCOMPARE(button->pos(), QPoint(item(inside).X, item(inside).Y));

        // A press on a tab page selects its page control; the tab bar keeps switching tabs.
        auto* tabControl = qobject_cast<QTabWidget*>(surface()->mainControl(item(tabs).Name));
        // A press on a tab page selects the page control, which is not committed until then; this
        // also commits the panel's move.
        QTest::mouseClick(tabControl->widget(0), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_state->CurrentItemIndex, tabs);
        // Selecting it committed the panel's move.
        QCOMPARE(QPoint(item(panel).X, item(panel).Y), panelControl->pos());
        QTest::mouseClick(tabControl->tabBar(), Qt::LeftButton, {},
                          tabControl->tabBar()->tabRect(2).center());
        QCOMPARE(tabControl->currentIndex(), 2);
        // Clicking tab 2 in the tab bar changes the open tab but not the selection.
        QCOMPARE(m_state->CurrentItemIndex, tabs);
    }

    void draggingMovesTheItemAndItsHandles()
    {
        const int a = drop(kItemButton, QPoint(100, 100));
        QWidget* layer = selectable(a);
        const QPoint start = layer->pos();
        QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(10, 10));
        // inReposition is true only between the press and the release of a plain drag.
        QVERIFY(surface()->inReposition());
        QTest::mouseMove(layer, QPoint(30, 15));
        // The second move uses the same local point; since the layer followed the first move, it
        // is a new place on screen. The checks below rely only on the position having changed and
        // on every view agreeing.
        QTest::mouseMove(layer, QPoint(30, 15)); // the layer moved under the pointer
        QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(!surface()->inReposition());
        QWidget* main = surface()->mainControl(item(a).Name);
        QCOMPARE(main->pos(), layer->pos());
        QCOMPARE(QPoint(m_state->CurrentItem.X, m_state->CurrentItem.Y), main->pos());
        QVERIFY(main->pos() != start);
        // Handle 0 is centred on the control's top-left corner, 2 px up and left.
        QCOMPARE(surface()->handle(0)->geometry().topLeft(), main->pos() - QPoint(2, 2));
        QCOMPARE(m_window->properties()->field(PropertiesArea::kLeft)->text(),
                 QString::number(main->x()));
    }

    void shiftDragResizesAboveTwentyPixels_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("expected");
        // A shift-drag sets each side to the pointer's local coordinate, but only where that
        // coordinate is over 20. At (140, 10) the width becomes 140 and the height keeps 25.
        QTest::newRow("15 x 15 is too small") << QPoint(15, 15) << QSize(75, 25);
        QTest::newRow("20 x 20 is too small") << QPoint(20, 20) << QSize(75, 25);
        QTest::newRow("21 x 21") << QPoint(21, 21) << QSize(21, 21);
        QTest::newRow("only the width") << QPoint(140, 10) << QSize(140, 25);
        QTest::newRow("larger") << QPoint(200, 90) << QSize(200, 90);
    }

    void shiftDragResizesAboveTwentyPixels()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QSize, expected);
        const int a = drop(kItemButton, QPoint(100, 100));
        QWidget* layer = selectable(a);
        QTest::mousePress(layer, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
        sendMove(layer, pointer, Qt::ShiftModifier);
        QTest::mouseRelease(layer, Qt::LeftButton, Qt::ShiftModifier, pointer);
        QCOMPARE(QSize(m_state->CurrentItem.Width, m_state->CurrentItem.Height), expected);
        QCOMPARE(surface()->mainControl(item(a).Name)->size(), expected);
        QCOMPARE(layer->size(), expected);
    }

    void handleDragsMoveTheirEdges_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // The button lies at (100, 100), 75 x 25.
        QTest::newRow("0 left and top") << 0 << QPoint(-10, -5) << QRect(90, 95, 85, 30);
        QTest::newRow("1 top") << 1 << QPoint(30, -5) << QRect(100, 95, 75, 30);
        QTest::newRow("2 right and top") << 2 << QPoint(10, 5) << QRect(100, 105, 85, 20);
        QTest::newRow("3 right") << 3 << QPoint(10, 40) << QRect(100, 100, 85, 25);
        QTest::newRow("4 right and bottom") << 4 << QPoint(10, 5) << QRect(100, 100, 85, 30);
        QTest::newRow("5 bottom") << 5 << QPoint(10, 5) << QRect(100, 100, 75, 30);
        QTest::newRow("6 left and bottom") << 6 << QPoint(-10, 5) << QRect(90, 100, 85, 30);
        QTest::newRow("7 left") << 7 << QPoint(20, 5) << QRect(120, 100, 55, 25);
        QTest::newRow("across the opposite edge") << 3 << QPoint(-200, 0) << QRect(100, 100, 1, 25);
    }

    void handleDragsMoveTheirEdges()
    {
        QFETCH(int, node);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        // With the centring offset of (37, 12), this drop puts the button at exactly (100, 100).
        const int a = drop(kItemButton, QPoint(100 + 37, 100 + 12));
        QCOMPARE(QRect(item(a).X, item(a).Y, item(a).Width, item(a).Height),
                 QRect(100, 100, 75, 25));
        QWidget* handle = surface()->handle(node);
        QVERIFY(handle->isVisible());
        QCOMPARE(handle->objectName(), QStringLiteral("Node%1").arg(node));
        // The middle pixel of a 5 x 5 handle.
        const QPoint centre(2, 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, centre);
        // nodePositioning is true only while a handle is held.
        QVERIFY(surface()->nodePositioning());
        QTest::mouseMove(handle, centre + delta);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + delta);
        QVERIFY(!surface()->nodePositioning());
        const TItem& current = m_state->CurrentItem;
        QCOMPARE(QRect(current.X, current.Y, current.Width, current.Height), expected);
        QCOMPARE(surface()->mainControl(item(a).Name)->geometry(), expected);
        QCOMPARE(selectable(a)->geometry(), expected);
    }

    void handleShapes()
    {
        // The corner handles get diagonal cursors and the mid-edge handles straight ones, in
        // handle order.
        const Qt::CursorShape shapes[8] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(surface()->handle(k)->cursor().shape(), shapes[k]);
            QCOMPARE(surface()->handle(k)->size(), QSize(5, 5));
        }
    }

    void deletingTheFirstOfThreeRenumbersTags()
    {
        drop(kItemButton, QPoint(100, 100));
        drop(kItemLabel, QPoint(300, 100));
        drop(kItemPanel, QPoint(300, 300));
        const QString second = item(1).Name;
        const QString third = item(2).Name;
        // Counts only the delete's snapshots, not those of the three drops.
        m_snapshots = 0;
        SelectByIndexAndDelete(0);
        QCOMPARE(window().ItemsCount(), 1);
        QCOMPARE(item(0).Name, second);
        QCOMPARE(item(1).Name, third);
        // The surviving items moved down one slot, and their tags were renumbered to match.
        QCOMPARE(DesignSurface::tagOf(selectable(0)), 0);
        QCOMPARE(DesignSurface::tagOf(selectable(1)), 1);
        QVERIFY(!surface()->mainControl(QStringLiteral("Item1")));
        QVERIFY(!surface()->captureLayer(QStringLiteral("Item1")));
        QCOMPARE(m_state->CurrentItemIndex, -1);
        QCOMPARE(m_snapshots, 1);
        // The renumbered tags select the right items.
        click(selectable(1));
        QCOMPARE(m_state->CurrentItem.Name, third);
    }

    void deletingAContainerDeletesWhatLiesInIt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("page control") << int(kItemPageControl);
        QTest::newRow("panel") << int(kItemPanel);
        QTest::newRow("group box") << int(kItemGroupBox);
    }

    void deletingAContainerDeletesWhatLiesInIt()
    {
        QFETCH(int, kind);
        // A button placed outside before the container and a check box after it must both survive
        // the delete.
        const int outside = drop(kItemButton, QPoint(600, 500));
        const int container = drop(kind, QPoint(200, 150));
        const QString containerName = item(container).Name;
        const int first = drop(kItemButton, QPoint(150, 130));
        if (kind == kItemPageControl) {
            // The nested panel lands on tab 2 of the page control.
            qobject_cast<QTabWidget*>(surface()->mainControl(containerName))->setCurrentIndex(2);
        }
        // A container of the same pass inside it; a later item of a pass wins the drop.
        const int second =
            drop(kind == kItemPageControl ? int(kItemPanel) : kind, QPoint(200, 170));
        const int nested = drop(kItemLabel, QPoint(200, 170));
        QVERIFY(item(first).ParentName != QLatin1String("Panel10"));
        QVERIFY(item(second).ParentName != QLatin1String("Panel10"));
        QCOMPARE(item(nested).ParentName, item(second).Name);
        const int after = drop(kItemCheckBox, QPoint(600, 400));
        const QString outsideName = item(outside).Name;
        const QString afterName = item(after).Name;

        SelectByIndexAndDelete(container);
        // Only the button from before and the check box from after remain: ItemsCount 1 means two
        // items.
        QCOMPARE(window().ItemsCount(), 1);
        QCOMPARE(item(0).Name, outsideName);
        QCOMPARE(item(1).Name, afterName);
        QCOMPARE(DesignSurface::tagOf(selectable(1)), 1);
        QVERIFY(!surface()->mainControl(containerName));
        // Nothing is left behind without a control.
        for (int i = 0; i <= window().ItemsCount(); ++i)
            QVERIFY(surface()->mainControl(item(i).Name));
    }

    void savingCommitKeepsTheSelection()
    {
        const int a = drop(kItemButton, QPoint(100, 100));
        m_window->properties()->field(PropertiesArea::kWidth)->setText("99");
        // commitWorkingCopy writes the working copy to the array, as a save needs, but unlike
        // ClearSelection it keeps the item selected and its handles shown.
        surface()->commitWorkingCopy();
        QCOMPARE(item(a).Width, 99);
        QCOMPARE(m_state->CurrentItemIndex, a);
        QVERIFY(surface()->handle(0)->isVisible());
    }
};

QTEST_MAIN(DesignSurfaceTest)
#include "DesignSurfaceTest.moc"
