/*
 * Drives WorkroomView the way a user would, using Qt Test. Each test puts records into a
 * WorkroomCustomFunctions that points at one shared test::ServiceTestServer, then makeView shows
 * the view. makeView wires the view's folder prompt, message and badge callbacks to members the
 * test can inspect. init gives every test a fresh temporary user store, workroom and account, and
 * sets the server back to answering 200. cleanup drops the view before the workroom it was built
 * from. The tests cover list rows, status steps, figures, synchronisation, messages, time limits,
 * install folders, the account dialog and ordering through a window's service.
 */
#include "service/ui/WorkroomView.h"
#include "model/GlobalValuesU.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "service/InstallFile.h"
#include "service/WorkroomCustomFunctions.h"
#include "service/ui/AccountDialog.h"
#include "service/ui/BusyWindow.h"
#include "service/ui/ServiceDoor.h"

#include "../ServiceTestServer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace kivo;

namespace {

// The description is derived from the name. The fixed MaxTime of 4 lets tests see whether a field
// still shows the record's own value.
TCustomFunction function(const QString& guid, const QString& name, int status = 1)
{
    TCustomFunction made;
    made.GUID = guid;
    made.Name = name;
    made.Description = name + QStringLiteral(" does what it says");
    made.Status = status;
    made.MaxTime = 4;
    made.LastUpdate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    return made;
}

// Formats one list entry in the bracketed form the test server serves; for example,
// entry("CF_Name0", "Mailer") gives CF_Name0[[[Mailer]]].
std::string entry(const std::string& key, const std::string& value)
{
    return key + "[[[" + value + "]]]";
}

// The colour a label's text is drawn in.
QColor textColour(const QLabel* label)
{
    // Tests compare this colour against the first step's colour to tell which status steps are
    // lit.
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// Members are held by unique_ptr so that init and cleanup can create and drop them for each test,
// while the server lives for the whole run.
class WorkroomViewTest : public QObject
{
    Q_OBJECT

private:
    // Holds registry.ini for the current test; reset last in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ServiceTestServer> m_server;
    std::unique_ptr<WorkroomCustomFunctions> m_functions;
    std::unique_ptr<WorkroomView> m_view;
    // Texts the view passed to showMessage, in the order they were shown.
    QStringList m_messages;
    // Folder that askFolder returns; it stays empty unless a test sets it.
    QString m_folder;
    // Last count passed to badgeChanged; -1 means the callback was never called.
    int m_badge = -1;

    TCustomFunctionLists& lists() { return m_functions->lists(); }

    // The view as the builder has it: records first, then the view on screen.
    void makeView()
    {
        // The callbacks are installed before the view is shown. Waiting for exposure means later
        // clicks and isVisible checks reach a window that is on screen.
        m_view = std::make_unique<WorkroomView>(*m_functions);
        m_view->askFolder = [this] { return m_folder; };
        m_view->showMessage = [this](const QString& text) { m_messages << text; };
        m_view->badgeChanged = [this](int count) { m_badge = count; };
        m_view->resize(1000, 640);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The click clears the placeholder text and enables Send, as the message tests check.
    void clickMessageBox() { QTest::mouseClick(m_view->messageBox()->viewport(), Qt::LeftButton); }

private Q_SLOTS:
    // Reports are not delivered for the whole run. The single server keeps its request log across
    // tests, so tests compare request counts before and after an action rather than absolute
    // sizes.
    void initTestCase()
    {
        setReportDelivery(false);
        m_server = std::make_unique<test::ServiceTestServer>();
    }

    // Every test gets a new store file, a new workroom and the account key-1 for Ann Smith. The
    // server is set back to 200 because some tests make it refuse posts.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        UserStore::setDefaultPath(m_dir->filePath(QStringLiteral("registry.ini")));
        m_functions = std::make_unique<WorkroomCustomFunctions>();
        m_functions->setEndpoints(m_server->endpoints());
        TCustomFunctionAccount account;
        account.AccountKey = QStringLiteral("key-1");
        account.FirstName = QStringLiteral("Ann");
        account.LastName = QStringLiteral("Smith");
        m_functions->setAccount(account);
        m_server->setPostStatus(200);
        m_messages.clear();
        m_folder.clear();
        m_badge = -1;
    }

    // The view goes before the workroom it shows, and the store path is cleared before its folder
    // is deleted.
    void cleanup()
    {
        m_view.reset();
        m_functions.reset();
        UserStore::setDefaultPath({});
        m_dir.reset();
    }

    // Line breaks of either kind become single spaces, and the result is cut at fifty characters.
    // For three 40-character lines, joining gives 40 + 1 + 40 = 81 characters or more, so the
    // first fifty are line one, a space and nine characters of line two.
    void rowsShowTheFirstFiftyCharactersOnOneLine_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        const QString line40 = QStringLiteral("Reads the orders of the day and sorts th");
        QTest::newRow("short") << QStringLiteral("Sorts mail") << QStringLiteral("Sorts mail");
        QTest::newRow("120 characters over three lines")
            << line40 + QStringLiteral("\r\n") + line40 + QStringLiteral("\r\n") + line40
            << line40 + QLatin1Char(' ') + line40.left(9);
        QTest::newRow("lines ended by line feeds")
            << QStringLiteral("one\ntwo\nthree") << QStringLiteral("one two three");
        QTest::newRow("exactly fifty")
            << QString(50, QLatin1Char('x')) << QString(50, QLatin1Char('x'));
        QTest::newRow("fifty-one")
            << QString(51, QLatin1Char('y')) << QString(50, QLatin1Char('y'));
        QTest::newRow("empty") << QString() << QString();
    }

    // The row shows the shortened text, while the record keeps its full description.
    void rowsShowTheFirstFiftyCharactersOnOneLine()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        TCustomFunction first = function(QStringLiteral("1-1-1-1"), QStringLiteral("Sorter"));
        first.Description = description;
        lists().appendCurrent(first);
        makeView();
        QCOMPARE(m_view->rowCount(), 1);
        QCOMPARE(m_view->rowDescription(0)->text(), shown);
        QCOMPARE(m_view->rowName(0)->text(), QStringLiteral("Sorter"));
        // The record itself keeps every line.
        QCOMPARE(lists().CustomFunctions[0].Description, description);
    }

    // Status n lights the first n + 1 steps and puts the pointer on step n; for example, status 2
    // lights three steps and the pointer sits on step 2.
    void statusStepsLightUpToTheFunctionsStep_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lit");
        QTest::newRow("0 details") << 0 << 1;
        QTest::newRow("1 awaiting developer") << 1 << 2;
        QTest::newRow("2 in development") << 2 << 3;
        QTest::newRow("3 done") << 3 << 4;
    }

    // Step one is lit for every status, so its colour serves as the lit colour. Each later step
    // must match it exactly when its index is below lit, and differ otherwise.
    void statusStepsLightUpToTheFunctionsStep()
    {
        QFETCH(int, status);
        QFETCH(int, lit);
        // A function at another step first, so that the steps must change on selection.
        lists().appendCurrent(function(QStringLiteral("1-1-1-1"), QStringLiteral("A"), 3 - status));
        lists().appendCurrent(function(QStringLiteral("2-2-2-2"), QStringLiteral("B"), status));
        makeView();
        QTest::mouseClick(m_view->row(1), Qt::LeftButton);
        QCOMPARE(m_view->selectedIndex(), 1);
        const QColor litColour = textColour(m_view->stepLabel(0));
        for (int step = 0; step < workroom::kStepCount; ++step) {
            const bool shouldBeLit = step < lit;
            QVERIFY2((textColour(m_view->stepLabel(step)) == litColour) == shouldBeLit,
                     qPrintable(QStringLiteral("step %1").arg(step + 1)));
        }
        QCOMPARE(m_view->pointerStep(), lit - 1);
        QCOMPARE(m_view->detailTab(), WorkroomView::DetailTab::Status);
        // The arrow keys walk the rows and stop at the ends.
        QWidget* list = QApplication::focusWidget();
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(m_view->selectedIndex(), 0);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(m_view->selectedIndex(), 0);
        // Back on row 0, the pointer follows that row's status, 3 - status.
        QCOMPARE(m_view->pointerStep(), std::clamp(3 - status, 0, 3));
    }

    // Elapsed labour time is shown as hh:mm:ss, and a null QTime shows as zeros. Working shows Yes
    // or No, and the spin box holds MaxTime.
    void figuresShowLabourTimeAsHoursMinutesSeconds_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("working");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("half past midnight")
            << QTime(0, 30, 15) << true << QStringLiteral("00:30:15");
        QTest::newRow("afternoon hours") << QTime(13, 5, 9) << false << QStringLiteral("13:05:09");
        QTest::newRow("never set") << QTime() << false << QStringLiteral("00:00:00");
    }

    void figuresShowLabourTimeAsHoursMinutesSeconds()
    {
        QFETCH(QTime, time);
        QFETCH(bool, working);
        QFETCH(QString, elapsed);
        TCustomFunction first = function(QStringLiteral("1-1-1-1"), QStringLiteral("A"), 2);
        first.Time = time;
        first.Working = working;
        first.MaxTime = 12;
        lists().appendCurrent(first);
        makeView();
        QCOMPARE(m_view->elapsedLabel()->text(), elapsed);
        QCOMPARE(m_view->workingLabel()->text(),
                 working ? QStringLiteral("Yes") : QStringLiteral("No"));
        QCOMPARE(m_view->timeLimitField()->value(), 12);
        QVERIFY(!m_view->lastUpdateLabel()->text().isEmpty());
    }

    // With no current functions, the placeholder shows and the details hide. Switching to the past
    // tab with one past function reverses both and changes the heading.
    void anEmptyListSaysSoAndHidesTheDetails()
    {
        makeView();
        QVERIFY(m_view->noFunctionsLabel()->isVisible());
        QVERIFY(!m_view->detailsArea()->isVisible());
        QCOMPARE(m_view->rowCount(), 0);
        lists().appendPast(function(QStringLiteral("9-9-9-9"), QStringLiteral("Old")));
        QTest::mouseClick(m_view->listTab(WorkroomView::ListMode::Past), Qt::LeftButton);
        QCOMPARE(m_view->listMode(), WorkroomView::ListMode::Past);
        QVERIFY(!m_view->noFunctionsLabel()->isVisible());
        QVERIFY(m_view->detailsArea()->isVisible());
        QCOMPARE(m_view->heading()->text(), QStringLiteral("Past Functions:"));
        // A past function's time limit is history.
        QVERIFY(m_view->timeLimitField()->isReadOnly());
    }

    void updateNowBringsTheServicesListAfterTwoSeconds()
    {
        lists().appendCurrent(function(QStringLiteral("1-1-1-1"), QStringLiteral("Mailer")));
        lists().appendCurrent(function(QStringLiteral("2-2-2-2"), QStringLiteral("Zipper")));
        lists().appendCurrent(function(QStringLiteral("3-3-3-3"), QStringLiteral("Printer")));
        makeView();
        QTest::mouseClick(m_view->listTab(WorkroomView::ListMode::Past), Qt::LeftButton);
        // Stamped with the current time, so the stamp differs from any earlier run against the
        // same server.
        m_server->setTimeStamp("stamp-" + std::to_string(QDateTime::currentMSecsSinceEpoch()));
        // CustomFunctions holds the last index, so 2 means three entries. Each field carries its
        // entry's index as a suffix, and message fields carry the function and message index, as
        // in CF_Title2_0. Status 4 is the one the test expects to move Zipper to the past list.
        m_server->setList(
            entry("CustomFunctions", "2") + entry("CF_Status0", "2") + entry("CF_Name0", "Mailer") +
            entry("CF_Description0", "Sends the mail") + entry("CF_Working0", "TRUE") +
            entry("CF_LastUpdate0", "2026-12-12") + entry("CF_Time0", "00:30:15") +
            entry("CF_MaxTime0", "9") + entry("CF_Messages0", "-1") + entry("CF_Status1", "4") +
            entry("CF_Name1", "Zipper") + entry("CF_Messages1", "-1") + entry("CF_Status2", "1") +
            entry("CF_Name2", "Printer") + entry("CF_Messages2", "0") +
            entry("CF_Title2_0", "Dev:") + entry("CF_Message_2_0", "Starting soon") +
            entry("CF_Date_2_0", "2026-12-12"));

        // Update Now switches back to the current list straight away and starts the 2000 ms sync
        // timer. The service's list is applied only when that timer fires.
        QTest::mouseClick(m_view->updateNowButton(), Qt::LeftButton);
        // At once: the current list on screen; the service is asked only later.
        QCOMPARE(m_view->listMode(), WorkroomView::ListMode::Current);
        QCOMPARE(m_view->rowCount(), 3);
        QVERIFY(m_view->syncTimer()->isActive());
        QCOMPARE(m_view->syncTimer()->interval(), 2000);

        // The closed function moved to the past list; the others follow the service.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->rowCount(), 2, 15000);
        QCOMPARE(m_badge, 2);
        QCOMPARE(lists().PastCustomFunctions.size(), size_t(1));
        QCOMPARE(lists().PastCustomFunctions[0].Name, QStringLiteral("Zipper"));
        QCOMPARE(m_view->rowName(0)->text(), QStringLiteral("Mailer"));
        // New messages are marked until the function is looked at.
        QCOMPARE(m_view->rowName(1)->text(), QStringLiteral("*Printer"));
        QCOMPARE(m_view->selectedIndex(), 0);
        // Row 0, Mailer, is selected and shows the service's figures; its status 2 puts the
        // pointer on step 2.
        QCOMPARE(m_view->pointerStep(), 2);
        QCOMPARE(m_view->elapsedLabel()->text(), QStringLiteral("00:30:15"));
        QCOMPARE(m_view->workingLabel()->text(), QStringLiteral("Yes"));
        QCOMPARE(m_view->timeLimitField()->value(), 9);
        // The loading panel hides once the exchange ends; QTRY polls until it does.
        QTRY_VERIFY(!m_view->loadingPanel()->isVisible());
        QTest::mouseClick(m_view->row(1), Qt::LeftButton);
        // Selecting Printer removes the asterisk from its name.
        QCOMPARE(m_view->rowName(1)->text(), QStringLiteral("Printer"));

        // What the synchronisation brought is in the store already, not only after a close.
        const UserStore store;
        // The stored CustomFunctions is the last index, so 1 for the two current functions left.
        QCOMPARE(store.value(QStringLiteral("CustomFunctions")).toString(), QStringLiteral("1"));
        QCOMPARE(store.value(QStringLiteral("CF_Status0")).toString(), QStringLiteral("2"));
    }

    void aServiceThatIsDownChangesNothing()
    {
        // Both endpoints below aim at a closed port, so every request fails. The view must keep
        // the record as it was, hide the loading panel and leave no exchange running.
        lists().appendCurrent(function(QStringLiteral("1-1-1-1"), QStringLiteral("Mailer"), 2));
        ServiceEndpoints nowhere = m_server->endpoints();
        // Nothing listens on port 1 of this machine.
        nowhere.queryBase = QStringLiteral("http://127.0.0.1:1/");
        nowhere.postBase = QStringLiteral("https://127.0.0.1:1/");
        m_functions->setEndpoints(nowhere);
        makeView();
        m_view->synchronise();
        QCoreApplication::processEvents();
        QCOMPARE(m_view->rowCount(), 1);
        QCOMPARE(lists().CustomFunctions[0].Name, QStringLiteral("Mailer"));
        QCOMPARE(lists().CustomFunctions[0].Status, 2);
        QVERIFY(!m_view->loadingPanel()->isVisible());
        QVERIFY(!serviceExchangeRunning());
    }

    void theBuilderKeepsRunningWhileASlowServiceAnswers()
    {
        lists().appendCurrent(function(QStringLiteral("1-1-1-1"), QStringLiteral("Mailer"), 2));
        makeView();
        m_server->setTimeStamp("slow-" + std::to_string(QDateTime::currentMSecsSinceEpoch()));
        m_server->setList(entry("CustomFunctions", "0") + entry("CF_Status0", "3") +
                          entry("CF_Name0", "Mailer") + entry("CF_Messages0", "-1"));
        // The server delays its time-stamp answer by 1.5 s. While synchronise runs, the 50 ms beat
        // must fire at least ten times, so the call keeps the event loop turning, and a BusyWindow
        // must be visible at some tick.
        m_server->setTimeStampDelay(std::chrono::milliseconds(1500));
        // Restores the server's normal answer speed even when a check fails and leaves the test
        // early.
        const auto fast = qScopeGuard([this] { m_server->setTimeStampDelay({}); });
        // The user-interface thread goes on with its own work while the service takes its time,
        // with the busy window in front.
        int ticks = 0;
        bool busyShown = false;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] {
            ++ticks;
            for (QWidget* top : QApplication::topLevelWidgets())
                busyShown |= qobject_cast<BusyWindow*>(top) != nullptr && top->isVisible();
        });
        beat.start(50);
        m_view->synchronise();
        beat.stop();
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(busyShown);
        QTRY_COMPARE(m_view->pointerStep(), 3);
        QVERIFY(!serviceExchangeRunning());
    }

    // The message box starts with a placeholder and Send disabled, and clicking the box clears it.
    // Sending posts the account's title with the function's GUID and shows the message in the
    // list.
    void sendWaitsForTheBoxThenPostsTheSignedMessage()
    {
        lists().appendCurrent(function(QStringLiteral("5-6-7-8"), QStringLiteral("Mailer")));
        makeView();
        QTest::mouseClick(m_view->detailTabButton(WorkroomView::DetailTab::Messages),
                          Qt::LeftButton);
        QVERIFY(m_view->noMessagesLabel()->isVisible());
        QCOMPARE(m_view->messageBox()->toPlainText(),
                 QStringLiteral("Write A Message To The Workroom"));
        QVERIFY(!m_view->sendButton()->isEnabled());

        clickMessageBox();
        QVERIFY(m_view->messageBox()->toPlainText().isEmpty());
        QVERIFY(m_view->sendButton()->isEnabled());
        QTest::keyClicks(m_view->messageBox(), QStringLiteral("Any news?"));
        const size_t postsBefore = m_server->requestsTo("/newmsg.php").size();
        QTest::mouseClick(m_view->sendButton(), Qt::LeftButton);

        const auto posts = m_server->requestsTo("/newmsg.php");
        QCOMPARE(posts.size(), postsBefore + 1);
        const std::string& body = posts.back().body;
        // Either encoding of the space in the title is accepted.
        QVERIFY2(body.find("title=Ann%20Smith%3A") != std::string::npos ||
                     body.find("title=Ann+Smith%3A") != std::string::npos,
                 body.c_str());
        QVERIFY2(body.find("guid=5-6-7-8") != std::string::npos, body.c_str());
        QVERIFY(m_view->messageBox()->toPlainText().isEmpty());
        QVERIFY(!m_view->noMessagesLabel()->isVisible());
        // Sent messages appear as labels named messageText and messageTitle inside the message
        // list.
        const auto texts =
            m_view->messageList()->findChildren<QLabel*>(QStringLiteral("messageText"));
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0]->text(), QStringLiteral("Any news?"));
        QCOMPARE(m_view->messageList()->findChild<QLabel*>(QStringLiteral("messageTitle"))->text(),
                 QStringLiteral("Ann Smith:"));
    }

    // With the server refusing posts, the typed text stays in the box and no exchange is left
    // running.
    void aFailedSendKeepsTheTextToSendAgain()
    {
        lists().appendCurrent(function(QStringLiteral("5-6-7-8"), QStringLiteral("Mailer")));
        makeView();
        m_server->setPostStatus(500);
        m_view->showDetailTab(WorkroomView::DetailTab::Messages);
        clickMessageBox();
        QTest::keyClicks(m_view->messageBox(), QStringLiteral("Hello"));
        QTest::mouseClick(m_view->sendButton(), Qt::LeftButton);
        QCOMPARE(m_view->messageBox()->toPlainText(), QStringLiteral("Hello"));
        // Kept with the function, as a message written; the list on screen is not rebuilt.
        QCOMPARE(lists().CustomFunctions[0].ArrMessages.size(), size_t(1));
        QVERIFY(
            m_view->messageList()->findChildren<QLabel*>(QStringLiteral("messageText")).isEmpty());
        QVERIFY(!serviceExchangeRunning());
    }

    void theTimeLimitChangesOnlyForCurrentFunctions()
    {
        lists().appendCurrent(function(QStringLiteral("1-1-1-1"), QStringLiteral("Now")));
        lists().appendPast(function(QStringLiteral("2-2-2-2"), QStringLiteral("Then")));
        makeView();
        QVERIFY(!m_view->timeLimitField()->isReadOnly());
        // Changing the spin box on a current function writes MaxTime at once and leaves the post
        // pending in the workroom.
        m_view->timeLimitField()->setValue(7);
        QCOMPARE(lists().CustomFunctions[0].MaxTime, 7);
        QVERIFY(m_functions->timeLimitPending());
        // Selecting fills the field without counting as a change.
        m_view->showList(WorkroomView::ListMode::Past);
        QVERIFY(m_view->timeLimitField()->isReadOnly());
        // 4 is the value function() gave the past record, so showing it did not write into the
        // record.
        QCOMPARE(lists().PastCustomFunctions[0].MaxTime, 4);
    }

    // Export asks for a folder through askFolder and reports the <folder>/<GUID>/ it created.
    // Importing that subfolder adds the function to the past list, switches the view there and
    // shows no message on success. The function is exported at status 3, but the pointer is on
    // step 0 after import, so the imported record starts at status 0.
    void exportThenImportAnInstallFolder()
    {
        QTemporaryDir target;
        m_folder = target.path();
        TCustomFunction done =
            function(QStringLiteral("4711-80-99999-0"), QStringLiteral("Zip"), 3);
        done.Description = QStringLiteral("Packs <files>");
        lists().appendCurrent(done);
        makeView();
        QTest::mouseClick(m_view->exportLink(), Qt::LeftButton);
        const QString folder = target.path() + QStringLiteral("/4711-80-99999-0/");
        QCOMPARE(m_messages, QStringList{QStringLiteral("Custom Function saved to ") + folder});
        QVERIFY(QFile::exists(folder + QStringLiteral("install")));

        m_messages.clear();
        m_folder = folder;
        QTest::mouseClick(m_view->importButton(), Qt::LeftButton);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_view->listMode(), WorkroomView::ListMode::Past);
        QCOMPARE(m_view->rowCount(), 1);
        QCOMPARE(m_view->rowName(0)->text(), QStringLiteral("Zip"));
        QCOMPARE(lists().PastCustomFunctions[0].GUID, QStringLiteral("4711-80-99999-0"));
        QCOMPARE(lists().PastCustomFunctions[0].Description, QStringLiteral("Packs <files>"));
        QCOMPARE(m_view->pointerStep(), 0);
    }

    // A folder without an install file must give one message that mentions it. Nothing is added,
    // and the current list stays on screen.
    void importingAFolderWithoutInstallFileSaysSo()
    {
        QTemporaryDir empty;
        m_folder = empty.path();
        makeView();
        QTest::mouseClick(m_view->importButton(), Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(QStringLiteral("install")), qPrintable(m_messages[0]));
        QVERIFY(lists().PastCustomFunctions.empty());
        QCOMPARE(m_view->listMode(), WorkroomView::ListMode::Current);
    }

    void theAccountDialogStoresTrimmedValuesPerUser()
    {
        makeView();
        // The dialog is modal, so its checks run from a zero-delay timer that fires inside the
        // dialog's own event loop.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->keyField()->text(), QStringLiteral("key-1"));
            QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("Ann"));
            dialog->keyField()->setText(QStringLiteral("  new-key \n"));
            dialog->lastNameField()->setText(QStringLiteral("Jones"));
            dialog->accept();
        });
        // The values are trimmed and stored under CustomFunctions/ in the user store, and the
        // account's message title follows the new names.
        QTest::mouseClick(m_view->accountButton(), Qt::LeftButton);
        const UserStore store;
        QCOMPARE(store.value(QStringLiteral("CustomFunctions/AccountKey")).toString(),
                 QStringLiteral("new-key"));
        QCOMPARE(store.value(QStringLiteral("CustomFunctions/FirstName")).toString(),
                 QStringLiteral("Ann"));
        QCOMPARE(store.value(QStringLiteral("CustomFunctions/LastName")).toString(),
                 QStringLiteral("Jones"));
        QCOMPARE(m_functions->account().messageTitle(), QStringLiteral("Ann Jones:"));
    }

    void theFunctionsDialogOrdersThroughTheWindowsService()
    {
        // The service attached to a window is found from any child widget, but not from an
        // unrelated widget.
        QWidget window;
        auto* inner = new QWidget(&window);
        attachCustomFunctionService(
            &window, std::make_unique<BusyCustomFunctionService>(*m_functions, &window));
        CustomFunctionService* service = customFunctionServiceFor(inner);
        QVERIFY(service);
        QWidget elsewhere;
        QVERIFY(!customFunctionServiceFor(&elsewhere));

        TProject project;
        TCustomFunctionOrder order;
        order.Name = QStringLiteral("Mailer");
        order.Description = QStringLiteral("Sends mail");
        order.GUID = QStringLiteral("10-20-30-40");
        const size_t uploadsBefore = m_server->requestsTo("/uploadfile.php").size();
        bool busyShown = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                busyShown |= qobject_cast<BusyWindow*>(top) != nullptr && top->isVisible();
        });
        // The 1 ms probe must catch the busy window while sendOrder runs.
        probe.start(1);
        service->sendOrder(order, project);
        probe.stop();
        QCOMPARE(m_server->requestsTo("/uploadfile.php").size(), uploadsBefore + 1);
        QVERIFY(busyShown);

        // A refused order must throw with the connection message and leave no exchange running.
        m_server->setPostStatus(500);
        try {
            service->sendOrder(order, project);
            QFAIL("a refused order must not pass as sent");
        } catch (const CustomFunctionServiceError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("An internet connection is required to proceed."));
        }
        QVERIFY(!serviceExchangeRunning());
    }

    void anOrderWithoutAccountKeyAsksForItFirst()
    {
        // With an empty account, sendOrder first opens the account dialog. Rejecting the dialog
        // throws kNoAccountKey and posts nothing.
        m_functions->setAccount({});
        BusyCustomFunctionService service(*m_functions, nullptr);
        TProject project;
        TCustomFunctionOrder order;
        order.Name = QStringLiteral("Mailer");
        order.GUID = QStringLiteral("11-22-33-44");
        const size_t ordersBefore = m_server->requestsTo("/newcf.php").size();

        // Cancelled: nothing goes out, and the user reads why.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->reject();
        });
        try {
            service.sendOrder(order, project);
            QFAIL("an order without account key must not pass as sent");
        } catch (const CustomFunctionServiceError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QString::fromLatin1(BusyCustomFunctionService::kNoAccountKey));
        }
        QCOMPARE(m_server->requestsTo("/newcf.php").size(), ordersBefore);

        // Entered: the order goes out with it, and the key is kept for the next time.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->keyField()->setText(QStringLiteral("fresh-key"));
            dialog->accept();
        });
        service.sendOrder(order, project);
        const auto orders = m_server->requestsTo("/newcf.php");
        QCOMPARE(orders.size(), ordersBefore + 1);
        // rfind starting at position 0 can only match at the start, so this checks that the body
        // begins with the new key.
        QVERIFY2(orders.back().body.rfind("key=fresh-key&", 0) == 0, orders.back().body.c_str());
        QCOMPARE(UserStore().value(QStringLiteral("CustomFunctions/AccountKey")).toString(),
                 QStringLiteral("fresh-key"));
    }
};

// QTEST_MAIN creates the QApplication the widget tests need. The moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(WorkroomViewTest)
#include "WorkroomViewTest.moc"
