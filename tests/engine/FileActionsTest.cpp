/*
 * Runs the file steps (copy, rename, delete, save data, download, launch) as a button's click
 * event through StepRunner, against a real temporary folder and a RecordingHost. The FileSteps
 * fixture gives each test its own folder, a project whose MainWindow.Name holds "Ann", and
 * settings that keep the registry files inside that folder. Success cases check the folder's
 * listing and the file contents afterwards. FileFailures checks the exact reason and that nothing
 * changed, and WritesThatFailHalfway runs the step in a limited child process and checks that the
 * old target survives.
 */
#include "EngineTestSupport.h"
#include "HttpTestServer.h"

#include "platform/Folders.h"

#include "../support/LimitedChild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kivo::enginetest {
namespace {

// The parameter's default {} is a null QString, so only an omitted second argument leaves slot 2
// unset; an explicit "" is still written to slot 2.
TKivoAction fileStep(int actionId, const QString& first, const QString& second = {})
{
    TKivoAction action = step(actionId);
    setDirect(action, 1, first);
    if (!second.isNull())
        setDirect(action, 2, second);
    return action;
}
// The text goes into Param13 as it is, not through a value slot; references inside it are resolved
// by the step itself, as SaveDataWritesTheTextWithReferencesOverTheFile shows.
TKivoAction saveStep(const QString& file, const QString& text)
{
    TKivoAction action = fileStep(kActionSaveDataToFile, file);
    action.ParamsS.insert("Param13", text);
    return action;
}

class FileSteps : public testing::Test
{
protected:
    // settingsIn(folder) works because folder is declared above settings and is therefore
    // constructed first; reordering the fields would pass it an unconstructed folder.
    FileSteps()
        : project(projectWith({"MainWindow"}, {{"MainWindow", "Name", kItemTextField}})),
          settings(settingsIn(folder))
    {
        // Name shows the text "Ann" with no number, check state or entries; the save-data test
        // expects that text in place of [[MainWindow.Name]].
        host.addItem("MainWindow", "Name", {"Ann", std::nullopt, {}, {}});
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test keeps
        // running after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        // A missing file reads as "<missing>", so a failed comparison prints a readable value
        // rather than an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const
    {
        // Hidden is included so that a leftover dot-named temporary file would show up; sorting by
        // name keeps comparisons with literal lists stable, and folders are not listed.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    EventResult run(std::vector<TKivoAction> actions)
    {
        // A fresh runner per call; event 12 matches the default event id of step(), so the steps
        // run as Button1's click.
        StepRunner runner(project, host, settings);
        return runner.runEvent("MainWindow", buttonWith(std::move(actions)), 12);
    }
    QString reasonOf(const EventResult& result) const
    {
        // Returning "no failure" on success lets EXPECT_EQ print the actual reason when a step
        // fails unexpectedly.
        return result.failure() ? result.failure()->reason : QStringLiteral("no failure");
    }

    QTemporaryDir folder;
    RecordingHost host;
    TProject project;
    EngineSettings settings;
};

TEST_F(FileSteps, DeleteRenameAndCopy)
{
    write("a.txt", "alpha");
    write("old.txt", "old content");
    // The order matters: a.txt is copied before it is renamed away, and copy.txt is deleted last,
    // leaving only b.txt and old.txt, both "alpha".
    const EventResult result = run({fileStep(kActionCopyFile, path("a.txt"), path("copy.txt")),
                                    fileStep(kActionRenameFile, path("a.txt"), path("b.txt")),
                                    fileStep(kActionCopyFile, path("b.txt"), path("old.txt")),
                                    fileStep(kActionDeleteFile, path("copy.txt"))});
    EXPECT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(files(), QStringList({"b.txt", "old.txt"}));
    EXPECT_EQ(read("b.txt"), "alpha");
    // Copying onto an existing file replaces it.
    EXPECT_EQ(read("old.txt"), "alpha");
}

// One rule for every step that writes a file under a name: a file already there is replaced,
// whole, and nothing is left beside it.
TEST_F(FileSteps, CopyAndRenameBothReplaceAnExistingFile)
{
    write("new.txt", "new");
    write("copied-over.txt", "old one");
    write("renamed-over.txt", "old two, longer than the new");
    // renamed-over.txt is longer than "new", so a partial overwrite would leave its tail behind;
    // the rename also removes new.txt, which is why only two files remain.
    const EventResult result =
        run({fileStep(kActionCopyFile, path("new.txt"), path("copied-over.txt")),
             fileStep(kActionRenameFile, path("new.txt"), path("renamed-over.txt"))});
    EXPECT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(files(), QStringList({"copied-over.txt", "renamed-over.txt"}));
    EXPECT_EQ(read("copied-over.txt"), "new");
    EXPECT_EQ(read("renamed-over.txt"), "new");
}

TEST_F(FileSteps, PathsTakePlaceholdersAndBackslashes)
{
    // The override is cleared before the checks, so a failing expectation does not leak it into
    // later tests; the two spellings show the placeholder matches in any letter case.
    Folders::setBuilderFolderOverride(folder.path());
    write("in.txt", "x");
    const EventResult result =
        run({fileStep(kActionCopyFile, "[Program Folder]\\in.txt", "[program folder]\\out.txt")});
    Folders::setBuilderFolderOverride({});
    EXPECT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(read("out.txt"), "x");
}

TEST_F(FileSteps, SaveDataWritesTheTextWithReferencesOverTheFile)
{
    write("note.txt", "a much longer previous content that must not survive");
    // [[X.Y]] names no item in the project and stays literal, while the CRLF and the non-ASCII
    // letters must come out as the same UTF-8 bytes.
    const EventResult result = run({saveStep(
        path("note.txt"), QString::fromUtf8("Dear [[MainWindow.Name]],\r\nGrüße [[X.Y]]"))});
    EXPECT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(read("note.txt"), QString::fromUtf8("Dear Ann,\r\nGrüße [[X.Y]]").toUtf8());
    // Written beside and renamed: no temporary file is left behind.
    EXPECT_EQ(files(), QStringList({"note.txt"}));
}

// One failing case: its name, a step built from the folder, and the expected reason.
struct FileFailure
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const FileFailure& c, std::ostream* out) { *out << c.name; }
    // Builds the step from the test's folder.
    std::function<TKivoAction(const QString& folder)> make;
    // The reason, with {} standing for the folder.
    QString reason;
};

class FileFailures : public FileSteps, public testing::WithParamInterface<FileFailure>
{};

TEST_P(FileFailures, FailAndLeaveTheFilesAlone)
{
    // keep.txt and other.txt exist so the rename and copy cases have a real source; only the
    // target side is wrong.
    write("keep.txt", "keep");
    write("other.txt", "other");
    const QStringList before = files();
    const EventResult result = run({GetParam().make(folder.path())});
    // The reason is copied before replace(), which edits in place, because GetParam() is const.
    EXPECT_EQ(reasonOf(result), QString(GetParam().reason).replace("{}", folder.path()));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read("keep.txt"), "keep");
    EXPECT_EQ(read("other.txt"), "other");
}

INSTANTIATE_TEST_SUITE_P(
    Bad, FileFailures,
    testing::Values(
        FileFailure{"DeleteMissing",
                    [](const QString& f) { return fileStep(kActionDeleteFile, f + "/gone.txt"); },
                    "The file {}/gone.txt does not exist."},
        FileFailure{"DeleteAFolder",
                    [](const QString& f) { return fileStep(kActionDeleteFile, f); },
                    "{} is a folder, not a file."},
        FileFailure{"DeleteNothing", [](const QString&) { return fileStep(kActionDeleteFile, ""); },
                    "No file name was given."},
        FileFailure{
            "RenameOntoAFolder",
            [](const QString& f) { return fileStep(kActionRenameFile, f + "/keep.txt", f); },
            "{} is a folder, not a file."},
        FileFailure{"CopyOntoAFolder",
                    [](const QString& f) { return fileStep(kActionCopyFile, f + "/keep.txt", f); },
                    "{} is a folder, not a file."},
        FileFailure{"RenameIntoAMissingFolder",
                    [](const QString& f) {
                        // Two folder levels are missing, and the reason names the whole parent
                        // path {}/no/such, not just its first missing part.
                        return fileStep(kActionRenameFile, f + "/keep.txt", f + "/no/such/new.txt");
                    },
                    "The folder {}/no/such does not exist."},
        FileFailure{"CopyMissing",
                    [](const QString& f) {
                        return fileStep(kActionCopyFile, f + "/gone.txt", f + "/new.txt");
                    },
                    "The file {}/gone.txt does not exist."},
        FileFailure{"SaveIntoAMissingFolder",
                    [](const QString& f) { return saveStep(f + "/missing/out.txt", "text"); },
                    "The folder {}/missing does not exist."},
        FileFailure{"LaunchMissing",
                    [](const QString& f) { return fileStep(kActionLaunchFile, f + "/gone.pdf"); },
                    "The file {}/gone.pdf does not exist."}),
    NameOf());

// --- writing that fails halfway -----------------------------------------------------------

struct HalfwayWrite
{
    std::string name;
    friend void PrintTo(const HalfwayWrite& c, std::ostream* out) { *out << c.name; }
    // The step that writes "target.txt" in the folder (from "big.txt", its own text, or the
    // test's web server at that address).
    std::function<TKivoAction(const QString& folder, const QString& web)> make;
    // The full-disk cases pass 64 * 1024 here, a quarter of the 256 KiB each step writes; the
    // read-only cases pass -1 and set unprivileged.
    testsupport::ChildLimits limits;
    // Whether the folder itself is closed to writing (else only the target file is).
    bool readOnlyFolder = false;
};

class WritesThatFailHalfway : public FileSteps, public testing::WithParamInterface<HalfwayWrite>
{
protected:
    HttpTestServer web;
};

TEST_P(WritesThatFailHalfway, KeepTheOldFileAndSaySo)
{
    const QByteArray old = "the user's old content, which must survive";
    write("target.txt", old);
    write("big.txt", QByteArray(256 * 1024, 'x'));
    const HalfwayWrite& c = GetParam();
    // In the unprivileged cases the target is made read-only and the folder keeps read and
    // execute, with write only when readOnlyFolder is false.
    if (c.limits.unprivileged) {
        QFile::setPermissions(path("target.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther);
        const QFileDevice::Permissions folderPermissions =
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther |
            (c.readOnlyFolder
                 ? QFileDevice::Permissions()
                 : QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        QFile::setPermissions(folder.path(), folderPermissions);
        // With a read-only folder the target itself is made writable again, so only the folder
        // stands in the way of writing beside it and renaming.
        if (c.readOnlyFolder)
            QFile::setPermissions(path("target.txt"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther);
    }
    // The step is built in this process before the child starts; only the run and its reason
    // happen inside the limits.
    const TKivoAction action = c.make(folder.path(), web.url("/large"));
    const QByteArray reason =
        testsupport::inLimitedChild(c.limits, [&] { return reasonOf(run({action})).toUtf8(); });
    // The folder is given back owner read, write and execute so that read(), files() and the
    // temporary folder's cleanup work afterwards.
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The reason must name the target and then say why it could not be written.
    EXPECT_TRUE(reason.contains("The file " + path("target.txt").toUtf8() + " cannot be written: "))
        << reason.toStdString();
    // The reason says what stood in the way.
    EXPECT_FALSE(reason.contains("Unknown error")) << reason.toStdString();
    EXPECT_EQ(read("target.txt"), old);
    // Neither a partial target nor a leftover file written beside it may remain.
    EXPECT_EQ(files(), QStringList({"big.txt", "target.txt"}));
}

TKivoAction copyBigFile(const QString& folder, const QString&)
{
    return fileStep(kActionCopyFile, folder + "/big.txt", folder + "/target.txt");
}

TKivoAction saveLongText(const QString& folder, const QString&)
{
    return saveStep(folder + "/target.txt", QString(256 * 1024, QLatin1Char('y')));
}

TKivoAction downloadLargeFile(const QString& folder, const QString& web)
{
    // The address from the test server goes in slot 1 and the target path in slot 2.
    return fileStep(kActionDownloadFile, web, folder + "/target.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WritesThatFailHalfway,
    testing::Values(HalfwayWrite{"CopyOnAFullDisk", copyBigFile, {64 * 1024, false}},
                    HalfwayWrite{"SaveDataOnAFullDisk", saveLongText, {64 * 1024, false}},
                    HalfwayWrite{"CopyOntoAReadOnlyFile", copyBigFile, {-1, true}},
                    HalfwayWrite{"SaveDataOntoAReadOnlyFile", saveLongText, {-1, true}},
                    HalfwayWrite{"CopyIntoAReadOnlyFolder", copyBigFile, {-1, true}, true},
                    HalfwayWrite{"SaveDataIntoAReadOnlyFolder", saveLongText, {-1, true}, true},
                    HalfwayWrite{"DownloadOnAFullDisk", downloadLargeFile, {64 * 1024, false}},
                    HalfwayWrite{"DownloadOntoAReadOnlyFile", downloadLargeFile, {-1, true}},
                    HalfwayWrite{
                        "DownloadIntoAReadOnlyFolder", downloadLargeFile, {-1, true}, true}),
    NameOf());

TEST_F(FileSteps, LaunchStartsProgramsAndOpensDocumentsAndAddresses)
{
    write("notes.txt", "a document");
    // The script writes the marker next to itself, so it can only appear if the script really ran.
    write("start.sh", "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
    // The execute bit is what makes the step start the script directly instead of handing it to
    // the platform's opener.
    QFile::setPermissions(path("start.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const EventResult result = run({fileStep(kActionLaunchFile, path("start.sh")),
                                    fileStep(kActionLaunchFile, path("notes.txt")),
                                    fileStep(kActionLaunchFile, "https://example.org/")});
    EXPECT_EQ(reasonOf(result), "no failure");
    // Documents and addresses go to the platform's opener; programs are started directly.
    EXPECT_EQ(host.calls, QStringList({"open:" + path("notes.txt"), "open:https://example.org/"}));
    QElapsedTimer waited;
    waited.start();
    // The script starts in the background, so the test polls every 20 ms for up to ten seconds
    // before it checks the marker.
    while (!QFileInfo::exists(path("marker")) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(read("marker"), "started\n");
}

} // namespace
} // namespace kivo::enginetest
