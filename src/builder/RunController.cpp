#include "builder/RunController.h"

#include "builder/Deploy.h"
#include "builder/ProgramImage.h"
#include "model/GlobalFunctionsU.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "reporting/Guard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace kivo {

namespace {

constexpr int kImageNumbers = 10000000;
constexpr const char* kImageSuffix = "_tp.exe";
// A started program shows up in the process list at once; this only bounds the wait for one
// that ends before anyone could see it.
constexpr int kStartSettleMs = 1000;
constexpr int kStartPollMs = 5;

// Starts the built program, not as our child, with its trace going where the Run Log reads.
qint64 startProgram(const QString& imagePath, const QString& traceFile)
{
    if (traceFile.isEmpty())
        return Processes::startDetached(imagePath);
    QProcess process;
    process.setProgram(imagePath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), traceFile);
    process.setProcessEnvironment(environment);
    qint64 pid = -1;
    return process.startDetached(&pid) ? pid : -1;
}

} // namespace

BuildWorker::BuildWorker(TProject project, QString imagePath, QString traceFile)
    : m_project(std::move(project)), m_imagePath(std::move(imagePath)),
      m_traceFile(std::move(traceFile))
{}

void BuildWorker::build()
{
    bool copied = false;
    bool started = false;
    guarded(RunController::kWorkerCallSite, [&] {
        // A failed build was reported by the image writer and leaves nothing to start; the
        // builder then comes back at once.
        // The program runs on this computer, where the files its steps name are at their place.
        const ProgramImageResult result = copyStubAndBuild(
            m_project, m_imagePath, [this](int percent) { Q_EMIT progressChanged(percent); },
            ProgramForm::Portable, CarriedFiles::LeftHere);
        copied = result.ok || result.reported;
        if (!result.ok)
            return;
        started = startProgram(m_imagePath, m_traceFile) > 0;
        if (!started)
            return;
        // The watch must not take a program that has not appeared yet for one that has ended.
        const QString name = QFileInfo(m_imagePath).fileName();
        const QDeadlineTimer settle(kStartSettleMs);
        while (!Processes::isRunning(name) && !settle.hasExpired())
            QThread::msleep(kStartPollMs);
    });
    Q_EMIT built(copied, started);
}

RunController::RunController(QObject* parent) : QObject(parent)
{
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &RunController::watchTick);
    m_stopWait.setSingleShot(true);
    m_stopWait.setInterval(kStopWaitMs);
    connect(&m_stopWait, &QTimer::timeout, this, [this] { Q_EMIT stopActiveChanged(false); });
}

RunController::~RunController()
{
    // A build still in progress runs to its end first: its thread must not outlive us.
    if (m_thread)
        m_thread->wait();
    // The last run's trace served the Run Log; nothing reads it once the builder ends.
    if (!m_traceFile.isEmpty())
        QFile::remove(m_traceFile);
}

QString RunController::newRunningImagePath()
{
    return TempFolder() + QString::number(QRandomGenerator::global()->bounded(kImageNumbers)) +
           QString::fromLatin1(kImageSuffix);
}

bool RunController::run(const TProject& project)
{
    if (m_state == State::Building)
        return false;
    bool runStarted = false;
    guarded(kRunCallSite, [&] {
        m_stopWait.stop();
        Q_EMIT stopActiveChanged(true);
        if (usesMediaPlayer(project)) {
            // Built programs in the temporary folder share one copy of the media player.
            const QString folder = TempFolder();
            if (!QFileInfo::exists(folder + QString::fromLatin1(kMediaPlayerProgram)))
                copyMediaPlayerTo(folder);
        }
        // A failed copy shows in the program's web items, which say what is missing.
        copyWebRuntimeTo(project, TempFolder());
        Q_EMIT buildingShown(true);
        Q_EMIT progressChanged(0);

        // Only the latest run is watched.
        m_watch.stop();
        m_runningImagePath = newRunningImagePath();
        if (!m_traceFile.isEmpty())
            QFile::remove(m_traceFile);
        m_traceFile = m_runningImagePath + QStringLiteral(".trace");
        setState(State::Building);
        m_worker = std::make_unique<BuildWorker>(project, m_runningImagePath, m_traceFile);
        m_thread.reset(QThread::create([worker = m_worker.get()] { worker->build(); }));
        m_worker->moveToThread(m_thread.get());
        connect(m_worker.get(), &BuildWorker::progressChanged, this,
                &RunController::progressChanged, Qt::QueuedConnection);
        connect(m_worker.get(), &BuildWorker::built, this, &RunController::buildFinished,
                Qt::QueuedConnection);
        m_thread->start();
        runStarted = true;
    });
    return runStarted;
}

void RunController::endBuild()
{
    if (m_thread)
        m_thread->wait();
    m_thread.reset();
    m_worker.reset();
}

void RunController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RunController::buildFinished(bool copied, bool started)
{
    guarded(kWorkerCallSite, [&] {
        endBuild();
        if (!copied) {
            setState(State::Idle);
            Q_EMIT stopActiveChanged(false);
            Q_EMIT runFailed(QString::fromLatin1(kCannotCopyMessage));
            return;
        }
        setState(State::Watching);
        if (started)
            Q_EMIT programStarted(m_runningImagePath);
        // Even a program that did not start is handed to the watch, which then finds no
        // process, deletes the image and restores the builder at once.
        m_watch.start();
        Q_EMIT buildingShown(false);
    });
}

void RunController::watchTick()
{
    guarded(kWatchCallSite, [&] {
        if (Processes::isRunning(QFileInfo(m_runningImagePath).fileName()))
            return;
        m_watch.stop();
        m_stopWait.stop();
        QFile::remove(m_runningImagePath);
        setState(State::Idle);
        Q_EMIT stopActiveChanged(false);
        Q_EMIT finished();
    });
}

void RunController::stop()
{
    guarded(kStopCallSite, [&] {
        if (!m_watch.isActive())
            return;
        Processes::requestClose(QFileInfo(m_runningImagePath).fileName());
        // The program gets a second to close before the button goes inactive; the builder keeps
        // handling events meanwhile instead of sitting still for that second.
        m_stopWait.start();
    });
}

} // namespace kivo
