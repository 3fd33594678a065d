// kivo-service: the reference custom functions service. See --help.

#include "functionservice/DataFolder.h"
#include "functionservice/DeveloperPage.h"
#include "functionservice/RequestFront.h"
#include "functionservice/ServiceCertificate.h"
#include "functionservice/ServiceProtocol.h"
#include "functionservice/ServiceRequests.h"
#include "functionservice/ServiceStore.h"

#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace kivo::service {

// Gives the same set to main, which blocks it before any thread starts, and to the waiting thread,
// which takes it with sigwait. SIGUSR1 is in the set only as the wake signal: because it is
// blocked everywhere, the pthread_kill sent after front.run() stays pending until sigwait takes
// it, and its default action never ends the process.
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

// The 10 seconds and 64 connections stated at its end are the FrontLimits defaults for
// headerDeadline and connectionsPerAddress, which frontLimits() leaves as they are; change them
// together.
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
its data), and a first account, whose key it prints once: enter that key in
the builder's Account dialog. The service keeps only a hash of each account
key, so a key is shown only when its account is made (more accounts are made
on the developer page). The data folder is kept readable by its owner only
(0700, its files 0600); a start that finds it wider says so and narrows it.

Project uploads (uploadfile.php) carry no account key: an order takes exactly
one project upload, within 10 minutes after the order; a second upload is
refused with 409 and a later one with 403.

The developer page, http://HOST:PORT/dev/ on the --http address, lists the
orders with their descriptions and project snapshots; there the service's
developers set status, working flag, labour time and cost, read and answer
messages, upload packages and add accounts. It has no password: keep the
--http address on 127.0.0.1 (the default) unless the network is trusted. It
answers only under the names of the address it listens on (for 0.0.0.0: this
machine's addresses, its host name and localhost) and takes form posts only
from itself (Origin or Referer).

Every connection is read in full before it is answered, so slow clients do
not hold up others: the request header must arrive within 10 seconds of
connecting, and one address may hold at most 64 connections at a time.
)";

// What stops the service, and what wakes the thread waiting for that when it stopped anyway.
constexpr int kWakeSignal = SIGUSR1;

// Port 0 asks listen for any free port, so the port in use is known only after listening.
struct Endpoint
{
    std::string host;
    int port = 0;
};

// Splits at the last colon so that an IPv6 host keeps its own colons: "[::1]:8443" gives host
// "::1" (brackets stripped) and port 8443. Text without a colon, an empty host such as ":8080", or
// a port outside 0 to 65535 gives nullopt.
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
    // Both defaults are loopback, so nothing listens beyond this machine unless asked.
    Endpoint https{"127.0.0.1", 8443};
    Endpoint http{"127.0.0.1", 8080};
};

// Nullopt after printing help, the version or an error; the exit code goes to exitCode.
std::optional<Options> parseArguments(int argc, char** argv, int& exitCode)
{
    // Arguments are read left to right. --help and --version answer at once with exit code 0, even
    // when another option is wrong or --data is missing. A repeated option keeps its last value.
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
        // An unknown option, or an option that takes a value given last, gives exit code 2, the
        // usual code for bad usage.
        if (!takesValue || i + 1 >= argc) {
            std::cerr << "kivo-service: " << (takesValue ? "missing value for " : "unknown option ")
                      << argument << " (see --help)\n";
            exitCode = 2;
            return std::nullopt;
        }
        // Takes the next argument as the value whatever it looks like, so "--data --http" sets the
        // data folder to "--http".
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
    // Checked only after the loop, so --help works without --data.
    if (options.dataDir.empty()) {
        std::cerr << "kivo-service: --data DIR is required (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    return options;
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

// Each connection takes a file handle; hundreds of slow clients must not use them all up.
void allowManyConnections()
{
    rlimit limit{};
    // Raises the soft limit up to the hard one. A failing getrlimit or setrlimit is ignored, and
    // the service runs with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Must run after allowManyConnections, as run() does, so it sees the raised limit. With a soft
// limit of 1024, connections becomes min(4000, 960) = 960; with 50 it becomes max(16, -14) = 16.
// An unlimited soft limit keeps 4000.
FrontLimits frontLimits()
{
    FrontLimits limits;
    // The same limit that run() gives each server with set_payload_max_length.
    limits.bodyLimit = kUploadLimit;
    rlimit files{};
    // Room for the database, the listeners and the workers besides the connections.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        limits.connections = std::max(16, std::min(limits.connections, int(files.rlim_cur) - 64));
    return limits;
}

void printAccounts(const std::optional<Account>& made, size_t count)
{
    if (made)
        std::cout << "Made the first account; its key: " << made->key << "\n"
                  << "                 (shown only now: enter it in the builder's Account "
                     "dialog; the service keeps only a hash of it)\n";
    else
        std::cout << "Accounts:        " << count
                  << " (keys are shown only when made; add one on the developer page)\n";
}

int run(const Options& options)
{
    namespace fs = std::filesystem;
    // Whatever the service writes is its owner's alone: the database holds every account's
    // orders and projects.
    umask(077);
    std::error_code error;
    fs::create_directories(options.dataDir, error);
    if (error) {
        std::cerr << "kivo-service: cannot make " << options.dataDir << ": " << error.message()
                  << "\n";
        return 1;
    }
    // Made absolute after the folder exists, so the printed paths and the certificate path in the
    // addresses do not depend on the working directory.
    const fs::path dataDir = fs::absolute(options.dataDir);
    const std::string certificatePath = (dataDir / "cert.pem").string();
    const std::string keyPath = (dataDir / "key.pem").string();

    // Must come before makeServerTls, which reads the files this makes on first start.
    const bool madeCertificate = ensureCertificate(certificatePath, keyPath);
    ServiceStore store((dataDir / "service.sqlite").string());
    // Comes after the store is opened, so the database file exists when the folder is checked;
    // each returned line is printed as a warning.
    const std::vector<std::string> tightened = keepPrivate(dataDir);

    std::optional<Account> madeAccount;
    // Only an empty store gets an account, so restarts make no more; its key reaches the user only
    // through printAccounts.
    if (store.accounts().empty())
        madeAccount = store.createAccount("First account");

    SSL_CTX* tls = makeServerTls(certificatePath, keyPath);
    if (!tls) {
        std::cerr << "kivo-service: cannot use " << certificatePath << " with " << keyPath
                  << " (delete both to have new ones made)\n";
        return 1;
    }
    // Declared before the handlers and the front, so it is destroyed after them, as listen
    // requires of the TLS context.
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tlsOwner(tls, &SSL_CTX_free);
    allowManyConnections();
    // Both handler sets are declared before the front and so outlive it.
    RequestHandlers https;
    RequestHandlers http;
    RequestFront front(frontLimits());

    const int httpsPort = front.listen(options.https.host, options.https.port, https, tls);
    if (httpsPort < 0) {
        std::cerr << "kivo-service: cannot listen on " << options.https.host << ":"
                  << options.https.port << " (in use by another program? choose another with "
                  << "--https HOST:PORT)\n";
        return 1;
    }
    const int httpPort = front.listen(options.http.host, options.http.port, http);
    if (httpPort < 0) {
        std::cerr << "kivo-service: cannot listen on " << options.http.host << ":"
                  << options.http.port << " (in use by another program? choose another with "
                  << "--http HOST:PORT)\n";
        return 1;
    }

    // Built from the ports in use, not the ports asked for, so a port of 0 shows the port actually
    // chosen. Packages are served under the query address plus "cffiles/".
    const ServiceAddresses addresses{address("https", options.https.host, httpsPort),
                                     address("http", options.http.host, httpPort),
                                     address("http", options.http.host, httpPort) + "cffiles/",
                                     certificatePath};
    ServiceRequests requests(store);
    DeveloperPage developerPage(store, addresses, randomHex(16),
                                DeveloperHosts(options.http.host, httpPort));
    // Both addresses get the same body limit, error descriptions and queries. Posts are added to
    // the HTTPS handlers only, and the HTTP handlers get refusePosts with the HTTPS address.
    for (RequestHandlers* server : {&https, &http}) {
        server->set_payload_max_length(kUploadLimit);
        describeErrors(*server);
        requests.addQueries(*server);
    }
    requests.addPosts(https);
    requests.refusePosts(http, addresses.posts);
    developerPage.add(http);

    std::cout << "kivo-service " << KIVO_VERSION << "\n"
              << "Data folder:     " << dataDir.string() << "\n";
    for (const std::string& line : tightened)
        std::cout << "Warning: " << line << "\n";
    std::cout << "Certificate:     " << certificatePath << (madeCertificate ? " (made now)" : "")
              << "\n";
    printAccounts(madeAccount, store.accounts().size());
    std::cout << "Posts (HTTPS):   " << addresses.posts << "\n"
              << "Queries (HTTP):  " << addresses.queries << "\n"
              << "Packages:        " << addresses.packages << "\n"
              << "Developer page:  " << addresses.queries << "dev/\n";
    if (!isLoopback(options.http.host))
        std::cout << "Warning: the developer page has no password and listens on "
                  << options.http.host << ".\n";
    // std::endl flushes, so a program reading the output sees "Ready." once both addresses are
    // listening.
    std::cout << "Ready." << std::endl;

    // Stop on SIGINT or SIGTERM; the signals are blocked in every thread and taken by this one.
    std::thread signalWaiter([&] {
        const sigset_t signals = stopSignals();
        int signal = 0;
        // Any signal in the set ends the wait, the SIGUSR1 wake included; front.stop() is then
        // called, and by the header it may be called from any thread.
        sigwait(&signals, &signal);
        front.stop();
    });
    front.run();
    // Wakes the waiter when the front ended on its own.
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
    // Writing to a connection the client has closed then fails with an error rather than ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    int exitCode = 0;
    const auto options = kivo::service::parseArguments(argc, argv, exitCode);
    if (!options)
        return exitCode;
    try {
        // An exception thrown while starting, such as the std::runtime_error from
        // ensureCertificate, is printed and gives exit code 1.
        return kivo::service::run(*options);
    } catch (const std::exception& error) {
        std::cerr << "kivo-service: " << error.what() << "\n";
        return 1;
    }
}
