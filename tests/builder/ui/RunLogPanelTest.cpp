// The Run Log: what a person sees of the steps their program ran, and the way back from a
// line to the item in the designer.

#include "../../designer/ui/DesignerTestSupport.h"

#include "builder/RunController.h"
#include "builder/ui/RunLogPanel.h"
#include "designer/ui/DesignSurface.h"

#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace kivo {
namespace {

// One line as a running program writes it.
QByteArray traceLine(int event, const QString& window, const QString& item, int step,
                     const QString& caption, const QJsonValue& condition, const QStringList& values,
                     const QString& result, const QString& reason = {})
{
    // The action is always 0 and the time always 0.1 ms; the panel tests look at neither.
    QJsonObject line{{"event", event},
                     {"window", window},
                     {"item", item},
                     {"step", step},
                     {"action", 0},
                     {"caption", caption},
                     {"condition", condition},
                     {"values", QJsonArray::fromStringList(values)},
                     {"result", result},
                     {"reason", reason},
                     {"ms", 0.1}};
    // Compact JSON keeps the object on one line, and the newline makes it a complete trace line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// The value with CRLF tests how line breaks are shown; window Second and item Save match the
// window that init adds.
const QByteArray kClickFailed = traceLine(12, "Second", "Save", 2, "Save Data To File", true,
                                          {"/no/such/a.txt", "line one\r\nline two"}, "failed",
                                          "The folder /no/such does not exist.");
// Empty window and item with a false condition: the skipped row.
const QByteArray kTimerSkipped =
    traceLine(36, "", "", 1, "Display a Message", false, {}, "skipped");
// A null condition, which the panel shows as an empty cell.
const QByteArray kLaunchDone =
    traceLine(39, "", "", 1, "Display a Message", QJsonValue::Null, {"Hello"}, "done");

} // namespace

// ShownBuilder supplies the shown builder window, its project and its designer state, used below
// as m_window, m_project and m_state.
class RunLogPanelTest : public QObject, public test::ShownBuilder
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { closeBuilder(); }
    void showsEachStepWithItsEventConditionValuesAndResult();
    void startsEmptyForEachRun();
    void summaryCountsOnlyStepsThatRan_data();
    void summaryCountsOnlyStepsThatRan();
    void saysTheProgramRunsBeforeItsFirstEvent();
    void clickingALineSelectsItsItemInTheDesigner();

private:
    void write(const QByteArray& lines);

    QTemporaryDir m_dir;
    QString m_trace;
};

void RunLogPanelTest::initTestCase()
{
    test::prepareDesignerTests();
    QVERIFY(m_dir.isValid());
    // One trace path serves every test; init deletes the file so each test starts without one.
    m_trace = m_dir.filePath(QStringLiteral("run.trace"));
}

void RunLogPanelTest::init()
{
    QVERIFY(showBuilder());
    // The click test expects this window at index 1 and Save at item index 1, after Other.
    TWindow second = TProject::newMainWindow();
    second.Name = QStringLiteral("Second");
    second.ArrItems.push_back(
        test::storedItem(kItemButton, QStringLiteral("Other"), QRect(10, 10, 75, 25)));
    second.ArrItems.push_back(
        test::storedItem(kItemButton, QStringLiteral("Save"), QRect(10, 50, 75, 25)));
    m_project->ArrWindows.push_back(second);
    QFile::remove(m_trace);
}

void RunLogPanelTest::write(const QByteArray& lines)
{
    QFile file(m_trace);
    // Appends rather than truncates, so several writes in one test add up as a running program's
    // lines would.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(lines);
}

void RunLogPanelTest::showsEachStepWithItsEventConditionValuesAndResult()
{
    RunLogPanel panel(*m_project);
    panel.follow(m_trace);
    write(kLaunchDone + kTimerSkipped + kClickFailed);
    // poll reads what was appended since follow; nothing shows before it.
    panel.poll();

    QTreeWidget* lines = panel.lines();
    QCOMPARE(lines->topLevelItemCount(), 3);
    QTreeWidgetItem* launch = lines->topLevelItem(0);
    QCOMPARE(launch->text(RunLogPanel::kEventColumn), QStringLiteral("When The Program Launches"));
    // A null condition gives an empty cell, false gives "does not hold" and true gives "holds".
    QCOMPARE(launch->text(RunLogPanel::kConditionColumn), QString());
    QCOMPARE(launch->text(RunLogPanel::kValuesColumn), QStringLiteral("\"Hello\""));
    QCOMPARE(launch->text(RunLogPanel::kResultColumn), QStringLiteral("done"));

    QTreeWidgetItem* timer = lines->topLevelItem(1);
    QCOMPARE(timer->text(RunLogPanel::kEventColumn), QStringLiteral("Each Timer Cycle"));
    QCOMPARE(timer->text(RunLogPanel::kConditionColumn), QStringLiteral("does not hold"));
    QCOMPARE(timer->text(RunLogPanel::kResultColumn), QStringLiteral("skipped"));

    QTreeWidgetItem* click = lines->topLevelItem(2);
    QCOMPARE(click->text(RunLogPanel::kItemColumn), QStringLiteral("Second.Save"));
    QCOMPARE(click->text(RunLogPanel::kEventColumn), QStringLiteral("When This Button is Clicked"));
    QCOMPARE(click->text(RunLogPanel::kStepColumn), QStringLiteral("2. Save Data To File"));
    QCOMPARE(click->text(RunLogPanel::kConditionColumn), QStringLiteral("holds"));
    // Line breaks in values keep each line on one row of the log.
    QCOMPARE(click->text(RunLogPanel::kValuesColumn),
             QStringLiteral("\"/no/such/a.txt\", \"line one / line two\""));
    // The failed result carries its reason after a colon, as in RunTraceEntry::resultText.
    QCOMPARE(click->text(RunLogPanel::kResultColumn),
             QStringLiteral("failed: The folder /no/such does not exist."));
    // Only a difference of colour between the failed and the done row is required, not a
    // particular colour.
    QVERIFY(click->foreground(RunLogPanel::kStepColumn).color() !=
            launch->foreground(RunLogPanel::kStepColumn).color());
    // Done and failed steps both count as run, so the three lines give 2 run, 1 skipped, 1 failed.
    QVERIFY(panel.findChild<QLabel*>(QStringLiteral("RunLogSummary"))
                ->text()
                .contains(QStringLiteral("2 steps run, 1 skipped, 1 failed")));
}

void RunLogPanelTest::startsEmptyForEachRun()
{
    RunLogPanel panel(*m_project);
    panel.follow(m_trace);
    write(kLaunchDone);
    panel.poll();
    QCOMPARE(panel.lines()->topLevelItemCount(), 1);

    const QString next = m_dir.filePath(QStringLiteral("next.trace"));
    // Following a new path clears the previous run's rows at once, before any poll.
    panel.follow(next);
    QCOMPARE(panel.lines()->topLevelItemCount(), 0);
    panel.poll(); // the next program has not written yet
    QCOMPARE(panel.lines()->topLevelItemCount(), 0);
}

void RunLogPanelTest::summaryCountsOnlyStepsThatRan_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("whileRunning");
    QTest::addColumn<QString>("atTheEnd");
    // "1 step" is singular while 0 and 2 take "steps"; the ended form only puts "The program has
    // ended: " before the running text.
    QTest::newRow("one done") << kLaunchDone << "1 step run, 0 skipped, 0 failed."
                              << "The program has ended: 1 step run, 0 skipped, 0 failed.";
    QTest::newRow("skipped are not run")
        << kLaunchDone + kTimerSkipped + kTimerSkipped << "1 step run, 2 skipped, 0 failed."
        << "The program has ended: 1 step run, 2 skipped, 0 failed.";
    QTest::newRow("only skipped") << kTimerSkipped << "0 steps run, 1 skipped, 0 failed."
                                  << "The program has ended: 0 steps run, 1 skipped, 0 failed.";
    // The failed step counts among those run: one failed plus one done gives 2 run and 1 failed.
    QTest::newRow("failed ran") << kClickFailed + kLaunchDone << "2 steps run, 0 skipped, 1 failed."
                                << "The program has ended: 2 steps run, 0 skipped, 1 failed.";
}

void RunLogPanelTest::summaryCountsOnlyStepsThatRan()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, whileRunning);
    QFETCH(QString, atTheEnd);
    RunLogPanel panel(*m_project);
    // Found by object name, so the panel must name its summary label RunLogSummary.
    auto* summary = panel.findChild<QLabel*>(QStringLiteral("RunLogSummary"));
    panel.follow(m_trace);
    write(lines);
    panel.poll();
    QCOMPARE(summary->text(), whileRunning);
    // stopFollowing turns the running summary into the ended one without any new line being read.
    panel.stopFollowing();
    QCOMPARE(summary->text(), atTheEnd);
}

void RunLogPanelTest::saysTheProgramRunsBeforeItsFirstEvent()
{
    RunController run;
    // attach places the panel in the window and ties it to the controller's state changes, which
    // the emits below drive by hand.
    RunLogPanel* panel = RunLogPanel::attach(*m_window, *m_project, run);
    auto* summary = panel->findChild<QLabel*>(QStringLiteral("RunLogSummary"));
    Q_EMIT run.stateChanged(RunController::State::Building);
    QCOMPARE(summary->text(), QStringLiteral("The program is starting..."));
    // follow does not replace the starting text; only the Watching state does.
    panel->follow(m_trace); // the trace this test writes, not the controller's
    QCOMPARE(summary->text(), QStringLiteral("The program is starting..."));
    Q_EMIT run.stateChanged(RunController::State::Watching);
    QCOMPARE(summary->text(),
             QStringLiteral("The program is running. Its steps show here as its events happen."));
    write(kLaunchDone);
    panel->poll();
    // The first polled step replaces the running text with the counts.
    QCOMPARE(summary->text(), QStringLiteral("1 step run, 0 skipped, 0 failed."));
}

void RunLogPanelTest::clickingALineSelectsItsItemInTheDesigner()
{
    RunController run;
    RunLogPanel* panel = RunLogPanel::attach(*m_window, *m_project, run);
    // attach puts the panel in a dock named RunLogDock, which stays hidden until it is shown.
    auto* dock = m_window->findChild<QDockWidget*>(QStringLiteral("RunLogDock"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Run Log"));
    QVERIFY(!dock->isVisible()); // until the first run

    panel->follow(m_trace);
    write(kLaunchDone + kClickFailed);
    panel->poll();
    QSignalSpy chosen(panel, &RunLogPanel::itemChosen);
    QTreeWidget* lines = panel->lines();
    // The dock must be shown and the window exposed before the rows have screen rectangles to
    // click.
    dock->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect row = lines->visualItemRect(lines->topLevelItem(1));
    // Row 1 is the failed click on Second.Save; clicking it emits itemChosen once and selects
    // window 1, item 1 in the designer state.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(m_state->CurrentWindow, 1);
    QCOMPARE(m_state->CurrentItemIndex, 1);
    QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("Save"));

    // The program's own items have no place in the designer: nothing changes.
    const QRect first = lines->visualItemRect(lines->topLevelItem(0));
    // Row 0 has an empty window and item, so no designer item matches and the selection stays on
    // Save.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("Save"));
}

} // namespace kivo

QTEST_MAIN(kivo::RunLogPanelTest)
#include "RunLogPanelTest.moc"
