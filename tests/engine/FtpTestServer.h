/*
 * Starts a Python FTP server as a child process serving a fresh temporary folder, with a fixed
 * user name and password. The constructor launches the script, waits for its first output line and
 * reads the port from it. Any failure is kept in error() and leaves port() at 0, so tests check
 * error() first. The destructor closes the child's input, then kills it if it has not ended within
 * five seconds.
 */
#pragma once

// A real FTP server on 127.0.0.1 (ftp_server.py, pyftpdlib) serving a private folder.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kivo::enginetest {

class FtpTestServer
{
public:
    static constexpr const char* kUser = "kivo-upload";
    // The password has a space and a non-ASCII letter, so it is passed to the script as UTF-8.
    static constexpr const char* kPassword = "ftp pässword";

    FtpTestServer()
    {
        // Without a usable temporary folder there is no root to serve, so the process is never
        // started.
        if (!m_root.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({QStringLiteral(KIVO_SOURCE_DIR "/tests/engine/ftp_server.py"),
                                QStringLiteral("--root"), m_root.path(), QStringLiteral("--user"),
                                QString::fromUtf8(kUser), QStringLiteral("--password"),
                                QString::fromUtf8(kPassword)});
        m_process.start();
        if (!m_process.waitForStarted(15000)) {
            m_error = QStringLiteral("could not start the FTP server");
            return;
        }
        // Each wait can last up to 15 seconds. The loop stops either when a whole line can be read
        // or when the process is no longer running.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(15000);
        const QByteArray line = m_process.readLine().trimmed();
        // The script must announce "PORT <n>" first. Anything else, including an empty line from a
        // process that has ended, is reported together with its standard error.
        if (!line.startsWith("PORT ")) {
            m_error = QStringLiteral("the FTP server did not start: ") +
                      QString::fromLocal8Bit(line + m_process.readAllStandardError());
            return;
        }
        // The five characters of "PORT " are skipped, so "PORT 2121" gives 2121.
        m_port = line.mid(5).toInt();
    }

    ~FtpTestServer()
    {
        m_process.closeWriteChannel();
        // The process gets five seconds to end by itself; after a kill it gets five more to be
        // reaped.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    QString error() const { return m_error; }
    int port() const { return m_port; }
    // The folder the user logs in to.
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

} // namespace kivo::enginetest
