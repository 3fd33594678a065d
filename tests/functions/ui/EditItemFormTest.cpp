/*
 * Drives TEditItemForm through a shared TDesignerState whose CurrentItem holds the item's actions,
 * each a TKivoAction with EventID and ActionID. The form lists the events the item's kind offers,
 * shows the steps of the chosen event, and maps each step row to an index in Actions. New and Edit
 * go through the openFunctionsDialog hook, which FunctionsCalls replaces so that it records
 * requests and adds or changes steps. In the Pascal mode an event opens the script editor window,
 * which ModalAnswers answers. ActionCount returns the highest index in Actions, so -1 means no
 * actions and 0 means one.
 */
#include "../../app/ui/AppTestSupport.h"

#include "functions/ActionCatalogue.h"
#include "functions/EventSteps.h"
#include "functions/OfferedEntries.h"
#include "functions/ui/EditItemForm.h"
#include "functions/ui/ScriptEditor.h"
#include "model/GlobalValuesU.h"
#include "reporting/ErrorReport.h"

#include <Qsci/qsciscintilla.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kivo;
using kivo::test::ModalAnswers;

namespace {

// Sets only EventID and ActionID; step() adds no UniqueID.
TKivoAction step(int eventId, int actionId = kActionDisplayMessage)
{
    TKivoAction action;
    action.ParamsI.insert(QStringLiteral("EventID"), eventId);
    action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    return action;
}

// Reads UniqueID so that tests can tell which actions survive a deletion after the remaining ones
// have shifted down.
int uniqueId(const TKivoAction& action)
{
    return action.ParamsI.value(QStringLiteral("UniqueID"));
}

QStringList lineTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// What the Functions dialog was asked, and a stand-in that stores a step the way it would.
struct FunctionsCalls
{
    // editedAction is -1 for a new step, otherwise the index in Actions of the step being edited.
    struct Call
    {
        int eventId;
        TEventEnum kind;
        int editedAction;
    };
    std::vector<Call> calls;
    // When false, the hook returns false, which the form treats as a cancelled dialog.
    bool store = true;

    // Records every request, then either appends a beep step for the requested event or turns the
    // edited action into a beep. The item changed is the one in the request's designer state.
    void attach(TEditItemForm& form)
    {
        form.openFunctionsDialog = [this](QWidget*, const FunctionsDialogRequest& request) {
            calls.push_back({request.eventId, request.eventKind, request.editedAction});
            if (!store)
                return false;
            TItem& item = request.state.CurrentItem;
            if (request.editedAction < 0)
                item.Actions.push_back(step(request.eventId, kActionBeep));
            else
                item.Actions[size_t(request.editedAction)].ParamsI.insert(
                    QStringLiteral("ActionID"), kActionBeep);
            return true;
        };
    }
};

// Answers the script editor: checks what it opened with, may type a new text, then OK or
// Cancel.
ModalAnswers::Answer answerEditor(QString* shownText, QString* shownTitle, const QString& typed,
                                  bool ok)
{
    // Captures by value, so the pointers must outlive the dialog. A null pointer skips that check,
    // and a null typed string leaves the editor's text unchanged; an empty but non-null one would
    // clear it.
    return [=](QWidget* dialog) {
        auto* editor = qobject_cast<TForm18*>(dialog);
        QVERIFY(editor);
        if (shownText)
            *shownText = editor->editor()->text();
        if (shownTitle)
            *shownTitle = editor->windowTitle();
        if (!typed.isNull())
            editor->editor()->setText(typed);
        (ok ? editor->okButton() : editor->cancelButton())->click();
    };
}

} // namespace

class EditItemFormTest : public QObject
{
    Q_OBJECT

    TProject m_project;
    // Shared by every test; formFor overwrites CurrentItem, and tests read CurrentItem afterwards
    // to see what the form changed.
    TDesignerState m_state;

    // Copies the item into the shared state before building the form, then calls prepare, which
    // fills the event and step lists from it.
    std::unique_ptr<TEditItemForm> formFor(const TItem& item)
    {
        m_state.CurrentItem = item;
        auto form = std::make_unique<TEditItemForm>(m_project, m_state);
        form->prepare();
        return form;
    }

    static TItem itemOf(int kind, std::vector<TKivoAction> actions = {})
    {
        TItem item;
        item.ItemType = kind;
        item.Name = QStringLiteral("Item1");
        item.Actions = std::move(actions);
        return item;
    }

    // Runs body while the answers are given to the modal dialogs it opens.
    static void answering(ModalAnswers& answers, const std::function<void()>& body)
    {
        // After body runs, every queued answer must have been used and no seen entry may contain
        // "unexpected"; the seen list is printed when either check fails.
        body();
        QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QStringLiteral(", "))));
        QVERIFY2(!answers.seen.join(QString()).contains(QStringLiteral("unexpected")),
                 qPrintable(answers.seen.join(QStringLiteral(", "))));
    }

private Q_SLOTS:
    void initTestCase() { setReportDelivery(false); }

    void eventsOfEveryKindOfItem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("ids");
        // Event ids go with the lines in order; the mouse-over event is id 0 for a button but 4
        // for a check box.
        QTest::newRow("button") << int(kItemButton)
                                << QStringList{"When This Button is Clicked",
                                               "When The Mouse is Moved Over This Button"}
                                << QList<int>{12, 0};
        QTest::newRow("text grid") << int(kItemDataGrid)
                                   << QStringList{"When This Data Grid is Clicked",
                                                  "When The Mouse is Moved Over This Data Grid"}
                                   << QList<int>{12, 0};
        QTest::newRow("check box")
            << int(kItemCheckBox)
            << QStringList{"When This Check Box is Checked", "When This Check Box is UnChecked",
                           "When The Mouse is Moved Over This Check Box"}
            << QList<int>{16, 17, 4};
        QTest::newRow("timer") << int(kItemTimer) << QStringList{"Each Timer Cycle"}
                               << QList<int>{36};
        // A web browser offers no events, so both lists are empty.
        QTest::newRow("web browser") << int(kItemWebBrowser) << QStringList{} << QList<int>{};
        QTest::newRow("package kind")
            << -7 << QStringList{"OnSpin", "OnStop"} << QList<int>{61, 60};
    }

    void eventsOfEveryKindOfItem()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, ids);
        TItem item = itemOf(kind);
        if (kind < -1) {
            item.setEvent(QStringLiteral("OnSpin"), 61);
            item.setEvent(QStringLiteral("OnStop"), 60);
        }
        auto form = formFor(item);
        QCOMPARE(lineTexts(form->eventList()), lines);
        QCOMPARE(QList<int>(form->lineEvents().begin(), form->lineEvents().end()), ids);
        // The first event line is chosen when there is one, otherwise none; the item has no
        // actions, so the step list is empty.
        QCOMPARE(form->eventList()->currentRow(), lines.isEmpty() ? -1 : 0);
        QCOMPARE(form->stepList()->count(), 0);
    }

    void withoutEventsNewFunctionOpensNothing()
    {
        auto form = formFor(itemOf(kItemWebBrowser));
        FunctionsCalls functions;
        functions.attach(*form);
        // With no event line there is no event to ask for, so no request reaches the hook.
        form->newButton()->click();
        QVERIFY(functions.calls.empty());
    }

    void newFunctionAsksForTheChosenEventAndListsTheNewStep_data()
    {
        QTest::addColumn<int>("eventLine");
        QTest::addColumn<int>("eventId");
        QTest::addColumn<int>("eventKind");
        QTest::newRow("click") << 0 << 12 << int(EVNT_BUTTONCLICK);
        // The mouse-over line asks with event id 0 and kind EVNT_NONE.
        QTest::newRow("mouse over") << 1 << 0 << int(EVNT_NONE);
    }

    void newFunctionAsksForTheChosenEventAndListsTheNewStep()
    {
        QFETCH(int, eventLine);
        QFETCH(int, eventId);
        QFETCH(int, eventKind);
        auto form = formFor(itemOf(kItemButton, {step(kEventButtonClick)}));
        FunctionsCalls functions;
        functions.attach(*form);
        form->eventClicked(eventLine);
        // The count is taken after the event is chosen, so before holds only the chosen event's
        // steps: one for the click, none for the mouse-over.
        const int before = form->stepList()->count();
        form->newButton()->click();
        QCOMPARE(functions.calls.size(), size_t(1));
        QCOMPARE(functions.calls[0].eventId, eventId);
        QCOMPARE(int(functions.calls[0].kind), eventKind);
        QCOMPARE(functions.calls[0].editedAction, -1);
        QCOMPARE(form->stepList()->count(), before + 1);
        QCOMPARE(form->stepList()->currentRow(), before);
        // The new step is appended, so its row maps to the highest index in Actions, which
        // ActionCount returns.
        QCOMPARE(form->lineActions().back(), m_state.CurrentItem.ActionCount());
        QCOMPARE(form->stepList()->item(before)->text(),
                 actionCaption(m_project, kActionBeep, -1, -1));
    }

    void twoClickStepsAroundAMouseOverStep()
    {
        auto form = formFor(itemOf(kItemButton, {step(kEventButtonClick, kActionDisplayMessage),
                                                 step(kEventButtonMouseOver, kActionBeep),
                                                 step(kEventButtonClick, kActionCloseProgram)}));
        const int mouseOver = uniqueId(m_state.CurrentItem.Actions[1]);
        const int secondClick = uniqueId(m_state.CurrentItem.Actions[2]);
        // The click event's rows map to Actions 0 and 2, skipping the mouse-over step at index 1.
        QCOMPARE(form->lineActions(), (std::vector<int>{0, 2}));
        QCOMPARE(lineTexts(form->stepList()),
                 (QStringList{actionCaption(m_project, kActionDisplayMessage, -1, -1),
                              actionCaption(m_project, kActionCloseProgram, -1, -1)}));

        form->stepList()->setCurrentRow(0);
        form->deleteButton()->click();
        // Deleting row 0 removes Actions[0]. ActionCount 1 means two actions remain, with the
        // later click step moved down to index 1.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 1);
        QCOMPARE(uniqueId(m_state.CurrentItem.Actions[0]), mouseOver);
        QCOMPARE(uniqueId(m_state.CurrentItem.Actions[1]), secondClick);
        QCOMPARE(lineTexts(form->stepList()),
                 QStringList{actionCaption(m_project, kActionCloseProgram, -1, -1)});
        QCOMPARE(form->lineActions(), (std::vector<int>{1}));

        // The mouse-over event still has its step.
        form->eventClicked(1);
        // Choosing the mouse-over line maps its one row to Actions[0], so the deletion did not
        // touch it.
        QCOMPARE(form->lineActions(), (std::vector<int>{0}));
    }

    void editAndDeleteWithoutAChosenStepChooseTheFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("edit") << QStringLiteral("Edit");
        QTest::newRow("delete") << QStringLiteral("Delete");
    }

    void editAndDeleteWithoutAChosenStepChooseTheFirst()
    {
        QFETCH(QString, button);
        auto form = formFor(itemOf(kItemButton, {step(12), step(12)}));
        FunctionsCalls functions;
        functions.attach(*form);
        QCOMPARE(form->stepList()->selectedItems().size(), 0);
        // The buttons are found by object name, which must match the row names. With nothing
        // selected, either button only selects the first row: no request is made and both actions
        // stay.
        form->findChild<QPushButton*>(button)->click();
        QVERIFY(functions.calls.empty());
        QCOMPARE(m_state.CurrentItem.ActionCount(), 1);
        QCOMPARE(form->stepList()->currentRow(), 0);
        QVERIFY(form->stepList()->item(0)->isSelected());
    }

    void editOpensTheFunctionsDialogOnTheChosenStepsAction()
    {
        auto form = formFor(
            itemOf(kItemButton, {step(kEventButtonMouseOver), step(12), step(12, kActionBeep)}));
        FunctionsCalls functions;
        functions.attach(*form);
        form->stepList()->setCurrentRow(1);
        form->editButton()->click();
        QCOMPARE(functions.calls.size(), size_t(1));
        // Row 1 of the click steps maps to Actions[2], because the mouse-over step occupies index
        // 0.
        QCOMPARE(functions.calls[0].editedAction, 2);
        QCOMPARE(functions.calls[0].eventId, 12);
        QCOMPARE(form->stepList()->currentRow(), 1);
        // The edit rewrote an existing action instead of adding one: ActionCount 2 means three
        // actions still.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 2);
    }

    void aCancelledFunctionsDialogChangesNothing()
    {
        auto form = formFor(itemOf(kItemButton, {step(12)}));
        FunctionsCalls functions;
        functions.store = false;
        functions.attach(*form);
        form->newButton()->click();
        QCOMPARE(functions.calls.size(), size_t(1));
        QCOMPARE(form->stepList()->count(), 1);
        // ActionCount 0 means the one action is still the only one.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 0);
    }

    void stepsMoveUpAndDownAndDuplicateByButtonKeyAndDrag()
    {
        TKivoAction first = step(12, kActionDisplayMessage);
        TKivoAction beep = step(12, kActionBeep);
        auto form = formFor(itemOf(kItemButton, {first, step(kEventButtonMouseOver), beep}));
        form->setMode(TEditItemForm::Mode::KivoFunctions);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QStringList start = lineTexts(form->stepList());
        QCOMPARE(start.size(), 2);
        auto actionIds = [this] {
            QList<int> ids;
            for (const TKivoAction& action : m_state.CurrentItem.Actions)
                ids << action.ParamsI.value(QStringLiteral("ActionID"));
            return ids;
        };
        const QList<int> original = actionIds();

        form->stepList()->setCurrentRow(1);
        // Moving the second click step up swaps Actions[0] and Actions[2], and the mouse-over step
        // at index 1 stays where it is.
        form->moveUpButton()->click();
        QCOMPARE(lineTexts(form->stepList()), (QStringList{start[1], start[0]}));
        QCOMPARE(form->stepList()->currentRow(), 0);
        // The mouse-over step between them kept its place.
        QCOMPARE(actionIds(), (QList<int>{original[2], original[1], original[0]}));

        form->stepList()->setFocus();
        // Alt+Down moves the chosen step back down, as the Move Down button would.
        QTest::keyClick(form->stepList(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(lineTexts(form->stepList()), start);
        QCOMPARE(form->stepList()->currentRow(), 1);
        form->moveDownButton()->click(); // already the last: nothing changes
        QCOMPARE(lineTexts(form->stepList()), start);

        // Dragged from the first line below the second.
        QVERIFY(form->stepList()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));
        QTRY_COMPARE(actionIds(), (QList<int>{original[2], original[1], original[0]}));
        QCOMPARE(lineTexts(form->stepList()), (QStringList{start[1], start[0]}));

        form->stepList()->setCurrentRow(0);
        form->duplicateButton()->click();
        QCOMPARE(lineTexts(form->stepList()), (QStringList{start[1], start[1], start[0]}));
        // ActionCount 3 means the duplicate made four actions; the copy is placed right after the
        // original and chosen.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 3);
        QCOMPARE(form->stepList()->currentRow(), 1);
        QVERIFY(uniqueId(m_state.CurrentItem.Actions[0]) !=
                uniqueId(m_state.CurrentItem.Actions[1]));
        form->hide();
    }

    void aCancelledNewStepKeepsItsValuesForTheNextNewStepOfTheItem()
    {
        auto form = formFor(itemOf(kItemButton));
        std::vector<QString> startedWith;
        form->openFunctionsDialog = [&](QWidget*, const FunctionsDialogRequest& request) {
            // Only requests carrying a prepared step are recorded; returning false cancels.
            if (!request.preparedStep)
                return false;
            startedWith.push_back(request.preparedStep->ParamsS.value(QStringLiteral("Param1")));
            // The value-source dialog writes straight into the step being prepared.
            request.preparedStep->ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Hello"));
            return false; // Cancel
        };
        form->newButton()->click();
        form->newButton()->click();
        // The second New starts with the value the first, cancelled one wrote, so the prepared
        // step is kept between cancelled New clicks for the same item.
        QCOMPARE(startedWith, (std::vector<QString>{QString(), QStringLiteral("Hello")}));
        // Cancelling never adds an action: ActionCount -1 means the item still has none.
        QCOMPARE(m_state.CurrentItem.ActionCount(), -1);

        // Another item starts afresh.
        m_state.CurrentItem = itemOf(kItemLabel);
        m_state.CurrentItem.Name = QStringLiteral("Other");
        // prepare for a different item drops the prepared step, so the third New starts empty.
        form->prepare();
        form->newButton()->click();
        QCOMPARE(startedWith.size(), size_t(3));
        QCOMPARE(startedWith[2], QString());
    }

    void modesHaveTheirWidthsAndEachItemOpensInItsOwnMode()
    {
        auto form = formFor(itemOf(kItemButton));
        QCOMPARE(form->mode(), TEditItemForm::Mode::KivoFunctions);
        QVERIFY(form->kivoFunctionsChoice()->isChecked());
        // The Functions mode makes the form 639 pixels wide with a 617-pixel panel; the Pascal
        // mode uses 351 and 329, 22 pixels less in both.
        QCOMPARE(form->width(), 639);
        QCOMPARE(form->panel()->width(), 617);
        form->show();
        QVERIFY(form->stepList()->isVisible());

        form->pascalChoice()->click();
        QCOMPARE(form->mode(), TEditItemForm::Mode::PascalSourceCode);
        QCOMPARE(form->width(), 351);
        QCOMPARE(form->panel()->width(), 329);
        // The Pascal mode hides the step list and the New button but keeps the event list.
        QVERIFY(!form->stepList()->isVisible());
        QVERIFY(!form->newButton()->isVisible());
        QVERIFY(form->eventList()->isVisible());

        // Another item without scripts shows its steps: the script choice made for one item
        // (or in another project) does not carry over.
        m_state.CurrentItem = itemOf(kItemLabel);
        // prepare on an item without a script step resets the mode to Functions, whatever was
        // chosen before.
        form->prepare();
        QCOMPARE(form->mode(), TEditItemForm::Mode::KivoFunctions);
        QVERIFY(form->kivoFunctionsChoice()->isChecked());
        QCOMPARE(form->width(), 639);
        QVERIFY(form->stepList()->isVisible());
        form->hide();
    }

    // "When The Mouse is Moved Over This Drop Down Menu" and long step names show whole, on
    // two lines where one is too short.
    void longEventAndStepNamesAreNotCutOff()
    {
        TItem item =
            itemOf(kItemDropDown, {step(kEventDropDownMouseOver, kActionNumberFieldSaveToDatabase),
                                   step(kEventDropDownMouseOver, kActionBeep)});
        auto form = formFor(item);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The mouse-over event is the second line.
        form->eventList()->setCurrentRow(1);
        int wrapped = 0;
        for (QListWidget* list : {form->eventList(), form->stepList()}) {
            QVERIFY(list->count() > 0);
            const QFontMetrics metrics(list->font());
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem* line = list->item(row);
                const QRect shown = list->visualItemRect(line);
                // Each row must end inside the viewport, so no horizontal scrolling hides a part
                // of it.
                QVERIFY2(shown.right() < list->viewport()->width(), qPrintable(line->text()));
                // Room for the text as the list draws it, wrapped within the row's width.
                const QRect needed = metrics.boundingRect(QRect(0, 0, shown.width() - 8, 0),
                                                          Qt::TextWordWrap, line->text());
                // Eight pixels are taken from the row width for the margins the list draws, and
                // the wrapped text must fit in the row's height.
                QVERIFY2(needed.height() <= shown.height(), qPrintable(line->text()));
                // A row counts as wrapped when its text on one line is wider than the row.
                if (metrics.horizontalAdvance(line->text()) > shown.width())
                    ++wrapped;
            }
        }
        QVERIFY(wrapped >= 2); // the long event name and the long step name
        form->hide();
    }

    void anItemWithAScriptOpensInScriptMode()
    {
        TItem item = itemOf(kItemButton, {step(kEventButtonMouseOver), step(12, kActionScript)});
        auto form = formFor(item);
        // Holding a script step is enough to open the item in the Pascal mode with the narrower
        // width.
        QCOMPARE(form->mode(), TEditItemForm::Mode::PascalSourceCode);
        QVERIFY(form->pascalChoice()->isChecked());
        QCOMPARE(form->width(), 351);
    }

    void scriptStepsShowTheirFirstLine()
    {
        TKivoAction script = step(12, kActionScript);
        script.ParamsS.insert(QStringLiteral("SourceCode"),
                              QStringLiteral("\r\nShowMessage('Hi');\r\nBeep;\r\n"));
        auto form = formFor(itemOf(kItemButton, {step(12), script}));
        form->setMode(TEditItemForm::Mode::KivoFunctions);
        QCOMPARE(form->stepList()->count(), 2);
        QVERIFY(!form->stepList()->item(0)->text().isEmpty());
        // The source begins with an empty line, which the caption skips, showing the first line
        // with text after "Script: ".
        QCOMPARE(form->stepList()->item(1)->text(), QStringLiteral("Script: ShowMessage('Hi');"));
    }

    void scriptModeOpensTheExampleForAnEventWithoutSteps()
    {
        auto form = formFor(itemOf(kItemButton, {step(kEventButtonMouseOver)}));
        form->setMode(TEditItemForm::Mode::PascalSourceCode);
        QString text;
        QString title;
        ModalAnswers answers;
        answers.then(answerEditor(&text, &title, QString(), false));
        answering(answers, [&] { form->eventClicked(0); });
        QCOMPARE(text, QStringLiteral("ShowMessage('Done');"));
        // The title quotes the event's line text.
        QCOMPARE(title, QStringLiteral("\"When This Button is Clicked\" Event's Source Code"));
        // Cancel stores nothing.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 0);
    }

    void enterOnAnEventLineOpensItsScript()
    {
        auto form = formFor(itemOf(kItemButton));
        form->setMode(TEditItemForm::Mode::PascalSourceCode);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->eventList()->setFocus();
        // Row 1 is chosen with focus on the list, so Return acts on the mouse-over event.
        form->eventList()->setCurrentRow(1);
        QString title;
        ModalAnswers answers;
        answers.then(answerEditor(nullptr, &title, QString(), false));
        answering(answers, [&] { QTest::keyClick(form->eventList(), Qt::Key_Return); });
        QCOMPARE(title, QStringLiteral(
                            "\"When The Mouse is Moved Over This Button\" Event's Source Code"));
        form->hide();
    }

    void storingAScriptTwiceAddsOneAction()
    {
        auto form = formFor(itemOf(kItemButton));
        form->setMode(TEditItemForm::Mode::PascalSourceCode);
        QString secondOpened;
        {
            ModalAnswers answers;
            answers.then(answerEditor(nullptr, nullptr, QStringLiteral("Beep;"), true));
            // OK with "Beep;" adds a script action for the click event.
            answering(answers, [&] { form->eventClicked(0); });
        }
        {
            // The editor window is kept between openings: a fresh watcher sees it again.
            ModalAnswers answers;
            answers.then(
                answerEditor(&secondOpened, nullptr, QStringLiteral("begin\n  Beep;\nend;"), true));
            answering(answers, [&] { form->eventClicked(0); });
        }
        // The second opening shows the stored text without its trailing line break.
        QCOMPARE(secondOpened, QStringLiteral("Beep;"));
        // The second OK replaced the first script: ActionCount 0 means one action in all.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 0);
        const TKivoAction& script = m_state.CurrentItem.Actions[0];
        QCOMPARE(script.ParamsI.value(QStringLiteral("ActionID")), int(kActionScript));
        QCOMPARE(script.ParamsI.value(QStringLiteral("EventID")), 12);
        // Stored line breaks become \r\n, with one added after the last line.
        QCOMPARE(script.ParamsS.value(QStringLiteral("SourceCode")),
                 QStringLiteral("begin\r\n  Beep;\r\nend;\r\n"));
    }

    void aScriptForAnEventWithStepsGoesIntoTheFirstOfThem()
    {
        auto form = formFor(itemOf(kItemButton, {step(kEventButtonMouseOver), step(12), step(12)}));
        form->setMode(TEditItemForm::Mode::PascalSourceCode);
        ModalAnswers answers;
        answers.then(answerEditor(nullptr, nullptr, QStringLiteral("Beep;"), true));
        answering(answers, [&] { form->eventClicked(0); });
        // The script went into the first click step, Actions[1], with ActionCount 2 still three
        // actions, no new step added and its ActionID unchanged.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 2);
        QCOMPARE(m_state.CurrentItem.Actions[1].ParamsS.value(QStringLiteral("SourceCode")),
                 QStringLiteral("Beep;\r\n"));
        QCOMPARE(m_state.CurrentItem.Actions[1].ParamsI.value(QStringLiteral("ActionID")),
                 int(kActionDisplayMessage));
        QVERIFY(!hasScriptStep(m_state.CurrentItem));
    }

    void editOnAScriptStepOpensTheScriptEditor()
    {
        TItem item = itemOf(kItemButton, {step(12, kActionScript)});
        item.Actions[0].ParamsS.insert(QStringLiteral("SourceCode"), QStringLiteral("Beep;\r\n"));
        auto form = formFor(item);
        form->setMode(TEditItemForm::Mode::KivoFunctions);
        FunctionsCalls functions;
        functions.attach(*form);
        QString text;
        ModalAnswers answers;
        answers.then(answerEditor(&text, nullptr, QString(), false));
        form->stepList()->setCurrentRow(0);
        // Edit on a script step opens the script editor instead of making a request to the hook.
        answering(answers, [&] { form->editButton()->click(); });
        QVERIFY(functions.calls.empty());
        // The editor shows the source without its trailing \r\n.
        QCOMPARE(text, QStringLiteral("Beep;"));
    }

    void stepsOfEventsTheKindDoesNotOfferAreKept()
    {
        // A damaged or hand-made document: steps of an image's click and of no event at all on
        // a button.
        auto form = formFor(itemOf(kItemButton, {step(kEventImageClick), step(12), step(99),
                                                 step(kEventButtonMouseOver)}));
        const int imageClick = uniqueId(m_state.CurrentItem.Actions[0]);
        const int noEvent = uniqueId(m_state.CurrentItem.Actions[2]);
        // Only the click step at index 1 is listed; the image-click step and the step of event 99
        // are not shown for a button.
        QCOMPARE(form->lineActions(), (std::vector<int>{1}));
        form->stepList()->setCurrentRow(0);
        form->deleteButton()->click();
        // Deleting the one listed step leaves the other three actions: ActionCount 2 with the
        // unlisted steps kept in order.
        QCOMPARE(m_state.CurrentItem.ActionCount(), 2);
        QCOMPARE(uniqueId(m_state.CurrentItem.Actions[0]), imageClick);
        QCOMPARE(uniqueId(m_state.CurrentItem.Actions[1]), noEvent);
        QCOMPARE(form->stepList()->count(), 0);
    }

    void aScriptOfThousandsOfLinesOpensAndIsKeptWhole()
    {
        QStringList lines;
        for (int i = 0; i < 20000; ++i)
            lines.append(QStringLiteral("  ShowMessage('Line %1');").arg(i));
        const QString stored = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        TItem item = itemOf(kItemButton, {step(12, kActionScript)});
        item.Actions[0].ParamsS.insert(QStringLiteral("SourceCode"), stored);
        auto form = formFor(item);
        // The script step puts the item in the Pascal mode, so choosing event 0 opens the editor
        // directly.
        QCOMPARE(form->mode(), TEditItemForm::Mode::PascalSourceCode);
        int shownLines = 0;
        ModalAnswers answers;
        answers.then([&](QWidget* dialog) {
            auto* editor = qobject_cast<TForm18*>(dialog);
            QVERIFY(editor);
            shownLines = editor->editor()->lines();
            editor->okButton()->click();
        });
        answering(answers, [&] { form->eventClicked(0); });
        // The editor receives all 20000 lines, and OK stores the text back exactly as it was
        // stored.
        QCOMPARE(shownLines, 20000);
        QCOMPARE(m_state.CurrentItem.ActionCount(), 0);
        QCOMPARE(m_state.CurrentItem.Actions[0].ParamsS.value(QStringLiteral("SourceCode")),
                 stored);
    }
};

QTEST_MAIN(EditItemFormTest)
#include "EditItemFormTest.moc"
