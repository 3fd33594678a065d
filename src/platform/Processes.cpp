/*
 * Finds processes by walking the numeric entries of /proc and reading each one's executable link,
 * or, when that link is refused, the first argument of its command line. The name is then compared
 * case-insensitively with the file name or the whole path. isRunning and requestClose build on
 * that scan, and requestClose sends SIGTERM to each match except this process. startDetached and
 * startChild only wrap QProcess, and nothing is kept between calls.
 */
#include "platform/Processes.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace kivo {

namespace {

constexpr const char* kProcFolder = "/proc";
constexpr const char* kDeletedSuffix = " (deleted)";
constexpr int kStartTimeoutMs = 10000;

// Lets the unique_ptr below close the directory on every return path of the scan.
struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// Only names made of digits alone are process entries: "1234" passes, "self" does not. The empty
// name is refused first because the loop would accept it.
bool isProcessId(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

QString withoutDeletedSuffix(QString path)
{
    if (path.endsWith(QLatin1String(kDeletedSuffix)))
        path.chop(int(qstrlen(kDeletedSuffix)));
    return path;
}

// The full path of a process's executable. Other users' processes hide their link from us;
// their command line still names the program they were started as. Zombies show neither and
// so never count as running.
QString executablePathOf(const QByteArray& pid)
{
    const QByteArray procEntry = QByteArray(kProcFolder) + '/' + pid;
    std::array<char, 4096> buffer{};
    const QByteArray link = procEntry + "/exe";
    // readlink does not end the text with a zero byte, so only the returned length is used; one
    // byte of the buffer is left unused.
    const ssize_t length = readlink(link.constData(), buffer.data(), buffer.size() - 1);
    if (length > 0)
        return withoutDeletedSuffix(QString::fromLocal8Bit(buffer.data(), qsizetype(length)));
    // Any failure other than a refusal, such as a process that has already exited, gives an empty
    // path, which matches nothing.
    if (errno != EACCES && errno != EPERM)
        return {};
    QFile cmdline(QString::fromLatin1(procEntry + "/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray arguments = cmdline.read(4096);
    // The command line holds zero-separated arguments; the part before the first zero is the name
    // the program was started as.
    return QString::fromLocal8Bit(arguments.left(arguments.indexOf('\0')));
}

bool matches(const QString& executablePath, const QString& name)
{
    if (executablePath.isEmpty())
        return false;
    // With the path "/opt/app/Editor", both "editor" and "/opt/app/editor" match.
    return Processes::executableFileName(executablePath).compare(name, Qt::CaseInsensitive) == 0 ||
           executablePath.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QString Processes::executableFileName(const QString& executablePath)
{
    const QString path = withoutDeletedSuffix(executablePath);
    // Without any '/', lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QList<qint64> Processes::findByExecutableName(const QString& name)
{
    QList<qint64> found;
    if (name.isEmpty())
        return found;
    // A snapshot straight from the kernel's process folder: the watch calls this every few
    // milliseconds, so no process is started and no more is read than the executable link.
    const std::unique_ptr<DIR, DirCloser> proc(opendir(kProcFolder));
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc.get())) {
        if (!isProcessId(entry->d_name))
            continue;
        const QByteArray pid(entry->d_name);
        if (matches(executablePathOf(pid), name))
            found.append(pid.toLongLong());
    }
    return found;
}

bool Processes::isRunning(const QString& name)
{
    return !findByExecutableName(name).isEmpty();
}

int Processes::requestClose(const QString& name)
{
    int signalled = 0;
    for (const qint64 pid : findByExecutableName(name)) {
        // Only successful kill calls are counted, so a process that vanished or may not be
        // signalled is left out.
        if (pid != qint64(getpid()) && kill(pid_t(pid), SIGTERM) == 0)
            ++signalled;
    }
    return signalled;
}

qint64 Processes::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = -1;
    if (!process.startDetached(&pid))
        return -1;
    return pid;
}

bool Processes::startChild(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    // Blocks for at most kStartTimeoutMs and returns false on a timeout as well as on a failure to
    // start.
    return process.waitForStarted(kStartTimeoutMs);
}

} // namespace kivo
