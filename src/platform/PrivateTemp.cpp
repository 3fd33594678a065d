#include "platform/PrivateTemp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {

namespace {

constexpr QLatin1StringView kSessionPrefix("run-");

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The start time of a process in clock ticks since boot, from /proc; together with the process
// id it names one process even after the id is reused. 0 where /proc does not tell.
quint64 processStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces; the fields after it are plain.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line is the start time; the list starts at field 3.
    constexpr qsizetype kStartTimeField = 22 - 3;
    return fields.size() > kStartTimeField ? fields[kStartTimeField].toULongLong() : 0;
}

bool processRuns(qint64 pid, quint64 startTime)
{
    if (pid <= 0)
        return false;
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return processStartTime(pid) == startTime && startTime != 0;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Makes the folder if it is not there, 0700, and checks it. False when it cannot be trusted.
bool makePrivateFolder(const QString& path, QString* why)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = QStringLiteral("cannot create %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info
    {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    // A folder of ours that someone opened to others is closed again; anything else is refused.
    if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    return PrivateTemp::isPrivateFolder(path, why);
}

struct Sessions
{
    std::mutex mutex;
    // Per system temporary folder (tests change it): the user folder in use and the session.
    std::map<QString, QString> userFolders;
    std::map<QString, QString> sessionFolders;

    ~Sessions()
    {
        for (const auto& [base, folder] : sessionFolders)
            QDir(folder).removeRecursively();
    }
};

Sessions& sessions()
{
    static Sessions instance;
    return instance;
}

QString userFolderLocked(Sessions& state)
{
    const QString base = QDir::tempPath();
    const auto known = state.userFolders.find(base);
    if (known != state.userFolders.end() && PrivateTemp::isPrivateFolder(known->second))
        return known->second;

    const QString wanted =
        QStringLiteral("%1/kivo-%2").arg(base, QString::number(qulonglong(::geteuid())));
    QString why;
    QString folder;
    if (makePrivateFolder(wanted, &why)) {
        folder = withSeparator(wanted);
    } else {
        // Someone else holds the usual name (or it is a link): this process works in a folder
        // that nobody could have prepared for it.
        QByteArray pattern = QFile::encodeName(wanted) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = withSeparator(QFile::decodeName(pattern));
            std::fprintf(stderr, "kivo: not using %s (%s); using %s instead\n", qPrintable(wanted),
                         qPrintable(why), qPrintable(folder));
        } else {
            folder = withSeparator(base);
        }
    }
    state.userFolders[base] = folder;
    return folder;
}

} // namespace

bool PrivateTemp::isPrivateFolder(const QString& path, QString* why)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    struct stat info
    {};
    const auto refuse = [why, &folder](const QString& reason) {
        if (why)
            *why = folder + QStringLiteral(": ") + reason;
        return false;
    };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return refuse(QStringLiteral("does not exist"));
    if (S_ISLNK(info.st_mode))
        return refuse(QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return refuse(QStringLiteral("is not a folder"));
    if (info.st_uid != ::geteuid())
        return refuse(QStringLiteral("belongs to another user"));
    if ((info.st_mode & 077) != 0)
        return refuse(QStringLiteral("is open to other users"));
    return true;
}

QString PrivateTemp::userFolder()
{
    Sessions& state = sessions();
    const std::lock_guard lock(state.mutex);
    return userFolderLocked(state);
}

QString PrivateTemp::sessionName(qint64 pid)
{
    return kSessionPrefix + QString::number(pid) + QLatin1Char('-') +
           QString::number(processStartTime(pid));
}

QString PrivateTemp::sessionFolder()
{
    Sessions& state = sessions();
    bool created = false;
    QString folder;
    {
        const std::lock_guard lock(state.mutex);
        const QString user = userFolderLocked(state);
        const auto known = state.sessionFolders.find(QDir::tempPath());
        if (known != state.sessionFolders.end() && isPrivateFolder(known->second))
            return known->second;
        folder = user + sessionName(qint64(::getpid()));
        if (!makePrivateFolder(folder, nullptr)) {
            // Never write into something we did not make; a folder of our own is always there.
            QByteArray pattern = QFile::encodeName(folder) + "-XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                // Nothing could be made (a temporary folder the user may not write in): the
                // scratch files go to the user folder, which may be the shared temporary folder
                // itself, so it is never taken for a session that is removed at the end.
                return user;
            }
            folder = QFile::decodeName(pattern);
        }
        folder = withSeparator(folder);
        state.sessionFolders[QDir::tempPath()] = folder;
        created = true;
    }
    if (created)
        removeStaleSessions();
    return folder;
}

QString PrivateTemp::sessionSubFolder(const QString& name)
{
    const QString folder = sessionFolder() + name;
    makePrivateFolder(folder, nullptr);
    return withSeparator(folder);
}

void PrivateTemp::endSession()
{
    Sessions& state = sessions();
    const std::lock_guard lock(state.mutex);
    const auto known = state.sessionFolders.find(QDir::tempPath());
    if (known == state.sessionFolders.end())
        return;
    QDir(known->second).removeRecursively();
    state.sessionFolders.erase(known);
}

int PrivateTemp::removeStaleSessions()
{
    const QDir user(userFolder());
    const QString own = sessionName(qint64(::getpid()));
    int removed = 0;
    const QStringList entries =
        user.entryList({kSessionPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry == own || entry.startsWith(own + QLatin1Char('-')))
            continue;
        // "run-<pid>-<start time>", possibly followed by a mkdtemp suffix.
        const QStringList parts = entry.mid(kSessionPrefix.size()).split(QLatin1Char('-'));
        if (parts.size() < 2)
            continue;
        bool pidOk = false;
        bool startOk = false;
        const qint64 pid = parts[0].toLongLong(&pidOk);
        const quint64 start = parts[1].toULongLong(&startOk);
        if (!pidOk || !startOk || processRuns(pid, start))
            continue;
        if (QDir(user.filePath(entry)).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace kivo
