// Every general step a button can run, in a running program, looked at on the real widgets it
// changes: windows moved, resized, hidden, shown and put in full screen, items moved, hidden and
// shown, the timer started, a web page opened, the tray icon, a beep. (The tray balloon, a
// message to the user, is looked at with the other dialogs.)

#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include "RuntimeTestSupport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace kivo {
namespace {

// Runs each general step of a button on a real RuntimeProgram and checks what it does to the
// widgets. cases maps a row name to the steps the Run button carries and to a check that runs
// after them. projectRunning builds a main window with that button, a hidden second window, and a
// timer whose cycle writes tick to Out. Each row starts the program, clicks Run, waits until the
// run trace lists one entry per step, compares those entries with the steps in order, and then
// calls the row's check. An http handler records opened addresses so that no browser starts.
constexpr int kWaitMs = 10000;
const QString kMain = QStringLiteral("MainWindow");
const QString kSecond = QStringLiteral("Second");
// Name of the item that the item steps and the timer's tick step target.
const QString kOut = QStringLiteral("Out");

TKivoAction makeStep(int actionId, const QStringList& values = {}, const QString& target = {})
{
    // Every step fires on a button click and is stored against the main window; values and target
    // pass straight through to storedStep.
    return runtimetest::storedStep(actionId, kEventButtonClick, values, target, kMain);
}

// Records the addresses the program asks the desktop to open, instead of starting a browser.
class OpenedAddresses : public QObject
{
    Q_OBJECT
public:
    // Filled by open in call order; cleanup clears it between rows.
    QList<QUrl> opened;
public Q_SLOTS:
    // Slot that QDesktopServices::setUrlHandler calls by this name, passing the address to open.
    void open(const QUrl& url) { opened.append(url); }
};

struct GeneralCase
{
    // Kept in the Run button's order; the trace is compared with them entry by entry.
    QList<TKivoAction> steps;
    // Looks at the widgets once every step is done.
    std::function<void(RuntimeProgram&, const OpenedAddresses&)> check;
};

QWidget* itemOf(RuntimeProgram& program, const QString& name)
{
    // Looks only on the main window, which is where every item step in the table acts.
    return program.mainWindow()->items().widget(name);
}

const QMap<QString, GeneralCase>& cases()
{
    // Built once, on the first call; as a QMap its keys come back sorted, which sets the order of
    // the data rows.
    static const QMap<QString, GeneralCase> table{
        {QStringLiteral("move a window"),
         {{makeStep(kActionMoveWindow, {QStringLiteral("120"), QStringLiteral("80"), kSecond})},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              QCOMPARE(p.window(kSecond)->pos(), QPoint(120, 80));
              // The main window must stay where it was, which shows that the step moved the window
              // named in its third value and not the main one.
              QVERIFY(p.mainWindow()->pos() != QPoint(120, 80));
          }}},
        {QStringLiteral("resize the main window"),
         {{makeStep(kActionResizeWindow, {QStringLiteral("333"), QStringLiteral("222")})},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // Compares the frame, so 333 × 222 is the outer size of the window, title bar
              // included.
              QCOMPARE(p.mainWindow()->frameGeometry().size(), QSize(333, 222));
          }}},
        {QStringLiteral("move an item"),
         {{makeStep(kActionMoveComponent, {QStringLiteral("33"), QStringLiteral("44")}, kOut)},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              QCOMPARE(itemOf(p, kOut)->pos(), QPoint(33, 44));
          }}},
        {QStringLiteral("show a window"),
         {{makeStep(kActionShowWindow, {kSecond})},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              QVERIFY(p.window(kSecond)->isVisible());
              QVERIFY(p.mainWindow()->isVisible());
          }}},
        {QStringLiteral("hide a window"),
         {{makeStep(kActionShowWindow, {kSecond}), makeStep(kActionHideWindow, {kSecond})},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // The second window is hidden at start, so it is shown first to give the hide step
              // something to do.
              QVERIFY(!p.window(kSecond)->isVisible());
              QVERIFY(p.mainWindow()->isVisible());
          }}},
        {QStringLiteral("hide an item"),
         {{makeStep(kActionHideComponent, {kOut})},
          [](RuntimeProgram& p, const OpenedAddresses&) { QVERIFY(itemOf(p, kOut)->isHidden()); }}},
        {QStringLiteral("show an item"),
         {{makeStep(kActionHideComponent, {kOut}), makeStep(kActionShowComponent, {kOut})},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // Hidden by the first step and shown again by the second.
              QVERIFY(itemOf(p, kOut)->isVisible());
          }}},
        {QStringLiteral("full screen"),
         {{makeStep(kActionToggleFullScreen)},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              QVERIFY(p.mainWindow()->isFullScreen());
          }}},
        {QStringLiteral("full screen and back"),
         {{makeStep(kActionToggleFullScreen), makeStep(kActionToggleFullScreen)},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // Two toggles leave the window out of full screen and still shown.
              QVERIFY(!p.mainWindow()->isFullScreen());
              QVERIFY(p.mainWindow()->isVisible());
          }}},
        {QStringLiteral("start the timer"),
         {{makeStep(kActionStartTimer)},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // The timer is off when the row starts, so it can only be running because of this
              // step.
              QVERIFY(p.timerRunning());
              // Its cycles run the timer's steps.
              QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QLabel*>(itemOf(p, kOut))->text(),
                                        QStringLiteral("tick"), kWaitMs);
          }}},
        {QStringLiteral("open a web page"),
         {{makeStep(kActionOpenWebPage, {QStringLiteral("example.org/shop?item=3")})},
          [](RuntimeProgram&, const OpenedAddresses& addresses) {
              QCOMPARE(addresses.opened,
                       QList<QUrl>{QUrl(QStringLiteral("http://example.org/shop?item=3"))});
          }}},
        {QStringLiteral("minimise to the tray and restore"),
         {{makeStep(kActionMinimizeToTray)},
          [](RuntimeProgram& p, const OpenedAddresses&) {
              // Without a tray area a hidden window could never be brought back: it stays.
              if (!QSystemTrayIcon::isSystemTrayAvailable()) {
                  // On such systems the step is reported as failed, which the main test accepts.
                  QVERIFY(p.mainWindow()->isVisible());
                  return;
              }
              QVERIFY(!p.mainWindow()->isVisible());
              auto* tray = p.findChild<QSystemTrayIcon*>();
              QVERIFY(tray);
              QVERIFY(tray->isVisible());
              // The tray icon's tool tip is the project title set in projectRunning.
              QCOMPARE(tray->toolTip(), QStringLiteral("General Steps"));
          }}},
        {QStringLiteral("beep"),
         {{makeStep(kActionBeep)},
          [](RuntimeProgram& p, const OpenedAddresses&) { QVERIFY(p.mainWindow()->isVisible()); }}},
    };
    return table;
}

TProject projectRunning(const QList<TKivoAction>& steps)
{
    TProject project;
    project.Title = QStringLiteral("General Steps");
    // A 10 ms cycle makes tick appear soon after the timer is started.
    project.MilliSeconds = 10;
    TKivoAction tick = makeStep(kActionLabelText, {QStringLiteral("tick")}, kOut);
    // Moved from the button click event to the timer cycle, so only a running timer writes tick.
    tick.ParamsI.insert(QStringLiteral("EventID"), int(kEventTimerCycle));
    project.TimerItem.Actions.push_back(tick);
    runtimetest::fillRunWindow(project.ArrWindows[0], kMain,
                               std::vector<TKivoAction>(steps.begin(), steps.end()));
    // The second window is added after fillRunWindow, so index 0 stays the main window with the
    // Run button.
    TWindow second = TProject::newMainWindow();
    second.Name = kSecond;
    second.Title = QStringLiteral("Second window");
    project.ArrWindows.push_back(second);
    return project;
}

} // namespace

class GeneralStepsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Removes the http handler so nothing stays routed to m_addresses after the tests.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    void cleanup();
    void everyGeneralStepChangesTheRealWidgets_data();
    void everyGeneralStepChangesTheRealWidgets();

private:
    runtimetest::ProgramRun m_run;
    OpenedAddresses m_addresses;
};

void GeneralStepsTest::initTestCase()
{
    QVERIFY(m_run.prepare());
    // From here on, every http address the program opens calls m_addresses.open.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_addresses, "open");
}

void GeneralStepsTest::cleanup()
{
    // Destroys the program so the next row starts with fresh windows and a stopped timer.
    m_run.program.reset();
    m_addresses.opened.clear();
    // Removes the trace so the next row reads only the steps of its own run.
    QFile::remove(m_run.tracePath);
}

void GeneralStepsTest::everyGeneralStepChangesTheRealWidgets_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : cases().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void GeneralStepsTest::everyGeneralStepChangesTheRealWidgets()
{
    QFETCH(QString, name);
    const GeneralCase& c = cases()[name];
    // The starting state checked below (main window visible, second hidden, timer off) is what
    // several rows' checks rely on.
    m_run.start(projectRunning(c.steps));
    QTRY_VERIFY_WITH_TIMEOUT(m_run.program->mainWindow()->isVisible(), kWaitMs);
    QVERIFY(!m_run.program->window(kSecond)->isVisible());
    QVERIFY(!m_run.program->timerRunning());

    QTest::mouseClick(m_run.program->mainWindow()->items().widget(QStringLiteral("Run")),
                      Qt::LeftButton);
    // Reads the whole trace afresh each time it is called.
    const auto steps = [this] { return m_run.trace(); };
    std::vector<RunTraceEntry> done;
    // The assignment inside the wait leaves done holding the last trace read, once that trace has
    // at least one entry per step.
    QTRY_VERIFY_WITH_TIMEOUT((done = steps()).size() >= size_t(c.steps.size()), kWaitMs);
    for (qsizetype i = 0; i < c.steps.size(); ++i) {
        QCOMPARE(done[size_t(i)].actionId, c.steps[i].ParamsI.value(QStringLiteral("ActionID")));
        // Without a tray area, minimise to tray must fail with a reason that says so; every other
        // step must be Done.
        if (c.steps[i].ParamsI.value(QStringLiteral("ActionID")) == kActionMinimizeToTray &&
            !QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(done[size_t(i)].result == RunTraceEntry::Result::Failed);
            QVERIFY2(done[size_t(i)].reason.contains(QStringLiteral("no system tray area")),
                     qPrintable(done[size_t(i)].reason));
            continue;
        }
        QVERIFY2(done[size_t(i)].result == RunTraceEntry::Result::Done,
                 qPrintable(done[size_t(i)].reason));
    }
    // The row's own check runs only after every step is known to have finished.
    c.check(*m_run.program, m_addresses);
}

} // namespace kivo

QTEST_MAIN(kivo::GeneralStepsTest)
#include "GeneralStepsTest.moc"
