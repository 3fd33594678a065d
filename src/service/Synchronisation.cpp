#include "service/Synchronisation.h"

#include "platform/UserStore.h"
#include "service/ServiceClient.h"
#include "service/TaggedList.h"

#include <QDate>
#include <QElapsedTimer>

#include <exception>

namespace kivo {

namespace {

// Anything longer is no time stamp but a page (a proxy's, a login portal's).
constexpr qsizetype kMaxTimeStampLength = 200;

const QString kListDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kListTimeFormat = QStringLiteral("HH:mm:ss");

QString key(const char* field, int position)
{
    return QString::fromLatin1(field) + QString::number(position);
}

QString key(const char* field, int position, int message)
{
    return key(field, position) + QLatin1Char('_') + QString::number(message);
}

// Dates in the list have one fixed form; a value of one character or less (or one that does
// not parse) changes nothing.
void takeDate(const QString& text, QDate& value)
{
    if (text.size() <= 1)
        return;
    const QDate parsed = QDate::fromString(text.trimmed(), kListDateFormat);
    if (parsed.isValid())
        value = parsed;
}

void applyMessages(TaggedList& list, int i, TCustomFunction& function)
{
    int last = -1;
    if (!readNumber(list.take(key("CF_Messages", i)), last, -1, kMaxMessageIndex))
        last = -1;
    function.setMessagesLast(last);
    for (int j = 0; j <= last; ++j) {
        TMessage_& message = function.ArrMessages[static_cast<size_t>(j)];
        message.Title = list.take(key("CF_Title", i, j));
        message.Message_ = list.take(key("CF_Message_", i, j));
        takeDate(list.take(key("CF_Date_", i, j)), message.Date_);
    }
}

// What is left of the time all package downloads of one synchronisation may take.
class PackageBudget
{
public:
    explicit PackageBudget(const CustomFunctionClient* client)
        : m_seconds(client ? client->endpoints().syncPackageSeconds : 0)
    {
        m_clock.start();
    }
    int remainingSeconds() const { return m_seconds - static_cast<int>(m_clock.elapsed() / 1000); }

private:
    int m_seconds;
    QElapsedTimer m_clock;
};

void downloadPackage(const CustomFunctionClient* client, const QString& guid,
                     const PackageBudget& budget, const SyncHooks& hooks)
{
    // Functions without a usable identifier (new positions, damaged records) have no package.
    if (!hooks.downloadPackages || !client || !isSafeGuid(guid))
        return;
    const int seconds = budget.remainingSeconds();
    if (seconds > 0)
        client->downloadPackage(guid, packagePath(guid), seconds);
}

// Step 4 for one position. Returns whether the function closed (status 4). A held function
// that closes goes to the past list as the user last saw it; a position that only appeared in
// this response was never seen, so it goes there with the values the service reported.
bool applyFunction(TaggedList& list, int i, bool held, TCustomFunctionLists& lists,
                   const CustomFunctionClient* client, const PackageBudget& budget,
                   const SyncHooks& hooks)
{
    TCustomFunction& function = lists.CustomFunctions[static_cast<size_t>(i)];
    int status = function.Status;
    readNumber(list.take(key("CF_Status", i)), status);
    const bool closed = status == kStatusClosed;
    if (closed && held)
        lists.appendPast(function);
    function.Status = status;
    if (hooks.onStatusSet)
        hooks.onStatusSet(i);

    QDate lastUpdate = QDate::currentDate();
    takeDate(list.take(key("CF_LastUpdate", i)), lastUpdate);
    function.LastUpdate = QDateTime(lastUpdate, QTime(0, 0));

    function.Name = list.take(key("CF_Name", i));
    function.Description = list.take(key("CF_Description", i));
    function.Working = list.take(key("CF_Working", i)) == QLatin1String("TRUE");
    const QString time = list.take(key("CF_Time", i));
    if (time.size() > 1) {
        const QTime parsed = QTime::fromString(time.trimmed(), kListTimeFormat);
        if (parsed.isValid())
            function.Time = parsed;
    }
    list.take(key("CF_Cost", i));
    function.AlertMe = list.take(key("CF_AlertMe", i)) == QLatin1String("TRUE");
    readNumber(list.take(key("CF_MaxTime", i)), function.MaxTime);

    const int messagesBefore = function.Messages;
    applyMessages(list, i, function);
    // New positions lie after every held one, so the past list keeps the response's order.
    if (closed && !held)
        lists.appendPast(function);

    downloadPackage(client, function.GUID, budget, hooks);

    if (function.Messages > messagesBefore) {
        function.NewMessages = true;
        if (hooks.onNewMessages)
            hooks.onNewMessages(i);
    }
    return closed;
}

} // namespace

bool isPlausibleTimeStamp(const QString& response)
{
    const QString trimmed = response.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxTimeStampLength)
        return false;
    for (const QChar c : trimmed) {
        if (!c.isPrint() || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

SyncResult applyListResponse(TCustomFunctionLists& lists, const QString& response,
                             const CustomFunctionClient* client, const SyncHooks& hooks)
{
    SyncResult result;
    TaggedList list(response);
    // A failed query gives nothing, a proxy's page no entries: applying either would blank
    // every function's name, description and messages.
    if (!list.hasEntries())
        return result;
    result.listApplied = true;

    const int lastHeld = lists.lastCurrent();
    int last = lastHeld;
    if (readNumber(list.take(QStringLiteral("CustomFunctions")), last, -1, kMaxCustomFunctionIndex))
        lists.CustomFunctions.resize(static_cast<size_t>(last + 1));

    const PackageBudget budget(client);
    std::vector<int> closed;
    for (int i = 0; i <= lists.lastCurrent(); ++i) {
        if (applyFunction(list, i, i <= lastHeld, lists, client, budget, hooks))
            closed.push_back(i);
    }
    // From the back, so that the positions still to go stay where they were.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        lists.CustomFunctions.erase(lists.CustomFunctions.begin() + *it);
    result.movedToPast = static_cast<int>(closed.size());
    return result;
}

SyncResult synchroniseCustomFunctions(TCustomFunctionLists& lists,
                                      const CustomFunctionClient& client, UserStore& store,
                                      const SyncHooks& hooks)
{
    SyncResult result;
    try {
        const QString timeStamp = client.queryTimeStamp();
        if (timeStamp == lists.TimeStamp || !isPlausibleTimeStamp(timeStamp))
            return result;
        if (hooks.onLoading)
            hooks.onLoading();
        lists.TimeStamp = timeStamp;
        result.timeStampChanged = true;
        saveTimeStamp(store, timeStamp);

        const SyncResult applied = applyListResponse(lists, client.queryList(), &client, hooks);
        result.listApplied = applied.listApplied;
        result.movedToPast = applied.movedToPast;
    } catch (const std::exception&) {
        // Ends quietly; what was applied stays.
    }
    return result;
}

} // namespace kivo
