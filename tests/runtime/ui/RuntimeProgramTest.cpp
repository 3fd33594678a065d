// A running program in this process, offscreen: the events its item widgets raise, the item
// actions on those widgets, the timer, menus and tray, the order events run in, and steps that
// fail without ending the program. The engine writes its trace, which the tests read back.

#include "runtime/RuntimeProgram.h"
#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "model/DecimalNumbers.h"
#include "runtime/RuntimeWindow.h"

#include "RuntimeTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace kivo {
namespace {

// Builds small projects in memory, starts each through the shared runtimetest::ProgramRun, drives
// its widgets with QTest input or direct widget calls, and then checks what the widgets show and
// the entries the run wrote to its trace file. Every project comes from baseProject, so each check
// can read one label, Out, whose text a tested event overwrites to show that its steps ran.
// initTestCase prepares the run directory and picture files once. init deletes the trace file
// before each test and cleanup drops the program after it, so each test counts only its own
// entries. out and widget read m_run.program, so they need start to have run in the current test.
const QString kWindow = QStringLiteral("MainWindow");
const QString kOut = QStringLiteral("Out");
// Upper bound for every QTRY wait and for the server's first output; polling stops as soon as the
// condition holds, so this only lengthens failing runs.
constexpr int kWaitMs = 5000;

// Places an item of the given kind with its top-left corner at x, y. The default size of 90 by 24
// fits a button, and every item defaults to the parent named Panel10.
TItem makeItem(int type, const QString& name, int x, int y, int width = 90, int height = 24,
               const QString& parent = QStringLiteral("Panel10"))
{
    return runtimetest::placedItem(type, name, x, y, width, height, parent);
}

// Builds a stored step that runs on eventId. Every step made here belongs to the window kWindow.
// target names the item the step changes and stays empty for steps such as stop timer that act on
// the program.
TKivoAction makeStep(int actionId, int eventId, const QStringList& values = {},
                     const QString& target = {})
{
    return runtimetest::storedStep(actionId, eventId, values, target, kWindow);
}

// A step that sets Out's text. Tests wait for that text to learn that an event's steps up to this
// one have run.
TKivoAction setOut(int eventId, const QString& text)
{
    return makeStep(kActionLabelText, eventId, {text}, kOut);
}

// One window with the label every test writes to.
TProject baseProject()
{
    // Relies on a default-built project already holding a first window, which every test edits
    // through ArrWindows[0].
    TProject project;
    project.Title = QStringLiteral("Event Test");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Width = 700;
    window.Height = 500;
    // Out sits at 600,450 in the 700 by 500 window, away from the items the tests place near
    // 20,20. Its first text, start, is what each test compares against before anything runs.
    TItem out = makeItem(kItemLabel, kOut, 600, 450, 80, 16);
    out.Caption = QStringLiteral("start");
    window.ArrItems.push_back(out);
    return project;
}

// A local web server that takes 0.8 s to answer each request; its port, or empty.
QString startSlowServer(QProcess& server)
{
    // Runs an inline Python script. Binding port 0 lets the system pick a free port, which the
    // script prints and flushes as its first line. The threading server answers requests side by
    // side, each after its 0.8 s pause, and log_message is silenced so requests are not logged.
    server.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import http.server, time\n"
                        "class Slow(http.server.BaseHTTPRequestHandler):\n"
                        "    def do_GET(self):\n"
                        "        time.sleep(0.8)\n"
                        "        self.send_response(200)\n"
                        "        self.send_header('Content-Length', '5')\n"
                        "        self.end_headers()\n"
                        "        self.wfile.write(b'hello')\n"
                        "    def log_message(self, *args):\n"
                        "        pass\n"
                        "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Slow)\n"
                        "print(server.server_port, flush=True)\n"
                        "server.serve_forever()\n")});
    // Without output within kWaitMs, for example when python3 cannot be started, the empty result
    // makes the calling test's QVERIFY fail.
    if (!server.waitForReadyRead(kWaitMs))
        return {};
    // readLine returns the printed line with its newline, which trimmed removes, leaving only the
    // port digits.
    return QString::fromLatin1(server.readLine().trimmed());
}

} // namespace

// QtTest runs each private slot as a test in declaration order, calling init before and cleanup
// after every one; a slot with a _data partner runs once per row. The helpers below sit outside
// the slot section, so they are not run as tests.
class RuntimeProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void itemEventsRunTheirSteps_data();
    void itemEventsRunTheirSteps();
    void itemActionsChangeTheirWidgets_data();
    void itemActionsChangeTheirWidgets();
    void badValuesFailTheStepAndSkipTheRest_data();
    void badValuesFailTheStepAndSkipTheRest();
    void eventsRaisedByStepsRunAfterTheirEvent();
    void launchAndCloseEventsFrameTheRun();
    void resizingTheMainWindowRaisesTheProgramsResizeEvent();
    void timerCyclesRunUntilStopped();
    void menuEntriesRunTheirStepsAndKeepTheirSettings();
    void trayMenuEntriesAndIconRunTheirSteps();
    void minimisingToTheTrayHidesTheWindowsUntilRestored();
    void windowsAndComponentsFollowGeneralSteps();
    void splashScreenComesBeforeTheMainWindow();
    void waitingStepsLeaveTheWindowResponsive();
    void timerCyclesThatComeWhileOneWaitsAreSkipped();
    void numberFieldsKeepTheirDecimals();

private:
    // start launches a project and returns it; out and widget expect start to have run in the
    // current test.
    RuntimeProgram& start(const TProject& project);
    QLabel* out() const;
    QWidget* widget(const QString& name) const;
    std::vector<RunTraceEntry> trace() const;

    // Shared by all tests: holds the working directory, the trace path and the program running for
    // the current test.
    runtimetest::ProgramRun m_run;
};

void RuntimeProgramTest::initTestCase()
{
    // If prepare fails, QVERIFY ends initTestCase and QtTest runs no test. QtTest calls this
    // before any data function, so the data rows below can name files in m_run.dir.
    QVERIFY(m_run.prepare());
    // A picture fetched from the web arrives without a telling extension; a damaged one with it.
    QVERIFY(QFile::copy(QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png"),
                        m_run.dir.filePath(QStringLiteral("fetched-picture"))));
    // The text is not a picture but keeps the .png ending, so a loader that relied on the ending
    // still has to fail on the content. The file is closed and flushed when damaged leaves scope.
    QFile damaged(m_run.dir.filePath(QStringLiteral("damaged.png")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
}

void RuntimeProgramTest::init()
{
    // Each test starts with no trace file, so trace() returns only entries of the current run and
    // every counted size starts from zero.
    QFile::remove(m_run.tracePath);
}

void RuntimeProgramTest::cleanup()
{
    // Drops the program of the finished test, so the next test's start builds a new one.
    m_run.program.reset();
}

RuntimeProgram& RuntimeProgramTest::start(const TProject& project)
{
    RuntimeProgram& program = m_run.start(project);
    // One pass of the event loop lets work queued by the start run before the test looks at
    // widgets. Tests still poll for anything that can take longer.
    QCoreApplication::processEvents();
    return program;
}

QLabel* RuntimeProgramTest::out() const
{
    return qobject_cast<QLabel*>(widget(kOut));
}

QWidget* RuntimeProgramTest::widget(const QString& name) const
{
    // Looks items up only among the main window's items, by the names given to makeItem.
    return m_run.program->mainWindow()->items().widget(name);
}

std::vector<RunTraceEntry> RuntimeProgramTest::trace() const
{
    // A new reader is built on every call, so no read position carries over between calls. The
    // tests compare the sizes of successive results as the trace grows.
    RunTraceReader reader(m_run.tracePath);
    return reader.readNew();
}

void RuntimeProgramTest::itemEventsRunTheirSteps_data()
{
    // how names the input used to raise the event; the branch chain in the test maps each word to
    // QTest input or a direct widget call.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("eventId");
    QTest::addColumn<QString>("how");

    QTest::newRow("button clicked") << int(kItemButton) << int(kEventButtonClick) << "click";
    QTest::newRow("mouse over a button")
        << int(kItemButton) << int(kEventButtonMouseOver) << "enter";
    QTest::newRow("image clicked") << int(kItemImage) << int(kEventImageClick) << "click";
    QTest::newRow("label clicked") << int(kItemLabel) << int(kEventLabelClick) << "click";
    QTest::newRow("radio option selected")
        << int(kItemRadioGroup) << int(kEventRadioGroupChange) << "radio";
    QTest::newRow("check box checked")
        << int(kItemCheckBox) << int(kEventCheckBoxChecked) << "click";
    QTest::newRow("check box unchecked")
        << int(kItemCheckBox) << int(kEventCheckBoxUnchecked) << "click twice";
    QTest::newRow("text box clicked")
        << int(kItemTextBox) << int(kEventTextBoxClick) << "click viewport";
    QTest::newRow("text box typed in") << int(kItemTextBox) << int(kEventTextBoxChange) << "type";
    QTest::newRow("drop down option chosen")
        << int(kItemDropDown) << int(kEventDropDownChange) << "select 2";
    QTest::newRow("tab changed") << int(kItemPageControl) << int(kEventTabMenuChange) << "select 2";
    QTest::newRow("mouse over a tab menu")
        << int(kItemPageControl) << int(kEventTabMenuMouseOver) << "enter";
    QTest::newRow("check list line checked")
        << int(kItemCheckList) << int(kEventCheckListChecked) << "check line";
    QTest::newRow("check list line unchecked")
        << int(kItemCheckList) << int(kEventCheckListUnchecked) << "uncheck line";
    QTest::newRow("text field clicked")
        << int(kItemTextField) << int(kEventTextFieldClick) << "click";
    QTest::newRow("text field typed in")
        << int(kItemTextField) << int(kEventTextFieldChange) << "type";
    QTest::newRow("number field clicked")
        << int(kItemNumberSelector) << int(kEventNumberFieldClick) << "click inner";
    QTest::newRow("number changed")
        << int(kItemNumberSelector) << int(kEventNumberFieldChange) << "select 2";
    QTest::newRow("calendar date chosen")
        << int(kItemCalendar) << int(kEventCalendarChange) << "select 2";
    QTest::newRow("text list line selected")
        << int(kItemTextList) << int(kEventTextListSelect) << "select 2";
    QTest::newRow("image button clicked")
        << int(kItemImageButton) << int(kEventImageButtonClick) << "click";
    QTest::newRow("track bar moved")
        << int(kItemTrackBar) << int(kEventTrackBarChange) << "select 2";
    QTest::newRow("panel clicked") << int(kItemPanel) << int(kEventPanelClick) << "click";
    QTest::newRow("mouse over a panel") << int(kItemPanel) << int(kEventPanelMouseOver) << "enter";
    QTest::newRow("group box clicked") << int(kItemGroupBox) << int(kEventGroupBoxClick) << "click";
    QTest::newRow("text grid clicked")
        << int(kItemDataGrid) << int(kEventButtonClick) << "click viewport";
}

void RuntimeProgramTest::itemEventsRunTheirSteps()
{
    QFETCH(int, kind);
    QFETCH(int, eventId);
    QFETCH(QString, how);

    TProject project = baseProject();
    TItem item = makeItem(kind, QStringLiteral("Source"), 20, 20, 200, 160);
    item.Caption = QStringLiteral("Source");
    // Kinds that list entries get two, so the test has a second one to move to. Entries are
    // separated by ||||, and each entry, the last included, is followed by one.
    switch (kind) {
    case kItemRadioGroup:
    case kItemDropDown:
        (kind == kItemRadioGroup ? item.Location : item.Caption) = QStringLiteral("A||||B||||");
        item.Index = 1;
        break;
    case kItemPageControl:
        item.Caption = QStringLiteral("One||||___0_0||||Two||||___0_1||||");
        item.Index = 1;
        break;
    case kItemCheckList:
        // The uncheck row starts from lines prefixed t and the check row from lines prefixed f, so
        // that setting the state in the test changes it from the start state.
        item.Caption = how == QLatin1String("uncheck line") ? QStringLiteral("tA||||tB||||")
                                                            : QStringLiteral("fA||||fB||||");
        break;
    case kItemTextList:
        item.Caption = QStringLiteral("A||||B||||");
        break;
    case kItemNumberSelector:
        // Limits of 0 to 10 leave room for stepUp in the select 2 branch to change the value.
        item.MinLimit = 0;
        item.MaxLimit = 10;
        item.Index = 1;
        break;
    case kItemDataGrid:
        // One row of two cells; the click for this kind goes to the grid's viewport.
        item.GetContentFromGrid({{QStringLiteral("a"), QStringLiteral("b")}});
        break;
    default:
        break;
    }
    // The only step is a setOut on eventId, so Out reading raised proves that this event was
    // raised, and not another event of the same item.
    item.Actions.push_back(setOut(eventId, QStringLiteral("raised")));
    project.ArrWindows[0].ArrItems.push_back(item);
    start(project);

    QWidget* source = widget(QStringLiteral("Source"));
    QVERIFY(source);
    // Checked before any input, so starting the program has not already raised the tested event.
    QCOMPARE(out()->text(), QStringLiteral("start"));
    // Near the left edge, where a check box has its box and caption.
    const QPoint nearLeft(8, source->height() / 2);
    // With nearLeft, a source 160 high is clicked at 8,80.
    if (how == QLatin1String("click")) {
        QTest::mouseClick(source, Qt::LeftButton, {}, nearLeft);
    } else if (how == QLatin1String("click twice")) {
        QTest::mouseClick(source, Qt::LeftButton, {}, nearLeft);
        QTest::mouseClick(source, Qt::LeftButton, {}, nearLeft);
    } else if (how == QLatin1String("click viewport")) {
        auto* area = qobject_cast<QAbstractScrollArea*>(source);
        QVERIFY(area);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("click inner")) {
        auto* edit = source->findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("enter")) {
        // A synthesized Enter stands for the pointer moving in, since offscreen there is no real
        // cursor to move.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(source, &enter);
    } else if (how == QLatin1String("type")) {
        // Two key presses, and each may raise the change event; only the first trace entry is
        // checked below.
        source->setFocus();
        QTest::keyClicks(source, QStringLiteral("xy"));
    } else if (how == QLatin1String("radio")) {
        // The radio buttons are reached through the group's QButtonGroup; button id 1 must exist,
        // and the two options A and B given above provide it.
        auto* group = source->findChild<QButtonGroup*>();
        QVERIFY(group && group->button(1));
        QTest::mouseClick(group->button(1), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("select 2")) {
        // Each widget moves to its second entry or next value: index 1 for the combo box and the
        // tabs, one step up for the number field, the next day for the calendar, row 1 for the
        // list and ten more for the track bar.
        if (auto* combo = qobject_cast<QComboBox*>(source))
            combo->setCurrentIndex(1);
        else if (auto* tabs = qobject_cast<QTabWidget*>(source))
            tabs->setCurrentIndex(1);
        else if (auto* spin = qobject_cast<ItemNumberField*>(source))
            spin->stepUp();
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(source))
            calendar->setSelectedDate(calendar->selectedDate().addDays(1));
        else if (auto* list = qobject_cast<QListWidget*>(source))
            list->setCurrentRow(1);
        else if (auto* bar = qobject_cast<ItemTrackBar*>(source))
            bar->setValue(bar->value() + 10);
        else
            QFAIL("no way to select on this kind");
    } else if (how == QLatin1String("check line") || how == QLatin1String("uncheck line")) {
        auto* list = qobject_cast<QListWidget*>(source);
        QVERIFY(list);
        // The state is set on the second line directly rather than by a click, so no pixel
        // position of the check box is needed.
        list->item(1)->setCheckState(how == QLatin1String("check line") ? Qt::Checked
                                                                        : Qt::Unchecked);
    }
    // Polls for up to kWaitMs because the steps may run later in the event loop rather than inside
    // the input call.
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("raised"), kWaitMs);

    const std::vector<RunTraceEntry> steps = trace();
    QVERIFY(!steps.empty());
    // The first entry must name the tested event, the source item, the window and the value the
    // step was given. Later entries may come from repeated raises, such as the second typed key.
    QCOMPARE(steps.front().eventId, eventId);
    QCOMPARE(steps.front().item, QStringLiteral("Source"));
    QCOMPARE(steps.front().window, kWindow);
    QCOMPARE(steps.front().values, QStringList{QStringLiteral("raised")});
}

void RuntimeProgramTest::itemActionsChangeTheirWidgets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("actionId");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    // none stands for steps that take no value.
    const QStringList none;
    QTest::newRow("button caption")
        << int(kItemButton) << "" << int(kActionButtonCaption) << QStringList{"Go on"} << "Go on";
    QTest::newRow("label text") << int(kItemLabel) << "" << int(kActionLabelText)
                                << QStringList{"A much longer label text"}
                                << "A much longer label text";
    QTest::newRow("radio option added") << int(kItemRadioGroup) << "A||||B||||"
                                        << int(kActionRadioAdd) << QStringList{"C"} << "A,B,C";
    // Option numbers count from 1, so deleting 1 removes A and leaves B.
    QTest::newRow("radio option 1 deleted") << int(kItemRadioGroup) << "A||||B||||"
                                            << int(kActionRadioDelete) << QStringList{"1"} << "B";
    // An emptied group shows as the empty string, since joining no option texts gives one.
    QTest::newRow("radio options cleared")
        << int(kItemRadioGroup) << "A||||B||||" << int(kActionRadioClear) << none << "";
    QTest::newRow("check box checked")
        << int(kItemCheckBox) << "" << int(kActionCheckBoxCheck) << none << "checked";
    QTest::newRow("check box text")
        << int(kItemCheckBox) << "" << int(kActionCheckBoxText) << QStringList{"Agree"} << "Agree";
    // The \r\n in the value comes back as \n from toPlainText.
    QTest::newRow("text box text") << int(kItemTextBox) << "" << int(kActionTextBoxText)
                                   << QStringList{"one\r\ntwo"} << "one\ntwo";
    // Tab numbers count from 1 while shownBy reports the zero-based current index, so opening tab
    // 2 reads as 1.
    QTest::newRow("tab 2 opened") << int(kItemPageControl) << "One||||___0_0||||Two||||___0_1||||"
                                  << int(kActionTabMenuOpenTab) << QStringList{"2"} << "1";
    QTest::newRow("check list line 2 changed")
        << int(kItemCheckList) << "tA||||fB||||" << int(kActionCheckListChange)
        << QStringList{"2", "Bee"} << "A,Bee";
    QTest::newRow("check list line 1 deleted")
        << int(kItemCheckList) << "tA||||fB||||" << int(kActionCheckListDelete) << QStringList{"1"}
        << "B";
    QTest::newRow("check list line added")
        << int(kItemCheckList) << "tA||||" << int(kActionCheckListAdd) << QStringList{"New"}
        << "A,New";
    QTest::newRow("text field text") << int(kItemTextField) << "" << int(kActionTextFieldText)
                                     << QStringList{"typed"} << "typed";
    QTest::newRow("number") << int(kItemNumberSelector) << "" << int(kActionNumberFieldNumber)
                            << QStringList{"7"} << "7";
    QTest::newRow("calendar date") << int(kItemCalendar) << "" << int(kActionCalendarDate)
                                   << QStringList{"2024-02-29"} << "2024-02-29";
    QTest::newRow("text list line 3 changed")
        << int(kItemTextList) << "A||||B||||C||||" << int(kActionTextListChange)
        << QStringList{"3", "See"} << "A,B,See";
    QTest::newRow("text list line 2 deleted")
        << int(kItemTextList) << "A||||B||||C||||" << int(kActionTextListDelete) << QStringList{"2"}
        << "A,C";
    QTest::newRow("text list line added")
        << int(kItemTextList) << "" << int(kActionTextListAdd) << QStringList{"First"} << "First";
    QTest::newRow("image loaded from a file")
        << int(kItemImage) << "" << int(kActionImageLoad)
        << QStringList{QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png")} << "picture";
    // The copy made in initTestCase has no extension, so the picture must be recognised from its
    // content.
    QTest::newRow("image loaded from a file without extension")
        << int(kItemImage) << "" << int(kActionImageLoad)
        << QStringList{m_run.dir.filePath(QStringLiteral("fetched-picture"))} << "picture";
    QTest::newRow("track bar moved")
        << int(kItemTrackBar) << "" << int(kActionTrackBarPosition) << QStringList{"75"} << "75";
    QTest::newRow("date selector date")
        << int(kItemDateSelector) << "" << int(kActionDateSelectorDate) << QStringList{"2030-12-24"}
        << "2030-12-24";
    // The test sets this text field's caption to keep, and the row expects that text unchanged
    // after the open dialog step.
    QTest::newRow("open dialog cancelled when automated")
        << int(kItemTextField) << "" << int(kActionTextFieldOpenDialog) << none << "keep";
}

// What the widget shows, in the words of the expectations above.
QString shownBy(QWidget* widget)
{
    // Types are tried in order and the first match wins; a widget of none of these kinds yields an
    // empty string.
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    // A check box reports its text only when that text is Agree, as the text row expects, and
    // otherwise its state, so one function serves both check box rows.
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return check->text() == QLatin1String("Agree") ? check->text()
               : check->isChecked()                    ? QStringLiteral("checked")
                                                       : QStringLiteral("unchecked");
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    // A group box counts as a radio group only when it holds a QButtonGroup; its options are the
    // button texts joined with commas.
    if (auto* group = qobject_cast<QGroupBox*>(widget);
        group && group->findChild<QButtonGroup*>()) {
        QStringList options;
        for (QAbstractButton* option : group->findChild<QButtonGroup*>()->buttons())
            options.append(option->text());
        return options.join(QLatin1Char(','));
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        return QString::number(tabs->currentIndex());
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList lines;
        for (int row = 0; row < list->count(); ++row)
            lines.append(list->item(row)->text());
        return lines.join(QLatin1Char(','));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    // numberText gives the number with a point whatever the locale, as
    // numberFieldsKeepTheirDecimals shows.
    if (auto* spin = qobject_cast<ItemNumberField*>(widget))
        return spin->numberText();
    if (auto* calendar = qobject_cast<QCalendarWidget*>(widget))
        return calendar->selectedDate().toString(Qt::ISODate);
    if (auto* edit = qobject_cast<QDateEdit*>(widget))
        return edit->date().toString(Qt::ISODate);
    // A null picture reads as none and any loaded one as picture; the rows check only that a
    // picture arrived.
    if (auto* picture = qobject_cast<ItemPicture*>(widget))
        return picture->picture().isNull() ? QStringLiteral("none") : QStringLiteral("picture");
    if (auto* bar = qobject_cast<ItemTrackBar*>(widget))
        return QString::number(bar->value());
    return {};
}

void RuntimeProgramTest::itemActionsChangeTheirWidgets()
{
    QFETCH(int, kind);
    QFETCH(QString, content);
    QFETCH(int, actionId);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);

    TProject project = baseProject();
    // Target sits below Run, which spans 20 to 44 vertically, so the click on Run cannot land on
    // it.
    TItem target = makeItem(kind, QStringLiteral("Target"), 20, 60, 200, 150);
    // Radio groups take their options from Location, so their caption gets a fixed title instead.
    target.Caption = kind == kItemRadioGroup ? QStringLiteral("Group") : content;
    if (kind == kItemRadioGroup)
        target.Location = content;
    // Overrides content so the open dialog row has a known text to find unchanged.
    if (kind == kItemTextField)
        target.Caption = QStringLiteral("keep");
    project.ArrWindows[0].ArrItems.push_back(target);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 20, 20);
    // The action under test runs first and setOut second, so Out reading after proves the first
    // step ended without failing.
    button.Actions.push_back(
        makeStep(actionId, kEventButtonClick, values, QStringLiteral("Target")));
    button.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("after")));
    project.ArrWindows[0].ArrItems.push_back(button);
    start(project);

    QTest::mouseClick(widget(QStringLiteral("Run")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("after"), kWaitMs);
    QCOMPARE(shownBy(widget(QStringLiteral("Target"))), expected);
    const std::vector<RunTraceEntry> steps = trace();
    // Exactly two entries: the action under test and the setOut.
    QCOMPARE(steps.size(), size_t(2));
    QCOMPARE(steps.front().actionId, actionId);
    QCOMPARE(steps.front().result, RunTraceEntry::Result::Done);
}

void RuntimeProgramTest::badValuesFailTheStepAndSkipTheRest_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("actionId");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("reason");

    QTest::newRow("tab 0") << int(kItemPageControl) << int(kActionTabMenuOpenTab) << "0"
                           << "the first one is 1";
    QTest::newRow("tab past the last") << int(kItemPageControl) << int(kActionTabMenuOpenTab) << "3"
                                       << "There is no tab 3";
    QTest::newRow("line 0 of a text list")
        << int(kItemTextList) << int(kActionTextListDelete) << "0"
        << "the first one is 1";
    QTest::newRow("line past the check list")
        << int(kItemCheckList) << int(kActionCheckListDelete) << "5"
        << "There is no line 5";
    QTest::newRow("option of an empty radio group")
        << int(kItemRadioGroup) << int(kActionRadioDelete) << "1"
        << "has no options";
    QTest::newRow("track bar past 100")
        << int(kItemTrackBar) << int(kActionTrackBarPosition) << "101"
        << "0 to 100";
    QTest::newRow("number outside its limits")
        << int(kItemNumberSelector) << int(kActionNumberFieldNumber) << "99"
        << "outside the range";
    QTest::newRow("picture that cannot be read")
        << int(kItemImage) << int(kActionImageLoad)
        << m_run.dir.filePath(QStringLiteral("damaged.png")) << "cannot be read";
    QTest::newRow("text that is no date")
        << int(kItemCalendar) << int(kActionCalendarDate) << "next tuesday"
        << "is not a date";
}

void RuntimeProgramTest::badValuesFailTheStepAndSkipTheRest()
{
    QFETCH(int, kind);
    QFETCH(int, actionId);
    QFETCH(QString, number);
    QFETCH(QString, reason);

    TProject project = baseProject();
    TItem target = makeItem(kind, QStringLiteral("Target"), 20, 60, 200, 150);
    // Page controls get two tabs and every other kind the two entries A and B. A radio group reads
    // its options from Location, left empty here, which gives the no options row.
    target.Caption = kind == kItemPageControl ? QStringLiteral("One||||___0_0||||Two||||___0_1||||")
                                              : QStringLiteral("A||||B||||");
    if (kind == kItemCheckList)
        target.Caption = QStringLiteral("tA||||fB||||");
    // Limits of 1 to 12 matter only to the number field, where they put 99 out of range.
    target.MinLimit = 1;
    target.MaxLimit = 12;
    project.ArrWindows[0].ArrItems.push_back(target);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 20, 20);
    button.Actions.push_back(
        makeStep(actionId, kEventButtonClick, {number}, QStringLiteral("Target")));
    // Follows the bad step; if it ran, Out would change from start.
    button.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("not reached")));
    project.ArrWindows[0].ArrItems.push_back(button);
    // A second button in the same window shows that the failure ended only the event it was in.
    TItem other = makeItem(kItemButton, QStringLiteral("Other"), 120, 20);
    other.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("still running")));
    project.ArrWindows[0].ArrItems.push_back(other);
    start(project);
    // Recorded before the click so the check below can show that the failed step left the widget
    // as it was.
    const QString before = shownBy(widget(QStringLiteral("Target")));

    QTest::mouseClick(widget(QStringLiteral("Run")), Qt::LeftButton);
    // Polls until the failed step has been written before counting.
    QTRY_VERIFY_WITH_TIMEOUT(!trace().empty(), kWaitMs);
    const std::vector<RunTraceEntry> steps = trace();
    QCOMPARE(steps.size(), size_t(1)); // the rest of the event is skipped
    QCOMPARE(steps.front().result, RunTraceEntry::Result::Failed);
    QVERIFY2(steps.front().reason.contains(reason), qPrintable(steps.front().reason));
    QCOMPARE(shownBy(widget(QStringLiteral("Target"))), before);
    QCOMPARE(out()->text(), QStringLiteral("start"));

    // The program goes on: the next event runs.
    QTest::mouseClick(widget(QStringLiteral("Other")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("still running"), kWaitMs);
}

void RuntimeProgramTest::eventsRaisedByStepsRunAfterTheirEvent()
{
    // First clicks Second and then writes "first"; Second's click must wait for that, so its
    // "second" is the last word.
    TProject project = baseProject();
    TItem first = makeItem(kItemButton, QStringLiteral("First"), 20, 20);
    first.Actions.push_back(
        makeStep(kActionButtonClick, kEventButtonClick, {}, QStringLiteral("Second")));
    first.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("first")));
    TItem second = makeItem(kItemButton, QStringLiteral("Second"), 120, 20);
    second.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("second")));
    project.ArrWindows[0].ArrItems.push_back(first);
    project.ArrWindows[0].ArrItems.push_back(second);
    start(project);

    QTest::mouseClick(widget(QStringLiteral("First")), Qt::LeftButton);
    // Waits for all three entries, so the check on Out sees Second's step, which is queued behind
    // First's two.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(3), kWaitMs);
    QCOMPARE(out()->text(), QStringLiteral("second"));
    const std::vector<RunTraceEntry> steps = trace();
    // The order of the entries shows that Second's event ran only after both of First's steps.
    QCOMPARE(steps[0].item, QStringLiteral("First"));
    QCOMPARE(steps[1].item, QStringLiteral("First"));
    QCOMPARE(steps[2].item, QStringLiteral("Second"));
}

void RuntimeProgramTest::launchAndCloseEventsFrameTheRun()
{
    TProject project = baseProject();
    // Program-level steps live on ProgramItem: one on launch and one on close.
    project.ProgramItem.Actions.push_back(setOut(kEventProgramLaunch, QStringLiteral("launched")));
    project.ProgramItem.Actions.push_back(
        makeStep(kActionDisplayMessage, kEventProgramClose, {QStringLiteral("bye")}));
    RuntimeProgram& program = start(project);
    // Created after start; ended can only come from the close below, so it is not missed.
    QSignalSpy ended(&program, &RuntimeProgram::ended);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("launched"), kWaitMs);
    QVERIFY(program.mainWindow()->isVisible());

    // Closing the main window ends the program and raises the close event, whose message step is
    // recorded with its value.
    program.mainWindow()->close();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QVERIFY(!program.mainWindow()->isVisible());
    const std::vector<RunTraceEntry> steps = trace();
    // Two entries in order: launch's setOut, then close's message.
    QCOMPARE(steps.size(), size_t(2));
    QCOMPARE(steps[0].eventId, int(kEventProgramLaunch));
    QCOMPARE(steps[1].eventId, int(kEventProgramClose));
    QCOMPARE(steps[1].values, QStringList{QStringLiteral("bye")});
}

void RuntimeProgramTest::resizingTheMainWindowRaisesTheProgramsResizeEvent()
{
    TProject project = baseProject();
    project.ProgramItem.Actions.push_back(setOut(kEventProgramResize, QStringLiteral("resized")));
    TItem button = makeItem(kItemButton, QStringLiteral("Grow"), 20, 20);
    // Resizes to 800 by 600; Param1c is given the main window's name.
    TKivoAction grow = makeStep(kActionResizeWindow, kEventButtonClick,
                                {QStringLiteral("800"), QStringLiteral("600")});
    grow.ParamsS.insert(QStringLiteral("Param1c"), kWindow);
    button.Actions.push_back(grow);
    project.ArrWindows[0].ArrItems.push_back(button);
    RuntimeProgram& program = start(project);
    // A short wait lets any resize caused by showing the window arrive before Out is checked.
    QTest::qWait(50);
    QCOMPARE(out()->text(), QStringLiteral("start")); // showing the window is no resize

    QTest::mouseClick(widget(QStringLiteral("Grow")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("resized"), kWaitMs);
    // The requested size applies to the frame, not to the inner area.
    QCOMPARE(program.mainWindow()->frameGeometry().size(), QSize(800, 600));
    const std::vector<RunTraceEntry> steps = trace();
    // The resize step, then the setOut of the program's resize event.
    QCOMPARE(steps.size(), size_t(2));
    QCOMPARE(steps[1].eventId, int(kEventProgramResize));
}

void RuntimeProgramTest::timerCyclesRunUntilStopped()
{
    TProject project = baseProject();
    // A 10 ms timer whose every cycle writes one trace entry through setOut.
    project.UseTimer = true;
    project.MilliSeconds = 10;
    project.TimerItem.Actions.push_back(setOut(kEventTimerCycle, QStringLiteral("tick")));
    TItem stop = makeItem(kItemButton, QStringLiteral("Stop"), 20, 20);
    stop.Actions.push_back(makeStep(kActionStopTimer, kEventButtonClick));
    project.ArrWindows[0].ArrItems.push_back(stop);
    RuntimeProgram& program = start(project);
    QVERIFY(program.timerRunning());
    // At least three entries means at least three cycles ran.
    QTRY_VERIFY_WITH_TIMEOUT(trace().size() >= 3, kWaitMs);
    QCOMPARE(out()->text(), QStringLiteral("tick"));

    QTest::mouseClick(widget(QStringLiteral("Stop")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!program.timerRunning(), kWaitMs);
    const size_t cycles = trace().size();
    // 100 ms would hold about ten cycles at 10 ms, so an unchanged count shows none ran after the
    // stop.
    QTest::qWait(100);
    QCOMPARE(trace().size(), cycles);
}

void RuntimeProgramTest::menuEntriesRunTheirStepsAndKeepTheirSettings()
{
    TProject project = baseProject();
    TWindow& window = project.ArrWindows[0];
    window.UseMainMenu = true;
    // Fields in order: caption, name, shortcut, enabled flag and sub-entries; File is enabled and
    // has no shortcut.
    TMenuEntry file{QStringLiteral("File"), QStringLiteral("MenuFile"), 0, true, {}};
    file.SubEntries.push_back({QStringLiteral("Open"),
                               QStringLiteral("MenuOpen"),
                               TextToShortCut(QStringLiteral("Ctrl+O")),
                               true,
                               {}});
    file.SubEntries.push_back({QStringLiteral("Gone"), QStringLiteral("MenuGone"), 0, false, {}});
    window.MainMenuLink.SubEntries.push_back(file);
    // A menu entry gets its steps from the menu item with the same name; size 0, since it takes no
    // room on the surface.
    TItem open = makeItem(kItemMenuItem, QStringLiteral("MenuOpen"), 0, 0, 0, 0);
    open.Caption = QStringLiteral("Open");
    open.Actions.push_back(setOut(kEventMenuItemClick, QStringLiteral("opened")));
    window.ArrItems.push_back(open);
    TItem gone = makeItem(kItemMenuItem, QStringLiteral("MenuGone"), 0, 0, 0, 0);
    window.ArrItems.push_back(gone);
    // A button renames the entry and clicks it.
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 20, 20);
    // Renames MenuOpen, then clicks MenuGone, which was stored disabled.
    button.Actions.push_back(makeStep(kActionMenuItemCaption, kEventButtonClick,
                                      {QStringLiteral("Open...")}, QStringLiteral("MenuOpen")));
    button.Actions.push_back(
        makeStep(kActionMenuItemClick, kEventButtonClick, {}, QStringLiteral("MenuGone")));
    window.ArrItems.push_back(button);
    RuntimeProgram& program = start(project);
    // The menu bar adds to the window's height: the items keep the room they were placed in,
    // as the designer shows them below its menu bar.
    const QMargins frame = program.mainWindow()->windowHandle()->frameMargins();
    // For example, with frame margins of 30 at the top and 8 at the bottom and a designed height
    // of 500, the surface must be 462 high.
    QCOMPARE(program.mainWindow()->surface()->height(),
             program.mainWindow()->designedSize().height() - frame.top() - frame.bottom());

    QAction* entry = program.mainWindow()->menuEntries().value(QStringLiteral("MenuOpen"));
    QVERIFY(entry);
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // The false flag stored for Gone leaves its action disabled.
    QVERIFY(!program.mainWindow()->menuEntries().value(QStringLiteral("MenuGone"))->isEnabled());
    // Triggering the action runs it as a menu choice would, without opening the menu.
    entry->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("opened"), kWaitMs);

    QTest::mouseClick(widget(QStringLiteral("Run")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(entry->text(), QStringLiteral("Open..."), kWaitMs);
    // Clicking a disabled entry fails.
    QTRY_VERIFY_WITH_TIMEOUT(trace().back().result == RunTraceEntry::Result::Failed, kWaitMs);
    QVERIFY(trace().back().reason.contains(QStringLiteral("disabled")));
}

void RuntimeProgramTest::trayMenuEntriesAndIconRunTheirSteps()
{
    TProject project = baseProject();
    project.UseTray = true;
    // Tray menu entries come from items of the tray entry kind, and the caption becomes the action
    // text.
    TItem entry = makeItem(kItemTrayMenuEntry, QStringLiteral("TrayShow"), 0, 0, 0, 0);
    entry.Caption = QStringLiteral("Show me");
    entry.Actions.push_back(setOut(kEventTrayMenuClick, QStringLiteral("from the menu")));
    project.ArrWindows[0].ArrItems.push_back(entry);
    project.TrayItem.Actions.push_back(setOut(kEventTrayIconClick, QStringLiteral("icon")));
    RuntimeProgram& program = start(project);

    QVERIFY(program.trayIcon());
    QMenu* menu = program.trayIcon()->contextMenu();
    QVERIFY(menu);
    // Only the single tray entry item makes an action here.
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("Show me"));
    menu->actions().front()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("from the menu"), kWaitMs);
    // Emitting activated with Trigger stands for a click on the icon, which cannot be clicked
    // offscreen.
    Q_EMIT program.trayIcon()->activated(QSystemTrayIcon::Trigger);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("icon"), kWaitMs);
    QCOMPARE(trace().back().eventId, int(kEventTrayIconClick));
}

void RuntimeProgramTest::minimisingToTheTrayHidesTheWindowsUntilRestored()
{
    TProject project = baseProject();
    TItem hide = makeItem(kItemButton, QStringLiteral("ToTray"), 20, 20);
    hide.Actions.push_back(makeStep(kActionMinimizeToTray, kEventButtonClick));
    project.ArrWindows[0].ArrItems.push_back(hide);
    TItem restore = makeItem(kItemTrayMenuEntry, QStringLiteral("Restore"), 0, 0, 0, 0);
    restore.Caption = QStringLiteral("Restore");
    restore.Actions.push_back(makeStep(kActionRestoreFromTray, kEventTrayMenuClick));
    project.ArrWindows[0].ArrItems.push_back(restore);
    project.UseTray = true;
    RuntimeProgram& program = start(project);

    QTest::mouseClick(widget(QStringLiteral("ToTray")), Qt::LeftButton);
    // The outcome depends on the desktop: without a tray area the step fails instead of hiding the
    // window; with one, the window hides and the tray entry brings it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // A desktop without a tray area: hiding would lose the window for good.
        QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(1), kWaitMs);
        QCOMPARE(trace().back().result, RunTraceEntry::Result::Failed);
        QVERIFY2(trace().back().reason.contains(QStringLiteral("no system tray area")),
                 qPrintable(trace().back().reason));
        QVERIFY(program.mainWindow()->isVisible());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!program.mainWindow()->isVisible(), kWaitMs);
    QVERIFY(program.trayIcon());
    QVERIFY(program.trayIcon()->isVisible());
    program.trayIcon()->contextMenu()->actions().front()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(program.mainWindow()->isVisible(), kWaitMs);
    // Two entries: minimise and restore.
    QCOMPARE(trace().size(), size_t(2));
}

void RuntimeProgramTest::windowsAndComponentsFollowGeneralSteps()
{
    TProject project = baseProject();
    // A second window built like a new main window; it is not shown at start, as the check below
    // confirms.
    TWindow second = TProject::newMainWindow();
    second.Name = QStringLiteral("Second");
    second.Title = QStringLiteral("Second window");
    project.ArrWindows.push_back(second);
    TItem button = makeItem(kItemButton, QStringLiteral("Run"), 20, 20);
    TKivoAction show = makeStep(kActionShowWindow, kEventButtonClick);
    show.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Second"));
    button.Actions.push_back(show);
    // Hides the very button whose event is running, and the next step still runs afterwards.
    TKivoAction hide = makeStep(kActionHideComponent, kEventButtonClick);
    hide.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Run"));
    button.Actions.push_back(hide);
    // Names a window that does not exist, so this last step fails after the first two have taken
    // effect.
    TKivoAction missing = makeStep(kActionShowWindow, kEventButtonClick);
    missing.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("NoSuchWindow"));
    button.Actions.push_back(missing);
    project.ArrWindows[0].ArrItems.push_back(button);
    RuntimeProgram& program = start(project);
    QVERIFY(!program.window(QStringLiteral("Second"))->isVisible());

    QTest::mouseClick(widget(QStringLiteral("Run")), Qt::LeftButton);
    // Three entries: the show, the hide and the failed show.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(3), kWaitMs);
    QVERIFY(program.window(QStringLiteral("Second"))->isVisible());
    QVERIFY(widget(QStringLiteral("Run"))->isHidden());
    QCOMPARE(trace().back().result, RunTraceEntry::Result::Failed);
    QVERIFY2(trace().back().reason.contains(QStringLiteral("NoSuchWindow")),
             qPrintable(trace().back().reason));
    // A failed step leaves the program and its main window running.
    QVERIFY(program.mainWindow()->isVisible());
}

// A tip calculator on a German desktop: the bill is typed with a point, shown with a comma,
// handed on with its decimals, and a computed tip is rounded to the field's decimals. A field
// stored before decimals existed keeps whole numbers.
void RuntimeProgramTest::numberFieldsKeepTheirDecimals()
{
    // The current default locale, kept so it can be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The guard restores the locale on every exit, including a failed check that returns early, so
    // later tests do not run in German.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    TProject project = baseProject();
    TItem bill = makeItem(kItemNumberSelector, QStringLiteral("Bill"), 20, 20, 121, 22);
    // Only Bill gets the decimals property; Count, stored without it, must keep whole numbers.
    bill.PropsI.insert(kDecimalsProperty, 2);
    project.ArrWindows[0].ArrItems.push_back(bill);
    project.ArrWindows[0].ArrItems.push_back(
        makeItem(kItemNumberSelector, QStringLiteral("Count"), 20, 60, 121, 22));
    TItem show = makeItem(kItemButton, QStringLiteral("Show"), 200, 20);
    // The placeholders are replaced by each field's shown text, so Out gets 45,50 / 12 with the
    // German comma.
    show.Actions.push_back(
        setOut(kEventButtonClick, QStringLiteral("[[MainWindow.Bill]] / [[MainWindow.Count]]")));
    project.ArrWindows[0].ArrItems.push_back(show);
    TItem tip = makeItem(kItemButton, QStringLiteral("Tip"), 200, 60);
    // Sets Bill to 5.6875, which has more decimals than Bill's two.
    tip.Actions.push_back(makeStep(kActionNumberFieldNumber, kEventButtonClick,
                                   {QStringLiteral("5.6875")}, QStringLiteral("Bill")));
    project.ArrWindows[0].ArrItems.push_back(tip);
    start(project);

    auto* field = qobject_cast<ItemNumberField*>(widget(QStringLiteral("Bill")));
    QVERIFY(field);
    QCOMPARE(field->decimals(), 2);
    field->setFocus();
    field->selectAll();
    // The bill is typed with a point, which the field accepts although it shows a comma.
    QTest::keyClicks(field, QStringLiteral("45.50"));
    QCOMPARE(field->value(), 45.5);
    QCOMPARE(field->text(), QStringLiteral("45,50"));
    // numberText hands the number on with a point and both decimals, unlike the shown text.
    QCOMPARE(field->numberText(), QStringLiteral("45.50"));

    auto* whole = qobject_cast<ItemNumberField*>(widget(QStringLiteral("Count")));
    QVERIFY(whole);
    // Zero decimals for the field stored without the property.
    QCOMPARE(whole->decimals(), 0);
    whole->setFocus();
    whole->selectAll();
    QTest::keyClicks(whole, QStringLiteral("12"));
    QCOMPARE(whole->text(), QStringLiteral("12"));

    QTest::mouseClick(widget(QStringLiteral("Show")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("45,50 / 12"), kWaitMs);
    QTest::mouseClick(widget(QStringLiteral("Tip")), Qt::LeftButton);
    // 5.6875 rounded to two decimals: 568.75 hundredths go up to 569, shown as 5,69.
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("5,69"), kWaitMs);
    // QCOMPARE compares doubles fuzzily, so 5.69 does not need an exact binary value.
    QCOMPARE(field->value(), 5.69);
}

void RuntimeProgramTest::splashScreenComesBeforeTheMainWindow()
{
    TProject project = baseProject();
    project.UseSplash = true;
    // The splash is shown for one second before the main window.
    project.SplashSeconds = 1;
    project.SplashPath = QStringLiteral(KIVO_FIXTURES_DIR "/document/splash.png");
    project.ProgramItem.Actions.push_back(setOut(kEventProgramLaunch, QStringLiteral("launched")));
    RuntimeProgram& program = start(project);
    // Created right after start; mainWindowShown comes only after the splash second, so it is not
    // missed.
    QSignalSpy shown(&program, &RuntimeProgram::mainWindowShown);

    // Finds the splash among the top-level widgets by its object name; null when there is none,
    // which QVERIFY then reports.
    auto* splash = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("SplashScreen"))
                return top;
        }
        return static_cast<QWidget*>(nullptr);
    }();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(!program.mainWindow()->isVisible());
    QCOMPARE(out()->text(), QStringLiteral("start")); // the program launches after the splash

    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
    QVERIFY(program.mainWindow()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("launched"), kWaitMs);
}

void RuntimeProgramTest::waitingStepsLeaveTheWindowResponsive()
{
    QProcess server;
    // Port of the slow local server; empty means python3 did not start or did not print in time.
    const QString port = startSlowServer(server);
    QVERIFY(!port.isEmpty());
    const QString downloaded = m_run.dir.filePath(QStringLiteral("downloaded.txt"));

    TProject project = baseProject();
    TItem fetch = makeItem(kItemButton, QStringLiteral("Fetch"), 20, 20);
    // Downloads from the slow server, which takes about 0.8 s, then writes fetched.
    fetch.Actions.push_back(
        makeStep(kActionDownloadFile, kEventButtonClick,
                 {QStringLiteral("http://127.0.0.1:%1/file").arg(port), downloaded}));
    fetch.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("fetched")));
    TItem other = makeItem(kItemButton, QStringLiteral("Other"), 120, 20);
    other.Actions.push_back(setOut(kEventButtonClick, QStringLiteral("other")));
    project.ArrWindows[0].ArrItems.push_back(fetch);
    project.ArrWindows[0].ArrItems.push_back(other);
    start(project);

    QTest::mouseClick(widget(QStringLiteral("Fetch")), Qt::LeftButton);
    // While the download waits the window goes on handling input; the click on Other waits for
    // the download's event to end.
    QElapsedTimer wait;
    wait.start();
    // The timer started just before this click, so the time the click itself takes is measured
    // too.
    QTest::mouseClick(widget(QStringLiteral("Other")), Qt::LeftButton);
    QTest::qWait(200);
    // The click plus 200 ms of waiting must stay under 700 ms, less than the server's 0.8 s pause,
    // so the click did not block until the download ended.
    QVERIFY(wait.elapsed() < 700);
    // Other's step has not run yet, because its event waits for Fetch's event to end.
    QCOMPARE(out()->text(), QStringLiteral("start"));
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("other"), kWaitMs);
    const std::vector<RunTraceEntry> steps = trace();
    // Entries in run order: the download, Fetch's setOut, then Other's setOut.
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps[0].result, RunTraceEntry::Result::Done);
    QCOMPARE(steps[1].values, QStringList{QStringLiteral("fetched")});
    QCOMPARE(steps[2].item, QStringLiteral("Other"));
    QFile file(downloaded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The body the server wrote: five bytes, matching its Content-Length.
    QCOMPARE(file.readAll(), QByteArray("hello"));
    // Stops the server; if a check above fails first, QProcess's destructor ends it instead.
    server.kill();
    server.waitForFinished();
}

void RuntimeProgramTest::timerCyclesThatComeWhileOneWaitsAreSkipped()
{
    QProcess server;
    const QString port = startSlowServer(server);
    QVERIFY(!port.isEmpty());
    TProject project = baseProject();
    project.UseTimer = true;
    project.MilliSeconds = 10;
    // Each cycle starts a 0.8 s download from the slow server, far longer than the 10 ms period.
    project.TimerItem.Actions.push_back(
        makeStep(kActionDownloadFile, kEventTimerCycle,
                 {QStringLiteral("http://127.0.0.1:%1/file").arg(port),
                  m_run.dir.filePath(QStringLiteral("cycle.txt"))}));
    RuntimeProgram& program = start(project);
    // Two seconds of cycles at 10 ms: downloads starting at about 0, 0.8 and 1.6 s give three
    // entries, or two if the first starts late.
    QTest::qWait(2000);
    program.stopTimer();
    // Every 10 ms a cycle came, but each waited 0.8 s for its download: only the cycles that
    // found none running ran, and none were kept waiting to run later.
    QTest::qWait(1000);
    // Read after one more second, so a download started just before the stop has finished and been
    // written.
    const size_t cycles = trace().size();
    QVERIFY2(cycles >= 2 && cycles <= 3, qPrintable(QString::number(cycles)));
    // Another 1.2 s, longer than a download, in which a cycle kept waiting would have run and
    // added an entry.
    QTest::qWait(1200);
    QCOMPARE(trace().size(), cycles);
    // The program is released while the server still answers.
    m_run.program.reset();
    server.kill();
    server.waitForFinished();
}

} // namespace kivo

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(kivo::RuntimeProgramTest)
#include "RuntimeProgramTest.moc"
