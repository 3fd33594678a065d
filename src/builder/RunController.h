#pragma once

#include "model/GlobalValuesU.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThread;

namespace kivo {

// Builds a program image on its own thread. It lives on that thread while it works and reports
// through signals, which reach the run controller queued on the user-interface thread.
class BuildWorker : public QObject
{
    Q_OBJECT

public:
    // traceFile: where the program writes the steps it runs (KIVO_RUNTIME_TRACE); none when
    // empty.
    BuildWorker(TProject project, QString imagePath, QString traceFile = {});

    void build();

Q_SIGNALS:
    void progressChanged(int percent);
    // copied: the runtime reached the image path; started: the program was started from it.
    void built(bool copied, bool started);

private:
    TProject m_project;
    QString m_imagePath;
    QString m_traceFile;
};

// "Run Program" and the stop button: builds the project into the temporary folder on a worker
// thread, starts the program and watches it until it ends, then deletes the image.
//
// The worker writes a copy of the model taken when the run starts, so the user may go on
// editing while it builds; the program shows the project as it was at that moment.
class RunController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kBuildingText = "Building";
    static constexpr const char* kStopHint = "Stop Running The Program";
    static constexpr const char* kCannotCopyMessage = "Cannot copy files to temp directory.";
    static constexpr int kWatchIntervalMs = 10;
    static constexpr int kStopWaitMs = 1000;
    static constexpr int kRunCallSite = 343;
    static constexpr int kStopCallSite = 312;
    static constexpr int kWatchCallSite = 387;
    static constexpr int kWorkerCallSite = 544;

    enum class State { Idle, Building, Watching };

    explicit RunController(QObject* parent = nullptr);
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // Starts a run of the project as it is now. The caller writes the designer's working item
    // back first. Refused (false) while an earlier run is still building.
    bool run(const TProject& project);

    // Asks the watched program to close. The watch notices its end and cleans up.
    void stop();

    State state() const { return m_state; }
    bool isBuilding() const { return m_state == State::Building; }
    bool isWatching() const { return m_watch.isActive(); }
    // The image of the latest run; a later run replaces it, and the earlier program is then
    // neither watched nor deleted.
    const QString& runningImagePath() const { return m_runningImagePath; }
    // The trace the program of the latest run writes, for the Run Log; it stays until the
    // next run.
    const QString& traceFile() const { return m_traceFile; }

    // A fresh image path in the temporary folder: a random number from 0 to 9,999,999 and
    // "_tp.exe".
    static QString newRunningImagePath();

Q_SIGNALS:
    // The stop button: active from the start of a run until the program has ended or was
    // asked to close.
    void stopActiveChanged(bool active);
    // The progress bar and the "Building" label: shown at the start, hidden once the program
    // runs. They stay shown after a failed build.
    void buildingShown(bool shown);
    // 0 at the start, then 10, 30 and 99 from the document writer.
    void progressChanged(int percent);
    // The program was started from the image: the builder minimises itself.
    void programStarted(const QString& imagePath);
    // A message for the user (with OK and Cancel): the run ended before the program started.
    void runFailed(const QString& message);
    // The watched program has ended and its image is deleted: the builder restores itself and
    // comes to the front.
    void finished();
    // Building, watching or idle; "Run Program" has nothing to do while a build is running.
    void stateChanged(kivo::RunController::State state);

private:
    void buildFinished(bool copied, bool started);
    void watchTick();
    void endBuild();
    void setState(State state);

    State m_state = State::Idle;
    QString m_runningImagePath;
    QString m_traceFile;
    QTimer m_watch;
    QTimer m_stopWait;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<BuildWorker> m_worker;
};

} // namespace kivo
