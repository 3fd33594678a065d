// Prints how long saving and loading the user's custom functions takes (the builder does both
// around every run) and how long applying the service's list response takes, for growing
// numbers of functions with 50 messages each. Both should grow in proportion to the functions.

#include "platform/UserStore.h"
#include "service/CustomFunctionRecords.h"
#include "service/Synchronisation.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kivo;

namespace {

// Builds custom-function lists and a list-response string of matching size, then, for each size,
// saves the lists to a fresh store file, loads them back and applies the response to an empty
// list, timing each step. Both results are checked against the expected last index before a row is
// printed.
constexpr int kMessages = 50;

TCustomFunctionLists listsOf(int functions)
{
    TCustomFunctionLists lists;
    for (int i = 0; i < functions; ++i) {
        TCustomFunction function;
        // GUIDs differ only in their first part, e.g. 0-2-3-4 and 1-2-3-4.
        function.GUID = QStringLiteral("%1-2-3-4").arg(i);
        function.Name = QStringLiteral("Function %1").arg(i);
        function.Description = QString(200, QLatin1Char('d'));
        for (int j = 0; j < kMessages; ++j)
            function.appendMessage(
                {QStringLiteral("Dev:"), QString(100, QLatin1Char('m')), QDate(2026, 1, 1)});
        lists.appendCurrent(function);
    }
    return lists;
}

QString responseOf(int functions)
{
    // The header carries the last index, not the count, so 10 functions give
    // CustomFunctions[[[9]]]. CF_Messages likewise holds 49 for 50 messages.
    QString response = QStringLiteral("CustomFunctions[[[%1]]]").arg(functions - 1);
    for (int i = 0; i < functions; ++i) {
        // Each chained arg fills the lowest remaining placeholder everywhere it appears. So %1
        // becomes the index in every field name, %2 the 200-character description and %3 the last
        // message index.
        response +=
            QStringLiteral("CF_Status%1[[[2]]]CF_Name%1[[[Name %1]]]CF_Description%1[[[%2]]]"
                           "CF_Working%1[[[TRUE]]]CF_LastUpdate%1[[[2026-01-02]]]"
                           "CF_Time%1[[[01:02:03]]]CF_Cost%1[[[5]]]CF_AlertMe%1[[[FALSE]]]"
                           "CF_MaxTime%1[[[10]]]CF_Messages%1[[[%3]]]")
                .arg(i)
                .arg(QString(200, QLatin1Char('d')))
                .arg(kMessages - 1);
        for (int j = 0; j < kMessages; ++j)
            response += QStringLiteral("CF_Title%1_%2[[[Dev:]]]CF_Message_%1_%2[[[%3]]]"
                                       "CF_Date_%1_%2[[[2026-01-01]]]")
                            .arg(i)
                            .arg(j)
                            .arg(QString(100, QLatin1Char('m')));
    }
    return response;
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    QTemporaryDir folder;
    std::printf("functions  save ms  load ms  response KB  apply ms\n");
    for (const int functions : {10, 100, 300}) {
        // One store file per size, so each load only sees what that size's save wrote. The
        // temporary folder is removed when main returns.
        UserStore store(folder.filePath(QStringLiteral("store%1.ini").arg(functions)));
        const TCustomFunctionLists lists = listsOf(functions);
        QElapsedTimer timer;
        timer.start();
        saveCustomFunctions(store, lists);
        const double save = milliseconds(timer);
        timer.restart();
        const TCustomFunctionLists loaded = loadCustomFunctions(store);
        const double load = milliseconds(timer);

        const QString response = responseOf(functions);
        TCustomFunctionLists applied;
        SyncHooks hooks;
        hooks.downloadPackages = false;
        timer.restart();
        applyListResponse(applied, response, nullptr, hooks);
        const double apply = milliseconds(timer);
        // Returns 1 without printing when either result does not end at the last index.
        if (loaded.lastCurrent() != functions - 1 || applied.lastCurrent() != functions - 1)
            return 1;
        // response.size() counts UTF-16 characters, so the KB column is characters divided by
        // 1024.
        std::printf("%9d  %7.1f  %7.1f  %11lld  %8.1f\n", functions, save, load,
                    static_cast<long long>(response.size() / 1024), apply);
    }
    return 0;
}
