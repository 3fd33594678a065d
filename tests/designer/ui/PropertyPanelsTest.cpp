/*
 * Tests the kind panels of the properties area, together with the list, check-list and
 * default-text dialogs those panels open. A FieldCase table drives one data test: each row selects
 * a fresh item of one kind, enters a value into one named panel field with put, and reads the
 * value back from three places. These are the working copy in m_state->CurrentItem, the control on
 * the design surface, and, after ClearSelection, the stored item in the window's array. Other
 * tests cover the naming rules, alignment, lists filled from other items, the file, font and
 * colour choosers, and grid editing. Dialogs and choosers are replaced through area()->services()
 * hooks that return fixed answers. Errors and undo snapshots are collected in m_errors and
 * m_snapshots.
 */
#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/CheckListItemsDialog.h"
#include "designer/ui/DefaultTextDialog.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/ListItemsDialog.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/panels/KindPanel.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/GlobalFunctionsU.h"

#include "DesignerTestSupport.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace kivo;
using namespace kivo::test;

namespace {

// One field of one kind's panel: what is put in, what the working copy then holds, and what
// the control on the surface then shows.
struct FieldCase
{
    // Row name shown by QTest for this case.
    const char* row;
    // Kind code of the item to create and select.
    int kind;
    // Object name of the input inside the kind panel; field finds the input by this name.
    const char* field;
    // put interprets this by the widget it finds: typed text for a line edit, an index for a
    // combo, and "1" for checked on a check box.
    QString input; // text typed, choice index, or check state ("1")
    // Reads the property back from an item as text. It is applied both to the working copy and to
    // the stored item after commit.
    std::function<QString(const TItem&)> model;
    // Reads the value off the surface control. It is null for kinds whose control has nothing to
    // compare, and the row then checks only the model.
    std::function<QString(QWidget* control)> shown;
    // Text that model must return after the input, and that shown must return unless expectedShown
    // is set.
    QString expected;
    QString expectedShown = {}; // when the control shows it otherwise
};

// Returns the control itself when it is already a W, and otherwise its first descendant of type W.
// A null control gives null. Surface controls may wrap the Qt widget the test wants to read.
template <typename W> W* as(QWidget* control)
{
    if (auto* direct = qobject_cast<W*>(control))
        return direct;
    return control ? control->findChild<W*>() : nullptr;
}

const std::vector<FieldCase>& fieldCases()
{
    // Built once on first use and kept in a function-local static, so the indices produced by the
    // data function refer to the same entries when the test runs.
    static const std::vector<FieldCase> cases = {
        {"button caption", kItemButton, "Caption", "Go", [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<QPushButton>(c)->text(); }, "Go"},
        {"button hint", kItemButton, "Hint", "Press me", [](const TItem& i) { return i.Hint; },
         [](QWidget* c) { return c->toolTip(); }, "Press me"},
        {"label caption", kItemLabel, "Caption", "Hello", [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<QLabel>(c)->text(); }, "Hello"},
        {"text field caption", kItemTextField, "Caption", "abc",
         [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<QLineEdit>(c)->text(); }, "abc"},
        {"text field password", kItemTextField, "Text Type", "3",
         [](const TItem& i) { return QString::number(i.TextType); },
         [](QWidget* c) { return QString::number(as<QLineEdit>(c)->echoMode()); }, "3",
         QString::number(QLineEdit::Password)},
        {"text field max length", kItemTextField, "Max Length", "5",
         [](const TItem& i) { return QString::number(i.MaxLimit); },
         [](QWidget* c) { return QString::number(as<QLineEdit>(c)->maxLength()); }, "5"},
        {"check box checked", kItemCheckBox, "Checked by Default", "0",
         [](const TItem& i) { return QString::number(i.AutoPlay); },
         [](QWidget* c) { return QString::number(as<QCheckBox>(c)->isChecked()); }, "1"},
        {"radio group title", kItemRadioGroup, "Caption", "Pick",
         [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<QGroupBox>(c)->title(); }, "Pick"},
        {"drop down selection", kItemDropDown, "Default Selection", "2",
         [](const TItem& i) { return QString::number(i.Index); },
         [](QWidget* c) { return QString::number(as<QComboBox>(c)->currentIndex() + 1); }, "2"},
        {"number selector value", kItemNumberSelector, "Default Value", "7",
         [](const TItem& i) { return QString::number(i.Index); },
         [](QWidget* c) { return QString::number(as<QDoubleSpinBox>(c)->value()); }, "7"},
        {"number selector max", kItemNumberSelector, "Max", "9",
         [](const TItem& i) { return QString::number(i.MaxLimit); },
         [](QWidget* c) { return QString::number(as<QDoubleSpinBox>(c)->maximum()); }, "9"},
        // The surface shows the default value with the decimals and the user's separator.
        {"number field decimals", kItemNumberSelector, "Decimals", "2",
         [](const TItem& i) { return QString::number(i.PropsI.value(QStringLiteral("Decimals"))); },
         [](QWidget* c) { return as<QDoubleSpinBox>(c)->text(); }, "2",
         QLocale().toString(0.0, 'f', 2)},
        {"text box scroll bars", kItemTextBox, "Scroll Bars", "0",
         [](const TItem& i) { return i.Location; },
         [](QWidget* c) {
             // The text-box row stores choice 0 in Location as "0", and the surface shows it as
             // horizontal scroll bars always off.
             return QString::number(as<QPlainTextEdit>(c)->horizontalScrollBarPolicy());
         },
         "0", QString::number(Qt::ScrollBarAlwaysOff)},
        {"panel caption", kItemPanel, "Caption", "Tools", [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<ItemPanel>(c)->caption(); }, "Tools"},
        {"panel border", kItemPanel, "Border", "2",
         [](const TItem& i) { return QString::number(i.Index); },
         [](QWidget* c) { return QString::number(as<ItemPanel>(c)->border()); }, "2"},
        {"group box caption", kItemGroupBox, "Caption", "Address",
         [](const TItem& i) { return i.Caption; },
         [](QWidget* c) { return as<QGroupBox>(c)->title(); }, "Address"},
        {"track bar position", kItemTrackBar, "Default Value", "60",
         [](const TItem& i) { return QString::number(i.Volume); },
         [](QWidget* c) { return QString::number(as<QAbstractSlider>(c)->value()); }, "60"},
        {"web browser url", kItemWebBrowser, "Default Url", "http://example.org",
         [](const TItem& i) { return i.Location; }, nullptr, "http://example.org"},
        {"db grid return field", kItemDBGrid, "Return Field", "Id",
         [](const TItem& i) { return i.Location; }, nullptr, "Id"},
        {"media player volume", kItemMediaPlayer, "Default Volume", "50",
         [](const TItem& i) { return QString::number(i.Volume); }, nullptr, "50"},
        {"media player repeat", kItemMediaPlayer, "Repeat", "1",
         [](const TItem& i) { return QString::number(i.RepeatPlayBack); }, nullptr, "1"},
        {"data grid rows", kItemDataGrid, "Rows", "6",
         [](const TItem& i) {
             // The rows live in the item's content and are unpacked into a grid to count them; six
             // rows entered must give six stored rows.
             TextGrid cells;
             i.SetContentToGrid(cells);
             return QString::number(cells.size());
         },
         [](QWidget* c) { return QString::number(as<QTableWidget>(c)->rowCount()); }, "6"},
        {"data grid read only", kItemDataGrid, "Read Only", "1",
         [](const TItem& i) { return QString::number(i.ReadOnly); }, nullptr, "1"},
        {"page control default page", kItemPageControl, "Default Page", "2",
         [](const TItem& i) { return QString::number(i.Index); },
         [](QWidget* c) { return QString::number(as<QTabWidget>(c)->currentIndex() + 1); }, "2"},
        {"calendar date", kItemCalendar, "Default Date", "2024-03-05",
         [](const TItem& i) { return parseShortDate(i.Caption).toString(Qt::ISODate); },
         [](QWidget* c) { return as<QCalendarWidget>(c)->selectedDate().toString(Qt::ISODate); },
         "2024-03-05"},
        {"date selector date", kItemDateSelector, "Default Date", "2024-03-05",
         [](const TItem& i) { return parseShortDate(i.Caption).toString(Qt::ISODate); },
         [](QWidget* c) { return as<QDateEdit>(c)->date().toString(Qt::ISODate); }, "2024-03-05"},
    };
    return cases;
}

} // namespace

class PropertyPanelsTest : public QObject, protected ShownBuilder
{
    Q_OBJECT

private:
    // Messages passed to the showError hook, in order, so tests can check exactly which errors
    // were raised.
    QStringList m_errors;
    // Number of undo snapshots the surface asked for since init.
    int m_snapshots = 0;

    DesignSurface* surface() { return m_window->surface(); }
    PropertiesArea* area() { return m_window->properties(); }
    TWindow& window() { return m_project->ArrWindows[0]; }
    TItem& item(int index) { return window().ArrItems[size_t(index)]; }
    KindPanel* panel() { return area()->kindPanel(); }
    // Looks up a named input in the current kind panel. It warns and returns null when there is no
    // panel or no such child.
    template <typename W> W* field(const QString& name)
    {
        W* found = panel() ? panel()->findChild<W*>(name) : nullptr;
        if (!found)
            qWarning("no field %s", qPrintable(name));
        return found;
    }
    // The item's main control on the surface, found by item name.
    QWidget* control(const QString& name) { return surface()->mainControl(name); }

    // Pictures of what the user sees, kept beside the build for looking at.
    static void keepPicture(QWidget* widget, const QString& name)
    {
        // Pictures go next to the build output, and the folder is created first if needed.
        const QString folder = QStringLiteral(KIVO_OUT_DIR) + QStringLiteral("/../panel-shots");
        QDir().mkpath(folder);
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    void render(std::vector<TItem> items)
    {
        // The working copy of a selected item must not land in the new items.
        surface()->ClearSelection();
        window().ArrItems = std::move(items);
        m_window->openWindow(0);
    }

    // One item of the kind, selected.
    void selectOne(int kind)
    {
        render({storedItem(kind, QStringLiteral("Item1"), catalogueBounds(kind, {20, 20}))});
        // Selecting index 0 makes a working copy of the new item and builds its kind panel.
        surface()->SelectByIndex(0);
    }

    void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is emitted here to run the
        // panel's handler as a user's choice would.
        Q_EMIT combo->activated(index);
    }

    void put(QWidget* widget, const QString& input)
    {
        // A NumberField is given its text directly, without typing.
        if (auto* number = qobject_cast<NumberField*>(widget)) {
            number->setText(input);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Selecting everything first makes the typed text replace the old value. Each
            // keystroke still goes through the field's handlers.
            edit->selectAll();
            QTest::keyClicks(edit, input);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            choose(combo, input.toInt());
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            // Clicks only when the state differs, so "1" leaves a box checked and "0" leaves it
            // unchecked.
            if (check->isChecked() != (input == QLatin1String("1")))
                check->click();
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // A spin box takes keystrokes only with focus, and the selection makes the typed value
            // replace the old one.
            spin->setFocus();
            spin->selectAll();
            QTest::keyClicks(spin, input);
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            slider->setValue(input.toInt());
        } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
            date->setDate(QDate::fromString(input, Qt::ISODate));
        } else {
            QFAIL("a field of a kind the test does not know");
        }
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }

    void init()
    {
        QVERIFY(showBuilder());
        // Typing goes to the focused field only in the active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Sizes the window to 800 by 600 and repaints the frame, so that surface geometry used by
        // alignment is known.
        window().Width = 800;
        window().Height = 600;
        m_window->viewport()->paintFrame();
        m_errors.clear();
        m_snapshots = 0;
        // Errors go to m_errors instead of a message box, so no test blocks on a dialog.
        area()->services().showError = [this](const QString& message) { m_errors << message; };
        // Counts the surface's undo snapshot requests instead of taking snapshots.
        surface()->takeUndoSnapshot = [this] { ++m_snapshots; };
    }

    void cleanup() { closeBuilder(); }

    void aFieldChangeReachesTheWorkingCopyAndTheSurface_data()
    {
        QTest::addColumn<int>("which");
        for (size_t i = 0; i < fieldCases().size(); ++i)
            QTest::newRow(fieldCases()[i].row) << int(i);
    }

    void aFieldChangeReachesTheWorkingCopyAndTheSurface()
    {
        QFETCH(int, which);
        const FieldCase& c = fieldCases()[size_t(which)];
        selectOne(c.kind);
        // The panel title must match the catalogue entry for the kind, which shows the right panel
        // was built.
        QCOMPARE(area()->kindTitle()->text(), ItemCatalogue::kind(c.kind)->panelTitle);
        QWidget* input = field<QWidget>(QString::fromLatin1(c.field));
        QVERIFY2(input, c.field);
        put(input, c.input);
        // The working copy holds the new value right after the input.
        QCOMPARE(c.model(m_state->CurrentItem), c.expected);
        if (c.shown) {
            QWidget* shown = control(QStringLiteral("Item1"));
            QVERIFY(shown);
            QCOMPARE(c.shown(shown), c.expectedShown.isEmpty() ? c.expected : c.expectedShown);
        }
        // The array keeps the stored state until the working copy is committed.
        surface()->ClearSelection();
        // ClearSelection commits the working copy to the array, so the stored item now holds the
        // same value.
        QCOMPARE(c.model(item(0)), c.expected);
    }

    void everyPanelHasItsCommonRows_data()
    {
        QTest::addColumn<int>("kind");
        // One row per kind in the catalogue, so every kind's panel is covered.
        for (const TItemKind& kind : ItemCatalogue::kinds())
            QTest::newRow(qPrintable(kind.typeName)) << kind.code;
    }

    void everyPanelHasItsCommonRows()
    {
        QFETCH(int, kind);
        selectOne(kind);
        QCOMPARE(panel()->objectName(), ItemCatalogue::kind(kind)->panelTitle);
        QVERIFY(field<QPushButton>(QStringLiteral("Manage Functions")));
        // Only the media player's panel lacks the Hint and Alignment rows; every panel has Manage
        // Functions.
        const bool media = kind == kItemMediaPlayer;
        QCOMPARE(field<QLineEdit>(QStringLiteral("Hint")) != nullptr, !media);
        QCOMPARE(field<QComboBox>(QStringLiteral("Alignment")) != nullptr, !media);
        QVERIFY(!m_state->CurrentItem.Name.isEmpty());
        QVERIFY(!area()->nameField()->isReadOnly());

        // Every caption reads whole at the default font size.
        m_window->resize(1280, 1000);
        QCoreApplication::processEvents();
        // Every visible, non-empty, non-wrapping label must be at least as wide as its text's
        // advance, so no caption is clipped at the larger window size.
        for (QLabel* label : area()->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(area()) || label->text().isEmpty() || label->wordWrap())
                continue;
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
        }
        const QString shots = QStringLiteral(KIVO_OUT_DIR) + QStringLiteral("/../panel-shots");
        QDir().mkpath(shots);
        area()->grab().save(shots + QLatin1Char('/') + QString::number(kind) +
                            QStringLiteral(".png"));
        if (kind == kItemButton)
            m_window->grab().save(shots + QStringLiteral("/builder.png"));
    }

    void theWindowPanel()
    {
        // With nothing selected the area shows the window's own panel, which has no Manage
        // Functions button.
        surface()->ClearSelection();
        QCOMPARE(area()->kindTitle()->text(), QStringLiteral("Window Attributes"));
        QVERIFY(!field<QPushButton>(QStringLiteral("Manage Functions")));
        // The window is renamed here too.
        QVERIFY(!area()->nameField()->isReadOnly());
        int border = -1;
        area()->services().borderTypeChosen = [&border](int chosen) { border = chosen; };
        // Border choice 3 is stored in the window, passed to the borderTypeChosen hook, and takes
        // one snapshot.
        choose(field<QComboBox>(QStringLiteral("Border Type")), 3);
        QCOMPARE(window().BorderType, 3);
        QCOMPARE(border, 3);
        QCOMPARE(m_snapshots, 1);
        choose(field<QComboBox>(QStringLiteral("Window Style")), 1);
        QCOMPARE(window().WindowStyle, 1);
        QCOMPARE(m_snapshots, 2);
        auto* title = field<QLineEdit>(QStringLiteral("Window Title"));
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("X"));
        QCOMPARE(window().Title, title->text());
        // The window title is copied into the project title as well.
        QCOMPARE(m_project->Title, title->text());
        // Entering the title took one more snapshot; typing takes none.
        QCOMPARE(m_snapshots, 3);
        const QString shots = QStringLiteral(KIVO_OUT_DIR) + QStringLiteral("/../panel-shots");
        QDir().mkpath(shots);
        area()->grab().save(shots + QStringLiteral("/0.png"));
    }

    void theNameChecks()
    {
        // Two buttons in window 0, plus a third item named "Elsewhere" in a second window, for
        // checking whether names must be unique across windows.
        render({storedItem(kItemButton, QStringLiteral("Item1"), {10, 10, 75, 25}),
                storedItem(kItemButton, QStringLiteral("Item2"), {10, 50, 75, 25})});
        TWindow other = TProject::newMainWindow();
        other.Name = QStringLiteral("Other");
        other.ArrItems.push_back(storedItem(kItemButton, QStringLiteral("Elsewhere"), {}));
        m_project->ArrWindows.push_back(other);
        surface()->SelectByIndex(0);
        QLineEdit* name = area()->nameField();

        name->selectAll();
        // Keystrokes apply one by one: after "Item" the item is already renamed, and the final "2"
        // would duplicate Item2, so it is rejected with an error and dropped.
        QTest::keyClicks(name, QStringLiteral("Item2"));
        // Typing "Item" on the way is fine; the final "2" makes the duplicate.
        QCOMPARE(m_errors, QStringList{"An item named \"Item2\" already exists."});
        QCOMPARE(name->text(), QStringLiteral("Item"));
        QCOMPARE(item(0).Name, QStringLiteral("Item"));

        m_errors.clear();
        // A space is rejected with its own error and the text stays "Item".
        QTest::keyClicks(name, QStringLiteral(" "));
        QCOMPARE(m_errors, QStringList{"Only alpha-numeric characters are allowed."});
        QCOMPARE(name->text(), QStringLiteral("Item"));

        m_errors.clear();
        name->selectAll();
        // A name used only in another window is accepted: the duplicate check looks only at the
        // current window.
        QTest::keyClicks(name, QStringLiteral("Elsewhere"));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(item(0).Name, QStringLiteral("Elsewhere"));
        QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("Elsewhere"));
        QVERIFY(surface()->mainControl(QStringLiteral("Elsewhere")));
        // The selected control's name is the item name followed by "_op".
        QCOMPARE(surface()->selectedControlName(), QStringLiteral("Elsewhere_op"));
        // The control is still found after a change re-creates it.
        put(field<QWidget>(QStringLiteral("Caption")), QStringLiteral("Fine"));
        QCOMPARE(as<QPushButton>(control(QStringLiteral("Elsewhere")))->text(),
                 QStringLiteral("Fine"));
    }

    void leavingOrEnterAppliesTheName()
    {
        selectOne(kItemButton);
        QLineEdit* name = area()->nameField();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ok"));
        // Return applies the name and leaves the whole text selected.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(item(0).Name, QStringLiteral("Ok"));
        QCOMPARE(name->selectedText(), QStringLiteral("Ok"));
        // An emptied field leaves the item its name.
        QTest::keyClick(name, Qt::Key_Backspace);
        QVERIFY(name->text().isEmpty());
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->text(), QStringLiteral("Ok"));
        QCOMPARE(item(0).Name, QStringLiteral("Ok"));
        QVERIFY(m_errors.isEmpty());
    }

    void theArrowsStepTheNumber()
    {
        selectOne(kItemPageControl);
        // The arrows widget steps the Default Page number: clicks near its top step up and clicks
        // near its bottom step down.
        auto* arrows = panel()->findChild<QWidget*>(QStringLiteral("Default Page Arrows"));
        QVERIFY(arrows);
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(2, 2));
        // After two upward steps, the stored Index equals the field's last valid number.
        QCOMPARE(m_state->CurrentItem.Index, field<NumberField>("Default Page")->lastValid());
        const int raised = m_state->CurrentItem.Index;
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(2, arrows->height() - 2));
        // One click near the bottom lowers the Index by exactly one.
        QCOMPARE(m_state->CurrentItem.Index, raised - 1);
    }

    void renamingAPanelKeepsItsItemsInside()
    {
        // A panel containing a button whose ParentName names the panel.
        render({storedItem(kItemPanel, QStringLiteral("Item1"), {10, 10, 185, 91}),
                storedItem(kItemButton, QStringLiteral("Item2"), {5, 5, 75, 25},
                           QStringLiteral("Item1"))});
        surface()->SelectByIndex(0);
        QLineEdit* name = area()->nameField();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Tools"));
        // Renaming the panel also renames its child's ParentName and the panel's entry in
        // ArrPanels.
        QCOMPARE(item(1).ParentName, QStringLiteral("Tools"));
        QCOMPARE(window().ArrPanels.at(0).Name, QStringLiteral("Tools"));
        surface()->ClearSelection();
        // Reopening the window rebuilds the controls from the array, and the button must still be
        // parented to the renamed panel's control.
        m_window->openWindow(0);
        QCOMPARE(control(QStringLiteral("Item2"))->parentWidget(),
                 control(QStringLiteral("Tools")));
    }

    void wholePlaneReadsTheBoundsBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("button") << int(kItemButton);
        QTest::newRow("panel") << int(kItemPanel);
        QTest::newRow("page control") << int(kItemPageControl);
    }

    // Alignment choice 1 makes the item fill the surface's contents rect. The stored width and
    // height, the geometry fields and the selectable control all take that size.
    void wholePlaneReadsTheBoundsBack()
    {
        QFETCH(int, kind);
        selectOne(kind);
        choose(field<QComboBox>(QStringLiteral("Alignment")), 1);
        QCOMPARE(m_state->CurrentItem.Align, 1);
        const QSize client = surface()->contentsRect().size();
        QCOMPARE(QSize(m_state->CurrentItem.Width, m_state->CurrentItem.Height), client);
        QCOMPARE(area()->field(PropertiesArea::kWidth)->text(), QString::number(client.width()));
        QCOMPARE(area()->field(PropertiesArea::kHeight)->text(), QString::number(client.height()));
        QCOMPARE(surface()->selectableControl(QStringLiteral("Item1"))->size(), client);
        // Back to none: the item stays where the alignment left it.
        choose(field<QComboBox>(QStringLiteral("Alignment")), 0);
        QCOMPARE(control(QStringLiteral("Item1"))->size(), client);
    }

    void aCheckedCheckBoxShowsTrue()
    {
        TItem box = storedItem(kItemCheckBox, QStringLiteral("Item1"), {10, 10, 81, 17});
        box.AutoPlay = true;
        render({box});
        surface()->SelectByIndex(0);
        // A stored AutoPlay true shows as "True" in the combo.
        QCOMPARE(field<QComboBox>(QStringLiteral("Checked by Default"))->currentText(),
                 QStringLiteral("True"));
        // Showing the value changed nothing.
        QCOMPARE(m_state->CurrentItem.AutoPlay, true);
    }

    void maxLengthIgnoresTextThatIsNoNumber()
    {
        selectOne(kItemTextField);
        auto* maxLength = field<QLineEdit>(QStringLiteral("Max Length"));
        put(maxLength, QStringLiteral("12"));
        QCOMPARE(m_state->CurrentItem.MaxLimit, 12);
        // Appending "x" makes "12x", which is not a number, so MaxLimit keeps 12.
        QTest::keyClicks(maxLength, QStringLiteral("x"));
        QCOMPARE(m_state->CurrentItem.MaxLimit, 12);
    }

    void defaultSelectionOfARadioGroup()
    {
        selectOne(kItemRadioGroup);
        auto* selection = field<NumberField>(QStringLiteral("Default Selection"));
        // Default Selection counts from 1: "2" checks the second of the three radios, and "0"
        // checks none.
        selection->setText(QStringLiteral("2"));
        auto radios = control(QStringLiteral("Item1"))->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 3);
        QVERIFY(radios[1]->isChecked());
        selection->setText(QStringLiteral("0"));
        radios = control(QStringLiteral("Item1"))->findChildren<QRadioButton*>();
        for (QRadioButton* radio : radios)
            QVERIFY(!radio->isChecked());
        // Not a number: the last valid number comes back.
        selection->setText(QStringLiteral("x"));
        QCOMPARE(selection->text(), QStringLiteral("0"));
        QCOMPARE(m_state->CurrentItem.Index, 0);
    }

    void mediaPlayerListsOfferTheTrackBars()
    {
        TItem first = storedItem(kItemTrackBar, QStringLiteral("Item1"), {10, 10, 264, 17});
        TItem second = storedItem(kItemTrackBar, QStringLiteral("Item2"), {10, 40, 264, 17});
        second.Volume = 70;
        render({first, second,
                storedItem(kItemMediaPlayer, QStringLiteral("Item3"), {10, 80, 354, 170})});
        surface()->SelectByIndex(2);
        // Each track bar is offered with its position. Item1 keeps its default, which the expected
        // text shows as 20, and Item2 has 70.
        const QStringList expected = {"<No Track Bar>", "Track Bar 1 Position (\"20\")",
                                      "Track Bar 2 Position (\"70\")"};
        for (const char* list : {"Volume Control", "Play Back Control"}) {
            auto* combo = field<QComboBox>(QString::fromLatin1(list));
            QStringList entries;
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            QCOMPARE(entries, expected);
        }
        // Choice 2 stores "2" in the player's Caption and marks Item2's Location as the play-back
        // progress bar.
        choose(field<QComboBox>(QStringLiteral("Play Back Control")), 2);
        QCOMPARE(m_state->CurrentItem.Caption, QStringLiteral("2"));
        QCOMPARE(item(1).Location, QStringLiteral("Play Back Progress"));
        // Choice 1 marks Item1 as the volume control and writes the player's name into Item1's
        // Caption.
        choose(field<QComboBox>(QStringLiteral("Volume Control")), 1);
        QCOMPARE(item(0).Location, QStringLiteral("Volume Control"));
        QCOMPARE(item(0).Caption, QStringLiteral("Item3"));
    }

    void navigatorControlListsEveryDbGrid()
    {
        render({storedItem(kItemDBGrid, QStringLiteral("Item1"), {10, 10, 320, 120}),
                storedItem(kItemDBNavigator, QStringLiteral("Item2"), {10, 200, 240, 25})});
        surface()->SelectByIndex(1);
        // The navigator's Control combo lists each DB grid as window name, a dot, then item name;
        // here there is only one.
        auto* combo = field<QComboBox>(QStringLiteral("Control"));
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("MainWindow.Item1"));
        choose(combo, 0);
        QCOMPARE(m_state->CurrentItem.Caption, QStringLiteral("MainWindow.Item1"));
        QCOMPARE(item(1).Caption, QStringLiteral("MainWindow.Item1"));
    }

    void browsingThePictureTwiceMakesTwoCopies()
    {
        selectOne(kItemImage);
        const QString picture = QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png");
        QStringList filters;
        // The hook records the filter text it is offered and always returns the same fixture
        // picture.
        area()->services().chooseFile = [&](const QString& offered) {
            filters << offered;
            return picture;
        };
        auto* browse = field<QPushButton>(QStringLiteral("Image Location Browse"));
        browse->click();
        const QString firstCopy = m_state->CurrentItem.Location;
        browse->click();
        const QString secondCopy = m_state->CurrentItem.Location;
        QVERIFY(filters.first().startsWith(QStringLiteral("All (*.gif *.png *.jpg *.jpeg *.bmp)")));
        // Each browse copies the picture into TempFolder under a new name ending "_Image.png", so
        // two browses give two different files. The field still shows the chosen original path.
        QVERIFY(firstCopy != secondCopy);
        for (const QString& copy : {firstCopy, secondCopy}) {
            QVERIFY(copy.startsWith(TempFolder()));
            QVERIFY(copy.endsWith(QStringLiteral("_Image.png")));
            QVERIFY(QFile::exists(copy));
        }
        QCOMPARE(field<QLineEdit>(QStringLiteral("Image Location"))->text(), picture);
        // The copies are removed so that later runs start with an empty temporary folder.
        QFile::remove(firstCopy);
        QFile::remove(secondCopy);
    }

    void imageButtonBrowsingNumbersTheCopy()
    {
        selectOne(kItemImageButton);
        // With Index 4 the copy's name ends "_Image4.png".
        m_state->CurrentItem.Index = 4;
        area()->services().chooseFile = [](const QString&) {
            return QStringLiteral(KIVO_FIXTURES_DIR "/document/on.png");
        };
        field<QPushButton>(QStringLiteral("Mouse Hover Image Browse"))->click();
        const QString copy = m_state->CurrentItem.MouseOnLocation;
        QVERIFY(copy.endsWith(QStringLiteral("_Image4.png")));
        // Browsing the hover image also sets Location to the same copy.
        QCOMPARE(m_state->CurrentItem.Location, copy);
        QFile::remove(copy);
    }

    void theListEditorSaves()
    {
        selectOne(kItemDropDown);
        QStringList offered;
        // The hook receives the current lines and returns new ones. Here three default options
        // come in and three colours go out.
        area()->services().editList = [&](const QStringList& lines) {
            offered = lines;
            return std::optional<QStringList>(QStringList{"Red", "Green", "Blue"});
        };
        field<QPushButton>(QStringLiteral("List Items"))->click();
        QCOMPARE(offered, (QStringList{"Option 1", "Option 2", "Option 3"}));
        // Lines are stored joined, with "||||" after each one, including the last.
        QCOMPARE(m_state->CurrentItem.Caption, QStringLiteral("Red||||Green||||Blue||||"));
        auto* combo = as<QComboBox>(control(QStringLiteral("Item1")));
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("Blue"));

        selectOne(kItemTextList);
        // An empty list from the editor stores an empty caption.
        area()->services().editList = [](const QStringList&) {
            return std::optional<QStringList>(QStringList{});
        };
        field<QPushButton>(QStringLiteral("Text List"))->click();
        QCOMPARE(m_state->CurrentItem.Caption, QString());
    }

    void pageControlFromThreeTabsToTwoAndFour()
    {
        // Three tabs: Item2 sits on the third tab's page and Item3 on the first, named the way the
        // page control names its pages.
        render({storedItem(kItemPageControl, QStringLiteral("Item1"), {10, 10, 233, 145}),
                storedItem(kItemButton, QStringLiteral("Item2"), {5, 5, 75, 25},
                           QStringLiteral("___0_2")),
                storedItem(kItemButton, QStringLiteral("Item3"), {5, 5, 75, 25},
                           QStringLiteral("___0_0"))});
        surface()->SelectByIndex(0);
        area()->services().editList = [](const QStringList&) {
            return std::optional<QStringList>(QStringList{"One", "Two"});
        };
        // Cutting to two tabs removes Item2, whose page is gone, and keeps Item3. The caption
        // pairs each title with its page name.
        field<QPushButton>(QStringLiteral("Pages"))->click();
        auto* tabs = as<QTabWidget>(control(QStringLiteral("Item1")));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("One"));
        QCOMPARE(window().ItemsCount(), 1);
        QCOMPARE(item(1).Name, QStringLiteral("Item3"));
        QCOMPARE(m_state->CurrentItem.Caption,
                 QStringLiteral("One||||___0_0||||Two||||___0_1||||"));
        QCOMPARE(window().ArrPageControls.at(0).TabCount, 1);
        // The whole change takes a single undo snapshot.
        QCOMPARE(m_snapshots, 1);

        area()->services().editList = [](const QStringList&) {
            return std::optional<QStringList>(QStringList{"One", "Two", "Three", "Four"});
        };
        // Growing to four tabs adds a fourth page named in the same pattern, and the surface can
        // find it by that name.
        field<QPushButton>(QStringLiteral("Pages"))->click();
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->widget(3)->objectName(), QStringLiteral("___0_3"));
        QCOMPARE(surface()->tabPage(QStringLiteral("___0_3")), tabs->widget(3));
    }

    void checkListEditorSavesWithStates()
    {
        selectOne(kItemCheckList);
        // The hook drives a real dialog: it appends a fourth line and checks the second one before
        // returning lines and states.
        area()->services().editCheckList = [](const QStringList& lines, const QList<bool>& states) {
            CheckListItemsDialog dialog(lines, states);
            dialog.editor()->moveCursor(QTextCursor::End);
            dialog.editor()->insertPlainText(QStringLiteral("\nIdea 4"));
            dialog.checks()->item(1)->setCheckState(Qt::Checked);
            return std::optional(std::make_pair(dialog.lines(), dialog.checkedStates()));
        };
        field<QPushButton>(QStringLiteral("List Items"))->click();
        // Each stored entry starts with 't' or 'f' for its check state, followed by the text and
        // "||||".
        QCOMPARE(m_state->CurrentItem.Caption,
                 QStringLiteral("fIdea 1||||tIdea 2||||fIdea 3||||fIdea 4||||"));
        auto* list = as<QListWidget>(control(QStringLiteral("Item1")));
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    }

    void checkListDialogKeepsStatesWhenALineIsAdded()
    {
        // A new line gets an unchecked box, while the existing three keep their states.
        CheckListItemsDialog dialog({"a", "b", "c"}, {true, false, true});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Check List Items"));
        QCOMPARE(dialog.checks()->count(), 3);
        dialog.editor()->moveCursor(QTextCursor::End);
        dialog.editor()->insertPlainText(QStringLiteral("\nd"));
        QCOMPARE(dialog.checks()->count(), 4);
        QCOMPARE(dialog.checkedStates(), (QList<bool>{true, false, true, false}));
        QCOMPARE(dialog.checks()->item(3)->text(), QStringLiteral("Checked by Default (d)"));
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("4"));
        keepPicture(&dialog, QStringLiteral("check-list-items"));
    }

    void listDialogCountsItsLines()
    {
        // The count label counts lines, going from 2 to 3 when a line is added and to 0 after
        // clearing.
        ListItemsDialog dialog({"a", "b"});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("List Items"));
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Count: 2"));
        dialog.editor()->moveCursor(QTextCursor::End);
        dialog.editor()->insertPlainText(QStringLiteral("\nc"));
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Count: 3"));
        keepPicture(&dialog, QStringLiteral("list-items"));
        dialog.editor()->clear();
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Count: 0"));
    }

    void defaultTextFilterDropsTypedCommasButNotPastedOnes()
    {
        // The dialog drops the trailing CRLF from the text it is given.
        DefaultTextDialog dialog(QStringLiteral("Hello\r\n"));
        dialog.show();
        QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("Hello"));
        dialog.editor()->moveCursor(QTextCursor::End);
        // Commas typed one key at a time are filtered out, so " a,b" becomes " ab".
        QTest::keyClicks(dialog.editor(), QStringLiteral(" a,b"));
        QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("Hello ab"));
        QGuiApplication::clipboard()->setText(QStringLiteral(",x,"));
        // A comma-bearing text pasted with Ctrl+V is kept whole.
        QTest::keyClick(dialog.editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("Hello ab,x,"));
        keepPicture(&dialog, QStringLiteral("default-text"));
    }

    void defaultTextSavesLinesWithBreaks()
    {
        selectOne(kItemTextBox);
        // The returned lines are stored with CRLF after each one. The control shows them joined by
        // newline with no trailing break.
        area()->services().editDefaultText = [](const QString&) {
            return std::optional<QStringList>(QStringList{"one", "two"});
        };
        field<QPushButton>(QStringLiteral("Default Text"))->click();
        QCOMPARE(m_state->CurrentItem.Caption, QStringLiteral("one\r\ntwo\r\n"));
        QCOMPARE(as<QPlainTextEdit>(control(QStringLiteral("Item1")))->toPlainText(),
                 QStringLiteral("one\ntwo"));
    }

    void gridCellsAreStoredAtOnce()
    {
        selectOne(kItemDataGrid);
        auto* grid = as<QTableWidget>(control(QStringLiteral("Item1")));
        QVERIFY(grid->rowCount() > 1);
        // Setting a cell on the surface grid writes it into the stored item straight away.
        grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("cell")));
        TextGrid cells;
        item(0).SetContentToGrid(cells);
        QCOMPARE(cells.at(1).at(1), QStringLiteral("cell"));
        // The working copy holds the same, so committing it keeps the cell.
        surface()->ClearSelection();
        item(0).SetContentToGrid(cells);
        QCOMPARE(cells.at(1).at(1), QStringLiteral("cell"));
    }

    void aDoubleClickTypesIntoAGridCell()
    {
        selectOne(kItemDataGrid);
        auto* grid = as<QTableWidget>(control(QStringLiteral("Item1")));
        // Mouse input reaches the capture layer over the control, so the cell's centre is mapped
        // from the grid's viewport through global coordinates into the layer.
        QWidget* capture = surface()->captureLayer(QStringLiteral("Item1"));
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        const QPoint at = capture->mapFromGlobal(grid->viewport()->mapToGlobal(cell.center()));
        QTest::mouseDClick(capture, Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;
        // Waits until the double-click has opened a line-edit editor inside the grid's viewport.
        QTRY_VERIFY((editor = grid->viewport()->findChild<QLineEdit*>()) != nullptr);
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the typed text once the editor closes, which it does queued.
        const auto storedCell = [this] {
            TextGrid cells;
            item(0).SetContentToGrid(cells);
            return cells.at(2).at(1);
        };
        QTRY_COMPARE(storedCell(), QStringLiteral("typed"));
    }

    void theGridHeaderRowIsFilled()
    {
        selectOne(kItemDataGrid);
        auto* grid = as<QTableWidget>(control(QStringLiteral("Item1")));
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect header = grid->visualRect(grid->model()->index(0, 0));
        const QRect body = grid->visualRect(grid->model()->index(1, 0));
        // Row 0 is painted in a fixed header colour, and a body row must differ from it.
        QCOMPARE(shot.pixelColor(header.center()), QColor(230, 237, 246));
        QVERIFY(shot.pixelColor(body.center()) != QColor(230, 237, 246));
    }

    void fontChangeStoresTheFourValues()
    {
        selectOne(kItemButton);
        // The font hook sets size 12 and bold. The item stores the size and kFontBold as its
        // style, and the control turns bold.
        area()->services().chooseFont = [](QFont& font) {
            font.setPointSize(12);
            font.setBold(true);
            return true;
        };
        field<QPushButton>(QStringLiteral("Font"))->click();
        QCOMPARE(m_state->CurrentItem.Font.Size, 12);
        QCOMPARE(m_state->CurrentItem.Font.Style, int(kFontBold));
        // The family was not changed: the stored name stays as it was.
        QVERIFY(m_state->CurrentItem.Font.Name.isEmpty());
        QVERIFY(control(QStringLiteral("Item1"))->font().bold());
    }

    void colourChangeStoresTheColourText()
    {
        selectOne(kItemPanel);
        // The colour hook picks pure red, which the item stores as the named text "clRed" and the
        // panel control shows as its background.
        area()->services().chooseColour = [](QColor& colour) {
            colour = QColor(255, 0, 0);
            return true;
        };
        field<QPushButton>(QStringLiteral("Color"))->click();
        QCOMPARE(m_state->CurrentItem.Location, QStringLiteral("clRed"));
        QCOMPARE(as<ItemPanel>(control(QStringLiteral("Item1")))->background(), QColor(255, 0, 0));
    }
};

QTEST_MAIN(PropertyPanelsTest)
#include "PropertyPanelsTest.moc"
