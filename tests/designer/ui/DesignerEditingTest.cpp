// The designer as a user meets it, through the real widgets and the real undo history: a
// deleted item goes for good, every change is one undo step, placements can be called off,
// pastes are seen and selected, several items are selected, moved, deleted and arranged
// together, and labels fit their captions.

#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/PlacementPreview.h"
#include "designer/ui/ProjectTreePanel.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/ToolboxColumn.h"
#include "designer/ui/panels/KindPanel.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetFactory.h"
#include "platform/UserStore.h"

#include "DesignerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace kivo;
using namespace kivo::test;

// Each test slot starts from a fresh project, designer state, builder window and lifecycle made by
// init() and torn down by cleanup(), so no test sees another's items, undo history or files.
class DesignerEditingTest : public QObject
{
    Q_OBJECT

private:
    // The temporary folder holds the settings file, history, undo folder and clipboard file, so
    // every run writes only into a folder that is removed with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;

    // Shortcuts to the live surface and the first window; item() reads the project's copy, which
    // may lag behind the surface until commitWorkingCopy() runs.
    DesignSurface* surface() { return m_window->surface(); }
    TWindow& window0() { return m_project->ArrWindows[0]; }
    const TItem& item(int index) { return window0().ArrItems[size_t(index)]; }
    QAction* command(BuilderWindow::Command which) { return m_window->command(which); }
    // The widget the user clicks or drags to pick an item, looked up by the item's current name,
    // so it must be fetched again after a rename.
    QWidget* selectable(int index) { return surface()->selectableControl(item(index).Name); }

    // What the user designed, as undo must bring it back: every window's settings and every
    // item's fields that the designer edits.
    QString document()
    {
        // Edits still held on the surface are written into the project first; without this, a
        // comparison could miss a drag or a typed value that has not been committed yet.
        surface()->commitWorkingCopy();
        QStringList lines;
        for (const TWindow& window : m_project->ArrWindows) {
            // One line per window and one per item, joined by newlines, so two snapshots compare
            // equal only when every listed field matches, including the grid's stored cell XML.
            lines << QStringLiteral("window %1 '%2' %3x%4 border %5 state %6")
                         .arg(window.Name, window.Title)
                         .arg(window.Width)
                         .arg(window.Height)
                         .arg(window.BorderType)
                         .arg(window.WindowState);
            for (const TItem& item : window.ArrItems)
                lines << QStringLiteral("%1 kind %2 at %3,%4 %5x%6 '%7' hint '%8' align %9 %10")
                             .arg(item.Name)
                             .arg(item.ItemType)
                             .arg(item.X)
                             .arg(item.Y)
                             .arg(item.Width)
                             .arg(item.Height)
                             .arg(item.Caption, item.Hint)
                             .arg(item.Align)
                             .arg(item.GridContentXML);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Placement starts with the kind, then drops at the surface point mapped to the screen, as the
    // placement preview works in global coordinates. The result is the last item's index: the
    // first drop on an empty window returns 0, and ItemsCount() is -1 when a window has no items.
    int drop(int kind, const QPoint& at)
    {
        surface()->StartPlacement(kind);
        surface()->dropAt(surface()->mapToGlobal(at));
        return window0().ItemsCount();
    }

    // Looks a field up by object name in the panel of the current kind; gives nullptr when no kind
    // panel is shown or no child has that name.
    template <typename T> T* panelField(const QString& name)
    {
        QWidget* panel = m_window->properties()->kindPanel();
        return panel ? panel->findChild<T*>(name) : nullptr;
    }

    // A drag as the hand does it: the pointer's positions on the screen are fixed, wherever the
    // control has moved to in between.
    void drag(QWidget* control, const QPoint& from, const QPoint& to,
              Qt::KeyboardModifiers modifiers = {})
    {
        // Both ends are fixed on the screen before the press, because the control follows the
        // pointer, and points taken from its local frame later would drift with it.
        const QPoint start = control->mapToGlobal(from);
        const QPoint end = control->mapToGlobal(to);
        QTest::mousePress(control, Qt::LeftButton, {}, from);
        // One move halfway and one at the end; each is mapped back into the control's frame at the
        // moment it is sent, since the control may have moved by then. Sending the event directly
        // lets the held left button and the modifiers go with it.
        for (const QPoint& global : {start + (end - start) / 2, end}) {
            QMouseEvent move(QEvent::MouseMove, control->mapFromGlobal(global), global,
                             Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(control, &move);
        }
        // The release uses the same modifiers as the moves, so an Alt drag ends as an Alt drag.
        QTest::mouseRelease(control, Qt::LeftButton, modifiers, control->mapFromGlobal(end));
    }

    void typeInto(QLineEdit* field, const QString& text)
    {
        // Focus and select-all first so the typed text replaces the old value instead of being
        // added to it; Return then commits the field.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The tree's node of an item, clicked as the user does.
    void clickInProjectTree(const QString& name)
    {
        // The tree is shown first and its node scrolled into view, so the rectangle clicked lies
        // inside the visible viewport.
        auto* column = static_cast<ToolboxColumn*>(m_window->toolboxColumn());
        column->showTree();
        QTreeWidget* tree = column->treePanel()->tree();
        const QList<QTreeWidgetItem*> found =
            tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // A failed QVERIFY returns from this helper only; the calling test carries on and then
        // fails on its own checks.
        QVERIFY(!found.isEmpty());
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(found.first()).center());
    }

    // Collects the object names of all widgets below the surface, at any depth, so leftover helper
    // widgets of a deleted item can be found.
    QStringList surfaceChildNames()
    {
        QStringList names;
        for (QWidget* child : surface()->findChildren<QWidget*>())
            names << child->objectName();
        return names;
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }

    void init()
    {
        // The settings store, history, undo folder and clipboard all point into the temporary
        // folder.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_store = std::make_unique<UserStore>(m_dir->filePath(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        LifecycleFiles files;
        files.historyFile = m_dir->filePath(QStringLiteral("history.txt"));
        files.undoFolder = m_dir->filePath(QStringLiteral("kivoundohistory"));
        files.clipboardFile = m_dir->filePath(QStringLiteral("data.pkd"));
        // The lifecycle is given references to the window, project, state and store, so those must
        // outlive it; cleanup() resets it first for that reason.
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(), files);
        m_window->resize(1280, 800);
        m_window->show();
        // Waits until the window is on screen; mouse and focus events below rely on a mapped,
        // exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The first window is sized before it is opened, so the surface shows 600 x 400; the
        // placement test's point (650, 450) lies outside it.
        window0().Width = 600;
        window0().Height = 400;
        m_window->openWindow(0);
        // Exact positions in these tests; snapping has its own test.
        surface()->setSnapping(false);
    }

    void cleanup()
    {
        // Released in the reverse order of creation, so nothing is left holding a reference to an
        // object already destroyed.
        m_life.reset();
        m_window.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    // --- A deleted item goes for good ------------------------------------------------------

    void aDeletedItemLeavesTheSurfaceAndTheProgram_data()
    {
        // The item is chosen either in the project tree or in the list of visual items; both ways
        // must end with the same deletion.
        QTest::addColumn<QString>("selectedIn");
        QTest::newRow("project tree") << "tree";
        QTest::newRow("visual item list") << "list";
    }

    void aDeletedItemLeavesTheSurfaceAndTheProgram()
    {
        QFETCH(QString, selectedIn);
        // A smaller window with snapping on, so that the grid dropped at (400, 180) hangs over the
        // window's edge.
        surface()->setSnapping(true);
        window0().Width = 463;
        window0().Height = 240;
        m_window->openWindow(0);
        // A button goes first so that the grid has index 1 and one item remains after the delete.
        drop(kItemButton, QPoint(60, 40));
        // A Text Grid dropped near the corner lies mostly out of sight.
        const int grid = drop(kItemDataGrid, QPoint(400, 180));
        QCOMPARE(grid, 1);
        const QString name = item(grid).Name;
        clickInProjectTree(name);
        if (selectedIn == QLatin1String("list")) {
            auto* column = static_cast<ToolboxColumn*>(m_window->toolboxColumn());
            QListWidget* list = column->treePanel()->visualItemList();
            const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            // The selection made through the tree is dropped first, so that only the list click
            // can make the grid the current item.
            surface()->ClearSelection();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(found.first()).center());
        }
        QCOMPARE(m_state->CurrentItemIndex, grid);
        // Delete goes to whichever widget took focus from the tree or list click, as a key press
        // from the user would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);

        // ItemsCount() of 0 here means the button alone is left.
        QCOMPARE(window0().ItemsCount(), 0);
        // The window made taller shows nothing where the grid was.
        typeInto(m_window->properties()->field(PropertiesArea::kHeight), QStringLiteral("700"));
        QCOMPARE(window0().Height, 700);
        QVERIFY(!surfaceChildNames().contains(name));
        QVERIFY(!surfaceChildNames().contains(name + QStringLiteral("_op")));
        QVERIFY(!surface()->mainControl(name));
        // A click where the grid used to be must hit empty window and leave nothing selected.
        QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(400, 180));
        QCOMPARE(m_state->CurrentItemIndex, -1);
        QVERIFY(!document().contains(name));
    }

    // --- One undo step per change ----------------------------------------------------------

    void everyChangeIsOneUndoStep_data()
    {
        // Each row names one kind of edit made through the user interface; every one must be
        // undone by a single Undo and brought back by a single Redo.
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"drop", "drag", "handle resize", "caption typed", "hint then alignment",
              "position field", "name typed", "delete", "paste", "list edited", "grid cell",
              "window title", "window border", "window width", "grip drag"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void everyChangeIsOneUndoStep()
    {
        QFETCH(QString, change);
        // Three items of different kinds give each edit something to act on: a button, a drop-down
        // list and a grid.
        const int button = drop(kItemButton, QPoint(100, 80));
        const int list = drop(kItemDropDown, QPoint(300, 80));
        const int grid = drop(kItemDataGrid, QPoint(300, 250));
        auto* table = qobject_cast<QTableWidget*>(surface()->mainControl(item(grid).Name));
        QVERIFY(table);
        // A cell typed into on the surface; the grid then stores its cells.
        const auto typeCell = [&](int row, int column, const QString& text) {
            if (!table->item(row, column))
                table->setItem(row, column, new QTableWidgetItem);
            table->item(row, column)->setText(text);
        };
        typeCell(0, 0, QStringLiteral("a"));
        // The button is selected before the snapshot, so the edits made through the properties
        // panel act on it.
        surface()->SelectByIndex(button);
        const QString before = document();

        if (change == QLatin1String("drop")) {
            drop(kItemLabel, QPoint(100, 300));
        } else if (change == QLatin1String("drag")) {
            // Drags the button by 40, 30 from a point inside it.
            drag(selectable(button), QPoint(5, 5), QPoint(45, 35));
        } else if (change == QLatin1String("handle resize")) {
            drag(surface()->handle(4), QPoint(2, 2), QPoint(32, 22));
        } else if (change == QLatin1String("caption typed")) {
            typeInto(panelField<QLineEdit>(QStringLiteral("Caption")), QStringLiteral("Greet"));
        } else if (change == QLatin1String("hint then alignment")) {
            // Two fields, two steps: the alignment is undone first, checked below.
            typeInto(panelField<QLineEdit>(QStringLiteral("Hint")), QStringLiteral("Says hi"));
        } else if (change == QLatin1String("position field")) {
            // A new left position typed into the shared position field.
            typeInto(m_window->properties()->field(PropertiesArea::kLeft), QStringLiteral("222"));
        } else if (change == QLatin1String("name typed")) {
            typeInto(m_window->properties()->nameField(), QStringLiteral("GreetButton"));
        } else if (change == QLatin1String("delete")) {
            command(BuilderWindow::Command::Delete)->trigger();
        } else if (change == QLatin1String("paste")) {
            command(BuilderWindow::Command::Copy)->trigger();
            command(BuilderWindow::Command::Paste)->trigger();
        } else if (change == QLatin1String("list edited")) {
            surface()->SelectByIndex(list);
            // The list editor dialog is replaced by a function that answers at once with two
            // entries, so the button click stores them without waiting for the user.
            m_window->properties()->services().editList = [](const QStringList&) {
                return std::optional<QStringList>(QStringList{"Red", "Green"});
            };
            QTest::mouseClick(panelField<QPushButton>(QStringLiteral("List Items")),
                              Qt::LeftButton);
        } else if (change == QLatin1String("grid cell")) {
            // The table is fetched from the surface again instead of reusing the pointer taken
            // before the snapshot.
            table = qobject_cast<QTableWidget*>(surface()->mainControl(item(grid).Name));
            typeCell(1, 1, QStringLiteral("cell"));
        } else if (change == QLatin1String("window title")) {
            // With no item selected, the properties show the window's own fields.
            surface()->ClearSelection();
            typeInto(panelField<QLineEdit>(QStringLiteral("Window Title")),
                     QStringLiteral("Greeter"));
        } else if (change == QLatin1String("window border")) {
            surface()->ClearSelection();
            auto* border = panelField<QComboBox>(QStringLiteral("Border Type"));
            QVERIFY(border);
            Q_EMIT border->activated(1);
        } else if (change == QLatin1String("window width")) {
            surface()->ClearSelection();
            typeInto(m_window->properties()->field(PropertiesArea::kWidth), QStringLiteral("640"));
        } else if (change == QLatin1String("grip drag")) {
            // The window's resize grip is found by object name in the viewport and dragged by 40,
            // 20.
            QWidget* grip = m_window->viewport()->findChild<QWidget*>(QStringLiteral("CornerGrip"));
            drag(grip, QPoint(3, 3), QPoint(43, 23));
        }
        // The alignment change is its own step: undoing it returns exactly to the state after the
        // hint, and the Undo below then removes the hint.
        if (change == QLatin1String("hint then alignment")) {
            const QString afterHint = document();
            auto* align = panelField<QComboBox>(QStringLiteral("Alignment"));
            Q_EMIT align->activated(4);
            QVERIFY(document() != afterHint);
            command(BuilderWindow::Command::Undo)->trigger();
            QCOMPARE(document(), afterHint);
        }
        const QString after = document();
        // Guards against a row that changed nothing, which would make the undo checks pass without
        // proving anything.
        QVERIFY2(after != before, "the change changed nothing");

        // The Undo command is checked for being enabled before it is triggered, since triggering a
        // disabled command would leave the document unchanged.
        QVERIFY(command(BuilderWindow::Command::Undo)->isEnabled());
        command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(document(), before);
        QVERIFY(command(BuilderWindow::Command::Redo)->isEnabled());
        command(BuilderWindow::Command::Redo)->trigger();
        QCOMPARE(document(), after);
        // The cell and the three drops before are steps of their own, further back.
        for (int step = 0; step < 3; ++step)
            command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(window0().ItemsCount(), 1);
    }

    // --- Placing ---------------------------------------------------------------------------

    void escapeAndAClickOutsideCallOffAPlacement_data()
    {
        // A placement is called off either by Escape or by releasing the mouse outside the window.
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("click outside the window") << false;
    }

    void escapeAndAClickOutsideCallOffAPlacement()
    {
        QFETCH(bool, escape);
        surface()->StartPlacement(kItemDataGrid);
        PlacementPreview* preview = surface()->preview();
        QVERIFY(surface()->isPlacing());
        // While placing, the preview holds the mouse grab, so every click and key press reaches it
        // first.
        QCOMPARE(QWidget::mouseGrabber(), preview);
        if (escape) {
            QTest::keyClick(preview, Qt::Key_Escape);
        } else {
            // (650, 450) lies outside the 600 x 400 window set in init(); the release is sent to
            // the preview in its own coordinates.
            const QPoint outside = surface()->mapToGlobal(QPoint(650, 450));
            QTest::mouseRelease(preview, Qt::LeftButton, {}, preview->mapFromGlobal(outside));
        }
        QVERIFY(!surface()->isPlacing());
        QVERIFY(!preview->isVisible());
        // Neither the mouse nor the keyboard grab may stay with the preview, or the next clicks
        // would go to a hidden widget.
        QVERIFY(QWidget::mouseGrabber() != preview);
        QVERIFY(QWidget::keyboardGrabber() != preview);
        // No item was added and no undo step recorded: -1 is the count reported for a window with
        // no items.
        QCOMPARE(window0().ItemsCount(), -1);
        QVERIFY(!command(BuilderWindow::Command::Undo)->isEnabled());
        // The next placement works as ever.
        QCOMPARE(drop(kItemButton, QPoint(100, 100)), 0);
    }

    // --- Several items ---------------------------------------------------------------------

    void aRubberBandSelectsTheItemsItTouches()
    {
        // Two buttons lie inside the band from (20, 20) to (200, 170); the third, dropped at (400,
        // 300), lies outside it.
        drop(kItemButton, QPoint(100, 50));
        drop(kItemButton, QPoint(100, 150));
        drop(kItemButton, QPoint(400, 300));
        QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(surface(), QPoint(200, 170));
        // QTest::mouseMove sends no held button, so a second move carrying the left button is sent
        // to make the surface treat it as a band drag.
        QMouseEvent move(QEvent::MouseMove, QPoint(200, 170),
                         surface()->mapToGlobal(QPoint(200, 170)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(surface(), &move);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(200, 170));
        QCOMPARE(surface()->selectedIndexes(), (QList<int>{0, 1}));
        // Ctrl-click adds the third and takes the first away again.
        QTest::mouseClick(selectable(2), Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
        QCOMPARE(surface()->selectedIndexes(), (QList<int>{0, 1, 2}));
        QCOMPARE(m_state->CurrentItemIndex, 2);
        // A click with Shift on a selected item takes it out of the selection.
        QTest::mouseClick(selectable(0), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        QCOMPARE(surface()->selectedIndexes(), (QList<int>{1, 2}));
        // A plain click on the empty window clears it all.
        QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(550, 20));
        QVERIFY(surface()->selectedIndexes().isEmpty());
        // Select All takes every item, and shows every one selected.
        command(BuilderWindow::Command::SelectAll)->trigger();
        QCOMPARE(surface()->selectedIndexes(), (QList<int>{0, 1, 2}));
        // The overlay that draws the selection marks is found by object name and must be shown
        // once several items are selected.
        auto* overlay = surface()->findChild<QWidget*>(QStringLiteral("SelectionOverlay"));
        QVERIFY(overlay && overlay->isVisible());
    }

    void theSelectionMovesDeletesCopiesAndPastesAsOneStep_data()
    {
        // Each operation acts on two selected items at once and must be undone by one Undo.
        QTest::addColumn<QString>("operation");
        QTest::newRow("move") << "move";
        QTest::newRow("delete") << "delete";
        QTest::newRow("copy and paste") << "paste";
    }

    void theSelectionMovesDeletesCopiesAndPastesAsOneStep()
    {
        QFETCH(QString, operation);
        drop(kItemButton, QPoint(100, 50));
        drop(kItemLabel, QPoint(100, 150));
        drop(kItemButton, QPoint(400, 300));
        // The first button and the label are selected; the second button stays out of the
        // selection, so the checks can show it is left alone.
        surface()->selectItems({0, 1});
        const QString before = document();
        const QPoint first(item(0).X, item(0).Y);
        const QPoint second(item(1).X, item(1).Y);

        if (operation == QLatin1String("move")) {
            // Dragging the label by 30, 20 moves both selected items by the same amount; the
            // unselected button keeps the X of 400 - 37 it got when dropped.
            drag(selectable(1), QPoint(4, 4), QPoint(34, 24));
            surface()->commitWorkingCopy();
            QCOMPARE(QPoint(item(0).X, item(0).Y), first + QPoint(30, 20));
            QCOMPARE(QPoint(item(1).X, item(1).Y), second + QPoint(30, 20));
            QCOMPARE(surface()->mainControl(item(0).Name)->pos(), first + QPoint(30, 20));
            QCOMPARE(item(2).X, 400 - 37);
        } else if (operation == QLatin1String("delete")) {
            // After the delete the remaining button, now at index 0, is the one dropped at (400,
            // 300).
            QTest::keyClick(surface(), Qt::Key_Delete);
            QCOMPARE(window0().ItemsCount(), 0);
            QCOMPARE(item(0).ItemType, int(kItemButton));
            QCOMPARE(item(0).X, 400 - 37);
        } else {
            command(BuilderWindow::Command::Copy)->trigger();
            // Pasted copies go to the end of the item list, 10 pixels right and down from the
            // originals, and become the new selection.
            command(BuilderWindow::Command::Paste)->trigger();
            QCOMPARE(window0().ItemsCount(), 4);
            QCOMPARE(surface()->selectedIndexes(), (QList<int>{3, 4}));
            QCOMPARE(QPoint(item(3).X, item(3).Y), first + QPoint(10, 10));
            QCOMPARE(QPoint(item(4).X, item(4).Y), second + QPoint(10, 10));
            QCOMPARE(item(4).ItemType, int(kItemLabel));
            QVERIFY(surface()->mainControl(item(4).Name));
        }
        command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(document(), before);
    }

    void arrangeCommandsAlignTheSelectionToTheLastSelected_data()
    {
        // Column order is first, third, second, matching the order in which the rows give the
        // expected rectangles.
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("third");
        QTest::addColumn<QRect>("second");
        // The three buttons lie at (40, 40), (200, 100) and (90, 250), 75 x 25; the second is
        // selected last.
        const QRect reference(200, 100, 75, 25);
        // Each row gives the expected places of the first and third buttons and of the reference;
        // all three are 75 x 25, so aligning edges or centres moves every button to the
        // reference's X or Y. For example, centring horizontally puts each centre at 200 + 37, so
        // each left edge lands at 200.
        QTest::newRow("left") << "Align Left Edges" << QRect(200, 40, 75, 25)
                              << QRect(200, 250, 75, 25) << reference;
        QTest::newRow("bottom") << "Align Bottom Edges" << QRect(40, 100, 75, 25)
                                << QRect(90, 100, 75, 25) << reference;
        QTest::newRow("centre") << "Centre Horizontally" << QRect(200, 40, 75, 25)
                                << QRect(200, 250, 75, 25) << reference;
        // Distributing keeps the outermost items; here the reference lies between them.
        QTest::newRow("distribute vertically") << "Distribute Vertically" << QRect(40, 40, 75, 25)
                                               << QRect(90, 250, 75, 25) << QRect(200, 145, 75, 25);
        // Across, the outermost buttons at X 40 and 200 stay and the third, at X 90, goes to the
        // middle: (40 + 200) / 2 = 120. Down, the outermost at Y 40 and 250 stay and the reference
        // moves to (40 + 250) / 2 = 145.
        QTest::newRow("distribute horizontally")
            << "Distribute Horizontally" << QRect(40, 40, 75, 25) << QRect(120, 250, 75, 25)
            << reference;
    }

    void arrangeCommandsAlignTheSelectionToTheLastSelected()
    {
        QFETCH(QString, arrange);
        QFETCH(QRect, first);
        QFETCH(QRect, third);
        QFETCH(QRect, second);
        // Items are stored directly in the project and the window reopened, so the surface starts
        // from exact rectangles with no drop in between.
        window0().ArrItems = {storedItem(kItemButton, QStringLiteral("Item1"), {40, 40, 75, 25}),
                              storedItem(kItemButton, QStringLiteral("Item2"), {200, 100, 75, 25}),
                              storedItem(kItemButton, QStringLiteral("Item3"), {90, 250, 75, 25})};
        for (TItem& stored : window0().ArrItems)
            stored.Visual = true;
        m_window->openWindow(0);
        // The selection order puts the second button last, making it the reference the arrange
        // commands align to.
        surface()->selectItems({0, 2, 1});
        const QString before = document();
        // The arrange command is looked up by its object name, which here is the text the row
        // gives.
        QAction* action = m_window->arrangeMenu()->findChild<QAction*>(arrange);
        QVERIFY(action);
        action->trigger();
        const auto bounds = [&](int index) {
            return QRect(item(index).X, item(index).Y, item(index).Width, item(index).Height);
        };
        QCOMPARE(bounds(0), first);
        QCOMPARE(bounds(2), third);
        // The widget on the surface must follow the stored rectangle, not only the project data.
        QCOMPARE(surface()->mainControl(QStringLiteral("Item3"))->geometry(), third);
        QCOMPARE(bounds(1), second);
        command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(document(), before);
    }

    void draggingSnapsToTheGridAndToANeighboursEdge()
    {
        surface()->setSnapping(true);
        // With snapping on, Item1's left edge at 96 is a target for Item2's left edge.
        window0().ArrItems = {storedItem(kItemButton, QStringLiteral("Item1"), {96, 40, 75, 25}),
                              storedItem(kItemButton, QStringLiteral("Item2"), {200, 200, 75, 25})};
        for (TItem& stored : window0().ArrItems)
            stored.Visual = true;
        m_window->openWindow(0);
        // Item2 dragged so that its left edge comes 3 pixels right of Item1's, far below it:
        // the edge meets Item1's, the top goes to the grid.
        QWidget* control = selectable(1);
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
        // Pressed at (10, 10) and moved to (-91, 13), Item2 would go from (200, 200) to (99, 203):
        // its left edge snaps back 3 pixels to 96, and the grid puts its top at 200.
        QMouseEvent move(QEvent::MouseMove, QPoint(-91, 13), control->mapToGlobal(QPoint(-91, 13)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(control, &move);
        QCOMPARE(control->pos(), QPoint(96, 200));
        // Guides are shown while an edge is matched and cleared when the button is released.
        QVERIFY(!surface()->guides().empty());
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(surface()->guides().empty());
        QCOMPARE(QPoint(m_state->CurrentItem.X, m_state->CurrentItem.Y), QPoint(96, 200));
        // With Alt held the item goes exactly where the pointer takes it.
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
        // From (96, 200), a move from (10, 10) to (13, 15) with Alt held gives exactly (99, 205),
        // with no snapping.
        QMouseEvent free(QEvent::MouseMove, QPoint(13, 15), control->mapToGlobal(QPoint(13, 15)),
                         Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(control, &free);
        QTest::mouseRelease(control, Qt::LeftButton, Qt::AltModifier, QPoint(13, 15));
        QCOMPARE(QPoint(m_state->CurrentItem.X, m_state->CurrentItem.Y), QPoint(99, 205));
    }

    void theArrangeCommandsBelongToTheDesignView()
    {
        // A second view is added so the design view can be left and entered again.
        m_window->addView(QStringLiteral("Other"), QIcon(), new QWidget);
        QVERIFY(m_window->arrangeToolBar()->isVisible());
        m_window->showView(QStringLiteral("Other"));
        QVERIFY(!m_window->arrangeToolBar()->isVisible());
        // Away from the design view, the arrange toolbar is hidden and its menu disabled; both
        // return with the design view.
        QVERIFY(!m_window->arrangeMenu()->menuAction()->isEnabled());
        m_window->showView(QString::fromLatin1(BuilderWindow::kDesignView));
        QVERIFY(m_window->arrangeToolBar()->isVisible());
        QVERIFY(m_window->arrangeMenu()->menuAction()->isEnabled());
    }

    // --- Window names ------------------------------------------------------------------------

    // The Name box renames the window shown when no item is chosen; the steps that name the
    // window follow, and a name another window has is refused.
    void theNameBoxRenamesTheWindow()
    {
        // A second window named Window1 gives the Name box a window to rename and the first
        // window's name to clash with.
        TWindow second = TProject::newMainWindow();
        second.Name = QStringLiteral("Window1");
        m_project->ArrWindows.push_back(second);
        // The button's action shows a window by name, so renaming that window must rewrite the
        // action's first string parameter too.
        TItem open = storedItem(kItemButton, QStringLiteral("Open"), {10, 10, 75, 25});
        TKivoAction show;
        show.ParamsI.insert(QStringLiteral("ActionID"), int(kActionShowWindow));
        show.ParamsI.insert(QStringLiteral("EventID"), int(kEventButtonClick));
        show.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Window1"));
        open.Actions.push_back(show);
        window0().ArrItems.push_back(open);
        QStringList errors;
        // Error messages are collected instead of shown, so the refused rename can be checked
        // without a dialog.
        m_window->properties()->services().showError = [&errors](const QString& message) {
            errors << message;
        };
        // With no item selected on the second window, the Name box holds the window's name and can
        // be edited.
        m_window->openWindow(1);
        QLineEdit* name = m_window->properties()->nameField();
        QCOMPARE(name->text(), QStringLiteral("Window1"));
        QVERIFY(!name->isReadOnly());

        typeInto(name, QStringLiteral("Checkout"));
        QCOMPARE(m_project->ArrWindows[1].Name, QStringLiteral("Checkout"));
        QCOMPARE(name->text(), QStringLiteral("Checkout"));
        QCOMPARE(window0().ArrItems[0].Actions[0].ParamsS.value(QStringLiteral("Param1")),
                 QStringLiteral("Checkout"));
        QVERIFY(errors.isEmpty());
        // Switching windows and back shows the name it now has.
        m_window->openWindow(0);
        m_window->openWindow(1);
        QCOMPARE(name->text(), QStringLiteral("Checkout"));

        // The first window is still named MainWindow, so this rename is refused with one message
        // and the box goes back to the current name.
        typeInto(name, QStringLiteral("MainWindow"));
        QCOMPARE(errors,
                 QStringList{QStringLiteral("A window named \"MainWindow\" already exists.")});
        QCOMPARE(m_project->ArrWindows[1].Name, QStringLiteral("Checkout"));
        QCOMPARE(name->text(), QStringLiteral("Checkout"));
    }

    // --- Labels fit their captions ---------------------------------------------------------

    void labelsFitTheirCaptionAndStoreTheirSize()
    {
        // A freshly dropped label takes its widget's size hint, and the same size is stored in the
        // project.
        const int label = drop(kItemLabel, QPoint(100, 100));
        QWidget* control = surface()->mainControl(item(label).Name);
        const QSize fitted = control->sizeHint();
        QCOMPARE(control->size(), fitted);
        QCOMPARE(QSize(item(label).Width, item(label).Height), fitted);

        typeInto(panelField<QLineEdit>(QStringLiteral("Caption")),
                 QStringLiteral("Please type your name here"));
        // The label's widget is fetched again after the caption changes, and the longer caption
        // must make it wider.
        QWidget* grown = surface()->mainControl(item(label).Name);
        QVERIFY(grown->width() > fitted.width());
        // The new width reaches the current item in the designer state and the Width field, not
        // only the widget.
        QCOMPARE(m_state->CurrentItem.Width, grown->width());
        QCOMPARE(m_window->properties()->field(PropertiesArea::kWidth)->text().toInt(),
                 grown->width());
        // What a save writes.
        surface()->commitWorkingCopy();
        QCOMPARE(QSize(item(label).Width, item(label).Height), grown->size());

        // A width the user set stays when the caption changes again.
        typeInto(m_window->properties()->field(PropertiesArea::kWidth), QStringLiteral("400"));
        QCOMPARE(m_state->CurrentItem.Width, 400);
        typeInto(panelField<QLineEdit>(QStringLiteral("Caption")), QStringLiteral("Name:"));
        QCOMPARE(surface()->mainControl(item(label).Name)->width(), 400);
        QCOMPARE(m_state->CurrentItem.Width, 400);

        // The built program makes its labels with the same factory: a stored 43 x 13 label
        // shows its whole caption there too.
        TItem stored = storedItem(kItemLabel, QStringLiteral("Item9"), {0, 0, 43, 13});
        stored.Caption = QStringLiteral("My Label");
        QWidget host;
        // The widget gets a parent on the stack but is also held by unique_ptr, so it is deleted
        // before its parent; deleting a child first also removes it from the parent.
        std::unique_ptr<QWidget> shown(ItemWidgetFactory::create(stored, &host));
        QVERIFY(shown);
        auto* shownLabel = qobject_cast<QLabel*>(shown.get());
        QVERIFY(shownLabel);
        // The width must be at least the caption's advance in the label's own font, so none of the
        // text is cut off.
        QVERIFY(shown->width() >= shownLabel->fontMetrics().horizontalAdvance(stored.Caption));
    }
};

// Builds a main function that creates the application and runs every private slot of this class as
// a test.
QTEST_MAIN(DesignerEditingTest)
#include "DesignerEditingTest.moc"
