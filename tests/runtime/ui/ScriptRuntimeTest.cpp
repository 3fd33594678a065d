// Script steps in a running program: run off the user-interface thread with every item access
// carried over to it, errors reported once with their line while the program goes on, an
// endless script never freezing the window and stopped when the program closes; and one built
// program whose launch script uses items and files, run as its users run it.

#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "model/KivoProjectU.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include "RuntimeTestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kivo {
namespace {

// Each QTRY wait below polls until its condition holds or these 10 seconds pass, so a passing
// check returns as soon as the script thread has caught up.
constexpr int kWaitMs = 10000;

// Items default to 90 by 24 and go onto the window's main panel through placedItem's default
// parent.
TItem makeItem(int type, const QString& name, int x, int y, int width = 90, int height = 24)
{
    return runtimetest::placedItem(type, name, x, y, width, height);
}

// Unlike the header's storedStep, a script step has no value slots or target: its whole program
// text sits in SourceCode, and eventId decides when it runs (the button click for Go, the program
// launch in the built program).
TKivoAction scriptStep(int eventId, const QString& source)
{
    TKivoAction step(QString::fromLatin1(kScriptCaption));
    step.ParamsI.insert(QStringLiteral("ActionID"), int(kActionScript));
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    step.ParamsS.insert(QStringLiteral("SourceCode"), source);
    return step;
}

// A window with a text field, a label, a check box, a number field, a drop down, a list, a
// calendar and a button whose click runs the script under test.
TProject formProject(const QString& clickScript)
{
    TProject project;
    project.Title = QStringLiteral("Script Test");
    // The scripts address this window as MainWindow, so the name set here must stay in step with
    // every script and expected error text below.
    TWindow& window = project.ArrWindows[0];
    window.Name = QStringLiteral("MainWindow");
    window.Width = 500;
    window.Height = 400;
    auto& items = window.ArrItems;
    TItem name = makeItem(kItemTextField, QStringLiteral("NameField"), 10, 10);
    // The first data row reads this "7" as n, giving 1+4+9+16+25+36+49 = 140.
    name.Caption = QStringLiteral("7");
    items.push_back(name);
    TItem out = makeItem(kItemLabel, QStringLiteral("Out"), 10, 40, 300, 16);
    out.Caption = QStringLiteral("start");
    items.push_back(out);
    items.push_back(makeItem(kItemCheckBox, QStringLiteral("Agree"), 10, 70));
    TItem count = makeItem(kItemNumberSelector, QStringLiteral("Count"), 10, 100);
    // The limits must admit the 42 the number-field row assigns.
    count.MinLimit = 0;
    count.MaxLimit = 100;
    items.push_back(count);
    TItem size = makeItem(kItemDropDown, QStringLiteral("Size"), 10, 130);
    // Three entries split on "||||"; the drop-down row picks ItemIndex 3 and expects "Large" with
    // a count of 3, so entries count from 1.
    size.Caption = QStringLiteral("Small||||Medium||||Large||||");
    items.push_back(size);
    TItem list = makeItem(kItemTextList, QStringLiteral("Lines"), 200, 100, 120, 100);
    // Two starting lines; the list and out-of-range rows, and the launch script's Clear, all
    // depend on there being exactly two.
    list.Caption = QStringLiteral("one||||two||||");
    items.push_back(list);
    items.push_back(makeItem(kItemCalendar, QStringLiteral("Day"), 200, 210, 250, 160));
    TItem go = makeItem(kItemButton, QStringLiteral("Go"), 10, 160);
    go.Caption = QStringLiteral("Go");
    // Only Go carries a step, and click() presses it, so each test's script runs once per click.
    go.Actions.push_back(scriptStep(kEventButtonClick, clickScript));
    items.push_back(go);
    return project;
}

} // namespace

// Every test function starts its own program from formProject, and cleanup ends it, so no program
// or trace lines carry over from one data row to the next.
class ScriptRuntimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void scriptsReachEveryKindOfItem_data();
    void scriptsReachEveryKindOfItem();
    void anErrorEndsTheScriptWithItsLineAndTheProgramGoesOn_data();
    void anErrorEndsTheScriptWithItsLineAndTheProgramGoesOn();
    void anEndlessScriptNeitherFreezesTheWindowNorKeepsTheProgramFromClosing();
    void aBuiltProgramRunsItsLaunchScript();

private:
    RuntimeProgram& start(const TProject& project);
    void click();
    // qobject_cast yields null when the named item is not a W, so each caller must ask for the
    // widget kind the item type creates.
    template <typename W> W* widget(const QString& name) const
    {
        return qobject_cast<W*>(m_program->mainWindow()->items().widget(name));
    }
    // A fresh reader is built on every call, so nothing is remembered here between calls; the
    // tests count entries cumulatively (one after the first click, two after the second) and rely
    // on cleanup deleting the file between rows.
    std::vector<RunTraceEntry> trace() const { return RunTraceReader(m_tracePath).readNew(); }

    QTemporaryDir m_dir;
    QString m_tracePath;
    // Kept as a member because the program refers to the project it was built from, so the project
    // must outlive m_program.
    TProject m_project;
    std::unique_ptr<RuntimeProgram> m_program;
};

// Runs once before any test; the environment must be set before the first RuntimeProgram starts so
// messages are logged and steps are traced to m_tracePath.
void ScriptRuntimeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tracePath = m_dir.filePath(QStringLiteral("trace.jsonl"));
    runtimetest::runProgramsQuietly(m_dir, m_tracePath);
}

void ScriptRuntimeTest::cleanup()
{
    // The program is ended before its trace file is removed, so the next row's counts start from
    // an empty trace.
    m_program.reset();
    QFile::remove(m_tracePath);
}

RuntimeProgram& ScriptRuntimeTest::start(const TProject& project)
{
    // Copied into the member first so the program refers to a project that lives as long as it
    // does.
    m_project = project;
    m_program = std::make_unique<RuntimeProgram>(m_project);
    m_program->start();
    // Lets the freshly started window handle its pending events before a test clicks it.
    QCoreApplication::processEvents();
    return *m_program;
}

void ScriptRuntimeTest::click()
{
    // The click returns at once; the script's effects are awaited with the QTRY macros rather than
    // assumed.
    widget<QPushButton>(QStringLiteral("Go"))->click();
}

// Each row's script leaves its findings in Out; in the long-text row, 20 doublings of 'x' give
// 2^20 = 1048576 characters, Out holds that plus 'y' (1048577), and the added list line is
// Items[3] after one and two.
void ScriptRuntimeTest::scriptsReachEveryKindOfItem_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // The script leaves what it found in Out; "done" when it only changed things.
    QTest::newRow("text field in a loop, label out")
        << QStringLiteral(
               "var i, n, total: Integer;\nbegin\n  n := StrToInt(MainWindow.NameField.Text);\n"
               "  total := 0;\n  for i := 1 to n do total := total + i * i;\n"
               "  MainWindow.Out.Caption := 'Sum: ' + IntToStr(total);\nend.")
        << QStringLiteral("Sum: 140");
    // The test function also checks the real QCheckBox, so the property read back is the widget's
    // own state.
    QTest::newRow("check box") << QStringLiteral(
                                      "MainWindow.Agree.Checked := True; MainWindow.Out.Text := "
                                      "BoolToStr(MainWindow.Agree.Checked);")
                               << QStringLiteral("True");
    // 42 lies within Count's 0 to 100 limits, and reading it back plus one gives 43.
    QTest::newRow("number field") << QStringLiteral(
                                         "MainWindow.Count.Value := 42; MainWindow.Out.Text := "
                                         "IntToStr(MainWindow.Count.Value + 1);")
                                  << QStringLiteral("43");
    // Index 3 selects the third entry, Large, and Items.Count is 3, giving "Large3".
    QTest::newRow("drop down from 1")
        << QStringLiteral("MainWindow.Size.ItemIndex := 3; MainWindow.Out.Text := "
                          "MainWindow.Size.Text + IntToStr(MainWindow.Size.Items.Count);")
        << QStringLiteral("Large3");
    // Traced: Add gives one,two,three; Delete(1) drops one, leaving two,three; Items[1] is two,
    // ItemIndex 2 makes Text three, and Count is 2.
    QTest::newRow("list lines")
        << QStringLiteral("MainWindow.Lines.Items.Add('three'); MainWindow.Lines.Items.Delete(1);\n"
                          "MainWindow.Lines.ItemIndex := 2;\n"
                          "MainWindow.Out.Text := MainWindow.Lines.Items[1] + ',' + "
                          "MainWindow.Lines.Text + ',' + IntToStr(MainWindow.Lines.Items.Count);")
        << QStringLiteral("two,three,2");
    // The same date is checked both as the script formats it and on the calendar widget itself.
    QTest::newRow("calendar date")
        << QStringLiteral("MainWindow.Day.Date := 45000; MainWindow.Out.Text := "
                          "FormatDateTime('yyyy-mm-dd', MainWindow.Day.Date);")
        << QStringLiteral("2023-03-15");
    // Visible False reads back as "False"; the test function also checks the real window title and
    // that NameField is hidden.
    QTest::newRow("position, size, visibility, window title")
        << QStringLiteral("MainWindow.Agree.Left := 33; MainWindow.Agree.Width := 120; "
                          "MainWindow.NameField.Visible := False;\n"
                          "MainWindow.Title := 'Changed';\n"
                          "MainWindow.Out.Text := IntToStr(MainWindow.Agree.Left) + 'x' + "
                          "IntToStr(MainWindow.Agree.Width) + "
                          "BoolToStr(MainWindow.NameField.Visible) + MainWindow.Title;")
        << QStringLiteral("33x120FalseChanged");
    // A megabyte of text is held whole by a text field (no limit of its own), a label and a
    // list line (which lay out only what a screen could show).
    QTest::newRow("long texts held whole")
        << QStringLiteral(
               "var s: String; i: Integer;\nbegin\n  s := 'x';\n  for i := 1 to 20 do s := s + "
               "s;\n  MainWindow.NameField.Text := s;\n  MainWindow.Lines.Items.Add(s);\n"
               "  MainWindow.Out.Text := s + 'y';\n  MainWindow.Out.Text := "
               "IntToStr(Length(MainWindow.Out.Text)) + ' ' + "
               "IntToStr(Length(MainWindow.NameField.Text)) + ' ' + "
               "IntToStr(Length(MainWindow.Lines.Items[3]));\nend.")
        << QStringLiteral("1048577 1048576 1048576");
}

void ScriptRuntimeTest::scriptsReachEveryKindOfItem()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    start(formProject(script));
    click();
    QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(QStringLiteral("Out"))->text(), expected, kWaitMs);
    // A successful script leaves exactly one trace entry, marked Done.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(1), kWaitMs);
    QCOMPARE(trace().front().result, RunTraceEntry::Result::Done);
    // These extra checks match the row names exactly, so renaming a row silently skips its check.
    if (QTest::currentDataTag() == QByteArray("check box"))
        QVERIFY(widget<QCheckBox>(QStringLiteral("Agree"))->isChecked());
    if (QTest::currentDataTag() == QByteArray("list lines"))
        QCOMPARE(widget<QListWidget>(QStringLiteral("Lines"))->count(), 2);
    if (QTest::currentDataTag() == QByteArray("calendar date"))
        QCOMPARE(widget<QCalendarWidget>(QStringLiteral("Day"))->selectedDate(),
                 QDate(2023, 3, 15));
    if (QTest::currentDataTag() == QByteArray("position, size, visibility, window title")) {
        QCOMPARE(m_program->mainWindow()->windowTitle(), QStringLiteral("Changed"));
        QVERIFY(widget<QLineEdit>(QStringLiteral("NameField"))->isHidden());
    }
}

// Reported lines count from 1 within the source: the unknown-item script starts with a newline,
// and the out-of-range one has a blank second line, so both errors land one line later than their
// first statement; n - n is zero whatever n holds.
void ScriptRuntimeTest::anErrorEndsTheScriptWithItsLineAndTheProgramGoesOn_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    QTest::newRow("syntax") << QStringLiteral("MainWindow.Out.Text := 'ran';\nif then;")
                            << QStringLiteral("Line 2: A value expected but \"then\" found.");
    QTest::newRow("division by zero")
        << QStringLiteral("var n: Integer;\nbegin\n  MainWindow.Out.Text := 'ran';\n  n := 10 div "
                          "(n - n);\nend.")
        << QStringLiteral("Line 4: Division by zero.");
    QTest::newRow("unknown item")
        << QStringLiteral("\nMainWindow.Nothing.Text := 'x';")
        << QStringLiteral("Line 2: There is no item \"Nothing\" on the window \"MainWindow\".");
    QTest::newRow("wrong property for the kind")
        << QStringLiteral("MainWindow.Out.Text := 'ran';\nMainWindow.Out.Checked := True;")
        << QStringLiteral("Line 2: MainWindow.Out: There is no Checked on this kind of item.");
    QTest::newRow("wrong arguments")
        << QStringLiteral("ShowMessage(1, 2);")
        << QStringLiteral("Line 1: ShowMessage takes 1 argument(s), not 2.");
    QTest::newRow("line out of range")
        << QStringLiteral("MainWindow.Out.Text := 'ran';\n\nMainWindow.Lines.Items.Delete(5);")
        << QStringLiteral("Line 3: MainWindow.Lines: There is no line 5: the list has 2 line(s).");
    QTest::newRow("memory budget")
        << QStringLiteral("type R = record a, b: Integer; end;\nvar list: array of R;\nbegin\n"
                          "  MainWindow.Out.Text := 'ran';\n  SetLength(list, 50000000);\nend.")
        << QStringLiteral("Line 5: the script needs more than 1024 MB of memory.");
}

void ScriptRuntimeTest::anErrorEndsTheScriptWithItsLineAndTheProgramGoesOn()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    RuntimeProgram& program = start(formProject(script));
    click();
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(1), kWaitMs);
    // Copied out because front() refers into the temporary vector trace() returns.
    const RunTraceEntry step = trace().front();
    QCOMPARE(step.result, RunTraceEntry::Result::Failed);
    QCOMPARE(step.caption, QString::fromLatin1(kScriptCaption));
    QCOMPARE(step.reason, reason);
    // The program goes on: the next click runs the script again.
    click();
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(2), kWaitMs);
    QVERIFY(program.mainWindow()->isVisible());
}

void ScriptRuntimeTest::anEndlessScriptNeitherFreezesTheWindowNorKeepsTheProgramFromClosing()
{
    RuntimeProgram& program = start(formProject(QStringLiteral(
        "var i: Integer;\nbegin\n  while True do begin\n    Inc(i);\n"
        "    if i mod 1000 = 0 then MainWindow.Out.Text := IntToStr(i);\n  end;\nend.")));
    // The spy is attached before the click so an ended signal cannot be missed.
    QSignalSpy ended(&program, &RuntimeProgram::ended);
    click();
    // The label keeps changing while the user-interface thread goes on handling events.
    QTRY_VERIFY_WITH_TIMEOUT(
        widget<QLabel>(QStringLiteral("Out"))->text() != QLatin1String("start"), kWaitMs);
    const QString seen = widget<QLabel>(QStringLiteral("Out"))->text();
    // Waiting for a second, different value shows updates keep arriving while this thread goes on
    // handling events, not just a single early write.
    QTRY_VERIFY_WITH_TIMEOUT(widget<QLabel>(QStringLiteral("Out"))->text() != seen, kWaitMs);
    widget<QLineEdit>(QStringLiteral("NameField"))->setText(QStringLiteral("typed meanwhile"));
    QCOMPARE(widget<QLineEdit>(QStringLiteral("NameField"))->text(),
             QStringLiteral("typed meanwhile"));

    QElapsedTimer timer;
    timer.start();
    // Closing the main window while the loop still runs must end the program.
    program.mainWindow()->close();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    // The wait allows up to kWaitMs, so the tighter 3-second bound on closing is checked
    // separately from the elapsed time.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

void ScriptRuntimeTest::aBuiltProgramRunsItsLaunchScript()
{
    const QString input = m_dir.filePath(QStringLiteral("names.txt"));
    const QString output = m_dir.filePath(QStringLiteral("report.txt"));
    QFile names(input);
    QVERIFY(names.open(QIODevice::WriteOnly));
    // With the trailing newline, the launch script's loop yields ANN, BOB and CY and stops once
    // text is empty; the blank-line check skips any empty chunk.
    names.write("Ann\nBob\nCy\n");
    names.close();

    // The click script never runs: the process ends from the launch script's CloseProgram, and
    // 'not reached' missing from the output shows CloseProgram stops the script there.
    TProject project = formProject(QStringLiteral("ShowMessage('clicked');"));
    // arg fills only %1 and %2 with the two paths; the script's own '%d' in Format is not a
    // numbered marker and stays for the script.
    project.ProgramItem.Actions.push_back(scriptStep(
        kEventProgramLaunch,
        QStringLiteral(
            "var text, line, report: String; i, p: Integer;\n"
            "begin\n"
            "  text := LoadTextFromFile('%1');\n"
            "  MainWindow.Lines.Items.Clear;\n"
            "  repeat\n"
            "    p := Pos(#10, text);\n"
            "    if p = 0 then p := Length(text) + 1;\n"
            "    line := Trim(Copy(text, 1, p - 1));\n"
            "    Delete(text, 1, p);\n"
            "    if line <> '' then MainWindow.Lines.Items.Add(UpperCase(line));\n"
            "  until text = '';\n"
            "  for i := 1 to MainWindow.Lines.Items.Count do\n"
            "    report := report + IntToStr(i) + '. ' + MainWindow.Lines.Items[i] + #10;\n"
            "  MainWindow.Out.Caption := Format('%d names', [MainWindow.Lines.Items.Count]);\n"
            "  SaveTextToFile('%2', report + MainWindow.Out.Caption);\n"
            "  ShowMessage(MainWindow.Out.Caption);\n"
            "  CloseProgram;\n"
            "  ShowMessage('not reached');\n"
            "end.")
            .arg(input, output)));
    const QString path = m_dir.filePath(QStringLiteral("Names.exe"));
    // A plain runtime executable is copied, and the project is then written to that copy's path,
    // so running it runs this project.
    QVERIFY(QFile::copy(QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe"), path));
    KivoProject::writeProject(project, path);

    QProcess program;
    // NO_DIALOG turns ShowMessage into a "message: ..." line on standard output, offscreen needs
    // no display, and the temporary and runtime folders point into the test's own folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    program.setProcessEnvironment(environment);
    program.start(path, {});
    // The whole process, from launch to CloseProgram, gets 30 seconds.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
             QStringLiteral("message: 3 names\n"));
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QFile report(output);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // Report lines are numbered from 1 because the script's list indexes start at 1.
    QCOMPARE(report.readAll(), QByteArray("1. ANN\n2. BOB\n3. CY\n3 names"));
}

} // namespace kivo

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(kivo::ScriptRuntimeTest)
#include "ScriptRuntimeTest.moc"
