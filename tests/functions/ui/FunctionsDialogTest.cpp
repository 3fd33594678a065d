// The Functions dialog through its real widgets: what it offers, what it reloads when a step is
// edited, what it refuses, and the keys it stores.

#include "FunctionsUiTestSupport.h"

#include "../../app/ui/AppTestSupport.h"

#include "database/ui/DbmsRows.h"
#include "functions/FunctionCategories.h"
#include "functions/PairList.h"
#include "functions/ValueSlot.h"
#include "functions/ui/ConditionBox.h"
#include "functions/ui/CustomFunctionOrderForm.h"
#include "functions/ui/DatabaseStepPanel.h"
#include "functions/ui/FormItemPicker.h"
#include "functions/ui/FunctionsAccordion.h"
#include "functions/ui/FunctionsF.h"
#include "functions/ui/GetTextForm.h"
#include "functions/ui/PairGrid.h"
#include "functions/ui/StepPanel.h"
#include "model/ActionsU.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace kivo;
using kivo::test::ModalAnswers;
using kivo::testing::projectWith;

namespace {

// The user's custom functions as the service client will keep them, held in memory.
class ListedCustomFunctions : public CustomFunctionService
{
public:
    // records is what currentFunctions hands to the dialog. sent collects each order passed to
    // sendOrder, in call order, so a test can count the orders placed.
    std::vector<TCustomFunctionRecord> records;
    std::vector<TCustomFunctionOrder> sent;
    // What the service says at the next "Update Now".
    std::vector<TCustomFunctionRecord> afterRefresh;

    // Returns a copy, so the dialog sees the list as it stood at the time of the call.
    std::vector<TCustomFunctionRecord> currentFunctions() const override { return records; }
    void sendOrder(const TCustomFunctionOrder& order, const TProject&) override
    {
        sent.push_back(order);
    }
    // Returns the new record's index, which is the size minus one: the first append on an empty
    // list returns 0.
    int appendRecord(const TCustomFunctionRecord& record) override
    {
        records.push_back(record);
        return static_cast<int>(records.size()) - 1;
    }
    // An empty afterRefresh leaves records as they are, so refresh does nothing until a test sets
    // the newer state.
    void refresh() override
    {
        if (!afterRefresh.empty())
            records = afterRefresh;
    }
};

// Six items on two windows, with MainWindow first. Window index 0 is therefore MainWindow and
// index 1 is Orders, which the target and window-choice tests depend on.
TProject shopProject()
{
    return projectWith({
        {"MainWindow", kItemButton, "Send"},
        {"MainWindow", kItemTextField, "Customer"},
        {"MainWindow", kItemCheckBox, "Agree"},
        {"MainWindow", kItemTextBox, "Notes"},
        {"Orders", kItemCheckList, "Extras"},
        {"Orders", kItemDataGrid, "Grid"},
    });
}

// A step as the dialog stores it, written by hand as an older document would hold it.
TKivoAction stepOf(int actionId, const QString& caption)
{
    // EventID 12 matches the event that Session::request passes to the dialog. ConditionID -1
    // means no condition: editModeReloadsTheStep expects the condition box to be checked exactly
    // when ConditionID is not -1.
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), 12);
    step.ParamsS.insert(QStringLiteral("Caption"), caption);
    step.ParamsI.insert(QStringLiteral("ConditionID"), -1);
    return step;
}

// Both helpers use insert, so setting a key a second time keeps the last value.
void setText(TKivoAction& step, const char* key, const QString& value)
{
    step.ParamsS.insert(QString::fromLatin1(key), value);
}

void setInt(TKivoAction& step, const char* key, int value)
{
    step.ParamsI.insert(QString::fromLatin1(key), value);
}

// An item step names its target with three keys: the item name in Param5, the window name in
// Param9 and the window index in Param10. Dropping the target empties the first two and sets
// Param10 to -1.
void targetItem(TKivoAction& step, const QString& window, int windowIndex, const QString& item)
{
    setText(step, "Param5", item);
    setText(step, "Param9", window);
    setInt(step, "Param10", windowIndex);
}

// Walks every key TKivoAction knows, reading integer keys from ParamsI and all others from
// ParamsS, and lists the keys whose values differ. A key missing on both sides reads as the same
// default on both and does not count. The round-trip tests require an empty list.
QStringList differences(const TKivoAction& before, const TKivoAction& after)
{
    QStringList changed;
    for (const QString& key : TKivoAction::allKeys()) {
        const bool same = TKivoAction::isIntegerKey(key)
                              ? before.ParamsI.value(key) == after.ParamsI.value(key)
                              : before.ParamsS.value(key) == after.ParamsS.value(key);
        if (!same)
            changed.append(key);
    }
    return changed;
}

// Answers the next message box, noting its text.
void answerMessage(ModalAnswers& answers, QString& text)
{
    // Queues a handler for the next modal dialog. A dialog that is not a message box records a
    // marker text, so opening the wrong dialog fails the later compare instead of leaving the test
    // waiting. Closing the dialog returns control to the call that opened it.
    answers.then([&text](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        text = box ? box->text() : QStringLiteral("not a message box");
        dialog->close();
    });
}

// Types a value into the value-source dialog and confirms it.
void answerValue(ModalAnswers& answers, const QString& value)
{
    // Any other dialog is closed unanswered. On the value form, the direct page is chosen and both
    // the text field and the file field are filled, so the value arrives whichever field the slot
    // reads. OK then confirms it.
    answers.then([value](QWidget* dialog) {
        auto* form = qobject_cast<TGetTextForm*>(dialog);
        if (!form) {
            dialog->close();
            return;
        }
        form->setPage(kSourceDirect);
        form->textField()->setText(value);
        form->fileField()->setText(value);
        form->buttons()->button(QDialogButtonBox::Ok)->click();
    });
}

// The Functions dialog keeps one value-source dialog for all its Set buttons; this answers
// its next opening, however often it has been answered before.
void typeIntoNextValueDialog(const QString& value)
{
    // Polls every 10 ms for the active modal widget, because the same form object is reused for
    // every Set button. The timer stops at the first visible form and deletes itself, so each call
    // answers exactly one opening. The number editor gets value.toInt(), which is 0 for text such
    // as "s1".
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, value] {
        auto* form = qobject_cast<TGetTextForm*>(QApplication::activeModalWidget());
        // A form that is not visible yet, or whose modal is not active, is skipped until the next
        // tick.
        if (!form || !form->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        form->setPage(kSourceDirect);
        form->textField()->setText(value);
        form->fileField()->setText(value);
        form->numberEditor()->setValue(value.toInt());
        form->buttons()->button(QDialogButtonBox::Ok)->click();
    });
    poll->start();
}

// Waits up to 3000 ms for every queued handler to have run. A false result means some expected
// dialog never opened.
bool waitForAnswers(const ModalAnswers& answers)
{
    return QTest::qWaitFor([&] { return answers.allGiven(); }, 3000);
}

// Bundles the project, the designer state and the in-memory service a dialog works on. The dialog
// stores its steps into state.CurrentItem.Actions, which the tests then read.
struct Session
{
    TProject project;
    TDesignerState state;
    ListedCustomFunctions service;

    FunctionsDialogRequest request(int edited = -1)
    {
        // edited -1 opens the dialog to add a new step. Any other value opens the step at that
        // index of CurrentItem.Actions for editing. The event 12 matches the one stepOf writes.
        FunctionsDialogRequest request{project, state, 12, EVNT_NONE, edited};
        request.customFunctions = &service;
        return request;
    }
};

} // namespace

// Registers TKivoAction as a metatype so data-driven tests can carry whole steps in QTest columns.
Q_DECLARE_METATYPE(kivo::TKivoAction)

namespace {

// Sets only GUID and Name; every other record field keeps its default.
TCustomFunctionRecord recordNamed(const QString& guid, const QString& name)
{
    TCustomFunctionRecord record;
    record.GUID = guid;
    record.Name = name;
    return record;
}

} // namespace

class FunctionsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setReportDelivery(false); }

    void newModeOnAProjectWithoutItems()
    {
        Session session{projectWith({}), {}, {}};
        TfmFunctions dialog(session.request());
        FunctionsAccordion* accordion = dialog.accordion();
        QCOMPARE(accordion->categories().size(), size_t(kFixedCategoryCount));
        QCOMPARE(dialog.selectedLine(), 0);
        QCOMPARE(accordion->openCategory(), 0);
        QCOMPARE(accordion->header(0)->captionLabel()->text(), QStringLiteral("General Functions"));
        EntryBand* band = accordion->bandOfLine(0);
        QVERIFY(band);
        QCOMPARE(band->captionLabel()->text(), QStringLiteral("Display a Message"));
        QVERIFY(band->isBold());
        QVERIFY(!accordion->bandOfLine(1)->isBold());
        // mark(1) shows the state of value slot 1, which stays "NOT Set" until a value is given.
        QCOMPARE(dialog.panel()->mark(1)->stateLabel()->text(), QStringLiteral("NOT Set"));
        QVERIFY(!dialog.conditionBox()->isChecked());

        // Storing must be refused because the message is unset. The message box names what is
        // missing, and no step is added: ActionCount reads as the last index, so it stays -1 for
        // an empty list.
        ModalAnswers answers;
        QString message;
        answerMessage(answers, message);
        QVERIFY(!dialog.store());
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(message, QStringLiteral("Please Set The Message To Display."));
        QCOMPARE(session.state.CurrentItem.ActionCount(), -1);
    }

    void newStepIsAppendedWithItsKeys()
    {
        Session session{shopProject(), {}, {}};
        // Because the Beep step is already there, the new step has to be appended at index 1
        // rather than written over index 0. That is why ActionCount becomes 1.
        session.state.CurrentItem.Actions.push_back(stepOf(kActionBeep, QStringLiteral("Beep")));
        TKivoAction prepared;
        FunctionsDialogRequest request = session.request();
        // preparedStep is the object the value dialog writes into while the step is being edited.
        // After a successful store it is fresh again; after a cancel it keeps what was written.
        request.preparedStep = &prepared;
        TfmFunctions dialog(request);
        ModalAnswers answers;
        answerValue(answers, QStringLiteral("Hello [[MainWindow.Customer]]"));
        // Clicking Set for slot 1 opens the value form, which answerValue fills and confirms.
        dialog.panel()->setButton(1)->click();
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(dialog.panel()->mark(1)->stateLabel()->text(), QStringLiteral("Set"));
        QVERIFY(dialog.store());

        const TItem& item = session.state.CurrentItem;
        QCOMPARE(item.ActionCount(), 1);
        const TKivoAction& stored = item.Actions[1];
        QCOMPARE(stored.ParamsI.value(QStringLiteral("ActionID")), int(kActionDisplayMessage));
        QCOMPARE(stored.ParamsI.value(QStringLiteral("EventID")), 12);
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Caption")),
                 QStringLiteral("Display a Message"));
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param1")),
                 QStringLiteral("Hello [[MainWindow.Customer]]"));
        QCOMPARE(stored.ParamsI.value(QStringLiteral("ConditionID")), -1);
        QCOMPARE(stored.ParamsI.value(QStringLiteral("UniqueID")),
                 dialog.entries()[0].Action.ParamsI.value(QStringLiteral("UniqueID")));
        // The prepared object is fresh for the next new step.
        QVERIFY(prepared.ParamsS.value(QStringLiteral("Param1")).isEmpty());
    }

    void cancelKeepsWhatTheValueDialogWrote()
    {
        Session session{shopProject(), {}, {}};
        TKivoAction prepared;
        FunctionsDialogRequest request = session.request();
        request.preparedStep = &prepared;
        TfmFunctions dialog(request);
        ModalAnswers answers;
        answerValue(answers, QStringLiteral("kept"));
        dialog.panel()->setButton(1)->click();
        QVERIFY(waitForAnswers(answers));
        // reject leaves CurrentItem untouched, yet the prepared step still holds "kept", as the
        // check below shows.
        dialog.reject();
        QCOMPARE(session.state.CurrentItem.ActionCount(), -1);
        QCOMPARE(prepared.ParamsS.value(QStringLiteral("Param1")), QStringLiteral("kept"));
    }

    void editModeReloadsTheStep_data()
    {
        // Each row holds a step as an older document keeps it, the caption its selected line must
        // show, and the category the accordion must open for it.
        QTest::addColumn<TKivoAction>("step");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("category");

        TKivoAction message = stepOf(kActionDisplayMessage, QStringLiteral("Display a Message"));
        setText(message, "Param1", QStringLiteral("Thank you"));
        setInt(message, "ConditionID", 0); // the check box is checked
        setText(message, "ConditionParam3", QStringLiteral("Agree"));
        QTest::newRow("general with a condition") << message << QStringLiteral("Display a Message")
                                                  << QStringLiteral("General Functions");

        TKivoAction caption =
            stepOf(kActionButtonCaption,
                   QStringLiteral("Change The Caption Of The Button MainWindow.Send"));
        // The target is window 0, MainWindow, item Send, so the open category has to be the
        // per-item "Button: MainWindow.Send".
        targetItem(caption, QStringLiteral("MainWindow"), 0, QStringLiteral("Send"));
        setText(caption, "Param1", QStringLiteral("Sent!"));
        QTest::newRow("item") << caption
                              << QStringLiteral("Change The Caption Of The Button MainWindow.Send")
                              << QStringLiteral("Button: MainWindow.Send");

        TKivoAction record = stepOf(kActionAddRecord, QStringLiteral("Add New Record To Table"));
        setText(record, "Param1", QStringLiteral("shop"));
        setText(record, "Param3", QStringLiteral("customers"));
        // Param2 holds the database kind. Param9 and Param5 are pair lists with each pair ending
        // in "||||". The value "hi=there" itself contains "=" and must come back unchanged through
        // load and store.
        setInt(record, "Param2", kDbmsPostgreSql);
        setText(record, "Param13", QStringLiteral("db.example"));
        setText(record, "Param11", QStringLiteral("5432"));
        setText(record, "Param9", QStringLiteral("name=MainWindow.Customer||||note=hi=there||||"));
        setText(record, "Param5", QStringLiteral("sslmode=disable||||"));
        QTest::newRow("database") << record << QStringLiteral("Add New Record To Table")
                                  << QStringLiteral("Database Functions");

        TKivoAction mail = stepOf(kActionEmailData, QStringLiteral("Email Data"));
        // slotKey(slot, 1) gives each of the seven value slots its own key. All seven are filled
        // so that every mark shows Set on load.
        for (int slot = 1; slot <= 7; ++slot)
            mail.ParamsS.insert(slotKey(slot, 1), QStringLiteral("v%1").arg(slot));
        setText(mail, "Param13", QStringLiteral("Dear [[MainWindow.Customer]],\nthanks"));
        // "0" in Param13b loads with the SSL box checked. In editedMailShowsWhatItHolds,
        // unchecking the box stores "1".
        setText(mail, "Param13b", QStringLiteral("0"));
        TValueSlot fromItem;
        fromItem.source = kSourceComponent;
        fromItem.value = QStringLiteral("MainWindow.Customer");
        // Param15b lists attachments, each ending in "||||": here one plain path and one encoded
        // slot whose source is an item.
        setText(mail, "Param15b",
                QStringLiteral("/home/anna/invoice.pdf||||") + encodeAttachment(fromItem) +
                    QStringLiteral("||||"));
        QTest::newRow("email with attachments")
            << mail << QStringLiteral("Email Data") << QStringLiteral("Internet Functions");

        TKivoAction custom = stepOf(kActionCustomFunction, QStringLiteral("Invoice"));
        // Param1 holds the GUID, which matches the second service record. The step therefore has
        // to be found by GUID and not by taking the first record.
        setText(custom, "Param1", QStringLiteral("2-3-4-5"));
        setInt(custom, "Param2", 1);
        setText(custom, "Param3", QStringLiteral("Invoice"));
        QTest::newRow("custom function")
            << custom << QStringLiteral("Invoice") << QStringLiteral("Custom Functions");
    }

    void editModeReloadsTheStep()
    {
        QFETCH(TKivoAction, step);
        QFETCH(QString, caption);
        QFETCH(QString, category);
        Session session{shopProject(), {}, {}};
        session.service.records = {
            recordNamed(QStringLiteral("1-1-1-1"), QStringLiteral("Export")),
            recordNamed(QStringLiteral("2-3-4-5"), QStringLiteral("Invoice"))};
        session.state.CurrentItem.Actions.push_back(stepOf(kActionBeep, QStringLiteral("Beep")));
        session.state.CurrentItem.Actions.push_back(step);
        const TKivoAction before = step;

        // request(1) edits the second step. The Beep at index 0 proves the index given is the one
        // honoured.
        TfmFunctions dialog(session.request(1));
        const int line = dialog.selectedLine();
        QCOMPARE(dialog.entries()[static_cast<size_t>(line)].caption(), caption);
        FunctionsAccordion* accordion = dialog.accordion();
        const int open = accordion->openCategory();
        QVERIFY(open >= 0);
        QCOMPARE(accordion->categories()[static_cast<size_t>(open)].Caption, category);
        QVERIFY(accordion->bandOfLine(line) && accordion->bandOfLine(line)->isBold());
        // Every value slot of the loaded action must show Set, which proves each stored key was
        // read back.
        for (const TValueSlotInfo& slot : dialog.panel()->action().valueSlots)
            QCOMPARE(dialog.panel()->mark(slot.slot)->stateLabel()->text(), QStringLiteral("Set"));
        QCOMPARE(dialog.conditionBox()->isChecked(),
                 before.ParamsI.value(QStringLiteral("ConditionID")) != -1);

        // Storing without any change must write every key back as it was. On failure, the
        // differing keys are printed.
        QVERIFY(dialog.store());
        QCOMPARE(session.state.CurrentItem.ActionCount(), 1);
        const QStringList changed = differences(before, session.state.CurrentItem.Actions[1]);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
    }

    void editedMailShowsWhatItHolds()
    {
        Session session{shopProject(), {}, {}};
        TKivoAction mail = stepOf(kActionEmailData, QStringLiteral("Email Data"));
        setText(mail, "Param13", QStringLiteral("Hello"));
        setText(mail, "Param13b", QStringLiteral("0"));
        TValueSlot fromFile;
        fromFile.source = kSourceFile;
        fromFile.location = QStringLiteral("/tmp/list.txt");
        // Three attachments: a plain path, an encoded file-sourced slot, and a "kivo-slot:" entry
        // whose payload cannot be decoded. Only two rows appear, so the undecodable entry is
        // dropped on load and is also missing from the value stored later.
        setText(mail, "Param15b",
                QStringLiteral("/a.pdf||||") + encodeAttachment(fromFile) +
                    QStringLiteral("||||kivo-slot:@@not base64@@||||"));
        session.state.CurrentItem.Actions.push_back(mail);
        TfmFunctions dialog(session.request(0));
        StepPanel* panel = dialog.panel();
        QCOMPARE(panel->messageText()->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(panel->sslBox()->isChecked());
        QCOMPARE(panel->attachments()->count(), 2);
        QCOMPARE(panel->attachments()->item(0)->text(), QStringLiteral("/a.pdf"));
        // An attachment taken from a file is listed by a description of its source, not by its
        // encoded text.
        QCOMPARE(panel->attachments()->item(1)->text(),
                 QStringLiteral("Will Get The File Name From A File."));
        // Removing with nothing selected does nothing; "Clear All" empties the list.
        panel->attachments()->clearSelection();
        panel->removeAttachmentButton()->click();
        QCOMPARE(panel->attachments()->count(), 2);
        panel->attachments()->setCurrentRow(0);
        panel->removeAttachmentButton()->click();
        QCOMPARE(panel->attachments()->count(), 1);
        panel->sslBox()->setChecked(false);
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        // Unchecking SSL stores "1". After row 0 is removed, only the encoded file slot remains in
        // Param15b.
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param13b")), QStringLiteral("1"));
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param15b")),
                 encodeAttachment(fromFile) + QStringLiteral("||||"));
    }

    void requiredChecks_data()
    {
        // Columns: the action, the slots marked set before storing, whether a component is picked,
        // the expected message, and the tab that must be current after the refusal. A tab of -1
        // skips the tab check.
        QTest::addColumn<int>("actionId");
        QTest::addColumn<QList<int>>("setSlots");
        QTest::addColumn<bool>("componentChosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");

        using Slots = QList<int>;
        QTest::newRow("hide a component") << int(kActionHideComponent) << Slots{} << false
                                          << QStringLiteral("Please Select A Component.") << -1;
        // With slots 1 and 2 set but no component picked, the component is reported first and the
        // outer tab 0 is shown.
        QTest::newRow("move without item") << int(kActionMoveComponent) << Slots{1, 2} << false
                                           << QStringLiteral("Please Select A Component.") << 0;
        // Once a component is picked, the missing top position is reported on tab 1 of the inner
        // tabs.
        QTest::newRow("move without top")
            << int(kActionMoveComponent) << Slots{1} << true
            << QStringLiteral("Please Set The Component's Top Position.") << 1;
        QTest::newRow("rename, new name") << int(kActionRenameFile) << Slots{1} << false
                                          << QStringLiteral("Please Set The New File Name.") << 1;
        QTest::newRow("resize, width")
            << int(kActionResizeWindow) << Slots{} << false
            << QStringLiteral("Please Set The Width Of The Program.") << 0;
        QTest::newRow("mail, smtp server") << int(kActionEmailData) << Slots{1, 2, 3} << false
                                           << QStringLiteral("Please Set The SMTP Server.") << 3;
        // With slots 1 to 6 set, the next thing missing is the SMTP port in slot 7, and its tab is
        // 6.
        QTest::newRow("mail, port") << int(kActionEmailData) << Slots{1, 2, 3, 4, 5, 6} << false
                                    << QStringLiteral("Please Set The SMTP Port.") << 6;
        QTest::newRow("save data") << int(kActionSaveDataToFile) << Slots{} << false
                                   << QStringLiteral("Please Set The Destination File") << 0;
        QTest::newRow("upload, directory")
            << int(kActionUploadFtp) << Slots{1, 2, 3, 4} << false
            << QStringLiteral("Please Set The Destination Directory To Upload The File To.") << 4;
        QTest::newRow("web page") << int(kActionOpenWebPage) << Slots{} << false
                                  << QStringLiteral("Please Set The URL Of The Page To Open.")
                                  << -1;
    }

    void requiredChecks()
    {
        QFETCH(int, actionId);
        QFETCH(QList<int>, setSlots);
        QFETCH(bool, componentChosen);
        QFETCH(QString, message);
        QFETCH(int, tab);
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        // The action id is passed as the line. The rows use general actions, which are chosen this
        // way without searching entries.
        dialog.chooseLine(actionId);
        StepPanel* panel = dialog.panel();
        for (int slot : setSlots)
            panel->mark(slot)->setSet(true);
        if (componentChosen)
            panel->componentList()->setCurrentIndex(0);
        // Moving to the last tab first proves that a refusal switches back to the tab holding the
        // missing value.
        if (panel->tabs())
            panel->tabs()->setCurrentIndex(panel->tabs()->count() - 1);

        ModalAnswers answers;
        QString shown;
        answerMessage(answers, shown);
        QVERIFY(!dialog.store());
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(shown, message);
        QCOMPARE(session.state.CurrentItem.ActionCount(), -1);
        if (tab >= 0) {
            // When a component is picked and the panel has inner tabs, the tab to check lives on
            // those inner tabs; otherwise it is on the outer tabs.
            QTabWidget* tabs =
                panel->innerTabs() && componentChosen ? panel->innerTabs() : panel->tabs();
            QCOMPARE(tabs->currentIndex(), tab);
        }
    }

    void itemActionChecksAndNumbersOnTheirTabs()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        int line = -1;
        for (const TExecution& entry : dialog.entries())
            if (entry.actionId() == kActionCheckListChange)
                line = entry.ListBoxIndex;
        QVERIFY(line > 0);
        dialog.chooseLine(line);
        StepPanel* panel = dialog.panel();
        QCOMPARE(panel->tabs()->tabText(0), QStringLiteral("Item Number To Change"));
        QCOMPARE(panel->tabs()->tabText(1), QStringLiteral("Item's New Text"));
        QCOMPARE(panel->setButton(1)->text(), QStringLiteral("Set The Item Number To Change"));
        QCOMPARE(panel->setButton(2)->text(), QStringLiteral("Set The Item's New Text"));
        // With only slot 1 set, the refusal names the item's new text and switches to tab 1.
        panel->mark(1)->setSet(true);
        ModalAnswers answers;
        QString shown;
        answerMessage(answers, shown);
        QVERIFY(!dialog.store());
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(shown, QStringLiteral("Please Set The New Text Of The Item To Change."));
        QCOMPARE(dialog.panel()->tabs()->currentIndex(), 1);
    }

    void orderForm()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        dialog.chooseLine(kActionOrderCustomFunction);
        CustomFunctionOrderForm* form = dialog.panel()->orderForm();
        QVERIFY(form);
        // The condition box is hidden for an order, so an order cannot carry a condition.
        QVERIFY(!dialog.conditionBox()->isVisibleTo(&dialog));
        // The unit label follows the number: "Hour" at 1 and "Hours" at 2.
        form->timeLimit()->setValue(1);
        QCOMPARE(form->unitLabel()->text(), QStringLiteral("Hour"));
        form->timeLimit()->setValue(2);
        QCOMPARE(form->unitLabel()->text(), QStringLiteral("Hours"));

        ModalAnswers answers;
        QString first;
        QString second;
        // Two handlers are queued, one for each refused store, and they answer in that order.
        answerMessage(answers, first);
        answerMessage(answers, second);
        // A description of spaces only counts as none.
        form->descriptionField()->setPlainText(QStringLiteral("   "));
        QVERIFY(!dialog.store());
        form->descriptionField()->setPlainText(QStringLiteral("Sends the invoice as PDF."));
        QVERIFY(!dialog.store());
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(first, QStringLiteral("Please Describe The Function."));
        QCOMPARE(second, QStringLiteral("You must agree to our Outsourcing Agreement."));

        form->nameField()->setText(QStringLiteral("Invoice PDF"));
        form->agreeBox()->setChecked(true);
        form->alertBox()->setChecked(true);
        // The third store succeeds and sends exactly one order. Its time limit is still the 2 set
        // above. The new GUID has four dash-separated parts and goes into Param1, with Param2
        // stored as 0.
        QVERIFY(dialog.store());
        QCOMPARE(session.service.sent.size(), size_t(1));
        const TCustomFunctionOrder& order = session.service.sent.front();
        QCOMPARE(order.Name, QStringLiteral("Invoice PDF"));
        QCOMPARE(order.TimeLimit, 2);
        QVERIFY(order.AlertMe);
        QCOMPARE(order.GUID.split(QLatin1Char('-')).size(), 4);
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        QCOMPARE(stored.ParamsI.value(QStringLiteral("ActionID")), int(kActionOrderCustomFunction));
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param1")), order.GUID);
        QCOMPARE(stored.ParamsI.value(QStringLiteral("Param2")), 0);
    }

    void orderWithoutAServiceSaysSo()
    {
        Session session{shopProject(), {}, {}};
        FunctionsDialogRequest request = session.request();
        // Without a service, the store is refused with NoCustomFunctionService's message, even
        // though the description is filled and the agreement checked.
        request.customFunctions = nullptr;
        TfmFunctions dialog(request);
        dialog.chooseLine(kActionOrderCustomFunction);
        CustomFunctionOrderForm* form = dialog.panel()->orderForm();
        form->descriptionField()->setPlainText(QStringLiteral("Anything"));
        form->agreeBox()->setChecked(true);
        ModalAnswers answers;
        QString shown;
        answerMessage(answers, shown);
        QVERIFY(!dialog.store());
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(shown, QString::fromLatin1(NoCustomFunctionService::kMessage));
        QCOMPARE(session.state.CurrentItem.ActionCount(), -1);
    }

    void openingOneCategoryClosesTheOther()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        FunctionsAccordion* accordion = dialog.accordion();
        QCOMPARE(accordion->openCategory(), 0);
        // header(2) is measured while category 0 is open. Closing category 0 moves it up by ten
        // band heights, one per line of the General Functions list in this project.
        const int belowFirst = accordion->header(2)->y();
        accordion->toggle(0);
        const int closedTop = accordion->header(2)->y();
        QCOMPARE(belowFirst, closedTop + 10 * FunctionsAccordion::kBandHeight);
        accordion->toggle(0);
        // Opening category 1 closes category 0 and shows its three bands, so header 2 now sits
        // three band heights below its closed position.
        accordion->toggle(1);
        QCOMPARE(accordion->openCategory(), 1);
        QVERIFY(!accordion->categories()[0].Expanded_);
        QCOMPARE(accordion->bands().size(), size_t(3));
        QCOMPARE(accordion->header(2)->y(), closedTop + 3 * FunctionsAccordion::kBandHeight);
        // The first band sits directly below header 1's header height.
        QCOMPARE(accordion->bands().front()->y(),
                 accordion->header(1)->y() + FunctionsAccordion::kHeaderHeight);
        // Closing the only open category leaves openCategory at -1, removes all bands and puts the
        // headers back at their closed positions.
        accordion->toggle(1);
        QCOMPARE(accordion->openCategory(), -1);
        QVERIFY(accordion->bands().empty());
        QCOMPARE(accordion->header(2)->y(), closedTop);
    }

    void choosingARowMakesItBold()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        FunctionsAccordion* accordion = dialog.accordion();
        EntryBand* beep = accordion->bandOfLine(kActionBeep);
        QVERIFY(beep);
        // Clicking a band selects its line and moves the bold from the previous selection to the
        // new one.
        QTest::mouseClick(beep, Qt::LeftButton);
        QCOMPARE(dialog.selectedLine(), int(kActionBeep));
        QVERIFY(accordion->bandOfLine(kActionBeep)->isBold());
        QVERIFY(!accordion->bandOfLine(kActionDisplayMessage)->isBold());
        // Beep has nothing to set: the condition box moves to the top.
        QCOMPARE(dialog.panel()->conditionPlace(), ConditionPlace::Top);
    }

    void hoveringHeadersAndRows()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FunctionsAccordion* accordion = dialog.accordion();
        CategoryHeader* header = accordion->header(3);
        // sendEvent delivers at once, so the hover state can be checked right after each event.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(header, &enter);
        QVERIFY(header->captionUnderlined());
        QApplication::sendEvent(header, &leave);
        QVERIFY(!header->captionUnderlined());
        EntryBand* band = accordion->bandOfLine(kActionBeep);
        QApplication::sendEvent(band, &enter);
        // A hovered band turns light grey (0xFBFBFB) and goes back to white on leave.
        QCOMPARE(band->palette().color(QPalette::Window), QColor(0xFB, 0xFB, 0xFB));
        QApplication::sendEvent(band, &leave);
        QCOMPARE(band->palette().color(QPalette::Window), QColor(Qt::white));
        // A click on a header opens it and scrolls it to the top of the list.
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(accordion->openCategory(), 3);
        // The scroll bar value equals the header's y, so the clicked header sits at the top of the
        // view.
        QCOMPARE(accordion->verticalScrollBar()->value(), header->y());
    }

    void editedOrderIsNotPlacedAgain()
    {
        Session session{shopProject(), {}, {}};
        TCustomFunctionRecord record =
            recordNamed(QStringLiteral("7-7-7-7"), QStringLiteral("Pdf"));
        record.Description = QStringLiteral("Makes a PDF.");
        record.MaxTime = 5;
        record.Working = true;
        record.Time = QTime(13, 5, 9);
        session.service.records = {record};
        TKivoAction ordered =
            stepOf(kActionOrderCustomFunction, QStringLiteral("Perform a Custom Function"));
        setText(ordered, "Param1", QStringLiteral("7-7-7-7"));
        setInt(ordered, "Param2", 0);
        session.state.CurrentItem.Actions.push_back(ordered);
        TfmFunctions dialog(session.request(0));
        CustomFunctionOrderForm* form = dialog.panel()->orderForm();
        QVERIFY(form);
        QCOMPARE(form->nameField()->text(), QStringLiteral("Pdf"));
        QCOMPARE(form->timeLimit()->value(), 5);
        QCOMPARE(form->workingLabel()->text(), QStringLiteral("Yes"));
        QCOMPARE(form->elapsedLabel()->text(), QStringLiteral("13:05:09"));
        // "Update Now" is shown when an existing order is being edited.
        QVERIFY(!form->updateNow()->isHidden());
        // "Update Now" shows the service's newer state at once.
        record.Working = false;
        record.Time = QTime(14, 0, 0);
        session.service.afterRefresh = {record};
        QTest::mouseClick(form->updateNow(), Qt::LeftButton);
        QCOMPARE(form->workingLabel()->text(), QStringLiteral("No"));
        QCOMPARE(form->elapsedLabel()->text(), QStringLiteral("14:00:00"));
        // The agreement box still has to be checked. With it, the store places no new order and
        // leaves every key of the step as it was.
        form->agreeBox()->setChecked(true);
        QVERIFY(dialog.store());
        QVERIFY(session.service.sent.empty());
        QCOMPARE(differences(ordered, session.state.CurrentItem.Actions[0]), QStringList());
    }

    void itemStepTurnedGeneralDropsItsTarget()
    {
        Session session{shopProject(), {}, {}};
        TKivoAction caption = stepOf(kActionButtonCaption, QStringLiteral("x"));
        targetItem(caption, QStringLiteral("MainWindow"), 0, QStringLiteral("Send"));
        setText(caption, "Param1", QStringLiteral("Hello"));
        session.state.CurrentItem.Actions.push_back(caption);
        TfmFunctions dialog(session.request(0));
        // Switching an item step to a general action drops its target keys. Param1 is kept,
        // because Display a Message reads its message from Param1 too.
        dialog.chooseLine(kActionDisplayMessage);
        // Marking slot 1 set is enough, since the "Hello" already in Param1 becomes the message.
        dialog.panel()->mark(1)->setSet(true);
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        QCOMPARE(stored.ParamsI.value(QStringLiteral("ActionID")), int(kActionDisplayMessage));
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param1")), QStringLiteral("Hello"));
        QVERIFY(stored.ParamsS.value(QStringLiteral("Param5")).isEmpty());
        QVERIFY(stored.ParamsS.value(QStringLiteral("Param9")).isEmpty());
        QCOMPARE(stored.ParamsI.value(QStringLiteral("Param10")), -1);
    }

    // What a user does on a button's click event: a message, the text of an item saved to a
    // file, and a mail with an attachment sent only while a check box is checked; then each
    // step opened again shows what was set.
    void threeStepsOnAButtonThenEditedAgain()
    {
        Session session{shopProject(), {}, {}};
        TKivoAction prepared;
        // Every dialog shares the same prepared object, as successive openings in the designer
        // would.
        auto request = [&](int edited) {
            FunctionsDialogRequest made = session.request(edited);
            made.preparedStep = &prepared;
            return made;
        };
        {
            TfmFunctions dialog(request(-1));
            // The answer is queued before the click, because the click blocks inside the modal
            // form until the poll answers it.
            typeIntoNextValueDialog(QStringLiteral("Saved."));
            dialog.panel()->setButton(1)->click();
            QVERIFY(dialog.store());
        }
        {
            TfmFunctions dialog(request(-1));
            dialog.chooseLine(kActionSaveDataToFile);
            typeIntoNextValueDialog(QStringLiteral("[My Documents]\\note.txt"));
            dialog.panel()->setButton(1)->click();
            ModalAnswers answers;
            QPlainTextEdit* text = dialog.panel()->messageText();
            text->setPlainText(QStringLiteral("Customer: "));
            // The cursor is moved to the end, where the picked reference will be inserted.
            text->moveCursor(QTextCursor::End);
            answers.then([](QWidget* shown) {
                auto* picker = qobject_cast<FormItemPicker*>(shown);
                if (!picker) {
                    shown->close();
                    return;
                }
                picker->list()->setCurrentItem(
                    picker->list()
                        ->findItems(QStringLiteral("MainWindow.Customer"), Qt::MatchExactly)
                        .value(0));
                picker->buttons()->button(QDialogButtonBox::Ok)->click();
            });
            // Import opens the item picker. Choosing MainWindow.Customer inserts
            // "[[MainWindow.Customer]]" at the cursor.
            dialog.panel()->importButton()->click();
            QVERIFY(waitForAnswers(answers));
            QVERIFY(dialog.store());
        }
        {
            TfmFunctions dialog(request(-1));
            dialog.chooseLine(kActionEmailData);
            for (int slot = 1; slot <= 7; ++slot) {
                // Slot 7 is the SMTP port, as the port row of requiredChecks shows, so it gets a
                // number. The other slots get s1 to s6.
                typeIntoNextValueDialog(slot == 7 ? QStringLiteral("25")
                                                  : QStringLiteral("s%1").arg(slot));
                dialog.panel()->setButton(slot)->click();
                QVERIFY(dialog.panel()->slotSet(slot));
            }
            // Adding an attachment opens the same value form, so it is answered the same way.
            typeIntoNextValueDialog(QStringLiteral("/home/anna/offer.pdf"));
            dialog.panel()->addAttachmentButton()->click();
            QCOMPARE(dialog.panel()->attachments()->count(), 1);
            ConditionBox* condition = dialog.conditionBox();
            condition->setChecked(true);
            // Finds the condition line of kind 0 on the check box Agree. It is stored as
            // ConditionID 0 with the item name in ConditionParam3.
            int checked = -1;
            for (int index = 0; index < condition->lines().size(); ++index)
                if (condition->lines().at(index).kind == 0 &&
                    condition->lines().at(index).itemName == QStringLiteral("Agree"))
                    checked = index;
            QVERIFY(checked >= 0);
            condition->conditionList()->setCurrentIndex(checked);
            QVERIFY(dialog.store());
        }
        // Three steps were stored: the message at 0, the save at 1 and the mail at 2. ActionCount
        // reads as the last index, which is 2.
        QCOMPARE(session.state.CurrentItem.ActionCount(), 2);
        const TKivoAction saved = session.state.CurrentItem.Actions[1];
        QCOMPARE(saved.ParamsS.value(QStringLiteral("Param13")),
                 QStringLiteral("Customer: [[MainWindow.Customer]]"));
        QCOMPARE(saved.ParamsS.value(QStringLiteral("Param1")),
                 QStringLiteral("[My Documents]\\note.txt"));
        const TKivoAction mail = session.state.CurrentItem.Actions[2];
        QCOMPARE(mail.ParamsS.value(QStringLiteral("Param15b")),
                 QStringLiteral("/home/anna/offer.pdf||||"));
        QCOMPARE(mail.ParamsS.value(QStringLiteral("Param1g")), QStringLiteral("25"));
        QCOMPARE(mail.ParamsI.value(QStringLiteral("ConditionID")), 0);
        QCOMPARE(mail.ParamsS.value(QStringLiteral("ConditionParam3")), QStringLiteral("Agree"));

        // A copy taken before the edits. Each step is then reopened, all of its slots must show
        // Set, and storing it again must change no key.
        const std::vector<TKivoAction> before = session.state.CurrentItem.Actions;
        for (int edited = 0; edited <= 2; ++edited) {
            TfmFunctions dialog(request(edited));
            const int actionId = before[size_t(edited)].ParamsI.value(QStringLiteral("ActionID"));
            QCOMPARE(dialog.panel()->action().id, actionId);
            for (const TValueSlotInfo& slot : dialog.panel()->action().valueSlots)
                QVERIFY(dialog.panel()->slotSet(slot.slot));
            if (actionId == kActionSaveDataToFile)
                QCOMPARE(dialog.panel()->messageText()->toPlainText(),
                         QStringLiteral("Customer: [[MainWindow.Customer]]"));
            if (actionId == kActionEmailData) {
                QCOMPARE(dialog.panel()->attachments()->item(0)->text(),
                         QStringLiteral("/home/anna/offer.pdf"));
                QVERIFY(dialog.conditionBox()->isChecked());
                QCOMPARE(dialog.conditionBox()->chosenLine() >= 0, true);
            }
            QVERIFY(dialog.store());
            QCOMPARE(differences(before[size_t(edited)],
                                 session.state.CurrentItem.Actions[size_t(edited)]),
                     QStringList());
        }
    }

    void perItemCategoriesStackAtFiftyFivePixels()
    {
        std::vector<kivo::testing::PlacedItem> items;
        // Ten windows with a text field, a button and a drop down menu each, plus one image button
        // with a 120-character name on Window10.
        for (int w = 1; w <= 10; ++w) {
            const QString window = QStringLiteral("Window%1").arg(w);
            items.push_back({window, kItemTextField, QStringLiteral("Field%1").arg(w)});
            items.push_back({window, kItemButton, QStringLiteral("Button%1").arg(w)});
            items.push_back({window, kItemDropDown, QStringLiteral("Menu%1").arg(w)});
        }
        const QString longName(120, QLatin1Char('x'));
        items.push_back({QStringLiteral("Window10"), kItemImageButton, longName});
        Session session{projectWith(items), {}, {}};
        TfmFunctions dialog(session.request());
        FunctionsAccordion* accordion = dialog.accordion();
        // With every category closed, the headers stack with no bands between them. That makes the
        // gap between consecutive headers exactly kHeaderInterval.
        accordion->closeAll();
        // Drop down menus are offered no actions and get no category.
        QCOMPARE(accordion->categories().size(), size_t(kFixedCategoryCount + 21));
        // A caption too long for its header ends in an ellipsis; the whole text stays at hand.
        CategoryHeader* last = accordion->header(kFixedCategoryCount + 20);
        QCOMPARE(last->caption(), QStringLiteral("Image Button: Window10.") + longName);
        QVERIFY(last->captionLabel()->text().endsWith(QChar(0x2026)));
        QVERIFY(last->captionLabel()->geometry().right() < last->width());
        // Per-item headers put all buttons before all text fields, and within each kind Window1
        // comes first.
        QCOMPARE(accordion->header(7)->captionLabel()->text(),
                 QStringLiteral("Button: Window1.Button1"));
        QCOMPARE(accordion->header(17)->captionLabel()->text(),
                 QStringLiteral("Text Field: Window1.Field1"));
        for (int k = 1; k < static_cast<int>(accordion->categories().size()); ++k)
            QCOMPARE(accordion->header(k)->y() - accordion->header(k - 1)->y(),
                     FunctionsAccordion::kHeaderInterval);
    }

    void editedItemStepWhoseItemIsGoneOpensOnDisplayAMessage_data()
    {
        QTest::addColumn<TKivoAction>("step");
        TKivoAction gone = stepOf(kActionButtonCaption, QStringLiteral("x"));
        targetItem(gone, QStringLiteral("MainWindow"), 0, QStringLiteral("Renamed"));
        QTest::newRow("item renamed") << gone;
        TKivoAction farWindow = stepOf(kActionButtonCaption, QStringLiteral("x"));
        targetItem(farWindow, QStringLiteral("Nowhere"), 44, QStringLiteral("Send"));
        QTest::newRow("window index out of range") << farWindow;
        QTest::newRow("unknown action") << stepOf(4711, QStringLiteral("?"));
        QTest::newRow("script step") << stepOf(kActionScript, QStringLiteral("x"));
    }

    void editedItemStepWhoseItemIsGoneOpensOnDisplayAMessage()
    {
        QFETCH(TKivoAction, step);
        Session session{shopProject(), {}, {}};
        session.state.CurrentItem.Actions.push_back(step);
        TfmFunctions dialog(session.request(0));
        QCOMPARE(dialog.selectedLine(), 0);
        QCOMPARE(dialog.accordion()->openCategory(), 0);
        // "&OK" needs the message, then stores a valid "Display a Message".
        ModalAnswers answers;
        answerValue(answers, QStringLiteral("Hi"));
        dialog.panel()->setButton(1)->click();
        QVERIFY(waitForAnswers(answers));
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        QCOMPARE(stored.ParamsI.value(QStringLiteral("ActionID")), int(kActionDisplayMessage));
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param1")), QStringLiteral("Hi"));
    }

    void damagedDatabaseKeysStoreAValidStep()
    {
        Session session{shopProject(), {}, {}};
        TKivoAction record = stepOf(kActionAddRecord, QStringLiteral("Add New Record To Table"));
        // The pair without "=" is kept as a name with an empty value. The empty entries and the
        // entry with an empty name are dropped, which leaves "no equals sign=||||".
        setText(record, "Param9", QStringLiteral("no equals sign||||||||=orphan||||"));
        setInt(record, "Param2", 99);
        session.state.CurrentItem.Actions.push_back(record);
        TfmFunctions dialog(session.request(0));
        DatabaseStepPanel* database = dialog.panel()->database();
        QVERIFY(database);
        // A database kind of 99 is not accepted. The panel falls back to kDbmsAccess, and that is
        // what gets stored.
        QCOMPARE(database->rows()->dbms(), int(kDbmsAccess));
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param9")),
                 QStringLiteral("no equals sign=||||"));
        QCOMPARE(stored.ParamsI.value(QStringLiteral("Param2")), int(kDbmsAccess));
    }

    // Every database layout through its panel: what the user fills in lands in the keys the
    // built program reads.
    void databasePanelsStoreTheirLayouts_data()
    {
        // Each row gives an action and the "key=value" pairs its stored step must hold. The same
        // field lands in different keys depending on the layout, for example the port in Param11,
        // Param1b, Param11b or Param1.
        QTest::addColumn<int>("actionId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("A add record") << int(kActionAddRecord)
                                      << QStringList{"Param1=shop",
                                                     "Param3=orders",
                                                     "Param2=2",
                                                     "Param13=srv",
                                                     "Param11=5433",
                                                     "Param9=total=MainWindow.Customer||||",
                                                     "Param5=sslmode=disable||||"};
        QTest::newRow("B update record") << int(kActionUpdateRecord)
                                         << QStringList{"Param15b=shop",
                                                        "Param3b=orders",
                                                        "Param11b=id",
                                                        "Param2b=2",
                                                        "Param13b=srv",
                                                        "Param1b=5433",
                                                        "Param9b=total=MainWindow.Customer||||",
                                                        "Param5b=sslmode=disable||||"};
        QTest::newRow("B delete record") << int(kActionDeleteRecord)
                                         << QStringList{"Param15b=shop",
                                                        "Param3b=orders",
                                                        "Param11b=id",
                                                        "Param2b=2",
                                                        "Param13b=srv",
                                                        "Param11=5433",
                                                        "Param5b=sslmode=disable||||"};
        QTest::newRow("C grid") << int(kActionGridSaveToDatabase)
                                << QStringList{"Param1b=shop",
                                               "Param3b=orders",
                                               "Param2b=2",
                                               "Param13b=srv",
                                               "Param11b=5433",
                                               "Param9b=total=MainWindow.Customer||||",
                                               "Param5b=sslmode=disable||||"};
        // Loading a grid also keeps what the database settings held, over the target's window.
        QTest::newRow("C grid load")
            << int(kActionGridLoadFromDatabase)
            << QStringList{"Param1b=shop", "Param9b=total=MainWindow.Customer||||",
                           "Param12=0",    "Param9=",
                           "Param7=",      "Param5=Grid",
                           "Param10=1"};
        QTest::newRow("D sql") << int(kActionExecuteSql)
                               << QStringList{"Param1=shop",
                                              "Param3=orders",
                                              "Param2=2",
                                              "Param13=srv",
                                              "Param11=5433",
                                              "Param9=delete from orders",
                                              "Param5=sslmode=disable||||"};
        QTest::newRow("E text field") << int(kActionTextFieldSaveToDatabase)
                                      << QStringList{"Param15b=shop",
                                                     "Param3b=orders",
                                                     "Param9b=note",
                                                     "Param11b=id",
                                                     "Param1b=MainWindow.Customer",
                                                     "Param2b=2",
                                                     "Param13b=srv",
                                                     "Param1=5433",
                                                     "Param5b=sslmode=disable||||"};
    }

    void databasePanelsStoreTheirLayouts()
    {
        QFETCH(int, actionId);
        QFETCH(QStringList, expected);
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        // The line starts as the action id, then is replaced by the first entry whose action id
        // matches, so item actions are found as well.
        int line = actionId;
        for (const TExecution& entry : dialog.entries())
            if (entry.actionId() == actionId) {
                line = entry.ListBoxIndex;
                break;
            }
        dialog.chooseLine(line);
        DatabaseStepPanel* database = dialog.panel()->database();
        QVERIFY(database);
        database->rows()->setDbms(kDbmsPostgreSql);
        database->rows()->setLocation(QStringLiteral("srv"));
        database->rows()->setPort(QStringLiteral("5433"));
        database->rows()->setDatabase(QStringLiteral("shop"));
        database->rows()->setParameters({{QStringLiteral("sslmode"), QStringLiteral("disable")}});
        database->tableField()->setText(QStringLiteral("orders"));
        // Each layout has only some of these fields. The ones it lacks return null and are
        // skipped.
        if (database->whereField())
            database->whereField()->setText(QStringLiteral("id"));
        if (database->whereValue())
            database->whereValue()->setEditText(QStringLiteral("MainWindow.Customer"));
        if (database->valueField())
            database->valueField()->setText(QStringLiteral("note"));
        if (database->fieldGrid()) {
            database->fieldGrid()->item(0, 0)->setText(QStringLiteral("total"));
            database->fieldGrid()->item(0, 1)->setText(QStringLiteral("MainWindow.Customer"));
        }
        if (database->sqlText())
            database->sqlText()->setPlainText(QStringLiteral("delete from orders"));
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        for (const QString& pair : expected) {
            // Each pair splits at its first "=", and section(..., 1) keeps the rest whole, so
            // values such as "sslmode=disable||||" survive. Integer keys are compared as text.
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            const QString actual = TKivoAction::isIntegerKey(key)
                                       ? QString::number(stored.ParamsI.value(key))
                                       : stored.ParamsS.value(key);
            QVERIFY2(actual == value, qPrintable(key + QStringLiteral(": ") + actual));
        }
    }

    void gridsKeepAnEmptyLastRowAndSkipEmptyNames()
    {
        // The grid always keeps one empty row last: text typed into the last row adds a new row
        // below it.
        PairGrid grid(QStringLiteral("Field Name"), QStringLiteral("Component / Value"));
        QCOMPARE(grid.rowCount(), 1);
        grid.item(0, 0)->setText(QStringLiteral("name"));
        QCOMPARE(grid.rowCount(), 2);
        grid.item(1, 1)->setText(QStringLiteral("value without a name"));
        QCOMPARE(grid.rowCount(), 3);
        grid.item(0, 1)->setText(QStringLiteral("MainWindow.Customer"));
        // The row with a value but no name is left out of pairs().
        QCOMPARE(encodePairList(grid.pairs()), QStringLiteral("name=MainWindow.Customer||||"));

        // Stored pairs fill rows without a name first, then get rows of their own.
        grid.fill({{QStringLiteral("a"), QStringLiteral("1")},
                   {QStringLiteral("b"), QStringLiteral("2")},
                   {QStringLiteral("c"), QStringLiteral("3")}});
        QCOMPARE(encodePairList(grid.pairs()),
                 QStringLiteral("name=MainWindow.Customer||||a=1||||b=2||||c=3||||"));
        // After fill, the last row is still empty and ready for typing.
        QVERIFY(grid.item(grid.rowCount() - 1, 0)->text().isEmpty());
    }

    void referencePickerInsertsAtTheCaret()
    {
        TProject project = shopProject();
        // Customer's caption is set so that the picker's second column shows a value for it.
        project.ArrWindows[0].ArrItems[1].Caption = QStringLiteral("Anna");
        QPlainTextEdit text;
        text.setPlainText(QStringLiteral("first line\nDear ,\nbye"));
        QTextCursor caret = text.textCursor();
        // The caret goes right after "Dear ", so the reference lands between the space and the
        // comma.
        caret.setPosition(QStringLiteral("first line\nDear ").size());
        text.setTextCursor(caret);

        ModalAnswers answers;
        QStringList names;
        answers.then([&names](QWidget* dialog) {
            auto* picker = qobject_cast<FormItemPicker*>(dialog);
            if (!picker) {
                dialog->close();
                return;
            }
            QTreeWidget* list = picker->list();
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                names.append(list->topLevelItem(row)->text(0) + QLatin1Char('=') +
                             list->topLevelItem(row)->text(1));
            list->setCurrentItem(
                list->findItems(QStringLiteral("MainWindow.Customer"), Qt::MatchExactly).value(0));
            picker->buttons()->button(QDialogButtonBox::Ok)->click();
        });
        // insertInto opens the picker modally and, on OK, inserts the chosen reference at the
        // text's caret.
        FormItemPicker::insertInto(project, &text, nullptr);
        QVERIFY(waitForAnswers(answers));
        QCOMPARE(text.toPlainText(),
                 QStringLiteral("first line\nDear [[MainWindow.Customer]],\nbye"));
        // Sorted by name; the grid is not a kind whose value a text takes.
        QCOMPARE(names, (QStringList{QStringLiteral("MainWindow.Agree="),
                                     QStringLiteral("MainWindow.Customer=Anna"),
                                     QStringLiteral("MainWindow.Notes="),
                                     QStringLiteral("MainWindow.Send="),
                                     QStringLiteral("Orders.Extras=")}));
    }

    // A new "Hide a Window" step offers the window its item lies on (a Close button on the
    // second window hides that window), not the main window.
    void hideAWindowOffersTheWindowOfTheItem()
    {
        Session session{shopProject(), {}, {}};
        // Window 1 is Orders, the second window of shopProject.
        session.state.CurrentWindow = 1;
        session.state.CurrentItem.ItemType = kItemButton;
        session.state.CurrentItem.Name = QStringLiteral("Close");
        TfmFunctions dialog(session.request());
        dialog.chooseLine(kActionHideWindow);
        QCOMPARE(dialog.panel()->windowList()->currentText(), QStringLiteral("Orders"));
        QVERIFY(dialog.store());
        QCOMPARE(session.state.CurrentItem.Actions[0].ParamsS.value(QStringLiteral("Param1")),
                 QStringLiteral("Orders"));

        // The timer belongs to no window: the first one is offered, as before.
        Session timer{shopProject(), {}, {}};
        timer.state.CurrentWindow = 1;
        timer.state.CurrentItem.ItemType = kItemTimer;
        TfmFunctions timerDialog(timer.request());
        timerDialog.chooseLine(kActionHideWindow);
        QCOMPARE(timerDialog.panel()->windowList()->currentText(), QStringLiteral("MainWindow"));
    }

    void windowAndComponentChoicesAreStored()
    {
        Session session{shopProject(), {}, {}};
        TfmFunctions dialog(session.request());
        dialog.chooseLine(kActionShowComponent);
        QComboBox* components = dialog.panel()->componentList();
        // No component is chosen at first. Storing with one chosen writes only the item name,
        // without its window or kind label, to Param1.
        QCOMPARE(components->currentIndex(), -1);
        const int agree = components->findText(QStringLiteral("Check Box: MainWindow.Agree"));
        QVERIFY(agree >= 0);
        components->setCurrentIndex(agree);
        QVERIFY(dialog.store());
        const TKivoAction& stored = session.state.CurrentItem.Actions[0];
        QCOMPARE(stored.ParamsS.value(QStringLiteral("Param1")), QStringLiteral("Agree"));

        // Edit mode chooses the stored item again, and the window of "Show a Window".
        TKivoAction show = stepOf(kActionShowWindow, QStringLiteral("Show a Window"));
        setText(show, "Param1", QStringLiteral("Orders"));
        session.state.CurrentItem.Actions.push_back(show);
        // request(0) reopens the stored component step. request(1) opens the Show a Window step
        // appended above.
        TfmFunctions again(session.request(0));
        QCOMPARE(again.panel()->componentList()->currentText(),
                 QStringLiteral("Check Box: MainWindow.Agree"));
        TfmFunctions window(session.request(1));
        QCOMPARE(window.panel()->windowList()->currentText(), QStringLiteral("Orders"));
    }
};

QTEST_MAIN(FunctionsDialogTest)
#include "FunctionsDialogTest.moc"
