#include "app/ui/SingleInstance.h"

#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kConnectionCallSite = 5120;
constexpr int kMessageCallSite = 5121;
// A later start's message: the activation message on a line of its own, then optionally
// "open " and the project's path in UTF-8 on the next line.
constexpr const char* kOpenPrefix = "open ";
constexpr const char* kBufferProperty = "kivoMessage";

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return Folders::tempFolder() + m_name + QStringLiteral(".lock");
}

bool SingleInstance::claim()
{
    if (m_first)
        return true;
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A running builder holds its lock for as long as it runs, however long that is; only a
    // lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_first = true;
    // A socket left by a builder that crashed would keep the name taken.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this,
            [this] { guarded(kConnectionCallSite, [&] { onConnection(); }); });
    m_server->listen(m_name);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Lines are handled as they arrive; what is left when the peer goes is the last line
        // (an earlier builder sent the activation message without a line break).
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            guarded(kMessageCallSite, [&] {
                QByteArray buffer = socket->property(kBufferProperty).toByteArray();
                buffer += socket->readAll();
                handleLines(buffer, false);
                socket->setProperty(kBufferProperty, buffer);
            });
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            guarded(kMessageCallSite, [&] {
                QByteArray buffer = socket->property(kBufferProperty).toByteArray();
                buffer += socket->readAll();
                handleLines(buffer, true);
            });
            socket->deleteLater();
        });
    }
}

void SingleInstance::handleLines(QByteArray& buffer, bool ended)
{
    for (;;) {
        qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            if (!ended || buffer.isEmpty())
                return;
            end = buffer.size();
        }
        const QByteArray line = buffer.left(end).trimmed();
        buffer.remove(0, std::min(end + 1, buffer.size()));
        if (line == kActivationMessage)
            activationRequested();
        else if (line.startsWith(kOpenPrefix))
            openRequested(QString::fromUtf8(line.mid(qsizetype(qstrlen(kOpenPrefix)))));
    }
}

bool SingleInstance::notifyRunning(int timeoutMilliseconds, const QString& projectToOpen) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    QByteArray message = QByteArray(kActivationMessage) + '\n';
    if (!projectToOpen.isEmpty())
        message += kOpenPrefix + QFileInfo(projectToOpen).absoluteFilePath().toUtf8() + '\n';
    socket.write(message);
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return written;
}

} // namespace kivo
