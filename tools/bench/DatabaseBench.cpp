// How fast built programs work with their databases: 10,000 records added by "Add New Record To
// Table" steps (one event of 10,000 steps, each taking a text field's value), and a table of
// 100,000 records loaded into a DB Grid: when the first rows show, when all are in, and how long
// scrolling to the end and back takes. SQLite always; PostgreSQL when its server programs are
// installed (the bench starts its own server in a temporary folder on a local socket).
// Run with QT_QPA_PLATFORM=offscreen (`make bench` does).

#include "database/KivoDataModule.h"
#include "engine/StepRunner.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetDbGrid.h"
#include "model/KivoProjectU.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

#include <pwd.h>
#include <unistd.h>

using namespace kivo;

namespace {

// KIVO_DB_BENCH_SCALE divides both counts, for a quick look.
const int kScale = std::max(1, qEnvironmentVariableIntValue("KIVO_DB_BENCH_SCALE"));
// With KIVO_DB_BENCH_SCALE unset or not a number, Qt returns 0, so kScale is 1 and the counts are
// 10,000 and 100,000; a scale of 4 gives 2,500 and 25,000.
const int kAddedRecords = 10000 / kScale;
const int kGridRecords = 100000 / kScale;
const QString kWindow = QStringLiteral("MainWindow");

// Every item starts at (10, 10) with the parent Panel10; callers move an item down by setting Y
// afterwards.
TItem makeItem(int type, const QString& name, int width, int height)
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = 10;
    item.Y = 10;
    item.Width = width;
    item.Height = height;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QStringLiteral("Panel10");
    return item;
}

// One database to bench: connection is what the program's steps are given, while direct reaches
// the same database from the bench itself.
struct Target
{
    QString name;
    TDbConnection connection;
    // A direct connection for setting up the tables.
    std::function<QSqlDatabase()> direct;
};

// Builds a button-click step of the given catalogue action and stores the target's engine,
// location and database under the parameter names from the action's catalogue entry. A user, when
// set, is written as "User=name||||"; the SQLite target has no user, so that text stays empty.
TKivoAction dbStep(int actionId, const Target& target)
{
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    step.ParamsI.insert(info->db.engine, target.connection.engine);
    step.ParamsS.insert(info->db.location, target.connection.location);
    step.ParamsS.insert(info->db.database, target.connection.database);
    QString parameters;
    if (!target.connection.user.isEmpty())
        parameters = QStringLiteral("User=") + target.connection.user + QStringLiteral("||||");
    step.ParamsS.insert(info->db.parameters, parameters);
    return step;
}

// Runs one statement and, when it fails, prints the statement with the driver's error; callers
// chain these calls with && so the first failure stops the rest.
bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        std::fprintf(stderr, "  %s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Drops and recreates both tables so each run starts empty, then fills big with kGridRecords rows
// in one transaction through a single prepared insert.
bool prepareTables(const Target& target, bool postgres)
{
    QSqlDatabase db = target.direct();
    if (!db.open()) {
        std::fprintf(stderr, "  cannot open: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    // PostgreSQL needs serial for generated ids; in SQLite the database itself fills an integer
    // primary key column.
    const QString key =
        postgres ? QStringLiteral("serial primary key") : QStringLiteral("integer primary key");
    bool ok =
        exec(db, QStringLiteral("drop table if exists added")) &&
        exec(db, QStringLiteral("drop table if exists big")) &&
        exec(db, QStringLiteral("create table added (id %1, name text, qty integer)").arg(key)) &&
        exec(db, QStringLiteral("create table big (id %1, name text, price real, "
                                "added text)")
                     .arg(key));
    ok = ok && db.transaction();
    QSqlQuery insert(db);
    ok = ok &&
         insert.prepare(QStringLiteral("insert into big (name, price, added) values (?, ?, ?)"));
    // The ok test in the loop stops at the first failed insert, and the commit is then skipped.
    for (int i = 0; ok && i < kGridRecords; ++i) {
        insert.addBindValue(QStringLiteral("Product %1").arg(i));
        insert.addBindValue(i * 0.25);
        // The day runs from 1 to 28 and is padded to two digits: row 30 gives 30 % 28 + 1 = 3,
        // written as "03".
        insert.addBindValue(QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        ok = insert.exec();
    }
    ok = ok && db.commit();
    db.close();
    return ok;
}

// Runs an event of the program on a thread of its own, as the program runs events whose steps
// wait, while this thread keeps the window going; returns the milliseconds it took.
double runEvent(RuntimeProgram& program, const TProject& project, const TItem& button,
                const std::function<void()>& whileRunning = {})
{
    // KIVO_DB_BENCH_TRACE, when set, names a trace file for the engine; when it is unset,
    // qEnvironmentVariable gives an empty name.
    EngineSettings settings;
    settings.traceFile = qEnvironmentVariable("KIVO_DB_BENCH_TRACE");
    StepRunner runner(project, program, settings);
    // The timer starts before the thread is created, so the result includes starting the thread.
    QElapsedTimer timer;
    timer.start();
    std::optional<EventResult> result;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { result = runner.runEvent(kWindow, button, kEventButtonClick); }));
    worker->start();
    // Events are handled in slices of at most 5 ms, so the window keeps painting, and the callback
    // gets a turn between slices while the steps run.
    while (!worker->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (whileRunning)
            whileRunning();
    }
    worker->wait();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A failed step is reported, but its time is still returned and printed.
    if (result && result->failure())
        std::fprintf(stderr, "  step failed: %s\n", qPrintable(result->failure()->reason));
    return ms;
}

void benchTarget(const Target& target, bool postgres)
{
    std::printf("%s\n", qPrintable(target.name));
    QElapsedTimer setup;
    setup.start();
    // When the tables cannot be prepared, the target is skipped; the error has already been
    // printed.
    if (!prepareTables(target, postgres))
        return;
    std::printf("  setting up %d records directly: %.0f ms\n", kGridRecords,
                double(setup.elapsed()));

    TProject project;
    project.Title = QStringLiteral("Database bench");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Width = 700;
    window.Height = 500;
    TItem name = makeItem(kItemTextField, QStringLiteral("Name"), 200, 24);
    // Each added record takes this text; its quotes, semicolon and "--" would break any statement
    // that pastes the text straight into SQL.
    name.Caption = QStringLiteral("Chair 'O'Brien'; --");
    window.ArrItems.push_back(name);
    TItem grid = makeItem(kItemDBGrid, QStringLiteral("Grid"), 600, 400);
    grid.Y = 50;
    grid.Caption = QStringLiteral("name||||price||||added||||");
    window.ArrItems.push_back(grid);
    TItem adder = makeItem(kItemButton, QStringLiteral("Add"), 80, 24);
    TKivoAction add = dbStep(kActionAddRecord, target);
    // Param3 names the table and Param9 pairs each column with its value as "column=value||||":
    // name takes MainWindow.Name, the text field above, and qty takes the constant 3.
    add.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("added"));
    add.ParamsS.insert(QStringLiteral("Param9"),
                       QStringLiteral("name=MainWindow.Name||||qty=3||||"));
    // The same step is copied kAddedRecords times into the button, so one click runs all the steps
    // as one event.
    for (int i = 0; i < kAddedRecords; ++i)
        adder.Actions.push_back(add);
    TItem loader = makeItem(kItemButton, QStringLiteral("Load"), 80, 24);
    TKivoAction load = dbStep(kActionDBGridLoadTable, target);
    // Param3b is the table, Param5 is the grid to fill, and Param9b pairs each column with a grid
    // heading, here the same names as in the grid's caption.
    load.ParamsS.insert(QStringLiteral("Param3b"), QStringLiteral("big"));
    load.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("Grid"));
    load.ParamsI.insert(QStringLiteral("Param10"), 0);
    load.ParamsS.insert(QStringLiteral("Param9b"),
                        QStringLiteral("name=name||||price=price||||added=added||||"));
    loader.Actions.push_back(load);
    window.ArrItems.push_back(adder);
    window.ArrItems.push_back(loader);

    RuntimeProgram program(project);
    program.start();
    // Lets the started window handle its pending events before its Grid widget is looked up.
    QCoreApplication::processEvents();
    auto* shown =
        qobject_cast<ItemDbGrid*>(program.mainWindow()->items().widget(QStringLiteral("Grid")));

    // Items were pushed as Name, Grid, Add, Load, so the Add and Load buttons are ArrItems[2] and
    // [3]; changing the push order changes which event runs here.
    const double addMs = runEvent(program, project, window.ArrItems[2]);
    std::printf("  %d records added by steps: %.0f ms (%.3f ms per record)\n", kAddedRecords, addMs,
                addMs / kAddedRecords);

    QElapsedTimer timer;
    // This timer and the one inside runEvent both start just before the load, so first rows, all
    // rows and shown are measured from about the same moment.
    timer.start();
    double firstRowsMs = -1;
    // The callback runs after each event slice; once the grid's model has a row, it paints the
    // grid with grab() and records the time only once, because firstRowsMs is then no longer
    // negative. If no row shows before the event ends, -1 is printed.
    const double loadMs = runEvent(program, project, window.ArrItems[3], [&] {
        if (firstRowsMs < 0 && shown->model()->rowCount() > 0) {
            shown->grab();
            firstRowsMs = double(timer.nsecsElapsed()) / 1e6;
        }
    });
    // Paints once more after the load, so shownMs includes drawing the full table.
    shown->grab();
    const double shownMs = double(timer.nsecsElapsed()) / 1e6;
    QElapsedTimer scroll;
    scroll.start();
    // Each move is followed by grab(), so the time includes painting; the middle record is
    // kGridRecords / 2, which is 50,000 at scale 1.
    shown->scrollToBottom();
    shown->grab();
    shown->selectRecord(kGridRecords / 2);
    shown->grab();
    shown->scrollToTop();
    shown->grab();
    std::printf("  %d records into a DB Grid: first rows shown after %.0f ms, all %d rows in "
                "after %.0f ms, shown %.0f ms; scrolling to the end, the middle and back %.0f ms\n",
                kGridRecords, firstRowsMs, shown->model()->rowCount(), loadMs, shownMs,
                double(scroll.nsecsElapsed()) / 1e6);
}

// Runs a program to its end and returns an empty string on success; on failure, a non-zero exit or
// a run longer than 120 seconds, it returns the merged output and Qt's error text.
QString runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = arguments;
    QString executable = program;
    // As root, the command runs as the postgres user through runuser, because the PostgreSQL
    // server programs refuse to run as root.
    if (::geteuid() == 0) {
        command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--"), program} +
                  arguments;
        executable = QStringLiteral("runuser");
    }
    process.start(executable, command);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return {};
}

// A PostgreSQL server of the bench's own, stopped when it ends.
class Postgres
{
public:
    // Takes the server programs from the last folder, in name order, under /usr/lib/postgresql,
    // creates a cluster in the temporary folder and starts it. Any failure returns false and
    // leaves m_running false, so the destructor stops nothing.
    bool start()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        const QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty())
            return false;
        m_bin = root.filePath(versions.last() + QStringLiteral("/bin"));
        if (!m_dir.isValid())
            return false;
        QDir().mkpath(socketDir());
        // As root, others get read and enter rights on the temporary folder, and postgres becomes
        // owner of pg and its socket folder, so initdb and the server, both run as postgres, can
        // write there.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user)
                return false;
            QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther |
                                                    QFile::ReadOther);
            for (const QString& path : {m_dir.path() + QStringLiteral("/pg"), socketDir()}) {
                if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
                    return false;
            }
        }
        // Creates a cluster that trusts every local connection, with kivo as superuser, UTF8
        // encoding and the C locale; --no-sync skips flushing to disk.
        QString problem = runToEnd(
            m_bin + QStringLiteral("/initdb"),
            {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("trust"),
             QStringLiteral("-U"), QStringLiteral("kivo"), QStringLiteral("-E"),
             QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
        // Starts the server only if initdb succeeded: -k puts its socket in socketDir, the empty
        // listen_addresses opens no TCP port, and -w waits until the server accepts connections.
        if (problem.isEmpty())
            problem = runToEnd(m_bin + QStringLiteral("/pg_ctl"),
                               {QStringLiteral("-D"), data(), QStringLiteral("-l"),
                                m_dir.path() + QStringLiteral("/pg/log"), QStringLiteral("-o"),
                                QStringLiteral("-k %1 -c listen_addresses=").arg(socketDir()),
                                QStringLiteral("-w"), QStringLiteral("start")});
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(problem));
            return false;
        }
        m_running = true;
        return true;
    }
    // Stops the server only if start() got it running; members are destroyed after this body runs,
    // so the server stops before m_dir deletes its folder.
    ~Postgres()
    {
        if (m_running)
            runToEnd(m_bin + QStringLiteral("/pg_ctl"),
                     {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"),
                      QStringLiteral("-w"), QStringLiteral("stop")});
    }
    // Passed as the host name; for the PostgreSQL client library, a host that is a path names the
    // folder of a local socket.
    QString socketDir() const { return m_dir.path() + QStringLiteral("/pg/sock"); }

private:
    QString data() const { return m_dir.path() + QStringLiteral("/pg/data"); }

    // The server runs as its own user, who must reach this folder.
    QTemporaryDir m_dir{QStringLiteral("/tmp/kivo-dbbench-XXXXXX")};
    QString m_bin;
    bool m_running = false;
};

} // namespace

// --demo FOLDER: a project with a DB Grid, its DB Navigator and a shop database of 1,000
// products in the folder, for looking at a built program (`kivo build` it, then run it).
int writeDemo(const QString& folder)
{
    // Writes shop.mdb and shop.kivo into folder; returns 1 if the database cannot be opened or its
    // table cannot be created, and 0 otherwise.
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("shop.mdb"));
    {
        // The connection lives inside this block, so no QSqlDatabase still holds it when
        // removeDatabase runs below.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(file);
        if (!db.open() ||
            !exec(db, QStringLiteral("create table products (id integer primary key, name text, "
                                     "price real, qty integer)")))
            return 1;
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into products (name, price, qty) values (?, ?, ?)"));
        // Rows 1 to 1000; row 17, for example, gets the price 21.25 and the quantity 17 % 17 = 0.
        for (int i = 1; i <= 1000; ++i) {
            insert.addBindValue(QStringLiteral("Product %1").arg(i));
            insert.addBindValue(i * 1.25);
            insert.addBindValue(i % 17);
            insert.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));

    TProject project;
    project.Title = QStringLiteral("Shop records");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Title = QStringLiteral("Shop records");
    window.Width = 520;
    window.Height = 380;
    TItem grid = makeItem(kItemDBGrid, QStringLiteral("products_db"), 480, 260);
    grid.Y = 20;
    grid.Caption = QStringLiteral("Product||||Price||||In stock||||");
    grid.Location = QStringLiteral("id");
    window.ArrItems.push_back(grid);
    TItem navigator = makeItem(kItemDBNavigator, QStringLiteral("nav"), 300, 25);
    navigator.Y = 290;
    // The navigator's caption names the grid as window.item.
    navigator.Caption = kWindow + QStringLiteral(".products_db");
    window.ArrItems.push_back(navigator);
    Target target;
    target.connection.engine = kDbmsAccess;
    target.connection.location = file;
    TKivoAction load = dbStep(kActionDBGridLoadTable, target);
    // The load step sits on the program item under the launch event, so the grid fills when the
    // built program starts; Param9b puts name, price and qty under the grid's three headings.
    load.ParamsI.insert(QStringLiteral("EventID"), kEventProgramLaunch);
    load.ParamsS.insert(QStringLiteral("Param3b"), QStringLiteral("products"));
    load.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("products_db"));
    load.ParamsI.insert(QStringLiteral("Param10"), 0);
    load.ParamsS.insert(QStringLiteral("Param9b"),
                        QStringLiteral("name=Product||||price=Price||||qty=In stock||||"));
    project.ProgramItem.Actions.push_back(load);
    KivoProject::writeProject(project, QDir(folder).filePath(QStringLiteral("shop.kivo")));
    // Prints the project's path, ready for `kivo build`.
    std::printf("%s\n", qPrintable(QDir(folder).filePath(QStringLiteral("shop.kivo"))));
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Only `--demo FOLDER`, with exactly one argument after the flag, writes the demo; any other
    // command line runs the bench.
    if (argc == 3 && QByteArray(argv[1]) == "--demo")
        return writeDemo(QString::fromLocal8Bit(argv[2]));
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    std::printf("Database bench (%d records added by steps, %d records into a DB Grid)\n",
                kAddedRecords, kGridRecords);

    // Holds the SQLite file for the whole run; the folder is deleted when main returns.
    QTemporaryDir dir;
    Target sqlite;
    sqlite.name = QStringLiteral("SQLite (\"MS Access\" file)");
    sqlite.connection.engine = kDbmsAccess;
    sqlite.connection.location = dir.filePath(QStringLiteral("bench.mdb"));
    // Reuses the named connection "bench-sqlite" when it already exists; database() with false
    // leaves it closed, so prepareTables opens it.
    sqlite.direct = [file = sqlite.connection.location] {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-sqlite"), false);
        if (!db.isValid())
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                           QStringLiteral("bench-sqlite"));
        db.setDatabaseName(file);
        return db;
    };
    benchTarget(sqlite, false);

    Postgres postgres;
    // When no server can be started, the bench ends here with exit code 0, after the SQLite
    // figures have been printed.
    if (!postgres.start()) {
        std::printf("PostgreSQL: skipped, no server could be started here\n");
        return 0;
    }
    Target pg;
    pg.name = QStringLiteral("PostgreSQL (local socket)");
    pg.connection.engine = kDbmsPostgreSql;
    pg.connection.location = postgres.socketDir();
    pg.connection.database = QStringLiteral("postgres");
    pg.connection.user = QStringLiteral("kivo");
    // Connects through the server's socket folder as kivo, the superuser that initdb created, to
    // the postgres database.
    pg.direct = [socket = postgres.socketDir()] {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-pg"), false);
        if (!db.isValid())
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-pg"));
        db.setHostName(socket);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("kivo"));
        return db;
    };
    // postgres lives until main returns, and its destructor then stops the server.
    benchTarget(pg, true);
    return 0;
}
