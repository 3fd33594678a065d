// Renaming an item or a window in the builder, as a user does it (the name field of the
// properties, the project tree, Program Details), carries to every step that names it and is one
// step of Undo; deleting an item that steps name asks first. Real dialogs, answered by clicks.

#include "../../support/ClickSteps.h"
#include "AppTestSupport.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/ProjectTreePanel.h"
#include "designer/ui/PropertiesArea.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "settings/ui/ProgramDetailsDialog.h"
#include "settings/ui/SettingsSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace kivo;

namespace {

using kivo::testsupport::clickStep;

// Builds a visible 120 by 25 item at x 20 with its caption equal to its name, parented to
// "Panel10"; the sample passes y 20 and 60, so the two items sit one above the other without
// overlapping.
TItem placed(int kind, const QString& name, int y)
{
    TItem item;
    item.ItemType = kind;
    item.Name = name;
    item.Caption = name;
    item.ParentName = QStringLiteral("Panel10");
    item.X = 20;
    item.Y = y;
    item.Width = 120;
    item.Height = 25;
    item.Visual = true;
    return item;
}

// The text of a message box or input dialog, all its labels together.
QString dialogText(QWidget* dialog)
{
    // Each label's text is followed by a newline, so a contains() check can match text from any
    // label; a dialog without labels gives an empty string.
    QString text;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    return text;
}

// Works only on message boxes, because of the cast; a failed QVERIFY here returns from this helper
// alone, while the failure is still recorded for the running test.
void clickButton(QWidget* dialog, QMessageBox::StandardButton which)
{
    auto* box = qobject_cast<QMessageBox*>(dialog);
    QVERIFY(box);
    QAbstractButton* button = box->button(which);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each test function gets a fresh temporary folder, user store, project, designer state, builder
// window and lifecycle, built by init and torn down by cleanup, with the sample already opened.
class RenameEverywhereTest : public QObject
{
    Q_OBJECT

private:
    // Holds registry.ini and sample.kivo; it is reset last in cleanup, so its files outlive every
    // object that uses them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;

    // Indexes ArrWindows on every call instead of keeping a reference, so it stays usable after
    // programDetailsRenamesTheWindow appends a window.
    TWindow& window0() { return m_project->ArrWindows[0]; }
    DesignSurface* surface() { return m_window->surface(); }
    // The steps of the Hello button: a message naming NameField and a step setting its text.
    QString messageText() { return window0().ArrItems[0].Actions.at(0).ParamsS.value("Param1"); }
    // Like messageText, these read the model afresh on each call, so after a rename, a refusal or
    // an Undo they show what the steps hold at that moment.
    QString targetItem() { return window0().ArrItems[0].Actions.at(1).ParamsS.value("Param5"); }
    QString targetWindow() { return window0().ArrItems[0].Actions.at(1).ParamsS.value("Param9"); }

    // MainWindow with Hello (its click shows "Hi [[MainWindow.NameField]]" and fills NameField)
    // and NameField; opened as a user opens a project.
    void openSample()
    {
        // The sample is written to a file and then opened through the lifecycle, so the project
        // arrives by the same path a user's Open takes.
        TProject sample;
        TItem hello = placed(kItemButton, QStringLiteral("Hello"), 20);
        // Step 1 names the field inside free text as "[[Window.Item]]", so a rename must rewrite
        // text as well as plain parameters.
        hello.Actions.push_back(
            clickStep(kActionDisplayMessage, {{"Param1", "Hi [[MainWindow.NameField]]"}}));
        // Step 2 names the item and its window in separate parameters, Param5 and Param9, which
        // targetItem and targetWindow read back.
        hello.Actions.push_back(clickStep(kActionTextFieldText,
                                          {{"Param5", "NameField"}, {"Param9", "MainWindow"}},
                                          {{"Param10", 0}}));
        sample.ArrWindows[0].ArrItems = {hello, placed(kItemTextField, "NameField", 60)};
        const QString file = m_dir->filePath(QStringLiteral("sample.kivo"));
        KivoProject::writeProject(sample, file);
        m_life->openProject(file);
        // Every test relies on index 0 being Hello and index 1 being NameField, so the load is
        // checked before any of them runs.
        QCOMPARE(window0().ArrItems.size(), size_t(2));
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    void init()
    {
        // If this QVERIFY fails, init stops and QtTest skips the test function.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_store = std::make_unique<UserStore>(m_dir->filePath(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        // The window and the lifecycle hold the project, state and store by reference, so those
        // objects are created first.
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(),
                                                    test::lifecycleFilesIn(m_dir->path()));
        // Answers the application-type question with 0, so first activation never blocks on that
        // dialog.
        m_life->dialogs().askApplicationType = [] { return 0; };
        m_window->resize(1100, 700);
        m_life->firstActivation();
        m_window->show();
        // Waiting for exposure lets the key and mouse events that follow reach real, shown
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        openSample();
    }

    void cleanup()
    {
        // Resets in the reverse of the construction order: the lifecycle and the window go before
        // the objects they refer to.
        m_life.reset();
        m_window.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    // Typing a new name in the properties carries it to the steps at once; one Undo takes the
    // whole name back, steps included.
    void theNameFieldCarriesTheNameAndUndoTakesItBack()
    {
        // Index 1 is NameField.
        surface()->SelectByIndex(1);
        QLineEdit* name = m_window->properties()->nameField();
        name->setFocus();
        // Selecting all first makes the typed text replace the old name instead of adding to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("FirstName"));
        QTest::keyClick(name, Qt::Key_Return);

        QCOMPARE(window0().ArrItems[1].Name, QStringLiteral("FirstName"));
        QCOMPARE(messageText(), QStringLiteral("Hi [[MainWindow.FirstName]]"));
        QCOMPARE(targetItem(), QStringLiteral("FirstName"));
        // Finding a control under the new name shows that the design surface follows the rename,
        // not only the model.
        QVERIFY(surface()->mainControl(QStringLiteral("FirstName")));

        // A single Undo is enough to restore the name and both steps; this is what makes the
        // rename one step.
        m_window->command(BuilderWindow::Command::Undo)->trigger();
        QCOMPARE(window0().ArrItems[1].Name, QStringLiteral("NameField"));
        QCOMPARE(messageText(), QStringLiteral("Hi [[MainWindow.NameField]]"));
        QCOMPARE(targetItem(), QStringLiteral("NameField"));
        QVERIFY(surface()->mainControl(QStringLiteral("NameField")));
    }

    // F2 on a node of the project tree asks for the name; a taken name is refused with the
    // reason and nothing changes, a new one carries everywhere.
    void theProjectTreeRenamesAndRefusesTakenNames()
    {
        auto* tree = m_window->findChild<ProjectTreePanel*>();
        QVERIFY(tree);
        // node(0, 1) stands for NameField here, as the later checks on ArrItems[1] confirm.
        QTreeWidgetItem* node = tree->node(0, 1);
        QVERIFY(node);
        tree->tree()->setCurrentItem(node);
        tree->tree()->setFocus();

        // Each then() queues the answer for the next modal dialog, in order; allGiven reports when
        // every queued answer has been used.
        test::ModalAnswers answers;
        QString refusal;
        // The first dialog must quote the current name; typing "Hello" picks the button's name,
        // which is already taken.
        answers.then([](QWidget* dialog) {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            QVERIFY(input);
            QVERIFY(dialogText(input).contains(QStringLiteral("\"NameField\"")));
            auto* field = input->findChild<QLineEdit*>();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Hello"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        // The second dialog is the refusal; its text is kept and the box is closed with Ok.
        answers.then([&refusal](QWidget* dialog) {
            refusal = dialogText(dialog);
            clickButton(dialog, QMessageBox::Ok);
        });
        QTest::keyClick(tree->tree(), Qt::Key_F2);
        // The dialogs run their own modal loops, so the test polls until both answers have been
        // given.
        QTRY_VERIFY(answers.allGiven());
        QVERIFY2(refusal.contains(QStringLiteral("An item named \"Hello\" already exists.")),
                 qPrintable(refusal));
        // After the refusal the item and its step keep their old name.
        QCOMPARE(window0().ArrItems[1].Name, QStringLiteral("NameField"));
        QCOMPARE(targetItem(), QStringLiteral("NameField"));

        // The node is looked up again rather than reusing the earlier pointer.
        tree->tree()->setCurrentItem(tree->node(0, 1));
        answers.then([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Surname"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QTest::keyClick(tree->tree(), Qt::Key_F2);
        QTRY_VERIFY(answers.allGiven());
        QCOMPARE(window0().ArrItems[1].Name, QStringLiteral("Surname"));
        QCOMPARE(messageText(), QStringLiteral("Hi [[MainWindow.Surname]]"));
        QCOMPARE(targetItem(), QStringLiteral("Surname"));
        // Only the start of the node text is checked.
        QVERIFY(tree->node(0, 1)->text(0).startsWith(QStringLiteral("Surname")));
        // Checks that nothing logged in seen across the answered dialogs contains "unexpected".
        QVERIFY(answers.seen.filter(QStringLiteral("unexpected")).isEmpty());

        // The window's node renames the window; the step's window follows.
        tree->tree()->setCurrentItem(tree->node(0, -1));
        answers.then([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Start"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QTest::keyClick(tree->tree(), Qt::Key_F2);
        QTRY_VERIFY(answers.allGiven());
        QCOMPARE(window0().Name, QStringLiteral("Start"));
        QCOMPARE(targetWindow(), QStringLiteral("Start"));
        // The reference inside the message follows in its window part, while its item part keeps
        // Surname from the earlier rename.
        QCOMPARE(messageText(), QStringLiteral("Hi [[Start.Surname]]"));
    }

    // Deleting an item that steps name asks first, naming the steps; "No" keeps it.
    void deletingAReferencedItemAsksFirst()
    {
        surface()->SelectByIndex(1);
        test::ModalAnswers answers;
        QString question;
        // Answering No must leave the item in place.
        answers.then([&question](QWidget* dialog) {
            question = dialogText(dialog);
            clickButton(dialog, QMessageBox::No);
        });
        m_window->command(BuilderWindow::Command::Delete)->trigger();
        QTRY_VERIFY(answers.allGiven());
        // The question names the item, then each referring step as window.item, event and step
        // number; step 2 is checked only by its number.
        QVERIFY2(question.contains(QStringLiteral("Steps refer to \"NameField\"")),
                 qPrintable(question));
        QVERIFY2(question.contains(
                     QStringLiteral("MainWindow.Hello, When This Button is Clicked, step 1")),
                 qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("step 2")), qPrintable(question));
        QCOMPARE(window0().ArrItems.size(), size_t(2));

        surface()->SelectByIndex(1);
        // Answering Yes to the same question deletes the item.
        answers.then([](QWidget* dialog) { clickButton(dialog, QMessageBox::Yes); });
        m_window->command(BuilderWindow::Command::Delete)->trigger();
        QTRY_VERIFY(answers.allGiven());
        QCOMPARE(window0().ArrItems.size(), size_t(1));

        // Hello itself is named by no step: it goes without a question.
        surface()->SelectByIndex(0);
        // No answer is queued and nothing is polled, so this delete must finish at once and
        // without a dialog.
        m_window->command(BuilderWindow::Command::Delete)->trigger();
        QCOMPARE(window0().ArrItems.size(), size_t(0));
        QVERIFY(answers.seen.filter(QStringLiteral("unexpected")).isEmpty());
    }

    // Program Details names the current window; a taken name is refused with the reason.
    void programDetailsRenamesTheWindow()
    {
        // The second window is added straight to the project, after the sample is open, so there
        // are two window names to clash.
        TWindow second = TProject::newMainWindow();
        second.Name = QStringLiteral("Second");
        m_project->ArrWindows.push_back(second);
        SettingsHooks hooks = SettingsHooks::standard(*m_project, *m_state);
        ProgramDetailsDialog details(*m_project, *m_state, hooks);
        // load fills the fields from the project; the name field shows window 0.
        details.load();
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        QLineEdit* field = details.windowNameField();
        QCOMPARE(field->text(), QStringLiteral("MainWindow"));

        test::ModalAnswers answers;
        QString refusal;
        answers.then([&refusal](QWidget* dialog) {
            refusal = dialogText(dialog);
            clickButton(dialog, QMessageBox::Ok);
        });
        field->setFocus();
        field->selectAll();
        // The lowercase "second" is refused as a duplicate of "Second", so the name check ignores
        // case.
        QTest::keyClicks(field, QStringLiteral("second"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(answers.allGiven());
        QVERIFY2(refusal.contains(QStringLiteral("A window named \"Second\" already exists.")),
                 qPrintable(refusal));
        // After the refusal, the field is set back to the current name.
        QCOMPARE(field->text(), QStringLiteral("MainWindow"));
        QCOMPARE(window0().Name, QStringLiteral("MainWindow"));

        // Nothing is queued this time, so "Start" must be accepted without any dialog and take
        // effect at once.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Start"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window0().Name, QStringLiteral("Start"));
        QCOMPARE(targetWindow(), QStringLiteral("Start"));
        QCOMPARE(messageText(), QStringLiteral("Hi [[Start.NameField]]"));
        QVERIFY(answers.seen.filter(QStringLiteral("unexpected")).isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot between init and cleanup; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(RenameEverywhereTest)
#include "RenameEverywhereTest.moc"
