#pragma once

// The service's front: one event loop that holds every client connection, reads each request
// whole (header, then body) without tying up a thread, and only then hands it to a worker that
// answers it with the request handlers. A client that sends slowly costs one buffer, not a
// worker, so a few hundred of them cannot stop the service from answering others. The front
// also bounds what one client may hold: a deadline for the whole request header, a deadline
// for the body that grows with its length, a limit of connections per address, and a limit of
// connections in all.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

struct ssl_ctx_st;

namespace kivo::service {

struct FrontLimits
{
    // From accepting the connection (TLS handshake included) to the blank line after the header.
    std::chrono::milliseconds headerDeadline{std::chrono::seconds(10)};
    // The body's deadline: a fixed part, and one second more per bodyBytesPerSecond bytes.
    std::chrono::milliseconds bodyDeadline{std::chrono::seconds(60)};
    std::size_t bodyBytesPerSecond = 64 * 1024;
    // No byte in either direction for this long ends the connection.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
    int connectionsPerAddress = 64;
    int connections = 4000;
    std::size_t headerLimit = 64 * 1024;
    std::size_t bodyLimit = 64 * 1024 * 1024;
    // The request bodies held at one time, all connections together: a request whose body would
    // pass it is answered 503 at once rather than have the clients fill the memory.
    std::size_t bodyBudget = std::size_t{512} * 1024 * 1024;
    int workers = 8;
};

// The request handlers of one address (routes, error handler, default headers as
// httplib::Server has them), applied to a request that the front has read whole.
class RequestHandlers : public httplib::Server
{
public:
    // The complete answer (status line, headers, body) to one complete request. The
    // connection closes after it.
    std::string answer(const std::string& request, const std::string& remoteAddress,
                       int remotePort);
};

class RequestFront
{
public:
    explicit RequestFront(FrontLimits limits = {});
    ~RequestFront();
    RequestFront(const RequestFront&) = delete;
    RequestFront& operator=(const RequestFront&) = delete;

    // Listens on host:port (0: any free port) for plain HTTP, or for HTTPS when tls is given;
    // the port in use, or -1 when the address cannot be used. The handlers and the TLS context
    // must outlive the front.
    int listen(const std::string& host, int port, RequestHandlers& handlers,
               ssl_ctx_st* tls = nullptr);

    // Serves until stop() is called (from any thread).
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A TLS context for a server with this certificate and key, TLS 1.2 and later only; nullptr
// when they cannot be used.
ssl_ctx_st* makeServerTls(const std::string& certificatePath, const std::string& keyPath);

} // namespace kivo::service
