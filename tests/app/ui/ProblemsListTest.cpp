/*
 * Qt Test GUI tests of the problems panel docked in the builder window. Each test starts from a
 * greeter project whose picture file is missing, so it opens with one warning; it then breaks the
 * button's step and checks how the list reacts. The checks cover the list updating in place after
 * a short delay, undo clearing the problem, a click opening the dialog for the failing step, and
 * Run or Save Program asking first only when there are errors. init builds the store, project,
 * state, window, lifecycle and commands in that order, and each later object gets references to
 * the earlier ones; cleanup stops any running program and resets them in reverse. Modal dialogs
 * block the calling code, so timers poll for the active modal widget and answer it from inside its
 * event loop.
 */
#include "AppTestSupport.h"
#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "builder/ui/DeployDialog.h"
#include "builder/ui/ProblemsPanel.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "functions/ui/EditItemForm.h"
#include "functions/ui/FunctionsF.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace kivo;

namespace {

constexpr int kStartTimeoutMs = 30000;
// Upper bound for cleanup's wait for the run controller to go back to Idle after stopProgram.
constexpr int kEndTimeoutMs = 10000;

// Builds a button-click step that sets the text of the label Greeting on window index 0; its text,
// stored in value slot 1, refers to NameField through the [[...]] form.
TKivoAction labelStep()
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionLabelText);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    step.ParamsS.insert(QStringLiteral("Caption"),
                        QStringLiteral("Change The Text Of The Text Label MainWindow.Greeting"));
    step.ParamsS.insert(QLatin1String(kTargetItemKey), QStringLiteral("Greeting"));
    step.ParamsS.insert(QLatin1String(kTargetWindowKey), QStringLiteral("MainWindow"));
    step.ParamsI.insert(QLatin1String(kTargetWindowIndexKey), 0);
    TValueSlot text;
    text.value = QStringLiteral("Hello, [[MainWindow.NameField]]!");
    writeValueSlot(step, 1, text);
    return step;
}

// Gives every test item the same 120 by 24 size, visibility, parent Panel10 and standard package,
// so each caller only sets a type, name, place and extras.
TItem item(int type, const QString& name, int x, int y)
{
    TItem made;
    made.ItemType = type;
    made.Name = name;
    made.X = x;
    made.Y = y;
    made.Width = 120;
    made.Height = 24;
    made.Visual = true;
    made.ParentName = QStringLiteral("Panel10");
    made.PackageName = QString::fromLatin1(kStandardPackage);
    return made;
}

// A greeter whose button writes the greeting into a label, and a picture whose file is gone.
TProject greeterProject(const QString& missingPicture)
{
    // Indexing ArrWindows[0] relies on a default TProject already holding a first window.
    TProject project;
    TWindow& main = project.ArrWindows[0];
    // Item order matters to the tests: 0 is GreetButton, 1 NameField, 2 Greeting and 3 Logo, so
    // deleteItem(2) removes the label and SelectByIndex(3) picks the picture.
    TItem button = item(kItemButton, QStringLiteral("GreetButton"), 20, 80);
    button.Caption = QStringLiteral("Greet");
    button.Actions.push_back(labelStep());
    main.ArrItems.push_back(button);
    main.ArrItems.push_back(item(kItemTextField, QStringLiteral("NameField"), 20, 40));
    TItem greeting = item(kItemLabel, QStringLiteral("Greeting"), 20, 120);
    greeting.Caption = QStringLiteral("...");
    main.ArrItems.push_back(greeting);
    TItem logo = item(kItemImage, QStringLiteral("Logo"), 250, 40);
    logo.Location = missingPicture;
    main.ArrItems.push_back(logo);
    return project;
}

// Matches by substring in the problem column and returns the first such top-level row, or -1 when
// none matches.
int rowWith(const QTreeWidget* lines, const QString& text)
{
    for (int row = 0; row < lines->topLevelItemCount(); ++row)
        if (lines->topLevelItem(row)->text(ProblemsPanel::kProblemColumn).contains(text))
            return row;
    return -1;
}

} // namespace

class ProblemsListTest : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object, so every test function shares this folder and sees what
    // earlier ones wrote.
    QTemporaryDir m_temp;
    // Saved in init and put back in cleanup, together with the report delivery flag below.
    QByteArray m_oldTemp;
    bool m_oldDelivery = true;
    // Declared in dependency order; cleanup resets the commands, lifecycle and window explicitly,
    // and the rest are replaced by the next init.
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<ProgramCommands> m_commands;

    QString path(const QString& name) const { return m_temp.filePath(name); }
    ProblemsPanel* panel() const { return m_commands->problemsPanel(); }
    QTreeWidget* lines() const { return panel()->lines(); }

    // The file is written and then opened through the lifecycle, so the project loads the way a
    // user's would; refreshNow makes the panel list the problems at once instead of after its
    // delay.
    void openGreeter()
    {
        TProject greeter = greeterProject(path(QStringLiteral("pictures/logo.png")));
        const QString file = path(QStringLiteral("greeter.kivo"));
        KivoProject::writeProject(greeter, file);
        m_life->openProject(file);
        QCOMPARE(m_project->ArrWindows[0].ArrItems.size(), size_t(4));
        panel()->refreshNow();
    }

    // Deletes an item as the user does; a question before deleting is answered "Yes".
    void deleteItem(int index)
    {
        // Local timer: it polls every 10 ms only while this function runs, which covers the modal
        // question raised inside trigger().
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole ||
                        box->buttonRole(button) == QMessageBox::AcceptRole)
                        button->click();
        });
        answer.start();
        // Delete works on the selection, so the item is selected first.
        m_window->surface()->SelectByIndex(index);
        m_window->command(BuilderWindow::Command::Delete)->trigger();
    }

    // Closes each Save Program dialog that opens, as a user who changes their mind, and counts it.
    void closeDeployDialogsCounting(QTimer& look, int& count)
    {
        // The caller owns the timer and the counter; both must outlive the polling, and the caller
        // stops it or lets it go out of scope.
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&count] {
            if (auto* dialog = qobject_cast<DeployDialog*>(QApplication::activeModalWidget())) {
                ++count;
                dialog->reject();
            }
        });
        look.start();
    }

private Q_SLOTS:
    void init()
    {
        // A failed QVERIFY leaves init early, so later members may still be null when cleanup
        // runs.
        QVERIFY(m_temp.isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        m_oldTemp = qgetenv("TMPDIR");
        m_oldDelivery = setReportDelivery(false);
        // Redirects temporary files of the builder and the programs it runs into this test's
        // folder.
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(),
                                                    test::lifecycleFilesIn(m_temp.path()));
        // Lets the first activation create a blank project without showing the application type
        // question.
        m_life->dialogs().askApplicationType = [] { return int(TProject::kBlankApplication); };
        m_commands = std::make_unique<ProgramCommands>(*m_window, *m_project, *m_state, *m_life);
        // Run failures are only logged here; none of these tests expects one.
        m_commands->showRunFailed = [](const QString& message) { qWarning() << message; };
        m_window->resize(1200, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The new project of the first activation comes before the test's own.
        m_life->firstActivation();
        QCOMPARE(m_life->startupMode(), int(ProjectLifecycle::kStarted));
    }

    void cleanup()
    {
        // Guarded because an init that failed early never created the commands.
        if (m_commands) {
            // A test may leave a program running; waiting for Idle keeps it from outliving the
            // window torn down next.
            m_commands->stopProgram();
            QTRY_VERIFY_WITH_TIMEOUT(
                m_commands->runController().state() == RunController::State::Idle, kEndTimeoutMs);
        }
        m_commands.reset();
        m_life.reset();
        m_window.reset();
        Folders::setBuilderFolderOverride(QString());
        qputenv("TMPDIR", m_oldTemp);
        setReportDelivery(m_oldDelivery);
    }

    void sitsBesideTheRunLogAndFollowsTheWork()
    {
        // The panel sits in a dock at the bottom and starts empty, before any project is opened.
        QDockWidget* dock = ProblemsPanel::dockOf(panel());
        QVERIFY(dock);
        QCOMPARE(m_window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        QVERIFY(dock->isVisible());
        QCOMPARE(panel()->summary()->text(), QStringLiteral("No problems"));

        openGreeter();
        // The single warning is the Logo picture whose file does not exist.
        QCOMPARE(panel()->summary()->text(), QStringLiteral("0 errors, 1 warning"));
        QCOMPARE(dock->windowTitle(), QStringLiteral("Problems (1)"));
        // Kept as a pointer so the test can later check that this same tree item survives the
        // update.
        QTreeWidgetItem* pictureLine = lines()->topLevelItem(0);
        QCOMPARE(pictureLine->text(ProblemsPanel::kWhereColumn), QStringLiteral("MainWindow.Logo"));

        // The label the button changes goes: a moment later the list says so, by itself.
        deleteItem(2);
        QCOMPARE(m_project->ArrWindows[0].ArrItems.size(), size_t(3));
        // Deleting does not rebuild the list at once; the refresh is pending, and QTRY waits for
        // it.
        QVERIFY(panel()->refreshPending());
        QTRY_COMPARE(panel()->counts().errors, 1);
        const int row = rowWith(lines(), QStringLiteral("MainWindow.Greeting"));
        QVERIFY(row >= 0);
        QCOMPARE(lines()->topLevelItem(row)->text(ProblemsPanel::kWhereColumn),
                 QStringLiteral("MainWindow.GreetButton"));
        QCOMPARE(lines()->topLevelItem(row)->text(ProblemsPanel::kProblemColumn),
                 QStringLiteral("Step 1 of \"When This Button is Clicked\" (\"Change The Text Of "
                                "The Text Label\") works on MainWindow.Greeting, which does not "
                                "exist."));
        // Only the new line came; the picture's line stayed as it was.
        QCOMPARE(panel()->linesAdded(), 1);
        QCOMPARE(panel()->linesRemoved(), 0);
        // The old item is still in the tree, so the list was updated in place rather than rebuilt.
        QVERIFY(lines()->indexOfTopLevelItem(pictureLine) >= 0);
        QCOMPARE(panel()->summary()->text(), QStringLiteral("1 error, 1 warning"));

        // Undo brings the label back, and the problem goes.
        m_life->undo();
        QTRY_COMPARE(panel()->counts().errors, 0);
        // Only the picture's warning line remains.
        QCOMPARE(lines()->topLevelItemCount(), 1);
    }

    // Clicks the line and notes each dialog that comes up, then closes it.
    QStringList clickAndLook(int row, const std::function<void(QWidget*)>& look)
    {
        QStringList seen;
        QTimer poll;
        poll.setInterval(10);
        QPointer<QWidget> last;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == last)
                return;
            // The item's functions may open the step's own dialog on top at once.
            if (qobject_cast<TEditItemForm*>(modal) && seen.isEmpty()) {
                // The delay gives the form time to open a dialog on top; the form is the context,
                // so the call is dropped if the form is destroyed first.
                QTimer::singleShot(100, modal, [modal, &seen, &look] {
                    // Another dialog is on top, so the poll handles it instead and comes back to
                    // the form afterwards.
                    if (QApplication::activeModalWidget() != modal)
                        return;
                    seen.append(QString::fromLatin1(modal->metaObject()->className()));
                    look(modal);
                    qobject_cast<QDialog*>(modal)->reject();
                });
                last = modal;
                return;
            }
            last = modal;
            seen.append(QString::fromLatin1(modal->metaObject()->className()));
            look(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        poll.start();
        QTreeWidgetItem* line = lines()->topLevelItem(row);
        // Clicks the centre of the row's visible rectangle, as a user would.
        QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {},
                          lines()->visualItemRect(line).center());
        return seen;
    }

    void aClickTakesTheUserToTheStepThatFails()
    {
        openGreeter();
        deleteItem(2);
        QTRY_COMPARE(panel()->counts().errors, 1);
        int row = rowWith(lines(), QStringLiteral("MainWindow.Greeting"));
        QVERIFY(row >= 0);

        // The step's label is gone: the button's functions open with the step chosen, to be
        // deleted or given another label.
        int chosenLine = -1;
        QStringList seen = clickAndLook(row, [&](QWidget* dialog) {
            if (auto* form = qobject_cast<TEditItemForm*>(dialog))
                chosenLine = form->stepList()->currentRow();
        });
        // Only the item form came up, because the failing step targets a missing label.
        QCOMPARE(seen, QStringList{QStringLiteral("kivo::TEditItemForm")});
        // Row 0 is chosen because the failing step is the button's first.
        QCOMPARE(chosenLine, 0);
        QCOMPARE(m_state->CurrentWindow, 0);
        QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("GreetButton"));

        // A step without its text opens in the Functions dialog, where the text is set.
        m_life->undo();
        QTRY_COMPARE(panel()->counts().errors, 0);
        // ArrItems[0].Actions[0] is the labelStep of GreetButton; clearing Param1 leaves the step
        // without its text.
        TKivoAction& step = m_project->ArrWindows[0].ArrItems[0].Actions[0];
        step.ParamsS.insert(QStringLiteral("Param1"), QString());
        // The model was edited directly, so markChanged is called to have the change noticed.
        m_window->surface()->markChanged();
        QTRY_COMPARE(panel()->counts().errors, 1);
        row = rowWith(lines(), QStringLiteral("has no value"));
        QVERIFY(row >= 0);
        int editedAction = -1;
        seen = clickAndLook(row, [&](QWidget* dialog) {
            if (auto* functions = qobject_cast<TfmFunctions*>(dialog))
                editedAction = functions->editing()
                                   ? functions->step().ParamsI.value(QStringLiteral("ActionID"))
                                   : -1;
        });
        // The order follows clickAndLook's trace: the Functions dialog on top is closed first,
        // then the form beneath it.
        QCOMPARE(seen, (QStringList{QStringLiteral("kivo::TfmFunctions"),
                                    QStringLiteral("kivo::TEditItemForm")}));
        QCOMPARE(editedAction, int(kActionLabelText));
        QCOMPARE(m_state->CurrentItem.Name, QStringLiteral("GreetButton"));
    }

    void typingUpdatesTheListOnceTheUserPauses()
    {
        openGreeter();
        QTreeWidgetItem* pictureLine = lines()->topLevelItem(0);
        // Selecting Logo fills the property editor, whose name field is found by its object name.
        m_window->surface()->SelectByIndex(3);
        auto* name = m_window->findChild<QLineEdit*>(QStringLiteral("Name"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Logo"));
        name->setFocus();
        // Moves the cursor to the end without selecting, so the typed keys append to the name.
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("Big"));

        // Each key asked for a look; none has been taken while the user types.
        QVERIFY(panel()->refreshPending());
        // After three keys the first line is still the same tree item, so no refresh ran per key.
        QCOMPARE(lines()->topLevelItem(0), pictureLine);
        QTRY_COMPARE(lines()->topLevelItem(0)->text(ProblemsPanel::kWhereColumn),
                     QStringLiteral("MainWindow.LogoBig"));
        // One line replaced in all, not once per key.
        QCOMPARE(panel()->linesAdded(), 1);
        QCOMPARE(panel()->linesRemoved(), 1);
    }

    void runAndSaveProgramAskFirstWhenThereAreErrors()
    {
        openGreeter();
        deleteItem(2);
        QTRY_COMPARE(panel()->counts().errors, 1);

        QStringList asked;
        bool answer = false;
        // The hook stands in for the question to the user; answer is read at each call, so the
        // same hook refuses first and accepts later.
        m_commands->askGoOnWithProblems = [&](const ProblemCounts& counts, const QString& command) {
            asked.append(QStringLiteral("%1: %2").arg(command, problemCountsText(counts)));
            return answer;
        };
        int deployDialogs = 0;
        QTimer look;
        closeDeployDialogsCounting(look, deployDialogs);

        m_commands->runAction()->trigger();
        m_commands->saveProgramAction()->trigger();
        m_commands->saveProgramAsAction()->trigger();
        // Each of the three commands asked once and showed the counts; refusing stopped all of
        // them.
        QCOMPARE(asked, (QStringList{QStringLiteral("Run Program: 1 error, 1 warning"),
                                     QStringLiteral("Save Program: 1 error, 1 warning"),
                                     QStringLiteral("Save Program: 1 error, 1 warning")}));
        // Refused run never left Idle, and no deploy dialog opened.
        QCOMPARE(m_commands->runController().state(), RunController::State::Idle);
        QCOMPARE(deployDialogs, 0);

        // Going on anyway builds the program.
        answer = true;
        // Accepting lets Save Program go on to its deploy dialog, and the question is still asked,
        // which makes four.
        m_commands->saveProgramAction()->trigger();
        QCOMPARE(deployDialogs, 1);
        QCOMPARE(asked.size(), 4);
        look.stop();
    }

    // One warning and no errors: the hook must not be called, and Save Program opens its dialog
    // directly.
    void warningsAloneAskNothing()
    {
        openGreeter();
        QCOMPARE(panel()->counts().warnings, 1);
        int asked = 0;
        m_commands->askGoOnWithProblems = [&](const ProblemCounts&, const QString&) {
            ++asked;
            return false;
        };
        int deployDialogs = 0;
        QTimer look;
        closeDeployDialogsCounting(look, deployDialogs);
        m_commands->saveProgramAction()->trigger();
        QCOMPARE(asked, 0);
        QCOMPARE(deployDialogs, 1);
    }
};

// Expands to the main function that creates the application and runs every private slot as a test;
// the moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(ProblemsListTest)
#include "ProblemsListTest.moc"
