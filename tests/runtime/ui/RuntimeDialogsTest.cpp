// The dialogs a running program shows its user, shown for real and answered as a user answers
// them: a message, the box of a step that failed, a script's InputBox and its yes/no question,
// the question of a table's "Delete Selected" button, each with its button, with Escape and with
// the window's close button. Every other runtime test runs with the dialogs turned into lines on
// standard output.

#include "builder/RunTrace.h"
#include "database/DataRequests.h"
#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "database/WizardResult.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include "itemwidgets/ItemWidgetDbGrid.h"

#include "RuntimeTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace kivo {
namespace {

// Upper bound in milliseconds for every QTRY wait below; the waits return as soon as their
// condition holds, so this only matters when something hangs.
constexpr int kWaitMs = 10000;
const QString kWindow = QStringLiteral("MainWindow");
const QString kOut = QStringLiteral("Out");
// Project title; the tests expect message boxes and questions to carry it as their window title,
// while an InputBox carries its own first argument instead.
const QString kTitle = QStringLiteral("Dialog Test");

// How the user answers a dialog.
enum class Answer { Accept, Reject, Escape, CloseButton, TypeBob };

// A stored step fired by a click on the Run button of MainWindow; target names the item it acts
// on, such as Out for the label text steps.
TKivoAction makeStep(int actionId, const QStringList& values = {}, const QString& target = {})
{
    return runtimetest::storedStep(actionId, kEventButtonClick, values, target, kWindow);
}

// Script steps are built by hand: the action and event ids go into ParamsI and the Pascal-like
// source into ParamsS under SourceCode.
TKivoAction scriptStep(const QString& source)
{
    TKivoAction step(QString::fromLatin1(kScriptCaption));
    step.ParamsI.insert(QStringLiteral("ActionID"), int(kActionScript));
    step.ParamsI.insert(QStringLiteral("EventID"), int(kEventButtonClick));
    step.ParamsS.insert(QStringLiteral("SourceCode"), source);
    return step;
}

// A window with the label Out and a button Run whose click runs the steps.
TProject projectRunning(std::vector<TKivoAction> steps)
{
    // The title is set so each test can compare a dialog's title with kTitle.
    TProject project;
    project.Title = kTitle;
    runtimetest::fillRunWindow(project.ArrWindows[0], kWindow, std::move(steps));
    return project;
}

// What the user saw in the dialog they answered.
struct SeenDialog
{
    QString className;
    QString title;
    QString text;
    // Stays NoIcon for an InputBox, since only message boxes fill it.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Button texts with their mnemonic ampersands stripped, so a button shown as "&OK" is recorded
    // as "OK".
    QStringList buttons;
};

// Answers the next modal dialog the program shows, the way a user does.
class DialogAnswerer : public QObject
{
public:
    // Polls every 10 ms for the active modal widget instead of waiting on a signal, because the
    // dialog is created inside the program's click handler and is only reachable once it is up.
    explicit DialogAnswerer(Answer answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }

    // Empty until the first dialog is seen; once set, look ignores any later dialog, so one
    // answerer answers exactly one dialog.
    std::optional<SeenDialog> seen;

private:
    // What the user saw is copied before answering, because answering may close and destroy the
    // dialog.
    void look()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (seen || !dialog || !dialog->isVisible())
            return;
        SeenDialog shown;
        shown.className = QString::fromLatin1(dialog->metaObject()->className());
        shown.title = dialog->windowTitle();
        // A message box gives its text, icon and buttons; an InputBox gives only its label; any
        // other dialog is recorded by class and title alone.
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
            for (QAbstractButton* button : box->buttons())
                shown.buttons.append(button->text().remove(QLatin1Char('&')));
        } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            shown.text = input->labelText();
        }
        // Set before answering so that a tick arriving while the answer is still being processed
        // returns at once instead of answering twice.
        seen = shown;
        answer(dialog);
    }

    void answer(QWidget* dialog)
    {
        switch (m_answer) {
        case Answer::Accept:
            // A box with more than one button, such as a Yes/No question, gets Yes; a
            // single-button message gets that button, e.g. OK.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->buttons().size() > 1 ? box->button(QMessageBox::Yes)->click()
                                          : box->buttons().front()->click();
            else
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            break;
        case Answer::Reject:
            // Only message boxes are answered No; for any other dialog this answer does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->button(QMessageBox::No)->click();
            break;
        case Answer::Escape:
            // Sent to the focused child when there is one, as a real key press would be; the
            // dialog's own Escape handling decides the result.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            break;
        case Answer::CloseButton: {
            // What the window manager sends when its close button is clicked.
            QCloseEvent close;
            // Sent to the dialog's QWindow rather than to the widget, so the close travels the
            // same route as a platform close request.
            QCoreApplication::sendEvent(dialog->windowHandle(), &close);
            break;
        }
        case Answer::TypeBob:
            if (auto* field = dialog->findChild<QLineEdit*>()) {
                // Selecting first makes the typing replace the default "Ann", giving "Bob" rather
                // than "AnnBob"; Return then confirms.
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("Bob"));
                QTest::keyClick(field, Qt::Key_Return);
            }
            break;
        }
    }

    Answer m_answer;
    // Owned by the answerer, so destroying the answerer stops the polling.
    QTimer m_timer;
};

} // namespace

class RuntimeDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aMessageWaitsForItsUser_data();
    void aMessageWaitsForItsUser();
    void aFailedStepIsShownInAWarningBox_data();
    void aFailedStepIsShownInAWarningBox();
    void inputBoxGivesWhatWasTypedOrItsDefault_data();
    void inputBoxGivesWhatWasTypedOrItsDefault();
    void questionTakesEitherAnswer_data();
    void questionTakesEitherAnswer();
    void deleteSelectedDeletesOnlyAfterYes_data();
    void deleteSelectedDeletesOnlyAfterYes();
    void trayBalloonComesFromTheTrayIconWithoutStopping();

private:
    QString contactsFile(const QStringList& names);
    QStringList storedNames(const QString& file) const;
    void runAnswering(const TProject& project, Answer answer, const QString& expectedOut);
    QLabel* out() const
    {
        // Looked up on each call because every test starts a fresh program.
        return qobject_cast<QLabel*>(m_run.program->mainWindow()->items().widget(kOut));
    }
    std::vector<RunTraceEntry> trace() const { return m_run.trace(); }

    // Prepared once for the whole test case and started anew by each test.
    runtimetest::ProgramRun m_run;
    // Replaced by each test that answers a dialog and reset in cleanup.
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void RuntimeDialogsTest::initTestCase()
{
    QVERIFY(m_run.prepare());
    // The point here: the dialogs themselves.
    qunsetenv("KIVO_RUNTIME_NO_DIALOG");
}

void RuntimeDialogsTest::init()
{
    // Each test's trace then holds only the steps of its own run, so the trace sizes checked below
    // start from zero.
    QFile::remove(m_run.tracePath);
}

void RuntimeDialogsTest::cleanup()
{
    // The answerer goes first, so its timer stops before the program and its windows are
    // destroyed.
    m_answerer.reset();
    m_run.program.reset();
}

// Clicks Run and answers the dialog it brings; the steps after the dialog write Out.
void RuntimeDialogsTest::runAnswering(const TProject& project, Answer answer,
                                      const QString& expectedOut)
{
    m_run.start(project);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.program->mainWindow()->isVisible(), kWaitMs);
    // Created before the click, because the click may not return until the dialog it brings is
    // answered, so the answerer must already be polling.
    m_answerer = std::make_unique<DialogAnswerer>(answer);
    QTest::mouseClick(m_run.program->mainWindow()->items().widget(QStringLiteral("Run")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_answerer->seen.has_value(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), expectedOut, kWaitMs);
    // Answering leaves no modal dialog behind and does not close the program's main window.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_run.program->mainWindow()->isVisible());
}

void RuntimeDialogsTest::aMessageWaitsForItsUser_data()
{
    // OK, Escape and the window's close button all have to close a plain message.
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(Answer::Accept);
    QTest::newRow("escape") << int(Answer::Escape);
    QTest::newRow("close button") << int(Answer::CloseButton);
}

void RuntimeDialogsTest::aMessageWaitsForItsUser()
{
    QFETCH(int, answer);
    // The label shows "waiting" while the box is up, "after" only once it is answered.
    TProject project = projectRunning(
        {makeStep(kActionLabelText, {QStringLiteral("waiting")}, kOut),
         makeStep(kActionDisplayMessage, {QStringLiteral("Hello [[MainWindow.Out]]")}),
         makeStep(kActionLabelText, {QStringLiteral("after")}, kOut)});
    runAnswering(project, Answer(answer), QStringLiteral("after"));
    const SeenDialog& box = *m_answerer->seen;
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, kTitle);
    // The [[MainWindow.Out]] placeholder takes the label's text when the message is shown, which
    // the first step has set to "waiting".
    QCOMPARE(box.text, QStringLiteral("Hello waiting"));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    const std::vector<RunTraceEntry> steps = trace();
    // One trace entry per step; the message step counts as Done however it was closed.
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps[1].result, RunTraceEntry::Result::Done);
}

void RuntimeDialogsTest::aFailedStepIsShownInAWarningBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(Answer::Accept);
    QTest::newRow("escape") << int(Answer::Escape);
    QTest::newRow("close button") << int(Answer::CloseButton);
}

void RuntimeDialogsTest::aFailedStepIsShownInAWarningBox()
{
    QFETCH(int, answer);
    // A path inside the run directory that is never created, so the delete step fails.
    const QString missing = m_run.dir.filePath(QStringLiteral("missing.txt"));
    // The failed step ends its event: the step after it does not run, the next click does.
    TProject project =
        projectRunning({makeStep(kActionLabelText, {QStringLiteral("failed")}, kOut),
                        makeStep(kActionDeleteFile, {missing}),
                        makeStep(kActionLabelText, {QStringLiteral("not reached")}, kOut)});
    runAnswering(project, Answer(answer), QStringLiteral("failed"));
    const SeenDialog& box = *m_answerer->seen;
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Built from the delete action's trimmed caption and the missing path, e.g. The file
    // /tmp/x/missing.txt does not exist.
    QCOMPARE(box.text, QStringLiteral("The step \"%1\" could not be done.\n\nThe file %2 does "
                                      "not exist.")
                           .arg(findAction(kActionDeleteFile)->caption.trimmed(), missing));
    // Two entries: the label step and the failed delete; the third step never runs.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(2), kWaitMs);
    // Gives a wrongly continued event time to overwrite the label before checking that it still
    // reads "failed".
    QTest::qWait(50);
    QCOMPARE(out()->text(), QStringLiteral("failed"));
}

void RuntimeDialogsTest::inputBoxGivesWhatWasTypedOrItsDefault_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    // Only typing and confirming changes the result; OK, Escape and the close button all give back
    // the default "Ann".
    QTest::newRow("typed and confirmed") << int(Answer::TypeBob) << QStringLiteral("got Bob");
    QTest::newRow("default confirmed") << int(Answer::Accept) << QStringLiteral("got Ann");
    QTest::newRow("escape gives the default") << int(Answer::Escape) << QStringLiteral("got Ann");
    QTest::newRow("close button gives the default")
        << int(Answer::CloseButton) << QStringLiteral("got Ann");
}

void RuntimeDialogsTest::inputBoxGivesWhatWasTypedOrItsDefault()
{
    QFETCH(int, answer);
    QFETCH(QString, expected);
    TProject project = projectRunning({scriptStep(QStringLiteral(
        "MainWindow.Out.Caption := 'got ' + InputBox('Your Name', 'Who are you?', 'Ann');"))});
    runAnswering(project, Answer(answer), expected);
    const SeenDialog& dialog = *m_answerer->seen;
    QCOMPARE(dialog.className, QStringLiteral("QInputDialog"));
    // The InputBox takes its title from its first argument, not from the project title.
    QCOMPARE(dialog.title, QStringLiteral("Your Name"));
    QCOMPARE(dialog.text, QStringLiteral("Who are you?"));
}

void RuntimeDialogsTest::questionTakesEitherAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yes") << int(Answer::Accept) << QStringLiteral("yes");
    QTest::newRow("no") << int(Answer::Reject) << QStringLiteral("no");
    // Escape and the close button both count as No.
    QTest::newRow("escape is no") << int(Answer::Escape) << QStringLiteral("no");
    QTest::newRow("close button is no") << int(Answer::CloseButton) << QStringLiteral("no");
}

void RuntimeDialogsTest::questionTakesEitherAnswer()
{
    QFETCH(int, answer);
    QFETCH(QString, expected);
    TProject project = projectRunning({scriptStep(QStringLiteral(
        "if MessageDlg('Save the order?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then\n"
        "  MainWindow.Out.Caption := 'yes'\nelse\n  MainWindow.Out.Caption := 'no';"))});
    runAnswering(project, Answer(answer), expected);
    const SeenDialog& box = *m_answerer->seen;
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.text, QStringLiteral("Save the order?"));
    QCOMPARE(box.buttons.size(), 2);
}

// A database file with a contacts table holding the names.
QString RuntimeDialogsTest::contactsFile(const QStringList& names)
{
    // Any file left by an earlier data row is removed, so each row starts with the same three
    // records.
    const QString file = m_run.dir.filePath(QStringLiteral("contacts.mdb"));
    QFile::remove(file);
    if (!createDatabaseFile(file))
        return {};
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // Any failure returns an empty path, which the caller checks; name is the primary key, so
        // a repeated name fails its insert and also returns empty.
        if (!db.open() || !query.exec(QStringLiteral("create table contacts (name text primary "
                                                     "key, phone text, email text)")))
            return {};
        for (const QString& name : names) {
            query.prepare(QStringLiteral("insert into contacts values (?, '555', 'x@y.z')"));
            query.addBindValue(name);
            if (!query.exec())
                return {};
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return file;
}

QStringList RuntimeDialogsTest::storedNames(const QString& file) const
{
    QStringList names;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // A failure is added as an entry, so the comparison with the expected names fails and
        // shows the error text.
        if (!db.open() || !query.exec(QStringLiteral("select name from contacts order by name")))
            names << QStringLiteral("error: ") + query.lastError().text();
        while (query.next())
            names << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return names;
}

void RuntimeDialogsTest::deleteSelectedDeletesOnlyAfterYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("kept");
    const QStringList all{QStringLiteral("Alice Brown"), QStringLiteral("Bob Smith"),
                          QStringLiteral("Carol White")};
    // Only Yes removes Bob Smith; No, Escape and the close button keep all three records.
    QTest::newRow("yes") << int(Answer::Accept)
                         << QStringList{QStringLiteral("Alice Brown"),
                                        QStringLiteral("Carol White")};
    QTest::newRow("no") << int(Answer::Reject) << all;
    QTest::newRow("escape is no") << int(Answer::Escape) << all;
    QTest::newRow("close button is no") << int(Answer::CloseButton) << all;
}

// The windows a table gets, run: View All Records on the main window lists the records, a click
// selects one, and "Delete Selected" asks before the record leaves the database file.
void RuntimeDialogsTest::deleteSelectedDeletesOnlyAfterYes()
{
    QFETCH(int, answer);
    QFETCH(QStringList, kept);
    const QString file = contactsFile({QStringLiteral("Alice Brown"), QStringLiteral("Bob Smith"),
                                       QStringLiteral("Carol White")});
    QVERIFY(!file.isEmpty());
    TProject project;
    project.Title = kTitle;
    TDesignerState state;
    // The project is built through the same generators the designer uses: a Guest user type, then
    // a contacts table over the SQLite file.
    TDataContext context{project, state};
    TUserTypeRequest guest;
    guest.Name = QStringLiteral("Guest");
    CreateUserType(context, guest);
    TTableRequest contacts;
    contacts.Connection.Dbms = kDbmsAccess;
    contacts.Connection.Location = file;
    contacts.Name = QStringLiteral("contacts");
    contacts.FieldRows = {{QStringLiteral("name"), QStringLiteral("String")},
                          {QStringLiteral("phone"), QStringLiteral("String")},
                          {QStringLiteral("email"), QStringLiteral("String")}};
    contacts.PrimaryKey = QStringLiteral("name");
    contacts.Permissions = newTablePermissions(project);
    // The returned index selects the table's entity, whose VAFIndex points at its View All Records
    // window.
    const int table = CreateTable(context, contacts);
    const QString viewAll =
        project.ArrWindows[size_t(project.ArrEntities[size_t(table)].VAFIndex)].Name;

    m_run.start(project);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.program->mainWindow()->isVisible(), kWaitMs);
    // The contacts_vr button on the main window opens the records window.
    QTest::mouseClick(m_run.program->mainWindow()->items().widget(QStringLiteral("contacts_vr")),
                      Qt::LeftButton);
    RuntimeWindow* records = m_run.program->window(viewAll);
    QVERIFY(records);
    QTRY_VERIFY_WITH_TIMEOUT(records->isVisible(), kWaitMs);
    auto* grid = qobject_cast<ItemDbGrid*>(records->items().widget(QStringLiteral("contacts_db")));
    QVERIFY(grid);
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 3, kWaitMs);
    // The columns are titled in words.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Email"));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Bob Smith"));
    // The steps run so far by opening and loading the records window; the delete adds to these.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(2), kWaitMs);

    // The user clicks Bob's row, then Delete Selected, and answers the question.
    const QRect bob = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, bob.center());
    QCOMPARE(grid->selectedRow(), 1);
    m_answerer = std::make_unique<DialogAnswerer>(Answer(answer));
    QTest::mouseClick(records->items().widget(QStringLiteral("contacts_ds")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_answerer->seen.has_value(), kWaitMs);
    const SeenDialog& box = *m_answerer->seen;
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.text, QStringLiteral("Delete the selected Contacts record?"));
    QCOMPARE(box.buttons.size(), 2);

    // The delete step and the grid's new load have run: the file holds what the answer kept.
    QTRY_COMPARE_WITH_TIMEOUT(trace().size(), size_t(4), kWaitMs);
    const std::vector<RunTraceEntry> steps = trace();
    QCOMPARE(steps[2].values.value(0), QStringLiteral("Bob Smith"));
    // The delete step's values carry "not deleted" exactly when the answer was not Yes, yet its
    // result is Done in every row, so declining is not a failure.
    QCOMPARE(steps[2].values.contains(QStringLiteral("not deleted")),
             Answer(answer) != Answer::Accept);
    QCOMPARE(steps[2].result, RunTraceEntry::Result::Done);
    // The database file itself, read back in name order, must hold exactly the kept names.
    QCOMPARE(storedNames(file), kept);
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), int(kept.size()), kWaitMs);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(records->isVisible());
}

void RuntimeDialogsTest::trayBalloonComesFromTheTrayIconWithoutStopping()
{
    m_run.start(projectRunning({makeStep(kActionTrayBalloon, {QStringLiteral("Order saved")}),
                                makeStep(kActionLabelText, {QStringLiteral("after")}, kOut)}));
    QTRY_VERIFY_WITH_TIMEOUT(m_run.program->mainWindow()->isVisible(), kWaitMs);
    // No tray icon exists before the balloon step; the step creates it.
    QVERIFY(!m_run.program->findChild<QSystemTrayIcon*>());
    QTest::mouseClick(m_run.program->mainWindow()->items().widget(QStringLiteral("Run")),
                      Qt::LeftButton);
    // A balloon asks nothing: the steps after it go on at once.
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("after"), kWaitMs);
    QVERIFY(!QApplication::activeModalWidget());
    auto* tray = m_run.program->findChild<QSystemTrayIcon*>();
    QVERIFY(tray);
    QVERIFY(tray->isVisible());
    // The tray icon's tooltip is the project title.
    QCOMPARE(tray->toolTip(), kTitle);
    const std::vector<RunTraceEntry> steps = trace();
    // Both steps ran and the balloon step is Done, with no dialog to answer in between.
    QCOMPARE(steps.size(), size_t(2));
    QCOMPARE(steps[0].result, RunTraceEntry::Result::Done);
}

} // namespace kivo

// QTEST_MAIN creates the QApplication that the widgets and dialogs need.
QTEST_MAIN(kivo::RuntimeDialogsTest)
#include "RuntimeDialogsTest.moc"
