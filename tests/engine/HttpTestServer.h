#pragma once

// A real HTTP server on 127.0.0.1 (cpp-httplib) with the pages the engine tests fetch.

#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace kivo::enginetest {

// Serves fixed pages from a cpp-httplib server on a free loopback port, run on its own thread.
// Plain pages return fixed bytes; other handlers give a 404, a redirect, a late answer, a chunked
// body with no announced size, and a slow trickle. The constructor returns only once the server is
// accepting connections. The destructor raises m_stopping so the trickle ends, stops the server
// and joins the thread.
class HttpTestServer
{
public:
    static constexpr int kBigSize = 5000;
    // Larger than a file-size limit a test sets, to fill a "disk" halfway through a download.
    static constexpr int kLargeSize = 256 * 1024;

    HttpTestServer()
    {
        page("/value.txt", "name=Ann;age=3\r\n");
        // The literal is split so that the hex escape \x02 cannot take the "b" of "binary" as
        // another hex digit. The length of 10 keeps the leading NUL byte, so the body is 3 bytes,
        // "binary" and \xff.
        page("/file.bin", std::string("\x00\x01\x02"
                                      "binary\xff",
                                      10));
        page("/big", std::string(kBigSize, 'x'));
        page("/large", std::string(kLargeSize, 'w'));
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        m_server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/value.txt");
        });
        // Answers after a while: a step that waits for it.
        m_server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            response.set_content("slow content", "text/plain");
        });
        // Big, with no announced size, sent in pieces.
        m_server.Get("/unannounced", [](const httplib::Request&, httplib::Response& response) {
            // Each call writes 500 bytes until the offset reaches kBigSize, so the body is ten
            // pieces, 5000 bytes in all.
            response.set_chunked_content_provider("application/octet-stream",
                                                  [](size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= size_t(kBigSize)) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      const std::string piece(500, 'y');
                                                      return sink.write(piece.data(), piece.size());
                                                  });
        });
        // A byte every 100 ms for a minute: only breaking off ends it early.
        m_server.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/plain", [this](size_t offset, httplib::DataSink& sink) {
                    // At 600 bytes, sent one every 100 ms, the body takes a minute. m_stopping
                    // lets the destructor end it sooner.
                    if (offset >= 600 || m_stopping) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return sink.write("z", 1);
                });
        });
        // Binding first gives the port before the listening thread starts, so url() is correct as
        // soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the server is running, so a test's first request is never refused.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~HttpTestServer()
    {
        // Set before stop() so that a trickle still sending ends, letting the thread be joined.
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

private:
    void page(const char* path, std::string body)
    {
        // The body is captured by value, so each handler owns its own copy once page() returns.
        m_server.Get(path, [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};

} // namespace kivo::enginetest
