#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {

class ProgramDatabases;
class ProgramHost;
class TItem;
class TProject;

// Where the engine keeps what is not in the project.
struct EngineSettings
{
    // KIVO_RUNTIME_TRACE: one JSON object per step is appended to this file; empty for none.
    QString traceFile;
    // The registry store: HKEY_CURRENT_USER is the user's file (the builder's UserStore file),
    // HKEY_LOCAL_MACHINE the system file, read only. The other roots are empty.
    QString userRegistryFile;
    QString systemRegistryFile;
    // An internet file larger than this fails its step instead of filling the disk or memory.
    qint64 maxDownloadBytes = qint64(1) << 30;
    // Internet text read as a value is kept in memory: a smaller limit.
    qint64 maxInternetTextBytes = qint64(16) << 20;
    int connectSeconds = 30;
    // Whole transfer (downloads, uploads, mail); a stalled transfer ends sooner.
    int transferSeconds = 3600;

    // Trace file from the environment, the user's registry store, /etc/kivo/registry.ini.
    static EngineSettings fromEnvironment();
};

enum class StepOutcome {
    Done,
    // Its condition did not hold.
    Skipped,
    Failed,
};

// What happened to one step; the trace file holds the same.
struct StepResult
{
    // Position among the event's steps, counted from 1.
    int step = 0;
    // Index of the step in its item's Actions.
    int actionIndex = 0;
    int actionId = 0;
    QString caption;
    // Nothing when the step has no condition.
    std::optional<bool> condition;
    // The values the step used, slot by slot and then its text (passwords masked).
    QStringList values;
    StepOutcome outcome = StepOutcome::Done;
    QString reason;
    double milliseconds = 0;
};

struct EventResult
{
    std::vector<StepResult> steps;

    // The failed step, if any: it is always the last one run.
    const StepResult* failure() const;
};

// Runs the steps of one event of one item, in the order they are stored: a step whose
// condition does not hold is skipped; a step that fails ends the event (the rest does not run)
// and is reported once through ProgramHost::reportFailure. Nothing a step does can crash the
// program: bad keys, missing items, unreachable servers all become failure reasons.
//
// Threads. runEvent runs the whole event on the calling thread and returns when its last step
// has ended, so the next step always starts after the previous one has finished. Steps that
// wait (network transfers, launching, internet value sources, see eventWaits) block that
// thread meanwhile. The runtime therefore:
//   - runs an event for which eventWaits() is false directly on the user-interface thread
//     (the host then acts directly; thousands of quick steps cost no thread switches);
//   - runs an event for which eventWaits() is true on a worker thread, and its ProgramHost
//     carries every call over to the user-interface thread and waits for it;
//   - runs one event at a time per runner, queueing events that happen meanwhile (a runner is
//     not reentrant);
//   - calls requestStop() when the program ends: the running event stops before its next step
//     and a transfer in progress is broken off, so the worker can be joined quickly.
//
// Automation: the runner itself appends the KIVO_RUNTIME_TRACE lines (see StepTrace.h), one per
// step as it ends; KIVO_RUNTIME_NO_DIALOG concerns only the host (messages, balloons and failure
// reports go to standard output and error instead of dialogs).
class StepRunner
{
public:
    // The project and the host must outlive the runner. The project is only read: names of
    // windows and items, item kinds.
    StepRunner(const TProject& project, ProgramHost& host,
               EngineSettings settings = EngineSettings::fromEnvironment());
    ~StepRunner();
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    // Runs the steps of item's event eventId. window is the name of the window that holds the
    // item; empty for the program, timer and tray items and for tray menu entries.
    EventResult runEvent(const QString& window, const TItem& item, int eventId);

    // Whether any step of the event may wait for the network or another program.
    static bool eventWaits(const TItem& item, int eventId);

    // Thread-safe: ends the running event before its next step and breaks off a transfer.
    void requestStop();
    // Lets the runner run events again after requestStop().
    void clearStop();

    // The databases the steps use: one connection per database for the program's life, which
    // the program's DB navigators share.
    ProgramDatabases& databases();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kivo
