#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

namespace kivo {

// Bounds of one transfer. A transfer also ends when it moves less than one byte a second for a
// minute, so that a silent server cannot hold a step for ever.
struct TransferLimits
{
    int connectSeconds = 30;
    int totalSeconds = 3600;
    // Received bytes beyond this end the transfer with a failure.
    qint64 maxBytes = qint64(1) << 30;
    // Set by another thread to break the transfer off.
    const std::atomic<bool>* stop = nullptr;
};

// The transfers of the internet steps, through libcurl. Each one either succeeds or raises
// StepError with a reason for the program's user.

// The content of an internet file (http, https, ftp, ftps), kept in memory.
QByteArray fetchInternetFile(const QString& address, const TransferLimits& limits);

// Saves an internet file at destination. The bytes go to a temporary file beside it that
// replaces the destination only when the transfer is complete: a failed download leaves an
// existing file as it was and no partial file behind.
void downloadInternetFile(const QString& address, const QString& destination,
                          const TransferLimits& limits);

struct FtpUpload
{
    // A host name, "host:port", or an address with its scheme (ftp:// or ftps://).
    QString host;
    QString user;
    QString password;
    QString localFile;
    // Folders below the login folder, "/" between levels; missing ones are created.
    QString directory;
    QString fileName;
};

void uploadToFtp(const FtpUpload& upload, const TransferLimits& limits);

struct MailMessage
{
    // One address or several separated by "," or ";".
    QString to;
    QString from;
    QString subject;
    QString body;
    // Local files, sent under their own file names.
    QStringList attachments;
};

struct SmtpServer
{
    QString host;
    int port = 25;
    QString user;
    QString password;
    // TLS from the start on port 465, otherwise STARTTLS, which must then succeed.
    bool ssl = false;
};

void sendMail(const MailMessage& message, const SmtpServer& server, const TransferLimits& limits);

// An address for the user's eyes: the password part of "scheme://user:password@host" removed.
QString addressForDisplay(const QString& address);

} // namespace kivo
