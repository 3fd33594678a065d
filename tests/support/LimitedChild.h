#pragma once
// Writing that fails halfway, for real: the code under test runs in a child process with a
// file-size limit standing in for a full disk, or as a user who may not write where it wants
// to (the suite runs as root, who may write anywhere, so the child drops to "nobody").
#include <QByteArray>
#include <QProcess>

#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kivo::testsupport {

struct ChildLimits
{
    // Bytes any one file may grow to; negative for no limit.
    qint64 maxFileBytes = -1;
    // Run as an unprivileged user (only when the suite runs as root; otherwise it is one).
    bool unprivileged = false;
};

struct UserIds
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user a root test drops to, or nothing when no change is needed.
inline std::optional<UserIds> unprivilegedUser()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* user = ::getpwnam("nobody");
    if (!user)
        return UserIds{65534, 65534};
    return UserIds{user->pw_uid, user->pw_gid};
}

// Only async-signal-safe calls: this runs between fork and exec (or the child's work).
inline bool applyLimits(qint64 maxFileBytes, std::optional<UserIds> user)
{
    if (maxFileBytes >= 0) {
        // A write past the limit then fails with EFBIG instead of killing the process.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(maxFileBytes), rlim_t(maxFileBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    if (user) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)
            return false;
    }
    return true;
}

// A program started with QProcess gets the limits before it runs.
inline void limitProcess(QProcess& process, const ChildLimits& limits)
{
    const std::optional<UserIds> user =
        limits.unprivileged ? unprivilegedUser() : std::optional<UserIds>();
    process.setChildProcessModifier([maxFileBytes = limits.maxFileBytes, user] {
        if (!applyLimits(maxFileBytes, user))
            ::_exit(126);
    });
}

// Runs `work` in a forked child under the limits and returns what it answered, or a line
// saying why there is no answer.
inline QByteArray inLimitedChild(const ChildLimits& limits, const std::function<QByteArray()>& work)
{
    const std::optional<UserIds> user =
        limits.unprivileged ? unprivilegedUser() : std::optional<UserIds>();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child < 0)
        return "<no fork>";
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray answer = applyLimits(limits.maxFileBytes, user) ? work() : "<limits refused>";
        qsizetype sent = 0;
        while (sent < answer.size()) {
            const ssize_t n = ::write(pipeEnds[1], answer.constData() + sent, answer.size() - sent);
            if (n <= 0)
                break;
            sent += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "<the child died of signal " + QByteArray::number(WTERMSIG(status)) + ">";
    return answer;
}

// Whether the unprivileged user may start the program: not where the checkout lies under a
// folder closed to other users (a private temporary folder, say). Tests that drop to that user
// are skipped there, with this said, rather than failing for a reason that is not the code's.
inline bool unprivilegedUserCanRun(const QString& program)
{
    if (!unprivilegedUser())
        return true;
    const QByteArray path = program.toLocal8Bit();
    return inLimitedChild({-1, true}, [&] {
               return ::access(path.constData(), X_OK) == 0 ? QByteArray("yes") : QByteArray("no");
           }) == "yes";
}

} // namespace kivo::testsupport
