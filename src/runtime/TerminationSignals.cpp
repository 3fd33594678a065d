#include "runtime/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo {

namespace {

constexpr std::array kHandledSignals{SIGTERM, SIGINT};

// A signal handler gets nothing but the signal number, so the socket it writes to has to be
// found without arguments. It is set before the handlers are installed and cleared after they
// are removed; the handler itself only reads it.
std::atomic<int>& signalSocket()
{
    static std::atomic<int> socket{-1};
    return socket;
}

void onSignal(int)
{
    const int socket = signalSocket().load();
    if (socket < 0)
        return;
    const char byte = 1;
    // Nothing else may be done here; a full socket already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(socket, &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    m_writeEnd = ends[0];
    m_readEnd = ends[1];
    ::fcntl(m_writeEnd, F_SETFL, ::fcntl(m_writeEnd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_readEnd, F_SETFL, ::fcntl(m_readEnd, F_GETFL) | O_NONBLOCK);
    signalSocket().store(m_writeEnd);

    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kHandledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The notifier must let go of the socket before it is closed.
    delete m_notifier;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kHandledSignals)
        ::sigaction(signal, &action, nullptr);
    signalSocket().store(-1);
    if (m_readEnd >= 0)
        ::close(m_readEnd);
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
}

void TerminationSignals::drain()
{
    char bytes[16];
    while (::read(m_readEnd, bytes, sizeof bytes) > 0) {
    }
    Q_EMIT terminationRequested();
}

} // namespace kivo
