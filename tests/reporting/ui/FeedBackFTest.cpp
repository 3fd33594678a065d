// The feedback page driven like a user would, against a real SMTP server on 127.0.0.1, and the
// Help menu's entries and the pages they open.

#include "reporting/ui/FeedBackF.h"
#include "reporting/ServiceAddresses.h"
#include "reporting/ui/HelpMenu.h"

#include "platform/UserStore.h"

#include "../SmtpTestServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kivo {

namespace {

// Written into the user's store as the support mailbox before every test; the checks below read
// only what reached the server, never the recipient.
constexpr const char* kSupportMailbox = "support@kivo.test";
constexpr const char* kWebBase = "http://help.kivo.test/site/";
// Upper bound for waiting until the send button is enabled again; each row of the send test,
// including the refused login and the closed port, has to end within it.
constexpr int kSendTimeoutMs = 20000;

// One call captured from the page's message shower: the icon, the main text and the detail text,
// in the order the page passes them.
struct ShownMessage
{
    QMessageBox::Icon icon;
    QString text;
    QString detail;
};

// Types like a keyboard would, umlauts included (QTest::keyClicks only takes Latin-1 letters
// it can map to keys).
void typeText(QWidget* widget, const QString& text)
{
    // Each character goes as its own key click with Qt::Key_unknown and the character as the event
    // text, so a line edit inserts it as typed; "ü" arrives as one keystroke.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

// Opens a new UserStore for each write; it writes to the path given to UserStore::setDefaultPath
// in initTestCase, so the values land in the temporary registry.ini.
void setStoreValue(const char* key, const QVariant& value)
{
    UserStore().setValue(QString::fromLatin1(key), value);
}

} // namespace

class FeedBackFTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void send_data();
    void send();
    void anIncompleteFormIsNotSent_data();
    void anIncompleteFormIsNotSent();
    void clearEmptiesEverything();
    void staysCentred_data();
    void staysCentred();
    void tabOrder();
    void helpMenuOrder();
    void helpMenuPages_data();
    void helpMenuPages();
    void aboutCallsBack();

private:
    // Handles to one shown feedback page: the widget it owns and the child controls found by
    // object name, each null if the page has no child of that name.
    struct Page
    {
        // Owns the page; the control pointers below are its children and are destroyed with it.
        std::unique_ptr<FeedBackF> widget;
        QLineEdit* name;
        QLineEdit* email;
        QPlainTextEdit* message;
        QPushButton* send;
        QPushButton* clear;
        // Shared rather than a plain list member: the lambda given to setMessageShower holds its
        // own pointer to the list, and Page is returned by value from makePage, so a reference to
        // a member of that local could dangle.
        std::shared_ptr<QList<ShownMessage>> shown;
    };
    Page makePage();

    QTemporaryDir m_storeFolder;
    std::unique_ptr<mailtest::SmtpTestServer> m_server;
};

// Builds the page at 1280x800 and routes every message it would show into page.shown, so tests
// read what the user was told from that list.
FeedBackFTest::Page FeedBackFTest::makePage()
{
    Page page;
    page.widget = std::make_unique<FeedBackF>();
    page.name = page.widget->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    page.email = page.widget->findChild<QLineEdit*>(QStringLiteral("emailEdit"));
    page.message = page.widget->findChild<QPlainTextEdit*>(QStringLiteral("messageEdit"));
    page.send = page.widget->findChild<QPushButton*>(QStringLiteral("sendButton"));
    page.clear = page.widget->findChild<QPushButton*>(QStringLiteral("clearButton"));
    page.shown = std::make_shared<QList<ShownMessage>>();
    page.widget->setMessageShower(
        [shown = page.shown](QMessageBox::Icon icon, const QString& text, const QString& detail) {
            shown->append({icon, text, detail});
        });
    page.widget->resize(1280, 800);
    page.widget->show();
    return page;
}

void FeedBackFTest::initTestCase()
{
    QVERIFY(m_storeFolder.isValid());
    // Must come before any store access: init and the send test write the mail settings through
    // setStoreValue, and they land in this temporary file.
    UserStore::setDefaultPath(m_storeFolder.filePath(QStringLiteral("registry.ini")));
    // One server for the whole run; init removes its mail file before each test, so mails()
    // returns only what the current test sent.
    m_server = std::make_unique<mailtest::SmtpTestServer>();
    QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
}

void FeedBackFTest::cleanupTestCase()
{
    // Destroying the server closes its stdin and waits for the script to end, killing it only
    // after 5 seconds.
    m_server.reset();
}

// The page reads the mail account from the user's store at every "Send", as it would after
// the user changed it.
void FeedBackFTest::init()
{
    // Drops the previous test's mails; mails() returns an empty list while the file does not
    // exist.
    m_server->forgetMails();
    setStoreValue(ServiceAddresses::kMailHostKey, QStringLiteral("127.0.0.1"));
    // Stored as the int from port(); the "server unreachable" row of the send test overwrites it
    // with the port of a closed socket.
    setStoreValue(ServiceAddresses::kMailPortKey, m_server->port());
    setStoreValue(ServiceAddresses::kSupportMailboxKey, QString::fromLatin1(kSupportMailbox));
    setStoreValue(ServiceAddresses::kMailUserKey,
                  QString::fromUtf8(mailtest::SmtpTestServer::kUser));
    // The same UTF-8 password the server was started with, space and "ä" included, so a delivered
    // mail also shows that such credentials get through; the send test overwrites it per row.
    setStoreValue(ServiceAddresses::kMailPasswordKey,
                  QString::fromUtf8(mailtest::SmtpTestServer::kPassword));
    setStoreValue(ServiceAddresses::kWebBaseKey, QString::fromLatin1(kWebBase));
}

void FeedBackFTest::send_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("delivered");

    QTest::newRow("delivered") << QString::fromUtf8(mailtest::SmtpTestServer::kPassword) << true
                               << true;
    // The server is reachable but refuses the login, so a warning is expected without the "could
    // not be reached" wording.
    QTest::newRow("wrong password") << QStringLiteral("wrong") << true << false;
    // Right password, but the port points at a bound socket that is not listening, so the
    // connection is refused and the warning must name where the host is set.
    QTest::newRow("server unreachable")
        << QString::fromUtf8(mailtest::SmtpTestServer::kPassword) << false << false;
}

void FeedBackFTest::send()
{
    QFETCH(QString, password);
    QFETCH(bool, portOpen);
    QFETCH(bool, delivered);
    // Made in every row so its port stays bound and unused for the whole test; only the
    // unreachable row points the page at it, and connecting to a bound socket without listen is
    // refused at once instead of hanging.
    const mailtest::LocalPort closed(false);
    setStoreValue(ServiceAddresses::kMailPasswordKey, password);
    if (!portOpen)
        setStoreValue(ServiceAddresses::kMailPortKey, closed.port());

    Page page = makePage();
    QSignalSpy finished(page.widget.get(), &FeedBackF::sendFinished);
    // Typed with a trailing space, which must still be there afterwards; the mail's first line is
    // nonetheless expected with exactly one space before the address.
    typeText(page.name, QStringLiteral("Jürgen Müßig "));
    typeText(page.email, QStringLiteral("jm@example.de"));
    const QString message = QStringLiteral("Grüße!\nThe toolbox search is handy.");
    page.message->setPlainText(message);

    QTest::mouseClick(page.send, Qt::LeftButton);
    // The button is already disabled when the click returns, so the send finishes later in the
    // event loop; the polling wait below treats the button being enabled again as the end of the
    // attempt.
    QVERIFY(!page.send->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(page.send->isEnabled(), kSendTimeoutMs);

    // Exactly one sendFinished per click, whose first argument tells whether the mail was
    // delivered.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), delivered);
    // One message per attempt, for success and failure alike.
    QCOMPARE(page.shown->size(), 1);
    const ShownMessage& shown = page.shown->first();
    if (delivered) {
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.text, QStringLiteral("Thank you for your feedback."));
    } else {
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QVERIFY(!shown.detail.trimmed().isEmpty());
        // An unreachable server is said in plain words, with where its address is set.
        QCOMPARE(shown.text.contains(QStringLiteral("could not be reached")), !portOpen);
        QCOMPARE(shown.text.contains(QString::fromLatin1(ServiceAddresses::kMailHostKey)),
                 !portOpen);
    }
    // Whatever happened, what the user typed is still there to send again.
    QCOMPARE(page.name->text(), QStringLiteral("Jürgen Müßig "));
    QCOMPARE(page.email->text(), QStringLiteral("jm@example.de"));
    QCOMPARE(page.message->toPlainText(), message);

    // The server keeps one JSON line per accepted mail, so the failing rows must leave mails()
    // empty.
    const QList<QJsonObject> mails = m_server->mails();
    QCOMPARE(mails.size(), delivered ? 1 : 0);
    if (delivered) {
        // Split on CRLF: the first line joins name and address as "Name <address>", the second is
        // the first line of the message, "Grüße!".
        const QStringList body =
            mails.first()[QLatin1String("body")].toString().split(QStringLiteral("\r\n"));
        QCOMPARE(body.value(0), QStringLiteral("Jürgen Müßig <jm@example.de>"));
        QCOMPARE(body.value(1), QStringLiteral("Grüße!"));
        QCOMPARE(mails.first()[QLatin1String("subject")].toString(),
                 QStringLiteral("Kivo FeedBack"));
    }
}

void FeedBackFTest::anIncompleteFormIsNotSent_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("said");

    // Each row's last column is a fragment the warning has to contain: the blank rows expect the
    // prompt for a missing message, the address rows the one for a malformed address.
    QTest::newRow("empty form") << QString() << QString() << "Please write your message";
    QTest::newRow("only spaces") << QString() << QStringLiteral("  \n ")
                                 << "Please write your message";
    // Each of the three malformed addresses comes with a message, so the address is the only thing
    // that can stop the send.
    QTest::newRow("address without @")
        << QStringLiteral("jm.example.de") << QStringLiteral("Hello") << "does not look like";
    QTest::newRow("address without domain")
        << QStringLiteral("jm@example") << QStringLiteral("Hello") << "does not look like";
    QTest::newRow("address with a space")
        << QStringLiteral("j m@example.de") << QStringLiteral("Hello") << "does not look like";
}

void FeedBackFTest::anIncompleteFormIsNotSent()
{
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, said);
    Page page = makePage();
    QSignalSpy finished(page.widget.get(), &FeedBackF::sendFinished);
    typeText(page.email, email);
    page.message->setPlainText(message);
    QTest::mouseClick(page.send, Qt::LeftButton);

    // Checking the form happens before any send starts, so the button stays enabled and exactly
    // one warning appears.
    QVERIFY(page.send->isEnabled());
    QCOMPARE(page.shown->size(), 1);
    QCOMPARE(page.shown->first().icon, QMessageBox::Warning);
    QVERIFY2(page.shown->first().text.contains(said), qPrintable(page.shown->first().text));
    // Gives a send that started in spite of the warning 100 ms to emit sendFinished or reach the
    // server before both are checked.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_server->mails().isEmpty());
    QCOMPARE(page.message->toPlainText(), message);
}

void FeedBackFTest::clearEmptiesEverything()
{
    Page page = makePage();
    // keyClicks is enough here because the text is plain ASCII.
    QTest::keyClicks(page.name, QStringLiteral("Ada"));
    QTest::keyClicks(page.email, QStringLiteral("ada@example.org"));
    QTest::keyClicks(page.message, QStringLiteral("Hello"));
    QTest::mouseClick(page.clear, Qt::LeftButton);
    QVERIFY(page.name->text().isEmpty());
    QVERIFY(page.email->text().isEmpty());
    QVERIFY(page.message->toPlainText().isEmpty());
    // Clearing shows no message and sends nothing.
    QVERIFY(page.shown->isEmpty());
    QVERIFY(m_server->mails().isEmpty());
}

void FeedBackFTest::staysCentred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("narrow and tall") << QSize(700, 1000);
}

void FeedBackFTest::staysCentred()
{
    QFETCH(QSize, size);
    Page page = makePage();
    page.widget->resize(size);
    // The resize goes through the window system, so the size is polled until it arrives;
    // processEvents then lets the layout place the card.
    QTRY_COMPARE(page.widget->size(), size);
    QApplication::processEvents();
    auto* card = page.widget->findChild<QWidget*>(QStringLiteral("feedbackCard"));
    QVERIFY(card);
    // The card's top-left mapped into page coordinates; at 1280x800 a centred card has its centre
    // within 1 pixel of (640, 400), allowing for integer halves.
    const QRect onPage(card->mapTo(page.widget.get(), QPoint(0, 0)), card->size());
    QVERIFY(QRect(QPoint(0, 0), size).contains(onPage));
    QVERIFY(qAbs(onPage.center().x() - size.width() / 2) <= 1);
    QVERIFY(qAbs(onPage.center().y() - size.height() / 2) <= 1);
}

void FeedBackFTest::tabOrder()
{
    Page page = makePage();
    // Tab moves focus only in an active window; the expected order wraps from the clear button
    // back to the name field.
    page.widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.widget.get()));
    page.name->setFocus();
    const QList<QWidget*> expected = {page.email, page.message, page.send, page.clear, page.name};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void FeedBackFTest::helpMenuOrder()
{
    QMenu menu;
    // The about callback does nothing and the opener reports success; only the entries' texts and
    // separators are read.
    fillHelpMenu(
        menu, [] {}, [](const QUrl&) { return true; });
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{QStringLiteral("Help Contents"), QStringLiteral("Online Help"),
                                   QStringLiteral("Kivo FAQs"), QStringLiteral("-"),
                                   QStringLiteral("Templates"), QStringLiteral("Check for Updates"),
                                   QStringLiteral("-"), QStringLiteral("Kivo Online"),
                                   QStringLiteral("About Kivo")}));
}

void FeedBackFTest::helpMenuPages_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    const QString base = QString::fromLatin1(kWebBase);
    QTest::newRow("contents") << QStringLiteral("Help Contents") << base + QStringLiteral("docs");
    QTest::newRow("online help") << QStringLiteral("Online Help") << base + QStringLiteral("help");
    QTest::newRow("faqs") << QStringLiteral("Kivo FAQs") << base + QStringLiteral("faqs");
    QTest::newRow("templates") << QStringLiteral("Templates") << base + QStringLiteral("programs");
    QTest::newRow("updates") << QStringLiteral("Check for Updates")
                             << base + QStringLiteral("updates");
    QTest::newRow("home") << QStringLiteral("Kivo Online") << base;
}

void FeedBackFTest::helpMenuPages()
{
    QFETCH(QString, entry);
    QFETCH(QString, page);
    QMenu menu;
    QList<QUrl> opened;
    int aboutShown = 0;
    // The about counter shows that the page entries never reach the about callback.
    fillHelpMenu(
        menu, [&aboutShown] { ++aboutShown; },
        [&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
    QAction* action = nullptr;
    // The last action with the matching text is kept; the QVERIFY below fails if none has it.
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == entry)
            action = candidate;
    }
    QVERIFY(action);
    action->trigger();
    // Each page entry opens exactly one URL: the base joined with the page name, without a doubled
    // slash.
    QCOMPARE(opened, QList<QUrl>{QUrl(page)});
    QCOMPARE(aboutShown, 0);
}

void FeedBackFTest::aboutCallsBack()
{
    QMenu menu;
    QList<QUrl> opened;
    int aboutShown = 0;
    fillHelpMenu(
        menu, [&aboutShown] { ++aboutShown; },
        [&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
    // "About Kivo" is the last action, as the order checked in helpMenuOrder shows.
    menu.actions().constLast()->trigger();
    QCOMPARE(aboutShown, 1);
    QVERIFY(opened.isEmpty());
}

} // namespace kivo

QTEST_MAIN(kivo::FeedBackFTest)
#include "FeedBackFTest.moc"
