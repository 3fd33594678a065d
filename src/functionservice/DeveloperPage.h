#pragma once

// The page on which the service's developers take orders: every order with its description and
// project snapshots, its progress (status, working flag, labour time, cost), its messages with
// an answer form, and its package. Plain HTML forms, rendered here; each form carries a token
// made at start-up, so that another web page open in the same browser cannot post to it.

#include <httplib.h>

#include <map>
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

class DeveloperPage
{
public:
    DeveloperPage(ServiceStore& store, ServiceAddresses addresses, std::string token);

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

    ServiceStore& m_store;
    ServiceAddresses m_addresses;
    std::string m_token;
};

// Text made safe to stand in HTML, in element content and in quoted attributes.
std::string htmlEscape(const std::string& text);

} // namespace kivo::service
