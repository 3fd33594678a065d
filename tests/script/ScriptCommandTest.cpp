// `kivo script FILE`: the same interpreter with the console as its host, run as a user runs it.

#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// One run of the kivo program: the script text written to a file, what is typed on standard input,
// and the exit code, standard output and standard error the run must end with, each compared
// exactly.
struct CommandCase
{
    // Becomes the test name through INSTANTIATE_TEST_SUITE_P, so it must be a valid identifier and
    // differ between cases.
    const char* name;
    const char* source;
    const char* input;
    int exitCode;
    const char* out;
    const char* err; // FILE stands for the script's path
};

class ScriptCommand : public ::testing::TestWithParam<CommandCase>
{};

TEST_P(ScriptCommand, printsAndExitsAsTheScriptSays)
{
    const CommandCase& c = GetParam();
    // The temporary directory and the script in it are removed when the test ends, so the path
    // differs on every run; this is why expected errors use the FILE placeholder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.pas"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.source);
    file.close();

    QProcess kivo;
    // KIVO_OUT_DIR is a string macro given by the build and pasted in front of "/kivo"; the
    // program gets "script" and the file path as its two arguments.
    kivo.start(QStringLiteral(KIVO_OUT_DIR "/kivo"), {QStringLiteral("script"), path});
    ASSERT_TRUE(kivo.waitForStarted());
    kivo.write(c.input);
    // Closing standard input means a script that asks for more answers than were typed sees the
    // end of input instead of waiting until the 30-second limit.
    kivo.closeWriteChannel();
    ASSERT_TRUE(kivo.waitForFinished(30000));
    EXPECT_EQ(kivo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kivo.exitCode(), c.exitCode);
    EXPECT_EQ(kivo.readAllStandardOutput().toStdString(), std::string(c.out));
    QString err = QString::fromUtf8(c.err);
    // For SyntaxErrorNamesFileAndLine, "FILE:3: ..." becomes the temporary path followed by ":3:
    // ...", the line of the WriteLn that follows the missing semicolon.
    err.replace(QLatin1String("FILE"), path);
    EXPECT_EQ(QString::fromUtf8(kivo.readAllStandardError()).toStdString(), err.toStdString());
}

// The exit code is 0 on a normal end, the argument of Halt, and 1 for each error case here;
// console prompts such as "Name? " and "Sure? (y/n) " go to standard output with WriteLn, so they
// appear in the expected text.
const CommandCase kCases[] = {
    {"WritesAndShowsMessages", "Write('a'); WriteLn(1 + 1); ShowMessage('hi');", "", 0, "a2\nhi\n",
     ""},
    {"ReadsAnswers",
     "var n: String; begin n := InputBox('', 'Name?', 'nobody'); if MessageDlg('Sure?', "
     "mtConfirmation, [mbYes, mbNo], 0) = mrYes then WriteLn('Hello ', n) end.",
     "Ann\ny\n", 0, "Name? Sure? (y/n) Hello Ann\n", ""},
    {"HaltGivesTheExitCode", "WriteLn('before'); Halt(7); WriteLn('after');", "", 7, "before\n",
     ""},
    {"SyntaxErrorNamesFileAndLine", "WriteLn(1);\nWriteLn(2)\nWriteLn(3);", "", 1, "",
     "FILE:3: \";\" expected but \"WriteLn\" found.\n"},
    {"RunTimeErrorNamesFileAndLine",
     "var a: Integer;\nbegin\n  WriteLn('x');\n  a := 1 div a;\nend.", "", 1, "x\n",
     "FILE:4: Division by zero.\n"},
    {"ItemsAreNotThere", "WriteLn('go');\nMainWindow.NameField.Text := 'Ann';", "", 1, "go\n",
     "FILE:2: MainWindow.NameField cannot be reached: no program window is there when a script "
     "runs from the command line.\n"},
    {"MemoryBudgetNamesFileAndLine",
     "type R = record a, b: Integer; s: String; end;\nvar list: array of R;\nbegin\n  "
     "SetLength(list, 50000000);\nend.",
     "", 1, "", "FILE:4: the script needs more than 1024 MB of memory.\n"},
    {"ArrayBoundsWhoseSpanOverflowsAreRefused",
     "var n: Integer;\n  a: array[-5000000000000000000..5000000000000000000] of Integer;\nbegin "
     "end.",
     "", 1, "",
     "FILE:2: The array bounds -5000000000000000000..5000000000000000000 are not usable.\n"},
};
INSTANTIATE_TEST_SUITE_P(Command, ScriptCommand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptCommandFiles, savesLoadsAndDeletesFilesAndRefusesAMissingScript)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("files.pas"));
    const QString data = dir.filePath(QStringLiteral("data.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The data path is pasted into the script as a string constant; 'line one' + #10 + 'ünïcode'
    // is 16 characters (8 + 1 + 7), so the printed 16 shows Length counts characters rather than
    // UTF-8 bytes, which would give 18.
    QTextStream(&file) << "const F = '" << data << "';\n"
                       << "begin\n"
                       << "  SaveTextToFile(F, 'line one' + #10 + 'ünïcode');\n"
                       << "  WriteLn(FileExists(F), ' ', Length(LoadTextFromFile(F)));\n"
                       << "  WriteLn(DeleteFile(F), ' ', FileExists(F), ' ', DeleteFile(F));\n"
                       << "  WriteLn(LoadTextFromFile(F));\n"
                       << "end.\n";
    file.close();
    QProcess kivo;
    kivo.start(QStringLiteral(KIVO_OUT_DIR "/kivo"), {QStringLiteral("script"), script});
    ASSERT_TRUE(kivo.waitForFinished(30000));
    // The sixth script line reads the file the fifth deleted, so the run ends with exit code 1
    // after the two lines before it printed; the second DeleteFile answers False because nothing
    // is left to delete.
    EXPECT_EQ(kivo.exitCode(), 1);
    EXPECT_EQ(kivo.readAllStandardOutput().toStdString(), "True 16\nTrue False False\n");
    EXPECT_EQ(
        QString::fromUtf8(kivo.readAllStandardError()).toStdString(),
        QStringLiteral("%1:6: The file %2 cannot be read.\n").arg(script, data).toStdString());

    // The same QProcess is reused for a script that was never created; only the phrase "cannot be
    // read" is checked, since the rest of the message holds the path.
    kivo.start(QStringLiteral(KIVO_OUT_DIR "/kivo"),
               {QStringLiteral("script"), dir.filePath(QStringLiteral("none.pas"))});
    ASSERT_TRUE(kivo.waitForFinished(30000));
    EXPECT_EQ(kivo.exitCode(), 1);
    EXPECT_TRUE(kivo.readAllStandardError().contains("cannot be read"));
}

} // namespace
} // namespace kivo
