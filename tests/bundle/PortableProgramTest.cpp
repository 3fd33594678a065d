// Portable programs, built by the real builder and started as a receiving user would: inside a
// sandbox that holds only the host libraries a desktop has, and outside it for the cache.

#include "../support/ToneWave.h"
#include "bundle/HostLibraries.h"
#include "database/DataRequests.h"
#include "database/WizardResult.h"
#include "model/GlobalValuesU.h"
#include "model/ItemU.h"
#include "model/KivoProjectU.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace kivo;

// The builder's command-line tool, run with "build" to make every program the tests start.
const QString kKivo = QStringLiteral(KIVO_OUT_DIR "/kivo");
// The example project that most tests build, some after editing its text.
const QString kGreeter = QStringLiteral(KIVO_SOURCE_DIR "/docs/examples/greeter.kivo");
const QString kSampleDatabase = QStringLiteral(KIVO_OUT_DIR "/data/sample.mdb");
// The only library folder the sandbox creates; the host libraries found under it are bound in one
// by one.
const QString kHostLibraryFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu");
// Upper bound in milliseconds for each wait on a process, window, file or server below.
constexpr int kWaitMs = 30000;

QString readAll(const QString& path)
{
    QFile file(path);
    // Gives an empty text when the file cannot be opened, so a missing file and an empty one look
    // the same to callers.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file was opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What runToEnd saw of a process; finished is false when the wait ran out and the process had to
// be killed.
struct ProcessRun
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

ProcessRun runToEnd(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessRun run;
    // Waits at most kWaitMs; a process that overruns is killed and reaped, after which its exit
    // code and output are still read.
    run.finished = process.waitForFinished(kWaitMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A private X server for the programs' windows.
class PrivateDisplay
{
public:
    // Ends the X server with SIGTERM and kills it if it has not ended within 5 seconds.
    ~PrivateDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    bool start()
    {
        // Tries up to 10 display numbers, each drawn from 200 to 899; a number whose lock file
        // exists is already taken and is skipped.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int number = 200 + int(QRandomGenerator::global()->bounded(700));
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            // -nolisten tcp keeps the server to its local socket, and -noreset keeps it up when
            // its last client leaves.
            m_server.start(QStringLiteral("Xvfb"),
                           {QLatin1Char(':') + QString::number(number), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-noreset")});
            m_socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            QElapsedTimer waited;
            waited.start();
            // waitForFinished(50) serves as a 50 ms sleep that ends early when the server dies;
            // the loop waits up to 10 seconds for the socket file.
            while (!QFile::exists(m_socket) && waited.elapsed() < 10000 &&
                   m_server.state() != QProcess::NotRunning)
                m_server.waitForFinished(50);
            // The socket file marks the server as ready; the name takes the ":N" form that DISPLAY
            // uses, such as ":417" for number 417.
            if (QFile::exists(m_socket)) {
                m_name = QLatin1Char(':') + QString::number(number);
                return true;
            }
            // A server that never made its socket is killed and reaped before the next number is
            // tried.
            m_server.kill();
            m_server.waitForFinished();
        }
        return false;
    }

    const QString& name() const { return m_name; }
    const QString& socket() const { return m_socket; }

private:
    QProcess m_server;
    QString m_name;
    QString m_socket;
};

class PortableProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Each tool must be on PATH; the failed ASSERT stops the suite's setup when one is
        // missing.
        for (const char* tool : {"bwrap", "Xvfb", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is needed (make deps installs it)";
        // Both objects exist before the display starts, so TearDownTestSuite can delete them even
        // when the start fails.
        s_display = new PrivateDisplay;
        s_sandboxCache = new QTemporaryDir;
        ASSERT_TRUE(s_sandboxCache->isValid());
        ASSERT_TRUE(s_display->start()) << "Xvfb did not start";
    }

    static void TearDownTestSuite()
    {
        delete s_display;
        delete s_sandboxCache;
        s_sandboxCache = nullptr;
        s_display = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cache = m_dir.filePath(QStringLiteral("cache"));
    }

    QProcessEnvironment baseEnvironment() const
    {
        // The system environment plus a cache and a data folder inside the test's own folder, so
        // each test starts with an empty cache; the damaged-program test removes
        // KIVO_RUNTIME_NO_DIALOG again to get its message box.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        return environment;
    }

    // Builds the project (a file, or a document text written first) with `kivo build`.
    QString build(const QString& project, const QString& name, bool small = false)
    {
        const QString output = m_dir.filePath(name);
        QStringList arguments{QStringLiteral("build"), project, QStringLiteral("-o"), output};
        if (small)
            arguments << QStringLiteral("--small");
        // A failed build is reported but does not stop the test; the path is returned either way
        // with ".exe" added, so "greeter" gives "greeter.exe".
        const ProcessRun run = runToEnd(kKivo, arguments, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return output + QStringLiteral(".exe");
    }

    QString projectWithButtonStep(const QString& name, int actionId, const QString& param1,
                                  const QString& source = {})
    {
        QString document = readAll(kGreeter);
        // Each replace edits the greeter's button step: its ActionID, its Param1 and its
        // SourceCode; a text that is not found leaves the document as it was.
        document.replace(QStringLiteral("<ActionID>0</ActionID>"),
                         QStringLiteral("<ActionID>%1</ActionID>").arg(actionId));
        document.replace(QStringLiteral("<Param1>Hello, [[MainWindow.NameField]]!</Param1>"),
                         QStringLiteral("<Param1>%1</Param1>").arg(param1));
        document.replace(QStringLiteral("<SourceCode></SourceCode>"),
                         QStringLiteral("<SourceCode>%1</SourceCode>").arg(source));
        const QString path = m_dir.filePath(name + QStringLiteral(".kivo"));
        EXPECT_TRUE(writeAll(path, document.toUtf8()));
        return path;
    }

    // Starts a program that shows its window and ends right after describing it.
    ProcessRun startAndEnd(const QString& program, QProcessEnvironment environment)
    {
        // No display is used: the offscreen platform is chosen and DISPLAY removed, and the
        // program writes dump.json and ends.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"),
                           m_dir.filePath(QStringLiteral("dump.json")));
        environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
        return runToEnd(program, {}, environment);
    }

    QString cacheEntry() const
    {
        // Cache entries are the folders under XDG_CACHE_HOME/kivo/programs.
        const QDir root(m_cache + QStringLiteral("/kivo/programs"));
        const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Empty when there is no entry or more than one, so one test checks for nothing unpacked
        // and another finds the single entry.
        return entries.size() == 1 ? root.filePath(entries.first()) : QString();
    }

    // The bwrap arguments of a root that holds the host libraries of the list and nothing else
    // of the system's libraries, the X socket, fonts and the test's folder.
    QStringList sandbox() const
    {
        // The sandbox starts with no environment, its own process ids, /proc, /dev, an empty /tmp,
        // the library folder and /lib as a link to usr/lib.
        QStringList arguments{QStringLiteral("--die-with-parent"),
                              QStringLiteral("--unshare-pid"),
                              QStringLiteral("--clearenv"),
                              QStringLiteral("--proc"),
                              QStringLiteral("/proc"),
                              QStringLiteral("--dev"),
                              QStringLiteral("/dev"),
                              QStringLiteral("--tmpfs"),
                              QStringLiteral("/tmp"),
                              QStringLiteral("--dir"),
                              kHostLibraryFolder,
                              QStringLiteral("--symlink"),
                              QStringLiteral("usr/lib"),
                              QStringLiteral("/lib")};
        // The sound server's client keeps its private part in a folder of its own.
        QDirIterator libraries(kHostLibraryFolder, QDir::Files | QDir::System,
                               QDirIterator::Subdirectories);
        // Walks every file under the host library folder, subfolders included; only names that
        // isHostLibrary accepts are bound.
        while (libraries.hasNext()) {
            const QFileInfo library(libraries.next());
            if (!kivo::bundle::isHostLibrary(library.fileName().toStdString()))
                continue;
            // The real file is bound at the path where it was found, so a library name that is a
            // symlink becomes a readable file inside the sandbox.
            arguments << QStringLiteral("--ro-bind") << library.canonicalFilePath()
                      << library.absoluteFilePath();
        }
        // The dynamic loader must be present for any program to start at all.
        arguments << QStringLiteral("--ro-bind") << QStringLiteral("/lib64/ld-linux-x86-64.so.2")
                  << QStringLiteral("/lib64/ld-linux-x86-64.so.2");
        // What every desktop has besides its libraries: fonts, keyboard maps, the display.
        for (const char* shared : {"/etc/fonts", "/usr/share/fonts", "/usr/share/X11/xkb"}) {
            // Fonts and keyboard maps are bound only where the host has them.
            if (QFileInfo::exists(QString::fromLatin1(shared)))
                arguments << QStringLiteral("--ro-bind") << QString::fromLatin1(shared)
                          << QString::fromLatin1(shared);
        }
        // The X socket is read-only; the test folder and the shared cache are bound writable at
        // their own paths, so a path means the same inside and outside.
        arguments << QStringLiteral("--ro-bind") << s_display->socket() << s_display->socket();
        arguments << QStringLiteral("--bind") << m_dir.path() << m_dir.path();
        arguments << QStringLiteral("--bind") << s_sandboxCache->path() << s_sandboxCache->path();
        // These variables are all the sandboxed program sees: the private display, HOME in the
        // test folder, the shared cache, no dialog, the X platform and a UTF-8 locale.
        for (const auto& [name, value] : {std::pair{"DISPLAY", s_display->name()},
                                          {"HOME", m_dir.path()},
                                          {"XDG_CACHE_HOME", s_sandboxCache->path()},
                                          {"KIVO_RUNTIME_NO_DIALOG", QStringLiteral("1")},
                                          {"QT_QPA_PLATFORM", QStringLiteral("xcb")},
                                          {"LANG", QStringLiteral("C.UTF-8")}})
            arguments << QStringLiteral("--setenv") << QString::fromLatin1(name) << value;
        return arguments;
    }

    // The title is anchored with ^ and $, so only a window whose whole title matches is found; the
    // first id printed is returned, or an empty text when none is.
    QString windowOf(const QString& title) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), s_display->name());
        const ProcessRun run =
            runToEnd(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
                     environment);
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    }

    void xdotool(const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), s_display->name());
        const ProcessRun run = runToEnd(QStringLiteral("xdotool"), arguments, environment);
        // A failing xdotool call is reported without stopping the test.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    // Starts the program (in the sandbox when asked), waits for the greeter's window, types a
    // name and clicks its button; gives what the program printed.
    // With a trace file, the click is done once the trace names a step.
    QString greetThroughWindow(QProcess& program, const QString& name,
                               const QString& traceFile = {},
                               const std::function<bool()>& finished = {})
    {
        QString window;
        QElapsedTimer waited;
        waited.start();
        // Looks for the Greeter window about every 100 ms; waitForFinished returns at once when
        // the program ends, which also ends the loop.
        while (window.isEmpty() && waited.elapsed() < kWaitMs &&
               program.state() != QProcess::NotRunning) {
            program.waitForFinished(100);
            window = windowOf(QStringLiteral("Greeter"));
        }
        // The program's error output goes into the returned text, so a test's failure message
        // shows why the window never came.
        if (window.isEmpty())
            return QStringLiteral("no window: ") +
                   QString::fromLocal8Bit(program.readAllStandardError());
        // Clicks relative to the window: the first, at 60,58, comes before the typing; the second,
        // at 69,96, comes after it on the button the comment above names.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QStringLiteral("60"), QStringLiteral("58"), QStringLiteral("click"),
                 QStringLiteral("1")});
        if (!name.isEmpty())
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), name});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QStringLiteral("69"), QStringLiteral("96"), QStringLiteral("click"),
                 QStringLiteral("1")});
        QString out;
        waited.restart();
        // The end the wait looks for: the caller's test when one is given, else a non-empty trace
        // file, else a complete line of output.
        const auto done = [&] {
            if (finished)
                return finished();
            return traceFile.isEmpty() ? out.contains(QLatin1Char('\n'))
                                       : QFileInfo(traceFile).size() > 0;
        };
        // Output is gathered in steps of up to 100 ms until done holds, the time runs out or the
        // program ends.
        while (!done() && waited.elapsed() < kWaitMs && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(100);
            out += QString::fromLocal8Bit(program.readAllStandardOutput());
        }
        // As the system ends a program at shutdown: the start part hands it on to the runtime.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
        // Trimmed, so a printed "message: Hello, Ann!" and its newline compare equal to the text
        // alone.
        return out.trimmed();
    }

    static PrivateDisplay* s_display;
    // The programs in the sandbox share one cache, as a user's programs do: each kind of
    // program is unpacked once for the whole suite.
    static QTemporaryDir* s_sandboxCache;
    QTemporaryDir m_dir;
    QString m_cache;
};

// Suite-wide objects, made in SetUpTestSuite and deleted in TearDownTestSuite.
PrivateDisplay* PortableProgramTest::s_display = nullptr;
QTemporaryDir* PortableProgramTest::s_sandboxCache = nullptr;

TEST_F(PortableProgramTest, GreeterRunsInABareSystemWhereTheSmallProgramCannot)
{
    const QString portable = build(kGreeter, QStringLiteral("greeter"));
    const QString small = build(kGreeter, QStringLiteral("greeter-small"), true);

    // The sandbox really lacks Qt: the small program cannot even load.
    const ProcessRun smallRun = runToEnd(QStringLiteral("bwrap"), sandbox() << small, {});
    // Inside the sandbox the small program's loader fails, and its error must name libQt6.
    EXPECT_NE(smallRun.exitCode, 0);
    EXPECT_TRUE(smallRun.err.contains(QStringLiteral("libQt6"))) << smallRun.err.toStdString();

    QProcess program;
    program.start(QStringLiteral("bwrap"), sandbox() << portable);
    // The portable build prints the greeting for the typed name Ann.
    EXPECT_EQ(greetThroughWindow(program, QStringLiteral("Ann")),
              QStringLiteral("message: Hello, Ann!"));
}

// The shared libraries a running process has mapped, by file name.
QStringList mappedLibraries(qint64 pid)
{
    // Each line of /proc/<pid>/maps names a mapped file after its first '/'; anonymous mappings
    // have no '/' and are skipped.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The name runs from the first '/' to the end of the line, so
        // ".../x86_64-linux-gnu/libc.so.6" gives "libc.so.6".
        const QString name =
            QFileInfo(QString::fromLocal8Bit(line.mid(line.indexOf('/')))).fileName();
        // Names holding ".so" are kept once each, in the order first met.
        if (line.contains('/') && name.contains(QStringLiteral(".so")) && !names.contains(name))
            names << name;
    }
    return names;
}

// A program without web pages or Flash movies shown on a real display does not load the
// OpenGL drivers (which, through the software renderer, bring a compiler library of their own
// and double what the program holds); a program with a Web Browser still shows its page (see
// AWebBrowserShowsAPageInABareSystem).
TEST_F(PortableProgramTest, APlainProgramLoadsNoOpenGlDriver)
{
    // Built small and run outside the sandbox on the private display with the X platform.
    const QString small = build(kGreeter, QStringLiteral("greeter-plain"), true);
    QProcessEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), s_display->name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(small, QStringList());
    QElapsedTimer waited;
    waited.start();
    while (windowOf(QStringLiteral("Greeter")).isEmpty() && waited.elapsed() < kWaitMs &&
           program.state() != QProcess::NotRunning)
        program.waitForFinished(100);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    // What the program loads behind its first window has loaded.
    program.waitForFinished(500);
    const QStringList libraries = mappedLibraries(program.processId());
    program.terminate();
    program.waitForFinished(10000);
    // The program's own libraries were seen at all.
    ASSERT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const QString& name) {
        return name.startsWith(QStringLiteral("libQt6Widgets.so"));
    })) << libraries.join(u' ').toStdString();
    for (const QString& library : libraries) {
        // Any library name holding one of these parts fails the test and is named in the message.
        for (const char* driver : {"_dri.so", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libgbm"})
            EXPECT_FALSE(library.contains(QLatin1String(driver))) << library.toStdString();
    }
}

TEST_F(PortableProgramTest, ScriptStepRunsInABareSystem)
{
    // The button step runs the given script; the expected "42" shows the sum 6 * 7 was computed
    // inside the sandbox.
    const QString project =
        projectWithButtonStep(QStringLiteral("script"), 6143052, QString(),
                              QStringLiteral("ShowMessage('script says ' + IntToStr(6 * 7));"));
    const QString portable = build(project, QStringLiteral("script"));
    QProcess program;
    program.start(QStringLiteral("bwrap"), sandbox() << portable);
    EXPECT_EQ(greetThroughWindow(program, QStringLiteral("x")),
              QStringLiteral("message: script says 42"));
}

using testsupport::wavTone;

// The greeter with its question turned into a position bar and its name field into a Media
// Player that plays the file at once; the button shows where the bar stands.
QString mediaProject(const QString& folder, const QString& sound)
{
    // Each replace needs its exact text in the greeter; the AutoPlay tag is searched only after
    // the player's name, so the first one after it is the one changed.
    QString document = readAll(kGreeter);
    document.replace(
        QStringLiteral("<Type>3</Type><Caption>What is your name?</Caption><Hint>"
                       "</Hint><Location></Location><Name>Question</Name>"),
        QStringLiteral("<Type>20</Type><Caption>Player</Caption><Hint></Hint>"
                       "<Location>Play Back Progress</Location><Name>Position</Name>"));
    document.replace(QStringLiteral("<Type>10</Type><Caption></Caption><Hint></Hint><Location>"
                                    "</Location><Name>NameField</Name>"),
                     QStringLiteral("<Type>16</Type><Caption>1</Caption><Hint></Hint><Location>"
                                    "%1</Location><Name>Player</Name>")
                         .arg(sound));
    const qsizetype player = document.indexOf(QStringLiteral("<Name>Player</Name>"));
    const QString noAutoPlay = QStringLiteral("<AutoPlay>0</AutoPlay>");
    const qsizetype autoPlay = document.indexOf(noAutoPlay, player);
    // When the player or its AutoPlay tag is missing an empty path is returned, which the caller
    // asserts against.
    if (player < 0 || autoPlay < 0)
        return {};
    document.replace(autoPlay, noAutoPlay.size(), QStringLiteral("<AutoPlay>1</AutoPlay>"));
    // The button step now shows the position bar's value as "at N".
    document.replace(QStringLiteral("<Param1>Hello, [[MainWindow.NameField]]!</Param1>"),
                     QStringLiteral("<Param1>at [[MainWindow.Position]]</Param1>"));
    // Written as media.kivo in the given folder; empty when the write fails.
    const QString path = QDir(folder).filePath(QStringLiteral("media.kivo"));
    return writeAll(path, document.toUtf8()) ? path : QString();
}

// The highest position the program reported when its button was clicked, until it was past
// the start; -1 when the window never came.
int playedPosition(QProcess& program, const std::function<QString(const QString&)>& windowOf,
                   const std::function<void(const QStringList&)>& xdotool)
{
    QElapsedTimer waited;
    waited.start();
    QString window;
    while (window.isEmpty() && waited.elapsed() < kWaitMs &&
           program.state() != QProcess::NotRunning) {
        program.waitForFinished(100);
        window = windowOf(QStringLiteral("Greeter"));
    }
    if (window.isEmpty())
        return -1;
    // 0 means no position past the start has been seen; the loop keeps clicking until a report is
    // above 0.
    int highest = 0;
    QString out;
    waited.restart();
    while (highest == 0 && waited.elapsed() < kWaitMs && program.state() != QProcess::NotRunning) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QStringLiteral("69"), QStringLiteral("96"), QStringLiteral("click"),
                 QStringLiteral("1")});
        // Each round clicks the button and waits up to 300 ms for output, which is added to all
        // read so far.
        program.waitForReadyRead(300);
        out += QString::fromLocal8Bit(program.readAllStandardOutput());
        // Static so the pattern is compiled once; every match in the whole output counts, so
        // "message: at 0" then "message: at 350" gives 350.
        static const QRegularExpression position(QStringLiteral("message: at (\\d+)"));
        for (auto match = position.globalMatch(out); match.hasNext();)
            highest = std::max(highest, match.next().captured(1).toInt());
    }
    return highest;
}

// The Media Player plays through the GStreamer that travels with the program: on a system
// without any, the position of the sound moves on.
TEST_F(PortableProgramTest, AMediaPlayerPlaysASoundInABareSystem)
{
    const QString sound = m_dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeAll(sound, wavTone(4000)));
    const QString project = mediaProject(m_dir.path(), sound);
    ASSERT_FALSE(project.isEmpty());
    const QString portable = build(project, QStringLiteral("media"));

    QProcess program;
    program.start(QStringLiteral("bwrap"), sandbox() << portable);
    // The lambdas let this free function use the fixture's display helpers.
    const int position = playedPosition(
        program, [this](const QString& title) { return windowOf(title); },
        [this](const QStringList& arguments) { xdotool(arguments); });
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    // A position above 0 shows the sound moved on; -1 means the window never came.
    EXPECT_GT(position, 0) << program.readAllStandardError().toStdString();
}

QStringList rowsOf(const QString& file)
{
    // A missing file gives no rows, and SQLite is not asked to open it, which would create an
    // empty database there.
    QStringList rows;
    if (!QFileInfo::exists(file))
        return rows;
    {
        // The inner block ends the QSqlDatabase handle before removeDatabase, as Qt needs for the
        // connection to be removed without one still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT text FROM notes ORDER BY rowid"), db);
            while (query.next())
                rows << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return rows;
}

// The database the designer chose travels inside the program: the first start copies it into
// the user's data folder, the program's steps change that copy, and later starts keep it.
TEST_F(PortableProgramTest, ADatabaseProgramUsesItsOwnCopyInABareSystem)
{
    // The database is made in a builder-data folder that is deleted once the program is built.
    const QString original = m_dir.filePath(QStringLiteral("builder-data/notes.mdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(original).absolutePath()));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(original);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")).isActive());
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO notes VALUES ('sample')")).isActive());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    // The button step gets the database path in Param13 and an INSERT in Param9; each click then
    // adds an "added" row.
    QString project = projectWithButtonStep(QStringLiteral("notes"), 29, QString());
    QString document = readAll(project);
    document.replace(QStringLiteral("<Param13></Param13>"),
                     QStringLiteral("<Param13>%1</Param13>").arg(original));
    document.replace(QStringLiteral("<Param9></Param9>"),
                     QStringLiteral("<Param9>INSERT INTO notes VALUES ('added')</Param9>"));
    ASSERT_TRUE(writeAll(project, document.toUtf8()));
    const QString portable = build(project, QStringLiteral("notes"));
    // The user's machine has no such folder.
    ASSERT_TRUE(QDir(QFileInfo(original).absolutePath()).removeRecursively());

    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString copy = data + QStringLiteral("/kivo/notes/notes.mdb");
    for (int start = 1; start <= 2; ++start) {
        QProcess program;
        // XDG_DATA_HOME is set after the sandbox's own variables and points into the bound test
        // folder.
        program.start(QStringLiteral("bwrap"), sandbox() << QStringLiteral("--setenv")
                                                         << QStringLiteral("XDG_DATA_HOME") << data
                                                         << portable);
        // The wait ends when the copy holds 1 + start rows: 2 after the first start (sample,
        // added), 3 after the second.
        greetThroughWindow(program, QString(), {},
                           [&] { return rowsOf(copy).size() == 1 + start; });
    }
    // The second start kept the first start's copy, so "added" follows "sample" twice.
    EXPECT_EQ(rowsOf(copy), (QStringList{QStringLiteral("sample"), QStringLiteral("added"),
                                         QStringLiteral("added")}));
}

// A text file that a step reads, chosen beside the project on the builder's computer, travels
// too: on a computer without it the step reads the user's copy.
TEST_F(PortableProgramTest, AFileAStepReadsTravelsWithTheProgram)
{
    const QString original = m_dir.filePath(QStringLiteral("builder-files/greeting.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(original).absolutePath()));
    ASSERT_TRUE(writeAll(original, "Hello from the file"));
    QString project = projectWithButtonStep(QStringLiteral("reader"), 0, QString());
    QString document = readAll(project);
    // The message is read from the file.
    document.replace(QStringLiteral("<Param2>0</Param2>"), QStringLiteral("<Param2>2</Param2>"));
    document.replace(QStringLiteral("<Param3></Param3>"),
                     QStringLiteral("<Param3>%1</Param3>").arg(original));
    ASSERT_TRUE(writeAll(project, document.toUtf8()));
    const QString portable = build(project, QStringLiteral("reader"));
    ASSERT_TRUE(QDir(QFileInfo(original).absolutePath()).removeRecursively());

    const QString data = m_dir.filePath(QStringLiteral("data"));
    QProcess program;
    program.start(QStringLiteral("bwrap"), sandbox() << QStringLiteral("--setenv")
                                                     << QStringLiteral("XDG_DATA_HOME") << data
                                                     << portable);
    EXPECT_EQ(greetThroughWindow(program, QString()),
              QStringLiteral("message: Hello from the file"));
    // The file was copied into the user's data folder under the program's name.
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/kivo/reader/greeting.txt")));
}

// Where an item of a window is clicked: its middle; inside a panel other than the window's
// own, the panel's position counts too.
QPoint middleOf(const TWindow& window, const QString& name)
{
    for (const TItem& item : window.ArrItems) {
        if (item.Name != name)
            continue;
        // An item at 10,20 of 80 by 30 gives 50,35; inside a panel at 100,200 it gives 150,235.
        // Only the direct parent is added.
        QPoint middle(item.X + item.Width / 2, item.Y + item.Height / 2);
        // Items whose parent is Panel10 keep their own position; any other parent's position is
        // added.
        if (item.ParentName != QLatin1String("Panel10")) {
            for (const TItem& panel : window.ArrItems) {
                if (panel.Name == item.ParentName)
                    middle += QPoint(panel.X, panel.Y);
            }
        }
        return middle;
    }
    // A missing item fails the test but returns 0,0, so the caller goes on.
    ADD_FAILURE() << "no item " << name.toStdString() << " on " << window.Name.toStdString();
    return {};
}

QString buttonNamed(const TWindow& window, const QString& caption)
{
    for (const TItem& item : window.ArrItems) {
        // Matches by item type and caption and gives the name, since clicks find items by name.
        if (item.ItemType == kItemButton && item.Caption == caption)
            return item.Name;
    }
    ADD_FAILURE() << "no button " << caption.toStdString() << " on " << window.Name.toStdString();
    return {};
}

int countOf(const QString& file, const QString& table)
{
    // -1 when the file is missing or cannot be opened, or when the query gives no row.
    int count = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(file);
        if (QFileInfo::exists(file) && db.open()) {
            // The table text is put into the query as it stands, so a caller can pass "users WHERE
            // name = 'ann'" to count matching rows.
            QSqlQuery query(QStringLiteral("SELECT count(*) FROM %1").arg(table), db);
            if (query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

// The sample application of the database wizard, as a person gives it away: built portable,
// its database only inside the program. On a bare system a new user registers, signs in and
// adds a record, which lands in the user's own copy of the sample records.
TEST_F(PortableProgramTest, TheWizardsApplicationRegistersSignsInAndAddsARecordInABareSystem)
{
    const QString original = m_dir.filePath(QStringLiteral("builder-data/sampledb.mdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(original).absolutePath()));
    QString why;
    // Copies the sample database to the builder's place; on failure why holds the cause.
    ASSERT_TRUE(copySampleDatabase(kSampleDatabase, original, &why)) << why.toStdString();
    TProject project;
    TDesignerState state;
    TDataContext context{project, state};
    // FinishWizard fills project with what the wizard makes for that database, from default
    // answers.
    FinishWizard(context, TWizardAnswers(), original);
    const QString document = m_dir.filePath(QStringLiteral("shop.kivo"));
    {
        QFile out(document);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Written as a document so the command-line build can read it.
        KivoProject::writeDocument(project, out);
    }
    // The account type is taken at index 1 of the user types and the record table at index 0 of
    // the entities the wizard made.
    const TUserType& account = project.ArrUserTypes.at(1);
    const TEntity& table = project.ArrEntities.at(0);
    // The number of sample rows before the program runs; the program must add exactly one.
    const int samples = countOf(original, table.Name);
    ASSERT_GT(samples, 0);
    const QString portable = build(document, QStringLiteral("shop"));
    // After the build the builder's database is gone, so the program can use only the copy it
    // carries.
    ASSERT_TRUE(QDir(QFileInfo(original).absolutePath()).removeRecursively());

    const QString trace = m_dir.filePath(QStringLiteral("shop.trace"));
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QProcess program;
    // The trace records the program's steps; its text is printed when an expected window does not
    // come.
    program.start(QStringLiteral("bwrap"),
                  sandbox() << QStringLiteral("--setenv") << QStringLiteral("XDG_DATA_HOME") << data
                            << QStringLiteral("--setenv") << QStringLiteral("KIVO_RUNTIME_TRACE")
                            << trace << portable);
    // Waits up to kWaitMs for the window at that index, found by its title; empty when it never
    // shows.
    const auto window = [&](int index) {
        QString id;
        QElapsedTimer waited;
        waited.start();
        while (id.isEmpty() && waited.elapsed() < kWaitMs &&
               program.state() != QProcess::NotRunning) {
            id = windowOf(project.ArrWindows.at(size_t(index)).Title);
            if (id.isEmpty())
                program.waitForFinished(100);
        }
        return id;
    };
    // Clicks the middle of a named item, in coordinates relative to that window.
    const auto click = [&](int index, const QString& item) {
        const QString id = window(index);
        const QPoint at = middleOf(project.ArrWindows.at(size_t(index)), item);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    };
    // The click focuses the field, ctrl+a selects what it holds, and the typing replaces it.
    const auto type = [&](int index, const QString& item, const QString& text) {
        click(index, item);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
    };
    ASSERT_FALSE(window(0).isEmpty()) << program.readAllStandardError().toStdString();

    // Register.
    click(0, account.Name + QStringLiteral("_reg"));
    ASSERT_FALSE(window(account.SUFIndex).isEmpty());
    // Every field of the sign-up window is filled: the password field with "secret", all others
    // with "ann".
    for (const TField& field : account.ArrFields)
        type(account.SUFIndex, field.Name + QStringLiteral("_db"),
             field.Name == account.PasswordField ? QStringLiteral("secret")
                                                 : QStringLiteral("ann"));
    click(account.SUFIndex,
          buttonNamed(project.ArrWindows.at(size_t(account.SUFIndex)), QStringLiteral("Sign Up")));
    // Sign in.
    QElapsedTimer waited;
    waited.start();
    // The sign-up window closing marks the registration as done; its title is checked every 50 ms.
    while (!windowOf(project.ArrWindows.at(size_t(account.SUFIndex)).Title).isEmpty() &&
           waited.elapsed() < kWaitMs)
        QThread::msleep(50);
    // Signing in happens on window 0, in fields named username_db and password_db.
    type(0, QStringLiteral("username_db"), QStringLiteral("ann"));
    type(0, QStringLiteral("password_db"), QStringLiteral("secret"));
    click(0, buttonNamed(project.ArrWindows.at(0), QStringLiteral("Login")));
    ASSERT_FALSE(window(account.OFIndex).isEmpty()) << readAll(trace).toStdString();
    // Add a record.
    click(account.OFIndex, table.Name + QStringLiteral("_ds"));
    ASSERT_FALSE(window(table.NRFIndex).isEmpty()) << readAll(trace).toStdString();
    // The first field gets a text and the second a number, both typed as text.
    type(table.NRFIndex, table.ArrFields.at(0).Name + QStringLiteral("_db"),
         QStringLiteral("Given away"));
    type(table.NRFIndex, table.ArrFields.at(1).Name + QStringLiteral("_db"), QStringLiteral("7"));
    click(table.NRFIndex,
          buttonNamed(project.ArrWindows.at(size_t(table.NRFIndex)), QStringLiteral("Save")));

    const QString copy = data + QStringLiteral("/kivo/shop/sampledb.mdb");
    waited.restart();
    // The row count is checked every 50 ms until it reaches samples + 1.
    while (countOf(copy, table.Name) != samples + 1 && waited.elapsed() < kWaitMs)
        QThread::msleep(50);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    EXPECT_EQ(countOf(copy, table.Name), samples + 1) << readAll(trace).toStdString();
    // Counts the sample user type's rows whose username field is 'ann': exactly one account was
    // registered.
    EXPECT_EQ(
        countOf(copy, QStringLiteral("%1 WHERE %2 = 'ann'")
                          .arg(QString::fromLatin1(kSampleUserTypeName), account.UsernameField)),
        1);
}

// A page server on 127.0.0.1 whose page, once a browser shows it and runs its script, asks
// for a second address carrying the page's title.
class PageServer
{
public:
    PageServer()
    {
        // The page's script asks for /seen with the title, which only a browser that runs scripts
        // will do.
        m_server.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Portable page</title></head><body>"
                                 "<p>Shown by the program.</p><script>"
                                 "fetch('/seen?title=' + encodeURIComponent(document.title));"
                                 "</script></body></html>",
                                 "text/html");
        });
        // The handler runs on the server's thread, so the title is stored under the mutex that
        // seenTitle also takes.
        m_server.Get("/seen", [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(m_mutex);
                m_seenTitle = request.get_param_value("title");
            }
            response.set_content("ok", "text/plain");
        });
        // Binds a free loopback port before listening starts, so url() is right as soon as the
        // constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listening thread, so a browser that connects at once is served.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~PageServer()
    {
        // stop ends listen_after_bind, which lets the thread be joined.
        m_server.stop();
        m_thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    std::string seenTitle()
    {
        const std::lock_guard lock(m_mutex);
        return m_seenTitle;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_seenTitle;
    int m_port = 0;
};

// The web engine travels with a program that has a Web Browser: on a bare system the item shows
// the page, whose script runs and reports the page's title back.
TEST_F(PortableProgramTest, AWebBrowserShowsAPageInABareSystem)
{
    PageServer server;
    QString document = readAll(kGreeter);
    // The name field becomes the browser item, pointed at the server's page.
    document.replace(QStringLiteral("<Type>10</Type><Caption></Caption><Hint></Hint><Location>"
                                    "</Location><Name>NameField</Name>"),
                     QStringLiteral("<Type>14</Type><Caption></Caption><Hint></Hint><Location>"
                                    "%1</Location><Name>Browser</Name>")
                         .arg(server.url()));
    const QString project = m_dir.filePath(QStringLiteral("web.kivo"));
    ASSERT_TRUE(writeAll(project, document.toUtf8()));
    const QString portable = build(project, QStringLiteral("web"));

    QProcess program;
    // Merged channels let readAll below gather both outputs for the failure message.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("bwrap"), sandbox() << portable);
    QElapsedTimer waited;
    waited.start();
    // Waits until the page's script has reported a title.
    while (server.seenTitle().empty() && waited.elapsed() < kWaitMs &&
           program.state() != QProcess::NotRunning)
        program.waitForFinished(100);
    const std::string said = program.readAll().toStdString();
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    EXPECT_EQ(server.seenTitle(), "Portable page") << said;
}

TEST_F(PortableProgramTest, ALaunchedProgramGetsTheUsersOwnEnvironment)
{
    const QString child = m_dir.filePath(QStringLiteral("child.sh"));
    const QString seen = m_dir.filePath(QStringLiteral("child-env.txt"));
    // The child writes its whole environment to child-env.txt; the single quotes keep the path one
    // word for the shell.
    ASSERT_TRUE(writeAll(child, QStringLiteral("#!/bin/sh\nenv > '%1'\n").arg(seen).toUtf8()));
    QFile::setPermissions(child, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The button step is given the script's path in Param1.
    const QString portable = build(projectWithButtonStep(QStringLiteral("launcher"), 13, child),
                                   QStringLiteral("launcher"));

    QProcessEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), s_display->name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A value the user set, which the launched child must receive unchanged.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/users/own/libs"));
    // QT_PLUGIN_PATH is removed from the user's environment, so a QT_PLUGIN_PATH line in the
    // child's output did not come from the user.
    environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
    const QString trace = m_dir.filePath(QStringLiteral("trace.json"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), trace);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(portable);
    // With the trace given, the wait ends once the trace file holds content.
    greetThroughWindow(program, QString(), trace);
    QElapsedTimer waited;
    waited.start();
    // The child may still be writing after the program ends, so the test waits until its file is
    // not empty.
    while (!QFileInfo(seen).size() && waited.elapsed() < kWaitMs)
        QThread::msleep(20);
    const QStringList lines = readAll(seen).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("LD_LIBRARY_PATH=/users/own/libs")))
        << readAll(seen).toStdString();
    for (const QString& line : lines) {
        // No variable with these prefixes, nor QT_PLUGIN_PATH, may reach the child.
        EXPECT_FALSE(line.startsWith(QStringLiteral("KIVO_HOST_")) ||
                     line.startsWith(QStringLiteral("KIVO_PROGRAM_")) ||
                     line.startsWith(QStringLiteral("QT_PLUGIN_PATH")))
            << line.toStdString();
    }
}

TEST_F(PortableProgramTest, UnpacksOnceAndRepairsADamagedCacheEntry)
{
    const QString portable = build(kGreeter, QStringLiteral("greeter"));
    ProcessRun run = startAndEnd(portable, baseEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString entry = cacheEntry();
    ASSERT_FALSE(entry.isEmpty());
    // The entry must be unreadable by group and others.
    EXPECT_EQ(QFileInfo(entry).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QString runtime = entry + QStringLiteral("/PlainProgram.exe");
    // The runtime's modification time marks whether a later start wrote it again.
    const QDateTime unpacked = QFileInfo(runtime).lastModified();

    // A second start uses the entry as it is.
    run = startAndEnd(portable, baseEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(runtime).lastModified(), unpacked);

    // An entry cut short (a full disk, a crash while unpacking) is written again.
    QFile cut(runtime);
    // resize shortens the file to 1000 bytes without opening it.
    ASSERT_TRUE(cut.resize(1000));
    run = startAndEnd(portable, baseEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A third start writes the runtime again, so it is larger than 1000 bytes.
    EXPECT_GT(QFileInfo(cacheEntry() + QStringLiteral("/PlainProgram.exe")).size(), 1000);
}

TEST_F(PortableProgramTest, TwoStartsAtOnceBothRun)
{
    const QString portable = build(kGreeter, QStringLiteral("greeter"));
    QProcessEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
    QProcess first;
    QProcess second;
    // Each process gets its own dump file, so both dumps existing shows both ran.
    environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"),
                       m_dir.filePath(QStringLiteral("1.json")));
    first.setProcessEnvironment(environment);
    environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"),
                       m_dir.filePath(QStringLiteral("2.json")));
    second.setProcessEnvironment(environment);
    // Both start before either is waited on, so they meet the same empty cache at once.
    first.start(portable);
    second.start(portable);
    ASSERT_TRUE(first.waitForFinished(kWaitMs));
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("1.json"))));
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("2.json"))));
    // The two starts leave one shared entry.
    EXPECT_FALSE(cacheEntry().isEmpty());
}

QStringList unpackedIn(const QString& folder)
{
    // The names in the folder that start with kivo-program-; the tests expect none left.
    return QDir(folder).entryList({QStringLiteral("kivo-program-*")}, QDir::AllEntries);
}

TEST_F(PortableProgramTest, AnUnwritableCacheFallsBackToAPrivateFolder)
{
    const QString portable = build(kGreeter, QStringLiteral("greeter"));
    ASSERT_TRUE(QDir().mkpath(m_cache));
    // Read and search only: the program cannot make its entry there.
    QFile::setPermissions(m_cache, QFile::ReadOwner | QFile::ExeOwner);
    const QString scratch = m_dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    QProcessEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch);
    const ProcessRun run = startAndEnd(portable, environment);
    // Write is given back so the folder can be removed below.
    QFile::setPermissions(m_cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root may write anywhere; the fallback is what an ordinary user meets.
    if (getuid() != 0) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(cacheEntry().isEmpty());
        // The private folder goes with the program.
        EXPECT_EQ(unpackedIn(scratch), QStringList());
    }
    // A cache that is not a folder at all cannot be written by anyone.
    QDir(m_cache).removeRecursively();
    // A plain file stands where the cache folder should be.
    ASSERT_TRUE(writeAll(m_cache, "not a folder"));
    const ProcessRun blocked = startAndEnd(portable, environment);
    EXPECT_EQ(blocked.exitCode, 0) << blocked.err.toStdString();
    // Again nothing is left in the scratch folder.
    EXPECT_EQ(unpackedIn(scratch), QStringList());
}

TEST_F(PortableProgramTest, ACutShortOrAlteredProgramSaysSoAndEnds)
{
    const QString portable = build(kGreeter, QStringLiteral("greeter"));
    QFile file(portable);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Two damages: the first half alone, and one byte in the middle with some bits flipped by XOR
    // with 0x5a.
    const QByteArray cut = bytes.left(bytes.size() / 2);
    QByteArray altered = bytes;
    altered[bytes.size() / 2] = char(altered[bytes.size() / 2] ^ 0x5a);
    for (const QByteArray& damaged : {cut, altered}) {
        const QString path = m_dir.filePath(QStringLiteral("damaged.exe"));
        ASSERT_TRUE(writeAll(path, damaged));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Without a display the program can report only on its error output.
        const ProcessRun run = startAndEnd(path, baseEnvironment());
        EXPECT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        // The report is one line: no newline once trimmed.
        EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("cut short or was altered")))
            << run.err.toStdString();
        // A damaged program must leave nothing in the cache.
        EXPECT_TRUE(cacheEntry().isEmpty());
    }
}

// With a display, the user who started a damaged program sees why in a message box, made by the
// runtime of the program's own intact part, since a fresh desktop may have no dialog program.
TEST_F(PortableProgramTest, ADamagedProgramSaysSoInAMessageBox)
{
    const QString sound = m_dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeAll(sound, wavTone(500)));
    QByteArray bytes = readBytes(build(mediaProject(m_dir.path(), sound), QStringLiteral("media")));
    // The media part follows the runtime's: a byte of it altered.
    const qint64 mediaPart =
        QFileInfo(QStringLiteral(KIVO_OUT_DIR "/exe/PortableStart")).size() +
        QFileInfo(QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.bundle")).size();
    // The offset is the start part's size plus the runtime bundle's size; these eight bytes are
    // checked there before a byte 1000 past it is changed.
    ASSERT_EQ(bytes.mid(mediaPart, 8), QByteArray("KIVOBND1"));
    bytes[mediaPart + 1000] = char(bytes[mediaPart + 1000] ^ 0x5a);
    const QString damaged = m_dir.filePath(QStringLiteral("damaged-media.exe"));
    ASSERT_TRUE(writeAll(damaged, bytes));
    QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = baseEnvironment();
    // The runtime is allowed to show its message box.
    environment.remove(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"));
    environment.insert(QStringLiteral("DISPLAY"), s_display->name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(damaged);
    QString box;
    QElapsedTimer waited;
    waited.start();
    while (box.isEmpty() && waited.elapsed() < kWaitMs && program.state() != QProcess::NotRunning) {
        program.waitForFinished(100);
        // The box is found by a title that is the damaged program's file name.
        box = windowOf(QStringLiteral("damaged-media.exe"));
    }
    ASSERT_FALSE(box.isEmpty()) << program.readAllStandardError().toStdString();
    // Focus is set and waited for before Return closes the box.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_NE(program.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    EXPECT_TRUE(said.contains(QStringLiteral("cut short or was altered"))) << said.toStdString();
    // The same one-line report on error output as without a display.
    EXPECT_EQ(said.count(QLatin1Char('\n')), 0) << said.toStdString();
}

} // namespace

namespace {

// A failed build leaves the program saved before exactly as it was, and nothing at a new name.
TEST(ProgramBuildTest, AFailedBuildKeepsTheProgramThereAndLeavesNothingNew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString document = readAll(kGreeter);
    // 13 is the length of "<DefaultIcon>", so start is the icon text's first character; with the
    // tag missing start is 12 and end -1, and the assert fails.
    const qsizetype start = document.indexOf(QStringLiteral("<DefaultIcon>")) + 13;
    const qsizetype end = document.indexOf(QStringLiteral("</DefaultIcon>"));
    ASSERT_GT(end, start);
    // The icon text is swapped for one that the build must refuse.
    document.replace(start, end - start, QStringLiteral("bm90IGFuIGljb24="));
    const QString bad = dir.filePath(QStringLiteral("bad.kivo"));
    ASSERT_TRUE(writeAll(bad, document.toUtf8()));

    // Runs once for the portable form and once with --small.
    for (const QStringList& form : {QStringList{}, QStringList{QStringLiteral("--small")}}) {
        const QString out = dir.filePath(QStringLiteral("out"));
        const ProcessRun good = runToEnd(
            kKivo, QStringList{QStringLiteral("build"), kGreeter, QStringLiteral("-o"), out} + form,
            QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
        const QString program = out + QStringLiteral(".exe");
        // The good program's bytes, compared after the failed build over the same name.
        const QByteArray before = readBytes(program);

        const ProcessRun failed = runToEnd(
            kKivo, QStringList{QStringLiteral("build"), bad, QStringLiteral("-o"), out} + form,
            QProcessEnvironment::systemEnvironment());
        EXPECT_NE(failed.exitCode, 0);
        // The failed build must leave out.exe exactly as it was.
        EXPECT_EQ(readBytes(program), before);

        const ProcessRun fresh =
            runToEnd(kKivo,
                     QStringList{QStringLiteral("build"), bad, QStringLiteral("-o"),
                                 dir.filePath(QStringLiteral("new"))} +
                         form,
                     QProcessEnvironment::systemEnvironment());
        // The build to a new name fails too; the listing below includes hidden files to catch any
        // dotted scratch file, and entryList sorts by name, giving this order.
        EXPECT_NE(fresh.exitCode, 0);
        // Neither the program nor a scratch file of it is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("bad.kivo"), QStringLiteral("out.exe")}));
    }
}

} // namespace
