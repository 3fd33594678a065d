#pragma once

#include "functions/CustomFunctionOrder.h"
#include "service/CustomFunctionAccount.h"
#include "service/CustomFunctionRecords.h"
#include "service/ServiceClient.h"
#include "service/Synchronisation.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kivo {

// The user's custom functions for the whole run, and what the builder does with them: ordering
// (the Functions dialog's door, CustomFunctionService), workroom messages, the time limit,
// synchronisation, and loading and saving them in the user's store.
//
// Threads: the records belong to the thread that made this object. synchronise(), sendOrder()
// and sendMessage() may run on a worker while that thread waits (behind a busy window) and does
// not touch the records; everything else runs on the owning thread.
class WorkroomCustomFunctions : public QObject, public CustomFunctionService
{
    Q_OBJECT

public:
    // Call sites of the reports this class makes.
    static constexpr int kSaveCallSite = 7101;
    static constexpr int kOrderCallSite = 7201;
    static constexpr int kTimeLimitCallSite = 7202;
    static constexpr int kSyncCallSite = 7203;

    // The time limit is posted on the sixth tick of a one-second timer after the last change.
    static constexpr int kTimeLimitTickMs = 1000;
    static constexpr int kTimeLimitTicks = 6;

    static constexpr const char* kConnectionMessage =
        "An internet connection is required to proceed.";

    explicit WorkroomCustomFunctions(QObject* parent = nullptr);
    ~WorkroomCustomFunctions() override;

    // Reads both lists, the time stamp and the account from the user's store (start-up).
    void load();
    // Writes both lists back (every close request). Never raises: a failure is reported.
    void save() const noexcept;

    TCustomFunctionLists& lists() { return m_lists; }
    const TCustomFunctionLists& lists() const { return m_lists; }

    const TCustomFunctionAccount& account() const { return m_account; }
    // Keeps the account and writes it to the user's store.
    void setAccount(const TCustomFunctionAccount& account);

    // Where the service is: the user's settings unless set here (tests).
    void setEndpoints(std::optional<ServiceEndpoints> endpoints);
    ServiceEndpoints endpoints() const;
    CustomFunctionClient client() const;

    // --- CustomFunctionService (the Functions dialog) ---
    std::vector<TCustomFunctionRecord> currentFunctions() const override;
    // Order post, project snapshot to temp folder + "cfpf.kivo", upload. Raises
    // CustomFunctionServiceError("An internet connection is required to proceed.") on failure
    // (reported with kOrderCallSite); nothing is appended then.
    void sendOrder(const TCustomFunctionOrder& order, const TProject& project) override;
    // Appends the freshly ordered function (no messages) to the current list and saves.
    int appendRecord(const TCustomFunctionRecord& record) override;
    // "Update Now": the refresh handler when one is set (the view's busy window and worker),
    // otherwise synchronise() right here.
    void refresh() override;
    void setRefreshHandler(std::function<void()> handler);

    // "Send": appends the message (title from the account, today) to the current function at
    // `position`, then posts it. Returns false when the post failed (the message stays).
    bool sendMessage(int position, const QString& text);

    // Synchronises the current list with the service (see synchroniseCustomFunctions) and, when
    // the records changed, emits recordsChanged.
    SyncResult synchronise(const SyncHooks& hooks = {});

    // The view's time limit field changed for the current function at `position`: MaxTime is
    // set now and the post goes out on the sixth tick of the timer; a later change restarts it.
    void changeTimeLimit(int position, int hours);
    bool timeLimitPending() const;

    // "Import a Custom Function": appends what the folder's install file describes to the past
    // list. False when the folder holds no readable install file.
    bool importFunction(const QString& folder);

    // The badge: the number of current functions.
    int currentCount() const { return static_cast<int>(m_lists.CustomFunctions.size()); }

Q_SIGNALS:
    // The lists changed (order, synchronisation, import); the view and badge redraw. A sent
    // message is not announced: the view that sent it redraws its messages itself.
    void recordsChanged();
    // A time limit post went out (true) or failed (false).
    void timeLimitPosted(bool ok);

private:
    void onTimeLimitTick();
    void postTimeLimitInBackground(const QString& guid, int hours);

    TCustomFunctionLists m_lists;
    TCustomFunctionAccount m_account;
    std::optional<ServiceEndpoints> m_endpoints;
    std::function<void()> m_refreshHandler;

    QTimer m_timeLimitTimer;
    int m_timeLimitTicksSeen = 0;
    QString m_timeLimitGuid;
    int m_timeLimitHours = 0;
    // Posts still on their way; finished ones are joined before the next starts.
    struct BackgroundPost
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<BackgroundPost> m_timeLimitPosts;
};

} // namespace kivo
