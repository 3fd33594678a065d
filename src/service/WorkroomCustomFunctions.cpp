/*
 * Keeps the user's current and past custom functions and the account, and performs every service
 * call through a CustomFunctionClient built fresh from endpoints() and the account key. An order
 * is posted first, then a temporary project snapshot is written and uploaded. Appended records,
 * imports and applied synchronisations emit recordsChanged. A time limit change waits for a
 * repeating one-second timer to count its ticks, then posts on its own std::thread, which reports
 * back through a queued timeLimitPosted. Those threads collect in m_timeLimitPosts and are joined
 * once finished, or in the destructor.
 */
#include "service/WorkroomCustomFunctions.h"

#include "model/GlobalFunctionsU.h"
#include "model/KivoProjectU.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "reporting/Guard.h"
#include "service/InstallFile.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <utility>

namespace kivo {

namespace {

// Messages are not copied: a record carries only the function's own fields.
TCustomFunctionRecord toRecord(const TCustomFunction& function)
{
    TCustomFunctionRecord record;
    record.GUID = function.GUID;
    record.Name = function.Name;
    record.Description = function.Description;
    record.LastUpdate = function.LastUpdate;
    record.Working = function.Working;
    record.Status = function.Status;
    record.Time = function.Time;
    record.AlertMe = function.AlertMe;
    record.MaxTime = function.MaxTime;
    return record;
}

// setMessagesLast(-1) leaves the function with no messages, so a freshly ordered function starts
// empty.
TCustomFunction fromRecord(const TCustomFunctionRecord& record)
{
    TCustomFunction function;
    function.GUID = record.GUID;
    function.Name = record.Name;
    function.Description = record.Description;
    function.LastUpdate = record.LastUpdate;
    function.Working = record.Working;
    function.Status = record.Status;
    function.Time = record.Time;
    function.AlertMe = record.AlertMe;
    function.MaxTime = record.MaxTime;
    function.setMessagesLast(-1);
    return function;
}

// The project as the service's developers will open it: temp folder + "cfpf.kivo".
QString writeSnapshot(const TProject& project)
{
    const QString path = TempFolder() + QLatin1String(CustomFunctionClient::kSnapshotFileName);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves no half-written snapshot under the final name.
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError("Cannot create file " + path.toStdString());
    KivoProject::writeDocument(project, file);
    if (!file.commit())
        throw WriteError("Cannot write file " + path.toStdString());
    return path;
}

} // namespace

WorkroomCustomFunctions::WorkroomCustomFunctions(QObject* parent) : QObject(parent)
{
    m_timeLimitTimer.setInterval(kTimeLimitTickMs);
    // A coarse timer may tick up to 5% early; the post goes out on the sixth whole second.
    m_timeLimitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_timeLimitTimer, &QTimer::timeout, this, &WorkroomCustomFunctions::onTimeLimitTick);
}

// Every post is joined, finished or not, because destroying a joinable std::thread ends the
// program.
WorkroomCustomFunctions::~WorkroomCustomFunctions()
{
    // A post still under way ends within the service timeouts.
    for (BackgroundPost& post : m_timeLimitPosts)
        post.thread.join();
}

void WorkroomCustomFunctions::load()
{
    const UserStore store;
    m_lists = loadCustomFunctions(store);
    m_account = TCustomFunctionAccount::load(store);
}

void WorkroomCustomFunctions::save() const noexcept
{
    guarded(kSaveCallSite, [&] {
        UserStore store;
        saveCustomFunctions(store, m_lists);
    });
}

void WorkroomCustomFunctions::setAccount(const TCustomFunctionAccount& account)
{
    m_account = account;
    UserStore store;
    m_account.save(store);
}

void WorkroomCustomFunctions::setEndpoints(std::optional<ServiceEndpoints> endpoints)
{
    m_endpoints = std::move(endpoints);
}

ServiceEndpoints WorkroomCustomFunctions::endpoints() const
{
    // When nothing was set here, the endpoints are read from the store on every call, so a
    // settings change applies to the next request.
    return m_endpoints ? *m_endpoints : ServiceEndpoints::fromStore();
}

CustomFunctionClient WorkroomCustomFunctions::client() const
{
    // A new client per call picks up the current account key and endpoints.
    return CustomFunctionClient(endpoints(), m_account.AccountKey);
}

std::vector<TCustomFunctionRecord> WorkroomCustomFunctions::currentFunctions() const
{
    std::vector<TCustomFunctionRecord> records;
    records.reserve(m_lists.CustomFunctions.size());
    for (const TCustomFunction& function : m_lists.CustomFunctions)
        records.push_back(toRecord(function));
    return records;
}

void WorkroomCustomFunctions::sendOrder(const TCustomFunctionOrder& order, const TProject& project)
{
    try {
        const CustomFunctionClient service = client();
        // The order goes out before the snapshot is written, so a failed post writes no file. A
        // later snapshot or upload failure still raises, although the service already holds the
        // order.
        service.postOrder(order);
        const QString snapshot = writeSnapshot(project);
        // The snapshot exists for the upload only; it must not stay in the temporary folder.
        const auto removeSnapshot = qScopeGuard([&snapshot] { QFile::remove(snapshot); });
        // The guard removes the snapshot whether the upload returns or throws.
        service.uploadProject(order.GUID, snapshot);
    } catch (const std::exception& error) {
        // Whatever the failure was, it is reported and then replaced by the one connection message
        // the dialog shows.
        ReportException(error, kOrderCallSite);
        throw CustomFunctionServiceError(kConnectionMessage);
    }
}

int WorkroomCustomFunctions::appendRecord(const TCustomFunctionRecord& record)
{
    const int position = m_lists.appendCurrent(fromRecord(record));
    // An order the service has taken must not be forgotten if the builder stops before its
    // next close.
    save();
    Q_EMIT recordsChanged();
    return position;
}

void WorkroomCustomFunctions::refresh()
{
    // A handler takes over entirely; the direct path below runs only without one.
    if (m_refreshHandler) {
        m_refreshHandler();
        return;
    }
    guarded(kSyncCallSite, [&] { synchronise(); });
}

void WorkroomCustomFunctions::setRefreshHandler(std::function<void()> handler)
{
    m_refreshHandler = std::move(handler);
}

bool WorkroomCustomFunctions::sendMessage(int position, const QString& text)
{
    if (position < 0 || position > m_lists.lastCurrent())
        return false;
    TCustomFunction& function = m_lists.CustomFunctions[static_cast<size_t>(position)];
    TMessage_ message;
    message.Title = m_account.messageTitle();
    message.Message_ = text;
    message.Date_ = QDate::currentDate();
    // The message is appended before the post, which is why it stays with the function when the
    // post throws.
    function.appendMessage(message);
    const QString guid = function.GUID;
    try {
        client().postMessage(message.Title, message.Message_, message.Date_, guid);
        return true;
    } catch (const std::exception&) {
        // The message stays with the function; the user sees it was not confirmed.
        return false;
    }
}

SyncResult WorkroomCustomFunctions::synchronise(const SyncHooks& hooks)
{
    UserStore store;
    const SyncResult result = synchroniseCustomFunctions(m_lists, client(), store, hooks);
    // A changed time stamp alone does not emit; only an applied list can have changed the records.
    if (result.listApplied)
        Q_EMIT recordsChanged();
    return result;
}

void WorkroomCustomFunctions::changeTimeLimit(int position, int hours)
{
    if (position < 0 || position > m_lists.lastCurrent())
        return;
    TCustomFunction& function = m_lists.CustomFunctions[static_cast<size_t>(position)];
    // Each call overwrites the pending guid and hours and restarts the count, so only the last
    // change within the wait is posted.
    function.MaxTime = hours;
    m_timeLimitGuid = function.GUID;
    m_timeLimitHours = hours;
    m_timeLimitTicksSeen = 0;
    // start() on a running timer restarts it from zero.
    m_timeLimitTimer.start();
}

bool WorkroomCustomFunctions::timeLimitPending() const
{
    return m_timeLimitTimer.isActive();
}

bool WorkroomCustomFunctions::importFunction(const QString& folder)
{
    const auto function = importCustomFunction(folder);
    if (!function)
        return false;
    m_lists.appendPast(*function);
    Q_EMIT recordsChanged();
    return true;
}

void WorkroomCustomFunctions::onTimeLimitTick()
{
    // Ticks one to five return; the sixth stops the timer and posts, about six seconds after the
    // last change.
    if (++m_timeLimitTicksSeen < kTimeLimitTicks)
        return;
    m_timeLimitTimer.stop();
    postTimeLimitInBackground(m_timeLimitGuid, m_timeLimitHours);
}

void WorkroomCustomFunctions::postTimeLimitInBackground(const QString& guid, int hours)
{
    // Finished posts are joined and dropped here, so the vector holds only posts that may still be
    // running.
    std::erase_if(m_timeLimitPosts, [](BackgroundPost& post) {
        if (!post.done->load())
            return false;
        post.thread.join();
        return true;
    });
    // The post may take as long as the service makes it; the builder goes on meanwhile, and a
    // slow earlier post does not hold up this one.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread gets its own copy of the client instead of reading the account or endpoints from
    // the worker. this is captured only to queue the signal back to the object's own thread.
    std::thread thread([this, service = client(), guid, hours, done] {
        bool ok = true;
        try {
            service.postTimeLimit(guid, hours);
        } catch (const std::exception& error) {
            ReportException(error, kTimeLimitCallSite);
            ok = false;
        }
        QMetaObject::invokeMethod(
            this, [this, ok] { Q_EMIT timeLimitPosted(ok); }, Qt::QueuedConnection);
        // done is set after the signal is queued, so a thread that erase_if joins has nothing left
        // but to return.
        done->store(true);
    });
    m_timeLimitPosts.push_back(BackgroundPost{std::move(thread), std::move(done)});
}

} // namespace kivo
