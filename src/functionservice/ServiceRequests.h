#pragma once

// The requests the builder sends, answered as it expects them: the four form posts on HTTPS,
// the two queries and the package folder on plain HTTP (and on HTTPS as well, where they cost
// nothing). Bad requests get a status of 400, 403, 404, 409 or 413 with a one-line reason and
// change nothing.

#include <httplib.h>

#include <cstddef>
#include <map>
#include <string>

namespace kivo::service {

class ServiceStore;

// The largest form post (an order's description, a message) and the largest upload (a project
// with its pictures, a package).
inline constexpr std::size_t kFormBodyLimit = std::size_t{1024} * 1024;
inline constexpr std::size_t kUploadLimit = std::size_t{64} * 1024 * 1024;

class ServiceRequests
{
public:
    explicit ServiceRequests(ServiceStore& store) : m_store(store) {}

    void addPosts(httplib::Server& server);
    // The posts carry the account key: on plain HTTP they are refused with a pointer to HTTPS.
    void refusePosts(httplib::Server& server, const std::string& httpsAddress);
    void addQueries(httplib::Server& server);

private:
    void order(const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader& reader);
    void uploadProject(const httplib::Request& request, httplib::Response& response);
    void updateFunction(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader);
    void message(const httplib::Request& request, httplib::Response& response,
                 const httplib::ContentReader& reader);
    void timeStamp(const httplib::Request& request, httplib::Response& response);
    void functionList(const httplib::Request& request, httplib::Response& response);
    void package(const httplib::Request& request, httplib::Response& response);

    ServiceStore& m_store;
};

// Answers with the status and a one-line plain text reason. The connection closes after it, as
// the request's body may not have been read.
void refuse(httplib::Response& response, int status, const std::string& reason);

// Reads a form post's body (application/x-www-form-urlencoded) of up to kFormBodyLimit bytes.
// False, with a 400 or 413 answer set, when it is larger or is no form.
bool readForm(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& reader, std::map<std::string, std::string>& fields);

// Sets the answers of the library's own refusals (an oversized body, no such page) to say why.
void describeErrors(httplib::Server& server);

} // namespace kivo::service
