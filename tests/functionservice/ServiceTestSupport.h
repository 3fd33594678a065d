#pragma once

// Starts the real kivo-service on free 127.0.0.1 ports in a temporary data folder and talks to
// it the way the builder and the service's developers do.

#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo::servicetest {

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string formEncode(const std::string& text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            result += char(c);
        } else {
            result += '%';
            result += kDigits[c >> 4];
            result += kDigits[c & 15];
        }
    }
    return result;
}

// The fields in the given order, as the builder sends them.
inline std::string formBody(const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + formEncode(value);
    return body;
}

// Takes the value of key out of a list answer the way the builder does: the first occurrence
// of the key, the text between the next "[[[" and "]]]", and that entry removed.
inline std::string takeValue(std::string& list, const std::string& key)
{
    const size_t at = list.find(key);
    if (at == std::string::npos)
        return {};
    const size_t open = list.find("[[[", at);
    const size_t close = list.find("]]]", at);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    std::string value = list.substr(open + 3, close - open - 3);
    list.erase(at, close + 3 - at);
    return value;
}

class ServiceProcess
{
public:
    // Starts the service on the given data folder (any free ports). The service prints the key
    // of the first account only when it makes it: a later start is given the key it printed.
    explicit ServiceProcess(const QString& dataDir, const std::string& knownKey = {})
    {
        m_process.setProgram(QStringLiteral(KIVO_SERVICE_EXE));
        m_process.setArguments(
            {"--data", dataDir, "--https", "127.0.0.1:0", "--http", "127.0.0.1:0"});
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_output.contains("Ready.") && std::chrono::steady_clock::now() < deadline &&
               m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        const auto capture = [this](const char* pattern) {
            return QRegularExpression(pattern).match(m_output).captured(1).toStdString();
        };
        m_httpsPort = std::stoi("0" + capture(R"(Posts \(HTTPS\): +https://127\.0\.0\.1:(\d+)/)"));
        m_httpPort = std::stoi("0" + capture(R"(Queries \(HTTP\): +http://127\.0\.0\.1:(\d+)/)"));
        m_accountKey = capture(R"(key: *([0-9a-f]+))");
        if (m_accountKey.empty())
            m_accountKey = knownKey;
        m_certificate = (dataDir + "/cert.pem").toStdString();
    }

    ~ServiceProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    bool ready() const { return m_httpsPort > 0 && m_httpPort > 0 && !m_accountKey.empty(); }
    const QString& output() const { return m_output; }
    QProcess& process() { return m_process; }
    const std::string& accountKey() const { return m_accountKey; }
    int httpsPort() const { return m_httpsPort; }
    int httpPort() const { return m_httpPort; }

    // A client for the posts that trusts only the service's own certificate.
    std::unique_ptr<httplib::SSLClient> postClient() const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_httpsPort);
        client->set_ca_cert_path(m_certificate.c_str());
        client->enable_server_certificate_verification(true);
        client->set_read_timeout(std::chrono::seconds(30));
        client->set_write_timeout(std::chrono::seconds(30));
        return client;
    }
    std::unique_ptr<httplib::Client> queryClient() const
    {
        return std::make_unique<httplib::Client>("127.0.0.1", m_httpPort);
    }
    // Where the developer page's forms come from, as a browser names it.
    std::string devOrigin() const { return "http://127.0.0.1:" + std::to_string(m_httpPort); }

    // A form post on HTTPS; the status, or -1 when no answer came.
    int post(const std::string& path, const Fields& fields) const
    {
        auto client = postClient();
        const auto result =
            client->Post(path.c_str(), formBody(fields), "application/x-www-form-urlencoded");
        return result ? result->status : -1;
    }

    int order(const std::string& guid, const std::string& name,
              const std::string& description = "Adds two numbers", const std::string& key = {})
    {
        return post("/newcf.php", {{"key", key.empty() ? m_accountKey : key},
                                   {"name", name},
                                   {"description", description},
                                   {"maxtime", "10"},
                                   {"guid", guid},
                                   {"alert", "true"}});
    }

    int upload(const std::string& guid, const std::string& content = "<KivoProject/>")
    {
        auto client = postClient();
        const httplib::MultipartFormDataItems items{
            {"guid", guid, "", ""}, {"file", content, "cfpf.kivo", "application/kivofile"}};
        const auto result = client->Post("/uploadfile.php", items);
        return result ? result->status : -1;
    }

    // Order and project upload, as the builder does when a function is ordered.
    void orderWithProject(const std::string& guid, const std::string& name)
    {
        ASSERT_EQ(order(guid, name), 200);
        ASSERT_EQ(upload(guid), 200);
    }

    std::string get(const std::string& path, int* status = nullptr) const
    {
        auto client = queryClient();
        const auto result = client->Get(path.c_str());
        if (status)
            *status = result ? result->status : -1;
        return result ? result->body : std::string();
    }
    std::string timeStamp() const { return get("/timestamp.php?key=" + m_accountKey + "&r=42"); }
    std::string list() const { return get("/getcfs.php?key=" + m_accountKey + "&r=4711"); }

    // The developer page's form token.
    std::string devToken() const
    {
        const std::string page = get("/dev/");
        const auto match = QRegularExpression(R"re(name="token" value="([0-9a-f]+)")re")
                               .match(QString::fromStdString(page));
        return match.captured(1).toStdString();
    }
    int devPost(const std::string& path, Fields fields) const
    {
        fields.insert(fields.begin(), {"token", devToken()});
        auto client = queryClient();
        const auto result = client->Post(path.c_str(), {{"Origin", devOrigin()}}, formBody(fields),
                                         "application/x-www-form-urlencoded");
        return result ? result->status : -1;
    }
    // Makes an account on the developer page; its key, which only that answer shows.
    std::string addAccount(const std::string& name) const
    {
        auto client = queryClient();
        const auto result = client->Post("/dev/account", {{"Origin", devOrigin()}},
                                         formBody({{"token", devToken()}, {"name", name}}),
                                         "application/x-www-form-urlencoded");
        if (!result || result->status != 200)
            return {};
        return QRegularExpression(R"re(<code id="key">([0-9a-f]+)</code>)re")
            .match(QString::fromStdString(result->body))
            .captured(1)
            .toStdString();
    }
    int devUploadPackage(const std::string& guid, const std::string& content) const
    {
        auto client = queryClient();
        const httplib::MultipartFormDataItems items{{"token", devToken(), "", ""},
                                                    {"guid", guid, "", ""},
                                                    {"file", content, "pkg.bpl", ""}};
        const auto result = client->Post("/dev/package", {{"Origin", devOrigin()}}, items);
        return result ? result->status : -1;
    }

private:
    QProcess m_process;
    QString m_output;
    int m_httpsPort = 0;
    int m_httpPort = 0;
    std::string m_accountKey;
    std::string m_certificate;
};

// One service in its own temporary data folder per test.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A server that refuses a body may close while the client still writes.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(m_dir.isValid());
        m_service = std::make_unique<ServiceProcess>(m_dir.path());
        ASSERT_TRUE(m_service->ready()) << m_service->output().toStdString();
    }

    ServiceProcess& service() { return *m_service; }

    QTemporaryDir m_dir;
    std::unique_ptr<ServiceProcess> m_service;
};

} // namespace kivo::servicetest
