/*
 * Registers the builder's routes on an httplib server and answers each one. A form post is read
 * through readForm and checked field by field. It is tied to an account by its key, and only then
 * handed to the ServiceStore. The queries read from the store and build their answers. A refusal
 * goes through refuse, which sets the status, a one-line reason and a closing connection, and the
 * handler returns at once. The handlers are lambdas that capture this, so the object and its store
 * must outlive the server that calls them.
 */
#include "functionservice/ServiceRequests.h"

#include "functionservice/ServiceProtocol.h"
#include "functionservice/ServiceStore.h"

#include <array>
#include <regex>

namespace kivo::service {

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kTextType = "text/plain; charset=utf-8";

} // namespace

bool readForm(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& reader, std::map<std::string, std::string>& fields)
{
    // A multipart body cannot be read as a form here, so it is refused before any of it is read.
    if (request.is_multipart_form_data()) {
        refuse(response, 400, "Expected a form post (application/x-www-form-urlencoded).");
        return false;
    }
    // Too much is read on and dropped rather than left unread: a client still sending would
    // not see the answer. The library stops at its own limit (kUploadLimit) in any case.
    std::string body;
    bool tooLarge = false;
    // The reader calls this for each piece of the body, and returning true keeps it going. Once
    // the limit is crossed, the rest is taken in and dropped. Example: a body of 1.5 MiB sets
    // tooLarge on the piece that crosses 1 MiB and ends with an empty body.
    const bool read = reader([&](const char* data, size_t length) {
        if (tooLarge || body.size() + length > kFormBodyLimit) {
            tooLarge = true;
            body.clear();
            return true;
        }
        body.append(data, length);
        return true;
    });
    // The library refuses on its own what is above its limit for every request.
    if (tooLarge || response.status == 413) {
        refuse(response, 413,
               "The request body is larger than " + std::to_string(kFormBodyLimit) + " bytes.");
        return false;
    }
    if (!read) {
        refuse(response, 400, "The request body could not be read.");
        return false;
    }
    fields = parseFormBody(body);
    return true;
}

namespace {

// True when every named field is present; otherwise answers 400 naming the first missing one.
template <size_t N>
bool requireFields(const Fields& fields, const std::array<const char*, N>& names,
                   httplib::Response& response)
{
    for (const char* name : names) {
        // Only presence counts. A field sent empty, like "name=", passes here and is checked by
        // the handler where that matters.
        if (!fields.contains(name)) {
            refuse(response, 400, std::string("Missing field \"") + name + "\".");
            return false;
        }
    }
    return true;
}

std::optional<Account> accountFor(ServiceStore& store, const std::string& key,
                                  httplib::Response& response)
{
    // A missing or wrong key gets 403, and the caller returns as soon as it sees nullopt.
    auto account = store.accountByKey(key);
    if (!account)
        refuse(response, 403, "Unknown account key.");
    return account;
}

// The identifier names the package file GUID.bpl, so it is kept to what is safe in a file name
// and an address.
bool isValidGuid(const std::string& guid)
{
    // Example: "ab12-cd" matches, but "-ab", "a/b", "a.b" and a 65-character name do not. No
    // accepted identifier holds a path separator or a dot.
    static const std::regex pattern("[0-9A-Za-z][0-9A-Za-z-]{0,63}");
    return std::regex_match(guid, pattern);
}

std::optional<Order> orderOfAccount(ServiceStore& store, const std::string& guid,
                                    const Account& account, httplib::Response& response)
{
    auto order = store.orderByGuid(guid);
    // Another account's function is answered like a missing one: keys do not reveal orders.
    if (!order || order->accountId != account.id) {
        refuse(response, 404, "No custom function \"" + guid + "\" for this account.");
        return std::nullopt;
    }
    return order;
}

bool isIsoDate(const std::string& text)
{
    // Only the shape is checked, digits as dddd-dd-dd, so a month of 13 would still pass.
    static const std::regex pattern("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    return std::regex_match(text, pattern);
}

void ok(httplib::Response& response)
{
    response.set_content("OK\n", kTextType);
}

} // namespace

void refuse(httplib::Response& response, int status, const std::string& reason)
{
    response.status = status;
    response.set_header("Connection", "close");
    response.set_content(reason + "\n", kTextType);
}

void describeErrors(httplib::Server& server)
{
    // An answer that already has a body, such as one set by refuse, is left alone. A reason is
    // filled in only for the library's own bare refusals.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty())
            return;
        if (response.status == 413)
            refuse(response, 413,
                   "The request body is larger than " + std::to_string(kUploadLimit) + " bytes.");
        else if (response.status == 404)
            refuse(response, 404, "Not found.");
        else
            refuse(response, response.status,
                   "The request failed (HTTP " + std::to_string(response.status) + ").");
    });
}

void ServiceRequests::addPosts(httplib::Server& server)
{
    // The three form posts take a ContentReader so that readForm streams the body and enforces
    // kFormBodyLimit. The upload takes a plain handler, so the library reads and splits its
    // multipart body first, up to its own limit.
    server.Post("/newcf.php",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) { order(request, response, reader); });
    server.Post("/uploadfile.php",
                [this](const httplib::Request& request, httplib::Response& response) {
                    uploadProject(request, response);
                });
    server.Post("/updatecf.php",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) {
                    updateFunction(request, response, reader);
                });
    server.Post("/newmsg.php", [this](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        message(request, response, reader);
    });
}

void ServiceRequests::refusePosts(httplib::Server& server, const std::string& httpsAddress)
{
    // The body is never read here; the closing connection set by refuse ends the exchange instead.
    const auto refuseOverHttp = [httpsAddress](const httplib::Request&, httplib::Response& response,
                                               const httplib::ContentReader&) {
        refuse(response, 403, "This request is accepted over HTTPS only: " + httpsAddress);
    };
    // These are the same four paths that addPosts registers, so a post sent over plain HTTP is
    // refused rather than handled.
    for (const char* path : {"/newcf.php", "/uploadfile.php", "/updatecf.php", "/newmsg.php"})
        server.Post(path, refuseOverHttp);
}

void ServiceRequests::addQueries(httplib::Server& server)
{
    server.Get("/timestamp.php",
               [this](const httplib::Request& request, httplib::Response& response) {
                   timeStamp(request, response);
               });
    server.Get("/getcfs.php", [this](const httplib::Request& request, httplib::Response& response) {
        functionList(request, response);
    });
    // The pattern captures the file name before ".bpl", and package reads it from
    // request.matches[1].
    server.Get(R"(/cffiles/([^/]+)\.bpl)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   package(request, response);
               });
}

void ServiceRequests::order(const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader)
{
    Fields fields;
    // The checks run in this order and the first failure answers: the form, the required fields,
    // the account, then each value.
    if (!readForm(request, response, reader, fields) ||
        !requireFields(fields, std::array{"key", "name", "description", "maxtime", "guid", "alert"},
                       response))
        return;
    const auto account = accountFor(m_store, fields["key"], response);
    if (!account)
        return;
    // A whole number of hours, where 0 is accepted and any negative number is refused.
    const auto maxTime = parseInteger(fields["maxtime"]);
    if (!maxTime || *maxTime < 0) {
        refuse(response, 400, "The field \"maxtime\" must be a whole number of hours.");
        return;
    }
    if (!isValidGuid(fields["guid"])) {
        refuse(response, 400, "The field \"guid\" must be letters, digits and \"-\".");
        return;
    }
    if (fields["name"].empty()) {
        refuse(response, 400, "The field \"name\" is empty.");
        return;
    }
    const std::string alert = fields["alert"];
    if (alert != "true" && alert != "false") {
        refuse(response, 400, "The field \"alert\" must be \"true\" or \"false\".");
        return;
    }
    const NewOrder order{fields["guid"], fields["name"], fields["description"], *maxTime,
                         alert == "true"};
    // The store returns false when a constraint refuses the insert. The identifier is the column
    // that must be unique, so a repeated guid is answered 409.
    if (!m_store.addOrder(account->id, order)) {
        refuse(response, 409, "The identifier \"" + order.guid + "\" is taken.");
        return;
    }
    ok(response);
}

void ServiceRequests::uploadProject(const httplib::Request& request, httplib::Response& response)
{
    if (!request.is_multipart_form_data()) {
        refuse(response, 400, "Expected a multipart/form-data post.");
        return;
    }
    // has_file covers any multipart part, so the identifier comes from a plain field named "guid".
    // The order is then found by its identifier alone.
    if (!request.has_file("guid")) {
        refuse(response, 400, "Missing field \"guid\".");
        return;
    }
    if (!request.has_file("file")) {
        refuse(response, 400, "Missing file \"file\".");
        return;
    }
    const std::string guid = request.get_file_value("guid").content;
    const httplib::MultipartFormData file = request.get_file_value("file");
    if (file.content.empty()) {
        refuse(response, 400, "The file \"file\" is empty.");
        return;
    }
    const auto order = m_store.orderByGuid(guid);
    if (!order) {
        refuse(response, 404, "No custom function \"" + guid + "\".");
        return;
    }
    // The store checks the time window and records the arrival in one transaction. Its three
    // outcomes map to 200, 409 and 403.
    switch (m_store.addProjectSnapshot(*order, file.content)) {
    case UploadOutcome::Added:
        ok(response);
        return;
    case UploadOutcome::AlreadyArrived:
        refuse(response, 409,
               "The project of \"" + guid + "\" has arrived already; an order takes one.");
        return;
    case UploadOutcome::TooLate:
        refuse(response, 403,
               "The project of \"" + guid + "\" is taken only within " +
                   std::to_string(kUploadWindowSeconds / 60) + " minutes after its order.");
        return;
    }
}

void ServiceRequests::updateFunction(const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& reader)
{
    Fields fields;
    if (!readForm(request, response, reader, fields) ||
        !requireFields(fields, std::array{"key", "field", "value", "guid"}, response))
        return;
    const auto account = accountFor(m_store, fields["key"], response);
    if (!account)
        return;
    if (fields["field"] != "maxtime") {
        refuse(response, 400, "Only the field \"maxtime\" can be changed.");
        return;
    }
    // The value is hours, 0 included; the store writes it as given.
    const auto hours = parseInteger(fields["value"]);
    if (!hours || *hours < 0) {
        refuse(response, 400, "The field \"value\" must be a whole number of hours.");
        return;
    }
    // The account is checked before the identifier, so a wrong key gets 403 whatever guid is sent.
    const auto order = orderOfAccount(m_store, fields["guid"], *account, response);
    if (!order)
        return;
    m_store.setMaxTime(*order, *hours);
    ok(response);
}

void ServiceRequests::message(const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader)
{
    Fields fields;
    if (!readForm(request, response, reader, fields) ||
        !requireFields(fields, std::array{"key", "title", "message", "date"}, response))
        return;
    const auto account = accountFor(m_store, fields["key"], response);
    if (!account)
        return;
    if (fields["message"].empty()) {
        refuse(response, 400, "The field \"message\" is empty.");
        return;
    }
    std::optional<Order> order;
    // With a guid, the message goes to that function of the account. Without one, it goes to the
    // function that ServiceStore::newestFunction picks.
    if (fields.contains("guid")) {
        order = orderOfAccount(m_store, fields["guid"], *account, response);
        if (!order)
            return;
    } else {
        order = m_store.newestFunction(account->id);
        if (!order) {
            refuse(response, 404, "This account has no custom function to write about.");
            return;
        }
    }
    // The builder sends the date in its user's own format; the list answers with yyyy-mm-dd, so
    // a date in any other form becomes the day the message arrived.
    const std::string date = isIsoDate(fields["date"]) ? fields["date"] : todayText();
    // Messages posted here are marked as not from the developer. The store does not bind the id
    // given here; the database assigns its own.
    m_store.addMessage(*order, {0, fields["title"], fields["message"], date, false});
    ok(response);
}

void ServiceRequests::timeStamp(const httplib::Request& request, httplib::Response& response)
{
    if (!request.has_param("key")) {
        refuse(response, 400, "Missing query field \"key\".");
        return;
    }
    const auto account = accountFor(m_store, request.get_param_value("key"), response);
    if (!account)
        return;
    // no-store keeps caches from answering with an old stamp.
    response.set_header("Cache-Control", "no-store");
    response.set_content(account->timeStamp, kTextType);
}

void ServiceRequests::functionList(const httplib::Request& request, httplib::Response& response)
{
    if (!request.has_param("key")) {
        refuse(response, 400, "Missing query field \"key\".");
        return;
    }
    const auto account = accountFor(m_store, request.get_param_value("key"), response);
    if (!account)
        return;
    // The list is built from this same vector, which is then marked. Only the closed functions
    // that went out in this answer are handed over and leave later lists.
    const std::vector<Order> functions = m_store.currentFunctions(account->id);
    response.set_header("Cache-Control", "no-store");
    response.set_content(
        kivo::service::functionList(
            functions, [this](const Order& order) { return m_store.messages(order.id); }),
        kTextType);
    // Marking follows set_content, once the answer has been built from the listed state.
    m_store.markHandedOver(functions);
}

void ServiceRequests::package(const httplib::Request& request, httplib::Response& response)
{
    const std::string guid = request.matches[1];
    // The identifier is checked before the store is asked. A name outside the allowed shape gets
    // the same 404 as a missing package.
    const auto content = isValidGuid(guid) ? m_store.package(guid) : std::nullopt;
    if (!content) {
        refuse(response, 404, "No package for \"" + guid + "\".");
        return;
    }
    response.set_content(*content, "application/octet-stream");
}

} // namespace kivo::service
