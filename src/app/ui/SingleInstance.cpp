#include "app/ui/SingleInstance.h"

#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace kivo {

namespace {

constexpr int kConnectionCallSite = 5120;
constexpr int kMessageCallSite = 5121;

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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            guarded(kMessageCallSite, [&] {
                const QByteArray message = socket->readAll();
                if (message.contains(kActivationMessage))
                    activationRequested();
            });
        });
    }
}

bool SingleInstance::notifyRunning(int timeoutMilliseconds) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    socket.write(kActivationMessage);
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return written;
}

} // namespace kivo
