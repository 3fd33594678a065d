#pragma once

// Real mail peers on 127.0.0.1 for the feedback tests: the SMTP server of smtp_server.py
// (aiosmtpd) and a listener that accepts connections but never says a word.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::mailtest {

// Debian's interpreter: aiosmtpd comes from python3-aiosmtpd, which other interpreters on the
// PATH do not see.
inline constexpr const char* kSystemPython = "/usr/bin/python3";
inline constexpr const char* kSmtpServerScript = KIVO_SOURCE_DIR "/tests/reporting/smtp_server.py";
inline constexpr int kServerStartMs = 15000;

class SmtpTestServer
{
public:
    static constexpr const char* kUser = "kivo-feedback";
    static constexpr const char* kPassword = "s3cret pässwort";

    SmtpTestServer()
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        m_process.setProgram(QString::fromLatin1(kSystemPython));
        m_process.setArguments({QString::fromLatin1(kSmtpServerScript), QStringLiteral("--out"),
                                mailFile(), QStringLiteral("--user"), QString::fromUtf8(kUser),
                                QStringLiteral("--password"), QString::fromUtf8(kPassword)});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(kServerStartMs)) {
            m_error = QStringLiteral("could not start ") + m_process.program();
            return;
        }
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(kServerStartMs);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            m_error = QStringLiteral("the SMTP server did not start: ") +
                      QString::fromLocal8Bit(line + m_process.readAllStandardError());
            return;
        }
        m_port = line.mid(5).toInt();
    }

    ~SmtpTestServer()
    {
        // The server ends when its stdin closes; a kill is only the fallback.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Empty when the server runs.
    QString error() const { return m_error; }
    int port() const { return m_port; }

    // Every mail accepted so far, oldest first.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> mails;
        QFile file(mailFile());
        if (!file.open(QIODevice::ReadOnly))
            return mails;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                mails.append(QJsonDocument::fromJson(line).object());
        }
        return mails;
    }

    void forgetMails() { QFile::remove(mailFile()); }

private:
    QString mailFile() const { return m_folder.filePath(QStringLiteral("mails.jsonl")); }

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

// A socket on 127.0.0.1 bound to a free port. Listening, it takes connections into its backlog
// and never answers them: a mail server that has gone silent. Not listening, the port is one
// where nothing answers at all.
class LocalPort
{
public:
    explicit LocalPort(bool listening)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        if (listening)
            ::listen(m_socket, 4);
    }
    ~LocalPort() { ::close(m_socket); }

    LocalPort(const LocalPort&) = delete;
    LocalPort& operator=(const LocalPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace kivo::mailtest
