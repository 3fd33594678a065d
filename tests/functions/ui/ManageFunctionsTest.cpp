#include "../../app/ui/AppTestSupport.h"
#include "../../designer/ui/DesignerTestSupport.h"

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

#include <Qsci/qsciscintilla.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kivo;
using kivo::test::ModalAnswers;

namespace {

// Stands in for the Functions dialog: stores a "Beep" step for the event it was asked for.
bool storeBeep(QWidget*, const FunctionsDialogRequest& request)
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("EventID"), request.eventId);
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionBeep);
    request.state.CurrentItem.Actions.push_back(step);
    return true;
}

} // namespace

class ManageFunctionsTest : public QObject, public kivo::test::ShownBuilder
{
    Q_OBJECT

    DesignSurface* surface() { return m_window->surface(); }
    TItem& storedButton() { return m_project->ArrWindows[0].ArrItems[0]; }

    QPushButton* manageFunctionsButton()
    {
        KindPanel* panel = m_window->properties()->kindPanel();
        return panel ? panel->findChild<QPushButton*>(QStringLiteral("Manage Functions")) : nullptr;
    }

    QString treeText()
    {
        auto* column = qobject_cast<ToolboxColumn*>(m_window->toolboxColumn());
        const QTreeWidgetItem* node = column->treePanel()->node(0, 0);
        return node ? node->text(0) : QString();
    }

private Q_SLOTS:
    void initTestCase() { kivo::test::prepareDesignerTests(); }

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
        QPushButton* manage = manageFunctionsButton();
        QVERIFY(manage);
        int snapshots = 0;
        int stepsAtSnapshot = -1;
        surface()->takeUndoSnapshot = [&] {
            ++snapshots;
            stepsAtSnapshot = m_state->CurrentItem.ActionCount() + 1;
        };

        ModalAnswers answers;
        TEditItemForm* itemForm = nullptr;
        answers.then([&](QWidget* dialog) {
            itemForm = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(itemForm);
            QCOMPARE(itemForm->eventList()->count(), 2);
            itemForm->openFunctionsDialog = storeBeep;
            itemForm->newButton()->click();
            itemForm->newButton()->click();
            QCOMPARE(itemForm->stepList()->count(), 2);
            itemForm->stepList()->setCurrentRow(0);
            itemForm->deleteButton()->click();
            QCOMPARE(itemForm->stepList()->count(), 1);
            itemForm->pascalChoice()->click();
            // The script editor opens from the dialog's own event loop.
            QMetaObject::invokeMethod(
                itemForm, [itemForm] { itemForm->eventClicked(1); }, Qt::QueuedConnection);
        });
        answers.then([&](QWidget* dialog) {
            auto* editor = qobject_cast<TForm18*>(dialog);
            QVERIFY(editor);
            editor->editor()->setText(QStringLiteral("begin\n  Beep;\nend;"));
            editor->okButton()->click();
            QMetaObject::invokeMethod(itemForm, "reject", Qt::QueuedConnection);
        });
        manage->click();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));

        // One undo step, taken with the steps as they were.
        QCOMPARE(snapshots, 1);
        QCOMPARE(stepsAtSnapshot, 0);
        QCOMPARE(storedButton().ActionCount(), 1);
        QCOMPARE(treeText(), QStringLiteral("Button1 (2 steps)"));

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
        QCOMPARE(button.Actions[1].ParamsS.value(QStringLiteral("SourceCode")),
                 QStringLiteral("begin\r\n  Beep;\r\nend;\r\n"));
    }

    // The real Functions dialog adds the step for the chosen event and edits it again.
    void newAndEditGoThroughTheFunctionsDialog()
    {
        ModalAnswers answers;
        TEditItemForm* itemForm = nullptr;
        bool editing = false;
        int editedLine = -1;
        answers.then([&](QWidget* dialog) {
            itemForm = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(itemForm);
            itemForm->eventClicked(1);
            QMetaObject::invokeMethod(
                itemForm, [itemForm] { itemForm->newButton()->click(); }, Qt::QueuedConnection);
        });
        answers.then([&](QWidget* dialog) {
            auto* functions = qobject_cast<TfmFunctions*>(dialog);
            QVERIFY(functions);
            functions->chooseLine(kActionBeep);
            QVERIFY(functions->store());
            QMetaObject::invokeMethod(
                itemForm,
                [itemForm] {
                    itemForm->stepList()->setCurrentRow(0);
                    itemForm->editButton()->click();
                },
                Qt::QueuedConnection);
        });
        answers.then([&](QWidget* dialog) {
            auto* functions = qobject_cast<TfmFunctions*>(dialog);
            QVERIFY(functions);
            editing = functions->editing();
            editedLine = functions->selectedLine();
            functions->reject();
            QMetaObject::invokeMethod(itemForm, "reject", Qt::QueuedConnection);
        });
        manageFunctionsButton()->click();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));
        QVERIFY(editing);
        QCOMPARE(editedLine, int(kActionBeep));
        QCOMPARE(storedButton().ActionCount(), 0);
        QCOMPARE(storedButton().Actions[0].ParamsI.value(QStringLiteral("EventID")),
                 int(kEventButtonMouseOver));
        QCOMPARE(storedButton().Actions[0].ParamsI.value(QStringLiteral("ActionID")),
                 int(kActionBeep));
        QCOMPARE(treeText(), QStringLiteral("Button1 (1 step)"));
    }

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
        const TItem selected = m_state->CurrentItem;
        ModalAnswers answers;
        answers.then([](QWidget* dialog) {
            auto* form = qobject_cast<TEditItemForm*>(dialog);
            QVERIFY(form);
            QCOMPARE(form->eventList()->item(0)->text(), QStringLiteral("Each Timer Cycle"));
            form->openFunctionsDialog = storeBeep;
            form->setMode(TEditItemForm::Mode::KivoFunctions);
            form->newButton()->click();
            QMetaObject::invokeMethod(form, "reject", Qt::QueuedConnection);
        });
        editItemFunctions(m_window.get(), *m_project, *m_state, m_project->TimerItem);
        QVERIFY(answers.allGiven());
        QCOMPARE(m_project->TimerItem.ActionCount(), 0);
        QCOMPARE(m_project->TimerItem.Actions[0].ParamsI.value(QStringLiteral("EventID")),
                 int(kEventTimerCycle));
        QCOMPARE(m_state->CurrentItem.Name, selected.Name);
        QCOMPARE(m_state->CurrentItem.ActionCount(), selected.ActionCount());
    }
};

QTEST_MAIN(ManageFunctionsTest)
#include "ManageFunctionsTest.moc"
