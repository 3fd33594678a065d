/*
 * Qt Test GUI tests of the Run Program, Stop and Save Program commands driven through the
 * builder's menus. The tests check the menu entries and their enabled states, and a run that
 * builds the program into the redirected temp folder, minimizes the window, and ends it on Stop.
 * Other tests check the message shown when the runtime is missing, a Save Program that reuses its
 * location but skips a repeat within two seconds, and that opening another project asks for the
 * location again. The fixture matches the problems list tests, and run failures are gathered into
 * m_failures through showRunFailed. The modal deploy dialog is answered by a timer that waits for
 * it.
 */
#include "app/ui/ProgramCommands.h"
#include "AppTestSupport.h"
#include "app/ui/ProjectLifecycle.h"
#include "builder/ui/DeployDialog.h"
#include "designer/ui/BuilderWindow.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace kivo;

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kEndTimeoutMs = 10000;

// Returns the first action in the menu whose text matches exactly, mnemonic ampersands included,
// or null.
QAction* actionIn(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Only top-level menu bar entries that have a submenu count, and the title must include its
// ampersand, as in "&Program".
QMenu* menuOf(const BuilderWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Searches all descendant push buttons of the dialog by exact text; null when none matches.
QPushButton* button(const QWidget& dialog, const QString& text)
{
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

class ProgramCommandsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    bool m_oldDelivery = true;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<ProgramCommands> m_commands;
    QStringList m_failures;

    QString path(const QString& name) const { return m_temp.filePath(name); }

    // Null when the Program menu or the entry is missing, so QVERIFY can report it.
    QAction* programCommand(const QString& text) const
    {
        QMenu* program = menuOf(*m_window, QStringLiteral("&Program"));
        return program != nullptr ? actionIn(program, text) : nullptr;
    }

    QAction* fileCommand(const QString& text) const { return actionIn(m_window->fileMenu(), text); }

    // The deploy dialog is modal: the answer is given from the event loop it runs.
    void whenDeployDialogShows(std::function<void(DeployDialog&)> answer)
    {
        // Parented to the test object and deleted after it answers, so each call answers exactly
        // one deploy dialog.
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, answer = std::move(answer)] {
            auto* dialog = qobject_cast<DeployDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // Stopped before answering, because the answer's Save click may run for a while and
            // the same dialog must not be answered twice.
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        });
        poll->start();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_temp.isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        // Folder for deployed programs; the save tests write out/Shop.exe here.
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        m_oldTemp = qgetenv("TMPDIR");
        m_oldDelivery = setReportDelivery(false);
        // Built programs start as our children's children and inherit these: they stay in a
        // folder of this test alone, off any screen and without dialogs of their own.
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        // Set in the environment that built programs inherit, so they start off screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));

        m_failures.clear();
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        const LifecycleFiles files = test::lifecycleFilesIn(m_temp.path());
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(), files);
        // The first activation of the window starts a new project: a blank one, without asking.
        m_life->dialogs().askApplicationType = [] { return int(TProject::kBlankApplication); };
        // Keeps a missing-file notice from blocking the test with a dialog.
        m_life->dialogs().showFileMissing = [](const QString&) {};
        m_commands = std::make_unique<ProgramCommands>(*m_window, *m_project, *m_state, *m_life);
        m_commands->showRunFailed = [this](const QString& message) { m_failures.append(message); };
        m_window->resize(1100, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        if (m_commands) {
            // A program left running by a failed check would outlive the test.
            const QString image = m_commands->runController().runningImagePath();
            if (!image.isEmpty())
                Processes::requestClose(QFileInfo(image).fileName());
            QTRY_VERIFY_WITH_TIMEOUT(!m_commands->runController().isWatching(), kEndTimeoutMs);
        }
        m_commands.reset();
        m_life.reset();
        m_window.reset();
        Folders::setBuilderFolderOverride(QString());
        qputenv("TMPDIR", m_oldTemp);
        setReportDelivery(m_oldDelivery);
    }

    void offersTheProgramCommands()
    {
        QAction* run = programCommand(QStringLiteral("Run Program"));
        QVERIFY(run);
        QCOMPARE(run->shortcut(), QKeySequence(Qt::Key_F9));
        QVERIFY(run->isEnabled());
        QAction* stop = programCommand(QStringLiteral("Stop Running The Program"));
        QVERIFY(stop);
        QVERIFY(!stop->isEnabled());
        QCOMPARE(m_commands->stopButton()->toolTip(), QStringLiteral("Stop Running The Program"));
        QVERIFY(fileCommand(QStringLiteral("Save Program")));
        QVERIFY(fileCommand(QStringLiteral("Save Program As")));
        // The building label already carries its text, but the progress bar stays hidden until a
        // run starts.
        QCOMPARE(m_commands->buildingLabel()->text(), QStringLiteral("Building"));
        QVERIFY(!m_commands->progressBar()->isVisible());
    }

    void runProgramStartsTheProgramAndStopEndsIt()
    {
        QAction* run = programCommand(QStringLiteral("Run Program"));
        QAction* stop = programCommand(QStringLiteral("Stop Running The Program"));
        QVERIFY(run && stop);

        run->trigger();
        // Progress shows at once; Run is disabled and Stop enabled while building.
        QVERIFY(m_commands->progressBar()->isVisible());
        QVERIFY(m_commands->buildingLabel()->isVisible());
        QVERIFY(!run->isEnabled());
        QVERIFY(stop->isEnabled());

        // The window minimizing marks that the built program has started; building may take up to
        // 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isMinimized(), kStartTimeoutMs);
        const QString image = m_commands->runController().runningImagePath();
        // In the builder's private folder inside the temporary folder.
        QCOMPARE(QFileInfo(image).absolutePath() + QLatin1Char('/'), Folders::tempFolder());
        QVERIFY(image.startsWith(path(QStringLiteral("tmp/"))));
        QVERIFY(image.endsWith(QStringLiteral("_tp.exe")));
        QVERIFY(QFileInfo::exists(image));
        QVERIFY(Processes::isRunning(QFileInfo(image).fileName()));
        QTRY_VERIFY(m_commands->runController().isWatching());
        QVERIFY(!m_commands->progressBar()->isVisible());
        QVERIFY(!run->isEnabled());
        QVERIFY(stop->isEnabled());

        // Stop ends the process, deletes its image and restores the window; then Run and Stop swap
        // back.
        stop->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!Processes::isRunning(QFileInfo(image).fileName()), kEndTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(image), kEndTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMinimized(), kEndTimeoutMs);
        QVERIFY(m_window->isVisible());
        QVERIFY(run->isEnabled());
        QVERIFY(!stop->isEnabled());
        QVERIFY(m_failures.isEmpty());
    }

    void aRunWithoutTheRuntimeTellsTheUser()
    {
        // A builder folder without its runtime: nothing can be copied.
        Folders::setBuilderFolderOverride(path(QStringLiteral("empty")));
        programCommand(QStringLiteral("Run Program"))->trigger();
        // The failure comes through showRunFailed with this exact text, and the window and
        // commands stay as before the run.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_failures, QStringList{QStringLiteral("Cannot copy files to temp directory.")},
            kStartTimeoutMs);
        QVERIFY(!m_window->isMinimized());
        QVERIFY(programCommand(QStringLiteral("Run Program"))->isEnabled());
        QVERIFY(!programCommand(QStringLiteral("Stop Running The Program"))->isEnabled());
    }

    void twoSaveProgramsWithinTwoSecondsDeployOnce()
    {
        const QString program = path(QStringLiteral("out/Shop.exe"));
        int dialogs = 0;
        // trigger() returns only after the modal dialog has closed, so dialogs can be checked
        // right after it.
        whenDeployDialogShows([&](DeployDialog& dialog) {
            ++dialogs;
            dialog.findChild<QLineEdit*>()->setText(program);
            button(dialog, QStringLiteral("Save"))->click();
        });
        QAction* saveProgram = fileCommand(QStringLiteral("Save Program"));
        saveProgram->trigger();
        QCOMPARE(dialogs, 1);
        QVERIFY(QFileInfo::exists(program));
        QVERIFY(m_life->programSaved());

        // Deployed once: "Save Program" writes to the same place without asking...
        QVERIFY(QFile::remove(program));
        // With a location known, the program is written again without a dialog.
        saveProgram->trigger();
        QVERIFY(QFileInfo::exists(program));
        // ...but not twice within two seconds.
        QVERIFY(QFile::remove(program));
        // This trigger follows the previous one at once, so the two-second guard skips it and no
        // file appears.
        saveProgram->trigger();
        QVERIFY(!QFileInfo::exists(program));
        QCOMPARE(dialogs, 1);
    }

    void anOpenedProjectAsksForTheLocationAgain()
    {
        const QString program = path(QStringLiteral("out/Shop.exe"));
        whenDeployDialogShows([&](DeployDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(program);
            button(dialog, QStringLiteral("Save"))->click();
        });
        fileCommand(QStringLiteral("Save Program"))->trigger();
        QVERIFY(m_life->programSaved());

        // Opening another project clears programSaved, so its first Save Program must not reuse
        // this location.
        m_life->openProject(QStringLiteral(KIVO_FIXTURES_DIR "/new-project.kivo"));
        QVERIFY(!m_life->programSaved());
        bool asked = false;
        // The other project's program is not proposed: saving would overwrite it.
        whenDeployDialogShows([&](DeployDialog& dialog) {
            asked = true;
            // The dialog starts with an empty location; Cancel then leaves the project unsaved.
            QCOMPARE(dialog.location(), QString());
            button(dialog, QStringLiteral("Cancel"))->click();
        });
        fileCommand(QStringLiteral("Save Program"))->trigger();
        QVERIFY(asked);
        QVERIFY(!m_life->programSaved());
    }
};

// Runs the private slots as tests; the moc include is needed for the Q_OBJECT class defined in
// this file.
QTEST_MAIN(ProgramCommandsTest)
#include "ProgramCommandsTest.moc"
