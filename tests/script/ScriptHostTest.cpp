// The script's reach into a program through its host, and what keeps a bad or endless script
// from harming the program: nesting limits, huge scripts, endless loops stopped by the host or
// by step and time limits.

#include "ScriptTestSupport.h"

#include "model/ItemU.h"
#include "script/ScriptCheck.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace kivo {
namespace {

// Fixture around a FakeScriptHost holding two windows; each test runs scripts against it and then
// reads back what the host recorded: item values, shown windows, dialog messages and beeps.
class ScriptHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MainWindow gets a text field, a label and a check box, and Second gets a list with the
        // lines apple and pear and ItemIndex 0; the tests below rely on exactly these names and
        // starting values.
        host.addItem(QStringLiteral("MainWindow"), QStringLiteral("NameField"), kItemTextField,
                     {{ScriptProperty::Text, QStringLiteral("Ann")},
                      {ScriptProperty::Visible, true},
                      {ScriptProperty::Left, 10}});
        host.addItem(QStringLiteral("MainWindow"), QStringLiteral("Result"), kItemLabel,
                     {{ScriptProperty::Text, QString()}});
        host.addItem(QStringLiteral("MainWindow"), QStringLiteral("Agree"), kItemCheckBox,
                     {{ScriptProperty::Checked, false}});
        host.addItem(QStringLiteral("Second"), QStringLiteral("Fruits"), kItemTextList,
                     {{ScriptProperty::ItemIndex, 0}},
                     {QStringLiteral("apple"), QStringLiteral("pear")});
    }

    // Default limits come from ScriptLimits' own initializers; the step, time and memory tests
    // pass their own.
    QString run(const QString& source, const ScriptLimits& limits = {})
    {
        return runForOutput(source, host, limits);
    }

    // Reads the stored value from the fake host after a run, without going through a script.
    QVariant value(const char* window, const char* item, ScriptProperty property)
    {
        return host.items[QLatin1String(window)][QLatin1String(item)].values.value(property);
    }

    FakeScriptHost host;
};

// Names match whatever their case (mainwindow.namefield.TEXT), Caption writes the label's Text
// property, and Left goes from 10 to 15.
TEST_F(ScriptHostTest, readsAndWritesItemPropertiesWhateverTheCase)
{
    EXPECT_EQ(
        run(QStringLiteral("MainWindow.Result.Caption := 'Hello ' + mainwindow.namefield.TEXT;\n"
                           "MainWindow.Agree.Checked := not MainWindow.Agree.Checked;\n"
                           "MainWindow.NameField.Left := MainWindow.NameField.Left + 5;\n"
                           "WriteLn(MainWindow.NameField.Visible);")),
        QStringLiteral("True\n"));
    EXPECT_EQ(value("MainWindow", "Result", ScriptProperty::Text), QStringLiteral("Hello Ann"));
    EXPECT_EQ(value("MainWindow", "Agree", ScriptProperty::Checked), true);
    EXPECT_EQ(value("MainWindow", "NameField", ScriptProperty::Left).toInt(), 15);
}

// Items count from one: after Add the list is apple, pear, plum; Delete(1) drops apple, leaving
// Count 2 with pear first; Items[2] := 'cherry' then replaces plum.
TEST_F(ScriptHostTest, listsCountAddDeleteClearAndIndexFromOne)
{
    EXPECT_EQ(
        run(QStringLiteral("Second.Fruits.Items.Add('plum');\n"
                           "Second.Fruits.Items.Delete(1);\n"
                           "WriteLn(Second.Fruits.Items.Count, ' ', Second.Fruits.Items[1]);\n"
                           "Second.Fruits.Items[2] := 'cherry';\n"
                           "WriteLn(Second.Fruits.Items[2]);")),
        QStringLiteral("2 pear\ncherry\n"));
    // The expected text still begins with the first run's output, so with the same host the
    // printed output of earlier runs stays in what runForOutput returns.
    EXPECT_EQ(run(QStringLiteral("Second.Fruits.Items.Clear; WriteLn(Second.Fruits.Items.Count);")),
              QStringLiteral("2 pear\ncherry\n0\n"));
}

TEST_F(ScriptHostTest, windowsShowHideAndTitle)
{
    // Title is set and read back within one run, while the shown and hidden state is checked
    // afterwards in the host's record.
    EXPECT_EQ(run(QStringLiteral("Second.Title := 'Fruit ' + IntToStr(2); Second.Show; "
                                 "MainWindow.Hide; WriteLn(Second.Title);")),
              QStringLiteral("Fruit 2\n"));
    EXPECT_TRUE(host.windowShown.value(QStringLiteral("Second")));
    // With true as the default, MainWindow must have an entry set to false; a missing entry would
    // fail the check.
    EXPECT_FALSE(host.windowShown.value(QStringLiteral("MainWindow"), true));
}

// A script that names a missing window, item or property, or gives a value of the wrong type, and
// the exact error text runForOutput returns for it.
struct NameError
{
    const char* name;
    const char* source;
    const char* expected;
};

class ScriptHostNames : public ScriptHostTest, public ::testing::WithParamInterface<NameError>
{};

TEST_P(ScriptHostNames, unknownNamesAreReportedWithTheirLineBeforeRunning)
{
    EXPECT_EQ(run(QString::fromUtf8(GetParam().source)).toStdString(),
              std::string(GetParam().expected));
    // Nothing ran: the error came before the first statement.
    EXPECT_TRUE(host.messages.isEmpty());
}

const NameError kNameErrors[] = {
    {"UnknownWindow", "ShowMessage('x');\nOther.NameField.Text := 'a';",
     "error 2: Unknown name \"Other\": no variable, routine or window is called so."},
    {"UnknownItem", "ShowMessage('x');\n\nMainWindow.Missing.Text := 'a';",
     "error 3: There is no item \"Missing\" on the window \"MainWindow\"."},
    {"UnknownProperty", "ShowMessage('x');\nWriteLn(MainWindow.NameField.Colour);",
     "error 2: Unknown property \"Colour\" of MainWindow.NameField."},
    {"WrongValueType", "ShowMessage('x');\nMainWindow.Agree.Checked := 'yes';",
     "error 2: The value must be Boolean, not String."},
    {"MethodAsValue", "ShowMessage('x');\nWriteLn(Second.Fruits.Items.Clear);",
     "error 2: Fruits gives no value."},
};
INSTANTIATE_TEST_SUITE_P(Names, ScriptHostNames, ::testing::ValuesIn(kNameErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// A name that passes the check can still be refused by the host while running; the run stops at
// that line, keeping what was printed before it.
TEST_F(ScriptHostTest, hostRefusalEndsTheScriptWithItsLine)
{
    // MainWindow.Result is a label, so reading Checked is refused while running, after WriteLn(1)
    // has printed and before WriteLn(2).
    EXPECT_EQ(run(QStringLiteral("WriteLn(1);\nWriteLn(MainWindow.Result.Checked);\nWriteLn(2);")),
              QStringLiteral("1\nerror 2: The item has no such property."));
    // Such a refusal is an ordinary exception that try/except catches with its message; the
    // leading "1\n" is the output kept from the previous run, without that run's error text.
    EXPECT_EQ(run(QStringLiteral("try WriteLn(Second.Fruits.Items[9]) except on E: Exception do "
                                 "WriteLn('caught: ', E.Message) end;")),
              QStringLiteral("1\ncaught: There is no line 9.\n"));
}

TEST_F(ScriptHostTest, dialogsGoThroughTheHost)
{
    // Answers are handed out in order, and with yes false MessageDlg answers no, so the script
    // takes the mrNo branch and beeps once.
    host.answers = {QStringLiteral("Bob")};
    host.yes = false;
    EXPECT_EQ(run(QStringLiteral("ShowMessage('Hi ' + InputBox('Ask', 'Name?', ''));\n"
                                 "if MessageDlg('Sure?', mtConfirmation, [mbYes, mbNo], 0) = mrNo "
                                 "then Beep;")),
              QString());
    // Dialogs print nothing: each is logged in order, the InputBox prompt as "ask:", MessageDlg as
    // "question:" and ShowMessage's text as it is.
    EXPECT_EQ(host.messages, (QStringList{QStringLiteral("ask: Name?"), QStringLiteral("Hi Bob"),
                                          QStringLiteral("question: Sure?")}));
    EXPECT_EQ(host.beeps, 1);
}

// The atomic stop flag is shared with the running script; another thread sets it after 100 ms, and
// the run must end as "stopped" within 5 s.
TEST_F(ScriptHostTest, hostStopsAnEndlessLoopFromAnotherThread)
{
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.stop.store(true);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run(QStringLiteral("while True do ;")), QStringLiteral("stopped"));
    stopper.join();
    EXPECT_LT(timer.elapsed(), 5000);
    // Cleared again, since the next run uses the same host and would otherwise stop at once.
    host.stop.store(false);
    // A sleeping script wakes up to stop as well.
    std::thread again([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.stop.store(true);
    });
    timer.restart();
    // Sleep(60000) alone would take a minute, so ending under 5 s shows the sleep is cut short by
    // the flag.
    EXPECT_EQ(run(QStringLiteral("Sleep(60000);")), QStringLiteral("stopped"));
    again.join();
    EXPECT_LT(timer.elapsed(), 5000);
}

// With nobody setting the flag, each limit alone must end an endless script: 100000 steps for the
// repeat loop, 100 ms for a loop inside a procedure; both end as "stopped", like a host stop, and
// not as an error.
TEST_F(ScriptHostTest, stepAndTimeLimitsStopEndlessScripts)
{
    ScriptLimits steps;
    steps.maxSteps = 100000;
    EXPECT_EQ(run(QStringLiteral("repeat until False;"), steps), QStringLiteral("stopped"));
    ScriptLimits time;
    time.maxMilliseconds = 100;
    EXPECT_EQ(run(QStringLiteral("procedure P; begin while True do ; end; begin P end."), time),
              QStringLiteral("stopped"));
}

// One budget for everything a run holds: many modest values that each pass every limit of
// their own must still stop at the total, with the line where the memory ran out.
struct MemoryHog
{
    // Becomes the test name suffix, so it must be a valid identifier and unique here.
    const char* name;
    const char* source;
    // Whole output of the run: what was printed, then "error N: ..." with the script line where
    // the total went over 64 MB.
    const char* expected;
};

class ScriptMemoryBudget : public ::testing::TestWithParam<MemoryHog>
{};

TEST_P(ScriptMemoryBudget, endsTheScriptAtTheTotalWithItsLine)
{
    FakeScriptHost host;
    ScriptLimits limits;
    // 64 << 20 is 67,108,864 bytes, shown in the messages as "64 MB"; each case gets a fresh host.
    limits.maxMemoryBytes = std::int64_t(64) << 20;
    EXPECT_EQ(runForOutput(QString::fromUtf8(GetParam().source), host, limits).toStdString(),
              std::string(GetParam().expected));
}

const MemoryHog kMemoryHogs[] = {
    {"ManyTexts",
     "var list: array[1..100] of String; s: String; i: Integer;\nbegin\n  s := 'x';\n"
     "  for i := 1 to 20 do s := s + s;\n  for i := 1 to 100 do\n    list[i] := s + "
     "IntToStr(i);\nend.",
     "error 6: the script needs more than 64 MB of memory."},
    {"DynamicArraysOfDynamicArrays",
     "var a: array of array of Integer; i: Integer;\nbegin\n  SetLength(a, 1000);\n  for i := 0 "
     "to 999 do\n    SetLength(a[i], 100000);\nend.",
     "error 5: the script needs more than 64 MB of memory."},
    {"MillionsOfRecords",
     "type TPerson = record Name: String; Age: Integer; end;\nvar people: array of "
     "TPerson;\nbegin\n  SetLength(people, 5000000);\n  WriteLn('not reached');\nend.",
     "error 4: the script needs more than 64 MB of memory."},
    {"RecursionWithLargeLocals",
     "procedure Deeper(n: Integer);\nvar a: array[1..1000000] of Integer;\nbegin\n  a[1] := n;\n"
     "  Deeper(n + 1);\nend;\nbegin\n  Deeper(1);\nend.",
     "error 5: the script needs more than 64 MB of memory."},
    {"LargeGlobalWithItsDeclarationLine",
     "var n: Integer;\n  big: array[1..1000] of array[1..10000] of Integer;\nbegin\n  "
     "WriteLn('not reached');\nend.",
     "error 2: the script needs more than 64 MB of memory."},
    {"LongTextBuiltByAppending",
     "var s: String;\nbegin\n  s := 'x';\n  while True do\n    s := s + s;\nend.",
     "error 5: the script needs more than 64 MB of memory."},
    {"TryExceptCannotCatchIt",
     "var a: array of String;\nbegin\n  try\n    SetLength(a, 40000000);\n  except\n    "
     "WriteLn('caught');\n  end;\nend.",
     "error 4: the script needs more than 64 MB of memory."},
    // What a script lets go is given back: ten times the budget, a piece at a time.
    {"MemoryLetGoIsGivenBack",
     "var s: String; a: array of Integer; i: Integer;\nbegin\n  for i := 1 to 64 do begin\n    "
     "SetLength(s, 5000000);\n    s[1] := 'y';\n    SetLength(a, 1000000);\n    s := '';\n  "
     "end;\n  WriteLn('done');\nend.",
     "done\n"},
};
// In MemoryLetGoIsGivenBack each of the 64 rounds takes a 5,000,000-character text and a
// million-Integer array, then empties the text and resizes the array over the old one, so only
// about one round's worth is held at once and 'done' prints.
INSTANTIATE_TEST_SUITE_P(Budget, ScriptMemoryBudget, ::testing::ValuesIn(kMemoryHogs),
                         [](const auto& info) { return std::string(info.param.name); });

// 1 << 30 is 1,073,741,824 bytes, which the messages call "1024 MB".
TEST(ScriptMemoryBudget, isOneGibibyteUnlessTheHostSaysOtherwise)
{
    EXPECT_EQ(ScriptLimits().maxMemoryBytes, std::int64_t(1) << 30);
    // Refused before anything is made: 50 million records cannot fit.
    EXPECT_EQ(
        runForOutput(QStringLiteral("type R = record a, b: Integer; s: String; end;\n"
                                    "var list: array of R;\nbegin\n  SetLength(list, 50000000);\n"
                                    "end.")),
        QStringLiteral("error 4: the script needs more than 1024 MB of memory."));
}

TEST(ScriptTextLimit, aLiteralLongerThanTheLimitIsRefusedWithItsLine)
{
    const QString source = QStringLiteral("var s: String;\nbegin\n  s := '") +
                           QString(script::kMaxTextLength + 1, QLatin1Char('a')) +
                           QStringLiteral("';\nend.");
    const auto problem = checkScript(source);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, 3);
    EXPECT_EQ(problem->message, QStringLiteral("The text is longer than 67108864 characters."));
}

// A generated script too deep or too long for the parser, the line checkScript must report and the
// start of its message.
struct Monster
{
    const char* name;
    // Builds the source when the case runs, so the long strings exist only during that test.
    QString (*make)();
    int line;
    const char* message;
};

// 10000 opening parentheses around the 1, all on one line.
QString nestedParentheses()
{
    return QStringLiteral("WriteLn(") + QString(10000, QLatin1Char('(')) + QStringLiteral("1") +
           QString(10000, QLatin1Char(')')) + QStringLiteral(");");
}
QString nestedBlocks()
{
    return QStringLiteral("\n") + QStringLiteral("begin ").repeated(10000) +
           QStringLiteral("end ").repeated(10000);
}
QString longSum()
{
    return QStringLiteral("var x: Integer;\nbegin\nx := x") +
           QStringLiteral(" + 1").repeated(100000) + QStringLiteral(";\nend.");
}
QString nestedIfs()
{
    // 10000 ifs, each the body of the one before it.
    return QStringLiteral("if True then ").repeated(10000) + QStringLiteral("WriteLn(1);");
}
QString nestedNots()
{
    // 10000 not operators in a row, each applied to all that follows.
    return QStringLiteral("WriteLn(") + QStringLiteral("not ").repeated(10000) +
           QStringLiteral("True);");
}

class ScriptMonsters : public ::testing::TestWithParam<Monster>
{};

// Only the start of the message is compared; on failure the full message is printed.
TEST_P(ScriptMonsters, deepNestingIsRefusedWithItsLine)
{
    const auto problem = checkScript(GetParam().make());
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, GetParam().line);
    EXPECT_TRUE(problem->message.startsWith(QLatin1String(GetParam().message)))
        << problem->message.toStdString();
}

// Four cases share one message start; the long sum has a different message.
const Monster kMonsters[] = {
    {"TenThousandParentheses", nestedParentheses, 1, "The script is nested too deeply here"},
    {"TenThousandBlocks", nestedBlocks, 2, "The script is nested too deeply here"},
    {"HundredThousandTerms", longSum, 3, "The expression is too long or nested too deeply."},
    {"TenThousandIfs", nestedIfs, 1, "The script is nested too deeply here"},
    {"TenThousandNots", nestedNots, 1, "The script is nested too deeply here"},
};
INSTANTIATE_TEST_SUITE_P(Nesting, ScriptMonsters, ::testing::ValuesIn(kMonsters),
                         [](const auto& info) { return std::string(info.param.name); });

// A source of just over 1 << 20 characters of "x := x + n" lines must run to its end; i % 10 keeps
// each term one digit, and with terms 1 to 9 among them x ends above 0.
TEST(ScriptSize, aMegabyteScriptRunsAndAnyBytesInTextsAreKept)
{
    QString source;
    for (int i = 0; source.size() < (1 << 20); ++i)
        source += QStringLiteral("x := x + %1; // line %1 of a long script\n").arg(i % 10);
    source = QStringLiteral("var x: Integer;\nbegin\n") + source +
             QStringLiteral("WriteLn(x > 0);\nend.");
    EXPECT_EQ(runForOutput(source), QStringLiteral("True\n"));

    QString bytes;
    // #0 through #255 joined give a 256-character text; WriteLn prints 256, 0 and 255 with nothing
    // between, hence "2560255".
    for (int code = 0; code < 256; ++code)
        bytes += QStringLiteral("#%1").arg(code);
    EXPECT_EQ(runForOutput(QStringLiteral("var s: String; begin s := ") + bytes +
                           QStringLiteral("; WriteLn(Length(s), Ord(s[1]), Ord(s[256])) end.")),
              QStringLiteral("2560255\n"));
    // A stray control character in the source is an error with its line, not a crash.
    const auto problem =
        checkScript(QStringLiteral("WriteLn(1);\n") + QChar(0x1) + QStringLiteral(";"));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, 2);
}

// checkScript returns an empty optional for a valid script and the first problem otherwise, and
// looks up no items.
TEST(ScriptCheck, reportsTheFirstProblemWithLineAndColumnAndListsTheLibrary)
{
    EXPECT_FALSE(checkScript(QStringLiteral("ShowMessage('Done');")).has_value());
    // Items are accepted as written: the editor has no program to ask.
    EXPECT_FALSE(checkScript(QStringLiteral("MainWindow.NameField.Text := 'x';")).has_value());
    const auto problem = checkScript(QStringLiteral("var a: Integer;\nbegin\n  a := ;\nend."));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, 3);
    // Columns count from one: in "  a := ;" the semicolon is the eighth character.
    EXPECT_EQ(problem->column, 8);
    EXPECT_EQ(problem->message, QStringLiteral("A value expected but \";\" found."));
    // Only these ten names are checked to be in the list, not the whole list.
    const QStringList routines = scriptLibraryRoutines();
    for (const char* name :
         {"ShowMessage", "InputBox", "MessageDlg", "StringReplace", "FormatDateTime",
          "SaveTextToFile", "LoadTextFromFile", "CloseProgram", "WriteLn", "Halt"})
        EXPECT_TRUE(routines.contains(QLatin1String(name))) << name;
}

} // namespace
} // namespace kivo
