#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <stdexcept>
#include <vector>

namespace kivo {

class TProject;

// What the order form of "Perform a Custom Function" sends to the custom functions service.
struct TCustomFunctionOrder
{
    QString Name;
    QString Description;
    int TimeLimit = 1; // hours
    QString GUID;
    bool AlertMe = false;
};

// What the Functions dialog reads of one of the user's current custom functions.
struct TCustomFunctionRecord
{
    QString GUID;
    QString Name;
    QString Description;
    QDateTime LastUpdate;
    bool Working = false;
    int Status = 1;
    QTime Time = QTime(0, 0, 0);
    bool AlertMe = false;
    int MaxTime = 1;
};

// Thrown when an order cannot be handed to the service; the message says why.
class CustomFunctionServiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one door between the Functions dialog and the custom functions service: the user's list
// of current custom functions, sending an order, and asking the workroom to refresh. The
// service client plugs in here; until then the default below says plainly that there is none.
class CustomFunctionService
{
public:
    virtual ~CustomFunctionService() = default;

    virtual std::vector<TCustomFunctionRecord> currentFunctions() const = 0;
    // Sends the order and uploads the project; throws CustomFunctionServiceError on failure.
    virtual void sendOrder(const TCustomFunctionOrder& order, const TProject& project) = 0;
    // Appends a freshly ordered function to the user's current list; returns its index.
    virtual int appendRecord(const TCustomFunctionRecord& record) = 0;
    // "Update Now": the workroom fetches the latest state from the service.
    virtual void refresh() = 0;
};

// No service configured: an empty list, and orders are refused with a message that says so.
class NoCustomFunctionService : public CustomFunctionService
{
public:
    static constexpr const char* kMessage =
        "No custom functions service is configured in this builder, so the order was not sent.";

    std::vector<TCustomFunctionRecord> currentFunctions() const override { return {}; }
    void sendOrder(const TCustomFunctionOrder&, const TProject&) override
    {
        throw CustomFunctionServiceError(kMessage);
    }
    int appendRecord(const TCustomFunctionRecord&) override
    {
        throw CustomFunctionServiceError(kMessage);
    }
    void refresh() override {}
};

CustomFunctionService& noCustomFunctionService();

// A new order's identifier: four random numbers in 0 .. 99 999 joined by "-".
QString newCustomFunctionGuid();

} // namespace kivo
