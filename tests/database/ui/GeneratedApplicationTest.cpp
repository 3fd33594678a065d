// The application the database wizard makes, built into a real program and used through its
// windows the way a person would: on a private X display, with real clicks and keystrokes, a
// user registers, logs in, adds a product, lists the products, edits the selected one and
// deletes it. Once against a copy of the sample database, once with "my own settings" against
// a PostgreSQL server of the test's own. What the program did is read back from the database
// and from the program's step trace.

#include "../../support/PrivateDisplay.h"
#include "../../support/RequiredTools.h"
#include "../servers/TestServers.h"
#include "builder/RunTrace.h"
#include "database/FormBuilder.h"
#include "database/TableGenerator.h"
#include "database/WizardResult.h"
#include "functions/ActionCatalogue.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

namespace kivo {

// The program that is copied to Shop.exe for each build; the built project is written into the
// copy, not into this file.
const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");
// The sample database that sampleApplication copies for each run, so the database changes made by
// a test never reach this file.
const QString kSampleDatabase = QStringLiteral(KIVO_OUT_DIR "/data/sample.mdb");
// Generous: the machine may be busy building while the tests run.
constexpr int kWaitMs = 30000;

using testsupport::PrivateDisplay;

// What differs between the two applications: where their data lives and what their tables are
// called. Everything the user does is the same.
struct Application
{
    // sampleApplication leaves these as TWizardAnswers constructs them; contactList fills them in.
    TWizardAnswers answers;
    // FinishWizard receives this path even for contact lists, whose tables use their own
    // connection.
    QString sampleCopy;
    QString driver;       // to look at the data directly
    QString host;         // the file, or the server's socket folder
    QString database;     // the server's database
    QString user;         // the server's user
    QString accountTable; // where "Register" puts a new user
    // The table whose records the user adds, edits and deletes; the last one is the table
    // added with "New Table" after the wizard when there is such a table.
    bool addTableAfterWizard = false;
    QStringList serverOptions; // connection options to look at the data directly
};

// Each test builds a fresh program into m_dir, starts it on m_display and drives it with xdotool.
// m_project is the project the program was built from, so windows are found by its titles and
// items are clicked by its coordinates. m_trace and m_pending read back the program's step trace
// event by event.
class GeneratedApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void loginPasswordFieldStartsEmptyAndHidesWhatIsTyped();
    void sampleApplicationWorksThroughItsWindows();
    void contactListOnANewDatabaseFileWorksThroughItsWindows();
    void tableAddedAfterTheWizardWorksThroughItsWindows();
    void contactListOnPostgreSqlWorksThroughItsWindows();
    void contactListOnMariaDbWorksThroughItsWindows();

private:
    QString buildApplication(const Application& application);
    Application sampleApplication();
    Application contactList(const TConnectionSettings& connection);
    Application contactListOnANewFile(const QString& name);
    void useApplication(const Application& application);
    // Adds three records, edits one (its key among the fields), deletes one after the
    // question; each change is checked in the database.
    void manageRecords(const Application& application, int overview);

    // Driving the running program.
    void typeAfterWhatIsThere(int windowIndex, const QString& item, const QString& text);
    // The steps of the next event, all done.
    std::vector<RunTraceEntry> doneStepsOfNextEvent(size_t count);

    // Driving the running program.
    QString windowId(const QString& title) const;
    bool xdotool(const QStringList& arguments) const;
    void click(int windowIndex, const QString& item);
    void clickAt(int windowIndex, int x, int y);
    void type(int windowIndex, const QString& item, const QString& text);
    void selectLastGridRow(int windowIndex, const QString& grid);
    const TItem& item(int windowIndex, const QString& name) const;
    const TItem& button(int windowIndex, const QString& caption) const;
    // A window counts as shown while xdotool finds a visible window with exactly that title.
    bool shown(int windowIndex) const { return !windowId(title(windowIndex)).isEmpty(); }
    QString title(int windowIndex) const { return m_project.ArrWindows[size_t(windowIndex)].Title; }
    // Waits for the steps of the next event; the steps that ran.
    std::vector<RunTraceEntry> stepsOfNextEvent(size_t count);

    // Looking at the data.
    QSqlDatabase data(const Application& application) const;
    QStringList rows(const Application& application, const QString& sql) const;

    // Holds everything the tests write: the program, the database copies and files, the trace, and
    // the runtime and config folders.
    QTemporaryDir m_dir;
    PrivateDisplay m_display;
    QString m_displayProblem;
    bool m_displayMissing = false;
    test::TestServers m_servers;
    TProject m_project;
    RunTraceReader m_trace;
    // Trace entries already read but not yet handed to an event; stepsOfNextEvent takes from the
    // front.
    std::vector<RunTraceEntry> m_pending;
};

void GeneratedApplicationTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Qt refuses a runtime folder that others could read.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("xdg"))));
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    // Missing tools are recorded apart from other problems, so that later tests can tell a reason
    // to skip from a failure; start() returns non-empty text when the display did not come up.
    m_displayMissing = PrivateDisplay::toolsMissing();
    m_displayProblem = m_display.start();
}

void GeneratedApplicationTest::cleanupTestCase()
{
    // Stops whichever database servers the tests started.
    m_servers.stop();
}

QString GeneratedApplicationTest::windowId(const QString& title) const
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    search.setProcessEnvironment(environment);
    // The title is escaped and anchored, so a title with dots or brackets matches only itself, not
    // as a pattern and not as part of a longer name.
    QString pattern = QRegularExpression::escape(title);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QLatin1Char('^') + pattern + QLatin1Char('$')});
    search.waitForFinished(kWaitMs);
    // The first output line is the window id; with no match or a failed run the output is empty,
    // and split then yields one empty string.
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n')).first();
}

bool GeneratedApplicationTest::xdotool(const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // True only when xdotool finished within kWaitMs and exited with 0.
    return tool.waitForFinished(kWaitMs) && tool.exitCode() == 0;
}

const TItem& GeneratedApplicationTest::item(int windowIndex, const QString& name) const
{
    for (const TItem& each : m_project.ArrWindows[size_t(windowIndex)].ArrItems)
        if (each.Name == name)
            return each;
    // No match aborts the whole test run through qFatal instead of returning.
    qFatal("the generated window %d has no item %s", windowIndex, qPrintable(name));
}

const TItem& GeneratedApplicationTest::button(int windowIndex, const QString& caption) const
{
    for (const TItem& each : m_project.ArrWindows[size_t(windowIndex)].ArrItems)
        if (each.ItemType == kItemButton && each.Caption == caption)
            return each;
    qFatal("the generated window %d has no button %s", windowIndex, qPrintable(caption));
}

void GeneratedApplicationTest::clickAt(int windowIndex, int x, int y)
{
    QString id;
    // id is assigned inside the condition, so the id found on the successful try is the one used
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(!(id = windowId(title(windowIndex))).isEmpty(), kWaitMs);
    // The move is relative to the window, so item coordinates from the project can be used as they
    // are; click 1 is the left button.
    QVERIFY(
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")}));
}

// A click in the middle of an item; an item inside a panel sits at the panel's position.
void GeneratedApplicationTest::click(int windowIndex, const QString& name)
{
    const TItem& clicked = item(windowIndex, name);
    int x = clicked.X + clicked.Width / 2;
    int y = clicked.Y + clicked.Height / 2;
    // Items whose parent is Panel10 are clicked at their own coordinates; for any other parent,
    // that parent's X and Y are added, one level only. Example: an item at (10,20) sized 100x24 in
    // a panel at (200,50) is clicked at 10+50+200 = 260 and 20+12+50 = 82.
    if (clicked.ParentName != QLatin1String("Panel10")) {
        const TItem& parent = item(windowIndex, clicked.ParentName);
        x += parent.X;
        y += parent.Y;
    }
    clickAt(windowIndex, x, y);
}

// Typing without selecting first: what was in the input stays in front of the typed text.
void GeneratedApplicationTest::typeAfterWhatIsThere(int windowIndex, const QString& name,
                                                    const QString& text)
{
    click(windowIndex, name);
    // End after the click puts the cursor behind the existing text, so the typed text is added
    // rather than replacing anything.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("End")}));
    // --delay 5 sends the keystrokes 5 ms apart.
    QVERIFY(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}));
}

void GeneratedApplicationTest::type(int windowIndex, const QString& name, const QString& text)
{
    click(windowIndex, name);
    // ctrl+a selects everything in the input, so the typed text replaces it.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    QVERIFY(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}));
}

// The newest record is the grid's last row: a click into the first row, then the end of the
// grid.
void GeneratedApplicationTest::selectLastGridRow(int windowIndex, const QString& grid)
{
    const TItem& shownGrid = item(windowIndex, grid);
    // The grid's own X and Y are used without a parent offset; the point 40,32 inside the grid is
    // meant to land in its first row, below the header.
    clickAt(windowIndex, shownGrid.X + 40, shownGrid.Y + 32);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}));
}

// Polls the trace every 50 ms until count entries have gathered or kWaitMs has passed. At most
// count entries are taken from the front; the rest stay in m_pending for the next event, so
// entries that arrive together are split between events in order. After a timeout fewer than count
// come back, which callers check.
std::vector<RunTraceEntry> GeneratedApplicationTest::stepsOfNextEvent(size_t count)
{
    QElapsedTimer waited;
    waited.start();
    while (m_pending.size() < count && waited.elapsed() < kWaitMs) {
        for (RunTraceEntry& entry : m_trace.readNew())
            m_pending.push_back(std::move(entry));
        if (m_pending.size() < count)
            QTest::qWait(50);
    }
    const size_t taken = std::min(count, m_pending.size());
    std::vector<RunTraceEntry> steps(m_pending.begin(), m_pending.begin() + qsizetype(taken));
    m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(taken));
    return steps;
}

// Declared ahead because doneStepsOfNextEvent uses them before their definitions below.
static QStringList resultsOf(const std::vector<RunTraceEntry>& steps);
static bool allDone(const std::vector<RunTraceEntry>& steps);

std::vector<RunTraceEntry> GeneratedApplicationTest::doneStepsOfNextEvent(size_t count)
{
    std::vector<RunTraceEntry> steps = stepsOfNextEvent(count);
    // A short or not fully done result only prints each step's caption and result as a warning;
    // callers that need success verify allDone themselves.
    if (steps.size() != count || !allDone(steps))
        qWarning("%s", qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    return steps;
}

QSqlDatabase GeneratedApplicationTest::data(const Application& application) const
{
    // One named connection per driver is reused across calls. Its settings are set again on every
    // call, so a later test with another file or server reads its own data.
    const QString name = QStringLiteral("look-") + application.driver;
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name)
                          : QSqlDatabase::addDatabase(application.driver, name);
    if (application.driver == QLatin1String("QSQLITE")) {
        // For QSQLITE, host holds the file path, as sampleApplication and contactListOnANewFile
        // set it.
        db.setDatabaseName(application.host);
    } else {
        db.setHostName(application.host);
        db.setDatabaseName(application.database);
        db.setUserName(application.user);
        // Options are joined with ';', the form Qt's connect options take, e.g. UNIX_SOCKET=<path>
        // for MariaDB.
        db.setConnectOptions(application.serverOptions.join(QLatin1Char(';')));
    }
    // The result of open() is not checked here; a connection that did not open shows up as an
    // error entry in rows().
    db.open();
    return db;
}

// Each row of a query's result as its fields joined by "|".
QStringList GeneratedApplicationTest::rows(const Application& application, const QString& sql) const
{
    QSqlQuery query(data(application));
    QStringList found;
    // A failing query yields one entry starting with "error: ", so a comparison shows the
    // database's message instead of an empty list.
    if (!query.exec(sql)) {
        found << QStringLiteral("error: ") + query.lastError().text();
        return found;
    }
    while (query.next()) {
        QStringList fields;
        for (int f = 0; f < query.record().count(); ++f)
            fields << query.value(f).toString();
        // Example: a row name=Bob Smith, phone=555-0102 becomes "Bob Smith|555-0102".
        found << fields.join(QLatin1Char('|'));
    }
    return found;
}

static QStringList resultsOf(const std::vector<RunTraceEntry>& steps)
{
    QStringList results;
    for (const RunTraceEntry& step : steps)
        results << step.caption + QStringLiteral(": ") + step.resultText();
    return results;
}

static bool allDone(const std::vector<RunTraceEntry>& steps)
{
    // True for an empty list too, which is why doneStepsOfNextEvent also compares the count.
    return std::all_of(steps.begin(), steps.end(), [](const RunTraceEntry& step) {
        return step.result == RunTraceEntry::Result::Done;
    });
}

// The wizard's "Finish" on a new project, saved into a program.
QString GeneratedApplicationTest::buildApplication(const Application& application)
{
    // Starts from an empty project each time; every later lookup by window index or item name
    // reads this m_project.
    m_project = TProject();
    TDesignerState state;
    TDataContext context{m_project, state};
    // What the builder does on "Finish" with own settings: a database file named anew is made.
    for (const TConnectionSettings& own :
         {application.answers.TableConnection, application.answers.UserConnection}) {
        // Both the table connection and the user connection are checked; a non-empty path is made
        // into a database file before FinishWizard runs, and a failure makes the build return an
        // empty string, which callers verify.
        const QString missing = newDatabaseFilePath(own);
        if (!missing.isEmpty() && !createDatabaseFile(missing))
            return {};
    }
    FinishWizard(context, application.answers, application.sampleCopy);
    if (application.addTableAfterWizard) {
        // "New Table" after the wizard: the dialog starts from the project's database and
        // its permissions, which give the guest nothing.
        TTableRequest notes;
        // The new table takes the project's own connection, so it lives in the same database as
        // the wizard's tables.
        notes.Connection = projectConnection(m_project);
        notes.Name = QStringLiteral("notes");
        // title is field 0 and pages field 1, so manageRecords types names into the key and the
        // numbers 10, 11 and 12 into pages.
        notes.FieldRows = {{QStringLiteral("title"), QStringLiteral("String")},
                           {QStringLiteral("pages"), QStringLiteral("Integer")},
                           {QStringLiteral("body"), QStringLiteral("Text")}};
        notes.PrimaryKey = QStringLiteral("title");
        notes.Permissions = newTablePermissions(m_project);
        CreateTable(context, notes);
    }
    const QString program = m_dir.filePath(QStringLiteral("Shop.exe"));
    // QFile::copy does not overwrite, so any Shop.exe left by an earlier build is removed first.
    QFile::remove(program);
    if (!QFile::copy(kStub, program))
        return {};
    KivoProject::writeProject(m_project, program);
    return program;
}

Application GeneratedApplicationTest::sampleApplication()
{
    Application application;
    application.sampleCopy = m_dir.filePath(QStringLiteral("sampledb.mdb"));
    QFile::remove(application.sampleCopy);
    QString why;
    // A failed copy only warns; sampleApplicationWorksThroughItsWindows then checks that the file
    // exists.
    if (!copySampleDatabase(kSampleDatabase, application.sampleCopy, &why))
        qWarning("%s", qPrintable(why));
    // The sample copy is read directly through Qt's SQLite driver, with the copy's path as host.
    application.driver = QStringLiteral("QSQLITE");
    application.host = application.sampleCopy;
    application.accountTable = QString::fromLatin1(kSampleUserTypeName);
    return application;
}

void GeneratedApplicationTest::loginPasswordFieldStartsEmptyAndHidesWhatIsTyped()
{
    const QString program = buildApplication(sampleApplication());
    QVERIFY(!program.isEmpty());
    const QString dumpPath = m_dir.filePath(QStringLiteral("shop.json"));
    QProcess running;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Offscreen with the dump variables: the program writes its items as JSON and exits by itself,
    // so no display or xdotool is needed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dumpPath);
    environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    // The owner-only runtime folder made in initTestCase.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    running.setProcessEnvironment(environment);
    running.start(program, {});
    QVERIFY(running.waitForFinished(kWaitMs));
    QCOMPARE(running.exitCode(), 0);
    QFile dump(dumpPath);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QHash<QString, QJsonObject> items;
    // Items are keyed by their name; a missing name gives an empty object, whose text reads empty
    // and whose password flag reads false.
    for (const QJsonValue& value :
         QJsonDocument::fromJson(dump.readAll()).object().value(QStringLiteral("items")).toArray())
        items.insert(value.toObject().value(QStringLiteral("name")).toString(), value.toObject());
    const QJsonObject password = items.value(QStringLiteral("password_db"));
    QCOMPARE(password.value(QStringLiteral("text")).toString(), QString());
    QCOMPARE(password.value(QStringLiteral("password")).toBool(), true);
    const QJsonObject user = items.value(QStringLiteral("username_db"));
    // The key must exist, so that the false below is the program's answer and not a missing value.
    QVERIFY(user.contains(QStringLiteral("password")));
    QCOMPARE(user.value(QStringLiteral("password")).toBool(), false);
}

void GeneratedApplicationTest::useApplication(const Application& application)
{
    const QString program = buildApplication(application);
    QVERIFY(!program.isEmpty());

    // The account type at index 1 is the one the test registers and logs in with; its OFIndex is
    // the window checked after login and handed to manageRecords.
    const int account = 1;
    const TUserType& accountType = m_project.ArrUserTypes[size_t(account)];
    const int overview = accountType.OFIndex;
    // The main window carries the application's name and, with accounts, no record buttons,
    // for the wizard's table and for one added later alike.
    QCOMPARE(title(0), readableName(m_project.ArrEntities[0].Name));
    // _vr and _ds are the suffixes manageRecords clicks on the overview to list and add records;
    // none may appear on window 0.
    for (const TItem& each : m_project.ArrWindows[0].ArrItems)
        QVERIFY2(!each.Name.endsWith(QStringLiteral("_vr")) &&
                     !each.Name.endsWith(QStringLiteral("_ds")),
                 qPrintable(each.Name));

    const QString tracePath = m_dir.filePath(QStringLiteral("shop.trace"));
    // A trace left by an earlier run would feed old entries to m_trace; m_pending is cleared for
    // the same reason.
    QFile::remove(tracePath);
    m_trace.setPath(tracePath);
    m_pending.clear();
    QProcess running;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    // A real X platform on the private display, so that xdotool can find the windows and click
    // them.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Messages and questions go to standard output (a question is answered "Yes").
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), tracePath);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.remove(QStringLiteral("KIVO_RUNTIME_DUMP"));
    running.setProcessEnvironment(environment);
    running.start(program, {});
    QVERIFY(running.waitForStarted());
    // The guard stops the program on every way out of this function, a failed QVERIFY included:
    // terminate, up to 5 s to finish, then kill.
    auto stop = qScopeGuard([&running] {
        running.terminate();
        if (!running.waitForFinished(5000))
            running.kill();
    });
    // Waiting for the window or for the program's end means a crash is reported at once, with its
    // standard error, instead of after the full timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(shown(0) || running.state() == QProcess::NotRunning,
                              "the program's window did not come", kWaitMs);
    QVERIFY2(running.state() == QProcess::Running, running.readAllStandardError().constData());
    QByteArray output;

    // Register: the Sign Up form opens empty and adds the new user to the account table (made
    // by the program when the database lacks it).
    click(0, accountType.Name + QStringLiteral("_reg"));
    const int signUp = accountType.SUFIndex;
    QTRY_VERIFY_WITH_TIMEOUT(shown(signUp), kWaitMs);
    // The Register button produces one trace entry per action it carries.
    std::vector<RunTraceEntry> steps =
        doneStepsOfNextEvent(item(0, accountType.Name + QStringLiteral("_reg")).Actions.size());
    // The password differs per run, e.g. a clock ending in 12345 gives pw-12345, so the query
    // below cannot match an earlier run's user, and the trace can be searched for it.
    const QString newPassword =
        QStringLiteral("pw-") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
    const QString wrongPassword = QStringLiteral("not-the-password");
    // Every field gets "Ada " plus its name except the password field, so the user name to log in
    // with is "Ada " plus UsernameField.
    for (const TField& field : accountType.ArrFields) {
        const bool isPassword = field.Name == accountType.PasswordField;
        type(signUp, field.Name + QStringLiteral("_db"),
             isPassword ? newPassword : QStringLiteral("Ada ") + field.Name);
    }
    click(signUp, button(signUp, QStringLiteral("Sign Up")).Name);
    // Sign Up is expected to produce two trace steps, both done.
    steps = doneStepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    // %3 appears twice: it is both the column and part of the value, e.g. select password from
    // members where username = 'Ada username'.
    QCOMPARE(rows(application, QStringLiteral("select %1 from %2 where %3 = 'Ada %3'")
                                   .arg(accountType.PasswordField, application.accountTable,
                                        accountType.UsernameField)),
             QStringList{newPassword});
    QTRY_VERIFY_WITH_TIMEOUT(!shown(signUp), kWaitMs);

    // A wrong password, or the right one with another user name, says so and opens nothing.
    const TItem& login = button(0, QStringLiteral("Login"));
    const QString userName = QStringLiteral("Ada ") + accountType.UsernameField;
    // Two failing tries: the registered user with a wrong password, then admin with the right
    // password.
    for (const auto& [name, password] :
         {std::pair{userName, wrongPassword}, std::pair{QStringLiteral("admin"), newPassword}}) {
        type(0, QStringLiteral("username_db"), name);
        type(0, QStringLiteral("password_db"), password);
        click(0, login.Name);
        // A failed login gives three steps: the first skipped, the second done and carrying the
        // message; a successful one, further down, runs the first and skips the second.
        steps = stepsOfNextEvent(3);
        QCOMPARE(steps.size(), size_t(3));
        QCOMPARE(steps[0].result, RunTraceEntry::Result::Skipped);
        QCOMPARE(steps[1].result, RunTraceEntry::Result::Done);
        QCOMPARE(steps[1].values, QStringList{QStringLiteral("Wrong user name or password.")});
        QVERIFY(!shown(overview));
    }
    // Messages go to standard output; output accumulates across polls because
    // readAllStandardOutput only returns what arrived since the last read.
    QTRY_VERIFY_WITH_TIMEOUT((output += running.readAllStandardOutput())
                                 .contains("message: Wrong user name or password."),
                             kWaitMs);
    type(0, QStringLiteral("username_db"), userName);
    type(0, QStringLiteral("password_db"), newPassword);
    click(0, login.Name);
    steps = stepsOfNextEvent(3);
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps[0].result, RunTraceEntry::Result::Done);
    QCOMPARE(steps[1].result, RunTraceEntry::Result::Skipped);
    QTRY_VERIFY_WITH_TIMEOUT(shown(overview), kWaitMs);

    manageRecords(application, overview);

    // Sign out: the overview and every record window close.
    const int table = application.addTableAfterWizard ? m_project.Entities() : 0;
    const TEntity& managed = m_project.ArrEntities[size_t(table)];
    QVERIFY(shown(managed.VAFIndex));
    // The overview comes back to the front, as a click on it brings it there.
    QVERIFY(xdotool({QStringLiteral("windowraise"), windowId(title(overview))}));
    click(overview, QStringLiteral("sign_out"));
    // The sign-out steps are only consumed; the windows closing is what is checked.
    stepsOfNextEvent(item(overview, QStringLiteral("sign_out")).Actions.size());
    QTRY_VERIFY_WITH_TIMEOUT(!shown(overview) && !shown(managed.VAFIndex), kWaitMs);

    // Nothing failed on the way, and no password reached the trace.
    QVERIFY2(!running.readAllStandardError().contains("failed:"), "a step failed");
    QFile trace(tracePath);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray traced = trace.readAll();
    // Passwords are traced as asterisks: the mask must appear, while neither typed password may.
    QVERIFY(traced.contains("********"));
    QVERIFY2(!traced.contains(newPassword.toUtf8()), "the password is in the trace");
    QVERIFY2(!traced.contains(wrongPassword.toUtf8()), "a typed password is in the trace");
}

void GeneratedApplicationTest::manageRecords(const Application& application, int overview)
{
    // With a table added after the wizard, index m_project.Entities() is used, otherwise the
    // wizard's first table.
    const int tableIndex = application.addTableAfterWizard ? m_project.Entities() : 0;
    const TEntity& table = m_project.ArrEntities[size_t(tableIndex)];
    const QString tableName = table.Name;
    const QString grid = tableName + QStringLiteral("_db");
    // The first field is the key and the second the one checked with it; recordSql selects both by
    // key.
    const QString key = table.ArrFields[0].Name;
    const QString second = table.ArrFields[1].Name;
    const QString countSql = QStringLiteral("select count(*) from %1").arg(tableName);
    // Counts are taken relative to before, because the sample database may already hold records.
    const int before = rows(application, countSql).value(0).toInt();
    // Example: recordSql("Bob Smith") on contacts gives select name, phone from contacts where
    // name = 'Bob Smith'.
    const auto recordSql = [&](const QString& value) {
        return QStringLiteral("select %1, %2 from %3 where %1 = '%4'")
            .arg(key, second, tableName, value);
    };

    // Three records; from the second opening on, the form must be empty: what is typed goes
    // after whatever the input still held.
    const TItem& add = item(overview, tableName + QStringLiteral("_ds"));
    const QStringList names{QStringLiteral("Alice Brown"), QStringLiteral("Bob Smith"),
                            QStringLiteral("Carol White")};
    const QStringList seconds{QStringLiteral("555-0101"), QStringLiteral("555-0102"),
                              QStringLiteral("555-0103")};
    const QString secondType = table.ArrFields[1].FieldType;
    const bool secondIsNumber = secondType == QLatin1String("Integer");
    for (qsizetype r = 0; r < names.size(); ++r) {
        // The second value follows the field's type: Integer gives 10, 11, 12; Real gives 4.5,
        // 5.5, 6.5; anything else the phone numbers.
        const QString secondValue = secondIsNumber ? QString::number(10 + r)
                                    : secondType == QLatin1String("Real")
                                        ? QString::number(4.5 + double(r))
                                        : seconds[r];
        click(overview, add.Name);
        QTRY_VERIFY_WITH_TIMEOUT(shown(table.NRFIndex), kWaitMs);
        doneStepsOfNextEvent(add.Actions.size());
        // Only the first opening uses type(); later openings add to what the input holds, so
        // leftover text would reach the stored value and fail the comparison. A number field is
        // still typed with select-all.
        if (r == 0) {
            type(table.NRFIndex, key + QStringLiteral("_db"), names[r]);
            type(table.NRFIndex, second + QStringLiteral("_db"), secondValue);
        } else {
            typeAfterWhatIsThere(table.NRFIndex, key + QStringLiteral("_db"), names[r]);
            if (secondIsNumber)
                type(table.NRFIndex, second + QStringLiteral("_db"), secondValue);
            else
                typeAfterWhatIsThere(table.NRFIndex, second + QStringLiteral("_db"), secondValue);
        }
        click(table.NRFIndex, button(table.NRFIndex, QStringLiteral("Save")).Name);
        // Saving is expected to produce two steps, both done.
        const std::vector<RunTraceEntry> steps = doneStepsOfNextEvent(2);
        QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
        QCOMPARE(rows(application, recordSql(names[r])),
                 QStringList{names[r] + QLatin1Char('|') + secondValue});
        // After the r-th save the count is before + r + 1, so before + 3 after the third.
        QCOMPARE(rows(application, countSql), QStringList{QString::number(before + r + 1)});
        QTRY_VERIFY_WITH_TIMEOUT(!shown(table.NRFIndex), kWaitMs);
    }

    // List them.
    click(overview, tableName + QStringLiteral("_vr"));
    std::vector<RunTraceEntry> steps = doneStepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    // The first step of listing reports the record count.
    QCOMPARE(steps.front().values, QStringList{QString::number(before + 3)});
    QTRY_VERIFY_WITH_TIMEOUT(shown(table.VAFIndex), kWaitMs);

    // Edit the last record of the grid, its key included: one update changes the record.
    selectLastGridRow(table.VAFIndex, grid);
    click(table.VAFIndex, tableName + QStringLiteral("_es"));
    // The edit button gives one step per field plus one; the second value of the first step is the
    // selected record's key.
    steps = doneStepsOfNextEvent(table.ArrFields.size() + 1);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    const QString edited = steps[0].values.value(1);
    QVERIFY2(names.contains(edited), qPrintable(edited));
    QTRY_VERIFY_WITH_TIMEOUT(shown(table.ERFIndex), kWaitMs);
    const QString renamed = QStringLiteral("Dora Green");
    const QString newSecond =
        secondType == QLatin1String("String") ? QStringLiteral("555-0199") : QStringLiteral("77");
    type(table.ERFIndex, key + QStringLiteral("_db"), renamed);
    type(table.ERFIndex, second + QStringLiteral("_db"), newSecond);
    click(table.ERFIndex, button(table.ERFIndex, QStringLiteral("Save")).Name);
    steps = doneStepsOfNextEvent(3);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    // The update is matched by the old key, so the key itself can change.
    QCOMPARE(steps[0].values.value(0), edited);
    // The old key is gone and the new one present while the count stays at before + 3: one update
    // renamed the record, with no insert beside it.
    QCOMPARE(rows(application, recordSql(edited)), QStringList());
    QCOMPARE(rows(application, recordSql(renamed)),
             QStringList{renamed + QLatin1Char('|') + newSecond});
    QCOMPARE(rows(application, countSql), QStringList{QString::number(before + 3)});
    QTRY_VERIFY_WITH_TIMEOUT(!shown(table.ERFIndex), kWaitMs);

    // Delete the selected record after the question.
    selectLastGridRow(table.VAFIndex, grid);
    click(table.VAFIndex, tableName + QStringLiteral("_ds"));
    steps = doneStepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    const QString deleted = steps[0].values.value(0);
    QVERIFY2(names.contains(deleted) || deleted == renamed, qPrintable(deleted));
    // The second step of deleting reports the count afterwards, before + 2.
    QCOMPARE(steps[1].values, QStringList{QString::number(before + 2)});
    QCOMPARE(rows(application, recordSql(deleted)), QStringList());
    QCOMPARE(rows(application, countSql), QStringList{QString::number(before + 2)});
}

Application GeneratedApplicationTest::contactList(const TConnectionSettings& connection)
{
    Application application;
    application.sampleCopy = m_dir.filePath(QStringLiteral("sampledb.mdb"));
    // Register puts the new user into the members table.
    application.accountTable = QStringLiteral("members");
    TWizardAnswers& answers = application.answers;
    // Every own-settings run uses the same answers: a contacts table keyed by name and a members
    // account type with username and password; only the connection differs.
    answers.SampleTable = false;
    answers.TableConnection = connection;
    answers.TableName = QStringLiteral("contacts");
    // Types picked in the cells, with the spaces of the blank row around them.
    answers.TableFieldRows = {{QStringLiteral("name"), QStringLiteral(" String")},
                              {QStringLiteral("phone"), QStringLiteral("String")},
                              {QStringLiteral("email"), QStringLiteral("String ")}};
    answers.PrimaryKey = QStringLiteral("name");
    answers.UserTypes = WizardUserTypes::MultipleWithOwn;
    answers.UserConnection = connection;
    answers.UserTypeName = application.accountTable;
    answers.UserFieldRows = {{QStringLiteral("first_name"), QStringLiteral("String")},
                             {QStringLiteral("username"), QStringLiteral("String")},
                             {QStringLiteral("password"), QStringLiteral(" String")}};
    answers.UsernameField = QStringLiteral("username");
    answers.PasswordField = QStringLiteral("password");
    return application;
}

// Own settings with a database file (and a folder) that do not exist yet.
Application GeneratedApplicationTest::contactListOnANewFile(const QString& name)
{
    TConnectionSettings file;
    file.Dbms = kDbmsAccess;
    // Both the folder and the file lie under m_dir/<name>/data/ and do not exist yet, so the build
    // has to make them.
    file.Location = m_dir.filePath(name + QStringLiteral("/data/contacts.mdb"));
    file.Database = QStringLiteral("contacts");
    Application application = contactList(file);
    application.driver = QStringLiteral("QSQLITE");
    application.host = file.Location;
    return application;
}

void GeneratedApplicationTest::contactListOnANewDatabaseFileWorksThroughItsWindows()
{
    if (!m_displayProblem.isEmpty())
        QSKIP(qPrintable(m_displayProblem));
    const Application application = contactListOnANewFile(QStringLiteral("new"));
    // The file must not exist before the build, so creating it is part of what is tested.
    QVERIFY(!QFile::exists(application.host));
    useApplication(application);
    // Drops the look-QSQLITE connection once the test is done.
    QSqlDatabase::removeDatabase(QStringLiteral("look-QSQLITE"));
}

void GeneratedApplicationTest::tableAddedAfterTheWizardWorksThroughItsWindows()
{
    if (!m_displayProblem.isEmpty())
        QSKIP(qPrintable(m_displayProblem));
    Application application = contactListOnANewFile(QStringLiteral("later"));
    application.addTableAfterWizard = true;
    useApplication(application);
    QSqlDatabase::removeDatabase(QStringLiteral("look-QSQLITE"));
}

void GeneratedApplicationTest::sampleApplicationWorksThroughItsWindows()
{
    if (!m_displayProblem.isEmpty()) {
        // Only missing programs are a reason to skip; a display that would not start is a fault.
        if (m_displayMissing && !testsupport::missingToolsFail())
            QSKIP(qPrintable(m_displayProblem));
        QFAIL(qPrintable(m_displayProblem));
    }
    const Application application = sampleApplication();
    QVERIFY(QFile::exists(application.sampleCopy));
    useApplication(application);
    QSqlDatabase::removeDatabase(QStringLiteral("look-QSQLITE"));
}

void GeneratedApplicationTest::contactListOnPostgreSqlWorksThroughItsWindows()
{
    if (!m_displayProblem.isEmpty()) {
        // Only missing programs are a reason to skip; a display that would not start is a fault.
        if (m_displayMissing && !testsupport::missingToolsFail())
            QSKIP(qPrintable(m_displayProblem));
        QFAIL(qPrintable(m_displayProblem));
    }
    // Starts the test's own server; when it is missing, the test skips unless missing tools are
    // set to fail.
    m_servers.startPostgres();
    if (m_servers.postgresMissing && !testsupport::missingToolsFail())
        QSKIP(qPrintable(m_servers.postgresProblem));
    QVERIFY2(m_servers.postgresReady, qPrintable(m_servers.postgresProblem));

    TConnectionSettings server;
    server.Dbms = kDbmsPostgreSql;
    // The socket folder serves as host, and the user is passed as a parameter named User.
    server.Location = m_servers.postgresSocketDir();
    server.Database = QStringLiteral("postgres");
    server.Parameters = {{QStringLiteral("User"), QString::fromLatin1(test::kPostgresUser)}};
    Application application = contactList(server);
    application.driver = QStringLiteral("QPSQL");
    application.host = server.Location;
    application.database = server.Database;
    application.user = QString::fromLatin1(test::kPostgresUser);
    // The contacts table is made by the program; the members table exists with other records.
    {
        QSqlQuery query(data(application));
        // members lacks first_name, so the program has to add that field; the admin row is the
        // record that must stay.
        QVERIFY2(query.exec(QStringLiteral("create table members (username text, password "
                                           "text)")) &&
                     query.exec(QStringLiteral("insert into members values ('admin', 'x')")),
                 qPrintable(query.lastError().text()));
    }
    useApplication(application);
    // The existing records stay; the missing field was added.
    QCOMPARE(
        rows(application, QStringLiteral("select username, first_name from members order by "
                                         "username")),
        (QStringList{QStringLiteral("Ada username|Ada first_name"), QStringLiteral("admin|")}));
    // The connection is closed before it is removed from Qt's list of connections.
    QSqlDatabase::database(QStringLiteral("look-QPSQL"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("look-QPSQL"));
}

void GeneratedApplicationTest::contactListOnMariaDbWorksThroughItsWindows()
{
    if (!m_displayProblem.isEmpty())
        QSKIP(qPrintable(m_displayProblem));
    m_servers.startMariaDb();
    // Skips whenever MariaDB is missing.
    if (m_servers.mariaDbMissing)
        QSKIP(qPrintable(m_servers.mariaDbProblem));
    QVERIFY2(m_servers.mariaDbReady, qPrintable(m_servers.mariaDbProblem));

    TConnectionSettings server;
    // MariaDB is reached through the MySQL engine, over a local socket.
    server.Dbms = kDbmsMySql;
    server.Location = QStringLiteral("localhost");
    server.Database = QStringLiteral("shop");
    server.Parameters = {{QStringLiteral("User"), QStringLiteral("root")},
                         {QStringLiteral("UNIX_SOCKET"), m_servers.mariaDbSocket()}};
    Application application = contactList(server);
    application.driver = QStringLiteral("QMYSQL");
    application.host = server.Location;
    application.database = server.Database;
    application.user = QStringLiteral("root");
    // The socket is given twice: as a program parameter for the built program, and as the QMYSQL
    // connect option for reading the data directly.
    application.serverOptions = {QStringLiteral("UNIX_SOCKET=") + m_servers.mariaDbSocket()};
    useApplication(application);
    QSqlDatabase::database(QStringLiteral("look-QMYSQL"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("look-QMYSQL"));
}

} // namespace kivo

// The test process needs no GUI of its own; the windows belong to the separately started program.
QTEST_GUILESS_MAIN(kivo::GeneratedApplicationTest)
#include "GeneratedApplicationTest.moc"
