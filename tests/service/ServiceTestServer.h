/*
 * Runs both servers for the lifetime of one object. The constructor writes a fresh certificate
 * into a temporary folder, registers the handlers, binds each server to a free loopback port and
 * starts its listening loop on a thread of its own, waiting until both run. Tests then pass
 * endpoints() to the client and may change the answers through the setters at any time. Every
 * handler first records its request and then answers from those settings under one mutex. The
 * destructor releases any delayed handler before it stops and joins both threads.
 */
#pragma once

// A real custom functions service for tests: an HTTPS server on 127.0.0.1 for the four posts
// (with a self-signed certificate for 127.0.0.1 made by the openssl command) and a plain HTTP
// server for the two queries and the package folder. Both record every request as it arrived.

#include "service/ServiceClient.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test {

// One request as the server saw it, copied out of httplib so tests can inspect it after the
// handler returns; files holds the multipart parts keyed by part name.
struct SeenRequest
{
    std::string method;
    std::string path;
    std::string target; // path and query as sent, before decoding
    std::string body;
    std::string contentType;
    std::string userAgent;
    httplib::MultipartFormDataMap files;
};

// Makes cert.pem and key.pem for 127.0.0.1 in a folder; false when openssl is missing.
inline bool makeCertificate(const QString& folder, const QString& commonName = "127.0.0.1")
{
    // -nodes leaves the key unencrypted so the server can load it without a passphrase; the
    // subjectAltName IP entry lets a client match the certificate against the IP address it
    // connects to.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   folder + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   folder + QStringLiteral("/cert.pem"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:") + commonName});
    // waitForFinished also returns false when openssl could not be started at all or ran past 60
    // s, so a missing tool gives false here rather than an exception.
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

class ServiceTestServer
{
public:
    ServiceTestServer()
    {
        // Throwing here makes every test that uses the server fail at setup instead of running
        // without HTTPS.
        if (!m_folder.isValid() || !makeCertificate(m_folder.path()))
            throw std::runtime_error("cannot make a test certificate");
        m_https = std::make_unique<httplib::SSLServer>(
            (m_folder.path() + QStringLiteral("/cert.pem")).toStdString().c_str(),
            (m_folder.path() + QStringLiteral("/key.pem")).toStdString().c_str());
        // The four post pages share one handler, so setPostStatus changes all of them at once.
        for (const char* page : {"/newcf.php", "/uploadfile.php", "/updatecf.php", "/newmsg.php"}) {
            m_https->Post(page,
                          [this](const httplib::Request& request, httplib::Response& response) {
                              record(request);
                              answerPost(request, response);
                          });
        }
        // Where redirected posts end up.
        m_https->Get("/landed",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         record(request);
                         response.set_content("ok", "text/plain");
                     });
        m_http.Get("/timestamp.php",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       // Recorded before the delay, so a request the client has already given up
                       // on still counts in requests().
                       record(request);
                       delay(m_delay);
                       // Locked only after the delay, so the setters are not blocked while a slow
                       // answer waits.
                       const std::lock_guard lock(m_mutex);
                       // Any status other than 200 goes out with an empty body.
                       if (m_timeStampStatus != 200) {
                           response.status = m_timeStampStatus;
                           return;
                       }
                       response.set_content(m_timeStamp, m_timeStampType);
                   });
        m_http.Get("/getcfs.php",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       record(request);
                       const std::lock_guard lock(m_mutex);
                       if (m_listStatus != 200) {
                           response.status = m_listStatus;
                           return;
                       }
                       response.set_content(m_list, "text/plain");
                   });
        // Capture group 1 is everything after /cffiles/, and request.matches[1] looks it up as the
        // package name.
        m_http.Get(R"(/cffiles/(.*))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       record(request);
                       delay(m_packageDelay);
                       const std::lock_guard lock(m_mutex);
                       const auto found = m_packages.find(request.matches[1].str());
                       if (found == m_packages.end()) {
                           response.status = 404;
                           return;
                       }
                       response.set_content(found->second, "application/octet-stream");
                   });
        // bind_to_any_port returns the port the system picked; binding before the threads start
        // means endpoints() has the real ports as soon as the constructor returns.
        m_httpsPort = m_https->bind_to_any_port("127.0.0.1");
        m_httpPort = m_http.bind_to_any_port("127.0.0.1");
        m_httpsThread = std::thread([this] { m_https->listen_after_bind(); });
        m_httpThread = std::thread([this] { m_http.listen_after_bind(); });
        // Polls until both loops run, so a test's first request cannot arrive before the server
        // accepts.
        while (!m_https->is_running() || !m_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~ServiceTestServer()
    {
        // Set first so that any handler waiting in delay() leaves its loop within one 20 ms step;
        // otherwise stop() and the joins could sit out a 30 s delay.
        m_release = true;
        m_https->stop();
        m_http.stop();
        // listen_after_bind returns once stop() has been called, so both joins end.
        m_httpsThread.join();
        m_httpThread.join();
    }

    ServiceEndpoints endpoints() const
    {
        ServiceEndpoints endpoints;
        endpoints.postBase = QStringLiteral("https://127.0.0.1:%1/").arg(m_httpsPort);
        endpoints.queryBase = QStringLiteral("http://127.0.0.1:%1/").arg(m_httpPort);
        endpoints.packageBase = QStringLiteral("http://127.0.0.1:%1/cffiles/").arg(m_httpPort);
        endpoints.certificatePath = certificatePath();
        // Short connect and total limits keep a failing test from hanging; syncPackageSeconds is
        // not set here.
        endpoints.connectSeconds = 5;
        endpoints.totalSeconds = 10;
        endpoints.packageSeconds = 10;
        return endpoints;
    }

    QString certificatePath() const { return m_folder.path() + QStringLiteral("/cert.pem"); }

    std::vector<SeenRequest> requests() const
    {
        const std::lock_guard lock(m_mutex);
        // Returns a copy, so callers can iterate while handlers keep appending.
        return m_requests;
    }
    std::vector<SeenRequest> requestsTo(const std::string& path) const
    {
        std::vector<SeenRequest> found;
        for (const SeenRequest& request : requests()) {
            // Compares path, which holds no query string, so requestsTo("/timestamp.php") matches
            // whatever key and breaker were sent.
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    void setTimeStamp(std::string text, std::string type = "text/plain", int status = 200)
    {
        const std::lock_guard lock(m_mutex);
        m_timeStamp = std::move(text);
        m_timeStampType = std::move(type);
        m_timeStampStatus = status;
    }
    void setList(std::string text, int status = 200)
    {
        const std::lock_guard lock(m_mutex);
        m_list = std::move(text);
        m_listStatus = status;
    }
    void setPackage(const std::string& name, std::string bytes)
    {
        const std::lock_guard lock(m_mutex);
        // A later call with the same name replaces the bytes.
        m_packages[name] = std::move(bytes);
    }
    // Every post answers with this status; a 302 sends the client to /landed.
    void setPostStatus(int status)
    {
        const std::lock_guard lock(m_mutex);
        m_postStatus = status;
    }
    // The time stamp answers only after this long (or when the server stops).
    void setTimeStampDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    // Each package answers only after this long.
    void setPackageDelay(std::chrono::milliseconds delay) { m_packageDelay = delay; }

private:
    // The copy is built before locking, so only the append holds the mutex.
    void record(const httplib::Request& request)
    {
        SeenRequest seen;
        seen.method = request.method;
        seen.path = request.path;
        seen.target = request.target;
        seen.body = request.body;
        seen.contentType = request.get_header_value("Content-Type");
        seen.userAgent = request.get_header_value("User-Agent");
        seen.files = request.files;
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(seen));
    }

    void answerPost(const httplib::Request&, httplib::Response& response)
    {
        const std::lock_guard lock(m_mutex);
        if (m_postStatus == 302) {
            // A relative location; following it leads to the /landed GET on the same HTTPS server.
            response.set_redirect("/landed");
            return;
        }
        // Every other status, 500 included, still carries the body "thanks".
        response.status = m_postStatus;
        response.set_content("thanks", "text/plain");
    }

    void delay(const std::atomic<std::chrono::milliseconds>& length)
    {
        // The length is read once on entry, so a setter called during the wait does not change it.
        const auto until = std::chrono::steady_clock::now() + length.load();
        // Polls in 20 ms steps and ends at the deadline or as soon as the destructor sets
        // m_release.
        while (!m_release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    QTemporaryDir m_folder;
    std::unique_ptr<httplib::SSLServer> m_https;
    httplib::Server m_http;
    int m_httpsPort = 0;
    int m_httpPort = 0;
    std::thread m_httpsThread;
    std::thread m_httpThread;
    // mutable so the const requests() can lock it; it guards the request list and every answer
    // setting, but not the atomics below.
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
    std::string m_timeStamp;
    std::string m_timeStampType = "text/plain";
    int m_timeStampStatus = 200;
    std::string m_list;
    int m_listStatus = 200;
    std::map<std::string, std::string> m_packages;
    int m_postStatus = 200;
    // Atomic because handlers read it on server threads without taking the mutex.
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
    std::atomic<std::chrono::milliseconds> m_packageDelay{std::chrono::milliseconds(0)};
    // Set only by the destructor, to cut short every running delay.
    std::atomic<bool> m_release{false};
};

} // namespace kivo::test
