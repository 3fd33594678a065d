#pragma once

#include "service/CustomFunctionRecords.h"

#include <functional>
#include <vector>

namespace kivo {

class CustomFunctionClient;
class UserStore;

// What the view hears while a synchronisation runs. Hooks are called on the thread that runs
// the synchronisation; a view that runs it on a worker passes them on to its own thread.
struct SyncHooks
{
    // A new time stamp was seen and the list is about to be fetched ("Please wait. Loading...").
    std::function<void()> onLoading;
    // The status of the function at this position (in the list as it was before removals) was
    // just set.
    std::function<void(int position)> onStatusSet;
    // The function at this position (before removals) has more messages than before ("*").
    std::function<void(int position)> onNewMessages;
    // Whether to download each function's package (tests of the bare algorithm switch it off).
    bool downloadPackages = true;
};

struct SyncResult
{
    // The service's time stamp differed from ours (and is now stored).
    bool timeStampChanged = false;
    // The list response was applied to the records.
    bool listApplied = false;
    // How many functions moved to the past list.
    int movedToPast = 0;
};

// Brings the current list in line with the service:
// 1. time stamp query; equal to ours or empty (or not a plausible time stamp, such as a page
//    from a proxy): stop, nothing changed;
// 2. store the new time stamp in memory and in the store;
// 3. list query; a response without a single entry (failed query, error page) ends here and
//    touches no record; else "CustomFunctions", when a number, sizes the current list;
// 4. each position: status, a closed function (4) copied to the past list as it was, last
//    update, name, description, working, labour time, alert, time limit, messages (and
//    NewMessages when there are more than before), package download;
// 5. the closed functions leave the current list.
// Never raises; any failure ends the synchronisation, keeping what was applied.
SyncResult synchroniseCustomFunctions(TCustomFunctionLists& lists,
                                      const CustomFunctionClient& client, UserStore& store,
                                      const SyncHooks& hooks = {});

// Step 3 and on alone: applies a list response to the lists (downloads packages when the hooks
// ask for it and a client is given). Returns the result; listApplied is false when the response
// holds no entry at all.
SyncResult applyListResponse(TCustomFunctionLists& lists, const QString& response,
                             const CustomFunctionClient* client, const SyncHooks& hooks = {});

// Whether a time stamp response can be one: non-empty after trimming, one short line of
// printable text without markup.
bool isPlausibleTimeStamp(const QString& response);

} // namespace kivo
