/*
 * Tests steps whose values, conditions and program values are worked out by formulas, driving the
 * real StepRunner against a RecordingHost. The fixture builds a two-window project and gives each
 * host item a starting text, so formulas read real item values. Each test builds actions with
 * small helpers, runs them as one button event and checks what the host was told to show or the
 * failure reason. Program values are checked across events, windows and runners, with kept ones
 * read back from the QSettings file named in the engine settings.
 */
#include "EngineTestSupport.h"

#include "engine/Conditions.h"
#include "engine/ProgramValues.h"
#include "model/KivoProjectU.h"

#include <QLocale>
#include <QSettings>

namespace kivo::enginetest {
namespace {

// Steps whose values, conditions and program values come from formulas, run by the real runner.
class FormulaSteps : public testing::Test
{
protected:
    // Only the Quiz.Score label lives on the second window; every other item is on MainWindow,
    // where run() starts its events.
    FormulaSteps()
        : project(projectWith({"MainWindow", "Quiz"}, {{"MainWindow", "Bill", kItemTextField},
                                                       {"MainWindow", "Tip", kItemNumberSelector},
                                                       {"MainWindow", "Answer", kItemTextField},
                                                       {"MainWindow", "Result", kItemLabel},
                                                       {"MainWindow", "Day", kItemDateSelector},
                                                       {"Quiz", "Score", kItemLabel}})),
          settings(settingsIn(folder))
    {
        // The host must list both windows as open, or a step aimed at the Quiz window would have
        // no target.
        host.windows = {"MainWindow", "Quiz"};
        host.addItem("MainWindow", "Bill", {"45.50", std::nullopt, {}, {}});
        // Tip carries a second value besides its text; the condition test expects "12.5" to count
        // as a non-zero number, so true.
        host.addItem("MainWindow", "Tip", {"12.5", QString("12.5"), {}, {}});
        host.addItem("MainWindow", "Answer", {"Paris", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Result", {"", std::nullopt, {}, {}});
        // The date is written in the system locale's short format, so the date test only passes if
        // the engine reads item text back as a date in that same locale.
        host.addItem("MainWindow", "Day",
                     {QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat),
                      std::nullopt,
                      {},
                      {}});
        host.addItem("Quiz", "Score", {"", std::nullopt, {}, {}});
    }

    // Each call makes a fresh StepRunner, so program values that are not kept do not carry from
    // one run() to the next.
    EventResult run(std::vector<TKivoAction> actions)
    {
        StepRunner runner(project, host, settings);
        return runner.runEvent("MainWindow", buttonWith(std::move(actions)), 12);
    }

    // Marks the slot as a calculation, so the runner evaluates its text as a formula instead of
    // showing it as typed.
    static void setFormula(TKivoAction& action, int slot, const QString& formula)
    {
        TValueSlot source;
        source.source = kSourceCalculation;
        source.value = formula;
        writeValueSlot(action, slot, source);
    }

    // Value slot 1 of a label-text step holds the text given to the label.
    static TKivoAction labelFromFormula(const QString& formula, const QString& label = "Result",
                                        const QString& window = "MainWindow")
    {
        TKivoAction action = itemStep(kActionLabelText, window, label);
        setFormula(action, 1, formula);
        return action;
    }

    // Param13 holds the program value's name, and Param4 is 1 when the value must be kept after
    // the run ends.
    static TKivoAction setProgramValue(const QString& name, const QString& formula,
                                       bool keep = false)
    {
        TKivoAction action = step(kActionSetProgramValue);
        action.ParamsS.insert(QStringLiteral("Param13"), name);
        action.ParamsI.insert(QStringLiteral("Param4"), keep ? 1 : 0);
        setFormula(action, 1, formula);
        return action;
    }

    // Gives an empty string when no item step reached the host, so a test that expects no output
    // fails with a clear comparison.
    QString lastItemValue() const
    {
        return host.itemActions.empty() ? QString() : host.itemActions.back().values.value(0);
    }

    QTemporaryDir folder;
    RecordingHost host;
    TProject project;
    EngineSettings settings;
};

// Traced: 45.50 × 12.5% = 5.6875, which ROUND to 2 places makes 5.69. The step's first recorded
// value must hold the same result the label got.
TEST_F(FormulaSteps, TheTipCalculatorNeedsOnlyAFormula)
{
    const EventResult result =
        run({labelFromFormula("=ROUND([[MainWindow.Bill]] * [[MainWindow.Tip]]%; 2)")});
    ASSERT_EQ(result.failure(), nullptr) << host.failures.join('\n').toStdString();
    EXPECT_EQ(lastItemValue(), QStringLiteral("5.69"));
    EXPECT_EQ(result.steps.front().values.value(0), QStringLiteral("5.69"));
}

// Each error kind must turn into a plain-words reason that names the value slot and keeps the
// spreadsheet error code in brackets. A formula that cannot be parsed instead says why it is not
// valid.
TEST_F(FormulaSteps, AFormulaErrorFailsTheStepInPlainWords)
{
    struct Case
    {
        QString formula;
        QString reason;
    };
    const QList<Case> cases = {
        {"[[MainWindow.Bill]] / 0", "Division by zero in the formula of value 1 (#DIV/0!)."},
        {"[[MainWindow.Answer]] * 2",
         "A value of the wrong kind (a text where a number is needed) in the formula of value 1 "
         "(#VALUE!)."},
        {"[[MainWindow.Nothing]] + 1",
         "A reference to an item that does not exist in the formula of value 1 (#REF!)."},
        {"NOSUCH(1)", "An unknown function or name in the formula of value 1 (#NAME?)."},
        {"ROUND(1; 2", "The formula of value 1 is not valid: The arguments of ROUND are missing "
                       "their closing bracket."},
    };
    for (const Case& c : cases) {
        const EventResult result = run({labelFromFormula(c.formula)});
        ASSERT_NE(result.failure(), nullptr) << c.formula.toStdString();
        EXPECT_EQ(result.failure()->reason, c.reason) << c.formula.toStdString();
    }
    // A failing formula stops the step before the host is asked to change an item, so no case may
    // leave an item action behind.
    EXPECT_TRUE(host.itemActions.empty());
}

TEST_F(FormulaSteps, DateItemsCountAsDatesAndNowIsTheClock)
{
    // 5 March 2024 plus 30 days passes the 31 days of March and lands on 4 April.
    run({labelFromFormula("TEXT([[MainWindow.Day]] + 30; \"dd.mm.yyyy\")")});
    EXPECT_EQ(lastItemValue(), QStringLiteral("04.04.2024"));
    // With the default numbering, where Sunday is 1, Tuesday 5 March 2024 gives 3.
    run({labelFromFormula("WEEKDAY([[MainWindow.Day]])")});
    EXPECT_EQ(lastItemValue(), QStringLiteral("3"));
    const QTime before = QTime::currentTime();
    run({labelFromFormula("TEXT(NOW(); \"hh:mm:ss\")")});
    const QTime shown = QTime::fromString(lastItemValue(), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(shown.isValid()) << lastItemValue().toStdString();
    // NOW() is read from the clock, so the shown time may differ from the time taken just before
    // by at most two seconds, to allow for slow runs.
    EXPECT_LE(std::abs(before.secsTo(shown)), 2);
}

// One runner runs all three events, so Score goes 0, then 1, then 2. The last event runs from the
// Quiz window and still sees the value set from MainWindow.
TEST_F(FormulaSteps, ProgramValuesAreSharedByEventsAndWindows)
{
    StepRunner runner(project, host, settings);
    const TItem start = buttonWith({setProgramValue("Score", "0")});
    const TItem correct =
        buttonWith({setProgramValue("Score", "[[=Score]] + 1"),
                    labelFromFormula("\"Score: \" & [[=Score]]", "Score", "Quiz")});
    runner.runEvent("MainWindow", start, 12);
    runner.runEvent("MainWindow", correct, 12);
    const EventResult last = runner.runEvent("Quiz", correct, 12);
    ASSERT_EQ(last.failure(), nullptr) << host.failures.join('\n').toStdString();
    EXPECT_EQ(lastItemValue(), QStringLiteral("Score: 2"));
    // A set-program-value step records the new value first and the name second.
    EXPECT_EQ(last.steps.front().values, QStringList({"2", "Score"}));

    // A value typed in refers to them like to items.
    TKivoAction message = step(kActionDisplayMessage);
    // An unknown program value expands to an empty text, which is why the expected message has two
    // spaces before "bonus".
    setDirect(message, 1, "You have [[=Score]] points, [[=Unknown]] bonus.");
    runner.runEvent("MainWindow", buttonWith({message}), 12);
    EXPECT_EQ(host.calls.last(), QStringLiteral("message:You have 2 points,  bonus."));
}

// The inner block ends firstRun before the store is read, so the test sees whatever the runner
// wrote by the end of its event.
TEST_F(FormulaSteps, AKeptValueOutlivesTheRunAndOthersDoNot)
{
    {
        StepRunner firstRun(project, host, settings);
        firstRun.runEvent("MainWindow",
                          buttonWith({setProgramValue("Best", "7", true),
                                      setProgramValue("Current", "3", false)}),
                          12);
    }
    QSettings store(settings.userRegistryFile, QSettings::IniFormat);
    // Kept values are stored under a group made from the program's title, so programs with
    // different titles do not share them.
    EXPECT_EQ(store.value(ProgramValues::storeGroup(host.title) + "/Best").toString(), "7");

    StepRunner secondRun(project, host, settings);
    secondRun.runEvent("MainWindow",
                       {buttonWith({labelFromFormula("[[=Best]] & \"/\" & [[=Current]]")})}, 12);
    // Current was not kept, so the new runner sees it as empty and only "7/" is shown.
    EXPECT_EQ(lastItemValue(), QStringLiteral("7/"));

    // Another program (another title) keeps its own.
    host.title = QStringLiteral("Other Program");
    StepRunner otherProgram(project, host, settings);
    // Changing only the host title is enough for Best to be missing, so ISBLANK gives TRUE.
    otherProgram.runEvent("MainWindow", {buttonWith({labelFromFormula("ISBLANK([[=Best]])")})}, 12);
    EXPECT_EQ(lastItemValue(), QStringLiteral("TRUE"));
}

TEST_F(FormulaSteps, AProgramValueNeedsAUsableName)
{
    // The names tried are empty, one containing the "]]" that closes a [[=...]] reference, and one
    // containing a slash, which QSettings treats as a group separator in a key.
    for (const QString& name : {QString(), QStringLiteral("a]]b"), QStringLiteral("x/y")}) {
        const EventResult result = run({setProgramValue(name, "1")});
        ASSERT_NE(result.failure(), nullptr) << name.toStdString();
    }
}

TEST_F(FormulaSteps, TheFormulaConditionDecidesWhetherTheStepRuns)
{
    struct Case
    {
        QString formula;
        std::optional<bool> holds; // nothing: the step fails
    };
    const QList<Case> cases = {
        {"[[MainWindow.Bill]] > 40", true},
        {"AND([[MainWindow.Bill]] > 40; [[MainWindow.Answer]] = \"London\")", false},
        {"[[MainWindow.Tip]]", true},
        {"0", false},
        {"[[MainWindow.Answer]]", std::nullopt},
        {"1/0 > 1", std::nullopt},
    };
    // The item actions are cleared for each case, since the fixture's host is shared by all of
    // them.
    for (const Case& c : cases) {
        host.itemActions.clear();
        TKivoAction action = labelFromFormula("\"shown\"");
        setCondition(action, kFormulaIsTrue, {}, c.formula);
        const EventResult result = run({action});
        // A step whose condition is false is still recorded, with its condition result, but it
        // sends nothing to the host.
        ASSERT_EQ(result.steps.size(), 1u);
        if (!c.holds) {
            EXPECT_EQ(result.steps.front().outcome, StepOutcome::Failed) << c.formula.toStdString();
            continue;
        }
        EXPECT_EQ(result.steps.front().condition, c.holds) << c.formula.toStdString();
        EXPECT_EQ(host.itemActions.size(), *c.holds ? 1u : 0u) << c.formula.toStdString();
    }
}

// Inside a script, Evaluate gives back an error code such as #DIV/0! as text instead of failing
// the step, so both messages appear.
TEST_F(FormulaSteps, ScriptsEvaluateFormulasWithTheProgramsItems)
{
    TKivoAction script = step(kActionScript);
    script.ParamsS.insert(
        QStringLiteral("SourceCode"),
        QStringLiteral("begin\n  ShowMessage(Evaluate('ROUND([[MainWindow.Bill]] * 12.5%; 2)'));\n"
                       "  ShowMessage(Evaluate('1/0'));\nend."));
    const EventResult result = run({script});
    ASSERT_EQ(result.failure(), nullptr) << host.failures.join('\n').toStdString();
    EXPECT_EQ(host.calls, QStringList({"message:5.69", "message:#DIV/0!"}));
}

// A document whose step calculates its value and has a formula condition: the reader keeps the
// new source kind and condition number as it keeps every key, and the program runs them.
TEST(FormulaDocument, AStoredFormulaStepOpensAndRuns)
{
    TProject project;
    ASSERT_TRUE(
        KivoProject::readProject(project, QStringLiteral(KIVO_FIXTURES_DIR "/formula-step.kivo"))
            .complete);
    // The fixture holds one window whose first item is a button with a single step.
    const TItem& button = project.ArrWindows.at(0).ArrItems.at(0);
    ASSERT_EQ(button.Actions.size(), 1u);
    const TKivoAction& action = button.Actions.front();
    const TValueSlot slot = readValueSlot(action, 1);
    EXPECT_EQ(slot.source, kSourceCalculation);
    EXPECT_EQ(slot.value, QStringLiteral("ROUND(45.5 * 12.5%; 2)"));
    EXPECT_EQ(action.ParamsI.value(QStringLiteral("ConditionID")), int(kFormulaIsTrue));

    QTemporaryDir folder;
    RecordingHost host;
    // The settings are made in a temporary folder that lives only for this test.
    StepRunner runner(project, host, settingsIn(folder));
    const EventResult result = runner.runEvent("MainWindow", button, 12);
    ASSERT_EQ(result.failure(), nullptr) << host.failures.join('\n').toStdString();
    EXPECT_EQ(host.calls, QStringList({"message:5.69"}));

    // A source kind newer than this program still reads as a value typed in.
    TKivoAction newer = action;
    // Param2 is where slot 1's source kind is stored, as readValueSlot reads it back. One past the
    // last known kind must fall back to a typed-in value instead of failing.
    newer.ParamsI.insert(QStringLiteral("Param2"), kLastSourceKind + 1);
    EXPECT_EQ(readValueSlot(newer, 1).source, kSourceDirect);
}

} // namespace
} // namespace kivo::enginetest
