#pragma once
// An X server of a test's own (Xvfb), for tests that use built programs through their windows
// with xdotool. Its display number is chosen away from the low numbers other servers take.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

namespace kivo::testsupport {

class PrivateDisplay
{
public:
    ~PrivateDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    static bool toolsMissing()
    {
        return QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
               QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    // Empty when the display runs; otherwise why not.
    QString start(int waitMs = 30000)
    {
        if (toolsMissing())
            return QStringLiteral("Xvfb and xdotool are needed to use a built program's windows");
        QString problem;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int number = 200 + int(QRandomGenerator::global()->bounded(700));
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            problem = startOn(number, waitMs);
            if (problem.isEmpty())
                return {};
        }
        return problem.isEmpty() ? QStringLiteral("no free X display was found") : problem;
    }

    const QString& name() const { return m_name; }

private:
    QString startOn(int number, int waitMs)
    {
        // -noreset: without it the server resets when one program leaves, and the next
        // program's connection can fall into that reset.
        m_server.start(QStringLiteral("Xvfb"),
                       {QLatin1Char(':') + QString::number(number), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket) && waited.elapsed() < waitMs &&
               m_server.state() != QProcess::NotRunning)
            m_server.waitForFinished(100);
        if (m_server.state() == QProcess::NotRunning || !QFile::exists(socket)) {
            m_server.kill();
            m_server.waitForFinished(2000);
            return QStringLiteral("Xvfb did not start: ") +
                   QString::fromLocal8Bit(m_server.readAllStandardError());
        }
        m_name = QLatin1Char(':') + QString::number(number);
        return {};
    }

    QProcess m_server;
    QString m_name;
};

} // namespace kivo::testsupport
