/*
 * Serves the developer's browser page for custom function orders over cpp-httplib. It lists
 * orders, snapshots, packages, messages and accounts from a ServiceStore, and it takes form posts
 * that change progress, add answers, upload packages and create accounts. DeveloperHosts decides
 * which Host and Origin values count as this page, and add installs a pre-routing check built on
 * it that runs before the page's routes. Each form carries the page token in a hidden field. Every
 * post handler checks that token with tokenMatches before touching the store, then answers with a
 * 303 back to the order's card.
 */
#include "functionservice/DeveloperPage.h"

#include "functionservice/ServiceProtocol.h"
#include "functionservice/ServiceRequests.h"
#include "functionservice/ServiceStore.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>

namespace kivo::service {

namespace {

constexpr const char* kHtmlType = "text/html; charset=utf-8";

// This one style sheet is inlined into both generated pages, because the Content-Security-Policy
// set in add allows inline styles but loads nothing from elsewhere.
constexpr const char* kStyle = R"css(
body { font: 15px/1.45 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 0;
       background: #f3f4f6; color: #1f2933; }
header { background: #1f3a5f; color: #fff; padding: 14px 28px; }
header h1 { margin: 0; font-size: 21px; font-weight: 600; }
header p { margin: 4px 0 0; color: #c8d6e8; font-size: 13px; }
header code { background: rgba(255, 255, 255, .14); color: #fff; }
main { max-width: 1080px; margin: 0 auto; padding: 18px 28px 40px; }
h2 { font-size: 17px; margin: 26px 0 10px; }
h3 { font-size: 14px; margin: 14px 0 6px; color: #52606d; text-transform: uppercase;
     letter-spacing: .04em; }
section.card { background: #fff; border: 1px solid #d9dee4; border-radius: 6px;
               padding: 14px 18px; margin: 0 0 16px; }
.order-head { display: flex; align-items: baseline; gap: 12px; flex-wrap: wrap; }
.order-head h2 { margin: 0; }
.meta { color: #616e7c; font-size: 13px; }
.pill { display: inline-block; padding: 1px 9px; border-radius: 10px; font-size: 12px;
        font-weight: 600; background: #e4e7eb; }
.s1 { background: #fff3c4; color: #8d5b00; } .s2 { background: #d3e9ff; color: #0b4f8a; }
.s3 { background: #d4f5dc; color: #17693a; } .s4 { background: #e4e7eb; color: #3e4c59; }
.description { white-space: pre-wrap; background: #f8f9fa; border-left: 3px solid #9aa5b1;
               padding: 6px 10px; margin: 8px 0; }
.columns { display: grid; grid-template-columns: 1fr 1fr; gap: 0 28px; }
form.inline { display: flex; flex-wrap: wrap; gap: 8px 14px; align-items: end; }
label { display: flex; flex-direction: column; font-size: 12px; color: #52606d; }
label.check { flex-direction: row; align-items: center; gap: 5px; font-size: 14px;
              color: #1f2933; padding-bottom: 5px; }
input[type=text], select, textarea { font: inherit; padding: 4px 6px; border: 1px solid #9aa5b1;
                                      border-radius: 4px; }
textarea { width: 100%; box-sizing: border-box; min-height: 60px; }
button { font: inherit; padding: 4px 14px; border-radius: 4px; border: 1px solid #1f3a5f;
         background: #1f3a5f; color: #fff; cursor: pointer; }
.message { border-bottom: 1px solid #e4e7eb; padding: 6px 0; }
.message .who { font-weight: 600; } .message .date { color: #9aa5b1; font-size: 12px; }
.message.ours .who { color: #0b4f8a; }
.message .text { white-space: pre-wrap; }
.empty { color: #9aa5b1; font-style: italic; }
table { border-collapse: collapse; width: 100%; font-size: 13px; }
td, th { text-align: left; padding: 4px 8px; border-bottom: 1px solid #e4e7eb; }
code { font-size: 12px; background: #f0f2f4; padding: 1px 4px; border-radius: 3px; }
ul.files { margin: 4px 0; padding-left: 18px; }
)css";

// Any value other than the four named status constants falls to "Enter Function Details".
const char* statusCaption(int status)
{
    switch (status) {
    case kStatusAwaitingDeveloper:
        return "Awaiting Developer";
    case kStatusInDevelopment:
        return "In Development";
    case kStatusDone:
        return "Done";
    case kStatusClosed:
        return "Closed";
    default:
        return "Enter Function Details";
    }
}

// Rounds to the nearest unit rather than down: 1536 bytes gives (1536 + 512) / 1024 = 2 KB, and
// 1023 stays "1023 bytes". Megabytes round the same way, so 1,572,864 bytes shows as 2 MB.
std::string sizeText(std::int64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    constexpr std::int64_t kKilo = 1024;
    if (bytes < kKilo * kKilo)
        return std::to_string((bytes + kKilo / 2) / kKilo) + " KB";
    return std::to_string((bytes + kKilo * kKilo / 2) / (kKilo * kKilo)) + " MB";
}

// This is the element id of an order's card. seeOther uses the same text as the URL fragment, so a
// redirect lands on the card that was just changed.
std::string anchor(const std::string& guid)
{
    return "o-" + guid;
}

// A 303 makes the browser follow with a GET, so reloading the resulting page does not repeat the
// post. An empty guid goes to the top of the page.
void seeOther(httplib::Response& response, const std::string& guid)
{
    response.status = 303;
    response.set_header("Location", guid.empty() ? "/dev/" : "/dev/#" + anchor(guid));
}

// A missing form field reads as an empty string, which the handlers' own checks then deal with.
std::string field(const std::map<std::string, std::string>& fields, const char* name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// In a multipart post the plain fields also arrive as parts, so the token and guid are read from
// the part contents. A missing part gives an empty string.
std::string multipartText(const httplib::Request& request, const char* name)
{
    return request.has_file(name) ? request.get_file_value(name).content : std::string();
}

} // namespace

// Escapes the five characters that can end an HTML text run or a quoted attribute value, so stored
// names, descriptions and messages show as text. Every other byte, UTF-8 sequences included, is
// copied unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&#39;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

namespace {

// Casting to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Matches any address starting with "127." by its prefix, plus the IPv6 loopback and the name
// localhost.
bool isLoopbackName(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// An empty host and the any-address forms mean the service listens on every interface.
bool isWildcard(const std::string& host)
{
    return host.empty() || host == "0.0.0.0" || host == "::" || host == "*";
}

// Adds the numeric text of each IPv4 and IPv6 interface address. Interfaces without an address are
// skipped, and a failing getifaddrs leaves the set unchanged. The socket length must match the
// address family for getnameinfo to accept the address.
void addInterfaceAddresses(std::set<std::string>& names)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr ||
            (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6))
            continue;
        char host[NI_MAXHOST] = "";
        const socklen_t length =
            entry->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) ==
            0)
            names.insert(lowercase(host));
    }
    freeifaddrs(list);
}

// Address scope suffixes ("%eth0") are not part of a Host header.
std::string withoutScope(const std::string& address)
{
    return address.substr(0, address.find('%'));
}

} // namespace

// Builds the Host names the page answers to. A specific listen host allows only itself. A wildcard
// allows every interface address, the machine's host name and localhost, since a browser may reach
// the service by any of these.
DeveloperHosts::DeveloperHosts(const std::string& listenHost, int port) : m_port(port)
{
    const std::string host = lowercase(listenHost);
    if (isWildcard(host)) {
        std::set<std::string> addresses;
        addInterfaceAddresses(addresses);
        for (const std::string& address : addresses)
            m_names.insert(withoutScope(address));
        char name[256] = "";
        // Reading at most 255 bytes keeps the last byte of the zeroed buffer as the terminator,
        // even when the name is cut short.
        if (gethostname(name, sizeof name - 1) == 0 && name[0])
            m_names.insert(lowercase(name));
        m_names.insert("localhost");
    } else {
        m_names.insert(host);
    }
    // The loopback cannot be pointed elsewhere by a name's owner: its usual names are safe.
    if (isLoopbackName(host) || isWildcard(host)) {
        m_names.insert("localhost");
        m_names.insert("127.0.0.1");
        m_names.insert("::1");
    }
}

// Splits a Host header into host and port, and accepts it only when both match. Bracketed IPv6 is
// unwrapped: "[::1]:8080" gives host "::1" and port "8080", and anything after the bracket other
// than a colon and port is refused. A plain "Example.com:8080" becomes "example.com" and "8080".
// No port means 80, and a port that does not parse becomes -1.
bool DeveloperHosts::allowsHost(const std::string& hostHeader) const
{
    std::string host = lowercase(hostHeader);
    std::string port;
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string::npos)
            return false;
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(":"))
            return false;
        port = rest.empty() ? std::string() : rest.substr(1);
        host = host.substr(1, close - 1);
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
    }
    // A fully qualified name with its trailing dot, such as "localhost.", is compared without the
    // dot.
    if (host.ends_with("."))
        host.pop_back();
    const int givenPort = port.empty() ? 80 : parseInteger(port).value_or(-1);
    return givenPort == m_port && m_names.contains(host);
}

bool DeveloperHosts::allowsSource(const std::string& originOrReferer) const
{
    constexpr std::string_view kScheme = "http://";
    if (originOrReferer.size() <= kScheme.size() ||
        lowercase(originOrReferer.substr(0, kScheme.size())) != kScheme)
        return false;
    const std::string rest = originOrReferer.substr(kScheme.size());
    return allowsHost(rest.substr(0, rest.find('/')));
}

DeveloperPage::DeveloperPage(ServiceStore& store, ServiceAddresses addresses, std::string token,
                             DeveloperHosts hosts)
    : m_store(store), m_addresses(std::move(addresses)), m_token(std::move(token)),
      m_hosts(std::move(hosts))
{}

// Writes a refusal and returns true when the request must not reach a route. Every request must
// name an allowed Host, or it is refused with 421. POSTs must also come from an allowed Origin, or
// from the Referer when no Origin is sent, or they are refused with 403. Any method other than
// POST passes on the Host check alone.
bool DeveloperPage::refusesForeign(const httplib::Request& request,
                                   httplib::Response& response) const
{
    if (!m_hosts.allowsHost(request.get_header_value("Host"))) {
        refuse(response, 421,
               "The developer page answers only at " + m_addresses.queries + "dev/ .");
        return true;
    }
    if (request.method != "POST")
        return false;
    // Browsers send Origin with every form post; Referer is the fallback of older ones.
    const std::string source = request.has_header("Origin") ? request.get_header_value("Origin")
                                                            : request.get_header_value("Referer");
    if (!m_hosts.allowsSource(source)) {
        refuse(response, 403,
               "This form was not sent from the developer page at " + m_addresses.queries +
                   "dev/ .");
        return true;
    }
    return false;
}

// Registers the headers and routes on the server. Every handler captures this, so the page object
// must outlive the server.
void DeveloperPage::add(httplib::Server& server)
{
    // No script, no framing, nothing from elsewhere; forms post to the page only.
    server.set_default_headers(
        {{"X-Frame-Options", "DENY"},
         {"Content-Security-Policy",
          "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
          "frame-ancestors 'none'; base-uri 'none'"},
         {"X-Content-Type-Options", "nosniff"},
         {"Referrer-Policy", "same-origin"}});
    // Runs before routing. For the root and /dev paths, a refusal from refusesForeign ends the
    // request as Handled with the refusal already in the response. Any other path is left to its
    // own routes and is not checked here.
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const bool ours =
                request.path == "/" || request.path == "/dev" || request.path.starts_with("/dev/");
            return ours && refusesForeign(request, response)
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/dev/");
    });
    server.Get("/dev", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/dev/");
    });
    server.Get("/dev/",
               [this](const httplib::Request&, httplib::Response& response) { page(response); });
    // The capture group takes only digits, so snapshot's parseInteger of matches[1] always sees a
    // digit string.
    server.Get(R"(/dev/snapshot/(\d+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                   snapshot(request, response);
               });
    // The form posts take a ContentReader and parse the body through readForm; the handler runs
    // only when readForm returns true.
    server.Post("/dev/progress",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) {
                    std::map<std::string, std::string> fields;
                    if (readForm(request, response, reader, fields))
                        progress(fields, response);
                });
    server.Post("/dev/answer", [this](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        std::map<std::string, std::string> fields;
        if (readForm(request, response, reader, fields))
            answer(fields, response);
    });
    // Without a ContentReader, cpp-httplib reads the whole body itself and parses the multipart
    // parts into the request's files, which uploadPackage then reads.
    server.Post("/dev/package",
                [this](const httplib::Request& request, httplib::Response& response) {
                    uploadPackage(request, response);
                });
    server.Post("/dev/account", [this](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
        std::map<std::string, std::string> fields;
        if (readForm(request, response, reader, fields))
            addAccount(fields, response);
    });
}

// The length check comes first because CRYPTO_memcmp compares a fixed count of bytes, in time that
// does not depend on where they differ. Any mismatch writes the 403 and returns false, so the
// callers only need to return.
bool DeveloperPage::tokenMatches(const std::string& token, httplib::Response& response) const
{
    if (token.size() == m_token.size() &&
        CRYPTO_memcmp(token.data(), m_token.data(), token.size()) == 0)
        return true;
    refuse(response, 403, "This form is out of date: reload the developer page and try again.");
    return false;
}

// Renders the whole page from one read of the accounts and orders. Orders not yet handed over are
// listed openly, and handed-over ones go inside a collapsed details element; each card comes from
// orderSection. The account form carries the token like every other form.
void DeveloperPage::page(httplib::Response& response)
{
    const std::vector<Account> accounts = m_store.accounts();
    const std::vector<Order> orders = m_store.orders();

    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>kivo-service: orders</title><style>";
    html += kStyle;
    html += "</style></head><body><header><h1>kivo-service &mdash; custom function orders</h1>"
            "<p>Posts on <code>" +
            htmlEscape(m_addresses.posts) + "</code> &middot; queries on <code>" +
            htmlEscape(m_addresses.queries) + "</code> &middot; packages on <code>" +
            htmlEscape(m_addresses.packages) + "</code></p></header><main>";

    std::vector<const Order*> open;
    std::vector<const Order*> closed;
    for (const Order& order : orders)
        (order.handedOver ? closed : open).push_back(&order);

    html += "<h2>Open orders (" + std::to_string(open.size()) + ")</h2>";
    if (open.empty())
        html += "<p class=\"empty\">No open orders. Orders placed from the builder's Functions "
                "view appear here.</p>";
    for (const Order* order : open)
        html += orderSection(*order);

    if (!closed.empty()) {
        html += "<details><summary><h2 style=\"display:inline\">Closed orders (" +
                std::to_string(closed.size()) + ")</h2></summary>";
        for (const Order* order : closed)
            html += orderSection(*order);
        html += "</details>";
    }

    html += "<h2>Accounts</h2><section class=\"card\"><table><tr><th>Name</th><th>Time "
            "stamp</th></tr>";
    for (const Account& account : accounts)
        html += "<tr><td>" + htmlEscape(account.name) + "</td><td><code>" +
                htmlEscape(account.timeStamp) + "</code></td></tr>";
    html += "</table><form class=\"inline\" method=\"post\" action=\"/dev/account\" "
            "style=\"margin-top:10px\"><input type=\"hidden\" name=\"token\" value=\"" +
            m_token +
            "\"><label>New account's name<input type=\"text\" name=\"name\" "
            "required></label><button>Add account</button></form>"
            "<p class=\"meta\">An account's key is shown once, when the account is made; the "
            "service keeps only a hash of it.</p>"
            "<p class=\"meta\">The builder trusts the certificate <code>" +
            htmlEscape(m_addresses.certificate) + "</code>.</p></section></main></body></html>";

    // no-store keeps the page, with its token in every form, out of browser and proxy caches.
    response.set_header("Cache-Control", "no-store");
    response.set_content(html, kHtmlType);
}

// Builds one order's card. The guid is escaped once and reused in the hidden fields, the meta
// line, the snapshot file names and the package link. A handed-over order shows its final labour
// time and cost instead of the progress form, since progress refuses changes to it.
std::string DeveloperPage::orderSection(const Order& order)
{
    const std::string guid = htmlEscape(order.guid);
    const std::string token = "<input type=\"hidden\" name=\"token\" value=\"" + m_token +
                              "\"><input type=\"hidden\" name=\"guid\" value=\"" + guid + "\">";
    std::string html = "<section class=\"card\" id=\"" + htmlEscape(anchor(order.guid)) + "\">";
    // The pill class is "s" followed by the status number, which matches the .s1 to .s4 colours of
    // the style sheet. A Working order gets a second pill in the .s2 colour.
    html += "<div class=\"order-head\"><h2>" + htmlEscape(order.name) +
            "</h2><span class=\"pill s" + std::to_string(order.status) + "\">" +
            statusCaption(order.status) + "</span>" +
            (order.working ? "<span class=\"pill s2\">Working</span>" : "") + "</div>";
    html += "<div class=\"meta\">" + guid + " &middot; account " + htmlEscape(order.accountName) +
            " &middot; ordered " + htmlEscape(order.ordered) + " &middot; last update " +
            htmlEscape(order.lastUpdate) + " &middot; time limit " + std::to_string(order.maxTime) +
            " h &middot; alert " + (order.alertMe ? "yes" : "no") + "</div>";
    html += order.description.empty()
                ? "<p class=\"empty\">No description.</p>"
                : "<div class=\"description\">" + htmlEscape(order.description) + "</div>";

    html += "<div class=\"columns\"><div>";
    html += "<h3>Progress</h3>";
    if (order.handedOver) {
        html += "<p class=\"meta\">Closed and moved to the user's past functions. Labour time " +
                labourTimeText(order.labourSeconds) + ", cost " + htmlEscape(order.cost) + ".</p>";
    } else {
        html += "<form class=\"inline\" method=\"post\" action=\"/dev/progress\">" + token +
                "<label>Status<select name=\"status\">";
        // Offers every status from kStatusAwaitingDeveloper to kStatusClosed in order and
        // preselects the current one; this is the same range that progress accepts.
        for (int status = kStatusAwaitingDeveloper; status <= kStatusClosed; ++status)
            html += "<option value=\"" + std::to_string(status) + "\"" +
                    (status == order.status ? " selected" : "") + ">" + std::to_string(status) +
                    ". " + statusCaption(status) + "</option>";
        // An unchecked box is left out of the posted form, which is why progress tests only
        // whether "working" is present.
        html += "</select></label><label class=\"check\"><input type=\"checkbox\" "
                "name=\"working\"" +
                std::string(order.working ? " checked" : "") +
                ">Working</label><label>Labour time<input type=\"text\" name=\"time\" size=\"8\" "
                "value=\"" +
                labourTimeText(order.labourSeconds) +
                "\"></label><label>Cost<input type=\"text\" name=\"cost\" size=\"5\" value=\"" +
                htmlEscape(order.cost) + "\"></label><button>Save</button></form>";
        html += order.hasProject
                    ? "<p class=\"meta\">&ldquo;4. Closed&rdquo; moves the function to the user's "
                      "past functions at their next update; it cannot change after that.</p>"
                    : "<p class=\"meta\">The user sees this order once its project has "
                      "arrived.</p>";
    }

    html += "<h3>Project snapshots</h3>";
    const std::vector<Snapshot> snapshots = m_store.snapshots(order.guid);
    if (snapshots.empty())
        html += "<p class=\"empty\">None uploaded.</p>";
    else {
        html += "<ul class=\"files\">";
        for (const Snapshot& snapshot : snapshots)
            html += "<li><a href=\"/dev/snapshot/" + std::to_string(snapshot.id) + "\">" + guid +
                    ".kivo</a> <span class=\"meta\">" + sizeText(snapshot.size) + ", " +
                    htmlEscape(snapshot.uploaded) + "</span></li>";
        html += "</ul>";
    }

    html += "<h3>Package</h3>";
    if (order.hasPackage)
        html += "<p><a href=\"/cffiles/" + guid + ".bpl\">" + guid +
                ".bpl</a> <span class=\"meta\">" + sizeText(order.packageSize) + "</span></p>";
    else
        html += "<p class=\"empty\">No package yet.</p>";
    html += "<form class=\"inline\" method=\"post\" action=\"/dev/package\" "
            "enctype=\"multipart/form-data\">" +
            token +
            "<label>Package file<input type=\"file\" name=\"file\" required></label>"
            "<button>Upload</button></form>";
    html += "</div><div>";

    html += "<h3>Messages</h3>";
    const std::vector<Message> messages = m_store.messages(order.id);
    if (messages.empty())
        html += "<p class=\"empty\">No messages.</p>";
    // Messages from the developer get the extra class ours, which gives their sender line its own
    // colour.
    for (const Message& message : messages)
        html += std::string("<div class=\"message") + (message.fromDeveloper ? " ours" : "") +
                "\"><span class=\"who\">" + htmlEscape(message.title) +
                "</span> <span class=\"date\">" + htmlEscape(message.date) +
                "</span><div class=\"text\">" + htmlEscape(message.text) + "</div></div>";
    html += "<form method=\"post\" action=\"/dev/answer\" style=\"margin-top:8px\">" + token +
            "<textarea name=\"message\" placeholder=\"Answer the user\" required></textarea>"
            "<div class=\"inline\" style=\"display:flex;gap:10px;align-items:end;margin-top:4px\">"
            "<label>Signed as<input type=\"text\" name=\"name\" value=\"Developer\" "
            "size=\"16\"></label><button>Send answer</button></div></form>";
    html += "</div></div></section>";
    return html;
}

// The checks run in this order, and each one refuses and returns: token, existing order, not
// handed over (409), status in range, labour time that parses, cost of at most 40 bytes. Only when
// all pass are the status, working flag, labour seconds and cost saved together.
void DeveloperPage::progress(const Fields& fields, httplib::Response& response)
{
    const auto value = [&](const char* name) { return field(fields, name); };
    if (!tokenMatches(value("token"), response))
        return;
    const auto order = m_store.orderByGuid(value("guid"));
    if (!order) {
        refuse(response, 404, "No such order.");
        return;
    }
    if (order->handedOver) {
        refuse(response, 409,
               "This order is closed and already moved to the user's past "
               "functions; it cannot change any more.");
        return;
    }
    const auto status = parseInteger(value("status"));
    if (!status || *status < kStatusAwaitingDeveloper || *status > kStatusClosed) {
        refuse(response, 400, "The status must be 1, 2, 3 or 4.");
        return;
    }
    const auto labour = parseLabourTime(value("time"));
    if (!labour) {
        refuse(response, 400, "The labour time must be hh:mm:ss, hh:mm or a number of minutes.");
        return;
    }
    const std::string cost = value("cost");
    if (cost.size() > 40) {
        refuse(response, 400, "The cost is too long.");
        return;
    }
    m_store.setProgress(*order, {*status, fields.contains("working"), *labour, cost});
    seeOther(response, order->guid);
}

// Adds a developer message to the order, dated with todayText. An empty text is refused, and an
// empty signature becomes "Developer".
void DeveloperPage::answer(const Fields& fields, httplib::Response& response)
{
    const auto value = [&](const char* name) { return field(fields, name); };
    if (!tokenMatches(value("token"), response))
        return;
    const auto order = m_store.orderByGuid(value("guid"));
    if (!order) {
        refuse(response, 404, "No such order.");
        return;
    }
    const std::string text = value("message");
    if (text.empty()) {
        refuse(response, 400, "The answer is empty.");
        return;
    }
    std::string name = value("name");
    if (name.empty())
        name = "Developer";
    // The builder shows the title as the sender line, like its own "First Last:".
    m_store.addMessage(*order, {0, name + ":", text, todayText(), true});
    seeOther(response, order->guid);
}

// The token and guid are read from the multipart parts. An absent or empty file part is refused
// before setPackage stores the content.
void DeveloperPage::uploadPackage(const httplib::Request& request, httplib::Response& response)
{
    if (!request.is_multipart_form_data()) {
        refuse(response, 400, "Expected a multipart/form-data post.");
        return;
    }
    if (!tokenMatches(multipartText(request, "token"), response))
        return;
    const auto order = m_store.orderByGuid(multipartText(request, "guid"));
    if (!order) {
        refuse(response, 404, "No such order.");
        return;
    }
    if (!request.has_file("file") || request.get_file_value("file").content.empty()) {
        refuse(response, 400, "Choose a package file to upload.");
        return;
    }
    m_store.setPackage(*order, request.get_file_value("file").content);
    seeOther(response, order->guid);
}

// Creates the account and answers with a page of its own instead of a redirect, because the key is
// shown only on this page.
void DeveloperPage::addAccount(const Fields& fields, httplib::Response& response)
{
    if (!tokenMatches(field(fields, "token"), response))
        return;
    const std::string name = field(fields, "name");
    if (name.empty()) {
        refuse(response, 400, "The account needs a name.");
        return;
    }
    const Account account = m_store.createAccount(name);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>kivo-service: new account</title><style>";
    html += kStyle;
    html += "</style></head><body><header><h1>kivo-service &mdash; new account</h1></header>"
            "<main><section class=\"card\"><p>The account <b>" +
            htmlEscape(account.name) + "</b> is made. Its key:</p><p><code id=\"key\">" +
            htmlEscape(account.key) +
            "</code></p><p>Give it to the account's user for the builder's Account dialog. It is "
            "shown only now: the service keeps only a hash of it.</p>"
            "<p><a href=\"/dev/\">Back to the orders</a></p></section></main></body></html>";
    // no-store keeps the page with the key out of caches.
    response.set_header("Cache-Control", "no-store");
    response.set_content(html, kHtmlType);
}

// An id that does not parse and an id the store does not know both give 404. snapshotContent also
// fills guid, which names the downloaded file.
void DeveloperPage::snapshot(const httplib::Request& request, httplib::Response& response)
{
    const auto id = parseInteger(request.matches[1]);
    std::string guid;
    const auto content = id ? m_store.snapshotContent(*id, &guid) : std::nullopt;
    if (!content) {
        refuse(response, 404, "No such project snapshot.");
        return;
    }
    response.set_header("Content-Disposition", "attachment; filename=\"" + guid + ".kivo\"");
    response.set_content(*content, "application/kivofile");
}

} // namespace kivo::service
