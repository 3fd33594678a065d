/*
 * Keeps a process-wide registry of files whose Base64 content was read from a document but not yet
 * written, keyed by the path each was given. defer() hands out a path under a numbered folder of
 * its own in the session folder. ensure() writes the file the first time it is needed, and
 * waitingContent() lets a document writer copy the Base64 without writing the file. A per-thread
 * count of live Deferral objects decides whether reading defers at all. One mutex guards the
 * shared registry, since steps off the user-interface thread call in too.
 */
#include "model/EmbeddedFiles.h"

#include "platform/PrivateTemp.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <vector>

namespace kivo {

namespace {

struct Waiting
{
    TagContent content;
    QString folder; // inside the session folder
};

// Steps that run off the user-interface thread may ask for a file too.
struct Registry
{
    QMutex mutex;
    QHash<QString, Waiting> waiting;
    QStringList written;
    // Owners of the memory the waiting contents may view; dropped once nothing waits.
    std::vector<std::shared_ptr<void>> kept;
    // Only grows, so two defer() calls in one process never get the same folder and path.
    quint64 nextFolder = 0;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Counts the Deferral objects alive on this thread, nested ones included; deferring() holds while
// any lives.
thread_local int t_deferrals = 0;

// Written beside its final name and renamed once complete, so that a file found there is whole.
bool writeDecoded(QByteArrayView base64, const QString& path, QString* error)
{
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool decoded = decodeBase64Into(base64, [&file](QByteArrayView bytes) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    });
    file.close();
    if (!decoded || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        QFile::remove(partial);
        return false;
    }
    // The old file goes first because QFile::rename does not replace an existing target.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        if (error)
            *error = QStringLiteral("cannot rename %1").arg(partial);
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

EmbeddedFiles::Deferral::Deferral()
{
    ++t_deferrals;
}

EmbeddedFiles::Deferral::~Deferral()
{
    --t_deferrals;
}

bool EmbeddedFiles::deferring()
{
    return t_deferrals > 0;
}

QString EmbeddedFiles::defer(const TagContent& content, const QString& fileName)
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    // A folder of its own for each file keeps two pictures of the same name apart.
    const QString folder = QStringLiteral("e%1").arg(files.nextFolder++);
    const QString path = PrivateTemp::sessionFolder() + folder + QLatin1Char('/') + fileName;
    files.waiting.insert(path, Waiting{content, folder});
    return path;
}

bool EmbeddedFiles::isWaiting(const QString& path)
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    return files.waiting.contains(path);
}

std::optional<TagContent> EmbeddedFiles::waitingContent(const QString& path)
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    const auto it = files.waiting.constFind(path);
    if (it == files.waiting.constEnd())
        return std::nullopt;
    return it->content;
}

bool EmbeddedFiles::ensure(const QString& path, QString* error)
{
    Registry& files = registry();
    // Held while writing: a second caller for the same file waits until it is whole.
    const QMutexLocker lock(&files.mutex);
    const auto it = files.waiting.constFind(path);
    if (it == files.waiting.constEnd())
        return true;
    // The file's own folder is asked for only here, when the file is first written.
    PrivateTemp::sessionSubFolder(it->folder);
    if (!writeDecoded(it->content.view(), path, error))
        return false;
    // A failed write leaves the entry, so a later call can try again; after success later calls
    // return true without writing.
    files.waiting.erase(it);
    files.written.append(path);
    // With nothing left waiting, no content views the kept memory any more, so it is released.
    if (files.waiting.isEmpty())
        files.kept.clear();
    return true;
}

QStringList EmbeddedFiles::written()
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    return files.written;
}

void EmbeddedFiles::keepAlive(std::shared_ptr<void> owner)
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    files.kept.push_back(std::move(owner));
}

void EmbeddedFiles::forgetWaiting()
{
    Registry& files = registry();
    const QMutexLocker lock(&files.mutex);
    files.waiting.clear();
    files.kept.clear();
}

} // namespace kivo
