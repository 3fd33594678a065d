#pragma once

#include "reporting/ServiceAddresses.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kivo {

// What the user typed on the feedback page, as typed.
struct FeedbackInput
{
    QString name;
    QString email;
    QString message;
};

// How long sending may take. The page waits for the answer, so an unreachable or silent
// server must be given up on soon.
struct MailTimeouts
{
    int connectSeconds = 10;
    int totalSeconds = 30;
};

// The outcome of one attempt. On failure, error says what went wrong in words a user can pass
// on to us (the mail server's own answer where there was one); unreachable is set when the
// mail server could not be reached at all (no such host, nothing answering, no answer in
// time), which is about the network or the settings rather than the mail.
struct MailResult
{
    bool ok = false;
    QString error;
    bool unreachable = false;
};

// The feedback mail: built from the page's fields and submitted to the support mailbox through
// the configured mail host (plain SMTP submission with the builder's own mail account).
class FeedbackMail
{
public:
    static constexpr const char* kSubject = "Kivo FeedBack";

    explicit FeedbackMail(FeedbackInput input);

    // Trimmed name + " <" + trimmed e-mail + ">"; " <>" when both are empty.
    QString senderText() const;
    // The envelope sender: the trimmed e-mail, or the empty reverse-path "<>" when none was
    // given (SMTP's way of saying "no address to answer to").
    QByteArray envelopeSender() const;
    // The message box's lines with the sender text as a new first line, each line ended by
    // CR LF.
    QString bodyText() const;
    // The complete RFC 5322 message (headers and body) as it goes over the wire.
    QByteArray message(const QString& recipient, const QDateTime& date) const;

    // What stops the form from being sent, in words for the user; empty when it may go. A
    // message is required; an e-mail address is optional but must look like one when given.
    static QString problemWith(const FeedbackInput& input);
    static bool looksLikeEmailAddress(const QString& text);
    // The local machine, where a test or development mail server may run without TLS.
    static bool isLocalHost(const QString& host);

    // Connects, logs in, submits and disconnects. Never raises. Logging in to any host but
    // the local machine requires STARTTLS, so the account's password never crosses the
    // network in clear text; elsewhere TLS is used when the server offers it.
    MailResult send(const MailSettings& settings, const MailTimeouts& timeouts = {}) const;

private:
    FeedbackInput m_input;
};

} // namespace kivo
