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
    // From a later start: tells the first one to come to the front and, when the later start
    // was given a project (a double-clicked file), to open it. False when it could not be
    // reached.
    bool notifyRunning(int timeoutMilliseconds = 1000, const QString& projectToOpen = {}) const;

    // Called in the first instance whenever the activation message arrives.
    std::function<void()> activationRequested = [] {};
    // Called in the first instance, after the activation, with the absolute path of a project
    // a later start was given.
    std::function<void(const QString& path)> openRequested = [](const QString&) {};

    QString lockFilePath() const;

private:
    void onConnection();
    void handleLines(QByteArray& buffer, bool ended);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_first = false;
};

} // namespace kivo
