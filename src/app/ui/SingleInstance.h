#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kivo {

// Keeps the builder to one running copy per user: the first holds a lock file in the
// temporary folder and listens on a local socket of the same name; a later start finds the
// lock taken and can ask the first to come to the front with the activation message.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kDefaultName = "KivoSoftwareBuilderInstance";
    static constexpr const char* kActivationMessage = "101459";

    explicit SingleInstance(QString name = QString::fromLatin1(kDefaultName),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first one: it now holds the lock and listens. A lock left
    // by a process that no longer runs is taken over.
    bool claim();
    bool isFirst() const { return m_first; }
    // From a later start: tells the first one to come to the front. False when it could not
    // be reached.
    bool notifyRunning(int timeoutMilliseconds = 1000) const;

    // Called in the first instance whenever the activation message arrives.
    std::function<void()> activationRequested = [] {};

    QString lockFilePath() const;

private:
    void onConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_first = false;
};

} // namespace kivo
