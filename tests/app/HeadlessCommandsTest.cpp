// The sub-commands of the real `kivo` program, run as a user runs them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../support/LimitedChild.h"

#include <functional>
#include <ostream>

#include <unistd.h>

namespace {

const QString kKivo = QStringLiteral(KIVO_OUT_DIR "/kivo");
const QString kHandWritten = QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo");

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so comparing its contents fails the test
    // rather than stopping it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal assertion in a void helper ends only the helper, so the calling test goes on after a
    // failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct CommandRun
{
    // These defaults describe a run that never finished: a timed-out run is returned as it stands,
    // crashed and with exit code -1.
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

class HeadlessCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(kKivo));
        ASSERT_TRUE(m_dir.isValid());
        // The folder must exist before any command runs because TMPDIR points at it.
        ASSERT_TRUE(QDir().mkpath(tempFolder()));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The system temporary folder the commands see: one of this test's own.
    QString tempFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }

    CommandRun kivo(const QStringList& arguments,
                    const std::function<void(QProcessEnvironment&)>& adjust = {},
                    const kivo::testsupport::ChildLimits& limits = {})
    {
        QProcess process;
        kivo::testsupport::limitProcess(process, limits);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing TMPDIR here keeps what the commands extract inside this test's folder, where
        // leftInTemp looks.
        environment.insert(QStringLiteral("TMPDIR"), tempFolder());
        // The adjustment runs after TMPDIR is set, so a test may still change or remove anything,
        // TMPDIR included.
        if (adjust)
            adjust(environment);
        process.setProcessEnvironment(environment);
        process.start(kKivo, arguments);
        CommandRun run;
        // After 30 seconds the child is killed and reaped before returning, so no run outlives its
        // test.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.crashed = process.exitStatus() != QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // What the commands left in the private temporary folder, apart from the folder itself.
    QStringList leftInTemp() const
    {
        QStringList left;
        // The per-user folder is named kivo- plus the effective user id; when it does not exist,
        // entryList gives an empty list and the check passes.
        const QDir user(tempFolder() + QStringLiteral("/kivo-%1").arg(::geteuid()));
        for (const QString& entry : user.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            left.append(entry);
        return left;
    }

    QTemporaryDir m_dir;
};

// --- damaged input -------------------------------------------------------------------------

struct DamagedInput
{
    const char* name;
    QByteArray (*make)(const QByteArray& whole);
    const char* expectedText; // part of the one error line
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const DamagedInput& input, std::ostream* out)
{
    *out << input.name;
}

class DamagedInputCommands : public HeadlessCommands,
                             public testing::WithParamInterface<DamagedInput>
{
protected:
    QString damagedFile()
    {
        const QString file = path(QStringLiteral("damaged.kivo"));
        // Each test writes its damaged copy afresh from the hand-written fixture.
        writeBytes(file, GetParam().make(readBytes(kHandWritten)));
        return file;
    }
};

TEST_P(DamagedInputCommands, ResaveRefusesAndNamesWhatCouldBeRead)
{
    const QString input = damagedFile();
    const CommandRun run =
        kivo({QStringLiteral("resave"), input, path(QStringLiteral("out.kivo"))});
    ASSERT_FALSE(run.crashed);
    EXPECT_NE(run.exitCode, 0);
    // Exactly one newline means a single error line.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(input)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().expectedText)))
        << run.err.toStdString();
    // A refused resave must leave no output file at all.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.kivo"))));
}

TEST_P(DamagedInputCommands, BuildRefusesToo)
{
    const CommandRun run = kivo({QStringLiteral("build"), damagedFile(), QStringLiteral("-o"),
                                 path(QStringLiteral("Program"))});
    ASSERT_FALSE(run.crashed);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().expectedText)))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Program.exe"))));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedInputCommands,
    testing::Values(DamagedInput{"CutAt100",
                                 [](const QByteArray& whole) { return whole.left(100); },
                                 "is damaged; 1 window and 0 items could be read"},
                    DamagedInput{"CutInTheSecondWindow",
                                 [](const QByteArray& whole) {
                                     // Cutting 40 bytes past the start of the second window's name
                                     // tag ends the document inside that window, which the
                                     // expected text counts as 2 windows and 5 items read.
                                     return whole.left(whole.indexOf("<Name>Window2</Name>") + 40);
                                 },
                                 "is damaged; 2 windows and 5 items could be read"},
                    DamagedInput{"PlainText",
                                 [](const QByteArray&) { return QByteArray("my notes"); },
                                 "is not a Kivo project document"}),
    [](const testing::TestParamInfo<DamagedInput>& info) { return std::string(info.param.name); });

TEST_F(HeadlessCommands, AcceptDamagedWritesWhatCouldBeRead)
{
    const QByteArray whole = readBytes(kHandWritten);
    const QString input = path(QStringLiteral("cut.kivo"));
    // The same cut as CutInTheSecondWindow, but with --accept-damaged the command succeeds with a
    // warning and writes a complete document.
    writeBytes(input, whole.left(whole.indexOf("<Name>Window2</Name>") + 40));
    const QString output = path(QStringLiteral("out.kivo"));
    const CommandRun run =
        kivo({QStringLiteral("resave"), input, output, QStringLiteral("--accept-damaged")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kivo: warning: "))) << run.err.toStdString();
    const QByteArray written = readBytes(output);
    EXPECT_TRUE(written.endsWith("</KivoProject>"));
    EXPECT_EQ(written.count("<ComponentItem>"), 5 + 3);
}

// --- writing that fails halfway -----------------------------------------------------------

struct HalfwaySave
{
    const char* name;
    kivo::testsupport::ChildLimits limits;
    bool readOnlyFolder; // else the old file itself is read-only
};

void PrintTo(const HalfwaySave& save, std::ostream* out)
{
    *out << save.name;
}

class WritesThatFail : public HeadlessCommands, public testing::WithParamInterface<HalfwaySave>
{};

// The project writer is the one the builder's Save uses: a full disk or a file the user may not
// write must leave the old project as it was and say why.
TEST_P(WritesThatFail, ResaveKeepsTheOldProjectAndSaysWhy)
{
    const HalfwaySave& c = GetParam();
    const QString folder = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/project.kivo");
    // The output already holds an older project, whose bytes must survive the failed write.
    const QByteArray old = readBytes(QStringLiteral(KIVO_FIXTURES_DIR "/new-project.kivo"));
    writeBytes(output, old);
    const QString input = path(QStringLiteral("in.kivo"));
    writeBytes(input, readBytes(QStringLiteral(KIVO_FIXTURES_DIR "/windows-made.kivo")));
    // The unprivileged cases need another user to reach the program; when it cannot, the case is
    // skipped rather than failed.
    if (c.limits.unprivileged && !kivo::testsupport::unprivilegedUserCanRun(kKivo))
        GTEST_SKIP() << "another user cannot start " << kKivo.toStdString()
                     << ": a folder above it is closed to others";
    if (c.limits.unprivileged) {
        // The other user reaches the input and a temporary folder of its own, nothing more.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther;
        // Others may pass through the test folder and read it but not write, while its tmp folder
        // alone is also writable by them.
        QFile::setPermissions(m_dir.path(), open);
        QFile::setPermissions(tempFolder(), open | QFileDevice::WriteOther);
        QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        // In the read-only-folder case the old file is writable by others but nothing can be
        // created beside it; otherwise the folder is writable and the old file is read-only.
        QFile::setPermissions(folder, c.readOnlyFolder ? open : open | QFileDevice::WriteOther);
        QFile::setPermissions(output, c.readOnlyFolder
                                          ? QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther
                                          : QFileDevice::ReadOwner | QFileDevice::ReadOther);
    }
    const CommandRun run = kivo({QStringLiteral("resave"), input, output}, {}, c.limits);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_NE(run.exitCode, 0);
    // The test treats exit code 126 as the limits failing to apply, so such a run does not count
    // as a refused write.
    EXPECT_NE(run.exitCode, 126) << "the limits could not be set";
    EXPECT_TRUE(run.err.contains(output)) << run.err.toStdString();
    EXPECT_EQ(readBytes(output), old);
    // Hidden files are listed too, so a temporary file left beside the project also fails the
    // test.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("project.kivo")});
}

INSTANTIATE_TEST_SUITE_P(Saves, WritesThatFail,
                         testing::Values(HalfwaySave{"OnAFullDisk", {2048, false}, false},
                                         HalfwaySave{"OntoAReadOnlyFile", {-1, true}, false},
                                         HalfwaySave{"IntoAReadOnlyFolder", {-1, true}, true}),
                         [](const testing::TestParamInfo<HalfwaySave>& info) {
                             return std::string(info.param.name);
                         });

// --- clean-up ------------------------------------------------------------------------------

TEST_F(HeadlessCommands, NoExtractedFilesAreLeftBehind)
{
    // Both a resave and a build run before the check, so files extracted by either must be gone.
    ASSERT_EQ(
        kivo({QStringLiteral("resave"), kHandWritten, path(QStringLiteral("a.kivo"))}).exitCode, 0);
    const CommandRun build = kivo({QStringLiteral("build"), kHandWritten, QStringLiteral("-o"),
                                   path(QStringLiteral("Greeter"))});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(HeadlessCommands, ResavingTheResavedDocumentGivesTheSameNames)
{
    QString input = kHandWritten;
    QByteArray first;
    // Each round resaves the previous round's output; round 1's text becomes the reference the
    // later rounds must match.
    for (int round = 1; round <= 3; ++round) {
        const QString output = path(QStringLiteral("round%1.kivo").arg(round));
        ASSERT_EQ(kivo({QStringLiteral("resave"), input, output}).exitCode, 0);
        // Only the folders of the process that read it differ (its session folder and the
        // keyed folder of each extracted file's content); the file names stay.
        QString text = QString::fromLatin1(readBytes(output));
        static const QRegularExpression varying(
            QStringLiteral("<UniqueID>\\d+</UniqueID>|/run-[0-9-]+/([0-9a-f]{32})?"));
        text.replace(varying, QStringLiteral("#"));
        if (round == 1)
            first = text.toLatin1();
        else
            EXPECT_EQ(text.toLatin1(), first) << "round " << round;
        input = output;
    }
    // The reference must still name the background picture, so the replacement cannot have removed
    // the parts compared.
    EXPECT_TRUE(first.contains("/bg.png</BGImage>"));
    EXPECT_TRUE(first.contains("<BGImage0>"));
}

TEST_F(HeadlessCommands, ABadIconIsNamedAsTheProjectsIcon)
{
    QByteArray document = readBytes(kHandWritten);
    // 13 is the length of "<DefaultIcon>", so begin points just past the opening tag and the text
    // between the tags is replaced.
    const qsizetype begin = document.indexOf("<DefaultIcon>") + 13;
    const qsizetype end = document.indexOf("</DefaultIcon>");
    document.replace(begin, end - begin, QByteArray("no icon at all").toBase64());
    const QString input = path(QStringLiteral("badicon.kivo"));
    writeBytes(input, document);
    const CommandRun run =
        kivo({QStringLiteral("build"), input, QStringLiteral("-o"), path(QStringLiteral("P"))});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("the icon of ") + input)) << run.err.toStdString();
    // The error names the project's icon and never the temporary path the icon was extracted to.
    EXPECT_FALSE(run.err.contains(QStringLiteral("/run-"))) << run.err.toStdString();
}

// --- the command line ----------------------------------------------------------------------

struct CommandLine
{
    const char* name;
    QStringList arguments;
};

void PrintTo(const CommandLine& line, std::ostream* out)
{
    *out << line.name;
}

class UnknownCommandLine : public HeadlessCommands, public testing::WithParamInterface<CommandLine>
{};

TEST_P(UnknownCommandLine, PrintsTheUsageAndExitsWithTwo)
{
    // Without a display, so that nothing but the command line decides.
    const CommandRun run = kivo(GetParam().arguments, [](QProcessEnvironment& environment) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    });
    ASSERT_FALSE(run.crashed);
    // An unknown command, option or sub-command option exits with 2 and prints the usage after the
    // error.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kivo: unknown"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: kivo"))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, UnknownCommandLine,
    testing::Values(CommandLine{"UnknownCommand", {QStringLiteral("frobnicate")}},
                    CommandLine{"UnknownOption", {QStringLiteral("--frobnicate")}},
                    CommandLine{"UnknownOptionOfResave",
                                {QStringLiteral("resave"), QStringLiteral("a.kivo"),
                                 QStringLiteral("b.kivo"), QStringLiteral("--fast")}},
                    CommandLine{"UnknownOptionOfBuild",
                                {QStringLiteral("build"), QStringLiteral("a.kivo"),
                                 QStringLiteral("-x"), QStringLiteral("-o"), QStringLiteral("p")}}),
    [](const testing::TestParamInfo<CommandLine>& info) { return std::string(info.param.name); });

TEST_F(HeadlessCommands, TheWindowWithoutADisplaySaysSoInOneLine)
{
    // No arguments opens the window; without a display the program must exit with 1 and one line
    // mentioning the display.
    const CommandRun run = kivo({}, [](QProcessEnvironment& environment) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    });
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("display"))) << run.err.toStdString();
}

} // namespace
