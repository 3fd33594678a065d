/*
 * Tests the recovery copy that Autosave writes of unsaved work, and how the builder offers it
 * back, removes it or reports failing to write it. Builder wires the project, window, lifecycle
 * and autosave together in one folder. Some tests run this same program again as a child process:
 * main() sends the --autosave-child and --failing-autosave-child switches to runChild and
 * runFailingChild, whose standard output the parent reads. Modal boxes are answered by timers
 * polling for the active modal widget, either through answerNextMessageBox or ModalAnswers, so no
 * test waits on a human.
 */
#include "app/ui/Autosave.h"
#include "../../support/LimitedChild.h"
#include "AppTestSupport.h"
#include "app/ui/MainViews.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "service/CustomFunctionRecords.h"
#include "service/WorkroomCustomFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstring>
#include <memory>

using namespace kivo;

namespace {

// The fixture path is joined at compile time from the KIVO_FIXTURES_DIR macro.
const QString kHandWritten = QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields an empty array, so a comparison with real contents
    // fails rather than throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The builder as the application puts it together, in a folder of its own.
struct Builder
{
    // The initialiser list relies on member declaration order: project and state exist before the
    // window, the window and store before the lifecycle, and the lifecycle before the autosave.
    // The lifecycle's own files and the recovery folder both sit in the given folder.
    explicit Builder(const QString& folder, const QStringList& arguments = {})
        : store(QDir(folder).filePath(QStringLiteral("registry.ini"))), window(project, state),
          lifecycle(window, project, state, store, arguments, test::lifecycleFilesIn(folder)),
          autosave(lifecycle, QDir(folder).filePath(QStringLiteral("recovery")))
    {
        // Answers the start-up question without a dialog, with 0.
        lifecycle.dialogs().askApplicationType = [] { return 0; };
        window.resize(1100, 700);
    }

    void dropButton()
    {
        DesignSurface* surface = window.surface();
        // Places one button at (300, 150) in surface coordinates, mapped to global because dropAt
        // takes a global point; each call is one unsaved change.
        surface->StartPlacement(kItemButton);
        surface->dropAt(surface->mapToGlobal(QPoint(300, 150)));
    }

    // Declared in construction order; reordering these members would hand the constructor
    // references to members not yet built.
    TProject project;
    TDesignerState state;
    UserStore store;
    BuilderWindow window;
    ProjectLifecycle lifecycle;
    Autosave autosave;
};

// The child process: opens the project, changes it, says when the copy is written and then
// waits to be killed.
int runChild(const QString& folder, const QString& project)
{
    // The child repeats the parent's initTestCase setup, since it never runs the test slots.
    setReportDelivery(false);
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    Builder builder(folder, {project});
    builder.window.show();
    builder.lifecycle.firstActivation();
    // Flushes at once because stdout is a pipe to the parent, which waits for this exact line;
    // left buffered, it could stay in this process until the kill.
    builder.autosave.onWritten = [] {
        std::fputs("copy written\n", stdout);
        std::fflush(stdout);
    };
    builder.dropButton();
    // Runs until the parent kills the process.
    return QApplication::exec();
}

QLabel* problemNotice(BuilderWindow& window)
{
    return window.statusBar()->findChild<QLabel*>(QLatin1String(Autosave::kProblemLabelName));
}

// The child process of a copy that cannot be written: two tries, then what the user was shown.
// A picture of the window may be asked for, to look at the notice (shot: where it goes).
int runFailingChild(const QString& folder, const QString& project, const QString& shot)
{
    setReportDelivery(false);
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    // Keeps the application alive when a rejected box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    test::ModalAnswers boxes; // no answers: any box that comes up is noted and closed
    Builder builder(folder, {project});
    builder.window.show();
    builder.lifecycle.firstActivation();
    // Two rounds, each with a new change, a forced write and a short wait so that queued events
    // such as a box's reject can run; the second failure must not add a second notice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        builder.dropButton();
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QTest::qWait(50);
    }
    // Finds every notice label by its object name; the parent expects exactly one.
    const QList<QLabel*> notices = builder.window.statusBar()->findChildren<QLabel*>(
        QLatin1String(Autosave::kProblemLabelName));
    QTextStream out(stdout);
    // A line-based report for the parent to match. Booleans go through the int overload, so
    // visible and pending print as 1 or 0.
    out << "notices: " << notices.size() << '\n';
    for (const QLabel* notice : notices)
        out << "visible: " << notice->isVisible() << "\nsaid: " << notice->text() << '\n';
    out << "boxes: " << boxes.seen.join(QLatin1Char(',')) << '\n';
    out << "pending: " << builder.autosave.pendingCopy().has_value() << '\n';
    // Only when a fifth argument names a file is a picture of the window saved.
    if (!shot.isEmpty())
        builder.window.grab().save(shot);
    return 0;
}

} // namespace

class AutosaveTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() and reset in cleanup(), so each test slot gets a fresh, empty folder that
    // is deleted afterwards.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Answers the next real message box with the button of that text, keeping what it said.
    void answerNextMessageBox(const QString& buttonText, QString* shown)
    {
        // Polls every 20 ms until a QMessageBox is the active modal widget; the timer is parented
        // to the test, so it is still deleted if no box ever comes.
        auto* timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, buttonText, shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->deleteLater();
            timer->stop();
            *shown = box->text() + QLatin1Char('\n') + box->informativeText();
            for (QAbstractButton* button : box->buttons()) {
                // Compares the raw text, mnemonic ampersand included, so callers pass "&Restore";
                // a box with no matching button is rejected.
                if (button->text() == buttonText) {
                    button->click();
                    return;
                }
            }
            box->reject();
        });
        timer->start();
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void aKilledBuilderOffersItsWorkBack()
    {
        const QString project = path(QStringLiteral("greeter.kivo"));
        QVERIFY(QFile::copy(kHandWritten, project));
        const QByteArray original = fileBytes(project);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Interval of one second (the variable counts seconds, as the last test shows with "3"
        // becoming 3000 ms), so the child writes its copy soon after the change.
        environment.insert(QString::fromLatin1(Autosave::kIntervalVariable), QStringLiteral("1"));
        // The offscreen platform lets the child run with no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // Starts this very test program; main() sees the switch and runs runChild with the folder
        // and the project.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--autosave-child"), m_dir->path(), project});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // readAllStandardOutput consumes what it returns, so the output is added up across polls;
        // on timeout, the message shows it along with the last 2000 bytes of stderr.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (said += child.readAllStandardOutput()).contains("copy written"),
            qPrintable(QString::fromLocal8Bit(said + child.readAllStandardError().right(2000))),
            20000);
        child.kill(); // SIGKILL: nothing of the builder runs any more
        QVERIFY(child.waitForFinished());
        // The user's file still holds exactly what was copied in; only the recovery copy has the
        // change.
        QCOMPARE(fileBytes(project), original);

        // The next start offers the copy, with the project's name and the time.
        Builder again(m_dir->path());
        const std::optional<RecoveryCopy> copy = again.autosave.pendingCopy();
        QVERIFY(copy.has_value());
        QCOMPARE(copy->title, QStringLiteral("Greeter"));
        QCOMPARE(copy->projectPath, project);
        QVERIFY(qAbs(copy->written.secsTo(QDateTime::currentDateTime())) < 60);
        // Swaps in the real message box, parented to the window, so the timer above can find and
        // answer it.
        again.autosave.askRestore = [&again](const RecoveryCopy& offered) {
            return Autosave::askWithMessageBox(offered, &again.window);
        };
        QString shown;
        answerNextMessageBox(QStringLiteral("&Restore"), &shown);
        again.window.show();
        again.lifecycle.firstActivation();
        QVERIFY2(shown.contains(QStringLiteral("\"Greeter\"")), qPrintable(shown));
        // The offered time must appear in the locale's long format of local time.
        QVERIFY2(
            shown.contains(QLocale().toString(copy->written.toLocalTime(), QLocale::LongFormat)),
            qPrintable(shown));

        // The restored project holds the change, is unsaved, and the user's file is untouched.
        const TWindow& window0 = again.project.ArrWindows[0];
        // ItemsCount() gives 5, and the dropped button sits at ArrItems[5].
        QCOMPARE(window0.ItemsCount(), 5);
        QCOMPARE(window0.ArrItems[5].ItemType, int(kItemButton));
        QVERIFY(again.window.surface()->mainControl(window0.ArrItems[5].Name));
        QCOMPARE(again.lifecycle.projectPath(), project);
        QVERIFY(again.lifecycle.hasUnsavedChanges());
        QCOMPARE(fileBytes(project), original);

        // Saving puts the work in the user's file and the copy goes, document and all.
        QVERIFY(again.lifecycle.saveProject());
        QVERIFY(!again.autosave.pendingCopy().has_value());
        QVERIFY(!QFileInfo::exists(again.autosave.documentPath()));
        TProject saved;
        QVERIFY(KivoProject::readProject(saved, project).complete);
        QCOMPARE(saved.ArrWindows[0].ItemsCount(), 5);
    }

    void discardingTheOfferRemovesTheCopy()
    {
        {
            // Scoped so the first builder is destroyed before the second starts, leaving its copy
            // behind as a closed builder would.
            Builder first(m_dir->path());
            first.window.show();
            first.lifecycle.firstActivation();
            first.dropButton();
            first.autosave.writeNow();
            first.autosave.waitForWrite();
            QVERIFY(first.autosave.pendingCopy().has_value());
        }
        Builder again(m_dir->path());
        again.autosave.askRestore = [&again](const RecoveryCopy& offered) {
            return Autosave::askWithMessageBox(offered, &again.window);
        };
        QString shown;
        answerNextMessageBox(QStringLiteral("&Discard"), &shown);
        again.lifecycle.firstActivation();
        // The project was never saved, so the offer names it "Untitled".
        QVERIFY2(shown.contains(QStringLiteral("\"Untitled\"")), qPrintable(shown));
        QVERIFY(!again.autosave.pendingCopy().has_value());
        QVERIFY(!QFileInfo::exists(again.autosave.documentPath()));
        // Discarding keeps the dropped button out; the first window's ItemsCount() is -1 here.
        QCOMPARE(again.project.ArrWindows[0].ItemsCount(), -1);
    }

    void onlyUnsavedWorkIsCopiedAndNeverOverTheUsersFile()
    {
        Builder builder(m_dir->path());
        builder.window.show();
        const QString project = path(QStringLiteral("greeter.kivo"));
        QVERIFY(QFile::copy(kHandWritten, project));
        builder.lifecycle.openProject(project);
        // Nothing changed: no copy.
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(!builder.autosave.pendingCopy().has_value());

        builder.dropButton();
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(builder.autosave.pendingCopy().has_value());
        QVERIFY(builder.autosave.documentPath() != project);
        // The copy must not land beside the user's file under a name that begins with the
        // project's name.
        QVERIFY(!builder.autosave.documentPath().startsWith(QFileInfo(project).absolutePath() +
                                                            QStringLiteral("/greeter")));
        QCOMPARE(fileBytes(project), fileBytes(kHandWritten));
        // Only the user can read the copy.
        QCOMPARE(QFileInfo(builder.autosave.folder()).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void aCopyThatCouldNotBeWrittenIsTriedAgain()
    {
        // The interval is read when the Builder is made, so the variable is set just for
        // construction and removed again at once.
        qputenv(Autosave::kIntervalVariable, "1");
        Builder builder(m_dir->path());
        qunsetenv(Autosave::kIntervalVariable);
        builder.window.show();
        builder.lifecycle.firstActivation();
        builder.dropButton();
        // A folder stands where the copy goes: this write fails, and the status bar says so.
        QVERIFY(QDir().mkpath(builder.autosave.documentPath()));
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        // A failed write leaves nothing to offer.
        QVERIFY(!builder.autosave.pendingCopy().has_value());
        QLabel* notice = problemNotice(builder.window);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("could not be copied for recovery")),
                 qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(builder.autosave.documentPath()),
                 qPrintable(notice->text()));
        // Once the way is free, the next tick writes the copy without another change, and the
        // notice goes.
        QVERIFY(QDir(builder.autosave.documentPath()).removeRecursively());
        // Up to five seconds at a one-second interval; the write must come from the timer alone,
        // since no new change is made.
        QTRY_VERIFY_WITH_TIMEOUT(builder.autosave.pendingCopy().has_value(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 5000);
        QVERIFY(builder.autosave.problem().isEmpty());
    }

    // A full disk (a file-size limit) or a recovery folder the user may not write in: the
    // status bar says why, once, no box interrupts the user, and the project is left alone.
    void aCopyThatCannotBeWrittenIsSaidOnceAndTheProjectStays_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<qint64>("maxFileBytes");
        QTest::addColumn<QString>("reason");
        // Each row gives whether the recovery folder is closed, the child's file-size limit in
        // bytes, and the error text expected in the notice.
        QTest::newRow("full disk") << false << qint64(4096) << QStringLiteral("File too large");
        QTest::newRow("read-only folder")
            << true << qint64(-1) << QStringLiteral("Permission denied");
    }

    void aCopyThatCannotBeWrittenIsSaidOnceAndTheProjectStays()
    {
        QFETCH(bool, readOnlyFolder);
        QFETCH(qint64, maxFileBytes);
        QFETCH(QString, reason);
        // The read-only row needs this program to be startable by an unprivileged user and is
        // skipped otherwise.
        if (readOnlyFolder &&
            !testsupport::unprivilegedUserCanRun(QCoreApplication::applicationFilePath()))
            QSKIP("another user cannot start this test program: a folder above it is closed to "
                  "others");
        const QString project = path(QStringLiteral("greeter.kivo"));
        QVERIFY(QFile::copy(kHandWritten, project));
        const QByteArray original = fileBytes(project);
        const QString recovery = path(QStringLiteral("recovery"));
        // Read and enter for owner, group and others, with no write bits.
        const QFileDevice::Permissions readAndEnter =
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (readOnlyFolder) {
            // The builder's other files go beside the recovery folder, which alone is closed.
            QVERIFY(QDir().mkpath(recovery));
            QVERIFY(QFile::setPermissions(recovery, readAndEnter));
            // The test folder stays writable for everyone, so only the recovery folder refuses
            // writes.
            QVERIFY(QFile::setPermissions(m_dir->path(), readAndEnter | QFileDevice::WriteOwner |
                                                             QFileDevice::WriteGroup |
                                                             QFileDevice::WriteOther));
        }
        // Restores owner write on the recovery folder when the slot ends, pass or fail, so the
        // temporary folder can be deleted in cleanup().
        const auto reopen = qScopeGuard(
            [&] { QFile::setPermissions(recovery, readAndEnter | QFileDevice::WriteOwner); });

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // Applies the row's file-size limit and the read-only flag to the child before it starts.
        testsupport::limitProcess(child, {maxFileBytes, readOnlyFolder});
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--failing-autosave-child"), m_dir->path(), project});
        // The failing child exits by itself after its two tries and its report.
        QVERIFY(child.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QString diagnostics = said + QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(diagnostics));
        // Exactly one notice, and it is visible.
        QVERIFY2(said.contains(QStringLiteral("notices: 1\nvisible: 1\n")),
                 qPrintable(diagnostics));
        QVERIFY2(said.contains(QStringLiteral("said: Your unsaved work could not be copied for "
                                              "recovery (")),
                 qPrintable(diagnostics));
        QVERIFY2(said.contains(reason), qPrintable(diagnostics));
        // An empty list after "boxes: " means no modal dialog came up at all.
        QVERIFY2(said.contains(QStringLiteral("boxes: \n")), qPrintable(diagnostics));
        QVERIFY2(said.contains(QStringLiteral("pending: 0")), qPrintable(diagnostics));
        QCOMPARE(fileBytes(project), original);
        // Nothing half-written is left in the recovery folder.
        QCOMPARE(QDir(recovery).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Closing the main window: the custom function records go to the user's store whatever the
    // answer; the recovery copy goes only when the close goes on.
    void closingTheBuilderKeepsTheFunctionRecordsAndEndsTheCopy_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("don't save") << QStringLiteral("Don't Save") << true;
        QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
    }

    void closingTheBuilderKeepsTheFunctionRecordsAndEndsTheCopy()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        // Sends the user store to a file in the test folder; the guard puts the default path back
        // when the slot ends.
        UserStore::setDefaultPath(path(QStringLiteral("user.ini")));
        const auto forgetStore = qScopeGuard([] { UserStore::setDefaultPath({}); });
        // A close that goes through must not quit the application in the middle of the test.
        QApplication::setQuitOnLastWindowClosed(false);

        Builder builder(m_dir->path());
        WorkroomCustomFunctions functions;
        // Adds the views that use the custom functions to the window and lifecycle.
        addMainViews(builder.window, builder.lifecycle, functions);
        builder.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder.window));
        builder.lifecycle.firstActivation();
        builder.dropButton();
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(builder.autosave.pendingCopy().has_value());
        TCustomFunction ordered;
        ordered.GUID = QStringLiteral("{6B1F0C2E-1111-4A2B-9C3D-000000000042}");
        ordered.Name = QStringLiteral("Invoice Mailer");
        ordered.Status = kStatusAwaiting;
        // A record the user has not finished, which must reach the store whatever the answer.
        functions.lists().appendCurrent(ordered);

        test::ModalAnswers answers;
        answers.then([answer](QWidget* prompt) {
            for (QAbstractButton* button : prompt->findChildren<QAbstractButton*>()) {
                // Matches the button text with ampersands removed and spaces trimmed, so " &Don't
                // Save" matches "Don't Save".
                if (button->text().remove(QLatin1Char('&')).trimmed() == answer) {
                    button->click();
                    return;
                }
            }
        });
        // close() returns whether the window really closed: true for Don't Save, false for Cancel.
        QCOMPARE(builder.window.close(), closes);
        QVERIFY(answers.allGiven());
        // Exactly one prompt came up while closing.
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(builder.window.isVisible(), !closes);

        // A fresh UserStore reads the default path set above, so this reads what the close wrote.
        const TCustomFunctionLists stored = loadCustomFunctions(UserStore());
        QCOMPARE(stored.CustomFunctions.size(), size_t(1));
        QCOMPARE(stored.CustomFunctions[0].Name, ordered.Name);
        QCOMPARE(stored.CustomFunctions[0].GUID, ordered.GUID);
        // The copy and its file remain only when the close was cancelled.
        QCOMPARE(builder.autosave.pendingCopy().has_value(), !closes);
        QCOMPARE(QFileInfo::exists(builder.autosave.documentPath()), !closes);
        // A cancelled close leaves the work unsaved and open.
        QCOMPARE(builder.lifecycle.hasUnsavedChanges(), true);
    }

    void theIntervalComesFromTheEnvironment()
    {
        qputenv(Autosave::kIntervalVariable, "3");
        // Whole seconds become milliseconds: "3" gives 3000.
        QCOMPARE(Autosave::defaultIntervalMs(), 3000);
        qputenv(Autosave::kIntervalVariable, "nonsense");
        // A value that is not a number falls back to the default number of seconds.
        QCOMPARE(Autosave::defaultIntervalMs(), Autosave::kDefaultIntervalSeconds * 1000);
        qunsetenv(Autosave::kIntervalVariable);
        // With no variable set, the interval is two minutes; the variable is left unset for later
        // tests.
        QCOMPARE(Autosave::defaultIntervalMs(), 120000);
    }
};

int main(int argc, char** argv)
{
    // The child switches are checked before QtTest sees the arguments; each child branch builds
    // its own QApplication and returns its own exit code.
    if (argc >= 4 && std::strcmp(argv[1], "--autosave-child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "--failing-autosave-child") == 0) {
        QApplication app(argc, argv);
        return runFailingChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    }
    // With no switch, the slots run as a normal QtTest program.
    QApplication app(argc, argv);
    AutosaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AutosaveTest.moc"
