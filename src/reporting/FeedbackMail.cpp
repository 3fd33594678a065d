#include "reporting/FeedbackMail.h"

#include <QRegularExpression>

#include <QStringList>
#include <QUrl>

#include "reporting/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace kivo {

namespace {

// SMTP limits a line to 998 characters; longer ones (or any 8-bit byte) make us send the body
// in Base64 rather than hope every relay keeps it intact.
constexpr qsizetype kMaxLineLength = 998;
constexpr qsizetype kBase64LineLength = 76;
// An encoded word may be at most 75 characters; 45 bytes of UTF-8 give 60 after Base64, which
// leaves room for the "=?UTF-8?B?" frame.
constexpr qsizetype kEncodedWordBytes = 45;
constexpr const char* kCrLf = "\r\n";

// A line feed in a header value would start a header of its own; a single line is all a name
// or an address may be.
QString oneLine(QString text)
{
    for (QChar& character : text) {
        if (character == QLatin1Char('\r') || character == QLatin1Char('\n'))
            character = QLatin1Char(' ');
    }
    return text;
}

// Letters, digits, spaces and a few marks may stand in a header as they are; anything else
// goes into encoded words.
bool isPlainPhrase(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar character) {
        return (character.isLetterOrNumber() && character.unicode() < 128) ||
               character == QLatin1Char(' ') || character == QLatin1Char('-') ||
               character == QLatin1Char('\'') || character == QLatin1Char('_');
    });
}

// A display name as RFC 2047 encoded words, split between characters so that no word carries
// half a UTF-8 sequence.
QByteArray encodedWords(const QString& text)
{
    QByteArray words;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!words.isEmpty())
            words += "\r\n ";
        words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            length = 2;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > kEncodedWordBytes)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return words;
}

QByteArray displayName(const QString& name)
{
    if (name.isEmpty())
        return {};
    return isPlainPhrase(name) ? name.toLatin1() : encodedWords(name);
}

QStringList messageLines(const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A box whose text ends with a line break has no empty line after it.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

bool fitsSevenBit(const QByteArray& body)
{
    qsizetype lineLength = 0;
    for (const char byte : body) {
        if (static_cast<unsigned char>(byte) >= 128 || byte == '\0')
            return false;
        lineLength = byte == '\n' ? 0 : lineLength + 1;
        if (lineLength > kMaxLineLength)
            return false;
    }
    return true;
}

QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
    for (qsizetype start = 0; start < encoded.size(); start += kBase64LineLength)
        lines += encoded.mid(start, kBase64LineLength) + kCrLf;
    return lines;
}

struct UploadSource
{
    QByteArray bytes;
    qsizetype position = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userData)
{
    auto* source = static_cast<UploadSource*>(userData);
    const qsizetype left = source->bytes.size() - source->position;
    const auto length = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::copy_n(source->bytes.constData() + source->position, length, buffer);
    source->position += length;
    return static_cast<size_t>(length);
}

QString errorText(CURLcode code, const char* detail)
{
    const QString general = QString::fromUtf8(curl_easy_strerror(code));
    const QString particular = QString::fromUtf8(detail).trimmed();
    if (particular.isEmpty())
        return general;
    // curl's detail often repeats the general text; say it once.
    if (particular.contains(general, Qt::CaseInsensitive))
        return particular;
    return general + QLatin1String(": ") + particular;
}

MailResult transfer(const MailSettings& settings, const MailTimeouts& timeouts,
                    const QByteArray& envelopeSender, UploadSource& source)
{
    initCurlOnce();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                     &curl_easy_cleanup);
    if (!handle)
        return {false, QStringLiteral("The mail library could not be started.")};
    CURL* curl = handle.get();

    // QUrl puts an IPv6 host in brackets.
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(settings.host);
    url.setPort(settings.port);
    const QByteArray address = url.toEncoded();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray recipient = settings.supportMailbox.trimmed().toUtf8();

    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, recipient.constData()), &curl_slist_free_all);
    if (!recipients)
        return {false, QStringLiteral("The mail library ran out of memory.")};

    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    // A password must never cross the network in clear text: logging in to another machine
    // requires STARTTLS. Without a login, or on this machine, TLS is taken when offered.
    const bool loggingIn = !user.isEmpty();
    const bool requireTls = loggingIn && !FeedbackMail::isLocalHost(settings.host);
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Without an account there is nothing to log in with; a server that insists says so and
    // its answer becomes the error the user sees.
    if (loggingIn) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeSender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.bytes.size()));
    // No signals for the timeouts: sending may run on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeouts.totalSeconds));

    // curl_easy_perform ends with QUIT and closes the connection whatever happened before.
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return {true, {}, false};
    const bool unreachable = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_OPERATION_TIMEDOUT;
    return {false, errorText(code, detail), unreachable};
}

} // namespace

FeedbackMail::FeedbackMail(FeedbackInput input) : m_input(std::move(input)) {}

bool FeedbackMail::looksLikeEmailAddress(const QString& text)
{
    // One "@" with something before it and a dotted domain after it, and no spaces: enough to
    // catch typing slips without refusing unusual but valid addresses.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QString FeedbackMail::problemWith(const FeedbackInput& input)
{
    if (input.message.trimmed().isEmpty())
        return QStringLiteral("Please write your message before sending.");
    const QString email = input.email.trimmed();
    if (!email.isEmpty() && !looksLikeEmailAddress(email))
        return QStringLiteral("\"%1\" does not look like an e-mail address. Please correct it, "
                              "or leave the field empty to send without one.")
            .arg(email);
    return {};
}

bool FeedbackMail::isLocalHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost") || name == QLatin1String("::1"))
        return true;
    // The whole 127.0.0.0/8 block is this machine.
    static const QRegularExpression loopback(
        QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return loopback.match(name).hasMatch();
}

QString FeedbackMail::senderText() const
{
    return m_input.name.trimmed() + QLatin1String(" <") + m_input.email.trimmed() +
           QLatin1Char('>');
}

QByteArray FeedbackMail::envelopeSender() const
{
    const QString email = oneLine(m_input.email.trimmed());
    return email.isEmpty() ? QByteArray("<>") : email.toUtf8();
}

QString FeedbackMail::bodyText() const
{
    QString body = senderText() + QLatin1String(kCrLf);
    for (const QString& line : messageLines(m_input.message))
        body += line + QLatin1String(kCrLf);
    return body;
}

QByteArray FeedbackMail::message(const QString& recipient, const QDateTime& date) const
{
    const QByteArray name = displayName(oneLine(m_input.name.trimmed()));
    const QByteArray email = oneLine(m_input.email.trimmed()).toUtf8();
    const QByteArray body = bodyText().toUtf8();
    const bool sevenBit = fitsSevenBit(body);

    QByteArray text;
    text += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrLf;
    text += "From: " + (name.isEmpty() ? QByteArray() : name + ' ') + '<' + email + '>' + kCrLf;
    text += "To: <" + oneLine(recipient.trimmed()).toUtf8() + '>' + kCrLf;
    text += QByteArray("Subject: ") + kSubject + kCrLf;
    text += QByteArray("MIME-Version: 1.0") + kCrLf;
    text += QByteArray("Content-Type: text/plain; charset=UTF-8") + kCrLf;
    text += QByteArray("Content-Transfer-Encoding: ") + (sevenBit ? "7bit" : "base64") + kCrLf;
    text += kCrLf;
    text += sevenBit ? body : base64Lines(body);
    return text;
}

MailResult FeedbackMail::send(const MailSettings& settings, const MailTimeouts& timeouts) const
{
    try {
        UploadSource source{message(settings.supportMailbox, QDateTime::currentDateTime()), 0};
        return transfer(settings, timeouts, envelopeSender(), source);
    } catch (const std::exception& error) {
        return {false, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {false, QStringLiteral("Unexpected failure while sending the mail.")};
    }
}

} // namespace kivo
