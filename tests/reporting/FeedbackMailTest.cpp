// The feedback mail against a real SMTP server on 127.0.0.1: what arrives in the envelope,
// what a mail reader shows, and how failures come back.

#include "reporting/FeedbackMail.h"

#include "../support/CaseNames.h"
#include "SmtpTestServer.h"

#include <QJsonArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace kivo {

namespace {

using mailtest::LocalPort;
using mailtest::SmtpTestServer;
using Clock = std::chrono::steady_clock;

// The one recipient every delivery must name, both in RCPT TO and in the To header.
constexpr const char* kSupportMailbox = "support@kivo.test";

// A reader's view of the body: its lines without their line ends.
QStringList bodyLines(const QString& body)
{
    // Splitting on LF and then chopping a trailing CR accepts either line end; e.g. "a\r\nb\r\n"
    // splits into "a\r", "b\r", "" and ends as "a", "b" once the last empty entry is dropped.
    QStringList lines = body.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only the single empty entry after a final line end is removed, so blank lines inside the
    // body stay, as the CR LF case expects.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A non-array value gives an empty list, and a non-string entry becomes an empty string.
QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& entry : value.toArray())
        list.append(entry.toString());
    return list;
}

class FeedbackMailTest : public ::testing::Test
{
protected:
    // One server serves the whole suite; SetUp clears its mailbox so each test sees only its own
    // mail.
    static void SetUpTestSuite() { s_server = std::make_unique<SmtpTestServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        // A server that failed to start stops each test here with its error, instead of every send
        // failing for an unclear reason.
        ASSERT_TRUE(s_server->error().isEmpty()) << s_server->error().toStdString();
        s_server->forgetMails();
    }

    // Settings for the loopback test server; the password defaults to the one the server accepts,
    // and the wrong-password case passes another.
    static MailSettings settings(int port, const char* password = SmtpTestServer::kPassword)
    {
        MailSettings mail;
        mail.host = QStringLiteral("127.0.0.1");
        mail.port = port;
        mail.supportMailbox = QString::fromLatin1(kSupportMailbox);
        mail.user = QString::fromUtf8(SmtpTestServer::kUser);
        mail.password = QString::fromUtf8(password);
        return mail;
    }

    static std::unique_ptr<SmtpTestServer> s_server;
};

std::unique_ptr<SmtpTestServer> FeedbackMailTest::s_server;

// One delivery scenario: the user's input and what the server must record for it.
struct DeliveryCase
{
    const char* label;
    FeedbackInput input;
    // What the envelope and a mail reader show.
    QString envelopeSender;
    QString fromName;
    QString fromAddress;
    QStringList body;
};

// Lets gtest name the case by its label in messages instead of dumping its bytes.
void PrintTo(const DeliveryCase& delivery, std::ostream* out)
{
    *out << delivery.label;
}

// 1200 characters in one line, more than SMTP's 1000-octet line limit; the delivery case expects
// it to arrive unbroken.
const QString kLongLine(1200, QLatin1Char('x'));

class FeedbackDeliveryTest : public FeedbackMailTest,
                             public ::testing::WithParamInterface<DeliveryCase>
{};

TEST_P(FeedbackDeliveryTest, ArrivesAsTheUserWroteIt)
{
    const DeliveryCase& delivery = GetParam();
    const FeedbackMail mail(delivery.input);
    // The server's record is read as soon as send returns, so the test relies on send finishing
    // the whole exchange first.
    const MailResult result = mail.send(settings(s_server->port()));
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QList<QJsonObject> mails = s_server->mails();
    // Exactly one mail shows send neither repeated nor split the message.
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject& received = mails.first();
    const auto field = [&received](const char* name) {
        return received[QLatin1String(name)].toString().toStdString();
    };
    // login shows the client authenticated as the test user; mail_from is the SMTP envelope
    // sender, checked apart from the From header fields below.
    EXPECT_EQ(field("login"), SmtpTestServer::kUser);
    EXPECT_EQ(field("mail_from"), delivery.envelopeSender.toStdString());
    EXPECT_EQ(toStringList(received[QLatin1String("rcpt_tos")]),
              QStringList{QString::fromLatin1(kSupportMailbox)});
    EXPECT_EQ(field("to"), kSupportMailbox);
    EXPECT_EQ(field("subject"), "Kivo FeedBack");
    EXPECT_EQ(field("from_name"), delivery.fromName.toStdString());
    EXPECT_EQ(field("from_address"), delivery.fromAddress.toStdString());
    EXPECT_EQ(field("mime_version"), "1.0");
    EXPECT_EQ(field("content_type"), "text/plain");
    EXPECT_EQ(field("charset"), "utf-8");
    // Compared as joined strings so a mismatch prints both whole bodies at once.
    const QStringList lines = bodyLines(received[QLatin1String("body")].toString());
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
              delivery.body.join(QLatin1Char('\n')).toStdString());
    // The first line is the sender text exactly as the mail is addressed from.
    EXPECT_EQ(lines.value(0).toStdString(), mail.senderText().toStdString());
}

// The cases cover trimmed name and address, non-ASCII text with CR LF and a blank line, empty
// input (envelope sender "<>" and a first body line of " <>"), quotes and a comma in the name,
// lines of only dots, and an overlong line.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackDeliveryTest,
    ::testing::Values(
        DeliveryCase{"plain",
                     {QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.org"),
                      QStringLiteral("The toolbox is great.\nPlease add a chart item.")},
                     QStringLiteral("ada@example.org"),
                     QStringLiteral("Ada Lovelace"),
                     QStringLiteral("ada@example.org"),
                     {QStringLiteral("Ada Lovelace <ada@example.org>"),
                      QStringLiteral("The toolbox is great."),
                      QStringLiteral("Please add a chart item.")}},
        DeliveryCase{"umlauts, trimmed, CR LF and blank lines kept",
                     {QStringLiteral("  Jürgen Müßig "), QStringLiteral(" jm@example.de\t"),
                      QStringLiteral("Grüße aus Köln\r\n\r\nPreis: 5 €\r\n")},
                     QStringLiteral("jm@example.de"),
                     QStringLiteral("Jürgen Müßig"),
                     QStringLiteral("jm@example.de"),
                     {QStringLiteral("Jürgen Müßig <jm@example.de>"),
                      QStringLiteral("Grüße aus Köln"), QString(), QStringLiteral("Preis: 5 €")}},
        DeliveryCase{"both fields empty",
                     {QString(), QString(), QString()},
                     QStringLiteral("<>"),
                     QString(),
                     QStringLiteral("<>"),
                     {QStringLiteral(" <>")}},
        // Plain ASCII goes as it is, so the dot lines need SMTP's dot stuffing to survive.
        DeliveryCase{"name with quotes and comma, dot lines",
                     {QStringLiteral("O'Brien, \"Pat\""), QStringLiteral("pat@example.ie"),
                      QStringLiteral(".\n..\nend")},
                     QStringLiteral("pat@example.ie"),
                     QStringLiteral("O'Brien, \"Pat\""),
                     QStringLiteral("pat@example.ie"),
                     {QStringLiteral("O'Brien, \"Pat\" <pat@example.ie>"), QStringLiteral("."),
                      QStringLiteral(".."), QStringLiteral("end")}},
        DeliveryCase{"a line longer than SMTP allows",
                     {QStringLiteral("Ada"), QStringLiteral("ada@example.org"), kLongLine},
                     QStringLiteral("ada@example.org"),
                     QStringLiteral("Ada"),
                     QStringLiteral("ada@example.org"),
                     {QStringLiteral("Ada <ada@example.org>"), kLongLine}}),
    [](const testing::TestParamInfo<DeliveryCase>& info) {
        // caseName turns the free-text label into a name gtest accepts for the parameterised test.
        return testsupport::caseName(info.param.label);
    });

struct FailureCase
{
    const char* label;
    // The peer the send is aimed at: the real server with a wrong password, a port nothing listens
    // on, or a port that takes the connection but never speaks.
    enum Peer { WrongPassword, NothingListening, SilentServer } peer;
    // Passed to send; the empty braces of the first two cases leave MailTimeouts at its defaults.
    MailTimeouts timeouts;
    // Upper bound on how long the failed send may take before the test counts it as having waited
    // too long.
    std::chrono::milliseconds within;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.label;
}

class FeedbackFailureTest : public FeedbackMailTest,
                            public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(FeedbackFailureTest, FailsWithAReasonAndSendsNothing)
{
    const FailureCase& failure = GetParam();
    // Both ports are set up for every case; by their use below, false gives a port with no
    // listener and true one that accepts connections silently.
    const LocalPort closed(false);
    const LocalPort silent(true);
    MailSettings mail = settings(s_server->port());
    switch (failure.peer) {
    case FailureCase::WrongPassword:
        // Rebuilding the whole settings keeps every other field as in the good case, so only the
        // password differs.
        mail = settings(s_server->port(), "not the password");
        break;
    case FailureCase::NothingListening:
        mail.port = closed.port();
        break;
    case FailureCase::SilentServer:
        mail.port = silent.port();
        break;
    }

    const FeedbackMail feedback(
        {QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Hello")});
    // The clock covers only send, so the limit measures how soon the failure came back.
    const auto start = Clock::now();
    const MailResult result = feedback.send(mail, failure.timeouts);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.trimmed().isEmpty());
    // A refused password is the server's answer; no answer at all is an unreachable server.
    EXPECT_EQ(result.unreachable, failure.peer != FailureCase::WrongPassword);
    // The reason is printed on failure to show what send was waiting for.
    EXPECT_LT(took.count(), failure.within.count()) << result.error.toStdString();
    // The suite's server must hold no mail in any failure case, even after a refused login.
    EXPECT_TRUE(s_server->mails().isEmpty());
}

// A refused connection on loopback comes back at once, so it gets 2 seconds; the wrong-password
// case is allowed 5 for the full SMTP exchange.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackFailureTest,
    ::testing::Values(
        FailureCase{"wrong password", FailureCase::WrongPassword, {}, std::chrono::seconds(5)},
        FailureCase{
            "nothing listening", FailureCase::NothingListening, {}, std::chrono::seconds(2)},
        // A server that takes the connection and never greets is given up on at the total
        // limit, not waited for.
        FailureCase{
            "silent server", FailureCase::SilentServer, {1, 2}, std::chrono::milliseconds(3500)}),
    [](const testing::TestParamInfo<FailureCase>& info) {
        return testsupport::caseName(info.param.label);
    });

TEST(FeedbackForm, AskForAMessageAndAPlausibleAddress)
{
    // Each case pairs input with whether problemWith finds nothing wrong: the message needs
    // non-whitespace text, and the address may be empty or one word with a single @ and a domain
    // holding a dot but not ending in one, with surrounding spaces allowed.
    const struct
    {
        FeedbackInput input;
        bool accepted;
    } cases[] = {
        {{QString(), QString(), QStringLiteral("Hello")}, true},
        {{QStringLiteral("Ada"), QStringLiteral(" ada@example.org "), QStringLiteral("Hi")}, true},
        {{QString(), QStringLiteral("a.b+c@mail.example.co.uk"), QStringLiteral("Hi")}, true},
        {{QString(), QString(), QString()}, false},
        {{QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral(" \n\t")},
         false},
        {{QString(), QStringLiteral("ada"), QStringLiteral("Hi")}, false},
        {{QString(), QStringLiteral("ada@example"), QStringLiteral("Hi")}, false},
        {{QString(), QStringLiteral("ada@@example.org"), QStringLiteral("Hi")}, false},
        {{QString(), QStringLiteral("a da@example.org"), QStringLiteral("Hi")}, false},
        {{QString(), QStringLiteral("ada@example."), QStringLiteral("Hi")}, false},
    };
    // The address and message are printed so a failure shows which input was judged wrongly.
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackMail::problemWith(c.input).isEmpty(), c.accepted)
            << c.input.email.toStdString() << " / " << c.input.message.toStdString();
}

TEST(FeedbackForm, OnlyTheLocalMachineMayTakeALoginWithoutTls)
{
    // Any 127.x.y.z address, localhost in any letter case, and ::1 with or without brackets count
    // as local.
    for (const char* local : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1", "[::1]"})
        EXPECT_TRUE(FeedbackMail::isLocalHost(QString::fromLatin1(local))) << local;
    for (const char* remote :
         {"mail.example.org", "10.0.0.1", "128.0.0.1", "localhost.example.org", "127.0.0.1.evil"})
        EXPECT_FALSE(FeedbackMail::isLocalHost(QString::fromLatin1(remote))) << remote;
}

} // namespace
} // namespace kivo
