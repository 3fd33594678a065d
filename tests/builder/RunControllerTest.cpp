/*
 * Drives RunController, which builds a project into a temporary program image, starts it and
 * watches the running process, and records every signal it emits in order. The fixture points
 * TMPDIR and the builder folder at paths of its own, starts runtimes offscreen without dialogs,
 * and stops any watch still running after each test. Tests call run, then pump the Qt event loop
 * with waitUntil until the recorded signals reach the expected step. They then check the signal
 * sequences, the image file, the live process and the media player copy.
 */
#include "builder/RunController.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kivo;

namespace {

const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");

// Creates one QCoreApplication for the whole test binary, as the controller's queued signals and
// timers need one; argc and argv are static because the application keeps using them for its
// lifetime.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_builder";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Lets queued signals and timers run until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // Each pass runs pending events for at most 5 ms and sleeps 1 ms, then checks the condition
    // again until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets the event loop run for a while, as the builder's does between two looks at the program.
void runEventsFor(int ms)
{
    // A condition that never holds makes waitUntil use the full time and return false.
    waitUntil([] { return false; }, ms);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the controller told the user interface, in order.
struct Seen
{
    // Each signal appends to a list of its own, so tests check both the values and their order.
    std::vector<int> progress;
    std::vector<bool> building;
    std::vector<bool> stopActive;
    QStringList started;
    QStringList failures;
    std::vector<RunController::State> states;
    int finished = 0;

    // Connects with context as receiver, so the lambdas run in context's thread and the
    // connections end when context is destroyed.
    void watch(RunController& controller, QObject& context)
    {
        QObject::connect(&controller, &RunController::progressChanged, &context,
                         [this](int percent) { progress.push_back(percent); });
        QObject::connect(&controller, &RunController::buildingShown, &context,
                         [this](bool shown) { building.push_back(shown); });
        QObject::connect(&controller, &RunController::stopActiveChanged, &context,
                         [this](bool active) { stopActive.push_back(active); });
        QObject::connect(&controller, &RunController::programStarted, &context,
                         [this](const QString& path) { started.append(path); });
        QObject::connect(&controller, &RunController::runFailed, &context,
                         [this](const QString& message) { failures.append(message); });
        QObject::connect(&controller, &RunController::finished, &context, [this] { ++finished; });
        QObject::connect(&controller, &RunController::stateChanged, &context,
                         [this](RunController::State state) { states.push_back(state); });
    }
};

class RunControllerTest : public testing::Test
{
protected:
    // The application must exist before the controller's events can run.
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(kStub));
        ASSERT_TRUE(m_temp.isValid());
        // The folder must exist before TMPDIR points at it.
        ASSERT_TRUE(QDir().mkpath(tempFolder()));
        // Saved so TearDown can put the earlier value back.
        m_oldTemp = qgetenv("TMPDIR");
        // Built programs and everything they unpack stay in a folder of this test alone.
        qputenv("TMPDIR", tempFolder().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
        // The stub comes from the build output unless a test overrides this again.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_seen.watch(m_controller, m_context);
    }

    void TearDown() override
    {
        // A test that ends with the program still running stops it here and waits up to 10 s, so
        // no built program outlives its test.
        if (m_controller.isWatching()) {
            m_controller.stop();
            waitUntil([this] { return !m_controller.isWatching(); }, 10000);
        }
        Folders::setBuilderFolderOverride(QString());
        qputenv("TMPDIR", m_oldTemp);
    }

    QString tempFolder() const { return m_temp.filePath(QStringLiteral("tmp")); }

    // A builder folder of our own: the real runtime and a stand-in media player whose bytes
    // tell which copy a file came from.
    QString privateBuilderFolder(const QByteArray& mediaPlayer)
    {
        // Everything lives in the test's temporary folder; the stub and parts are symbolic links
        // to the build output, and only the media player is a real file.
        const QString folder = m_temp.filePath(QStringLiteral("builder"));
        QDir().mkpath(folder + QStringLiteral("/exe"));
        QDir().mkpath(folder + QStringLiteral("/data"));
        const QString stub = folder + QStringLiteral("/exe/PlainProgram.exe");
        // The existence checks let a second call in one test reuse the links already made.
        if (!QFileInfo::exists(stub))
            QFile::link(kStub, stub);
        // Run Program builds portable programs, from the parts beside the stub.
        for (const char* part : {"PortableStart", "PlainProgram.bundle", "PlainProgram-media.part",
                                 "PlainProgram-web.part"}) {
            const QString link = folder + QStringLiteral("/exe/") + QLatin1String(part);
            if (!QFileInfo::exists(link))
                QFile::link(QStringLiteral(KIVO_OUT_DIR "/exe/") + QLatin1String(part), link);
        }
        // Rewritten on every call with the given bytes.
        writeBytes(folder + QStringLiteral("/data/mplayer.exe"), mediaPlayer);
        return folder;
    }

    static TProject fixtureProject()
    {
        TProject project;
        // The project's icon is the one stored in the document, as when the builder opens it.
        ReaderHooks hooks;
        // The hook puts the icon extracted from the document into DefaultIcon, so builds have an
        // icon to write.
        hooks.OnIconExtracted = [&project](const QString& icon) { project.DefaultIcon = icon; };
        const ReadResult read = KivoProject::readProject(
            project, QStringLiteral(KIVO_FIXTURES_DIR "/new-project.kivo"), hooks);
        EXPECT_TRUE(read.complete) << read.error.toStdString();
        return project;
    }

    static TProject projectWithMediaPlayer()
    {
        TProject project = fixtureProject();
        TItem player;
        // A 200 by 150 media player item on the first window, the only change from the fixture
        // project.
        player.ItemType = kItemMediaPlayer;
        player.Name = QStringLiteral("Item1");
        player.Width = 200;
        player.Height = 150;
        project.ArrWindows[0].ArrItems.push_back(player);
        return project;
    }

    bool runUntilStarted(const TProject& project)
    {
        // Counts starts before the call, so it also works for a second or third run of the same
        // controller.
        const qsizetype before = m_seen.started.size();
        return m_controller.run(project) &&
               waitUntil([&] { return m_seen.started.size() > before; }, 30000);
    }

    // Waits for the next finished signal, which follows the clean-up of the stopped program.
    bool stopUntilFinished()
    {
        const int before = m_seen.finished;
        m_controller.stop();
        return waitUntil([&] { return m_seen.finished > before; }, 10000);
    }

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    QObject m_context;
    RunController m_controller;
    Seen m_seen;
};

} // namespace

TEST_F(RunControllerTest, RunStartsTheProgramWatchesItAndCleansUpWhenItIsStopped)
{
    const TProject project = fixtureProject();
    // run returns at once while the build goes on; the started signal arrives later through the
    // event loop.
    ASSERT_TRUE(m_controller.run(project));
    EXPECT_TRUE(m_controller.isBuilding());
    // One build at a time: the model copy of the first is still being written.
    EXPECT_FALSE(m_controller.run(project));
    ASSERT_TRUE(waitUntil([this] { return !m_seen.started.isEmpty(); }, 30000));

    const QString image = m_controller.runningImagePath();
    EXPECT_EQ(m_seen.started, QStringList{image});
    EXPECT_TRUE(image.startsWith(tempFolder() + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(image).fileName().endsWith(QLatin1String("_tp.exe")));
    // Progress goes 0, 10, 30 and 99, never 100.
    EXPECT_EQ(m_seen.progress, (std::vector<int>{0, 10, 30, 99}));
    // The building label shows once and hides once; the stop control becomes active once.
    EXPECT_EQ(m_seen.building, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_seen.stopActive, std::vector<bool>{true});

    // The running process is the built program, started from the image in the temporary
    // folder, and the watch keeps seeing it.
    const QByteArray bytes = readBytes(image);
    EXPECT_GT(bytes.indexOf("<KivoProject>"), 0);
    EXPECT_TRUE(bytes.trimmed().endsWith("</KivoProject>"));
    // Exactly one process runs under the image's file name, and its /proc exe link points at the
    // image.
    const QList<qint64> pids = Processes::findByExecutableName(QFileInfo(image).fileName());
    ASSERT_EQ(pids.size(), 1);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pids[0])).symLinkTarget(), image);
    // 300 ms of events: the watch keeps the program and its image and signals no end.
    runEventsFor(300);
    EXPECT_TRUE(m_controller.isWatching());
    EXPECT_EQ(m_seen.finished, 0);
    EXPECT_TRUE(QFileInfo::exists(image));

    ASSERT_TRUE(stopUntilFinished());
    EXPECT_FALSE(Processes::isRunning(QFileInfo(image).fileName()));
    // After stop the process is gone and the image removed.
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_FALSE(m_controller.isWatching());
    EXPECT_EQ(m_controller.state(), RunController::State::Idle);
    EXPECT_EQ(m_seen.stopActive.back(), false);
    EXPECT_EQ(m_seen.finished, 1);
    EXPECT_TRUE(m_seen.failures.isEmpty());
    using State = RunController::State;
    // Building, Watching, Idle, with no other state in between.
    EXPECT_EQ(m_seen.states, (std::vector<State>{State::Building, State::Watching, State::Idle}));
}

TEST_F(RunControllerTest, ProgramClosedByItsUserIsNoticedWithinMoments)
{
    ASSERT_TRUE(runUntilStarted(fixtureProject()));
    const QString image = m_controller.runningImagePath();
    const QString name = QFileInfo(image).fileName();

    // The user closes the program; the builder did not ask for it.
    ASSERT_EQ(Processes::requestClose(name), 1);
    ASSERT_TRUE(waitUntil([&] { return !Processes::isRunning(name); }, 10000));
    // Timing starts only once the process is gone, so it measures the controller's reaction alone.
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    ASSERT_TRUE(waitUntil([this] { return m_seen.finished == 1; }, 5000));
    // The watch looks every 10 ms; a generous bound keeps a busy machine from failing this.
    EXPECT_LT(sinceEnd.elapsed(), 1000);
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_EQ(m_seen.stopActive.back(), false);
}

TEST_F(RunControllerTest, MissingRuntimeCannotBeCopiedToTheTemporaryFolder)
{
    // An empty builder folder has no stub to copy.
    Folders::setBuilderFolderOverride(m_temp.filePath(QStringLiteral("empty-builder")));
    ASSERT_TRUE(m_controller.run(fixtureProject()));
    ASSERT_TRUE(waitUntil([this] { return !m_seen.failures.isEmpty(); }, 30000));

    // The copy failure comes as exactly this one message, and nothing starts.
    EXPECT_EQ(m_seen.failures, QStringList{QStringLiteral("Cannot copy files to temp directory.")});
    EXPECT_TRUE(m_seen.started.isEmpty());
    // The progress bar and the "Building" label stay where they were.
    EXPECT_EQ(m_seen.building, std::vector<bool>{true});
    EXPECT_FALSE(m_controller.isWatching());
    EXPECT_EQ(m_controller.state(), RunController::State::Idle);
    // No running image is left in the temporary folder.
    EXPECT_TRUE(QDir(Folders::tempFolder()).entryList({QStringLiteral("*_tp.exe")}).isEmpty());
}

TEST_F(RunControllerTest, MediaPlayerIsCopiedToTheTemporaryFolderOnceForAllRuns)
{
    const QString builder = privateBuilderFolder("first media player");
    Folders::setBuilderFolderOverride(builder);
    // The builder's private folder inside the temporary folder.
    const QString copied = Folders::tempFolder() + QStringLiteral("mplayer.exe");

    // A project without a Media Player needs none.
    ASSERT_TRUE(runUntilStarted(fixtureProject()));
    // Without a media player item nothing is copied.
    EXPECT_FALSE(QFileInfo::exists(copied));
    ASSERT_TRUE(stopUntilFinished());

    const TProject project = projectWithMediaPlayer();
    ASSERT_TRUE(runUntilStarted(project));
    // The first project with a player copies the builder's player.
    EXPECT_EQ(readBytes(copied), "first media player");
    ASSERT_TRUE(stopUntilFinished());

    // The builder's player changes, yet the copy stays: it is made once and reused while it
    // exists.
    writeBytes(builder + QStringLiteral("/data/mplayer.exe"), "second media player");
    ASSERT_TRUE(runUntilStarted(project));
    EXPECT_EQ(readBytes(copied), "first media player");
    ASSERT_TRUE(stopUntilFinished());
    // Three runs end in three finished signals, and no running image remains.
    EXPECT_EQ(m_seen.finished, 3);
    EXPECT_TRUE(QDir(Folders::tempFolder()).entryList({QStringLiteral("*_tp.exe")}).isEmpty());
}

TEST(RunningImagePath, IsARandomNumberBelowTenMillionInTheTemporaryFolder)
{
    for (int i = 0; i < 50; ++i) {
        // Fifty samples, since each name is random.
        const QString path = RunController::newRunningImagePath();
        ASSERT_TRUE(path.startsWith(Folders::tempFolder()));
        const QString name = path.mid(Folders::tempFolder().size());
        ASSERT_TRUE(name.endsWith(QLatin1String("_tp.exe")));
        bool isNumber = false;
        // chopped(7) drops _tp.exe, leaving only the number.
        const int number = name.chopped(7).toInt(&isNumber);
        EXPECT_TRUE(isNumber) << name.toStdString();
        EXPECT_GE(number, 0);
        EXPECT_LT(number, 10000000);
    }
}
