/*
 * Checks the builder's program-image work mostly from outside. The kivo binary is run with resave
 * and build commands on fixture projects, and its exit code, output and written files are checked.
 * Resave results are read back with KivoProject and compared after normalising. Built programs are
 * read as raw bytes, through the payload offset and through KivoResources. copyStubAndBuild is
 * also called directly to check that a missing icon leaves no program behind.
 */
#include "builder/ProgramImage.h"
#include "builder/KivoResources.h"
#include "model/GlobalFunctionsU.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

const QString kKivo = QStringLiteral(KIVO_OUT_DIR "/kivo");
const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");

QString fixture(const QString& name)
{
    return QStringLiteral(KIVO_FIXTURES_DIR "/") + name;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CommandRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A run not done in 30 s returns exit code -1 with no output; a crash also reads as -1.
CommandRun runKivo(const QStringList& arguments)
{
    QProcess process;
    process.start(kKivo, arguments);
    CommandRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Masks what differs between two resaves of one document, unique ids and extraction folders, so
// the rest compares byte for byte.
QByteArray normalised(QByteArray document)
{
    QString text = QString::fromLatin1(document);
    text.replace(QRegularExpression(QStringLiteral("<UniqueID>\\d+</UniqueID>")),
                 QStringLiteral("<UniqueID>#</UniqueID>"));
    // Each process extracts into a folder of its own; the file names after it must match.
    text.replace(QRegularExpression(QRegularExpression::escape(TempFolder()) +
                                    QStringLiteral("run-[0-9-]+/[0-9a-z]+/")),
                 QStringLiteral("<extracted>/"));
    // Latin-1 maps each byte to one character and back, so the round trip alters nothing but the
    // replaced parts.
    return text.toLatin1();
}

class ProgramImageTest : public testing::Test
{
protected:
    // Every test here runs the kivo binary, so without it each stops at once.
    void SetUp() override { ASSERT_TRUE(QFileInfo::exists(kKivo)); }
    QTemporaryDir dir;
    // Paths inside the fixture's temporary folder, removed along with it.
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST(ProgramImagePath, ExeIsAppendedUnlessTheNameEndsInLowerCaseExe)
{
    // Only the exact lower-case ending counts: PROG.EXE and prog.Exe get a second .exe, and
    // another extension such as .app stays before the added one.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/prog", "/p/prog.exe"},         {"/p/prog.exe", "/p/prog.exe"},
        {"/p/PROG.EXE", "/p/PROG.EXE.exe"}, {"/p/prog.Exe", "/p/prog.Exe.exe"},
        {"/p/my.app", "/p/my.app.exe"},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(programImagePath(QString::fromLatin1(target)), QString::fromLatin1(expected));
}

TEST_F(ProgramImageTest, ResaveReadsADocumentMadeElsewhereAndWritesItInFullForm)
{
    const CommandRun first =
        runKivo({QStringLiteral("resave"), fixture(QStringLiteral("windows-made.kivo")),
                 path(QStringLiteral("a.kivo"))});
    // Resave reads the fixture and writes a.kivo; its error text shows on failure.
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    TProject project;
    // The rewritten document must read back completely.
    ASSERT_TRUE(KivoProject::readProject(project, path(QStringLiteral("a.kivo"))).complete);
    const TWindow& window = project.ArrWindows[0];
    EXPECT_EQ(window.Title, QStringLiteral("Shop <open>"));
    ASSERT_EQ(window.ArrItems.size(), 2u);
    const TItem& logo = window.ArrItems[0];
    // Embedded files come back as files on disk with the same bytes as the fixture's originals.
    EXPECT_TRUE(logo.Location.endsWith(QLatin1String("logo.png")));
    EXPECT_EQ(readBytes(logo.Location), readBytes(fixture(QStringLiteral("document/logo.png"))));
    ASSERT_EQ(logo.Actions.size(), 1u);
    EXPECT_EQ(logo.Actions[0].ParamsS.value(QStringLiteral("Param1")),
              QStringLiteral("Welcome to\r\nthe shop!"));
    // Keys the other writer left out read as -1 or empty, and are written in full now.
    EXPECT_EQ(logo.Actions[0].ParamsI.value(QStringLiteral("Param4"), 0), -1);
    // After resave the action carries all 62 integer keys.
    EXPECT_EQ(logo.Actions[0].ParamsI.size(), 62);
    EXPECT_EQ(window.ArrItems[1].Caption, QStringLiteral("Buy <now>"));
    EXPECT_EQ(window.ArrItems[1].Font.Style, 1);
    EXPECT_EQ(readBytes(window.BGImage), readBytes(fixture(QStringLiteral("document/bg.png"))));

    // The resaved document carries the icon again, and a second resave changes nothing.
    const QByteArray resaved = readBytes(path(QStringLiteral("a.kivo")));
    EXPECT_TRUE(resaved.contains("<DefaultIcon>"));
    const CommandRun second = runKivo(
        {QStringLiteral("resave"), path(QStringLiteral("a.kivo")), path(QStringLiteral("b.kivo"))});
    ASSERT_EQ(second.exitCode, 0);
    // Resaving the resaved file gives the same document once unique ids and extraction folders are
    // masked.
    EXPECT_EQ(normalised(readBytes(path(QStringLiteral("b.kivo")))), normalised(resaved));
}

TEST_F(ProgramImageTest, CommandsFailWithOneClearLine)
{
    QFile notAProject(path(QStringLiteral("notes.kivo")));
    ASSERT_TRUE(notAProject.open(QIODevice::WriteOnly));
    notAProject.write("just some notes");
    notAProject.close();

    // Missing input, input that is no project, an output folder that does not exist for each
    // command, and build with no -o.
    const QStringList cases[] = {
        {QStringLiteral("resave"), path(QStringLiteral("missing.kivo")), path(QStringLiteral("o"))},
        {QStringLiteral("resave"), path(QStringLiteral("notes.kivo")), path(QStringLiteral("o"))},
        {QStringLiteral("resave"), fixture(QStringLiteral("new-project.kivo")),
         path(QStringLiteral("no/such/folder/o.kivo"))},
        {QStringLiteral("build"), path(QStringLiteral("missing.kivo")), QStringLiteral("-o"),
         path(QStringLiteral("p"))},
        {QStringLiteral("build"), fixture(QStringLiteral("new-project.kivo")), QStringLiteral("-o"),
         path(QStringLiteral("no/such/folder/p"))},
        {QStringLiteral("build"), fixture(QStringLiteral("new-project.kivo"))},
    };
    for (const QStringList& arguments : cases) {
        const CommandRun run = runKivo(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.join(' ').toStdString();
        // Exactly one newline: the whole error is a single line with the program's prefix.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("kivo: ")) << run.err.toStdString();
    }
    // The two resave cases aimed at o left no file behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o"))));
}

TEST_F(ProgramImageTest, BuildWritesIconAndDocumentIntoACopyOfTheRuntime)
{
    const CommandRun run =
        runKivo({QStringLiteral("build"), fixture(QStringLiteral("rich-project.kivo")),
                 QStringLiteral("-o"), path(QStringLiteral("Rich")), QStringLiteral("--small")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString program = path(QStringLiteral("Rich.exe"));
    // Build prints the written program's path, which is the -o name with .exe appended.
    EXPECT_EQ(run.out.trimmed(), program.toLocal8Bit());
    EXPECT_TRUE(QFileInfo(program).isExecutable());

    const QByteArray image = readBytes(program);
    // The document runs from kPayloadOffset to the end of the file, opening tag first.
    ASSERT_GT(image.size(), kPayloadOffset);
    EXPECT_EQ(image.mid(kPayloadOffset, 13), "<KivoProject>");
    EXPECT_TRUE(image.endsWith("</KivoProject>"));

    // The document in the image names the image as the program's location.
    TProject project;
    // The payload alone, without the runtime in front of it, must read completely.
    ASSERT_TRUE(KivoProject::readDocument(project, image.mid(kPayloadOffset)).complete);
    EXPECT_EQ(project.ProgramLocation, program);

    // The project's icon is the program's icon group.
    const KivoResources resources = KivoResources::readFromExecutable(program);
    // Group gokivogo at language 1033 holds at least one image.
    EXPECT_FALSE(resources.iconImages("gokivogo", 1033).isEmpty());
}

TEST_F(ProgramImageTest, MissingIconLeavesNoProgram)
{
    // copyStubAndBuild takes the stub from the builder folder, here the build output; reset at the
    // end so later tests see the default.
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    TProject project;
    project.DefaultIcon = path(QStringLiteral("gone.ico"));
    // Both forms must fail the same way and write nothing.
    for (const ProgramForm form : {ProgramForm::Portable, ProgramForm::Small}) {
        const ProgramImageResult result =
            copyStubAndBuild(project, path(QStringLiteral("p")), {}, form);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.startsWith(QLatin1String("Invalide filename")))
            << result.error.toStdString();
        // A bare runtime would only tell its user that it has no program.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("p.exe"))));
    }
    Folders::setBuilderFolderOverride(QString());
}
