#include "engine/NetworkTransfers.h"

#include "engine/StepError.h"
#include "reporting/CurlGlobal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

namespace kivo {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr const char* kDownloadProtocols = "http,https,ftp,ftps";
constexpr const char* kUserAgent = "KivoProgram/" KIVO_VERSION;

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// What the callbacks of one transfer share.
struct Transfer
{
    const TransferLimits* limits = nullptr;
    qint64 received = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
    QByteArray* memory = nullptr;
    QSaveFile* file = nullptr;
    QFile* upload = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    bool stopRequested() const
    {
        return limits->stop && limits->stop->load(std::memory_order_relaxed);
    }
};

// A write may take only part of the bytes; the next one then says why the rest cannot go.
bool writeWhole(QFileDevice& file, const char* data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const qint64 piece = file.write(data + written, size - written);
        if (piece <= 0)
            return false;
        written += piece;
    }
    return true;
}

size_t receive(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t total = size * count; // curl keeps it within its buffer size
    const auto bytes = static_cast<qint64>(total);
    transfer->received += bytes;
    if (transfer->received > transfer->limits->maxBytes) {
        transfer->tooLarge = true;
        return 0; // anything but the full count ends the transfer
    }
    if (transfer->memory) {
        transfer->memory->append(data, bytes);
    } else if (transfer->file && !writeWhole(*transfer->file, data, bytes)) {
        transfer->sinkFailed = true;
        return 0;
    }
    return static_cast<size_t>(bytes);
}

size_t sendFromFile(char* buffer, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t room = size * count;
    const qint64 read = transfer->upload->read(buffer, static_cast<qint64>(room));
    if (read < 0) {
        transfer->sinkFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(read);
}

int progress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(userData)->stopRequested() ? 1 : 0;
}

CurlHandle newHandle()
{
    initCurlOnce();
    CurlHandle handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        throw StepError(QStringLiteral("The internet connection could not be prepared."));
    return handle;
}

void setCommonOptions(CURL* curl, Transfer& transfer)
{
    const TransferLimits& limits = *transfer.limits;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText);
    // Timeouts must not use signals: steps run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

// A size limit in words: whole kilobytes or megabytes, rounded up.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * kKilo;
    if (bytes < kMega)
        return QStringLiteral("%1 KB").arg((bytes + kKilo - 1) / kKilo);
    return QStringLiteral("%1 MB").arg((bytes + kMega - 1) / kMega);
}

// The reason a transfer failed, in words for the program's user.
QString failureReason(CURL* curl, CURLcode code, const Transfer& transfer)
{
    if (transfer.stopRequested())
        return QStringLiteral("The program is closing.");
    // A full disk or a vanished folder: say so rather than what curl makes of it.
    if (transfer.sinkFailed && transfer.file)
        return QStringLiteral("The file %1 cannot be written: %2.")
            .arg(QDir::toNativeSeparators(transfer.file->fileName()),
                 transfer.file->error() != QFileDevice::NoError
                     ? transfer.file->errorString()
                     : QStringLiteral("only part of it fits on the disk"));
    if (transfer.sinkFailed && transfer.upload)
        return QStringLiteral("The file cannot be read: %1.").arg(transfer.upload->errorString());
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return QStringLiteral("The file is larger than %1.")
            .arg(sizeText(transfer.limits->maxBytes));
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return QStringLiteral("The server answered with the error %1.").arg(status);
    }
    if (code == CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("The server did not answer in time.");
    QString detail = QString::fromUtf8(transfer.errorText).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    return detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.');
}

void perform(CURL* curl, const Transfer& transfer, const QString& what)
{
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK || transfer.sinkFailed)
        throw StepError(what + QLatin1Char(' ') + failureReason(curl, code, transfer));
}

void setDownloadOptions(CURL* curl, const QByteArray& address, Transfer& transfer)
{
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kDownloadProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kDownloadProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // An error page is not the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    // Refused before a byte arrives when the server announces the size.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(transfer.limits->maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

QByteArray checkedAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        throw StepError(QStringLiteral("No internet address was given."));
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!url.isValid() || url.host().isEmpty())
        throw StepError(QStringLiteral("\"%1\" is not an internet address.").arg(trimmed));
    return url.toEncoded();
}

QString downloadingWhat(const QString& address)
{
    return QStringLiteral("Downloading %1 failed:").arg(addressForDisplay(address.trimmed()));
}

// Header texts: no line breaks (they would start new headers), and words outside ASCII
// encoded as a mail reader expects.
QByteArray headerText(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray utf8 = line.toUtf8();
    bool ascii = true;
    for (const char byte : utf8)
        ascii = ascii && static_cast<unsigned char>(byte) < 128;
    if (ascii)
        return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

// An address header: display names outside ASCII are encoded, the addresses stay readable.
QByteArray addressHeader(const QString& text)
{
    QString list = text;
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    QByteArrayList entries;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        if (open <= 0) {
            entries.append(headerText(entry));
            continue;
        }
        QString name = entry.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
            name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        entries.append(headerText(name) + ' ' + headerText(entry.mid(open)));
    }
    return entries.join(", ");
}

QStringList addressList(const QString& text)
{
    QString list = text;
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList addresses;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString address = part.trimmed();
        // "Name <address>" gives its address for the envelope.
        const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = address.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open)
            address = address.mid(open + 1, close - open - 1).trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QString withoutScheme(QString host, const char* scheme, bool* hadScheme = nullptr)
{
    host = host.trimmed();
    const QString prefix = QString::fromLatin1(scheme) + QStringLiteral("://");
    const bool has = host.startsWith(prefix, Qt::CaseInsensitive);
    if (has)
        host = host.mid(prefix.size());
    if (hadScheme)
        *hadScheme = has;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QByteArray encodedPath(const QString& directory, const QString& fileName)
{
    QByteArray path = "/";
    QString folders = directory;
    folders.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& level : folders.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QUrl::toPercentEncoding(level) + '/';
    return path + QUrl::toPercentEncoding(fileName);
}

} // namespace

QString addressForDisplay(const QString& address)
{
    QUrl url(address);
    if (!url.isValid() || url.password().isEmpty())
        return address;
    url.setPassword({});
    return url.toString();
}

QByteArray fetchInternetFile(const QString& address, const TransferLimits& limits)
{
    const QByteArray encoded = checkedAddress(address);
    const CurlHandle handle = newHandle();
    QByteArray content;
    Transfer transfer;
    transfer.limits = &limits;
    transfer.memory = &content;
    setCommonOptions(handle.get(), transfer);
    setDownloadOptions(handle.get(), encoded, transfer);
    perform(handle.get(), transfer, downloadingWhat(address));
    return content;
}

void downloadInternetFile(const QString& address, const QString& destination,
                          const TransferLimits& limits)
{
    const QByteArray encoded = checkedAddress(address);
    const QFileInfo target(destination);
    if (!target.absoluteDir().exists())
        throw StepError(QStringLiteral("The folder %1 does not exist.")
                            .arg(QDir::toNativeSeparators(target.absolutePath())));
    if (target.isDir())
        throw StepError(QStringLiteral("%1 is a folder, not a file.").arg(destination));
    QSaveFile file(destination);
    // Unbuffered: curl hands over pieces of 16 KB, and a failed write then says why (a full
    // disk) instead of "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw StepError(QStringLiteral("The file %1 cannot be written: %2.")
                            .arg(destination, file.errorString()));
    const CurlHandle handle = newHandle();
    Transfer transfer;
    transfer.limits = &limits;
    transfer.file = &file;
    setCommonOptions(handle.get(), transfer);
    setDownloadOptions(handle.get(), encoded, transfer);
    try {
        perform(handle.get(), transfer, downloadingWhat(address));
    } catch (const StepError&) {
        file.cancelWriting();
        throw;
    }
    // Flushed first: commit() misses a failure of its own last write (a full disk).
    if (!file.flush() || !file.commit())
        throw StepError(QStringLiteral("The file %1 cannot be written: %2.")
                            .arg(destination, file.errorString()));
}

void uploadToFtp(const FtpUpload& upload, const TransferLimits& limits)
{
    bool secure = false;
    QString host = withoutScheme(upload.host, "ftps", &secure);
    if (!secure)
        host = withoutScheme(host, "ftp");
    if (host.isEmpty())
        throw StepError(QStringLiteral("No FTP server was given."));
    if (upload.fileName.trimmed().isEmpty())
        throw StepError(QStringLiteral("No destination file name was given."));
    QFile file(upload.localFile);
    if (!QFileInfo(upload.localFile).isFile() || !file.open(QIODevice::ReadOnly))
        throw StepError(QStringLiteral("The file %1 cannot be read.").arg(upload.localFile));

    const QByteArray address = (secure ? QByteArray("ftps://") : QByteArray("ftp://")) +
                               host.toUtf8() + encodedPath(upload.directory, upload.fileName);
    const CurlHandle handle = newHandle();
    CURL* curl = handle.get();
    Transfer transfer;
    transfer.limits = &limits;
    transfer.upload = &file;
    setCommonOptions(curl, transfer);
    const QByteArray user = upload.user.toUtf8();
    const QByteArray password = upload.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &sendFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    perform(curl, transfer, QStringLiteral("Uploading to %1 failed:").arg(host));
}

void sendMail(const MailMessage& message, const SmtpServer& server, const TransferLimits& limits)
{
    const QString host = withoutScheme(withoutScheme(server.host, "smtps"), "smtp");
    if (host.isEmpty())
        throw StepError(QStringLiteral("No SMTP server was given."));
    if (server.port <= 0 || server.port > 65535)
        throw StepError(QStringLiteral("%1 is not an SMTP port.").arg(server.port));
    const QStringList recipients = addressList(message.to);
    if (recipients.isEmpty())
        throw StepError(QStringLiteral("No recipient's email address was given."));
    const QStringList senders = addressList(message.from);
    if (senders.isEmpty())
        throw StepError(QStringLiteral("No sender's email address was given."));
    for (const QString& attachment : message.attachments) {
        if (!QFileInfo(attachment).isFile())
            throw StepError(QStringLiteral("The attachment %1 cannot be found.").arg(attachment));
    }

    const bool implicitTls = server.ssl && server.port == 465;
    const QByteArray address = (implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) +
                               host.toUtf8() + ':' + QByteArray::number(server.port);
    const CurlHandle handle = newHandle();
    CURL* curl = handle.get();
    Transfer transfer;
    transfer.limits = &limits;
    setCommonOptions(curl, transfer);

    CurlList envelope(nullptr, &curl_slist_free_all);
    for (const QString& recipient : recipients)
        envelope.reset(curl_slist_append(envelope.release(), ('<' + recipient.toUtf8() + '>')));
    const QByteArray from = '<' + senders.first().toUtf8() + '>';
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();

    // RFC 5322 dates are in English whatever the user's language.
    const QByteArray date =
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
            .toLatin1() +
        " +0000";
    CurlList headers(nullptr, &curl_slist_free_all);
    for (const QByteArray& header :
         {"Date: " + date,
          "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@kivo>",
          "From: " + addressHeader(message.from), "To: " + addressHeader(message.to),
          "Subject: " + headerText(message.subject)})
        headers.reset(curl_slist_append(headers.release(), header.constData()));

    const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl),
                                                                     &curl_mime_free);
    const QByteArray body = message.body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString& attachment : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        const QByteArray path = QFile::encodeName(attachment);
        curl_mime_filedata(part, path.constData());
        curl_mime_filename(part, QFileInfo(attachment).fileName().toUtf8().constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(server.ssl ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, envelope.get());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    // The handle must let go of the parts before they are freed, which happens first.
    struct MimeRelease
    {
        CURL* curl;
        ~MimeRelease() { curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr); }
    } release{curl};
    perform(curl, transfer, QStringLiteral("Sending the email through %1 failed:").arg(host));
}

} // namespace kivo
