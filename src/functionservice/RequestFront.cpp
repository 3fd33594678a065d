/*
 * Reads HTTP requests off plain or TLS connections on one libevent loop and answers each with
 * handlers run on worker threads, one request per connection. Each connection goes from Header to
 * Body (or Discard for a refused body), then Working while a worker answers, then Closing until
 * the answer is written. Limits on connection counts, header and body size, a body budget shared
 * by all connections, and deadlines are checked on the loop thread. Workers and the loop share
 * only the job queue and the answer list, each under its own mutex. Call listen, then run; stop
 * ends run, and run then joins the workers.
 */
#include "functionservice/RequestFront.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>
#include <event2/util.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kivo::service {

namespace {

// A request that is already here in full, and the answer written to memory: the handlers never
// wait for a client.
class MemoryStream : public httplib::Stream
{
public:
    // Keeps a reference to the request, so the request string must outlive the stream, as it does
    // inside RequestHandlers::answer.
    MemoryStream(const std::string& request, std::string address, int port)
        : m_request(request), m_address(std::move(address)), m_port(port)
    {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* data, size_t size) override
    {
        // m_read never passes the request's size, so at the end count is 0 and read returns 0.
        const size_t count = std::min(size, m_request.size() - m_read);
        std::memcpy(data, m_request.data() + m_read, count);
        m_read += count;
        return ssize_t(count);
    }
    ssize_t write(const char* data, size_t size) override
    {
        m_answer.append(data, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_address;
        port = m_port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = 0;
    }
    // No socket: the library then never waits on one.
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string takeAnswer() { return std::move(m_answer); }

private:
    // Borrowed, not owned.
    const std::string& m_request;
    size_t m_read = 0;
    std::string m_address;
    int m_port;
    std::string m_answer;
};

// Builds a complete closing reply; for reason "late" the body is "late\n" and Content-Length is 5.
std::string plainAnswer(int status, const char* statusText, const std::string& reason)
{
    const std::string body = reason + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + statusText +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Trims only spaces and tabs; a value made only of them gives an empty string.
std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// What the front needs to know of a request header, and the header as it is handed on.
struct HeaderFacts
{
    // Turned false by a line without a colon or by a bad or conflicting Content-Length; parsing
    // still goes on to the end of the header.
    bool valid = true;
    bool hasTransferEncoding = false;
    bool expectsContinue = false;
    size_t contentLength = 0;
    // The request line and every header line except Expect, ending with the blank line, ready to
    // be followed by the body.
    std::string handedOn;
};

// The first line is passed on unchanged; parsing stops at the first empty line or at a line with
// no CRLF after it.
HeaderFacts readHeader(const std::string& header)
{
    HeaderFacts facts;
    std::optional<size_t> length;
    size_t start = 0;
    bool first = true;
    while (start < header.size()) {
        const size_t end = header.find("\r\n", start);
        if (end == std::string::npos || end == start)
            break;
        const std::string line = header.substr(start, end - start);
        start = end + 2;
        if (first) {
            first = false;
            facts.handedOn += line + "\r\n";
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            facts.valid = false;
            continue;
        }
        const std::string name = lowercase(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            // Up to 18 digits always fit in unsigned long long, so stoull cannot overflow; a
            // repeat with the same value is accepted, a different value is invalid.
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                (length && *length != std::stoull(value))) {
                facts.valid = false;
                continue;
            }
            length = std::stoull(value);
        } else if (name == "transfer-encoding") {
            // The line is still handed on, but the front answers 411 for any Transfer-Encoding.
            facts.hasTransferEncoding = true;
        } else if (name == "expect") {
            // Answered here, where the body is read; the handlers must not answer it again.
            facts.expectsContinue = lowercase(value) == "100-continue";
            continue;
        }
        facts.handedOn += line + "\r\n";
    }
    facts.handedOn += "\r\n";
    facts.contentLength = length.value_or(0);
    return facts;
}

// Splits milliseconds into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
timeval timeValue(std::chrono::milliseconds duration)
{
    return timeval{static_cast<time_t>(duration.count() / 1000),
                   static_cast<suseconds_t>(duration.count() % 1000 * 1000)};
}

// The static local runs evthread_use_pthreads once per process, before the first event_base is
// made, so that worker threads may call event_active on the loop's events.
void useThreads()
{
    static const int once = evthread_use_pthreads();
    (void)once;
}

} // namespace

// Runs the handlers over an in-memory stream, so the full answer comes back as a string; an
// exception gives a 500 and no written answer gives a 400.
std::string RequestHandlers::answer(const std::string& request, const std::string& remoteAddress,
                                    int remotePort)
{
    MemoryStream stream(request, remoteAddress, remotePort);
    bool closed = false;
    try {
        process_request(stream, true, closed, [](httplib::Request&) {});
    } catch (const std::exception& error) {
        return plainAnswer(500, "Internal Server Error",
                           std::string("The request failed: ") + error.what());
    }
    std::string answer = stream.takeAnswer();
    if (answer.empty())
        return plainAnswer(400, "Bad Request", "The request could not be read.");
    return answer;
}

// Returns a new context the caller owns, or null when the certificate chain or key cannot be
// loaded or do not match; TLS 1.2 is the lowest version offered.
ssl_ctx_st* makeServerTls(const std::string& certificatePath, const std::string& keyPath)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(context, certificatePath.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyPath.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

struct RequestFront::Impl
{
    struct Listener;
    enum class Stage {
        Header,  // waiting for the whole header, within the header deadline
        Body,    // reading the body, within the body deadline
        Discard, // reading and dropping a body that is refused, so that the client sees the answer
        Working, // a worker answers it; nothing is read meanwhile
        Closing, // writing the answer, then closing
    };

    struct Connection
    {
        Impl* front = nullptr;
        Listener* listener = nullptr;
        std::uint64_t id = 0;
        bufferevent* events = nullptr;
        event* deadline = nullptr;
        std::string address;
        int port = 0;
        Stage stage = Stage::Header;
        std::string request;
        // Body bytes still to come, in the Body and Discard stages.
        size_t remaining = 0;
        // Of the body budget, until the connection closes.
        size_t reserved = 0;
        // The 413 answer, kept while a refused body is drained.
        std::string refusal;
    };

    struct Listener
    {
        Impl* front = nullptr;
        RequestHandlers* handlers = nullptr;
        SSL_CTX* tls = nullptr;
        evconnlistener* listener = nullptr;
    };

    // wake and stopEvent have no descriptor; they fire only when event_active is called on them.
    explicit Impl(FrontLimits frontLimits) : limits(frontLimits)
    {
        useThreads();
        base = event_base_new();
        if (!base)
            throw std::runtime_error("cannot start the event loop");
        wake = event_new(base, -1, 0, &Impl::answersReady, this);
        stopEvent = event_new(base, -1, 0, &Impl::stopNow, this);
    }

    ~Impl()
    {
        // Workers are joined first, so no job can touch the loop or its answer list while it is
        // torn down.
        stopWorkers();
        // close erases the connection from the map, so taking begin each time empties it.
        while (!connections.empty())
            close(connections.begin()->second.get());
        for (auto& listener : listeners)
            evconnlistener_free(listener->listener);
        event_free(wake);
        event_free(stopEvent);
        event_base_free(base);
    }

    void startWorkers()
    {
        // Starts only the workers still missing up to limits.workers.
        for (int i = int(workers.size()); i < limits.workers; ++i)
            workers.emplace_back([this] { work(); });
    }

    void stopWorkers()
    {
        {
            std::lock_guard lock(jobsMutex);
            stopping = true;
        }
        jobsReady.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    }

    void work()
    {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Once stopping is set, a worker returns even if jobs are still queued.
                if (stopping)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    static void accept(evconnlistener*, evutil_socket_t socket, sockaddr* address, int length,
                       void* context)
    {
        auto* listener = static_cast<Listener*>(context);
        listener->front->open(listener, socket, address, socklen_t(length));
    }

    // The peer's numeric address keys the per-address count; over either limit the socket is
    // closed without a reply.
    void open(Listener* listener, evutil_socket_t socket, sockaddr* peer, socklen_t peerLength)
    {
        char host[NI_MAXHOST] = "";
        char service[NI_MAXSERV] = "";
        getnameinfo(peer, peerLength, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV);
        const std::string address = host;
        if (int(connections.size()) >= limits.connections ||
            connectionsFrom[address] >= limits.connectionsPerAddress) {
            // The lookup just above inserts a zero entry for a new address; it is removed so the
            // map keeps only live addresses.
            if (connectionsFrom[address] == 0)
                connectionsFrom.erase(address);
            evutil_closesocket(socket);
            return;
        }
        // With BEV_OPT_CLOSE_ON_FREE, bufferevent_free in close also closes the socket.
        bufferevent* events =
            listener->tls
                ? bufferevent_openssl_socket_new(base, socket, SSL_new(listener->tls),
                                                 BUFFEREVENT_SSL_ACCEPTING, BEV_OPT_CLOSE_ON_FREE)
                : bufferevent_socket_new(base, socket, BEV_OPT_CLOSE_ON_FREE);
        if (!events) {
            evutil_closesocket(socket);
            return;
        }
        if (listener->tls)
            bufferevent_openssl_set_allow_dirty_shutdown(events, 1);
        auto connection = std::make_unique<Connection>();
        connection->front = this;
        connection->listener = listener;
        connection->id = nextId++;
        connection->events = events;
        connection->address = address;
        connection->port = std::atoi(service);
        // One timer per connection serves first as the header deadline and later as the body
        // deadline.
        connection->deadline = evtimer_new(base, &Impl::deadlinePassed, connection.get());
        const timeval headerDeadline = timeValue(limits.headerDeadline);
        evtimer_add(connection->deadline, &headerDeadline);
        const timeval idle = timeValue(limits.idleTimeout);
        // Separate from the deadlines: a read or write that stalls this long raises
        // BEV_EVENT_TIMEOUT, which closes the connection in happened.
        bufferevent_set_timeouts(events, &idle, &idle);
        bufferevent_setcb(events, &Impl::readable, &Impl::written, &Impl::happened,
                          connection.get());
        bufferevent_enable(events, EV_READ | EV_WRITE);
        // Counted only once the connection exists, so each decrement in close matches an increment
        // here.
        ++connectionsFrom[address];
        connections.emplace(connection->id, std::move(connection));
    }

    // Destroys the Connection through the map, so the pointer must not be used after this call.
    void close(Connection* connection)
    {
        bufferevent_free(connection->events);
        event_free(connection->deadline);
        // Gives back the body budget reserved in readHeaderOf; refused bodies reserved nothing.
        bodyBytesHeld -= connection->reserved;
        if (--connectionsFrom[connection->address] <= 0)
            connectionsFrom.erase(connection->address);
        connections.erase(connection->id);
    }

    // Writes the answer and closes once it is out; what the client still sends is dropped.
    void answerAndClose(Connection* connection, const std::string& answer)
    {
        // In Closing, read drains what arrives and written closes the connection once the output
        // buffer is empty.
        connection->stage = Stage::Closing;
        evtimer_del(connection->deadline);
        // Reading was turned off in handOn; it is turned back on so the client's further bytes are
        // drained rather than left unread.
        bufferevent_enable(connection->events, EV_READ);
        bufferevent_write(connection->events, answer.data(), answer.size());
    }

    static void readable(bufferevent*, void* context)
    {
        auto* connection = static_cast<Connection*>(context);
        connection->front->read(connection);
    }

    // When the header completes, the same call goes on into the Body or Discard branch, so body
    // bytes that arrived with the header are used at once.
    void read(Connection* connection)
    {
        evbuffer* input = bufferevent_get_input(connection->events);
        if (connection->stage == Stage::Header && !readHeaderOf(connection, input))
            return;
        if (connection->stage == Stage::Body) {
            // Takes no more than the declared length: with Content-Length 10 and 4 bytes received,
            // remaining drops to 6.
            const size_t count = std::min(evbuffer_get_length(input), connection->remaining);
            const size_t had = connection->request.size();
            connection->request.resize(had + count);
            evbuffer_remove(input, connection->request.data() + had, count);
            connection->remaining -= count;
            if (connection->remaining == 0)
                handOn(connection);
            return;
        }
        if (connection->stage == Stage::Discard) {
            const size_t count = std::min(evbuffer_get_length(input), connection->remaining);
            evbuffer_drain(input, count);
            connection->remaining -= count;
            if (connection->remaining == 0)
                answerAndClose(connection, connection->refusal);
            return;
        }
        // Nothing more is taken from a client whose request is complete.
        evbuffer_drain(input, evbuffer_get_length(input));
    }

    // True when the header is complete and the connection went on to its body.
    bool readHeaderOf(Connection* connection, evbuffer* input)
    {
        // The header length includes the four terminating bytes; without them everything buffered
        // so far counts, so a header that never ends is refused once it passes the limit.
        const evbuffer_ptr end = evbuffer_search(input, "\r\n\r\n", 4, nullptr);
        const size_t headerLength = end.pos < 0 ? evbuffer_get_length(input) : size_t(end.pos) + 4;
        if (headerLength > limits.headerLimit) {
            answerAndClose(connection,
                           plainAnswer(431, "Request Header Fields Too Large",
                                       "The request header is larger than " +
                                           std::to_string(limits.headerLimit) + " bytes."));
            return false;
        }
        if (end.pos < 0)
            return false;
        std::string header(headerLength, '\0');
        // Only the header is removed; body bytes stay in the buffer for read.
        evbuffer_remove(input, header.data(), headerLength);
        evtimer_del(connection->deadline);
        const HeaderFacts facts = readHeader(header);
        if (!facts.valid) {
            answerAndClose(connection,
                           plainAnswer(400, "Bad Request", "The request header is damaged."));
            return false;
        }
        if (facts.hasTransferEncoding) {
            answerAndClose(connection, plainAnswer(411, "Length Required",
                                                   "Send the request body with a Content-Length."));
            return false;
        }
        // A body over bodyLimit is refused before it touches the shared budget.
        if (facts.contentLength > limits.bodyLimit) {
            refuseBody(connection, facts);
            return false;
        }
        // The budget covers every body being held at once: with a budget of 10 MB and 8 MB held, a
        // 3 MB body gets 503.
        if (bodyBytesHeld + facts.contentLength > limits.bodyBudget) {
            answerAndClose(connection,
                           plainAnswer(503, "Service Unavailable",
                                       "The service is receiving too much at once; send the "
                                       "request again in a moment."));
            return false;
        }
        // Held until the connection closes, not released when the request goes to a worker.
        connection->reserved = facts.contentLength;
        bodyBytesHeld += facts.contentLength;
        connection->request = facts.handedOn;
        connection->request.reserve(facts.handedOn.size() + facts.contentLength);
        connection->remaining = facts.contentLength;
        connection->stage = Stage::Body;
        // 25 is the length of the literal; no 100 Continue is sent when there is no body to
        // invite.
        if (facts.expectsContinue && facts.contentLength > 0)
            bufferevent_write(connection->events, "HTTP/1.1 100 Continue\r\n\r\n", 25);
        armBodyDeadline(connection, facts.contentLength);
        return true;
    }

    // With a 1 MB limit, a 1.5 MB body sent without Expect is read and dropped before the 413; a 3
    // MB body, or any body with Expect, gets the 413 at once.
    void refuseBody(Connection* connection, const HeaderFacts& facts)
    {
        const std::string refusal = plainAnswer(413, "Payload Too Large",
                                                "The request body is larger than " +
                                                    std::to_string(limits.bodyLimit) + " bytes.");
        // A client that waits for leave to send gets the answer at once; one that sends anyway
        // has its body read and dropped, within the same deadline, up to twice the limit.
        if (facts.expectsContinue || facts.contentLength > 2 * limits.bodyLimit) {
            answerAndClose(connection, refusal);
            return;
        }
        connection->stage = Stage::Discard;
        connection->remaining = facts.contentLength;
        connection->refusal = refusal;
        armBodyDeadline(connection, facts.contentLength);
    }

    // The deadline grows by one second for each bodyBytesPerSecond bytes: 10 s plus 1,000,000
    // bytes at 100,000 bytes per second gives 20 s; the max guards a zero rate.
    void armBodyDeadline(Connection* connection, size_t length)
    {
        const auto deadline =
            limits.bodyDeadline +
            std::chrono::seconds(length / std::max<size_t>(1, limits.bodyBytesPerSecond));
        const timeval value =
            timeValue(std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
        evtimer_add(connection->deadline, &value);
    }

    // Reading stops while a worker answers; the job captures the id rather than the Connection,
    // because the connection may be closed before the answer is ready.
    void handOn(Connection* connection)
    {
        evtimer_del(connection->deadline);
        connection->stage = Stage::Working;
        bufferevent_disable(connection->events, EV_READ);
        auto job = [this, id = connection->id, handlers = connection->listener->handlers,
                    request = std::move(connection->request), address = connection->address,
                    port = connection->port] {
            std::string answer = handlers->answer(request, address, port);
            {
                std::lock_guard lock(answersMutex);
                answers.emplace_back(id, std::move(answer));
            }
            // Safe to call from a worker only because useThreads ran before the base was created.
            event_active(wake, EV_READ, 0);
        };
        {
            std::lock_guard lock(jobsMutex);
            jobs.push_back(std::move(job));
        }
        jobsReady.notify_one();
    }

    // Swaps the list out under the lock so writing happens without holding it; answers whose
    // connection has already closed are dropped.
    static void answersReady(evutil_socket_t, short, void* context)
    {
        auto* front = static_cast<Impl*>(context);
        std::vector<std::pair<std::uint64_t, std::string>> ready;
        {
            std::lock_guard lock(front->answersMutex);
            ready.swap(front->answers);
        }
        for (auto& [id, answer] : ready) {
            const auto it = front->connections.find(id);
            if (it != front->connections.end())
                front->answerAndClose(it->second.get(), answer);
        }
    }

    static void written(bufferevent* events, void* context)
    {
        auto* connection = static_cast<Connection*>(context);
        // Fires whenever output has been written; only a Closing connection with nothing left to
        // send is closed.
        if (connection->stage == Stage::Closing &&
            evbuffer_get_length(bufferevent_get_output(events)) == 0)
            connection->front->close(connection);
    }

    static void happened(bufferevent*, short what, void* context)
    {
        auto* connection = static_cast<Connection*>(context);
        // A client that stopped sending after its request still gets the answer.
        if ((what & BEV_EVENT_EOF) && (what & BEV_EVENT_READING) &&
            (connection->stage == Stage::Working || connection->stage == Stage::Closing)) {
            bufferevent_disable(connection->events, EV_READ);
            return;
        }
        // In any other case, end of input, an error or an idle timeout closes the connection and
        // drops any answer still to come.
        if (what & (BEV_EVENT_EOF | BEV_EVENT_ERROR | BEV_EVENT_TIMEOUT))
            connection->front->close(connection);
    }

    static void deadlinePassed(evutil_socket_t, short, void* context)
    {
        auto* connection = static_cast<Connection*>(context);
        Impl* front = connection->front;
        // Inside TLS nothing can be said before the handshake is done: such a client is dropped.
        if (connection->stage == Stage::Header && connection->listener->tls) {
            front->close(connection);
            return;
        }
        // Body and Discard stages both get the body message.
        const bool header = connection->stage == Stage::Header;
        front->answerAndClose(connection,
                              plainAnswer(408, "Request Timeout",
                                          header ? "The request header did not arrive in time."
                                                 : "The request body did not arrive in time."));
    }

    static void stopNow(evutil_socket_t, short, void* context)
    {
        // The current dispatch ends, which lets run join the workers and return.
        event_base_loopbreak(static_cast<Impl*>(context)->base);
    }

    FrontLimits limits;
    event_base* base = nullptr;
    event* wake = nullptr;
    event* stopEvent = nullptr;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Open connections per peer address; an address is removed when its count reaches zero.
    std::map<std::string, int> connectionsFrom;
    // Ids only grow, so a late answer can never reach a newer connection that reused a pointer.
    std::uint64_t nextId = 1;
    // Sum of the reservations of open connections.
    size_t bodyBytesHeld = 0;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<std::function<void()>> jobs;
    // Read and written only under jobsMutex.
    bool stopping = false;
    std::vector<std::thread> workers;

    std::mutex answersMutex;
    std::vector<std::pair<std::uint64_t, std::string>> answers;
};

RequestFront::RequestFront(FrontLimits limits) : m_impl(std::make_unique<Impl>(limits)) {}

RequestFront::~RequestFront() = default;

// Returns the port actually bound, which matters when port is 0, or -1 on any failure.
int RequestFront::listen(const std::string& host, int port, RequestHandlers& handlers,
                         ssl_ctx_st* tls)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int socketHandle = -1;
    // The first resolved address that both binds and listens is used; the others are not tried
    // after it.
    for (addrinfo* candidate = found; candidate && socketHandle < 0;
         candidate = candidate->ai_next) {
        socketHandle =
            ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                     candidate->ai_protocol);
        if (socketHandle < 0)
            continue;
        const int yes = 1;
        setsockopt(socketHandle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(socketHandle, candidate->ai_addr, candidate->ai_addrlen) != 0 ||
            ::listen(socketHandle, 1024) != 0) {
            ::close(socketHandle);
            socketHandle = -1;
        }
    }
    freeaddrinfo(found);
    if (socketHandle < 0)
        return -1;

    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    // Reads back the bound port, which the system chooses when port 0 was asked for.
    getsockname(socketHandle, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    char service[NI_MAXSERV] = "";
    getnameinfo(reinterpret_cast<sockaddr*>(&bound), boundLength, nullptr, 0, service,
                sizeof service, NI_NUMERICSERV);

    auto listener = std::make_unique<Impl::Listener>();
    listener->front = m_impl.get();
    listener->handlers = &handlers;
    listener->tls = tls;
    // With LEV_OPT_CLOSE_ON_FREE the socket belongs to the evconnlistener and is closed when the
    // destructor frees it.
    listener->listener = evconnlistener_new(m_impl->base, &Impl::accept, listener.get(),
                                            LEV_OPT_CLOSE_ON_FREE, 0, socketHandle);
    if (!listener->listener) {
        ::close(socketHandle);
        return -1;
    }
    m_impl->listeners.push_back(std::move(listener));
    return std::atoi(service);
}

void RequestFront::run()
{
    // Blocks in the loop until stop is called or no events remain.
    m_impl->startWorkers();
    event_base_dispatch(m_impl->base);
    // The handlers' owners may go as soon as this returns: no worker may still be using them.
    m_impl->stopWorkers();
}

void RequestFront::stop()
{
    // Taken by the loop when it runs, also when it has not started yet.
    event_active(m_impl->stopEvent, EV_READ, 0);
}

} // namespace kivo::service
