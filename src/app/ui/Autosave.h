#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QThread;
class QWidget;

namespace kivo {

class ProjectLifecycle;

// A recovery copy kept from an earlier run.
struct RecoveryCopy
{
    QString documentPath;
    QString title;
    // The file the project was last saved to or opened from; empty when it never was.
    QString projectPath;
    QDateTime written;
};

// The answers to the offer of a recovery copy at start-up.
enum class RecoveryAnswer { Restore, Discard };

// While the open project has unsaved changes, a copy of it is written every two minutes into a
// per-user recovery folder (never over the user's own file), so that a crash or a killed
// process costs at most those minutes. The copy is taken from the model on the user-interface
// thread and written by the project writer on a thread of its own, atomically. Saving, opening
// or starting a project and closing the builder normally remove it; a copy found at start-up
// is offered back to the user. A copy that cannot be written (a full disk, a folder the user
// may not write in) is said once in the main window's status bar, never in a box that would
// interrupt the user at every try; the next copy that succeeds takes the notice away.
class Autosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalSeconds = 120;
    static constexpr const char* kIntervalVariable = "KIVO_AUTOSAVE_SECONDS";
    static constexpr const char* kFolderVariable = "KIVO_RECOVERY_DIR";
    // The status bar's notice of a copy that could not be written.
    static constexpr const char* kProblemLabelName = "AutosaveProblem";

    // folder empty: the user's recovery folder; intervalMs 0: from the environment.
    explicit Autosave(ProjectLifecycle& lifecycle, QString folder = {}, int intervalMs = 0,
                      QObject* parent = nullptr);
    ~Autosave() override;

    // <data>/kivo/recovery/, or KIVO_RECOVERY_DIR; ending with '/'.
    static QString defaultFolder();
    // KIVO_AUTOSAVE_SECONDS, or two minutes.
    static int defaultIntervalMs();

    QString folder() const { return m_folder; }
    QString documentPath() const;
    int intervalMs() const { return m_timer.interval(); }

    // The copy an earlier run left, if any.
    std::optional<RecoveryCopy> pendingCopy() const;

    // Asks whether to restore a copy; the real question unless a test puts its own answer in.
    std::function<RecoveryAnswer(const RecoveryCopy&)> askRestore;

    // At start-up: offers a copy left by an earlier run. True when it was restored.
    bool offerPendingCopy();

    // Writes the copy now (when there are unsaved changes and no write is running).
    void writeNow();
    // Waits for a running write to end (tests, closing).
    void waitForWrite();
    // Removes the copy: the project was saved or closed as the user meant.
    void discard();
    // Called when a copy was written (on the user-interface thread).
    std::function<void()> onWritten;
    // Why the last copy could not be written; empty while copies succeed.
    QString problem() const { return m_problem; }

    // The question itself, for the window.
    static RecoveryAnswer askWithMessageBox(const RecoveryCopy& copy, QWidget* parent);

private:
    void tick();
    void writeFinished();
    void writeFailed(const QString& reason);
    void clearProblem();

    ProjectLifecycle& m_lifecycle;
    QString m_folder;
    QTimer m_timer;
    bool m_changedSinceCopy = false;
    std::unique_ptr<QThread> m_writer;
    std::atomic<bool> m_writeOk{false};
    // Set by the writer thread, read once it has finished.
    QString m_writeFailure;
    QString m_problem;
    QPointer<QLabel> m_problemLabel;
};

} // namespace kivo
