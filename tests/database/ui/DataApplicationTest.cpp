/*
 * Checks the builder's main window when it hosts a data application, driving ProjectLifecycle
 * through scripted dialog answers and then checking the project model, the data tabs and the
 * overview. initTestCase runs once: it turns off report delivery, sets the builder folder override
 * and points TMPDIR into a temporary root. init builds a fresh store, project, designer state,
 * window and lifecycle for each test, then attaches the DataViews. Each test swaps dialog
 * callbacks such as askApplicationType, askYesNo and runTableDialog for lambdas, so no modal
 * prompt waits for a person. runWizardWithDefaults is the shared path that produces the sample
 * data application.
 */
#include "../../app/ui/AppTestSupport.h"

#include "app/ui/MainViews.h"
#include "app/ui/ProjectLifecycle.h"
#include "database/WizardResult.h"
#include "database/ui/DataViews.h"
#include "database/ui/DatabaseWizard.h"
#include "database/ui/DeclarationDialogs.h"
#include "database/ui/FieldsEditor.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/ProgramWindowsDialog.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kivo;

// The data application in the builder's main window: the wizard behind "Data Management
// Application", the data tabs and overview, and window deletion keeping form indexes right.
class DataApplicationTest : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case. TMPDIR points into it, so temporary files made by the code
    // under test go away when it is destroyed at exit.
    std::unique_ptr<QTemporaryDir> m_tempRoot;
    // Rebuilt in init for every test; it holds registry.ini, the lifecycle's files and any saved
    // project.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    // Holds references to the window, project, state and store, so cleanup must reset it before
    // any of them.
    std::unique_ptr<ProjectLifecycle> m_life;
    // A raw pointer from addDataViews that cleanup does not reset; each init assigns it again
    // before any test uses it.
    DataViews* m_data = nullptr;

    // "New Project", "Data Management Application", then the wizard with its defaults.
    void runWizardWithDefaults()
    {
        // Overrides init's default answer of 0, so newProject takes the "Data Management
        // Application" path.
        m_life->dialogs().askApplicationType = [] { return TProject::kDataApplication; };
        test::ModalAnswers answers;
        // With the default sample table, the first two Next presses go from page 1 to 3 to 5
        // (pages 2 and 4 are skipped), and the third press is Finish.
        answers.then([](QWidget* dialog) {
            auto* wizard = qobject_cast<DatabaseWizard*>(dialog);
            QVERIFY(wizard);
            wizard->next();
            wizard->next();
            QCOMPARE(wizard->page(), 5);
            wizard->next();
        });
        m_life->newProject();
        // Fails if the wizard never came up as a modal dialog, which would leave this callback
        // unused.
        QVERIFY(answers.allGiven());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No error report leaves the process while the tests run.
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_tempRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tempRoot->isValid());
        // Set before any per-test QTemporaryDir exists, so those directories also land under this
        // root.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot->path()));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<UserStore>(m_dir->filePath(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(),
                                                    test::lifecycleFilesIn(m_dir->path()));
        // Tests that want the data application replace this answer.
        m_life->dialogs().askApplicationType = [] { return 0; };
        // DontSave lets newProject, newBlankProject and openProject switch projects without
        // stopping at the save prompt.
        m_life->dialogs().askSave = [](const QString&) { return SavePromptAnswer::DontSave; };
        m_life->firstActivation();
        m_data = addDataViews(*m_window, *m_life, *m_project, *m_state);
        m_window->resize(1280, 800);
        m_window->show();
        // The window must be exposed before isVisible and isHidden on the data tabs mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Destroyed in reverse order of dependency: the lifecycle first, then the window, then the
        // model objects the window refers to.
        m_life.reset();
        m_window.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    void aBlankProjectShowsNoDataTabs()
    {
        QVERIFY(m_data->tabs()->isHidden());
        QVERIFY(!m_data->overviewShown());
    }

    void dataManagementApplicationRunsTheWizard()
    {
        // UserTypes() and Entities() return the highest index, not a count: one table gives
        // Entities() 0 and none gives -1, and UserTypes() 1 means two user types. The 7 windows
        // are Guest's 2, tblAdmin's 2 and tblProducts' 3.
        runWizardWithDefaults();
        QCOMPARE(m_project->Type, TProject::kDataApplication);
        QCOMPARE(m_project->UserTypes(), 1);
        QCOMPARE(m_project->ArrEntities.at(0).Name, QStringLiteral("tblProducts"));
        QCOMPARE(m_project->WindowCount(), 7);
        QCOMPARE(m_project->ArrWindows[0].Height, 340);
        QVERIFY(m_data->tabs()->isVisible());
        QVERIFY(m_data->overviewShown());
        QCOMPARE(m_data->overview()->currentList(), DataOverview::List::Tables);
        QCOMPARE(m_data->overview()->actionBoxes().size(), 1);
        QVERIFY(QFile::exists(m_data->sampleCopy()));
        // The wizard's copy of the sample database is removed once its presence has been checked.
        QFile::remove(m_data->sampleCopy());
        // A project just produced by the wizard counts as unsaved.
        QVERIFY(m_life->hasUnsavedChanges());

        // "Main Form" puts the login window on the surface.
        m_data->tabs()->tab(QString::fromLatin1(DataAppTabs::kMainForm))->click();
        // Window 0 is the login window, so the Main Form tab selects it and leaves the overview.
        QCOMPARE(m_state->CurrentWindow, 0);
        QVERIFY(!m_data->overviewShown());
        QCOMPARE(m_data->tabs()->selected(), QString::fromLatin1(DataAppTabs::kMainForm));
    }

    void cancellingTheWizardKeepsTheProject()
    {
        m_life->dialogs().askApplicationType = [] { return TProject::kDataApplication; };
        test::ModalAnswers answers;
        // Rejects the wizard as soon as it appears.
        answers.then([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        m_life->newProject();
        QVERIFY(answers.allGiven());
        // The project stays blank with no windows, so the data tabs stay hidden.
        QCOMPARE(m_project->Type, TProject::kBlankApplication);
        QCOMPARE(m_project->WindowCount(), 0);
        QVERIFY(m_data->tabs()->isHidden());
    }

    void openingADataApplicationShowsItsTablesList()
    {
        runWizardWithDefaults();
        const QString file = m_dir->filePath(QStringLiteral("shop.kivo"));
        m_life->dialogs().askSaveFileName = [file](const QString&) { return file; };
        // saveProject takes its file name from askSaveFileName; newBlankProject then hides the
        // tabs, so only openProject can make them visible again.
        QVERIFY(m_life->saveProject());
        m_life->newBlankProject();
        QVERIFY(m_data->tabs()->isHidden());
        m_life->openProject(file);
        QCOMPARE(m_project->Type, TProject::kDataApplication);
        QVERIFY(m_data->tabs()->isVisible());
        QVERIFY(m_data->overviewShown());
        QCOMPARE(m_data->overview()->actionBoxes().size(), 1);
    }

    void deletingAWindowRenumbersTheForms()
    {
        runWizardWithDefaults();
        // Guest: 1, 2; tblAdmin: 3, 4; tblProducts: 5, 6, 7.
        ProgramWindowsDialog dialog(*m_project, *m_state, m_window.get());
        m_window->wireProgramWindowsDialog(dialog);
        dialog.confirmDelete = [](const QString&) { return true; };
        // Row 4 is tblAdmin's Overview form. Deleting it leaves tblAdmin's OFIndex at -1 and moves
        // tblProducts' forms 5, 6, 7 down by one, so NRFIndex becomes 4 and VAFIndex 6.
        dialog.list()->setCurrentRow(4);
        dialog.deleteSelected();
        QCOMPARE(m_project->ArrUserTypes[1].OFIndex, -1);
        QCOMPARE(m_project->ArrEntities[0].NRFIndex, 4);
        QCOMPARE(m_project->ArrEntities[0].VAFIndex, 6);

        // The overview reports the deleted Overview form instead of opening another window.
        QStringList messages;
        m_data->showMessage = [&](const QString& message) { messages << message; };
        const int before = m_state->CurrentWindow;
        // OFIndex is now -1, so openForm reports through showMessage and CurrentWindow does not
        // change.
        m_data->openForm(m_project->ArrUserTypes[1].OFIndex);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(m_state->CurrentWindow, before);
    }

    void deletingATableOrUserTypeAsksAndUndoBringsItBack()
    {
        runWizardWithDefaults();
        QFile::remove(m_data->sampleCopy());
        QStringList questions;
        bool answer = false;
        // Captures answer by reference, so setting answer to true later changes the reply to every
        // later question.
        m_data->askYesNo = [&](const QString& question) {
            questions << question;
            return answer;
        };
        // The first question is answered no, so the table stays (Entities() is still 0).
        m_data->deleteTable(0);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("tblProducts")));
        QCOMPARE(m_project->Entities(), 0);

        answer = true;
        m_data->deleteTable(0);
        // Answered yes, the table goes and Entities() drops to -1; Undo brings it back under its
        // old name.
        QCOMPARE(m_project->Entities(), -1);
        m_window->command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(m_project->Entities(), 0);
        QCOMPARE(m_project->ArrEntities[0].Name, QStringLiteral("tblProducts"));

        m_data->deleteUserType(1);
        // The third question comes from deleting user type 1 (tblAdmin), which answer still
        // confirms.
        QCOMPARE(questions.size(), 3);
        QCOMPARE(m_project->UserTypes(), 0);
        m_window->command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(m_project->UserTypes(), 1);
        QCOMPARE(m_project->ArrUserTypes[1].Name, QStringLiteral("tblAdmin"));
    }

    void newTableStartsFromTheProjectsOwnDatabase()
    {
        runWizardWithDefaults();
        QFile::remove(m_data->sampleCopy());
        TConnectionSettings shown;
        // Records the connection the dialog starts with, then cancels so no table is made.
        m_data->runTableDialog = [&](TableDialog& dialog) {
            shown = dialog.connection();
            return false;
        };
        m_data->newTable();
        // A new table starts from the project's copy of the sample database.
        QCOMPARE(shown.Location, m_data->sampleCopy());
        // The next project starts from nothing of the one before.
        m_life->newBlankProject();
        m_data->newTable();
        QCOMPARE(shown.Location, QString());
        // After newBlankProject, the dialog starts with an empty location and Dbms 0.
        QCOMPARE(shown.Dbms, 0);
    }

    void aNewDatabaseFileIsOfferedAndMade()
    {
        // Neither the file nor its folders exist yet.
        const QString path = m_dir->filePath(QStringLiteral("new/folder/contacts.mdb"));
        QStringList questions;
        m_data->askYesNo = [&](const QString& question) {
            questions << question;
            return true;
        };
        // Fills in the new file as the connection, a table name and one field, then accepts.
        m_data->runTableDialog = [&](TableDialog& dialog) {
            TConnectionSettings file;
            file.Location = path;
            dialog.setConnection(file);
            dialog.nameField()->setText(QStringLiteral("contacts"));
            dialog.fieldsEditor()->setFieldRows(
                {{QStringLiteral("name"), QStringLiteral("String")}});
            return true;
        };
        m_data->newTable();
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("contacts.mdb")));
        // Answering yes creates the file together with its missing folders.
        QVERIFY(QFile::exists(path));
        // An existing file is not offered again.
        m_data->newTable();
        QCOMPARE(questions.size(), 1);
    }
};

// Creates the application and runs the private slots in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(DataApplicationTest)
#include "DataApplicationTest.moc"
