// Web Browser and Flash Player items of running programs: the real web engine from the web
// module, pages from a local HTTP server, and Flash movies made here and played by the Flash
// emulator. Programs without these items must never load the web engine.

#include "runtime/web/WebItems.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"
#include "runtime/web/WebModule.h"
#include "runtime/web/module/WebEnvironment.h"

#include "RuntimeTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <memory>
#include <thread>

namespace kivo {
namespace {

const QString kWindow = QStringLiteral("MainWindow");
const QString kBrowser = QStringLiteral("Browser");
const QString kFlash = QStringLiteral("Movie");
// The web engine's first start takes a few seconds on a busy machine.
constexpr int kEngineWaitMs = 60000;

TItem makeItem(int type, const QString& name, int x, int y, int width, int height)
{
    return runtimetest::placedItem(type, name, x, y, width, height);
}

TProject projectWith(const std::vector<TItem>& items)
{
    TProject project;
    project.Title = QStringLiteral("Web Test");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Width = 700;
    window.Height = 500;
    for (const TItem& item : items)
        window.ArrItems.push_back(item);
    return project;
}

// A click step as the Functions dialog stores it: the value in slot 1, the target item named.
TKivoAction clickStep(int actionId, const QString& value, const QString& target)
{
    TKivoAction step(findAction(actionId)->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    step.ParamsS.insert(QStringLiteral("Param1"), value);
    step.ParamsS.insert(QStringLiteral("Param5"), target);
    step.ParamsS.insert(QStringLiteral("Param9"), kWindow);
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
    return step;
}

// The smallest Flash movie that shows something: a header, the background colour, one frame.
QByteArray flashMovie(QColor colour, int width = 320, int height = 240)
{
    // The frame rectangle in twips, four signed 15-bit fields after a 5-bit size.
    const int bits = 15;
    const quint32 fields[] = {0, quint32(width * 20), 0, quint32(height * 20)};
    QByteArray rectangle;
    quint64 buffer = bits;
    int filled = 5;
    for (quint32 field : fields) {
        buffer = (buffer << bits) | field;
        filled += bits;
        while (filled >= 8) {
            rectangle.append(char((buffer >> (filled - 8)) & 0xff));
            filled -= 8;
        }
    }
    if (filled > 0)
        rectangle.append(char((buffer << (8 - filled)) & 0xff));

    QByteArray body = rectangle;
    const auto add16 = [&body](int value) {
        body.append(char(value & 0xff));
        body.append(char((value >> 8) & 0xff));
    };
    add16(24 << 8);      // 24 frames a second
    add16(1);            // one frame
    add16((9 << 6) | 3); // SetBackgroundColor
    body.append(char(colour.red()));
    body.append(char(colour.green()));
    body.append(char(colour.blue()));
    add16(1 << 6); // ShowFrame
    add16(0);      // End
    QByteArray movie("FWS");
    movie.append(char(10));
    const quint32 length = quint32(8 + body.size());
    for (int shift = 0; shift < 32; shift += 8)
        movie.append(char((length >> shift) & 0xff));
    return movie + body;
}

// A real HTTP server on 127.0.0.1 with two pages and one that never finishes.
class PageServer
{
public:
    PageServer()
    {
        addPage("/one", "First page");
        addPage("/two", "Second page");
        m_server.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/html", [this](size_t, httplib::DataSink& sink) {
                    sink.write("<html>", 6);
                    for (int i = 0; i < 100 && !m_stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return !m_stopping.load();
                });
        });
        // The browser keeps connections open and opens spare ones: enough workers for all of
        // them, whatever the number of cores.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer()
    {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }

    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

private:
    void addPage(const char* path, const char* title)
    {
        const std::string page = std::string("<html><head><title>") + title +
                                 "</title></head><body><h1>" + title + "</h1></body></html>";
        m_server.Get(path, [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    int m_port = 0;
};

// A port of 127.0.0.1 that was free a moment ago and on which nobody listens now.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Whether a library whose file name contains the text is mapped into this process.
bool processHasLoaded(const char* library, qint64 pid = 0)
{
    QFile maps(pid == 0 ? QStringLiteral("/proc/self/maps")
                        : QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// The processes whose parent is the given one. Read from each process's stat line, since the
// kernel's per-task list of children is missing on some systems (sandboxed CI among them).
QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, so read after the
        // last closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields =
            line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children.append(pid);
    }
    return children;
}

// A portable program's process is its start part; the runtime runs as its child.
bool programHasLoaded(const char* library, qint64 pid)
{
    if (processHasLoaded(library, pid))
        return true;
    for (const qint64 child : childProcesses(pid)) {
        if (processHasLoaded(library, child))
            return true;
    }
    return false;
}

} // namespace

class WebItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void onlyProgramsWithWebItemsLoadTheWebEngine();
    void webEngineSettingsFollowTheHost_data();
    void webEngineSettingsFollowTheHost();
    void chromiumFlagsKeepTheUsersOwn();
    void browserOpensPagesAndGoesBackAndForward();
    void browserStepsRunFromEventsAndFailuresEndTheirEvent();
    void browserFindsPagesInPlaceholderFolders();
    void pagesThatCannotLoadFailTheStepAndSayWhy_data();
    void pagesThatCannotLoadFailTheStepAndSayWhy();
    void flashPlayerShowsTheMovieAndLoadsAnother();
    void flashPlayerRefusesWhatItCannotPlay_data();
    void flashPlayerRefusesWhatItCannotPlay();
    void flashPlayerWithoutItsFilesSaysSo();
    void builtProgramsLoadTheWebModuleOnlyWhenTheyNeedIt();

private:
    RuntimeProgram& start(const TProject& project);
    QWidget* itemWidget(const QString& name) const;
    WebItemView* view(const QString& name) const;
    HostResult act(int actionId, const QString& item, const QString& value = {});
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // The colour in the middle of what the item shows.
    QColor centreColour(const QString& name) const;
    QString shownMessage(const QString& name) const;

    QTemporaryDir m_dir;
    TProject m_project;
    std::unique_ptr<RuntimeProgram> m_program;
};

void WebItemsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    WebItems::setFolders(QStringLiteral(KIVO_OUT_DIR "/exe"),
                         QStringLiteral(KIVO_OUT_DIR "/data/ruffle"));
    QVERIFY2(
        QFileInfo::exists(QStringLiteral(KIVO_OUT_DIR "/exe/") + QLatin1String(kWebModuleFile)),
        "the web module was not built");
    QVERIFY2(QFileInfo::exists(QStringLiteral(KIVO_OUT_DIR "/data/ruffle/ruffle.js")),
             "the Flash emulator was not fetched");
}

void WebItemsTest::cleanup()
{
    m_program.reset();
    WebItems::setPageTimeout(30000);
    Folders::setBuilderFolderOverride({});
}

RuntimeProgram& WebItemsTest::start(const TProject& project)
{
    m_program.reset();
    m_project = project;
    m_program = std::make_unique<RuntimeProgram>(m_project);
    m_program->start();
    QCoreApplication::processEvents();
    return *m_program;
}

QWidget* WebItemsTest::itemWidget(const QString& name) const
{
    return m_program->window(kWindow)->items().widget(name);
}

WebItemView* WebItemsTest::view(const QString& name) const
{
    return WebItems::viewOf(itemWidget(name));
}

HostResult WebItemsTest::act(int actionId, const QString& item, const QString& value)
{
    ItemActionRequest request;
    request.actionId = actionId;
    request.window = kWindow;
    request.item = item;
    request.itemType = findAction(actionId)->itemType;
    if (!value.isNull())
        request.values << value;
    return m_program->runItemAction(request);
}

QString WebItemsTest::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

QColor WebItemsTest::centreColour(const QString& name) const
{
    QWidget* shown = itemWidget(name);
    const QImage picture = shown->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

QString WebItemsTest::shownMessage(const QString& name) const
{
    const auto* message = itemWidget(name)->findChild<QLabel*>(QStringLiteral("itemMessage"));
    return message && message->isVisible() ? message->text() : QString();
}

void WebItemsTest::onlyProgramsWithWebItemsLoadTheWebEngine()
{
    // This must run first: once loaded, the engine stays for the life of the process.
    start(projectWith({makeItem(kItemButton, QStringLiteral("Plain"), 10, 10, 90, 24)}));
    QVERIFY(!WebItems::moduleLoaded());
    QVERIFY(!processHasLoaded("libQt6WebEngineCore"));

    start(projectWith({makeItem(kItemWebBrowser, kBrowser, 10, 10, 400, 300)}));
    // The engine starts once the window has been painted.
    QTRY_VERIFY_WITH_TIMEOUT(WebItems::moduleLoaded(), kEngineWaitMs);
    QVERIFY(view(kBrowser));
    QVERIFY(processHasLoaded("libQt6WebEngineCore"));
}

void WebItemsTest::webEngineSettingsFollowTheHost_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("virtualX");
    QTest::addColumn<bool>("noOpenGl");
    QTest::addColumn<bool>("noSandbox");
    QTest::addColumn<bool>("software");
    // A desktop session keeps the engine's sandbox and its GPU.
    QTest::newRow("desktop X") << "xcb" << false << false << false << false << false;
    QTest::newRow("desktop Wayland") << "wayland" << false << false << false << false << false;
    QTest::newRow("root on a desktop") << "xcb" << true << false << false << true << false;
    QTest::newRow("Xvfb") << "xcb" << false << true << false << true << true;
    QTest::newRow("offscreen") << "offscreen" << false << false << false << true << true;
    QTest::newRow("root offscreen") << "offscreen" << true << false << false << true << true;
    // A desktop without a working graphics driver draws in software, its sandbox kept.
    QTest::newRow("no OpenGL driver") << "xcb" << false << false << true << false << true;
}

void WebItemsTest::webEngineSettingsFollowTheHost()
{
    QFETCH(QString, platform);
    QFETCH(bool, root);
    QFETCH(bool, virtualX);
    QFETCH(bool, noOpenGl);
    const WebEngineSettings settings = webEngineSettingsFor({platform, root, virtualX, noOpenGl});
    QTEST(settings.noSandbox, "noSandbox");
    QTEST(settings.softwareRendering, "software");
}

void WebItemsTest::chromiumFlagsKeepTheUsersOwn()
{
    const QList<QByteArray> ours{"--no-sandbox", "--disable-gpu"};
    QCOMPARE(withChromiumFlags({}, ours), QByteArray("--no-sandbox --disable-gpu"));
    QCOMPARE(withChromiumFlags(" --lang=de --disable-gpu ", ours),
             QByteArray("--lang=de --disable-gpu --no-sandbox"));
}

void WebItemsTest::browserOpensPagesAndGoesBackAndForward()
{
    PageServer server;
    TItem browser = makeItem(kItemWebBrowser, kBrowser, 10, 10, 400, 300);
    browser.Location = server.url("/one");
    start(projectWith({browser}));
    QTRY_COMPARE_WITH_TIMEOUT(view(kBrowser)->title(), QStringLiteral("First page"), kEngineWaitMs);

    const HostResult opened = act(kActionBrowserOpen, kBrowser, server.url("/two"));
    QVERIFY2(opened.ok(), qPrintable(opened.reason));
    // The step has waited for its page.
    QCOMPARE(view(kBrowser)->title(), QStringLiteral("Second page"));
    QCOMPARE(m_program->componentValue(kWindow, kBrowser, ValueForm::Text).value_or(QString()),
             server.url("/two"));

    QVERIFY(act(kActionBrowserBack, kBrowser).ok());
    QTRY_COMPARE_WITH_TIMEOUT(view(kBrowser)->title(), QStringLiteral("First page"), kEngineWaitMs);
    QTRY_COMPARE(m_program->componentValue(kWindow, kBrowser, ValueForm::Text).value_or(QString()),
                 server.url("/one"));
    // The first page has nothing before it.
    QVERIFY(act(kActionBrowserBack, kBrowser).reason.contains(QLatin1String("no page")));

    QVERIFY(act(kActionBrowserForward, kBrowser).ok());
    QTRY_COMPARE_WITH_TIMEOUT(view(kBrowser)->title(), QStringLiteral("Second page"),
                              kEngineWaitMs);
    QVERIFY(act(kActionBrowserForward, kBrowser).reason.contains(QLatin1String("no page")));

    QVERIFY(act(kActionBrowserRefresh, kBrowser).ok());
    QTRY_COMPARE_WITH_TIMEOUT(view(kBrowser)->title(), QStringLiteral("Second page"),
                              kEngineWaitMs);
    QVERIFY(act(kActionBrowserStop, kBrowser).ok());
    QVERIFY(shownMessage(kBrowser).isEmpty());
}

void WebItemsTest::browserStepsRunFromEventsAndFailuresEndTheirEvent()
{
    // The engine's road: a click runs "Open A Web Page In The Web Browser", which waits for the
    // page, and the next step reads the browser's address as [[Window.Item]]. A page that does
    // not load fails its step, and the rest of that event is skipped.
    PageServer server;
    const QString out = QStringLiteral("Out");
    TItem label = makeItem(kItemLabel, out, 10, 320, 300, 20);
    label.Caption = QStringLiteral("start");
    TItem go = makeItem(kItemButton, QStringLiteral("Go"), 10, 350, 90, 24);
    go.Actions.push_back(clickStep(kActionBrowserOpen, server.url("/two"), kBrowser));
    go.Actions.push_back(
        clickStep(kActionLabelText, QStringLiteral("at [[MainWindow.Browser]]"), out));
    TItem bad = makeItem(kItemButton, QStringLiteral("Bad"), 110, 350, 90, 24);
    bad.Actions.push_back(clickStep(
        kActionBrowserOpen, QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), kBrowser));
    bad.Actions.push_back(clickStep(kActionLabelText, QStringLiteral("not reached"), out));
    // A script sets the address as a property and reads it back.
    TItem script = makeItem(kItemButton, QStringLiteral("Script"), 210, 350, 90, 24);
    TKivoAction source(QString::fromLatin1(kScriptCaption));
    source.ParamsI.insert(QStringLiteral("ActionID"), int(kActionScript));
    source.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    source.ParamsS.insert(QStringLiteral("SourceCode"),
                          QStringLiteral("begin\n  MainWindow.Browser.Url := '%1';\n"
                                         "  MainWindow.Out.Caption := 'script ' + "
                                         "MainWindow.Browser.Url;\nend.")
                              .arg(server.url("/one")));
    script.Actions.push_back(source);
    start(projectWith(
        {makeItem(kItemWebBrowser, kBrowser, 10, 10, 400, 300), label, go, bad, script}));
    auto* shown = qobject_cast<QLabel*>(itemWidget(out));
    QVERIFY(shown);

    qobject_cast<QPushButton*>(itemWidget(QStringLiteral("Go")))->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("at ") + server.url("/two"),
                              kEngineWaitMs);
    QCOMPARE(view(kBrowser)->title(), QStringLiteral("Second page"));

    qobject_cast<QPushButton*>(itemWidget(QStringLiteral("Bad")))->click();
    QTRY_VERIFY_WITH_TIMEOUT(shownMessage(kBrowser).contains(QLatin1String("could not be loaded")),
                             kEngineWaitMs);
    QTest::qWait(200);
    QCOMPARE(shown->text(), QStringLiteral("at ") + server.url("/two"));
    QVERIFY(m_program->mainWindow()->isVisible());

    qobject_cast<QPushButton*>(itemWidget(QStringLiteral("Script")))->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("script ") + server.url("/one"),
                              kEngineWaitMs);
    QCOMPARE(view(kBrowser)->title(), QStringLiteral("First page"));
}

void WebItemsTest::browserFindsPagesInPlaceholderFolders()
{
    // Pages beside the program are named as other files are, from a folder placeholder, both
    // in the browser's stored address and in the step's; the program's folder is the test's.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("program/pages")));
    Folders::setBuilderFolderOverride(m_dir.filePath(QStringLiteral("program/")));
    QVERIFY(!writeFile(QStringLiteral("program/pages/start.html"),
                       "<html><head><title>Start page</title></head><body>start</body></html>")
                 .isEmpty());
    QVERIFY(!writeFile(QStringLiteral("program/pages/help.html"),
                       "<html><head><title>Help page</title></head><body>help</body></html>")
                 .isEmpty());
    TItem browser = makeItem(kItemWebBrowser, kBrowser, 10, 10, 400, 300);
    browser.Location = QStringLiteral("[program folder]\\pages\\start.html");
    start(projectWith({browser}));
    QTRY_COMPARE_WITH_TIMEOUT(view(kBrowser)->title(), QStringLiteral("Start page"), kEngineWaitMs);

    const HostResult opened =
        act(kActionBrowserOpen, kBrowser, QStringLiteral(" [Program Folder]pages/help.html"));
    QVERIFY2(opened.ok(), qPrintable(opened.reason));
    QCOMPARE(view(kBrowser)->title(), QStringLiteral("Help page"));
}

void WebItemsTest::pagesThatCannotLoadFailTheStepAndSayWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    // A port nobody listens on: the engine learns at once that nothing answers.
    QTest::newRow("nobody answers") << QStringLiteral("closed") << "could not be loaded";
    QTest::newRow("never finishes") << QStringLiteral("/endless") << "did not finish loading";
    QTest::newRow("not an address") << QStringLiteral("not an address") << "is not a web address";
    QTest::newRow("nothing given") << QStringLiteral("http://") << "No web address";
}

void WebItemsTest::pagesThatCannotLoadFailTheStepAndSayWhy()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    PageServer server;
    if (address.startsWith(QLatin1Char('/')))
        address = server.url(address.toLatin1().constData());
    if (address == QLatin1String("closed"))
        address = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    WebItems::setPageTimeout(1500);
    start(projectWith({makeItem(kItemWebBrowser, kBrowser, 10, 10, 400, 300)}));

    const HostResult opened = act(kActionBrowserOpen, kBrowser, address);
    QVERIFY(!opened.ok());
    QVERIFY2(opened.reason.contains(reason), qPrintable(opened.reason));
    // The item says the same inside itself, and the program goes on.
    QCOMPARE(shownMessage(kBrowser), opened.reason);
    QVERIFY(m_program->mainWindow()->isVisible());
}

void WebItemsTest::flashPlayerShowsTheMovieAndLoadsAnother()
{
    const QColor green(0x20, 0xc0, 0x40);
    const QColor red(0xd0, 0x20, 0x30);
    TItem movie = makeItem(kItemFlashPlayer, kFlash, 10, 10, 354, 170);
    movie.Location = writeFile(QStringLiteral("green.swf"), flashMovie(green));
    const QString second = writeFile(QStringLiteral("red.swf"), flashMovie(red));
    start(projectWith({movie}));
    QTRY_COMPARE_WITH_TIMEOUT(centreColour(kFlash), green, kEngineWaitMs);

    const HostResult loaded = act(kActionFlashLoad, kFlash, second);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason));
    QTRY_COMPARE_WITH_TIMEOUT(centreColour(kFlash), red, kEngineWaitMs);
    QVERIFY(shownMessage(kFlash).isEmpty());
}

void WebItemsTest::flashPlayerRefusesWhatItCannotPlay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not flash") << QStringLiteral("picture.swf") << "is not a Flash movie";
    QTest::newRow("missing") << QStringLiteral("gone.swf") << "cannot be found";
    QTest::newRow("from the web") << QStringLiteral("http://127.0.0.1:1/movie.swf")
                                  << "on this computer only";
}

void WebItemsTest::flashPlayerRefusesWhatItCannotPlay()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFile::copy(QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png"),
                m_dir.filePath(QStringLiteral("picture.swf")));
    const QString path = file.contains(QLatin1Char(':')) ? file : m_dir.filePath(file);
    start(projectWith({makeItem(kItemFlashPlayer, kFlash, 10, 10, 354, 170)}));

    const HostResult loaded = act(kActionFlashLoad, kFlash, path);
    QVERIFY(!loaded.ok());
    QVERIFY2(loaded.reason.contains(reason), qPrintable(loaded.reason));
    if (!file.contains(QLatin1Char(':')))
        QCOMPARE(shownMessage(kFlash), loaded.reason);
}

void WebItemsTest::flashPlayerWithoutItsFilesSaysSo()
{
    WebItems::setFolders(QStringLiteral(KIVO_OUT_DIR "/exe"), m_dir.filePath("no-player"));
    TItem movie = makeItem(kItemFlashPlayer, kFlash, 10, 10, 354, 170);
    movie.Location = writeFile(QStringLiteral("blue.swf"), flashMovie(Qt::blue));
    start(projectWith({movie}));
    QVERIFY(view(kFlash));
    WebItems::setFolders(QStringLiteral(KIVO_OUT_DIR "/exe"),
                         QStringLiteral(KIVO_OUT_DIR "/data/ruffle"));
    QVERIFY2(shownMessage(kFlash).contains(QLatin1String("files are missing")),
             qPrintable(shownMessage(kFlash)));
    QVERIFY(!act(kActionFlashLoad, kFlash, movie.Location).ok());
}

void WebItemsTest::builtProgramsLoadTheWebModuleOnlyWhenTheyNeedIt()
{
    // The whole road: `kivo build` packs the module and the Flash player into a program that
    // has a Flash Player, and the program loads the engine; a plain program loads nothing.
    TItem movie = makeItem(kItemFlashPlayer, kFlash, 10, 10, 354, 170);
    movie.Location = writeFile(QStringLiteral("built.swf"), flashMovie(Qt::yellow));
    const struct
    {
        QString name;
        TProject project;
        bool web;
    } programs[] = {
        {QStringLiteral("plain"),
         projectWith({makeItem(kItemButton, QStringLiteral("Plain"), 10, 10, 90, 24)}), false},
        {QStringLiteral("flash"), projectWith({movie}), true},
    };
    for (auto program : programs) {
        const QString folder = m_dir.filePath(program.name);
        QVERIFY(QDir().mkpath(folder));
        const QString projectFile = folder + QStringLiteral("/program.kivo");
        KivoProject::writeProject(program.project, projectFile);
        QProcess build;
        build.start(QStringLiteral(KIVO_OUT_DIR "/kivo"),
                    {QStringLiteral("build"), projectFile, QStringLiteral("-o"),
                     folder + QStringLiteral("/Program")});
        QVERIFY(build.waitForFinished(30000));
        QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
        // A portable program carries the module and the Flash player inside: nothing beside it.
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(kWebModuleFile)));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/ruffle")));

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString dump = folder + QStringLiteral("/dump.json");
        environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dump);
        run.setProcessEnvironment(environment);
        run.start(folder + QStringLiteral("/Program.exe"), {});
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dump), kEngineWaitMs);
        // The engine starts right after the window has been painted.
        const qint64 pid = run.processId();
        if (program.web)
            QTRY_VERIFY_WITH_TIMEOUT(programHasLoaded("libQt6WebEngineCore", pid), kEngineWaitMs);
        else
            QTest::qWait(1000);
        // The runtime itself must be readable, or "nothing loaded" would prove nothing.
        QVERIFY(programHasLoaded("libQt6Core", pid));
        const bool loaded = programHasLoaded("libQt6WebEngineCore", pid);
        run.terminate();
        QVERIFY(run.waitForFinished(kEngineWaitMs));
        QCOMPARE(loaded, program.web);
        QVERIFY2(!run.readAllStandardError().contains("missing"), program.name.toLatin1());
    }
}

} // namespace kivo

int main(int argc, char** argv)
{
    // As in built programs: the web engine needs this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    kivo::WebItemsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WebItemsTest.moc"
