// The application the database wizard makes, built into a real program and used through its
// windows the way a person would: on a private X display, with real clicks and keystrokes, a
// user registers, logs in, adds a product, lists the products, edits the selected one and
// deletes it. Once against a copy of the sample database, once with "my own settings" against
// a PostgreSQL server of the test's own. What the program did is read back from the database
// and from the program's step trace.

#include "../../support/RequiredTools.h"
#include "../servers/TestServers.h"
#include "builder/RunTrace.h"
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

const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");
const QString kSampleDatabase = QStringLiteral(KIVO_OUT_DIR "/data/sample.mdb");
// Generous: the machine may be busy building while the tests run.
constexpr int kWaitMs = 30000;

// An X server of the test's own; its display number is what it prints when it is ready.
class PrivateDisplay
{
public:
    ~PrivateDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // Empty when the display runs; otherwise why not.
    QString start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return QStringLiteral("Xvfb and xdotool are needed to use a built program's windows");
        // A display number of our own, away from the low numbers that other X servers on the
        // same machine (and their automatic choice) take.
        QString problem;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int number = 200 + int(QRandomGenerator::global()->bounded(700));
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            problem = startOn(number);
            if (problem.isEmpty())
                return {};
        }
        return problem.isEmpty() ? QStringLiteral("no free X display was found") : problem;
    }

    const QString& name() const { return m_name; }

private:
    // Starts the server on a display; it is ready once its socket is there.
    QString startOn(int number)
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QLatin1Char(':') + QString::number(number), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        // Without it the server resets when one test's program leaves, and
                        // the next program's connection can fall into that reset.
                        QStringLiteral("-noreset")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket) && waited.elapsed() < kWaitMs &&
               m_server.state() != QProcess::NotRunning)
            m_server.waitForFinished(100);
        if (m_server.state() == QProcess::NotRunning || !QFile::exists(socket)) {
            m_server.kill();
            m_server.waitForFinished(2000);
            return QStringLiteral("Xvfb did not start: ") +
                   QString::fromLocal8Bit(m_server.readAllStandardError());
        }
        m_name = QLatin1Char(':') + QString::number(number);
        return {};
    }

    QProcess m_server;
    QString m_name;
};

// What differs between the two applications: where their data lives and what their tables are
// called. Everything the user does is the same.
struct Application
{
    TWizardAnswers answers;
    QString sampleCopy;
    QString driver;       // to look at the data directly
    QString host;         // the file, or the server's socket folder
    QString database;     // the server's database
    QString user;         // the server's user
    QString accountTable; // where "Register" puts a new user
};

class GeneratedApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void loginPasswordFieldStartsEmptyAndHidesWhatIsTyped();
    void sampleApplicationWorksThroughItsWindows();
    void ownSettingsOnPostgreSqlWorkThroughItsWindows();

private:
    QString buildApplication(const Application& application);
    Application sampleApplication();
    void useApplication(const Application& application);

    // Driving the running program.
    QString windowId(const QString& title) const;
    bool xdotool(const QStringList& arguments) const;
    void click(int windowIndex, const QString& item);
    void clickAt(int windowIndex, int x, int y);
    void type(int windowIndex, const QString& item, const QString& text);
    void selectLastGridRow(int windowIndex, const QString& grid);
    const TItem& item(int windowIndex, const QString& name) const;
    const TItem& button(int windowIndex, const QString& caption) const;
    bool shown(int windowIndex) const { return !windowId(title(windowIndex)).isEmpty(); }
    QString title(int windowIndex) const { return m_project.ArrWindows[size_t(windowIndex)].Title; }
    // Waits for the steps of the next event; the steps that ran.
    std::vector<RunTraceEntry> stepsOfNextEvent(size_t count);

    // Looking at the data.
    QSqlDatabase data(const Application& application) const;
    QStringList rows(const Application& application, const QString& sql) const;

    QTemporaryDir m_dir;
    PrivateDisplay m_display;
    QString m_displayProblem;
    bool m_displayMissing = false;
    test::TestServers m_servers;
    TProject m_project;
    RunTraceReader m_trace;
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
    m_displayMissing = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
                       QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    m_displayProblem = m_display.start();
}

void GeneratedApplicationTest::cleanupTestCase()
{
    m_servers.stop();
}

QString GeneratedApplicationTest::windowId(const QString& title) const
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    search.setProcessEnvironment(environment);
    QString pattern = QRegularExpression::escape(title);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QLatin1Char('^') + pattern + QLatin1Char('$')});
    search.waitForFinished(kWaitMs);
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n')).first();
}

bool GeneratedApplicationTest::xdotool(const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(kWaitMs) && tool.exitCode() == 0;
}

const TItem& GeneratedApplicationTest::item(int windowIndex, const QString& name) const
{
    for (const TItem& each : m_project.ArrWindows[size_t(windowIndex)].ArrItems)
        if (each.Name == name)
            return each;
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
    QTRY_VERIFY_WITH_TIMEOUT(!(id = windowId(title(windowIndex))).isEmpty(), kWaitMs);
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
    if (clicked.ParentName != QLatin1String("Panel10")) {
        const TItem& parent = item(windowIndex, clicked.ParentName);
        x += parent.X;
        y += parent.Y;
    }
    clickAt(windowIndex, x, y);
}

void GeneratedApplicationTest::type(int windowIndex, const QString& name, const QString& text)
{
    click(windowIndex, name);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    QVERIFY(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}));
}

// The newest record is the grid's last row: a click into the first row, then the end of the
// grid.
void GeneratedApplicationTest::selectLastGridRow(int windowIndex, const QString& grid)
{
    const TItem& shownGrid = item(windowIndex, grid);
    clickAt(windowIndex, shownGrid.X + 40, shownGrid.Y + 32);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}));
}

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

QSqlDatabase GeneratedApplicationTest::data(const Application& application) const
{
    const QString name = QStringLiteral("look-") + application.driver;
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name)
                          : QSqlDatabase::addDatabase(application.driver, name);
    if (application.driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(application.host);
    } else {
        db.setHostName(application.host);
        db.setDatabaseName(application.database);
        db.setUserName(application.user);
    }
    db.open();
    return db;
}

// Each row of a query's result as its fields joined by "|".
QStringList GeneratedApplicationTest::rows(const Application& application, const QString& sql) const
{
    QSqlQuery query(data(application));
    QStringList found;
    if (!query.exec(sql)) {
        found << QStringLiteral("error: ") + query.lastError().text();
        return found;
    }
    while (query.next()) {
        QStringList fields;
        for (int f = 0; f < query.record().count(); ++f)
            fields << query.value(f).toString();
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
    return std::all_of(steps.begin(), steps.end(), [](const RunTraceEntry& step) {
        return step.result == RunTraceEntry::Result::Done;
    });
}

// The wizard's "Finish" on a new project, saved into a program.
QString GeneratedApplicationTest::buildApplication(const Application& application)
{
    m_project = TProject();
    TDesignerState state;
    TDataContext context{m_project, state};
    FinishWizard(context, application.answers, application.sampleCopy);
    const QString program = m_dir.filePath(QStringLiteral("Shop.exe"));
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
    if (!copySampleDatabase(kSampleDatabase, application.sampleCopy, &why))
        qWarning("%s", qPrintable(why));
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dumpPath);
    environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    running.setProcessEnvironment(environment);
    running.start(program, {});
    QVERIFY(running.waitForFinished(kWaitMs));
    QCOMPARE(running.exitCode(), 0);
    QFile dump(dumpPath);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QHash<QString, QJsonObject> items;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(dump.readAll()).object().value(QStringLiteral("items")).toArray())
        items.insert(value.toObject().value(QStringLiteral("name")).toString(), value.toObject());
    const QJsonObject password = items.value(QStringLiteral("password_db"));
    QCOMPARE(password.value(QStringLiteral("text")).toString(), QString());
    QCOMPARE(password.value(QStringLiteral("password")).toBool(), true);
    const QJsonObject user = items.value(QStringLiteral("username_db"));
    QVERIFY(user.contains(QStringLiteral("password")));
    QCOMPARE(user.value(QStringLiteral("password")).toBool(), false);
}

void GeneratedApplicationTest::useApplication(const Application& application)
{
    const QString program = buildApplication(application);
    QVERIFY(!program.isEmpty());

    const int account = 1;
    const TUserType& accountType = m_project.ArrUserTypes[size_t(account)];
    const TEntity& table = m_project.ArrEntities[0];
    const QString tableName = table.Name;
    const QString grid = tableName + QStringLiteral("_db");

    const QString tracePath = m_dir.filePath(QStringLiteral("shop.trace"));
    QFile::remove(tracePath);
    m_trace.setPath(tracePath);
    m_pending.clear();
    QProcess running;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), tracePath);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.remove(QStringLiteral("KIVO_RUNTIME_DUMP"));
    running.setProcessEnvironment(environment);
    running.start(program, {});
    QVERIFY(running.waitForStarted());
    auto stop = qScopeGuard([&running] {
        running.terminate();
        if (!running.waitForFinished(5000))
            running.kill();
    });
    QTRY_VERIFY2_WITH_TIMEOUT(shown(0) || running.state() == QProcess::NotRunning,
                              "the program's window did not come", kWaitMs);
    QVERIFY2(running.state() == QProcess::Running, running.readAllStandardError().constData());

    // Register: the Sign Up form adds the new user to the account table.
    click(0, accountType.Name + QStringLiteral("_reg"));
    const int signUp = accountType.SUFIndex;
    QTRY_VERIFY_WITH_TIMEOUT(shown(signUp), kWaitMs);
    QCOMPARE(stepsOfNextEvent(1).front().result, RunTraceEntry::Result::Done);
    const QString newPassword =
        QStringLiteral("pw-") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
    for (const TField& field : accountType.ArrFields) {
        const bool isPassword = field.Name == accountType.PasswordField;
        type(signUp, field.Name + QStringLiteral("_db"),
             isPassword ? newPassword : QStringLiteral("Ada ") + field.Name);
    }
    click(signUp, button(signUp, QStringLiteral("Sign Up")).Name);
    std::vector<RunTraceEntry> steps = stepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(rows(application, QStringLiteral("select %1 from %2 where %3 = 'Ada %3'")
                                   .arg(accountType.PasswordField, application.accountTable,
                                        accountType.UsernameField)),
             QStringList{newPassword});
    QTRY_VERIFY_WITH_TIMEOUT(!shown(signUp), kWaitMs);

    // A wrong password does not log in, nor does the right password with another user name;
    // the new user's name and password show the account's overview.
    const int overview = accountType.OFIndex;
    const TItem& login = button(0, QStringLiteral("Login"));
    const QString userName = QStringLiteral("Ada ") + accountType.UsernameField;
    for (const auto& [name, password] : {std::pair{userName, QStringLiteral("not-the-password")},
                                         std::pair{QStringLiteral("admin"), newPassword}}) {
        type(0, QStringLiteral("username_db"), name);
        type(0, QStringLiteral("password_db"), password);
        click(0, login.Name);
        steps = stepsOfNextEvent(1);
        QCOMPARE(steps.front().condition, std::optional<bool>(false));
        QCOMPARE(steps.front().result, RunTraceEntry::Result::Skipped);
        QVERIFY(!shown(overview));
    }
    type(0, QStringLiteral("username_db"), userName);
    type(0, QStringLiteral("password_db"), newPassword);
    click(0, login.Name);
    steps = stepsOfNextEvent(1);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(steps.front().condition, std::optional<bool>(true));
    QTRY_VERIFY_WITH_TIMEOUT(shown(overview), kWaitMs);

    // Add a product.
    const QString countSql = QStringLiteral("select count(*) from %1").arg(tableName);
    const int before = rows(application, countSql).value(0).toInt();
    click(overview, tableName + QStringLiteral("_ds"));
    QTRY_VERIFY_WITH_TIMEOUT(shown(table.NRFIndex), kWaitMs);
    stepsOfNextEvent(1);
    type(table.NRFIndex, QStringLiteral("name_db"), QStringLiteral("Blue Mug"));
    type(table.NRFIndex, QStringLiteral("price_db"), QStringLiteral("4.5"));
    type(table.NRFIndex, QStringLiteral("quantity_db"), QStringLiteral("7"));
    click(table.NRFIndex, button(table.NRFIndex, QStringLiteral("Save")).Name);
    steps = stepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    const QString productSql =
        QStringLiteral("select name, price, quantity from %1 where name like '%Mug'")
            .arg(tableName);
    QCOMPARE(rows(application, productSql), QStringList{QStringLiteral("Blue Mug|4.5|7")});

    // List: the grid holds every record, the new one among them.
    click(overview, tableName + QStringLiteral("_vr"));
    steps = stepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(steps.front().values, QStringList{QString::number(before + 1)});
    QTRY_VERIFY_WITH_TIMEOUT(shown(table.VAFIndex), kWaitMs);

    // Edit the selected record: its values come into the Change Record form; a new name and
    // price are saved into the same record.
    selectLastGridRow(table.VAFIndex, grid);
    click(table.VAFIndex, tableName + QStringLiteral("_es"));
    steps = stepsOfNextEvent(4);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(steps[0].values,
             (QStringList{QStringLiteral("Blue Mug"), QStringLiteral("Blue Mug")}));
    QCOMPARE(steps[1].values.value(1), QStringLiteral("4.5"));
    QCOMPARE(steps[2].values.value(1), QStringLiteral("7"));
    QTRY_VERIFY_WITH_TIMEOUT(shown(table.ERFIndex), kWaitMs);
    type(table.ERFIndex, QStringLiteral("name_db"), QStringLiteral("Green Mug"));
    type(table.ERFIndex, QStringLiteral("price_db"), QStringLiteral("9.75"));
    click(table.ERFIndex, button(table.ERFIndex, QStringLiteral("Save")).Name);
    steps = stepsOfNextEvent(5);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(rows(application, productSql), QStringList{QStringLiteral("Green Mug|9.75|7")});
    QCOMPARE(rows(application, countSql), QStringList{QString::number(before + 1)});
    QTRY_VERIFY_WITH_TIMEOUT(!shown(table.ERFIndex), kWaitMs);

    // Delete the selected record: it is gone, and the grid is loaded again without it.
    selectLastGridRow(table.VAFIndex, grid);
    click(table.VAFIndex, tableName + QStringLiteral("_ds"));
    steps = stepsOfNextEvent(2);
    QVERIFY2(allDone(steps), qPrintable(resultsOf(steps).join(QLatin1Char('\n'))));
    QCOMPARE(steps[0].values, QStringList{QStringLiteral("Green Mug")});
    QCOMPARE(steps[1].values, QStringList{QString::number(before)});
    QCOMPARE(rows(application, productSql), QStringList());
    QCOMPARE(rows(application, countSql), QStringList{QString::number(before)});

    // Nothing failed on the way.
    QVERIFY2(!running.readAllStandardError().contains("failed:"), "a step failed");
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

void GeneratedApplicationTest::ownSettingsOnPostgreSqlWorkThroughItsWindows()
{
    if (!m_displayProblem.isEmpty()) {
        // Only missing programs are a reason to skip; a display that would not start is a fault.
        if (m_displayMissing && !testsupport::missingToolsFail())
            QSKIP(qPrintable(m_displayProblem));
        QFAIL(qPrintable(m_displayProblem));
    }
    m_servers.startPostgres();
    if (m_servers.postgresMissing && !testsupport::missingToolsFail())
        QSKIP(qPrintable(m_servers.postgresProblem));
    QVERIFY2(m_servers.postgresReady, qPrintable(m_servers.postgresProblem));

    Application application;
    application.sampleCopy = m_dir.filePath(QStringLiteral("sampledb.mdb"));
    application.driver = QStringLiteral("QPSQL");
    application.host = m_servers.postgresSocketDir();
    application.database = QStringLiteral("postgres");
    application.user = QString::fromLatin1(test::kPostgresUser);
    application.accountTable = QStringLiteral("members");
    for (const char* statement :
         {"create table products (id serial primary key, name text, price double precision, "
          "quantity integer)",
          "insert into products (name, price, quantity) values ('Desk Lamp', 24.5, 12), "
          "('Stapler', 7.95, 35)",
          "create table members (id serial primary key, username text, password text)"}) {
        QSqlQuery query(data(application));
        QVERIFY2(query.exec(QString::fromLatin1(statement)), qPrintable(query.lastError().text()));
    }

    TConnectionSettings server;
    server.Dbms = kDbmsPostgreSql;
    server.Location = application.host;
    server.Database = application.database;
    server.Parameters = {{QStringLiteral("User"), application.user}};
    TWizardAnswers& answers = application.answers;
    answers.SampleTable = false;
    answers.TableConnection = server;
    answers.TableName = QStringLiteral("products");
    answers.TableFieldRows = {{QStringLiteral("name"), QStringLiteral("String")},
                              {QStringLiteral("price"), QStringLiteral("Real")},
                              {QStringLiteral("quantity"), QStringLiteral("Integer")}};
    answers.PrimaryKey = QStringLiteral("name");
    answers.UserTypes = WizardUserTypes::MultipleWithOwn;
    answers.UserConnection = server;
    answers.UserTypeName = application.accountTable;
    answers.UserFieldRows = {{QStringLiteral("username"), QStringLiteral("String")},
                             {QStringLiteral("password"), QStringLiteral("String")}};
    answers.UsernameField = QStringLiteral("username");
    answers.PasswordField = QStringLiteral("password");
    useApplication(application);
    QSqlDatabase::database(QStringLiteral("look-QPSQL"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("look-QPSQL"));
}

} // namespace kivo

QTEST_GUILESS_MAIN(kivo::GeneratedApplicationTest)
#include "GeneratedApplicationTest.moc"
