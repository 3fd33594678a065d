/*
 * Drives the Manage Functions dialog (TEditItemForm) for a button selected in the builder and
 * checks where its changes land: in the stored item, in the project tree's label, in the project
 * file and in the builder's undo history. Each test queues answers with ModalAnswers, which act in
 * turn on each modal dialog as it is shown, and then clicks Manage Functions or calls
 * editItemFunctions. An answer either replaces the form's openFunctionsDialog hook so that New and
 * Edit store steps directly, or works the real Functions dialog and script editor. init builds a
 * project whose first window holds a single button and selects it, so every test starts from the
 * same item and the same kind panel.
 */
#include "../../app/ui/AppTestSupport.h"
#include "../../designer/ui/DesignerTestSupport.h"

#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/ProjectTreePanel.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/ToolboxColumn.h"
#include "designer/ui/panels/KindPanel.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ui/EditItemForm.h"
#include "functions/ui/FunctionsF.h"
#include "functions/ui/ItemFunctionsEntry.h"
#include "functions/ui/ScriptEditor.h"
#include "model/KivoProjectU.h"
#include "platform/UserStore.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kivo;
using kivo::test::ModalAnswers;

namespace {

// Stands in for the Functions dialog: stores a "Beep" step for the event it was asked for.
bool storeBeep(QWidget*, const FunctionsDialogRequest& request)
{
    // The step is tied to whichever event the form asked for, so the tests can check which event a
    // new step lands on.
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("EventID"), request.eventId);
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionBeep);
    // The step goes into the current item held by request.state, and the form then lists it; two
    // calls give two rows in the step list.
    request.state.CurrentItem.Actions.push_back(step);
    return true;
}

// Click steps told apart by their first value, so that an order of steps reads as "ABC".
TKivoAction markedStep(const QString& mark)
{
    // Every marked step is a Beep on the click event, and only Param1 differs: steps marked A, B
    // and C read as "ABC".
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionBeep);
    step.ParamsS.insert(QStringLiteral("Param1"), mark);
    return step;
}

QString marksOf(const TItem& item)
{
    // Joins Param1 of each step in stored order, so steps A, C and N read "ACN".
    QString marks;
    for (const TKivoAction& step : item.Actions)
        marks += step.ParamsS.value(QStringLiteral("Param1"));
    return marks;
}

// The list's own shortcut for the keys. (Offscreen, the dialog that a modal loop has just shown
// does not get the keyboard yet; the keys themselves are tried in EditItemFormTest.)
void pressShortcut(QWidget* list, const QKeySequence& keys)
{
    // Fires the activated signal of the child QShortcut whose key matches, so the result does not
    // depend on which widget has keyboard focus.
    for (QShortcut* shortcut : list->findChildren<QShortcut*>())
        if (shortcut->key() == keys) {
            Q_EMIT shortcut->activated();
            return;
        }
    // Reached only when no child shortcut has these keys, and it fails the current test.
    QFAIL(qPrintable(QStringLiteral("no shortcut ") + keys.toString()));
}

// One user action on the dialog's step list, written "<what> <line>" or "drag <from> <to>".
void actOn(TEditItemForm* form, const QString& action)
{
    // words[0] is the action, words[1] a row of the step list and, for drag only, words[2] the
    // destination row; "up 1" selects row 1 and then clicks Move Up.
    const QStringList words = action.split(QLatin1Char(' '));
    const QString& what = words[0];
    QListWidget* steps = form->stepList();
    if (what == QLatin1String("drag")) {
        // What a drop in the list does to its model; the dialog hears of it afterwards.
        QVERIFY(steps->model()->moveRow(QModelIndex(), words[1].toInt(), QModelIndex(),
                                        words[2].toInt()));
        // Lets the dialog react to the moved row before the next action runs or the checks read
        // the steps.
        QCoreApplication::processEvents();
        return;
    }
    // Actions given without a row, such as "new", leave the current row as it is.
    if (words.size() > 1)
        steps->setCurrentRow(words[1].toInt());
    if (what == QLatin1String("up"))
        form->moveUpButton()->click();
    else if (what == QLatin1String("down"))
        form->moveDownButton()->click();
    else if (what == QLatin1String("alt+up"))
        pressShortcut(steps, QKeySequence(Qt::ALT | Qt::Key_Up));
    else if (what == QLatin1String("alt+down"))
        pressShortcut(steps, QKeySequence(Qt::ALT | Qt::Key_Down));
    else if (what == QLatin1String("duplicate"))
        form->duplicateButton()->click();
    else if (what == QLatin1String("delete"))
        form->deleteButton()->click();
    else if (what == QLatin1String("new"))
        form->newButton()->click();
    else if (what == QLatin1String("edit"))
        form->editButton()->click();
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

} // namespace

// Each slot runs against a freshly shown builder from ShownBuilder (m_window, m_project, m_state),
// which is rebuilt in init and closed in cleanup.
class ManageFunctionsTest : public QObject, public kivo::test::ShownBuilder
{
    Q_OBJECT

    DesignSurface* surface() { return m_window->surface(); }
    // The first item of the project's first window, read directly from the project rather than
    // from m_state->CurrentItem.
    TItem& storedButton() { return m_project->ArrWindows[0].ArrItems[0]; }

    // Looked up by object name in the kind panel shown for the selection; it is null when there is
    // no kind panel or no such button, and the tests check for that before clicking.
    QPushButton* manageFunctionsButton()
    {
        KindPanel* panel = m_window->properties()->kindPanel();
        return panel ? panel->findChild<QPushButton*>(QStringLiteral("Manage Functions")) : nullptr;
    }

    // Text of node (0, 0) of the toolbox column's project tree, or an empty string when that node
    // is missing; here it shows the button's name and its step count, such as "Button1 (2 steps)".
    QString treeText()
    {
        auto* column = qobject_cast<ToolboxColumn*>(m_window->toolboxColumn());
        const QTreeWidgetItem* node = column->treePanel()->node(0, 0);
        return node ? node->text(0) : QString();
    }

private Q_SLOTS:
    void initTestCase() { kivo::test::prepareDesignerTests(); }

    // The items are replaced before openWindow, so the window that opens shows only this button,
    // and the button is then selected so that the kind panel offers Manage Functions for it.
    void init()
    {
        QVERIFY(showBuilder());
        surface()->ClearSelection();
        m_project->ArrWindows[0].ArrItems = {
            kivo::test::storedItem(kItemButton, QStringLiteral("Button1"), QRect(20, 20, 75, 25))};
        m_window->openWindow(0);
        surface()->SelectByIndex(0);
    }

    void cleanup() { closeBuilder(); }

    // A person adds two steps to the button's click, deletes one, writes a script for the
    // mouse-over and closes the dialog: the item keeps both, the tree counts them, and they
    // survive saving and opening the project.
    void stepsAndAScriptReachTheItemAndTheProjectFile()
    {
        // Fails at once if the kind panel did not provide the button.
        QPushButton* manage = manageFunctionsButton();
        QVERIFY(manage);
        QList<int> stepsAtSnapshots;
        // ActionCount() returns the index of the last step (-1 when there are none), so adding one
        // records the number of steps at each snapshot.
        surface()->takeUndoSnapshot = [&] {
            stepsAtSnapshots.append(m_state->CurrentItem.ActionCount() + 1);
        };

        ModalAnswers answers;
        TEditItemForm* itemForm = nullptr;
        // First answer: the Manage Functions dialog itself, which lists two events for a button.
        answers.then([&](QWidget* dialog) {
            itemForm = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(itemForm);
            QCOMPARE(itemForm->eventList()->count(), 2);
            // New now calls storeBeep instead of opening the Functions dialog, so each click adds
            // one Beep step without another modal window.
            itemForm->openFunctionsDialog = storeBeep;
            itemForm->newButton()->click();
            itemForm->newButton()->click();
            QCOMPARE(itemForm->stepList()->count(), 2);
            // Deleting row 0 leaves one of the two Beep steps.
            itemForm->stepList()->setCurrentRow(0);
            itemForm->deleteButton()->click();
            QCOMPARE(itemForm->stepList()->count(), 1);
            // With this choice made, eventClicked(1) opens the script editor; without it, as in
            // newAndEditGoThroughTheFunctionsDialog, clicking an event only picks that event.
            itemForm->pascalChoice()->click();
            // The script editor opens from the dialog's own event loop.
            QMetaObject::invokeMethod(
                itemForm, [itemForm] { itemForm->eventClicked(1); }, Qt::QueuedConnection);
        });
        // Second answer: the script editor opened for event 1.
        answers.then([&](QWidget* dialog) {
            auto* editor = qobject_cast<TForm18*>(dialog);
            QVERIFY(editor);
            editor->editor()->setText(QStringLiteral("begin\n  Beep;\nend;"));
            editor->okButton()->click();
            // Queued, so the item form is rejected from its own loop once the editor has closed;
            // the checks below show that the changes are kept even so.
            QMetaObject::invokeMethod(itemForm, "reject", Qt::QueuedConnection);
        });
        manage->click();
        // On failure, the message lists answers.seen.
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));

        // One undo step per change (two new steps, a deletion, the script), each taken with the
        // steps as they were.
        QCOMPARE(stepsAtSnapshots, (QList<int>{0, 1, 2, 1}));
        // An ActionCount() of 1 means two steps: the Beep that remains and the script.
        QCOMPARE(storedButton().ActionCount(), 1);
        QCOMPARE(treeText(), QStringLiteral("Button1 (2 steps)"));

        // A round trip through a real file in a temporary folder, and readProject must report it
        // as complete.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shop.kivo"));
        KivoProject::writeProject(*m_project, path);
        TProject reopened;
        QVERIFY(KivoProject::readProject(reopened, path).complete);
        const TItem& button = reopened.ArrWindows[0].ArrItems[0];
        QCOMPARE(button.ActionCount(), 1);
        QCOMPARE(button.Actions[0].ParamsI.value(QStringLiteral("EventID")), 12);
        QCOMPARE(button.Actions[0].ParamsI.value(QStringLiteral("ActionID")), int(kActionBeep));
        QCOMPARE(button.Actions[1].ParamsI.value(QStringLiteral("EventID")), 0);
        QCOMPARE(button.Actions[1].ParamsI.value(QStringLiteral("ActionID")), int(kActionScript));
        // The editor stores the script with \r\n line breaks and adds a final one, so the three
        // lines set with \n come back in this form.
        QCOMPARE(button.Actions[1].ParamsS.value(QStringLiteral("SourceCode")),
                 QStringLiteral("begin\r\n  Beep;\r\nend;\r\n"));
    }

    // Each row starts from ABC, and orders always has one more entry than names. For "move up,
    // then duplicate", up 1 puts B above A (BAC) and duplicate 0 copies B (BBAC). For "keys and
    // dragging", A moves down (BAC), C moves up (BCA), and drag 2 0 brings A back to the front
    // (ABC). In the last row, up 0 and alt+up 0 act on the top step and down 2 on the bottom step,
    // and "same 1" edits B, which the hook stores unchanged, so only duplicating C counts.
    void eachChangeIsOneUndoStep_data()
    {
        QTest::addColumn<QStringList>("actions");
        // The click steps' order before the dialog and after each change that took an undo
        // step, and the names of those changes as Undo offers them.
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("move up, then duplicate")
            << QStringList{"up 1", "duplicate 0"} << QStringList{"ABC", "BAC", "BBAC"}
            << QStringList{"Move step up", "Duplicate step"};
        QTest::newRow("keys and dragging")
            << QStringList{"alt+down 0", "alt+up 2", "drag 2 0"}
            << QStringList{"ABC", "BAC", "BCA", "ABC"}
            << QStringList{"Move step down", "Move step up", "Move step up"};
        QTest::newRow("dragging down") << QStringList{"drag 0 3"} << QStringList{"ABC", "BCA"}
                                       << QStringList{"Move step down"};
        QTest::newRow("delete, new and edit")
            << QStringList{"delete 1", "new", "edit 0"} << QStringList{"ABC", "AC", "ACN", "ECN"}
            << QStringList{"Delete step", "New step", "Edit step"};
        // A move past either end, or an edit left as it was, changes nothing: no undo step.
        QTest::newRow("changes that change nothing")
            << QStringList{"up 0", "down 2", "alt+up 0", "same 1", "duplicate 2"}
            << QStringList{"ABC", "ABCC"} << QStringList{"Duplicate step"};
    }

    // The steps are changed in the real dialog, closed, and then undone and redone through the
    // builder's Edit menu, one change at a time.
    void eachChangeIsOneUndoStep()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        // Never referred to again, but it stays alive until the test ends, through the Undo and
        // Redo checks.
        UserStore store(dir.filePath(QStringLiteral("registry.ini")));
        ProjectLifecycle life(*m_window, *m_project, *m_state, store, QStringList(),
                              kivo::test::lifecycleFilesIn(dir.path()));
        // Gives the selected item three marked steps and commits them to the stored button, so
        // each row starts from ABC.
        m_state->CurrentItem.Actions = {markedStep(QStringLiteral("A")),
                                        markedStep(QStringLiteral("B")),
                                        markedStep(QStringLiteral("C"))};
        surface()->commitWorkingCopy();

        ModalAnswers answers;
        answers.then([&](QWidget* dialog) {
            auto* form = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(form);
            QCOMPARE(form->stepList()->count(), 3);
            // For New, where editedAction is negative, the hook appends N; for Edit, it turns a
            // step marked A into E and stores any other step unchanged.
            form->openFunctionsDialog = [](QWidget*, const FunctionsDialogRequest& request) {
                std::vector<TKivoAction>& steps = request.state.CurrentItem.Actions;
                if (request.editedAction < 0)
                    steps.push_back(markedStep(QStringLiteral("N")));
                else if (steps[size_t(request.editedAction)].ParamsS.value(
                             QStringLiteral("Param1")) == QLatin1String("A"))
                    steps[size_t(request.editedAction)].ParamsS.insert(QStringLiteral("Param1"),
                                                                       QStringLiteral("E"));
                return true;
            };
            // "same 1" becomes "edit 1", because mid(4) keeps both the space and the row.
            for (const QString& action : actions) {
                // "same": the Functions dialog stores the step unchanged.
                actOn(form, action.startsWith(QLatin1String("same"))
                                ? QStringLiteral("edit") + action.mid(4)
                                : action);
            }
            // Queued, so the form closes from its own loop once this answer returns.
            QMetaObject::invokeMethod(form, "reject", Qt::QueuedConnection);
        });
        manageFunctionsButton()->click();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));
        // After the dialog closes, the stored button holds the row's final order.
        QCOMPARE(marksOf(storedButton()), orders.last());

        QAction* undo = m_window->command(BuilderWindow::Command::Undo);
        QAction* redo = m_window->command(BuilderWindow::Command::Redo);
        // Undoes from the last change backwards: each Undo names its change, restores the order
        // from before that change and offers the change as Redo; for example, "Undo Duplicate
        // step" turns BBAC back into BAC.
        for (qsizetype change = names.size() - 1; change >= 0; --change) {
            QVERIFY(undo->isEnabled());
            QCOMPARE(undo->text(), QStringLiteral("Undo ") + names[change]);
            undo->trigger();
            QCOMPARE(marksOf(storedButton()), orders[change]);
            QCOMPARE(redo->text(), QStringLiteral("Redo ") + names[change]);
        }
        // With every change undone, nothing is left to undo and the action's text carries no name.
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        // Redoing forwards restores orders[change + 1], the order after each change.
        for (qsizetype change = 0; change < names.size(); ++change) {
            QVERIFY(redo->isEnabled());
            redo->trigger();
            QCOMPARE(marksOf(storedButton()), orders[change + 1]);
        }
        QVERIFY(!redo->isEnabled());
        // Once every change is redone, Undo names the last change again.
        QCOMPARE(undo->text(), QStringLiteral("Undo ") + names.last());
    }

    // The real Functions dialog adds the step for the chosen event and edits it again.
    void newAndEditGoThroughTheFunctionsDialog()
    {
        ModalAnswers answers;
        TEditItemForm* itemForm = nullptr;
        // Set by the last answer and checked only after all the dialogs have closed.
        bool editing = false;
        int editedLine = -1;
        answers.then([&](QWidget* dialog) {
            itemForm = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(itemForm);
            // Picks event 1 before New is clicked; the checks below find the new step on the
            // button's mouse-over event.
            itemForm->eventClicked(1);
            // Queued, so New opens the real Functions dialog from the item form's own loop, where
            // the next answer can act on it.
            QMetaObject::invokeMethod(
                itemForm, [itemForm] { itemForm->newButton()->click(); }, Qt::QueuedConnection);
        });
        answers.then([&](QWidget* dialog) {
            auto* functions = qobject_cast<TfmFunctions*>(dialog);
            QVERIFY(functions);
            // Chooses the Beep line and stores it, and store() must succeed for the step to reach
            // the item.
            functions->chooseLine(kActionBeep);
            QVERIFY(functions->store());
            QMetaObject::invokeMethod(
                itemForm,
                [itemForm] {
                    // Row 0 holds the Beep just stored, and Edit reopens the Functions dialog on
                    // that step.
                    itemForm->stepList()->setCurrentRow(0);
                    itemForm->editButton()->click();
                },
                Qt::QueuedConnection);
        });
        answers.then([&](QWidget* dialog) {
            auto* functions = qobject_cast<TfmFunctions*>(dialog);
            QVERIFY(functions);
            // Read while the dialog is still shown; rejecting it afterwards leaves the step as it
            // was stored.
            editing = functions->editing();
            editedLine = functions->selectedLine();
            functions->reject();
            QMetaObject::invokeMethod(itemForm, "reject", Qt::QueuedConnection);
        });
        manageFunctionsButton()->click();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));
        QVERIFY(editing);
        QCOMPARE(editedLine, int(kActionBeep));
        // An ActionCount() of 0 means one step, stored under the event that was picked before New.
        QCOMPARE(storedButton().ActionCount(), 0);
        QCOMPARE(storedButton().Actions[0].ParamsI.value(QStringLiteral("EventID")),
                 int(kEventButtonMouseOver));
        QCOMPARE(storedButton().Actions[0].ParamsI.value(QStringLiteral("ActionID")),
                 int(kActionBeep));
        // A single step gives the singular "step" in the tree label.
        QCOMPARE(treeText(), QStringLiteral("Button1 (1 step)"));
    }

    // Rejecting the dialog at once must take no undo snapshot, add no count to the tree label and
    // leave DialogOpen cleared.
    void closingWithoutChangesTakesNoUndoStep()
    {
        int snapshots = 0;
        surface()->takeUndoSnapshot = [&] { ++snapshots; };
        ModalAnswers answers;
        answers.then([](QWidget* dialog) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        manageFunctionsButton()->click();
        QVERIFY(answers.allGiven());
        QCOMPARE(snapshots, 0);
        QCOMPARE(treeText(), QStringLiteral("Button1"));
        QVERIFY(!m_state->DialogOpen);
    }

    // The program settings dialogs edit a program item through a copy.
    void aProgramItemIsEditedThroughACopy()
    {
        // Kept to check that editing the timer item leaves the selected item's name and step count
        // unchanged.
        const TItem selected = m_state->CurrentItem;
        ModalAnswers answers;
        answers.then([](QWidget* dialog) {
            auto* form = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(form);
            // For the timer item, the first event offered is Each Timer Cycle.
            QCOMPARE(form->eventList()->item(0)->text(), QStringLiteral("Each Timer Cycle"));
            form->openFunctionsDialog = storeBeep;
            form->setMode(TEditItemForm::Mode::KivoFunctions);
            form->newButton()->click();
            QMetaObject::invokeMethod(form, "reject", Qt::QueuedConnection);
        });
        // Called directly on the project's TimerItem rather than through the Manage Functions
        // button.
        editItemFunctions(m_window.get(), *m_project, *m_state, m_project->TimerItem);
        QVERIFY(answers.allGiven());
        // The new step lands in TimerItem, on the timer cycle event, while CurrentItem keeps its
        // name and its step count.
        QCOMPARE(m_project->TimerItem.ActionCount(), 0);
        QCOMPARE(m_project->TimerItem.Actions[0].ParamsI.value(QStringLiteral("EventID")),
                 int(kEventTimerCycle));
        QCOMPARE(m_state->CurrentItem.Name, selected.Name);
        QCOMPARE(m_state->CurrentItem.ActionCount(), selected.ActionCount());
    }
};

QTEST_MAIN(ManageFunctionsTest)
#include "ManageFunctionsTest.moc"
