/*
 * Drives the builder's project lifecycle from outside: start-up, opening, saving, the save prompt,
 * the replace and damaged-file questions, dropped files, history and the reopen menu, undo and
 * redo, clipboard and background pictures. Most cases build a ProjectLifecycle over a fresh
 * project, designer state and BuilderWindow, then swap each dialog callback for a lambda that logs
 * a line in m_asked and pops the next scripted answer from a queue. A case therefore queues
 * answers first, triggers a command, then compares the log with the resulting project, path, title
 * and files. Every case works in its own temporary folder, which also holds the user store and the
 * lifecycle files. Two cases keep the real dialogs and answer them through test::ModalAnswers,
 * whose then callbacks are given the modal dialogs in the order they appear.
 */
#include "app/ui/ProjectLifecycle.h"
#include "AppTestSupport.h"
#include "app/ui/ApplicationTypeDialog.h"
#include "app/ui/SingleInstance.h"
#include "builder/ProgramImage.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/PropertiesArea.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "reporting/ServiceAddresses.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <deque>
#include <memory>

using namespace kivo;

// Makes SavePromptAnswer usable as a QTest data column, so pendingActionsFollowTheAnswer can fetch
// it with QFETCH; ReplaceAnswer has no such declaration and travels as an int instead.
Q_DECLARE_METATYPE(kivo::SavePromptAnswer)

namespace {

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one and never to content such as "old".
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is one test case; QtTest runs init before and cleanup after every case, so
// each starts from a fresh folder and a shown builder holding a blank, activated project.
class ProjectLifecycleTest : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folder; the store file, the history file, saved projects and the undo
    // history folder all live inside it and are deleted with it in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt in init on registry.ini inside the temporary folder, so recent-project entries never
    // leak between cases.
    std::unique_ptr<UserStore> m_store;
    // makeLifecycle and cleanup reset the lifecycle and the window before the project and state
    // they were built over.
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;

    // What the user answers, in order; each question records that it was asked.
    std::deque<SavePromptAnswer> m_saveAnswers;
    // Names the save dialog returns, front first; once the queue is empty the dialog returns an
    // empty name, which the lifecycle treats as a cancelled dialog.
    std::deque<QString> m_saveFileNames;
    // Answers to the replace question, front first; an empty queue answers Cancel.
    std::deque<ReplaceAnswer> m_replaceAnswers;
    // Returned by every open dialog and never consumed, unlike the queues above.
    QString m_openFileName;
    // Returned by every application-type question; init sets 0 before the first activation.
    int m_applicationType = 0;
    // Returned by every damaged-file question; init resets it to Cancel so nothing is replaced
    // unless a case says so.
    DamagedSaveAnswer m_damagedAnswer = DamagedSaveAnswer::Cancel;
    // The log of questions and messages in the order they came; most cases compare it whole, so
    // its wording must match the expected strings exactly.
    QStringList m_asked;
    // The name each save dialog offered, one entry per dialog, so a case can count the save
    // dialogs shown.
    QStringList m_proposals;
    // Every URL passed to openUrl; the callback reports success for each.
    QList<QUrl> m_openedUrls;
    // Returned by the template gallery; an empty string stands for a cancelled gallery.
    QString m_templateChoice;

    // A path inside this case's temporary folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The project's first window, the one the designer shows after start and after every open.
    TWindow& window0() { return m_project->ArrWindows[0]; }
    DesignSurface* surface() { return m_window->surface(); }
    QAction* command(BuilderWindow::Command which) { return m_window->command(which); }

    // Builds a new lifecycle with scripted dialogs but does not activate it, so the start-up
    // question stays pending until the caller shows and activates the window or calls
    // firstActivation.
    void makeLifecycle(const QStringList& arguments)
    {
        // The old lifecycle goes before the old window, and both before the project and state they
        // were built over are replaced.
        m_life.reset();
        m_window.reset();
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        // Puts the lifecycle's own files in the temporary folder; the history file
        // kivo_project_history.txt is checked there later.
        const LifecycleFiles files = test::lifecycleFilesIn(m_dir->path());
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    arguments, files);
        // dialogs() is handed out by reference, so assigning its callbacks replaces the real
        // dialogs of this lifecycle.
        LifecycleDialogs& dialogs = m_life->dialogs();
        // The title in the log shows how the project is named to the user: "Untitled" for a
        // never-saved one, the file's base name such as "mine" for a saved one.
        dialogs.askSave = [this](const QString& title) {
            m_asked.append(QStringLiteral("save prompt ") + title);
            if (m_saveAnswers.empty())
                return SavePromptAnswer::Cancel;
            const SavePromptAnswer answer = m_saveAnswers.front();
            m_saveAnswers.pop_front();
            return answer;
        };
        // Logs the question and the offered name, then hands out the next queued file name or an
        // empty one.
        dialogs.askSaveFileName = [this](const QString& proposal) {
            m_asked.append(QStringLiteral("save dialog"));
            m_proposals.append(proposal);
            if (m_saveFileNames.empty())
                return QString();
            const QString name = m_saveFileNames.front();
            m_saveFileNames.pop_front();
            return name;
        };
        dialogs.askOpenFileName = [this] {
            m_asked.append(QStringLiteral("open dialog"));
            return m_openFileName;
        };
        // The file name given is logged as received; replaceQuestion expects "replace taken.kivo"
        // here.
        dialogs.askReplace = [this](const QString& fileName) {
            m_asked.append(QStringLiteral("replace ") + fileName);
            if (m_replaceAnswers.empty())
                return ReplaceAnswer::Cancel;
            const ReplaceAnswer answer = m_replaceAnswers.front();
            m_replaceAnswers.pop_front();
            return answer;
        };
        dialogs.askApplicationType = [this] {
            m_asked.append(QStringLiteral("application type"));
            return m_applicationType;
        };
        dialogs.showDataWizard = [this] { m_asked.append(QStringLiteral("wizard")); };
        dialogs.chooseTemplate = [this] {
            m_asked.append(QStringLiteral("templates"));
            return m_templateChoice;
        };
        dialogs.openUrl = [this](const QUrl& url) {
            m_openedUrls.append(url);
            return true;
        };
        dialogs.showHelpProblem = [this](const QString& message) {
            m_asked.append(QStringLiteral("help problem ") + message);
        };
        dialogs.print = [this] { m_asked.append(QStringLiteral("print")); };
        // Only the file name part is logged, so expected strings do not depend on the temporary
        // folder's path.
        dialogs.showFileMissing = [this](const QString& file) {
            m_asked.append(QStringLiteral("missing ") + QFileInfo(file).fileName());
        };
        dialogs.showNotAProject = [this](const QString& file, const QString&) {
            m_asked.append(QStringLiteral("not a project ") + QFileInfo(file).fileName());
        };
        dialogs.showDamaged = [this](const QString& file, const QString& summary) {
            m_asked.append(
                QStringLiteral("damaged %1: %2").arg(QFileInfo(file).fileName(), summary));
        };
        // The argument is logged unchanged; the damaged-file cases expect the bare name
        // "notes.kivo" in the log.
        dialogs.askReplaceDamaged = [this](const QString& file) {
            m_asked.append(QStringLiteral("replace damaged ") + file);
            return m_damagedAnswer;
        };
        dialogs.showSaveFailed = [this](const QString& file, const QString&) {
            m_asked.append(QStringLiteral("save failed ") + QFileInfo(file).fileName());
        };
        // A fixed size keeps the drop points and the free corner picked by the cases independent
        // of the platform's default window size.
        m_window->resize(1100, 700);
    }

    // The lifecycle with the dialogs a user sees; only the start-up question is skipped.
    void makeLifecycleWithRealDialogs()
    {
        m_life.reset();
        m_window.reset();
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(),
                                                    test::lifecycleFilesIn(m_dir->path()));
        m_life->dialogs().askApplicationType = [] { return 0; };
        m_window->resize(1100, 700);
        m_life->firstActivation();
        m_window->show();
    }

    // QVERIFY returns from this void function on failure, so nothing is typed into a dialog of the
    // wrong kind.
    static void chooseFile(QWidget* dialog, const QString& file)
    {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        files->selectFile(file);
        // selectFile leaves the name field alone while it has the focus, which it may already
        // have on a busy machine: type the name in as a user would.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        // Calls the dialog's accept slot by name, as pressing the accept button would.
        QMetaObject::invokeMethod(files, "accept");
        // A dialog that refuses the name makes the test fail instead of waiting forever.
        if (files->isVisible())
            files->reject();
    }

    // The title and text are stored before the button search, so the caller can compare them and a
    // failure message can show them.
    static void clickMessageButton(QWidget* dialog, const QString& buttonText, QString* text)
    {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        *text = box->windowTitle() + QStringLiteral(" | ") + box->text();
        // Button texts are matched exactly, mnemonic ampersand included, as in "&Yes" or "Save
        // &As...".
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        QFAIL(
            qPrintable(QStringLiteral("no button ") + buttonText + QStringLiteral(" in ") + *text));
    }

    // Places one item of the given kind through the surface's own placement path at a point in
    // surface coordinates, mapped to global as the drop expects. The result is ItemsCount after
    // the drop, which the cases use as the new item's index: one drop into an empty window gives
    // 0.
    int dropItem(int kind, const QPoint& at = QPoint(60, 50))
    {
        surface()->StartPlacement(kind);
        surface()->dropAt(surface()->mapToGlobal(at));
        return window0().ItemsCount();
    }

    // A saved project with two Buttons, to open from the tests.
    QString writeOtherProject()
    {
        TProject other;
        TItem first;
        first.ItemType = kItemButton;
        first.Name = QStringLiteral("Item1");
        first.Caption = QStringLiteral("My Button");
        first.ParentName = QStringLiteral("Panel10");
        first.Width = 75;
        first.Height = 25;
        first.Visual = true;
        TItem second = first;
        second.Name = QStringLiteral("Item2");
        second.Y = 40;
        other.ArrWindows[0].ArrItems = {first, second};
        other.Title = QStringLiteral("Other");
        const QString file = path(QStringLiteral("other.kivo"));
        KivoProject::writeProject(other, file);
        return file;
    }

    // A project saved to "mine.kivo" and then changed by dropping a Button.
    QString savedAndChanged()
    {
        const QString file = path(QStringLiteral("mine.kivo"));
        m_saveFileNames = {file};
        command(BuilderWindow::Command::SaveProject)->trigger();
        dropItem(kItemButton);
        m_asked.clear();
        return file;
    }

private Q_SLOTS:
    // Runs once before all cases; setBuilderFolderOverride points the builder folder at the build
    // output directory named by KIVO_OUT_DIR.
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    // Every queue and answer is reset, so a case that leaves answers unused cannot feed them to
    // the next case.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A folder that could not be made would turn every path into a wrong one, so the case
        // stops here.
        QVERIFY(m_dir->isValid());
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_saveAnswers.clear();
        m_saveFileNames.clear();
        m_replaceAnswers.clear();
        m_openFileName.clear();
        m_applicationType = 0;
        m_damagedAnswer = DamagedSaveAnswer::Cancel;
        m_asked.clear();
        m_proposals.clear();
        m_openedUrls.clear();
        m_templateChoice.clear();
        makeLifecycle({});
        // The start-up question is answered here, so that the tests below start from a shown
        // builder with a blank project.
        m_life->firstActivation();
        m_asked.clear();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Members are released in reverse order of their dependencies, ending with the temporary
    // folder and everything written into it.
    void cleanup()
    {
        m_life.reset();
        m_window.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    // A second lifecycle is built without firstActivation, so the start-up question is still
    // pending and the mode is kNewProjectAtStart.
    void startsWithBlankProjectAndAsksForTheApplicationType()
    {
        makeLifecycle({});
        QCOMPARE(m_life->startupMode(), int(ProjectLifecycle::kNewProjectAtStart));
        m_applicationType = TProject::kBlankApplication;
        m_window->show();
        // The question is asked through window activation and the event loop, so the checks below
        // wait with QTRY_COMPARE rather than comparing at once.
        m_window->activateWindow();
        QTRY_COMPARE(m_life->startupMode(), int(ProjectLifecycle::kStarted));
        QTRY_COMPARE(m_asked, QStringList{QStringLiteral("application type")});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Untitled - Kivo Software Builder"));
        QCOMPARE(m_project->Title, QStringLiteral("Untitled"));
        QVERIFY(!command(BuilderWindow::Command::Undo)->isEnabled());
        QVERIFY(!command(BuilderWindow::Command::Redo)->isEnabled());
        // Later activations ask nothing.
        m_life->firstActivation();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("kivo_project_history.txt"))));
    }

    // A project path among the arguments turns the start into kOpenAtStart and is kept as
    // startupPath until activation opens it.
    void startsWithTheProjectNamedOnTheCommandLine()
    {
        const QString file = writeOtherProject();
        makeLifecycle({file});
        QCOMPARE(m_life->startupMode(), int(ProjectLifecycle::kOpenAtStart));
        QCOMPARE(m_life->startupPath(), file);
        m_window->show();
        m_window->activateWindow();
        QTRY_COMPARE(m_life->startupMode(), int(ProjectLifecycle::kStarted));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("other.kivo - Kivo Software Builder"));
        // ItemsCount 1 means both Buttons of the written project were read.
        QCOMPARE(window0().ItemsCount(), 1);
        QVERIFY(surface()->mainControl(QStringLiteral("Item1")));
        QVERIFY(surface()->mainControl(QStringLiteral("Item2")));
        QVERIFY(!command(BuilderWindow::Command::Undo)->isEnabled());
        // Nothing changed, so closing asks nothing.
        QVERIFY(m_life->closeCheck());
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_life->history().paths(), QStringList{file});
    }

    // The name carries the process id, so two runs of this test at once do not find each other's
    // instance.
    void secondInstanceAsksTheFirstToComeForward()
    {
        const QString name =
            QStringLiteral("KivoLifecycleTest%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        int activations = 0;
        first.activationRequested = [&] { ++activations; };
        QVERIFY(first.claim());
        SingleInstance second(name);
        QVERIFY(!second.claim());
        // The activation arrives through the event loop, hence the waiting compare that follows.
        QVERIFY(second.notifyRunning());
        QTRY_COMPARE(activations, 1);
    }

    // A second start hands its file to the first instance, which opens it through openWithPrompt,
    // so unsaved work is asked about first.
    void aSecondStartWithAProjectHandsItToTheFirstWhichOpensItAfterThePrompt()
    {
        const QString name =
            QStringLiteral("KivoLifecycleOpen%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        int activations = 0;
        QStringList asked;
        first.activationRequested = [&] { ++activations; };
        first.openRequested = [&](const QString& path) {
            asked << path;
            m_life->openWithPrompt(path);
        };
        QVERIFY(first.claim());
        const QString file = writeOtherProject();
        dropItem(kItemButton);
        // The dropped Button makes the project unsaved; DontSave lets the open go ahead and adds
        // exactly one entry to the log.
        m_saveAnswers = {SavePromptAnswer::DontSave};

        // Named relative to the second start's folder: the first gets the absolute path.
        const QString before = QDir::currentPath();
        // The second start runs from the project's folder and names the file relatively; the first
        // instance must receive the absolute path.
        QVERIFY(QDir::setCurrent(QFileInfo(file).absolutePath()));
        SingleInstance second(name);
        QVERIFY(!second.claim());
        const bool sent = second.notifyRunning(1000, QFileInfo(file).fileName());
        // The working folder is restored before the result is checked, so a failed check cannot
        // leave it changed for later cases.
        QDir::setCurrent(before);
        QVERIFY(sent);
        QTRY_COMPARE(asked, QStringList{QFileInfo(file).absoluteFilePath()});
        QCOMPARE(activations, 1);
        QCOMPARE(m_asked.size(), 1); // the save prompt came first
        QCOMPARE(m_life->projectPath(), QFileInfo(file).absoluteFilePath());
        QVERIFY(surface()->mainControl(QStringLiteral("Item2")));
    }

    // Five commands times three answers make fifteen rows; Save and DontSave let the command go
    // ahead, Cancel stops it, and only Save writes the file.
    void pendingActionsFollowTheAnswer_data()
    {
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<SavePromptAnswer>("answer");
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<bool>("saved");
        const QStringList commands = {QStringLiteral("new"), QStringLiteral("open"),
                                      QStringLiteral("drop"), QStringLiteral("reopen"),
                                      QStringLiteral("close")};
        for (const QString& command : commands) {
            QTest::addRow("%s save", qPrintable(command))
                << command << SavePromptAnswer::Save << true << true;
            QTest::addRow("%s don't save", qPrintable(command))
                << command << SavePromptAnswer::DontSave << true << false;
            QTest::addRow("%s cancel", qPrintable(command))
                << command << SavePromptAnswer::Cancel << false << false;
        }
    }

    // Every row starts from mine.kivo saved empty and then changed by one Button, with scripted
    // answers for the open and application-type questions.
    void pendingActionsFollowTheAnswer()
    {
        QFETCH(QString, commandName);
        QFETCH(SavePromptAnswer, answer);
        QFETCH(bool, carriedOut);
        QFETCH(bool, saved);

        const QString other = writeOtherProject();
        // After savedAndChanged, memory holds one item (ItemsCount 0) while the file holds none
        // (ItemsCount -1).
        const QString mine = savedAndChanged();
        QCOMPARE(window0().ItemsCount(), 0);
        m_saveAnswers = {answer};
        m_openFileName = other;
        m_applicationType = TProject::kBlankApplication;

        // The custom function records are written back on every close request, whatever the
        // answer, and on nothing else.
        int closeRequests = 0;
        m_life->onCloseRequest = [&closeRequests] { ++closeRequests; };
        bool closeAllowed = false;
        if (commandName == QLatin1String("new")) {
            command(BuilderWindow::Command::NewProject)->trigger();
        } else if (commandName == QLatin1String("open")) {
            command(BuilderWindow::Command::OpenProject)->trigger();
        } else if (commandName == QLatin1String("drop")) {
            m_life->dropFiles({other});
        } else if (commandName == QLatin1String("reopen")) {
            // A history entry for other.kivo is added and the file menu's aboutToShow fills the
            // reopen menu, whose first entry then opens it.
            m_life->history().add(other);
            m_window->fileMenu()->aboutToShow();
            QAction* entry = m_window->reopenMenu()->actions().first();
            QCOMPARE(entry->data().toString(), other);
            QVERIFY(entry->isVisible());
            entry->trigger();
        } else {
            closeAllowed = m_life->closeCheck();
        }

        // A saved project is named by its file, not by the program's title "Untitled".
        QCOMPARE(m_asked.first(), QStringLiteral("save prompt mine"));
        TProject written;
        QVERIFY(KivoProject::readProject(written, mine).complete);
        // The file shows whether the prompt saved: 0 with the Button written, -1 as it was saved
        // before. Row "open save" reads 0; row "open don't save" reads -1.
        QCOMPARE(written.ArrWindows[0].ItemsCount(), saved ? 0 : -1);

        QCOMPARE(closeRequests, commandName == QLatin1String("close") ? 1 : 0);
        if (commandName == QLatin1String("close")) {
            QCOMPARE(closeAllowed, carriedOut);
        } else if (commandName == QLatin1String("new")) {
            // A new project asks the application type only when it goes ahead; the answer
            // kBlankApplication leaves an empty window (-1) and no file path.
            QCOMPARE(m_asked.contains(QStringLiteral("application type")), carriedOut);
            QCOMPARE(window0().ItemsCount(), carriedOut ? -1 : 0);
            QCOMPARE(m_life->projectPath(), carriedOut ? QString() : mine);
        } else {
            QCOMPARE(m_life->projectPath(), carriedOut ? other : mine);
            QCOMPARE(window0().ItemsCount(), carriedOut ? 1 : 0);
        }
        // A save clears the unsaved state, and so do a new or an opened project.
        const bool stillUnsaved = commandName == QLatin1String("close") ? !saved : !carriedOut;
        QCOMPARE(m_life->hasUnsavedChanges(), stillUnsaved);
    }

    // Save is chosen at the prompt, but the save-name queue is empty, so the save dialog returns
    // no name.
    void aCancelledSaveDialogKeepsTheProjectOpen()
    {
        dropItem(kItemButton);
        m_saveAnswers = {SavePromptAnswer::Save};
        // The save dialog of the never-saved project is cancelled.
        QVERIFY(!m_life->closeCheck());
        QCOMPARE(m_asked, (QStringList{QStringLiteral("save prompt Untitled"),
                                       QStringLiteral("save dialog")}));
        // The same cancelled save stops New as well: the Button stays and the application type is
        // never asked.
        m_saveAnswers = {SavePromptAnswer::Save};
        m_applicationType = TProject::kBlankApplication;
        command(BuilderWindow::Command::NewProject)->trigger();
        QCOMPARE(window0().ItemsCount(), 0);
        QVERIFY(!m_asked.contains(QStringLiteral("application type")));
    }

    // The save dialog proposes the project title, and a name without the extension gets ".kivo"
    // appended: "first" is written as first.kivo.
    void saveProposesTheTitleAndAppendsTheExtension()
    {
        dropItem(kItemButton);
        m_saveFileNames = {path(QStringLiteral("first"))};
        QVERIFY(m_life->saveProject());
        QCOMPARE(m_proposals, QStringList{QStringLiteral("Untitled")});
        const QString file = path(QStringLiteral("first.kivo"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("first.kivo - Kivo Software Builder"));
        QCOMPARE(m_life->history().paths(), QStringList{file});
        // A name in other case is no project extension.
        m_saveFileNames = {path(QStringLiteral("second.KIVO"))};
        QVERIFY(m_life->saveProjectAs());
        QVERIFY(QFileInfo::exists(path(QStringLiteral("second.KIVO.kivo"))));
        // Saving again writes to the same file without asking.
        m_asked.clear();
        // The project now has a path (second.KIVO.kivo), so Save writes there without a dialog.
        QVERIFY(m_life->saveProject());
        QVERIFY(m_asked.isEmpty());
        // Saved work is no unsaved work: closing now asks nothing.
        QVERIFY(!m_life->hasUnsavedChanges());
        QVERIFY(m_life->closeCheck());
        QVERIFY(m_asked.isEmpty());
        // Undo after the save is a change again.
        command(BuilderWindow::Command::Undo)->trigger();
        QVERIFY(m_life->hasUnsavedChanges());
    }

    // Answers travel as ints and are cast back to ReplaceAnswer in the test. Rows: Yes writes over
    // taken.kivo after one save dialog; No shows a second dialog whose answer "fresh" becomes
    // fresh.kivo; Cancel shows one dialog and leaves the project without a path.
    void replaceQuestion_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<bool>("existingReplaced");
        QTest::addColumn<QString>("finalPath");
        QTest::newRow("yes") << QList<int>{int(ReplaceAnswer::Yes)} << 1 << true
                             << QStringLiteral("taken.kivo");
        QTest::newRow("no, then a new name")
            << QList<int>{int(ReplaceAnswer::No)} << 2 << false << QStringLiteral("fresh.kivo");
        QTest::newRow("cancel") << QList<int>{int(ReplaceAnswer::Cancel)} << 1 << false
                                << QString();
    }

    void replaceQuestion()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, saveDialogs);
        QFETCH(bool, existingReplaced);
        QFETCH(QString, finalPath);

        // The bytes "old" mark the existing file, so replacing it can be seen by comparing its
        // content.
        const QString taken = path(QStringLiteral("taken.kivo"));
        {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        dropItem(kItemButton);
        for (int answer : answers)
            m_replaceAnswers.push_back(ReplaceAnswer(answer));
        // "taken" becomes taken.kivo once the extension is added, and that file exists, which
        // raises the replace question; "fresh" is used only after No.
        m_saveFileNames = {path(QStringLiteral("taken")), path(QStringLiteral("fresh"))};
        m_life->saveProject();
        QCOMPARE(m_proposals.size(), saveDialogs);
        QVERIFY(m_asked.contains(QStringLiteral("replace taken.kivo")));
        QCOMPARE(fileBytes(taken) != QByteArray("old"), existingReplaced);
        QCOMPARE(m_life->projectPath(), finalPath.isEmpty() ? QString() : path(finalPath));
        if (!finalPath.isEmpty())
            QVERIFY(QFileInfo::exists(path(finalPath)));
    }

    // Every dropped file is a copy of a real project, notes.txt too, so which one opens depends on
    // the name alone: only names ending in lower-case ".kivo" count, and of several the last one
    // is opened.
    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("opened");
        QTest::newRow("one project")
            << QStringList{QStringLiteral("a.kivo")} << QStringLiteral("a.kivo");
        QTest::newRow("the last project wins")
            << QStringList{QStringLiteral("a.kivo"), QStringLiteral("b.kivo"),
                           QStringLiteral("notes.txt")}
            << QStringLiteral("b.kivo");
        QTest::newRow("other files only")
            << QStringList{QStringLiteral("notes.txt"), QStringLiteral("picture.png")} << QString();
        QTest::newRow("upper case extension") << QStringList{QStringLiteral("A.KIVO")} << QString();
    }

    // No dialog may appear, since the blank start project has no unsaved work; ItemsCount -1 means
    // the blank project stayed, 1 means the two-Button project opened.
    void droppedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, opened);
        const QString other = writeOtherProject();
        QStringList paths;
        for (const QString& name : names) {
            const QString file = path(name);
            QFile::copy(other, file);
            paths.append(file);
        }
        m_life->dropFiles(paths);
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_life->projectPath(), opened.isEmpty() ? QString() : path(opened));
        QCOMPARE(window0().ItemsCount(), opened.isEmpty() ? -1 : 1);
    }

    // Opening other, copy, then other again keeps each path once in the history: {other, copy}.
    void historyAndReopenEntries()
    {
        const QString other = writeOtherProject();
        const QString copy = path(QStringLiteral("copy.kivo"));
        QFile::copy(other, copy);
        m_life->openProject(other);
        m_life->openProject(copy);
        m_life->openProject(other);
        QCOMPARE(m_life->history().paths(), (QStringList{other, copy}));
        // The history file is written with CRLF after every path, in the local 8-bit encoding.
        QCOMPARE(fileBytes(path(QStringLiteral("kivo_project_history.txt"))),
                 (other + QStringLiteral("\r\n") + copy + QStringLiteral("\r\n")).toLocal8Bit());

        // aboutToShow fills the reopen menu from the history; the menu always has kEntryCount
        // actions, some hidden.
        m_window->fileMenu()->aboutToShow();
        const QList<QAction*> entries = m_window->reopenMenu()->actions();
        QCOMPARE(entries.size(), ReopenMenu::kEntryCount);
        QCOMPARE(entries[0]->data().toString(), copy);
        QCOMPARE(entries[1]->data().toString(), other);
        QVERIFY(entries[1]->isVisible());
        // The third entry still holds the path the newer one pushed down, which the menu
        // already lists.
        QCOMPARE(entries[2]->data().toString(), other);
        QVERIFY(!entries[2]->isVisible());
        QVERIFY(!entries[3]->isVisible());

        // The entries outlive the run through the user's store.
        ReopenMenu stored;
        stored.loadFromStore(*m_store);
        QVERIFY(stored.entries()[1].visible);

        // Opening from the menu without unsaved changes asks nothing.
        entries[0]->trigger();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_life->projectPath(), copy);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("copy.kivo - Kivo Software Builder"));
    }

    // Each drop is one undo step, and the window state each step returns to is kept as a file
    // under kivoundohistory in the temporary folder.
    void undoAndRedoThroughTheEditMenu()
    {
        QAction* undo = command(BuilderWindow::Command::Undo);
        QAction* redo = command(BuilderWindow::Command::Redo);
        dropItem(kItemButton);
        dropItem(kItemImage, QPoint(200, 100));
        // Two items: the Button as Item1, the Image as Item2.
        QCOMPARE(window0().ItemsCount(), 1);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        // Undo removes the Image, the later drop, and leaves the Button.
        QCOMPARE(window0().ItemsCount(), 0);
        QCOMPARE(window0().ArrItems[0].ItemType, int(kItemButton));
        QVERIFY(surface()->mainControl(QStringLiteral("Item1")));
        QVERIFY(!surface()->mainControl(QStringLiteral("Item2")));
        // The Button's drop is the next step back.
        QVERIFY(undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QVERIFY(QFileInfo::exists(path(QStringLiteral("kivoundohistory/2.kivo"))));

        redo->trigger();
        QCOMPARE(window0().ItemsCount(), 1);
        QVERIFY(surface()->mainControl(QStringLiteral("Item2")));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        // A new change after Undo gives up the undone state.
        m_life->newBlankProject();
        dropItem(kItemButton);
        dropItem(kItemImage, QPoint(200, 100));
        undo->trigger();
        QCOMPARE(window0().ItemsCount(), 0);
        // This drop happens after an Undo, so the undone Image cannot come back: the Label takes
        // index 1 and Redo is off.
        dropItem(kItemLabel, QPoint(150, 120));
        QCOMPARE(window0().ItemsCount(), 1);
        QCOMPARE(window0().ArrItems[1].ItemType, int(kItemLabel));
        QVERIFY(!redo->isEnabled());
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(window0().ItemsCount(), 0);

        // Opening a project leaves nothing to undo.
        m_life->openProject(writeOtherProject());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
    }

    // After a save, dragging the Button 20 points right and 10 down with the mouse marks the
    // project as changed again.
    void movingAnItemCountsAsAChange()
    {
        const int index = dropItem(kItemButton);
        m_saveFileNames = {path(QStringLiteral("moved.kivo"))};
        QVERIFY(m_life->saveProject());
        QVERIFY(!m_life->hasUnsavedChanges());
        QWidget* control = surface()->selectableControl(window0().ArrItems[size_t(index)].Name);
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(control, QPoint(25, 15));
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(25, 15));
        QVERIFY(m_life->hasUnsavedChanges());
    }

    // Showing a window again, here window 0 itself, clears the undo history but keeps the unsaved
    // flag, so closing still asks.
    void switchingWindowsForgetsTheHistoryButNotTheUnsavedWork()
    {
        QAction* undo = command(BuilderWindow::Command::Undo);
        m_window->openWindow(0);
        QVERIFY(!m_life->hasUnsavedChanges());

        dropItem(kItemButton);
        QVERIFY(undo->isEnabled());
        m_window->openWindow(0);
        QVERIFY(!undo->isEnabled());
        // Closing after the switch must still ask to save the button.
        QVERIFY(m_life->hasUnsavedChanges());
    }

    // Focus is put in the properties name field first, so the click must move it to the surface
    // for Delete to reach the surface.
    void theDeleteKeyRemovesTheClickedItem()
    {
        const int index = dropItem(kItemButton);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->properties()->nameField()->setFocus();
        QWidget* control = surface()->selectableControl(window0().ArrItems[size_t(index)].Name);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), surface());
        QTest::keyClick(surface(), Qt::Key_Delete);
        // -1 means the window is empty again.
        QCOMPARE(window0().ItemsCount(), -1);
    }

    // Rows cover an Image whose picture file must be copied, a Button placed near the right edge
    // so the paste must be pulled back inside the window, and a text box whose caption holds a
    // line break.
    void pasteMakesACopyBesideTheOriginal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("caption");
        QTest::newRow("image with its picture") << int(kItemImage) << 40 << QString();
        QTest::newRow("near the right edge") << int(kItemButton) << 380 << QStringLiteral("Go");
        QTest::newRow("two-line text box")
            << int(kItemTextBox) << 30 << QStringLiteral("first line\r\nsecond line");
    }

    void pasteMakesACopyBesideTheOriginal()
    {
        QFETCH(int, kind);
        QFETCH(int, x);
        QFETCH(QString, caption);
        const int index = dropItem(kind);
        // CurrentItem is edited directly to place the item and set its caption or picture before
        // the copy.
        TItem& item = m_state->CurrentItem;
        QCOMPARE(m_state->CurrentItemIndex, index);
        item.X = x;
        item.Y = 30;
        if (kind == kItemImage)
            item.Location = QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png");
        else
            item.Caption = caption;
        command(BuilderWindow::Command::Copy)->trigger();
        // Copy puts this marker text on the clipboard; Paste depends on finding it there.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kivo-data-0"));
        command(BuilderWindow::Command::Paste)->trigger();

        QCOMPARE(window0().ItemsCount(), index + 1);
        const TItem& original = window0().ArrItems[size_t(index)];
        const TItem& pasted = window0().ArrItems[size_t(index) + 1];
        QCOMPARE(pasted.Name, QStringLiteral("Item2"));
        QCOMPARE(pasted.ItemType, kind);
        // The copy lies kPasteOffset lower than the original, and also kPasteOffset to the right
        // unless that would pass the window's right edge. In that case its right side is put on
        // the edge: X becomes the window width minus the item width.
        QCOMPARE(pasted.Y, 30 + ClipboardFile::kPasteOffset);
        if (x + ClipboardFile::kPasteOffset + pasted.Width > window0().Width)
            QCOMPARE(pasted.X, window0().Width - pasted.Width);
        else
            QCOMPARE(pasted.X, x + ClipboardFile::kPasteOffset);
        if (kind == kItemImage) {
            // The pasted Image gets a picture file of its own with the same bytes, so changing one
            // picture leaves the other alone.
            QVERIFY(pasted.Location != original.Location);
            QCOMPARE(fileBytes(pasted.Location), fileBytes(original.Location));
        } else {
            QCOMPARE(pasted.Caption, caption);
        }
        QVERIFY(surface()->mainControl(pasted.Name));
        // The copy is selected, ready to be moved where it belongs.
        QCOMPARE(m_state->CurrentItemIndex, index + 1);
        QVERIFY(m_life->hasUnsavedChanges());
    }

    // Copy puts the marker on the clipboard, then other text replaces it, so Paste finds no marker
    // and adds nothing.
    void pasteOfAnotherProgramsTextDoesNothing()
    {
        dropItem(kItemButton);
        command(BuilderWindow::Command::Copy)->trigger();
        QGuiApplication::clipboard()->setText(QStringLiteral("some text from elsewhere"));
        command(BuilderWindow::Command::Paste)->trigger();
        QCOMPARE(window0().ItemsCount(), 0);
    }

    void cutTakesASnapshotAndRemovesTheItem()
    {
        dropItem(kItemButton);
        // With the history emptied, the only undo steps are the ones the cut and the paste make.
        m_life->undoHistory().clear();
        command(BuilderWindow::Command::Cut)->trigger();
        QCOMPARE(window0().ItemsCount(), -1);
        QVERIFY(command(BuilderWindow::Command::Undo)->isEnabled());
        command(BuilderWindow::Command::Paste)->trigger();
        QCOMPARE(window0().ItemsCount(), 0);
        // The paste is undone first, then the cut.
        command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(window0().ItemsCount(), -1);
        command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(window0().ItemsCount(), 0);
        QCOMPARE(window0().ArrItems[0].Name, QStringLiteral("Item1"));
    }

    // Opening the rich fixture with a Button unsaved: DontSave discards the Button before the drop
    // opens the file.
    void openingTheRichProjectShowsWindowZero()
    {
        const QString file = path(QStringLiteral("greeter-by-hand.kivo"));
        QVERIFY(QFile::copy(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"), file));
        dropItem(kItemButton);
        m_saveAnswers = {SavePromptAnswer::DontSave};
        m_life->dropFiles({file});
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_window->windowTitle(),
                 QStringLiteral("greeter-by-hand.kivo - Kivo Software Builder"));
        QVERIFY(window0().ItemsCount() >= 0);
        // Each visual item of window 0 must have a control on the surface; the item's name in the
        // message tells which one is missing.
        for (const TItem& item : window0().ArrItems) {
            if (item.Visual)
                QVERIFY2(surface()->mainControl(item.Name), qPrintable(item.Name));
        }
        // The project's own icon is written out as a file of its own, apart from the default
        // dicon.ico.
        QVERIFY(QFileInfo::exists(m_project->DefaultIcon));
        QVERIFY(m_project->DefaultIcon != Folders::dataFile(QStringLiteral("dicon.ico")));
        QVERIFY(!m_life->hasUnsavedChanges());
    }

    // Opening writes out only the pictures the designer shows (those of window 0); the others
    // stay inside the document until shown, and saving carries them all the same.
    void openingWritesOutOnlyThePicturesShown()
    {
        // Two pictures of different sizes and colours, so the one read back can be told from the
        // other.
        const QString shownPicture = path(QStringLiteral("shown.png"));
        const QString otherPicture = path(QStringLiteral("other.png"));
        QImage(12, 8, QImage::Format_RGB32).save(shownPicture);
        QImage other(20, 10, QImage::Format_RGB32);
        other.fill(Qt::darkGreen);
        other.save(otherPicture);
        TProject project;
        project.ArrWindows.push_back(TProject::newMainWindow());
        project.ArrWindows[1].Name = QStringLiteral("Second");
        for (size_t window = 0; window < 2; ++window) {
            TItem image;
            image.ItemType = kItemImage;
            image.Name = QStringLiteral("Picture");
            image.ParentName = QStringLiteral("Panel10");
            image.Width = 40;
            image.Height = 30;
            image.Visual = true;
            image.Location = window == 0 ? shownPicture : otherPicture;
            project.ArrWindows[window].ArrItems.push_back(image);
        }
        const QString file = path(QStringLiteral("pictures.kivo"));
        KivoProject::writeProject(project, file);

        // Only window 0's picture is written to disk on opening; window 1's item already has a
        // path, but no file is there yet.
        m_life->openProject(file);
        const QString shown = m_project->ArrWindows[0].ArrItems[0].Location;
        const QString waiting = m_project->ArrWindows[1].ArrItems[0].Location;
        QVERIFY(QFileInfo(shown).isFile());
        QVERIFY(!QFileInfo::exists(waiting));

        const QString saved = path(QStringLiteral("saved.kivo"));
        m_saveFileNames = {saved};
        QVERIFY(m_life->saveProjectAs());
        // Save As carries window 1's picture into the document without writing it to its path
        // first.
        QVERIFY(!QFileInfo::exists(waiting));
        TProject reread;
        QVERIFY(KivoProject::readProject(reread, saved).complete);
        QCOMPARE(QImage(reread.ArrWindows[1].ArrItems[0].Location), QImage(otherPicture));
        // Showing the window writes its picture out.
        m_window->openWindow(1);
        QVERIFY(QFileInfo(waiting).isFile());
    }

    // Empties the DefaultIcon element: the bytes from its opening tag up to its closing tag are
    // replaced by the opening tag alone, so "<DefaultIcon>x</DefaultIcon>" becomes
    // "<DefaultIcon></DefaultIcon>".
    void aProjectStoredWithoutAnIconUsesTheDefaultIconAndBuilds()
    {
        QFile fixture(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray document = fixture.readAll();
        const qsizetype start = document.indexOf("<DefaultIcon>");
        const qsizetype end = document.indexOf("</DefaultIcon>");
        QVERIFY(start > 0 && end > start);
        document.replace(start, end - start, "<DefaultIcon>");
        const QString file = path(QStringLiteral("no-icon.kivo"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(document);
        out.close();

        m_life->openProject(file);
        QCOMPARE(m_life->projectPath(), file);
        // The empty icon falls back to the default data file, and a program built from the project
        // must still succeed.
        QCOMPARE(m_project->DefaultIcon, Folders::dataFile(QStringLiteral("dicon.ico")));
        const ProgramImageResult built =
            copyStubAndBuild(*m_project, path(QStringLiteral("NoIcon")));
        QVERIFY2(built.ok, qPrintable(built.error));
    }

    // other.kivo is opened and then deleted, so the reopen entry points at a file that no longer
    // exists.
    void aProjectThatIsGoneLeavesTheOpenProjectAlone()
    {
        const QString other = writeOtherProject();
        m_life->openProject(other);
        QFile::remove(other);
        m_window->fileMenu()->aboutToShow();
        m_window->reopenMenu()->actions().first()->trigger();
        // The open project, its path and its controls stay as they were; only the missing-file
        // message is shown.
        QCOMPARE(m_asked, QStringList{QStringLiteral("missing other.kivo")});
        QCOMPARE(m_life->projectPath(), other);
        QCOMPARE(window0().ItemsCount(), 1);
        QVERIFY(surface()->mainControl(QStringLiteral("Item1")));
    }

    // A drag that brings a text file and a project must be accepted, and the drop opens the
    // project.
    void filesDroppedOnTheWindowAreOpened()
    {
        const QString file = writeOtherProject();
        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))), QUrl::fromLocalFile(file)});
        const QPoint at = m_window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &drop);
        // The open may come later through the event loop, so the path is polled.
        QTRY_COMPARE(m_life->projectPath(), file);
    }

    // The question at start offers the recent projects the way the user remembers them: the
    // last one first, each with the folder it lies in.
    void theStartQuestionOffersRecentProjectsNewestFirstWithTheirFolders()
    {
        const QString older = path(QStringLiteral("older.kivo"));
        const QString newer = path(QStringLiteral("sub/newer.kivo"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
        for (const QString& file : {older, newer}) {
            TProject empty;
            KivoProject::writeProject(empty, file);
        }
        // newer is added last, so it is the newest entry and must be listed first.
        m_life->history().add(older);
        m_life->history().add(newer);
        // The lifecycle made by init answers the question itself; this one asks it for real.
        m_life.reset();
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(),
                                                    test::lifecycleFilesIn(m_dir->path()));
        test::ModalAnswers answers;
        QStringList offered;
        answers.then([&offered](QWidget* dialog) {
            auto* question = qobject_cast<ApplicationTypeDialog*>(dialog);
            QVERIFY(question);
            for (int row = 0; row < question->recentList()->count(); ++row)
                offered << question->recentList()->item(row)->text();
            // A rejected start question gives 0, checked below.
            question->reject();
        });
        QCOMPARE(m_life->dialogs().askApplicationType(), 0);
        QVERIFY(answers.allGiven());
        // Each row is the base name, a spaced dash, and the folder in native separators.
        QCOMPARE(offered,
                 (QStringList{QStringLiteral("newer  —  ") +
                                  QDir::toNativeSeparators(QFileInfo(newer).absolutePath()),
                              QStringLiteral("older  —  ") +
                                  QDir::toNativeSeparators(QFileInfo(older).absolutePath())}));
    }

    // close() returns false while the prompt is cancelled, and the window stays visible; the Exit
    // command with DontSave closes it.
    void closingTheWindowAsksAboutUnsavedWork()
    {
        dropItem(kItemButton);
        m_saveAnswers = {SavePromptAnswer::Cancel};
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        m_saveAnswers = {SavePromptAnswer::DontSave};
        command(BuilderWindow::Command::Exit)->trigger();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_asked.count(QStringLiteral("save prompt Untitled")), 2);
    }

    // A template opens as a copy: a new project that was never saved, so that saving asks for
    // a file and the template itself is never written; unsaved work is asked about first.
    void aTemplateOpensAsAnUnsavedCopy()
    {
        // The template is written first and its bytes are kept, to show later that saving the copy
        // never touched it.
        const QString chosen = path(QStringLiteral("quiz-template.kivo"));
        TProject quiz;
        quiz.Title = QStringLiteral("Quiz");
        TItem start;
        start.ItemType = kItemButton;
        start.Name = QStringLiteral("StartButton");
        start.Caption = QStringLiteral("Start the Quiz");
        start.Visual = true;
        start.ParentName = QStringLiteral("Panel10");
        start.Width = 120;
        start.Height = 28;
        quiz.ArrWindows[0].ArrItems.push_back(start);
        KivoProject::writeProject(quiz, chosen);
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        file.close();

        // Unsaved work first: Cancel keeps it and opens nothing.
        dropItem(kItemLabel);
        m_templateChoice = chosen;
        m_saveAnswers = {SavePromptAnswer::Cancel};
        // The gallery is shown before the prompt; Cancel at the prompt leaves the Label project as
        // it was.
        command(BuilderWindow::Command::OpenTemplates)->trigger();
        QCOMPARE(m_asked, (QStringList{QStringLiteral("templates"),
                                       QStringLiteral("save prompt Untitled")}));
        QCOMPARE(window0().ArrItems.size(), size_t(1));
        QCOMPARE(window0().ArrItems[0].ItemType, int(kItemLabel));

        m_asked.clear();
        m_saveAnswers = {SavePromptAnswer::DontSave};
        // With DontSave the template opens as a copy: its title and item, no path, unsaved, and
        // not in the history.
        command(BuilderWindow::Command::OpenTemplates)->trigger();
        QCOMPARE(m_project->Title, QStringLiteral("Quiz"));
        QCOMPARE(window0().ArrItems.size(), size_t(1));
        QCOMPARE(window0().ArrItems[0].Name, QStringLiteral("StartButton"));
        QVERIFY(m_life->projectPath().isEmpty());
        QVERIFY(m_life->hasUnsavedChanges());
        QVERIFY(!m_life->history().paths().contains(chosen));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quiz - Kivo Software Builder"));

        // Saving asks where, and the template stays as it was.
        m_asked.clear();
        m_saveFileNames = {path(QStringLiteral("my-quiz.kivo"))};
        // The copy has no path, so Save asks for a name and the template file keeps its bytes.
        command(BuilderWindow::Command::SaveProject)->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("save dialog")});
        QVERIFY(QFileInfo::exists(path(QStringLiteral("my-quiz.kivo"))));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);

        // Cancelling the gallery leaves the project alone.
        m_asked.clear();
        // An empty choice means the gallery was cancelled, and no save prompt follows.
        m_templateChoice.clear();
        command(BuilderWindow::Command::OpenTemplates)->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("templates")});
        QCOMPARE(m_life->projectPath(), path(QStringLiteral("my-quiz.kivo")));
    }

    // Rows check the background right after opening, after Undo, after Undo then Redo, after
    // saving and opening the saved copy, and after showing window 0 again.
    void anOpenedProjectShowsItsBackgroundPicture_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("opened") << "";
        QTest::newRow("undo") << "undo";
        QTest::newRow("undo and redo") << "redo";
        QTest::newRow("saved and opened again") << "reopen";
        QTest::newRow("window shown again") << "window";
    }

    void anOpenedProjectShowsItsBackgroundPicture()
    {
        QFETCH(QString, then);
        // Window 0 of the rich project is filled by its embedded picture, stretched: a small
        // square of one green.
        const QColor pictureGreen(0x30, 0xa0, 0x50);
        const QString file = path(QStringLiteral("greeter-by-hand.kivo"));
        QVERIFY(QFile::copy(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"), file));
        // itemsRead is the count as opened; Undo must come back to it and Redo must add the
        // dropped Button again.
        m_life->openProject(file);
        const int itemsRead = window0().ItemsCount();
        if (then == QLatin1String("undo") || then == QLatin1String("redo")) {
            dropItem(kItemButton, QPoint(400, 150));
            command(BuilderWindow::Command::Undo)->trigger();
            QCOMPARE(window0().ItemsCount(), itemsRead);
            if (then == QLatin1String("redo")) {
                command(BuilderWindow::Command::Redo)->trigger();
                QCOMPARE(window0().ItemsCount(), itemsRead + 1);
            }
        } else if (then == QLatin1String("reopen")) {
            m_saveFileNames = {path(QStringLiteral("again.kivo"))};
            QVERIFY(m_life->saveProjectAs());
            m_life->openProject(path(QStringLiteral("again.kivo")));
        } else if (then == QLatin1String("window")) {
            m_window->openWindow(0);
        }
        // The window keeps an image background with a picture whose top-left pixel is the expected
        // green.
        QCOMPARE(window0().BGType, int(kBGImage));
        QVERIFY(!window0().BGBitmap.isNull());
        QCOMPARE(window0().BGBitmap.pixelColor(0, 0), pictureGreen);

        // Where no item lies, the surface shows the picture.
        const QPoint free = surface()->rect().bottomRight() - QPoint(3, 3);
        QVERIFY(surface()->width() > 100 && surface()->height() > 100);
        QVERIFY(!surface()->childAt(free));
        QCOMPARE(surface()->grab().toImage().pixelColor(free), pictureGreen);
    }

    // Every way a file reaches the builder, with files that are no project or are damaged.
    void openingFilesThatAreNotWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("told");
        const QStringList ways = {QStringLiteral("menu"), QStringLiteral("argument"),
                                  QStringLiteral("drop"), QStringLiteral("reopen")};
        for (const QString& way : ways) {
            QTest::addRow("%s: plain text", qPrintable(way))
                << way << QStringLiteral("text") << QStringLiteral("not a project notes.kivo");
            QTest::addRow("%s: random bytes", qPrintable(way))
                << way << QStringLiteral("random") << QStringLiteral("not a project notes.kivo");
            QTest::addRow("%s: cut in the second window", qPrintable(way))
                << way << QStringLiteral("cut")
                << QStringLiteral("damaged notes.kivo: 2 windows and 5 items");
        }
    }

    void openingFilesThatAreNotWhole()
    {
        QFETCH(QString, how);
        QFETCH(QString, content);
        QFETCH(QString, told);
        // The builder holds a saved project of its own first.
        const QString mine = path(QStringLiteral("mine.kivo"));
        dropItem(kItemButton);
        m_saveFileNames = {mine};
        QVERIFY(m_life->saveProject());
        const QByteArray mineBefore = fileBytes(mine);

        const QString file = path(QStringLiteral("notes.kivo"));
        QByteArray bytes;
        if (content == QLatin1String("text")) {
            bytes = "Shopping list\r\nmilk\r\n";
        } else if (content == QLatin1String("random")) {
            // The bytes come from a fixed formula, so every run writes the same file.
            for (int i = 0; i < 4096; ++i)
                bytes.append(char((i * 7919 + 13) % 251));
        } else {
            const QByteArray whole =
                fileBytes(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"));
            bytes = whole.left(whole.indexOf("<Name>Window2</Name>") + 40);
        }
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        m_asked.clear();
        if (how == QLatin1String("menu")) {
            m_openFileName = file;
            command(BuilderWindow::Command::OpenProject)->trigger();
        } else if (how == QLatin1String("argument")) {
            // The argument way builds a new lifecycle and activates it once the window is active,
            // so the blank start has no path to keep.
            makeLifecycle({file});
            m_window->show();
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            m_life->firstActivation();
        } else if (how == QLatin1String("drop")) {
            m_life->dropFiles({file});
        } else {
            QVERIFY(m_life->openWithPrompt(file));
        }
        // Messages may carry more after the expected text, so a log line that starts with it also
        // counts.
        QVERIFY2(m_asked.contains(told) ||
                     std::any_of(m_asked.begin(), m_asked.end(),
                                 [&](const QString& asked) { return asked.startsWith(told); }),
                 qPrintable(m_asked.join(QStringLiteral(" | "))));

        const bool damaged = content == QLatin1String("cut");
        if (!damaged) {
            // Nothing changed: not the project, not its path, not its caption.
            if (how != QLatin1String("argument")) {
                QCOMPARE(m_life->projectPath(), mine);
                QCOMPARE(window0().ItemsCount(), 0);
                QCOMPARE(m_window->windowTitle(),
                         QStringLiteral("mine.kivo - Kivo Software Builder"));
            } else {
                QCOMPARE(m_life->projectPath(), QString());
            }
            // A refused file is neither added to the history nor changed on disk.
            QVERIFY(!m_life->history().paths().contains(file));
            QCOMPARE(fileBytes(file), bytes);
            return;
        }
        QCOMPARE(m_life->projectPath(), file);
        // The damaged file is opened with what could be read: 4 in ItemsCount, and the path set to
        // the damaged file.
        QCOMPARE(window0().ItemsCount(), 4);
        QVERIFY(m_life->openedDamaged());
        // Ctrl+S does not quietly replace the damaged original: the user is asked first.
        m_asked.clear();
        m_damagedAnswer = DamagedSaveAnswer::Cancel;
        // Ctrl+S goes through the window's shortcut, and the Cancel answer must leave the damaged
        // file's bytes as they were.
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_asked, QStringList{QStringLiteral("replace damaged notes.kivo")});
        QCOMPARE(fileBytes(file), bytes);
        // "Save As" keeps it and saves beside it.
        m_damagedAnswer = DamagedSaveAnswer::SaveAs;
        m_saveFileNames = {path(QStringLiteral("rescued.kivo"))};
        QVERIFY(m_life->saveProject());
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(m_life->projectPath(), path(QStringLiteral("rescued.kivo")));
        QVERIFY(!m_life->openedDamaged());
        QCOMPARE(fileBytes(mine), mineBefore);
    }

    void replacingTheDamagedOriginalWhenTheUserSaysSo()
    {
        const QString file = path(QStringLiteral("cut.kivo"));
        const QByteArray whole =
            fileBytes(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The last 14 bytes are cut off, so the file is damaged but every item of window 0 can
            // still be read.
            out.write(whole.left(whole.size() - 14));
        }
        m_life->openProject(file);
        QVERIFY(m_life->openedDamaged());
        // Replace writes the complete project over the damaged file, so reading it back is
        // complete.
        m_damagedAnswer = DamagedSaveAnswer::Replace;
        QVERIFY(m_life->saveProject());
        TProject reread;
        QVERIFY(KivoProject::readProject(reread, file).complete);
        QCOMPARE(reread.ArrWindows[0].ItemsCount(), 4);
        // Asked once: the file is whole now.
        m_asked.clear();
        // The file is whole now, so the next save asks nothing.
        QVERIFY(m_life->saveProject());
        QVERIFY(m_asked.isEmpty());
    }

    void aFailedSaveKeepsTheLastGoodSave()
    {
        const QString mine = path(QStringLiteral("mine.kivo"));
        dropItem(kItemButton);
        m_saveFileNames = {mine};
        QVERIFY(m_life->saveProject());
        const QByteArray before = fileBytes(mine);
        dropItem(kItemLabel, QPoint(150, 120));
        m_asked.clear();
        // The folder does not exist, so writing fails after the dialog has given the name.
        m_saveFileNames = {path(QStringLiteral("no/such/folder/elsewhere.kivo"))};
        QVERIFY(!m_life->saveProjectAs());
        QCOMPARE(m_asked, (QStringList{QStringLiteral("save dialog"),
                                       QStringLiteral("save failed elsewhere.kivo")}));
        // The failed Save As changes nothing: path, title, unsaved flag and the last good file all
        // stay.
        QCOMPARE(m_life->projectPath(), mine);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("mine.kivo - Kivo Software Builder"));
        QVERIFY(m_life->hasUnsavedChanges());
        QCOMPARE(fileBytes(mine), before);
    }

    // The dialogs the user really sees, answered as the user would: save with a typed name,
    // replace on Save As, a failed save, the save prompt, a file that is no project, and a
    // damaged file that is saved beside the original.
    void theRealDialogsAnswerTheUser()
    {
        makeLifecycleWithRealDialogs();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        test::ModalAnswers answers;
        QString told;

        dropItem(kItemButton);
        const QString first = path(QStringLiteral("first"));
        answers.then([&](QWidget* dialog) { chooseFile(dialog, first); });
        QVERIFY(m_life->saveProject());
        QVERIFY(QFileInfo::exists(first + QStringLiteral(".kivo")));
        QVERIFY(!m_life->hasUnsavedChanges());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("first.kivo - Kivo Software Builder"));

        dropItem(kItemLabel, QPoint(150, 120));
        // Save As to the existing first.kivo raises the replace message box, answered with "&Yes".
        answers.then([&](QWidget* dialog) { chooseFile(dialog, first + QStringLiteral(".kivo")); });
        answers.then(
            [&](QWidget* dialog) { clickMessageButton(dialog, QStringLiteral("&Yes"), &told); });
        QVERIFY(m_life->saveProjectAs());
        QCOMPARE(told,
                 QStringLiteral("\"first.kivo\" Exists. | This file already exists. Replace it?"));
        TProject written;
        QVERIFY(KivoProject::readProject(written, first + QStringLiteral(".kivo")).complete);
        QCOMPARE(written.ArrWindows[0].ItemsCount(), 1);

        // The folder of the saved project goes away: the next save says why and changes
        // nothing else.
        QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
        const QString inSub = path(QStringLiteral("sub/mine.kivo"));
        answers.then([&](QWidget* dialog) { chooseFile(dialog, inSub); });
        QVERIFY(m_life->saveProjectAs());
        QVERIFY(QDir(path(QStringLiteral("sub"))).removeRecursively());
        dropItem(kItemButton, QPoint(300, 60));
        answers.then(
            [&](QWidget* dialog) { clickMessageButton(dialog, QStringLiteral("OK"), &told); });
        QVERIFY(!m_life->saveProject());
        // The list of dialogs seen is printed if an answer was never used.
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QLatin1Char(' '))));
        QVERIFY2(told.contains(QStringLiteral("could not be saved")), qPrintable(told));
        QCOMPARE(m_life->projectPath(), inSub);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("mine.kivo - Kivo Software Builder"));
        QVERIFY(m_life->hasUnsavedChanges());

        // Open with unsaved work: the prompt, then the open dialog, then the news that the file
        // is no project; the open project stays.
        const QString notes = path(QStringLiteral("notes.kivo"));
        {
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Shopping list");
        }
        // The save prompt is a SavePrompt, not a QMessageBox, so its DontSave button is clicked
        // directly.
        answers.then([](QWidget* dialog) {
            auto* prompt = qobject_cast<SavePrompt*>(dialog);
            QVERIFY(prompt);
            prompt->button(SavePromptAnswer::DontSave)->click();
        });
        answers.then([&](QWidget* dialog) { chooseFile(dialog, notes); });
        answers.then(
            [&](QWidget* dialog) { clickMessageButton(dialog, QStringLiteral("OK"), &told); });
        command(BuilderWindow::Command::OpenProject)->trigger();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QLatin1Char(' '))));
        QCOMPARE(told, QStringLiteral(
                           "Kivo | \"notes.kivo\" is not a Kivo project, so it was not opened."));
        QCOMPARE(m_life->projectPath(), inSub);
        // ItemsCount 2: the three items dropped in this case are still there after the refused
        // open.
        QCOMPARE(window0().ItemsCount(), 2);

        // A damaged project: what could be read, said in so many words; the first save asks and
        // "Save As" keeps the original.
        const QString cut = path(QStringLiteral("cut.kivo"));
        const QByteArray whole =
            fileBytes(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"));
        // Cut 40 bytes after the second window's name tag, as in openingFilesThatAreNotWhole.
        const QByteArray damaged = whole.left(whole.indexOf("<Name>Window2</Name>") + 40);
        {
            QFile file(cut);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        answers.then([](QWidget* dialog) {
            qobject_cast<SavePrompt*>(dialog)->button(SavePromptAnswer::DontSave)->click();
        });
        answers.then([&](QWidget* dialog) { chooseFile(dialog, cut); });
        answers.then(
            [&](QWidget* dialog) { clickMessageButton(dialog, QStringLiteral("OK"), &told); });
        command(BuilderWindow::Command::OpenProject)->trigger();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QLatin1Char(' '))));
        QCOMPARE(told,
                 QStringLiteral(
                     "Kivo | \"cut.kivo\" was damaged; 2 windows and 5 items could be read."));
        const QString rescued = path(QStringLiteral("rescued.kivo"));
        // The first save of the damaged project asks first; "Save &As..." leads to a file dialog
        // that gets rescued.kivo.
        answers.then([&](QWidget* dialog) {
            clickMessageButton(dialog, QStringLiteral("Save &As..."), &told);
        });
        answers.then([&](QWidget* dialog) { chooseFile(dialog, rescued); });
        QVERIFY(m_life->saveProject());
        QCOMPARE(fileBytes(cut), damaged);
        QVERIFY(QFileInfo::exists(rescued));
        QCOMPARE(m_life->projectPath(), rescued);
        // No entry in seen may contain "unexpected".
        QCOMPARE(answers.seen.filter(QStringLiteral("unexpected")), QStringList());
    }
};

// Creates the application and runs every private slot; the generated moc file is included because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ProjectLifecycleTest)
#include "ProjectLifecycleTest.moc"
