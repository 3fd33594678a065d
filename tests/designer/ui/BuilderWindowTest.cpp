/*
 * A Qt Test suite that shows a builder window before each test and closes it after, then drives it
 * through real widget events: the tools and program menus, the properties fields and their arrows,
 * the viewport grips, the side badge, the program windows dialog and the project tree.
 * ShownBuilder supplies m_window, m_project and m_state. Each test checks both sides of a change:
 * the model in the project's windows and the state's working copy, and the widgets showing it.
 * Data-driven tests pair a _data function, whose rows name the cases, with a slot that fetches one
 * row per run.
 */
#include "designer/ui/BuilderWindow.h"
#include "designer/ItemCatalogue.h"
#include "designer/ui/ArrowButton.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/ProgramWindowsDialog.h"
#include "designer/ui/ProjectTreePanel.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/ToolboxColumn.h"
#include "designer/ui/WindowPicture.h"
#include "model/ColorText.h"

#include "DesignerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace kivo;
using namespace kivo::test;

// Inherits ShownBuilder protected, so the tests reach m_window, m_project, m_state and
// showBuilder/closeBuilder directly.
class BuilderWindowTest : public QObject, protected ShownBuilder
{
    Q_OBJECT

private:
    DesignSurface* surface() { return m_window->surface(); }
    DesignViewport* viewport() { return m_window->viewport(); }
    PropertiesArea* properties() { return m_window->properties(); }
    // Always window 0 of the project, even in tests where another window has become current; those
    // tests use it to inspect what was left behind.
    TWindow& window() { return m_project->ArrWindows[0]; }
    NumberField* field(PropertiesArea::Field which) { return properties()->field(which); }

    // ItemsCount() behaves as the last index: an empty window gives -1 and one item gives 0. So
    // the value returned here is the index of the button just placed, 0 for the first drop.
    int dropButton(const QPoint& at)
    {
        surface()->StartPlacement(kItemButton);
        surface()->dropAt(surface()->mapToGlobal(at));
        return window().ItemsCount();
    }

    // Where a grip sits, seen from the window picture's corner.
    QPoint gripPos(DesignViewport::Grip which)
    {
        return viewport()->grip(which)->pos() - viewport()->picture()->pos();
    }

    // Drags a grip by delta in small steps, as a hand would.
    void dragGrip(DesignViewport::Grip which, const QPoint& delta)
    {
        QWidget* grip = viewport()->grip(which);
        // The global target is fixed before the press. The later mapFromGlobal calls convert it
        // through the grip's position at that moment, so a grip that moves with the drag still
        // ends with the pointer at start plus delta on screen.
        const QPoint start(3, 3);
        const QPoint global = grip->mapToGlobal(start);
        QTest::mousePress(grip, Qt::LeftButton, {}, start);
        // gripActive is set only between press and release; both checks make sure the drag really
        // began and ended on the grip.
        QVERIFY(viewport()->gripActive());
        QTest::mouseMove(grip, grip->mapFromGlobal(global + delta));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(global + delta));
        QVERIFY(!viewport()->gripActive());
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }
    // QVERIFY inside init fails the test that is about to run if the builder could not be shown.
    void init() { QVERIFY(showBuilder()); }
    void cleanup() { closeBuilder(); }

    void toolsMenuEntriesAndSeparators()
    {
        QStringList shown;
        for (QAction* action : m_window->toolsMenu()->actions())
            shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators appear as "-", so the check also fixes where the groups break, not only the
        // entry order.
        QCOMPARE(shown.join(QLatin1Char(',')),
                 QStringLiteral("Button,Image,Image Button,Text Label,-,Text Field,Text List,Text "
                                "Box,-,Check Box,Check List,-,Drop Down Menu,-,Panel,Tab Menu,-,"
                                "Radio Button Group,Number Field,-,Date Selector,Web Browser,-,"
                                "Media Player,Flash Player"));
        // "Date Selector" starts the placement of a Calendar.
        for (QAction* action : m_window->toolsMenu()->actions()) {
            if (action->text() == QLatin1String("Date Selector"))
                action->trigger();
        }
        // Triggering the entry only starts a placement; nothing is added until dropAt.
        QCOMPARE(surface()->placingKind(), int(kItemCalendar));
        surface()->dropAt(surface()->mapToGlobal(QPoint(120, 100)));
        // In an empty window the first drop is stored at index 0.
        QCOMPARE(window().ArrItems[0].ItemType, int(kItemCalendar));
    }

    void newProjectShowsTheWindowInItsFrame()
    {
        // Defaults of a new project: left 150, top 300, size 463 x 240.
        QCOMPARE(field(PropertiesArea::kLeft)->text(), QStringLiteral("150"));
        QCOMPARE(field(PropertiesArea::kTop)->text(), QStringLiteral("300"));
        QCOMPARE(field(PropertiesArea::kWidth)->text(), QStringLiteral("463"));
        QCOMPARE(field(PropertiesArea::kHeight)->text(), QStringLiteral("240"));
        QCOMPARE(properties()->nameField()->text(), QStringLiteral("MainWindow"));
        // A window is renamed in the same box as an item.
        QVERIFY(!properties()->nameField()->isReadOnly());
        QCOMPARE(viewport()->picture()->size(), QSize(463, 240));
        // With the default frame the surface is inset 4 px at the left, right and bottom and 30 px
        // at the top. That gives 463 - 8 = 455 wide and 240 - 30 - 4 = 206 high.
        QCOMPARE(surface()->geometry(), QRect(4, 30, 463 - 8, 240 - 34));
        // The corner grip sits exactly at the picture's bottom-right corner.
        QCOMPARE(gripPos(DesignViewport::kCornerGrip), QPoint(463, 240));
    }

    void frameFollowsTheBorderType_data()
    {
        QTest::addColumn<int>("border");
        QTest::addColumn<QRect>("surfaceRect");
        // Without a border the surface fills the whole 463 x 240 picture. Border 1 has a 22 px
        // top, so the height is 240 - 22 - 4 = 214. Borders 3 and 4 share the 30 px top of the
        // default frame.
        QTest::newRow("no border") << 0 << QRect(0, 0, 463, 240);
        QTest::newRow("tool box") << 1 << QRect(4, 22, 455, 214);
        QTest::newRow("close button only") << 3 << QRect(4, 30, 455, 206);
        QTest::newRow("all buttons") << 4 << QRect(4, 30, 455, 206);
    }

    void frameFollowsTheBorderType()
    {
        QFETCH(int, border);
        QFETCH(QRect, surfaceRect);
        window().BorderType = border;
        // Changing BorderType in the model does not repaint by itself; paintFrame re-lays the
        // frame and the surface.
        viewport()->paintFrame();
        QCOMPARE(surface()->geometry(), surfaceRect);
        const QImage picture = viewport()->picture()->grab().toImage();
        QCOMPARE(picture.size(), QSize(463, 240));
        // The frame's accent line runs along the top of a framed window only.
        const bool accent = picture.pixelColor(200, 0).blue() > picture.pixelColor(200, 0).red();
        QCOMPARE(accent, border != 0);
    }

    void surfaceShowsTheWindowBackground_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("expected");
        // Colours are stored with red in the low byte.
        QTest::newRow("colour") << int(kBGColor) << QColor(0x20, 0x40, 0x80);
        QTest::newRow("picture") << int(kBGImage) << QColor(0x10, 0xc0, 0x30);
        // With no background the surface falls back to the button face colour.
        QTest::newRow("none") << int(kBGNone) << toQColor(kClBtnFace);
    }

    void surfaceShowsTheWindowBackground()
    {
        QFETCH(int, type);
        QFETCH(QColor, expected);
        // All three background inputs are set in every row, so the rows differ only in BGType.
        window().BGType = type;
        window().BGColor = 0x804020;
        window().BGBitmap = QImage(8, 8, QImage::Format_RGB888);
        window().BGBitmap.fill(QColor(0x10, 0xc0, 0x30));
        // Stretching is on, and the expected centre pixel is the bitmap's own colour.
        window().BGImageStretch = true;
        const QImage shown = surface()->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), expected);
    }

    void fieldKeepsItsLastValidNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        // Each row starts from 40. Text with letters, or an empty field, puts 40 back in the box.
        // A lone minus stays on show while the stored value keeps 40, waiting for digits.
        QTest::newRow("letters restore") << "12a"
                                         << "40" << 40;
        QTest::newRow("empty restores") << ""
                                        << "40" << 40;
        QTest::newRow("negative") << "-5"
                                  << "-5" << -5;
        QTest::newRow("number") << "123"
                                << "123" << 123;
        QTest::newRow("a lone minus waits") << "-"
                                            << "-" << 40;
    }

    void fieldKeepsItsLastValidNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        const int index = dropButton(QPoint(100, 100));
        // Sets 40 as the last valid value and checks that it reaches the working copy of the
        // selected item.
        field(PropertiesArea::kTop)->setText(QStringLiteral("40"));
        QCOMPARE(m_state->CurrentItem.Y, 40);
        field(PropertiesArea::kTop)->setText(typed);
        QCOMPARE(field(PropertiesArea::kTop)->text(), shown);
        QCOMPARE(m_state->CurrentItem.Y, stored);
        // The item's control follows the stored value too. Handle 0 sits 2 px above its top, so
        // its y is stored - 2.
        QCOMPARE(surface()->mainControl(window().ArrItems[size_t(index)].Name)->y(), stored);
        QCOMPARE(surface()->handle(0)->y(), stored - 2);
    }

    void programChangesAreIgnoredOnce()
    {
        NumberField* left = field(PropertiesArea::kLeft);
        // Shows 321 without writing the model: X stays 150, and the text change this causes is
        // swallowed, leaving the marker at 0.
        left->setValueQuietly(321);
        QCOMPARE(window().X, 150);
        QCOMPARE(left->marker(), 0);
        // Showing the value it already holds leaves no marker behind to swallow an edit.
        left->setValueQuietly(321);
        left->setText(QStringLiteral("322"));
        QCOMPARE(window().X, 322);
    }

    void arrowsStepTheField_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("expected");
        // Arrows start at X 150. A click 0 to 10 px from the top steps up to 151; from 11 px down
        // it steps to 149.
        QTest::newRow("top") << 0 << 151;
        QTest::newRow("10 px from the top") << 10 << 151;
        QTest::newRow("11 px from the top") << 11 << 149;
        QTest::newRow("bottom") << 20 << 149;
    }

    void arrowsStepTheField()
    {
        QFETCH(int, y);
        QFETCH(int, expected);
        // Nothing selected: the arrows move the window.
        QTest::mouseClick(properties()->arrows(PropertiesArea::kLeft), Qt::LeftButton, {},
                          QPoint(7, y));
        // With no item selected, the arrows of the Left field change the window's X and show the
        // new value in the field.
        QCOMPARE(window().X, expected);
        QCOMPARE(field(PropertiesArea::kLeft)->text(), QString::number(expected));
    }

    void sizeFieldsResizeTheWindowPicture()
    {
        field(PropertiesArea::kWidth)->setText(QStringLiteral("500"));
        field(PropertiesArea::kHeight)->setText(QStringLiteral("300"));
        QCOMPARE(window().Width, 500);
        QCOMPARE(window().Height, 300);
        QCOMPARE(viewport()->picture()->size(), QSize(500, 300));
        // The side grips are centred on their edge, pulled back 3 px: the right grip at y 300 / 2
        // - 3 = 147, the bottom grip at x 500 / 2 - 3 = 247.
        QCOMPARE(gripPos(DesignViewport::kRightGrip), QPoint(500, 150 - 3));
        QCOMPARE(gripPos(DesignViewport::kBottomGrip), QPoint(250 - 3, 300));
    }

    void gripsResizeTheWindowWithinTheirLimits_data()
    {
        QTest::addColumn<int>("grip");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QSize>("expected");
        // The right grip changes only the width: 463 + 40 = 503, and the 30 px vertical part is
        // ignored. Shrinking stops at a width of 200 and a height of 53. The corner applies both
        // limits, and 463 + 37, 240 + 60 gives 500 x 300.
        QTest::newRow("right grip wider")
            << int(DesignViewport::kRightGrip) << QPoint(40, 30) << QSize(503, 240);
        QTest::newRow("right grip stops at 200")
            << int(DesignViewport::kRightGrip) << QPoint(-400, 0) << QSize(200, 240);
        QTest::newRow("bottom grip stops at 53")
            << int(DesignViewport::kBottomGrip) << QPoint(0, -400) << QSize(463, 53);
        QTest::newRow("corner obeys both")
            << int(DesignViewport::kCornerGrip) << QPoint(-400, -400) << QSize(200, 53);
        QTest::newRow("corner larger")
            << int(DesignViewport::kCornerGrip) << QPoint(37, 60) << QSize(500, 300);
    }

    void gripsResizeTheWindowWithinTheirLimits()
    {
        QFETCH(int, grip);
        QFETCH(QPoint, delta);
        QFETCH(QSize, expected);
        int snapshots = 0;
        // Replaces the undo hook with a counter; a whole drag must take exactly one snapshot
        // however many moves it has.
        surface()->takeUndoSnapshot = [&] { ++snapshots; };
        dragGrip(static_cast<DesignViewport::Grip>(grip), delta);
        QCOMPARE(QSize(window().Width, window().Height), expected);
        QCOMPARE(viewport()->picture()->size(), expected);
        QCOMPARE(field(PropertiesArea::kWidth)->text(), QString::number(expected.width()));
        QCOMPARE(snapshots, 1);
    }

    void rightGripLimitCountsTheScrollPosition()
    {
        // A window wider than the view scrolls; the limit is 200 plus the scroll position.
        window().Width = 3000;
        viewport()->paintFrame();
        QScrollBar* scroll = viewport()->horizontalScrollBar();
        scroll->setValue(scroll->maximum());
        const int scrolled = scroll->value();
        QVERIFY(scrolled > 1000);
        dragGrip(DesignViewport::kRightGrip, QPoint(-2000, 0));
        // The 2000 px drag would go far below the limit, so the width ends on the limit itself,
        // 200 + scrolled.
        QCOMPARE(window().Width, 200 + scrolled);
    }

    void gripEditsTheWindowWhileAnItemIsSelected()
    {
        // An item filling the window follows it; its new bounds are read back into the item,
        // into the selected working copy too.
        const int index = dropButton(QPoint(100, 100));
        surface()->ClearSelection();
        TItem& item = window().ArrItems[size_t(index)];
        // Align 1 is set in the stored item, and openWindow re-renders the window so the control
        // takes it up.
        item.Align = 1;
        m_window->openWindow(0);
        surface()->SelectByIndex(index);
        const QSize before = surface()->mainControl(item.Name)->size();
        dragGrip(DesignViewport::kCornerGrip, QPoint(50, 40));
        // 463 + 50 by 240 + 40.
        QCOMPARE(QSize(window().Width, window().Height), QSize(513, 280));
        QCOMPARE(QSize(item.Width, item.Height), before + QSize(50, 40));
        QCOMPARE(QSize(m_state->CurrentItem.Width, m_state->CurrentItem.Height),
                 before + QSize(50, 40));
        // The item's capture layer is resized along with the control.
        QCOMPARE(surface()->captureLayer(item.Name)->size(), before + QSize(50, 40));
        // Selection kept, the fields back on the item.
        QCOMPARE(m_state->CurrentItemIndex, index);
        QCOMPARE(field(PropertiesArea::kWidth)->text(), QString::number(item.Width));
    }

    void editDeleteRemovesTheSelectedItem()
    {
        dropButton(QPoint(100, 100));
        // Each drop selects the new item, so Delete removes the second button.
        dropButton(QPoint(300, 100));
        QAction* remove = nullptr;
        for (QAction* action : m_window->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("Delete"))
                remove = action;
        }
        QVERIFY(remove);
        remove->trigger();
        QCOMPARE(window().ItemsCount(), 0);
        // After the delete one item is left (ItemsCount 0): the first, named Item1.
        QCOMPARE(window().ArrItems[0].Name, QStringLiteral("Item1"));
        // With nothing selected, Delete does nothing.
        remove->trigger();
        QCOMPARE(window().ItemsCount(), 0);
    }

    void theFunctionsBadgeShowsTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("width");
        // The badge is hidden at 0. It is 15 px wide for one digit and 23 px for two.
        QTest::newRow("none") << 0 << false << 15;
        QTest::newRow("one") << 1 << true << 15;
        QTest::newRow("nine") << 9 << true << 15;
        QTest::newRow("ten") << 10 << true << 23;
        QTest::newRow("twelve") << 12 << true << 23;
    }

    void theFunctionsBadgeShowsTheCount()
    {
        QFETCH(int, count);
        QFETCH(bool, visible);
        QFETCH(int, width);
        const QString name = QStringLiteral("Functions");
        m_window->addView(name, QIcon(), new QWidget);
        // Set to 5 first, so the 0 row checks that a shown badge is hidden again, not just left
        // unshown.
        m_window->setSideBadge(name, 5);
        m_window->setSideBadge(name, count);
        auto* badge = qobject_cast<QLabel*>(m_window->sideBadge(name));
        QVERIFY(badge);
        QCOMPARE(!badge->isHidden(), visible);
        QCOMPARE(badge->width(), width);
        QCOMPARE(badge->text(), QString::number(count));
    }

    void newWindowComesUpEmptyAndCurrent()
    {
        dropButton(QPoint(40, 40));
        int treeRefreshes = 0;
        // Counts project tree refreshes through the surface's hook.
        surface()->refreshTree = [&] { ++treeRefreshes; };
        ProgramWindowsDialog dialog(*m_project, *m_state, m_window.get());
        // The dialog acts on the builder only after it is wired to it.
        m_window->wireProgramWindowsDialog(dialog);
        dialog.addWindow();

        QCOMPARE(m_state->CurrentWindow, 1);
        const TWindow& added = m_project->ArrWindows[1];
        QCOMPARE(added.Name, QStringLiteral("Window1"));
        QCOMPARE(QSize(added.Width, added.Height), QSize(463, 240));
        // A new window starts at the same 463 x 240 default size as the project's first window,
        // with BGType 2.
        QCOMPARE(added.BGType, 2);
        // The button of the first window is kept in the model but gone from the surface.
        QCOMPARE(window().ItemsCount(), 0);
        QVERIFY(!surface()->mainControl(window().ArrItems[0].Name));
        QCOMPARE(viewport()->picture()->size(), QSize(463, 240));
        QCOMPARE(properties()->nameField()->text(), QStringLiteral("Window1"));
        QCOMPARE(m_window->currentView(), QString::fromLatin1(BuilderWindow::kDesignView));
        QVERIFY(treeRefreshes >= 1);
    }

    void deletingTheShownWindowShowsAnother()
    {
        dropButton(QPoint(40, 40));
        const QString buttonName = window().ArrItems[0].Name;
        m_window->newWindow(); // Window1 is current now
        ProgramWindowsDialog dialog(*m_project, *m_state, m_window.get());
        m_window->wireProgramWindowsDialog(dialog);
        // Stubs the confirmation so the delete runs without a prompt.
        dialog.confirmDelete = [](const QString&) { return true; };
        // The dialog's current row follows the current window, 1, so deleteSelected removes the
        // window on show.
        QCOMPARE(dialog.list()->currentRow(), 1);
        dialog.deleteSelected();

        // WindowCount counts like ItemsCount: 0 means one window is left.
        QCOMPARE(m_project->WindowCount(), 0);
        QCOMPARE(m_state->CurrentWindow, 0);
        // Window 0 with its button is on the surface again.
        QVERIFY(surface()->mainControl(buttonName));
        QCOMPARE(properties()->nameField()->text(), QStringLiteral("MainWindow"));
    }

    void programMenuCommandsLeadToTheWindowFields_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::newRow("title") << "Edit Title"
                               << "Window Title";
        QTest::newRow("size") << "Change Window Size"
                              << "Window State";
        QTest::newRow("border") << "Change Border"
                                << "Border Type";
    }

    void programMenuCommandsLeadToTheWindowFields()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        dropButton(QPoint(40, 40));
        // The drop left the button selected, so the test can see the command clear the selection.
        QVERIFY(m_state->CurrentItemIndex >= 0);
        QAction* action = nullptr;
        for (QAction* entry : m_window->programMenu()->actions())
            if (entry->text() == command)
                action = entry;
        QVERIFY(action);
        // Activation makes the builder the focus window, so focusWidget can report the field the
        // command moved focus to.
        m_window->activateWindow();
        action->trigger();
        // The command drops the item selection, putting the properties back on the window before
        // focusing the field.
        QCOMPARE(m_state->CurrentItemIndex, -1);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), field);
    }

    void theProjectTreeFollowsItemsAndWindows()
    {
        auto* column = qobject_cast<ToolboxColumn*>(m_window->toolboxColumn());
        QVERIFY(column);
        ProjectTreePanel* panel = column->treePanel();
        const int index = dropButton(QPoint(40, 40));
        QTreeWidgetItem* node = panel->node(0, index);
        QVERIFY(node);
        QCOMPARE(node->text(0), window().ArrItems[size_t(index)].Name);
        // One visual item in window 0 gives one entry in the visual item list.
        QCOMPARE(panel->visualItemList()->count(), 1);

        // A new window gets its own root node; clicking the first one's node shows it again.
        m_window->newWindow();
        QCOMPARE(panel->tree()->topLevelItemCount(), 2);
        QCOMPARE(panel->tree()->topLevelItem(1)->text(0), QStringLiteral("Window1"));
        // The list follows the current window, and the new one has no items.
        QCOMPARE(panel->visualItemList()->count(), 0);
        // Shows the tree so its rows are laid out and visualItemRect gives a usable point to
        // click.
        column->showTree();
        QTreeWidget* tree = panel->tree();
        QTreeWidgetItem* first = tree->topLevelItem(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(first).center());
        QCOMPARE(m_state->CurrentWindow, 0);
        // Clicking the first root node made window 0 current and rendered its button again.
        QVERIFY(surface()->mainControl(window().ArrItems[size_t(index)].Name));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(BuilderWindowTest)
#include "BuilderWindowTest.moc"
