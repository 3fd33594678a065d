/*
 * Tests of the deploy step that turns a project into a program file, plus the location browsing,
 * replace question and desktop entry helpers used with it. The fixture builds a builder folder in
 * a temporary directory from links to the real built runtime parts and a fake media player. It
 * points TMPDIR and the builder folder override there, then reads a fixture project whose stored
 * icon becomes the project's default icon. Each test deploys into out/ and inspects what was
 * written, and TearDown restores the override and TMPDIR. The parameterised web cases also add a
 * web module and player files to the builder folder.
 */
#include "builder/Deploy.h"
#include "builder/DesktopEntry.h"
#include "bundle/TravellingFiles.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace kivo;

namespace {

// The built runtime that SetUp requires before anything else; KIVO_OUT_DIR is set at compile time,
// so the tests read real build output rather than copies.
const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one and fails the startsWith and endsWith checks in isProgram.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the open succeeds and every byte was written; a short write counts as failure, so
// the ASSERTs around it stop setup early. String literals convert to QByteArray here.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Google Test builds a new fixture for each test, so every test gets its own temporary folder,
// project and deployer with default settings.
class DeployTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first: the links below would otherwise point at nothing and the failures would
        // show up later, far from their cause.
        ASSERT_TRUE(QFileInfo::exists(kStub));
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("tmp"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("builder/exe"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("builder/data"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        // Links rather than copies keep setup fast; the deployer reads through the link to the
        // built file.
        ASSERT_TRUE(QFile::link(kStub, path(QStringLiteral("builder/exe/PlainProgram.exe"))));
        // The start part, the bundle and the two optional parts sit beside the stub, as in a real
        // builder's exe folder.
        for (const char* part : {"PortableStart", "PlainProgram.bundle", "PlainProgram-media.part",
                                 "PlainProgram-web.part"})
            ASSERT_TRUE(QFile::link(QStringLiteral(KIVO_OUT_DIR "/exe/") + QLatin1String(part),
                                    path(QStringLiteral("builder/exe/")) + QLatin1String(part)));
        // Distinct content lets a test tell the builder's copy from a stale mplayer.exe already at
        // the target.
        ASSERT_TRUE(writeBytes(path(QStringLiteral("builder/data/mplayer.exe")), "media player"));
        // Saved so TearDown can restore it; redirecting TMPDIR into the temporary folder lets
        // tests check that the intermediate TestProgram.exe is removed.
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        // Must be set before any deploy, since the runtime parts are looked up under this folder;
        // TearDown clears it so other tests see the normal folder.
        Folders::setBuilderFolderOverride(path(QStringLiteral("builder")));

        // The project's icon is the one stored in the document, as when the builder opens it.
        ReaderHooks hooks;
        // The hook captures this and fills DefaultIcon when the reader extracts the icon stored in
        // the document.
        hooks.OnIconExtracted = [this](const QString& icon) { m_project.DefaultIcon = icon; };
        const ReadResult read = KivoProject::readProject(
            m_project, QStringLiteral(KIVO_FIXTURES_DIR "/new-project.kivo"), hooks);
        // A fatal failure in SetUp skips the test body, so no test runs on a half-read project.
        ASSERT_TRUE(read.complete) << read.error.toStdString();
    }

    void TearDown() override
    {
        // Undoes both process-wide changes from SetUp in reverse order.
        Folders::setBuilderFolderOverride(QString());
        qputenv("TMPDIR", m_oldTemp);
    }

    // Joins a name under the temporary folder without creating anything.
    QString path(const QString& name) const { return m_temp.filePath(name); }

    // Appends to the first window, so it relies on the fixture project having at least one window;
    // the item name matches the item naming used elsewhere in these tests.
    void addMediaPlayer()
    {
        TItem player;
        player.ItemType = kItemMediaPlayer;
        player.Name = QStringLiteral("Item1");
        m_project.ArrWindows[0].ArrItems.push_back(player);
    }

    // A finished portable program: the start part's bytes at the start, the document at the
    // end.
    bool isProgram(const QString& file) const
    {
        // Three signs of a finished program: the first 64 bytes of the start part at the front,
        // the document's opening tag after offset 0 (so something precedes it) and its closing tag
        // as the last bytes, plus the executable bit.
        const QByteArray bytes = readBytes(file);
        return bytes.startsWith(
                   readBytes(QStringLiteral(KIVO_OUT_DIR "/exe/PortableStart")).left(64)) &&
               bytes.indexOf("<KivoProject>") > 0 && bytes.endsWith("</KivoProject>") &&
               QFileInfo(file).isExecutable();
    }

    QStringList outFiles() const
    {
        // Only plain files, sorted by name, so list comparisons do not depend on directory order;
        // subfolders such as ruffle are not listed.
        return QDir(path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    TProject m_project;
    Deployer m_deployer;
};

} // namespace

TEST_F(DeployTest, ProjectWithoutMediaPlayerGetsOnlyTheProgram)
{
    // The before-deploy callback must run exactly once per successful deploy.
    int commits = 0;
    m_deployer.setBeforeDeploy([&] { ++commits; });
    const QString target = path(QStringLiteral("out/Shop.exe"));
    const DeployResult result = m_deployer.deploy(m_project, target);

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.programPath, target);
    EXPECT_TRUE(result.mediaPlayerPath.isEmpty());
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("Shop.exe")});
    EXPECT_TRUE(isProgram(target));
    // After success the deployer remembers both that a program was saved and where.
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(m_deployer.programSaved());
    EXPECT_EQ(m_deployer.location(), target);
    // The image built on the way is gone from the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tmp/TestProgram.exe"))));
}

TEST_F(DeployTest, ProjectWithMediaPlayerGetsTheMediaPlayerBesideTheProgram)
{
    addMediaPlayer();
    const QString target = path(QStringLiteral("out/Shop.exe"));
    // An older mplayer.exe already at the target must be overwritten with the builder's copy.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("out/mplayer.exe")), "an old one"));
    const DeployResult result = m_deployer.deploy(m_project, target);

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(outFiles(), (QStringList{QStringLiteral("Shop.exe"), QStringLiteral("mplayer.exe")}));
    EXPECT_EQ(readBytes(path(QStringLiteral("out/mplayer.exe"))), "media player");
    EXPECT_EQ(result.mediaPlayerPath, path(QStringLiteral("out/mplayer.exe")));
    EXPECT_TRUE(isProgram(target));
}

// Programs with web items need the web module beside them, and with a Flash Player also the
// Flash player's folder; others get neither.
struct WebDeployCase
{
    // Also used as the suffix of the generated test name.
    const char* name;
    // Item types added to the first window in this order.
    std::vector<int> kinds;
    // Whether a fresh web module is expected beside the program.
    bool module;
    // Whether the player folder with its two files is expected beside the program.
    bool player;
};

class DeployWebTest : public DeployTest, public testing::WithParamInterface<WebDeployCase>
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the temporary folder and builder folder exist before
        // the web files go into them.
        DeployTest::SetUp();
        ASSERT_TRUE(
            writeBytes(path(QStringLiteral("builder/exe/libkivo_runtime_web.so")), "web module"));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("builder/data/ruffle"))));
        ASSERT_TRUE(writeBytes(path(QStringLiteral("builder/data/ruffle/ruffle.js")), "player"));
        ASSERT_TRUE(writeBytes(path(QStringLiteral("builder/data/ruffle/core.wasm")), "code"));
    }

    void addItemsOfTheCase()
    {
        // Items are named Item1, Item2 and so on in the order of the case's kinds.
        int n = 0;
        for (int kind : GetParam().kinds) {
            TItem item;
            item.ItemType = kind;
            item.Name = QStringLiteral("Item%1").arg(++n);
            m_project.ArrWindows[0].ArrItems.push_back(item);
        }
    }
};

TEST_P(DeployWebTest, WebItemsGetWhatTheyNeedBesideTheProgram)
{
    addItemsOfTheCase();
    // A stale copy from an older builder is replaced, even one of the same size: only its
    // older time tells it apart.
    const QString stale = path(QStringLiteral("out/libkivo_runtime_web.so"));
    // "old module" and "web module" are both 10 bytes, so size cannot reveal the stale copy.
    ASSERT_TRUE(writeBytes(stale, "old module"));
    QFile staleFile(stale);
    // Opened read-write because setting the modification time needs an open file.
    ASSERT_TRUE(staleFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(staleFile.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                      QFileDevice::FileModificationTime));
    staleFile.close();
    // Only the small form places files beside the program; the portable test below leaves the form
    // at the deployer's default and expects nothing beside it.
    m_deployer.setForm(ProgramForm::Small);
    const DeployResult result = m_deployer.deploy(m_project, path(QStringLiteral("out/Shop.exe")));

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("out/libkivo_runtime_web.so"))),
              GetParam().module ? QByteArray("web module") : QByteArray("old module"));
    // entryList on a missing folder is empty, so the cases without the player pass whether the
    // folder is absent or empty.
    EXPECT_EQ(QDir(path(QStringLiteral("out/ruffle"))).entryList(QDir::Files, QDir::Name),
              GetParam().player
                  ? (QStringList{QStringLiteral("core.wasm"), QStringLiteral("ruffle.js")})
                  : QStringList());
}

// A portable program carries the web module and the player inside: nothing goes beside it.
TEST_P(DeployWebTest, APortableProgramNeedsNothingBesideIt)
{
    addItemsOfTheCase();
    const DeployResult result = m_deployer.deploy(m_project, path(QStringLiteral("out/Shop.exe")));

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/libkivo_runtime_web.so"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/ruffle"))));
}

// In the none case a button and a media player need neither the web module nor the player. The
// name lambda turns each case's name into the test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeployWebTest,
    testing::Values(WebDeployCase{"none", {kItemButton, kItemMediaPlayer}, false, false},
                    WebDeployCase{"browser", {kItemWebBrowser}, true, false},
                    WebDeployCase{"flash", {kItemFlashPlayer}, true, true},
                    WebDeployCase{"both", {kItemWebBrowser, kItemFlashPlayer}, true, true}),
    [](const testing::TestParamInfo<WebDeployCase>& info) { return std::string(info.param.name); });

TEST_F(DeployTest, MissingFlashPlayerFilesAreReportedButTheProgramIsSaved)
{
    TItem movie;
    movie.ItemType = kItemFlashPlayer;
    movie.Name = QStringLiteral("Item1");
    m_project.ArrWindows[0].ArrItems.push_back(movie);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("builder/exe/libkivo_runtime_web.so")), "web"));
    const QString target = path(QStringLiteral("out/Shop.exe"));
    // A small program finds the player beside it; a portable one carries it.
    m_deployer.setForm(ProgramForm::Small);
    const DeployResult result = m_deployer.deploy(m_project, target);

    // The deploy reports failure yet the program itself is written, as the last check shows.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QLatin1String("Flash player"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QLatin1String("its files are missing")))
        << result.error.toStdString();
    EXPECT_TRUE(readBytes(target).endsWith("</KivoProject>"));
}

TEST_F(DeployTest, DeployReplacesAnExistingFile)
{
    const QString target = path(QStringLiteral("out/Shop.exe"));
    ASSERT_TRUE(writeBytes(target, "an older program"));
    // A plain older file at the target is replaced by a full program.
    ASSERT_TRUE(m_deployer.deploy(m_project, target).ok);
    EXPECT_TRUE(isProgram(target));
}

TEST_F(DeployTest, LocationWhereNothingCanBeWrittenIsReportedAsFailure)
{
    // Nothing can ever be created below a regular file, not even by root.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("plain-file")), "x"));
    // A folder named like a program, to check that a directory at the target is refused.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out/folder.exe"))));
    // Each failure says why, not only that it failed.
    const std::pair<QString, QString> locations[] = {
        {path(QStringLiteral("plain-file/sub/prog.exe")),
         QStringLiteral("plain-file/sub does not exist.")},
        {path(QStringLiteral("plain-file/prog.exe")),
         QStringLiteral("plain-file is a file, not a folder.")},
        {path(QStringLiteral("no/such/folder/prog.exe")),
         QStringLiteral("the folder %1 does not exist.")
             .arg(QDir::toNativeSeparators(path(QStringLiteral("no/such/folder"))))},
        {path(QStringLiteral("out/folder.exe")), QStringLiteral("folder.exe is a folder.")},
        {QString(), QStringLiteral("Please choose a location")},
        {QStringLiteral("   "), QStringLiteral("Please choose a location")},
    };
    // Each case must fail with its own reason, leave no file at the location and leave
    // programSaved false.
    for (const auto& [location, reason] : locations) {
        const DeployResult result = m_deployer.deploy(m_project, location);
        EXPECT_FALSE(result.ok) << location.toStdString();
        EXPECT_TRUE(result.error.contains(reason))
            << location.toStdString() << ": " << result.error.toStdString();
        EXPECT_FALSE(QFileInfo(location).isFile()) << location.toStdString();
        EXPECT_FALSE(m_deployer.programSaved()) << location.toStdString();
    }
    // A missing folder chain is reported, never created.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));
    // Failure before writing leaves no intermediate image in the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tmp/TestProgram.exe"))));
}

TEST_F(DeployTest, MissingRuntimeIsReportedAsFailure)
{
    // Both the stub and the bundle are removed, so neither form can find a runtime.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("builder/exe/PlainProgram.exe"))));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("builder/exe/PlainProgram.bundle"))));
    // Both forms run on the same deployer, so programSaved must stay false after two failed
    // attempts.
    for (const ProgramForm form : {ProgramForm::Portable, ProgramForm::Small}) {
        m_deployer.setForm(form);
        const DeployResult result =
            m_deployer.deploy(m_project, path(QStringLiteral("out/Shop.exe")));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(outFiles().isEmpty());
        EXPECT_FALSE(m_deployer.programSaved());
    }
}

TEST_F(DeployTest, RepeatedSaveProgramWithinTwoSecondsDeploysOnce)
{
    const QString target = path(QStringLiteral("out/Shop.exe"));
    // The location from the dialog is kept on the deployer; deployAgain uses it instead of asking.
    m_deployer.setLocation(target);
    ASSERT_TRUE(m_deployer.deploy(m_project, target).ok);
    ASSERT_TRUE(QFile::remove(target));

    // The first repeated deploy writes to the location kept from the dialog.
    const std::optional<DeployResult> first = m_deployer.deployAgain(m_project);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->ok) << first->error.toStdString();
    EXPECT_TRUE(isProgram(target));
    ASSERT_TRUE(QFile::remove(target));

    // A second deployAgain right after the first returns nothing and writes nothing; the guard
    // counts from the last repeated deploy, not from the deploy call before it.
    EXPECT_FALSE(m_deployer.deployAgain(m_project).has_value());
    EXPECT_FALSE(QFileInfo::exists(target));

    // Waits past the guard with a 100 ms margin, taking its count as milliseconds, after which
    // deployAgain works again.
    QThread::msleep(Deployer::kRepeatGuard.count() + 100);
    const std::optional<DeployResult> later = m_deployer.deployAgain(m_project);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->ok);
    EXPECT_TRUE(isProgram(target));
}

TEST_F(DeployTest, BrowseAppendsExeAndAsksBeforeReplacingAFile)
{
    const QString existing = path(QStringLiteral("out/Old.exe"));
    ASSERT_TRUE(writeBytes(existing, "old"));
    const QString fresh = path(QStringLiteral("out/New"));

    struct Case
    {
        QStringList picks;                 // what the file dialog gives, in turn
        std::deque<ReplaceChoice> answers; // what the user answers to the replace question
        std::optional<QString> expected;
        int questions;
    };
    // Traces: out/New gets .exe and no question; an empty pick cancels; out/Old becomes the
    // existing Old.exe and Yes accepts it; Cancel ends with nothing; No asks for another pick, so
    // the second case yields New.exe; two No answers then an empty pick give nothing after two
    // questions.
    const Case cases[] = {
        {{fresh}, {}, fresh + QStringLiteral(".exe"), 0},
        {{QString()}, {}, std::nullopt, 0},
        // The question is about the name with ".exe" appended.
        {{path(QStringLiteral("out/Old"))}, {ReplaceChoice::Yes}, existing, 1},
        {{existing}, {ReplaceChoice::Cancel}, std::nullopt, 1},
        {{existing, fresh}, {ReplaceChoice::No}, fresh + QStringLiteral(".exe"), 1},
        {{existing, existing, QString()}, {ReplaceChoice::No, ReplaceChoice::No}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        QStringList picks = c.picks;
        std::deque<ReplaceChoice> answers = c.answers;
        QStringList asked;
        const std::optional<QString> location =
            browseForLocation([&] { return picks.isEmpty() ? QString() : picks.takeFirst(); },
                              [&](const QString& file) {
                                  asked.append(file);
                                  const ReplaceChoice answer = answers.front();
                                  answers.pop_front();
                                  return answer;
                              });
        EXPECT_EQ(location, c.expected) << c.picks.join(',').toStdString();
        EXPECT_EQ(asked.size(), c.questions) << c.picks.join(',').toStdString();
        // Every question names the full existing path, including when the pick lacked .exe.
        for (const QString& file : asked)
            EXPECT_EQ(file, existing);
    }
    // The caption names the file only, without its folder, in quotes.
    EXPECT_EQ(replaceQuestionCaption(existing), QStringLiteral("\"Old.exe\" Exists."));
}

// The parsed keys of a desktop entry (the first group only).
QMap<QString, QString> desktopKeys(const QString& file)
{
    QMap<QString, QString> keys;
    // Splits on newlines and keeps lines with an equals sign after the first byte, so the group
    // header is skipped; QMap::insert replaces, so a repeated key keeps its last value.
    for (const QByteArray& line : readBytes(file).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)),
                        QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

TEST_F(DeployTest, MenuEntryIsWrittenOnlyWhenAskedFor)
{
    // A fresh deployer so that the applications folder set here applies from its first deploy.
    Deployer deployer;
    deployer.setApplicationsFolder(path(QStringLiteral("applications")));
    m_project.Title = QStringLiteral("Greeter\nfor friends");
    m_project.DefaultIcon = QStringLiteral(KIVO_OUT_DIR "/data/dicon.ico");
    const QString target = path(QStringLiteral("out/My Greeter.exe"));
    ASSERT_TRUE(deployer.deploy(m_project, target).ok);
    // Without setAddToMenu neither the entry beside the program nor the applications folder
    // appears.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/My Greeter.desktop"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("applications"))));

    deployer.setAddToMenu(true);
    const DeployResult result = deployer.deploy(m_project, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();
    EXPECT_EQ(result.menuEntryPath, path(QStringLiteral("out/My Greeter.desktop")));

    const QMap<QString, QString> keys = desktopKeys(result.menuEntryPath);
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // A title with a line break must not start a key of its own.
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Greeter for friends"));
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QLatin1Char('"') + target + QLatin1Char('"'));
    EXPECT_EQ(keys.value(QStringLiteral("Path")), path(QStringLiteral("out")));
    // The program's own icon, its largest picture, beside it.
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), path(QStringLiteral("out/My Greeter.png")));
    // 256 is the largest size stored in the default icon file.
    EXPECT_EQ(QImage(keys.value(QStringLiteral("Icon"))).width(), 256);
    EXPECT_TRUE(QFileInfo(result.menuEntryPath).isExecutable());

    // The same entry in the applications folder, once per program however often it is saved.
    ASSERT_TRUE(deployer.deploy(m_project, target).ok);
    const QStringList inMenu =
        QDir(path(QStringLiteral("applications"))).entryList({QStringLiteral("*.desktop")});
    ASSERT_EQ(inMenu.size(), 1);
    EXPECT_EQ(readBytes(path(QStringLiteral("applications/")) + inMenu[0]),
              readBytes(result.menuEntryPath));
}

TEST_F(DeployTest, MenuEntryThatCannotBeWrittenKeepsTheSavedProgram)
{
    Deployer deployer;
    // A file where the applications folder should be.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("applications")), "not a folder"));
    deployer.setApplicationsFolder(path(QStringLiteral("applications")));
    deployer.setAddToMenu(true);
    const DeployResult result = deployer.deploy(m_project, path(QStringLiteral("out/P.exe")));
    // The program stays saved; the failed menu entry only adds a warning.
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(isProgram(path(QStringLiteral("out/P.exe"))));
    EXPECT_TRUE(deployer.programSaved());
    EXPECT_TRUE(result.warning.contains(QLatin1String("could not be added")))
        << result.warning.toStdString();
}

// The files a program's steps and players use travel inside it; one too large to carry is
// named, so that the user can put it on the receiving computer, and the program is saved.
TEST_F(DeployTest, AFileTooLargeToCarryIsNamedAndTheOthersTravel)
{
    const QString notes = path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeBytes(notes, "the notes that travel"));
    const QString film = path(QStringLiteral("film.mkv"));
    QFile large(film);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Resizing one byte past the limit makes the file too large to carry without writing its
    // content.
    ASSERT_TRUE(large.resize(TravellingFiles::kLargestTravellingFile + 1));
    large.close();
    addMediaPlayer();
    m_project.ArrWindows[0].ArrItems.back().Location = film;
    TItem button;
    button.ItemType = kItemButton;
    button.Name = QStringLiteral("Item2");
    TKivoAction step;
    // A step parameter naming a file, so the notes travel inside the program.
    step.ParamsS.insert(QStringLiteral("Param3"), notes);
    button.Actions.push_back(step);
    m_project.ArrWindows[0].ArrItems.push_back(button);

    const QString target = path(QStringLiteral("out/Films.exe"));
    const DeployResult result = m_deployer.deploy(m_project, target);

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.warning.contains(film)) << result.warning.toStdString();
    EXPECT_FALSE(result.warning.contains(notes)) << result.warning.toStdString();
    EXPECT_TRUE(readBytes(target).contains("the notes that travel"));
    // The program stays below the limit, which shows the film was not embedded.
    EXPECT_LT(QFileInfo(target).size(), TravellingFiles::kLargestTravellingFile);
}

TEST(DesktopEntryTest, ExecQuotesWhatTheFormatReserves)
{
    // Percent signs are doubled, dollar signs and double quotes get a backslash, and the whole
    // path is quoted.
    EXPECT_EQ(desktopExecArgument(QStringLiteral("/home/ann/My Programs/50% off $ale \"x\".exe")),
              QStringLiteral("\"/home/ann/My Programs/50%% off \\$ale \\\"x\\\".exe\""));
    // In the file, the backslashes of the quoting are escaped once more.
    const QString text = desktopEntryText(QStringLiteral("A"), QStringLiteral("/p/a\\b.exe"), {});
    // The single backslash in the path becomes two by the Exec quoting, then four in the file;
    // with an empty icon argument no Icon key is written.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/p/a\\\\\\\\b.exe\"\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Icon=")));
}

TEST_F(DeployTest, EachProjectKeepsItsOwnProgramLocation)
{
    Deployer deployer;
    // The second argument keeps the current location when true; with false the project's own
    // remembered location, or none, is shown.
    deployer.useProject(QStringLiteral("/p/shop.kivo"), false);
    EXPECT_EQ(deployer.location(), QString());
    deployer.setLocation(QStringLiteral("/out/Shop.exe"));
    // Saved again in the same session: the location stays.
    deployer.useProject(QStringLiteral("/p/shop.kivo"), true);
    EXPECT_EQ(deployer.location(), QStringLiteral("/out/Shop.exe"));

    // Another project opened: nothing of the shop is proposed.
    deployer.useProject(QStringLiteral("/p/tip.kivo"), false);
    EXPECT_EQ(deployer.location(), QString());
    deployer.setLocation(QStringLiteral("/out/Tip.exe"));
    // An empty path stands for an untitled project, which starts with no location.
    deployer.useProject(QString(), false);
    EXPECT_EQ(deployer.location(), QString());

    // Each project opened again brings its own location back.
    deployer.useProject(QStringLiteral("/p/shop.kivo"), false);
    EXPECT_EQ(deployer.location(), QStringLiteral("/out/Shop.exe"));
    deployer.useProject(QStringLiteral("/p/tip.kivo"), false);
    EXPECT_EQ(deployer.location(), QStringLiteral("/out/Tip.exe"));

    // An untitled project saved under a name after its program was saved keeps the location.
    deployer.useProject(QString(), false);
    deployer.setLocation(QStringLiteral("/out/New.exe"));
    // Keeping the location while the project gets its name stores that location under the new
    // name.
    deployer.useProject(QStringLiteral("/p/new.kivo"), true);
    EXPECT_EQ(deployer.location(), QStringLiteral("/out/New.exe"));
}
