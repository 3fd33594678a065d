#include "reporting/Downloads.h"

#include "model/GlobalFunctionsU.h"
#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "reporting/CurlGlobal.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kivo {

namespace {

constexpr long kMaxRedirects = 10;
// A transfer slower than one byte per second for a minute is treated as dead, so that even a
// download without a total limit cannot hang for ever.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr const char* kProtocols = "http,https,ftp,ftps";
constexpr const char* kUserAgent = "KivoSoftwareBuilder/" KIVO_VERSION;

size_t writeToFile(char* data, size_t size, size_t count, void* userData)
{
    auto* file = static_cast<QSaveFile*>(userData);
    const size_t total = size * count;
    // Anything but the full count makes curl stop with a write error.
    return file->write(data, static_cast<qint64>(total)) == static_cast<qint64>(total) ? total : 0;
}

bool transfer(const QByteArray& address, QSaveFile& file, const DownloadTimeouts& timeouts)
{
    initCurlOnce();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                     &curl_easy_cleanup);
    if (!handle)
        return false;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // An error page is no download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Timeouts must not use signals: downloads run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeouts.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    return curl_easy_perform(curl) == CURLE_OK;
}

// Lines end with LF or CR LF; the ends are dropped and the lines run together.
QByteArray joinLines(const QByteArray& text)
{
    QByteArray joined;
    joined.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        else if (end > start && text.at(end - 1) == '\r')
            --end;
        joined.append(text.constData() + start, end - start);
        start = next;
    }
    return joined;
}

} // namespace

bool downloadToFile(const QString& address, const QString& destinationPath,
                    const DownloadTimeouts& timeouts)
{
    const QFileInfo destination(destinationPath);
    if ((destination.exists() || destination.isSymLink()) && !QFile::remove(destinationPath))
        return false;
    // The bytes go to a temporary file beside the destination that only becomes the
    // destination once the transfer is complete: a failed or interrupted download leaves
    // nothing a caller could take for the file.
    QSaveFile file(destinationPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!transfer(address.toUtf8(), file, timeouts)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString downloadAsText(const QString& address, const DownloadTimeouts& timeouts,
                       TextEncoding encoding)
{
    // Every text download goes through the same scratch file.
    static std::mutex scratchFileMutex;
    const std::lock_guard lock(scratchFileMutex);

    const QString path = Folders::tempFolder() + QLatin1String(kTextDownloadFileName);
    if (!downloadToFile(address, path, timeouts))
        return {};
    QByteArray text;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    }
    QFile::remove(path);
    const QByteArray joined = joinLines(text);
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(joined) : fromAnsi(joined);
}

} // namespace kivo
