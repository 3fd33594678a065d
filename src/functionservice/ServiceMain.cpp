// kivo-service: the reference custom functions service. See --help.

#include "functionservice/DeveloperPage.h"
#include "functionservice/ServiceCertificate.h"
#include "functionservice/ServiceProtocol.h"
#include "functionservice/ServiceRequests.h"
#include "functionservice/ServiceStore.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace kivo::service {

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    return signals;
}

namespace {

constexpr const char* kHelp =
    R"(Usage: kivo-service --data DIR [--https HOST:PORT] [--http HOST:PORT]

The reference custom functions service of Kivo Software Builder: it takes the
custom functions that users order from the builder's Functions view, keeps
them with their project snapshots, messages and packages in DIR/service.sqlite,
and answers the builder's synchronisation.

  --data DIR         the data folder (made when missing)
  --https HOST:PORT  where the builder's posts arrive: newcf.php, uploadfile.php,
                     updatecf.php, newmsg.php (default 127.0.0.1:8443)
  --http HOST:PORT   where the builder's queries arrive: timestamp.php,
                     getcfs.php, the packages in cffiles/GUID.bpl, and the
                     developer page /dev/ (default 127.0.0.1:8080)
  --help             this text
  --version          the version

A port of 0 takes any free port; the addresses in use are printed at start.

On first start the service makes DIR/cert.pem and DIR/key.pem, a self-signed
certificate for 127.0.0.1 and localhost, which the builder trusts (its
default is ~/.local/share/kivo/service/cert.pem, where `make service` keeps
its data), and a first account, whose key it prints: enter that key in the
builder's Account dialog. Every start prints the first account's key again.

The developer page, http://HOST:PORT/dev/ on the --http address, lists the
orders with their descriptions and project snapshots; there the service's
developers set status, working flag, labour time and cost, read and answer
messages, upload packages and add accounts. It has no password: keep the
--http address on 127.0.0.1 (the default) unless the network is trusted.
)";

// What stops the service, and what wakes the thread waiting for that when it stopped anyway.
constexpr int kWakeSignal = SIGUSR1;

struct Endpoint
{
    std::string host;
    int port = 0;
};

std::optional<Endpoint> parseEndpoint(const std::string& text)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port = parseInteger(text.substr(colon + 1));
    if (!port || *port < 0 || *port > 65535)
        return std::nullopt;
    return Endpoint{host, *port};
}

struct Options
{
    std::string dataDir;
    Endpoint https{"127.0.0.1", 8443};
    Endpoint http{"127.0.0.1", 8080};
};

// Nullopt after printing help, the version or an error; the exit code goes to exitCode.
std::optional<Options> parseArguments(int argc, char** argv, int& exitCode)
{
    Options options;
    exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kHelp;
            return std::nullopt;
        }
        if (argument == "--version") {
            std::cout << "kivo-service " << KIVO_VERSION << "\n";
            return std::nullopt;
        }
        const bool takesValue =
            argument == "--data" || argument == "--https" || argument == "--http";
        if (!takesValue || i + 1 >= argc) {
            std::cerr << "kivo-service: " << (takesValue ? "missing value for " : "unknown option ")
                      << argument << " (see --help)\n";
            exitCode = 2;
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (argument == "--data") {
            options.dataDir = value;
            continue;
        }
        const auto endpoint = parseEndpoint(value);
        if (!endpoint) {
            std::cerr << "kivo-service: " << argument << " takes HOST:PORT, not " << value << "\n";
            exitCode = 2;
            return std::nullopt;
        }
        (argument == "--https" ? options.https : options.http) = *endpoint;
    }
    if (options.dataDir.empty()) {
        std::cerr << "kivo-service: --data DIR is required (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}

// Binds the server; returns the port in use, or -1.
int bind(httplib::Server& server, const Endpoint& endpoint)
{
    if (endpoint.port == 0)
        return server.bind_to_any_port(endpoint.host);
    return server.bind_to_port(endpoint.host, endpoint.port) ? endpoint.port : -1;
}

std::string address(const char* scheme, const std::string& host, int port)
{
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(scheme) + "://" + shown + ":" + std::to_string(port) + "/";
}

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

int run(const Options& options)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(options.dataDir, error);
    if (error) {
        std::cerr << "kivo-service: cannot make " << options.dataDir << ": " << error.message()
                  << "\n";
        return 1;
    }
    const fs::path dataDir = fs::absolute(options.dataDir);
    const std::string certificatePath = (dataDir / "cert.pem").string();
    const std::string keyPath = (dataDir / "key.pem").string();

    const bool madeCertificate = ensureCertificate(certificatePath, keyPath);
    ServiceStore store((dataDir / "service.sqlite").string());

    std::vector<Account> accounts = store.accounts();
    const bool madeAccount = accounts.empty();
    if (madeAccount)
        accounts.push_back(store.createAccount("First account"));

    httplib::SSLServer https(certificatePath.c_str(), keyPath.c_str());
    if (!https.is_valid()) {
        std::cerr << "kivo-service: cannot use " << certificatePath << " with " << keyPath
                  << " (delete both to have new ones made)\n";
        return 1;
    }
    httplib::Server http;

    const int httpsPort = bind(https, options.https);
    if (httpsPort < 0) {
        std::cerr << "kivo-service: cannot listen on " << options.https.host << ":"
                  << options.https.port << " (in use by another program? choose another with "
                  << "--https HOST:PORT)\n";
        return 1;
    }
    const int httpPort = bind(http, options.http);
    if (httpPort < 0) {
        std::cerr << "kivo-service: cannot listen on " << options.http.host << ":"
                  << options.http.port << " (in use by another program? choose another with "
                  << "--http HOST:PORT)\n";
        return 1;
    }

    const ServiceAddresses addresses{address("https", options.https.host, httpsPort),
                                     address("http", options.http.host, httpPort),
                                     address("http", options.http.host, httpPort) + "cffiles/",
                                     certificatePath};
    ServiceRequests requests(store);
    DeveloperPage developerPage(store, addresses, randomHex(16));
    for (httplib::Server* server : {static_cast<httplib::Server*>(&https), &http}) {
        server->set_payload_max_length(kUploadLimit);
        describeErrors(*server);
        requests.addQueries(*server);
    }
    requests.addPosts(https);
    requests.refusePosts(http, addresses.posts);
    developerPage.add(http);

    std::cout << "kivo-service " << KIVO_VERSION << "\n"
              << "Data folder:     " << dataDir.string() << "\n"
              << "Certificate:     " << certificatePath << (madeCertificate ? " (made now)" : "")
              << "\n"
              << (madeAccount ? "Made the first account; its key: " : "First account's key:  ")
              << accounts.front().key << "\n"
              << "Posts (HTTPS):   " << addresses.posts << "\n"
              << "Queries (HTTP):  " << addresses.queries << "\n"
              << "Packages:        " << addresses.packages << "\n"
              << "Developer page:  " << addresses.queries << "dev/\n";
    if (!isLoopback(options.http.host))
        std::cout << "Warning: the developer page has no password and listens on "
                  << options.http.host << ".\n";
    std::cout << "Ready." << std::endl;

    // Stop both servers on SIGINT or SIGTERM; the signals are blocked in every thread and taken
    // by this one.
    std::thread signalWaiter([&] {
        const sigset_t signals = stopSignals();
        int signal = 0;
        sigwait(&signals, &signal);
        https.stop();
        http.stop();
    });
    std::thread httpsThread([&] { https.listen_after_bind(); });
    http.listen_after_bind();
    https.stop();
    httpsThread.join();
    // Wakes the waiter when the servers ended on their own.
    pthread_kill(signalWaiter.native_handle(), kWakeSignal);
    signalWaiter.join();
    std::cout << "Stopped." << std::endl;
    return 0;
}

} // namespace
} // namespace kivo::service

int main(int argc, char** argv)
{
    // Blocked before any thread starts, so that only the waiting thread takes them.
    const sigset_t signals = kivo::service::stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int exitCode = 0;
    const auto options = kivo::service::parseArguments(argc, argv, exitCode);
    if (!options)
        return exitCode;
    try {
        return kivo::service::run(*options);
    } catch (const std::exception& error) {
        std::cerr << "kivo-service: " << error.what() << "\n";
        return 1;
    }
}
