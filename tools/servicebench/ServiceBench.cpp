// Starts kivo-service in a scratch data folder and prints
//  - the load figure: many clients at once, each asking for its list over and over (requests
//    per second, latency);
//  - the slow-client figure: hundreds of connections that send their request header (HTTP) or
//    their TLS handshake (HTTPS) a few bytes every two seconds, how many of them the service
//    holds, and how long a normal client's requests take meanwhile.
//
// Usage: kivo_service_bench [--service PATH] [--clients N] [--requests N] [--slow N]

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// posix_spawn passes this process's environment to the service.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Holds what start learns about the running service: its process, the loopback ports it chose, the
// key it printed and its scratch folder, which stop deletes.
struct Service
{
    // Stays -1 until posix_spawn succeeds, so stop sends no signal when the service never started.
    pid_t pid = -1;
    int httpPort = 0;
    int httpsPort = 0;
    // Parsed from the service's startup output and sent as the key parameter of every request.
    std::string key;
    // cert.pem inside the data folder; postClient verifies the HTTPS certificate against it.
    std::string certificate;
    std::string dataDir;
};

// Spawns the service with its stdout on a pipe and reads until "Ready.", end of output or a read
// error. The ports and key then come from that text, and the result is true only when both ports
// and the key were found.
bool start(const std::string& program, Service& service)
{
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the folder's path.
    char pattern[] = "/tmp/kivo-service-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    service.dataDir = pattern;
    service.certificate = service.dataDir + "/cert.pem";
    int output[2];
    if (pipe(output) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end becomes stdout and the read end is closed, so only the parent
    // reads.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // Port 0 lets the system pick free ports, which the service then reports in its output.
    std::vector<std::string> arguments{program,       "--data", service.dataDir, "--https",
                                       "127.0.0.1:0", "--http", "127.0.0.1:0"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&service.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With its own write end closed, the parent's read returns 0 once the child closes stdout
    // instead of blocking forever.
    close(output[1]);
    if (spawned != 0)
        return false;
    std::string text;
    char buffer[4096];
    while (text.find("Ready.") == std::string::npos) {
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        text.append(buffer, size_t(count));
    }
    close(output[0]);
    std::smatch match;
    if (std::regex_search(text, match, std::regex(R"(https://127\.0\.0\.1:(\d+)/)")))
        service.httpsPort = std::stoi(match[1]);
    if (std::regex_search(text, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/)")))
        service.httpPort = std::stoi(match[1]);
    if (std::regex_search(text, match, std::regex(R"(key: *([0-9a-f]+))")))
        service.key = match[1];
    return service.httpPort > 0 && service.httpsPort > 0 && !service.key.empty();
}

// The folder is removed only after waitpid confirms the service has exited.
void stop(Service& service)
{
    if (service.pid > 0) {
        kill(service.pid, SIGTERM);
        waitpid(service.pid, nullptr, 0);
    }
    if (!service.dataDir.empty())
        std::filesystem::remove_all(service.dataDir);
}

// Builds an HTTPS client that verifies the service's own certificate, with one timeout for
// connecting, reading and writing.
std::unique_ptr<httplib::SSLClient> postClient(const Service& service, int timeoutSeconds)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.httpsPort);
    client->set_ca_cert_path(service.certificate.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(timeoutSeconds);
    client->set_read_timeout(timeoutSeconds);
    client->set_write_timeout(timeoutSeconds);
    return client;
}

// Builds a plain HTTP client; it sets no write timeout.
std::unique_ptr<httplib::Client> queryClient(const Service& service, int timeoutSeconds)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", service.httpPort);
    client->set_connection_timeout(timeoutSeconds);
    client->set_read_timeout(timeoutSeconds);
    return client;
}

// Creates a function named Bench and uploads its project under the same guid, so list queries have
// an entry to return. listFrom looks for that name. Both posts must answer 200.
bool orderFunction(const Service& service)
{
    auto client = postClient(service, 10);
    const auto ordered = client->Post(
        "/newcf.php",
        "key=" + service.key + "&name=Bench&description=Timed&maxtime=5&guid=1-2-3-4&alert=true",
        "application/x-www-form-urlencoded");
    const auto uploaded = client->Post(
        "/uploadfile.php", httplib::MultipartFormDataItems{
                               {"guid", "1-2-3-4", "", ""},
                               {"file", "<KivoProject/>", "cfpf.kivo", "application/kivofile"}});
    return ordered && ordered->status == 200 && uploaded && uploaded->status == 200;
}

// Holds the latencies of answered requests and a count of failures.
struct Timings
{
    std::vector<double> milliseconds;
    int failed = 0;

    void print(const char* what) const
    {
        std::vector<double> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        // Takes the nearest rank: index share × size, capped at the last element. For 400 samples,
        // 0.99 gives index 396 and 0.5 gives index 200.
        const auto at = [&](double share) {
            return sorted.empty()
                       ? 0.0
                       : sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))];
        };
        std::printf("  %-34s %5zu answered, %4d failed; median %8.1f ms, 99%% %8.1f ms, "
                    "max %8.1f ms\n",
                    what, sorted.size(), failed, at(0.5), at(0.99),
                    sorted.empty() ? 0.0 : sorted.back());
    }
};

// Connects to a loopback port with the local side bound to source, so the service sees that
// address as the peer. Returns the socket, or -1 on failure.
int connectFrom(const std::string& source, int port)
{
    const int socketHandle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (bind(socketHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(socketHandle, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(socketHandle);
        return -1;
    }
    return socketHandle;
}

// One list query on a connection of its own from the given address; true when answered 200.
bool listFrom(const std::string& source, const Service& service, int r)
{
    const int socketHandle = connectFrom(source, service.httpPort);
    if (socketHandle < 0)
        return false;
    // Connection: close makes the service end the connection after answering, which ends the read
    // loop below.
    const std::string request = "GET /getcfs.php?key=" + service.key + "&r=" + std::to_string(r) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)send(socketHandle, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    // Reads until the peer closes, an error occurs or 30 s pass with no data.
    while (true) {
        pollfd poll{socketHandle, POLLIN, 0};
        if (::poll(&poll, 1, 30000) <= 0)
            break;
        const ssize_t count = recv(socketHandle, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        answer.append(buffer, size_t(count));
    }
    close(socketHandle);
    // A request counts as answered only with status 200 and the Bench entry from orderFunction in
    // the body.
    return answer.starts_with("HTTP/1.1 200") &&
           answer.find("CF_Name0[[[Bench]]]") != std::string::npos;
}

// Starts every client thread, holds them until go is set and times the span from release to the
// last join.
void load(const Service& service, int clients, int requests)
{
    // One Timings per client, indexed by c, so each thread writes only its own element; the
    // results are merged after join.
    std::vector<Timings> perClient(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    std::atomic<bool> go = false;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Spinning until go keeps thread creation out of the timed span and lets the clients
            // start together.
            while (!go)
                std::this_thread::yield();
            for (int r = 0; r < requests; ++r) {
                const auto begin = Clock::now();
                // Twenty clients to an address, as the service limits connections per address.
                if (listFrom("127.0.2." + std::to_string(1 + c / 20), service, r))
                    perClient[size_t(c)].milliseconds.push_back(millisecondsSince(begin));
                else
                    ++perClient[size_t(c)].failed;
            }
        });
    }
    const auto begin = Clock::now();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const double total = millisecondsSince(begin);
    Timings all;
    for (const Timings& timings : perClient) {
        all.milliseconds.insert(all.milliseconds.end(), timings.milliseconds.begin(),
                                timings.milliseconds.end());
        all.failed += timings.failed;
    }
    std::printf("Load: %d clients at once, %d list queries each (a new connection each, 20 "
                "clients to an address)\n",
                clients, requests);
    all.print("list queries");
    // Only answered requests count toward the rate. For example, 4000 answers in 8000 ms give 500
    // per second.
    std::printf("  %.0f requests per second (%.1f s in all)\n",
                double(all.milliseconds.size()) / (total / 1000.0), total / 1000.0);
}

// Open until the service closes it (an answer such as 408 before closing counts as closed).
bool stillOpen(int socketHandle)
{
    // A zero timeout makes this an immediate check. Any reported event, whether peer shutdown,
    // hang-up or error, makes the socket count as closed.
    pollfd poll{socketHandle, POLLRDHUP, 0};
    return ::poll(&poll, 1, 0) == 0;
}

// Opens count slow connections and keeps them trickling from a separate thread. Meanwhile it times
// ten HTTP list queries and ten HTTPS posts, then counts the connections still open right after
// them and again 12 s after connecting.
void slowClients(const Service& service, int count)
{
    // Spread over loopback addresses, 50 to each: the service limits connections per address.
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        const std::string source = "127.0.1." + std::to_string(1 + i / 50);
        const bool tls = i % 2 == 1;
        const int socketHandle = connectFrom(source, tls ? service.httpsPort : service.httpPort);
        if (socketHandle < 0)
            continue;
        // An HTTP connection gets a request line and a Host header but never the blank line that
        // ends the header. A TLS connection gets the first bytes of a handshake and never the
        // rest.
        const std::string first =
            tls ? std::string("\x16\x03\x01\x02", 4) : "GET /dev/ HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        (void)send(socketHandle, first.data(), first.size(), MSG_NOSIGNAL);
        sockets.push_back(socketHandle);
    }
    const auto connected = Clock::now();
    std::atomic<bool> stopDribbling = false;
    // Sends one more piece on each socket every 2 s (20 ticks of 100 ms); the short ticks let
    // stopDribbling end the thread within about 100 ms.
    std::thread dribbler([&] {
        while (!stopDribbling) {
            for (size_t i = 0; i < sockets.size(); ++i) {
                // The piece depends on the socket's position in sockets: odd positions get a
                // single byte, even positions another header line.
                const char* piece = i % 2 == 1 ? "\x01" : "X-Slow: 1\r\n";
                (void)send(sockets[i], piece, std::strlen(piece), MSG_NOSIGNAL);
            }
            for (int tick = 0; tick < 20 && !stopDribbling; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));

    Timings queries;
    Timings posts;
    // Each round creates a new client, so every request pays its own connect, and for HTTPS its
    // own handshake, while the slow connections are held.
    for (int r = 0; r < 10; ++r) {
        auto begin = Clock::now();
        const auto list =
            queryClient(service, 5)
                ->Get(("/getcfs.php?key=" + service.key + "&r=" + std::to_string(r)).c_str());
        if (list && list->status == 200)
            queries.milliseconds.push_back(millisecondsSince(begin));
        else
            ++queries.failed;
        begin = Clock::now();
        const auto message =
            postClient(service, 5)
                ->Post("/newmsg.php",
                       "key=" + service.key + "&title=A%3A&message=Hello&date=2026-12-13",
                       "application/x-www-form-urlencoded");
        if (message && message->status == 200)
            posts.milliseconds.push_back(millisecondsSince(begin));
        else
            ++posts.failed;
    }
    // Counted right after the normal requests, while the dribbler is still sending.
    const auto held = std::count_if(sockets.begin(), sockets.end(), stillOpen);
    // They keep sending, but the whole header (or handshake) is due 10 s after connecting.
    std::this_thread::sleep_until(connected + std::chrono::seconds(12));
    const auto heldLater = std::count_if(sockets.begin(), sockets.end(), stillOpen);
    stopDribbling = true;
    dribbler.join();
    for (int socketHandle : sockets)
        close(socketHandle);
    std::printf("Slow clients: %d connections opened (half HTTP headers, half TLS handshakes), "
                "%zu connected, %ld still held after the normal requests\n",
                count, sockets.size(), long(held));
    queries.print("normal list queries (HTTP)");
    posts.print("normal message posts (HTTPS)");
    std::printf("  (a request that got no answer within 5 s counts as failed)\n");
    std::printf("  12 s after connecting, still dribbling: %ld of the slow connections open\n",
                long(heldLater));
}

} // namespace

int main(int argc, char** argv)
{
    std::string program = KIVO_SERVICE_EXE;
    int clients = 200;
    int requests = 20;
    int slow = 500;
    // Options come in name and value pairs. An unknown name is skipped together with its value, a
    // trailing name without a value is ignored, and atoi turns a non-number into 0, which skips
    // that phase.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--service")
            program = argv[i + 1];
        else if (option == "--clients")
            clients = std::atoi(argv[i + 1]);
        else if (option == "--requests")
            requests = std::atoi(argv[i + 1]);
        else if (option == "--slow")
            slow = std::atoi(argv[i + 1]);
    }
    // A write to a socket the peer has closed would otherwise raise SIGPIPE and end the process.
    signal(SIGPIPE, SIG_IGN);
    rlimit files{};
    // Raises the soft open-file limit to the hard limit, since every client and slow connection
    // holds a descriptor.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    Service service;
    // stop also cleans up a partial start, such as a spawned process or a created folder.
    if (!start(program, service) || !orderFunction(service)) {
        std::fprintf(stderr, "kivo_service_bench: cannot start %s\n", program.c_str());
        stop(service);
        return 1;
    }
    std::printf("kivo-service: %s\n", program.c_str());
    if (clients > 0)
        load(service, clients, requests);
    if (slow > 0)
        slowClients(service, slow);
    stop(service);
    return 0;
}
