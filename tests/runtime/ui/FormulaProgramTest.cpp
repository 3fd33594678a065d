// Programs made without a script that calculate with formulas and keep program values, running
// in this process with their real windows: a tip calculator, a clock, a quiz score kept across
// windows and runs, and a step guarded by a formula.

#include "engine/Conditions.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include "RuntimeTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kivo {
namespace {

// Builds small projects in code, starts each as a RuntimeProgram in this process and drives its
// real widgets with QTest clicks and typing, then reads the labels back. formulaStep and
// setProgramValue turn a formula into a stored step, and baseProject gives the one named window
// those steps target. start keeps the project in m_project and makes the program from it. Checks
// on results that appear only after events are processed use QTRY waits of kWaitMs, and cleanup
// drops the program so each test starts with fresh windows.
const QString kWindow = QStringLiteral("MainWindow");
// Upper bound for each QTRY wait; a check that already holds returns at once.
constexpr int kWaitMs = 5000;

TItem makeItem(int type, const QString& name, int x, int y, int width = 90, int height = 24)
{
    return runtimetest::placedItem(type, name, x, y, width, height);
}

// A step with its value calculated by a formula; item actions name their target.
TKivoAction formulaStep(int actionId, int eventId, const QString& formula,
                        const QString& target = {}, const QString& window = kWindow,
                        int windowIndex = 0)
{
    // An unknown id gives a step with an empty caption instead of dereferencing null.
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info ? info->caption : QString());
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    TValueSlot value;
    value.source = kSourceCalculation;
    value.value = formula;
    // The formula goes in value slot 1 with the calculation source, so it is worked out when the
    // step runs instead of being shown as literal text.
    writeValueSlot(step, 1, value);
    // Program value steps pass no target and so carry no Param5, Param9 or Param10; item actions
    // get the item name, the window name and the window index.
    if (!target.isEmpty()) {
        step.ParamsS.insert(QStringLiteral("Param5"), target);
        step.ParamsS.insert(QStringLiteral("Param9"), window);
        step.ParamsI.insert(QStringLiteral("Param10"), windowIndex);
    }
    return step;
}

TKivoAction setProgramValue(int eventId, const QString& name, const QString& formula, bool keep)
{
    TKivoAction step = formulaStep(kActionSetProgramValue, eventId, formula);
    // Param13 names the program value, and Param4 set to 1 keeps it into the next run, as
    // quizScoreLivesAcrossWindowsAndRuns checks.
    step.ParamsS.insert(QStringLiteral("Param13"), name);
    step.ParamsI.insert(QStringLiteral("Param4"), keep ? 1 : 0);
    return step;
}

TProject baseProject(const QString& title)
{
    TProject project;
    project.Title = title;
    // Indexes the first window directly, so a fresh TProject must already hold one.
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Title = title;
    window.Width = 500;
    window.Height = 300;
    return project;
}

} // namespace

class FormulaProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Runs once, before any test starts a program, with the temporary directory and a trace
        // file inside it.
        runtimetest::runProgramsQuietly(m_dir, m_dir.filePath(QStringLiteral("trace.jsonl")));
    }
    // Destroying the program between tests closes its windows, so no widget lookup reaches the
    // program of an earlier test.
    void cleanup() { m_program.reset(); }

    void tipCalculatorNeedsNoScript()
    {
        TProject project = baseProject(QStringLiteral("Tip Calculator"));
        auto& items = project.ArrWindows[0].ArrItems;
        TItem bill = makeItem(kItemTextField, QStringLiteral("Bill"), 20, 20);
        bill.Caption = QStringLiteral("45.50");
        TItem percent = makeItem(kItemTextField, QStringLiteral("Percent"), 20, 60);
        percent.Caption = QStringLiteral("12.5");
        TItem tip = makeItem(kItemLabel, QStringLiteral("Tip"), 20, 140);
        TItem button = makeItem(kItemButton, QStringLiteral("Calculate"), 20, 100);
        // Worked: 45.50 × 12.5% = 5.6875, and rounding to two places gives 5.69; the semicolon
        // separates ROUND's arguments.
        button.Actions.push_back(
            formulaStep(kActionLabelText, kEventButtonClick,
                        "ROUND([[MainWindow.Bill]] * [[MainWindow.Percent]]%; 2)", "Tip"));
        items.insert(items.end(), {bill, percent, tip, button});
        start(project);

        QTest::mouseClick(widget("Calculate"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(label("Tip")->text(), QStringLiteral("5.69"), kWaitMs);
        // The user types another bill with the locale's separator or a point.
        auto* billField = qobject_cast<QLineEdit*>(widget("Bill"));
        QVERIFY(billField);
        // With a bill of 100 the tip is exactly 12.5, and the label shows no trailing zero.
        billField->setText(QStringLiteral("100"));
        QTest::mouseClick(widget("Calculate"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(label("Tip")->text(), QStringLiteral("12.5"), kWaitMs);
    }

    void clockLabelFollowsTheTimer()
    {
        TProject project = baseProject(QStringLiteral("Clock"));
        project.ArrWindows[0].ArrItems.push_back(
            makeItem(kItemLabel, QStringLiteral("Clock"), 20, 20));
        project.UseTimer = true;
        // A 50 ms cycle rewrites the label many times a second, so the time it shows is never more
        // than one cycle old.
        project.MilliSeconds = 50;
        project.TimerItem.Actions.push_back(
            formulaStep(kActionLabelText, kEventTimerCycle, "TEXT(NOW(); \"hh:mm:ss\")", "Clock"));
        start(project);
        // Only an exact hh:mm:ss text matches; the wait covers the time until the first cycle has
        // written the label.
        const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        QTRY_VERIFY_WITH_TIMEOUT(time.match(label("Clock")->text()).hasMatch(), kWaitMs);
        const QTime shown = QTime::fromString(label("Clock")->text(), QStringLiteral("hh:mm:ss"));
        // Allows two seconds between the formula's NOW() and the test's own reading of the clock.
        QVERIFY(std::abs(shown.secsTo(QTime::currentTime())) <= 2);
        // It goes on: a second later it shows a later time.
        const QString first = label("Clock")->text();
        // A change needs a second boundary to pass, which comes well inside kWaitMs.
        QTRY_VERIFY_WITH_TIMEOUT(label("Clock")->text() != first, kWaitMs);
    }

    void quizScoreLivesAcrossWindowsAndRuns()
    {
        TProject project = baseProject(QStringLiteral("Quiz"));
        TItem right = makeItem(kItemButton, QStringLiteral("Right"), 20, 20);
        // Score is kept (keep true) and Clicks is not; on each click both add one to their current
        // value.
        right.Actions.push_back(
            setProgramValue(kEventButtonClick, QStringLiteral("Score"), "[[=Score]] + 1", true));
        right.Actions.push_back(
            setProgramValue(kEventButtonClick, QStringLiteral("Clicks"), "[[=Clicks]] + 1", false));
        TItem show = makeItem(kItemButton, QStringLiteral("Show"), 20, 60);
        // Targets the Total label on window Result, which is at index 1 of ArrWindows.
        show.Actions.push_back(formulaStep(kActionLabelText, kEventButtonClick,
                                           "\"Score \" & [[=Score]] & \", clicks \" & [[=Clicks]]",
                                           "Total", QStringLiteral("Result"), 1));
        project.ArrWindows[0].ArrItems.insert(project.ArrWindows[0].ArrItems.end(), {right, show});
        // The second window starts as a copy of the main one, so it has the same size and title,
        // and then gets its own name and only the Total label.
        TWindow result = project.ArrWindows[0];
        result.Name = QStringLiteral("Result");
        result.ArrItems = {makeItem(kItemLabel, QStringLiteral("Total"), 20, 20, 200)};
        project.ArrWindows.push_back(result);

        start(project);
        QTest::mouseClick(widget("Right"), Qt::LeftButton);
        QTest::mouseClick(widget("Right"), Qt::LeftButton);
        QTest::mouseClick(widget("Show"), Qt::LeftButton);
        // Two clicks raise both values to 2.
        QTRY_COMPARE_WITH_TIMEOUT(resultText(), QStringLiteral("Score 2, clicks 2"), kWaitMs);

        // The next run of the program starts with the kept score and a new click count.
        m_program.reset();
        // Resetting the program above ended the first run; this program, built from the same
        // project, is the second run.
        start(project);
        QTest::mouseClick(widget("Right"), Qt::LeftButton);
        QTest::mouseClick(widget("Show"), Qt::LeftButton);
        // Score goes on from the kept 2 to 3, while Clicks starts again and reaches 1.
        QTRY_COMPARE_WITH_TIMEOUT(resultText(), QStringLiteral("Score 3, clicks 1"), kWaitMs);
    }

    void formulaConditionGuardsAStep()
    {
        TProject project = baseProject(QStringLiteral("Guard"));
        TItem age = makeItem(kItemTextField, QStringLiteral("Age"), 20, 20);
        age.Caption = QStringLiteral("17");
        TItem verdict = makeItem(kItemLabel, QStringLiteral("Verdict"), 20, 100);
        verdict.Caption = QStringLiteral("nothing");
        TItem check = makeItem(kItemButton, QStringLiteral("Check"), 20, 60);
        TKivoAction adult =
            formulaStep(kActionLabelText, kEventButtonClick, "\"adult\"", "Verdict");
        // With ConditionID set to kFormulaIsTrue, the step runs only when the formula in
        // ConditionParam1 is true.
        adult.ParamsI.insert(QStringLiteral("ConditionID"), kFormulaIsTrue);
        adult.ParamsS.insert(QStringLiteral("ConditionParam1"),
                             QStringLiteral("[[MainWindow.Age]] >= 18"));
        check.Actions.push_back(adult);
        project.ArrWindows[0].ArrItems.insert(project.ArrWindows[0].ArrItems.end(),
                                              {age, verdict, check});
        start(project);

        QTest::mouseClick(widget("Check"), Qt::LeftButton);
        // The label should not change, so there is no new state to wait for; the click gets a
        // fixed 100 ms before the check.
        QTest::qWait(100);
        QCOMPARE(label("Verdict")->text(), QStringLiteral("nothing"));
        // 18 meets >= 18, so the same click now sets the label.
        qobject_cast<QLineEdit*>(widget("Age"))->setText(QStringLiteral("18"));
        QTest::mouseClick(widget("Check"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(label("Verdict")->text(), QStringLiteral("adult"), kWaitMs);
    }

private:
    void start(const TProject& project)
    {
        // The program is made from the member copy, which lives as long as m_program.
        m_project = project;
        m_program = std::make_unique<RuntimeProgram>(m_project);
        m_program->start();
        // Lets queued events run so the windows are up before the first click.
        QCoreApplication::processEvents();
    }
    QWidget* widget(const char* name) const
    {
        // Looks only on the main window; items on other windows are read through resultText.
        return m_program->mainWindow()->items().widget(QString::fromLatin1(name));
    }
    QLabel* label(const char* name) const { return qobject_cast<QLabel*>(widget(name)); }
    // The label on the second window; empty while there is none.
    QString resultText() const
    {
        // The window may not exist yet; returning an empty text lets the QTRY comparisons keep
        // waiting instead of dereferencing null.
        RuntimeWindow* result = m_program->window(QStringLiteral("Result"));
        auto* total = result
                          ? qobject_cast<QLabel*>(result->items().widget(QStringLiteral("Total")))
                          : nullptr;
        return total ? total->text() : QString();
    }

    QTemporaryDir m_dir;
    TProject m_project;
    // Declared after m_project, so it is destroyed first and never outlives the project it was
    // made from.
    std::unique_ptr<RuntimeProgram> m_program;
};

} // namespace kivo

QTEST_MAIN(kivo::FormulaProgramTest)
#include "FormulaProgramTest.moc"
