#pragma once

// The page on which the service's developers take orders: every order with its description and
// project snapshots, its progress (status, working flag, labour time, cost), its messages with
// an answer form, and its package. Plain HTML forms, rendered here, without scripts. Another web
// page open in the same browser must neither read it nor post to it: the page answers only
// under the names of the address it listens on (a page of another site that has its own name
// point at this address gets nothing), every form carries a token made at start-up and must
// come from the page itself (Origin or Referer), and no other page may frame it.

#include <httplib.h>

#include <map>
#include <set>
#include <string>

namespace kivo::service {

class ServiceStore;
struct Order;

struct ServiceAddresses
{
    std::string posts;    // https://host:port/
    std::string queries;  // http://host:port/
    std::string packages; // http://host:port/cffiles/
    std::string certificate;
};

// The host names and addresses under which the developer page answers: the address it listens
// on, with its port; for a loopback address also the other names of the loopback; for a
// wildcard address every address of this machine's interfaces, "localhost" and its host name.
class DeveloperHosts
{
public:
    DeveloperHosts(const std::string& listenHost, int port);

    // A Host header's value ("name:port", "[v6]:port", or the name alone for port 80).
    bool allowsHost(const std::string& host) const;
    // An Origin ("http://name:port") or a Referer ("http://name:port/path").
    bool allowsSource(const std::string& originOrReferer) const;

private:
    std::set<std::string> m_names;
    int m_port;
};

class DeveloperPage
{
public:
    DeveloperPage(ServiceStore& store, ServiceAddresses addresses, std::string token,
                  DeveloperHosts hosts);

    // Everything under /dev/ on the given (plain HTTP) server.
    void add(httplib::Server& server);

private:
    void page(httplib::Response& response);
    using Fields = std::map<std::string, std::string>;

    void progress(const Fields& fields, httplib::Response& response);
    void answer(const Fields& fields, httplib::Response& response);
    void uploadPackage(const httplib::Request& request, httplib::Response& response);
    void addAccount(const Fields& fields, httplib::Response& response);
    void snapshot(const httplib::Request& request, httplib::Response& response);

    std::string orderSection(const Order& order);
    bool tokenMatches(const std::string& token, httplib::Response& response) const;
    // Refuses what does not belong to the page: another host name, a form from elsewhere.
    bool refusesForeign(const httplib::Request& request, httplib::Response& response) const;

    ServiceStore& m_store;
    ServiceAddresses m_addresses;
    std::string m_token;
    DeveloperHosts m_hosts;
};

// Text made safe to stand in HTML, in element content and in quoted attributes.
std::string htmlEscape(const std::string& text);

} // namespace kivo::service
