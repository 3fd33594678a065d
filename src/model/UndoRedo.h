#pragma once

#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

// Undo and redo over whole project snapshots. Before every change the project document is
// written to the numbered file "<n>.kivo" in the history folder, and the model as it was is kept
// in memory beside it; undo and redo put the kept model back (a large project is not read back
// for a change of one item), and read the file only when nothing was kept for it. A snapshot
// whose file is gone counts as gone. Each change is one step: Undo goes back one change at a
// time as far as the history reaches, and Redo goes forward again until the next change
// abandons the undone ones.
class TUndoRedo
{
public:
    // Call-site numbers of the reports this class makes.
    static constexpr int kSnapshotCallSite = 21;
    static constexpr int kUndoCallSite = 391;
    static constexpr int kRedoCallSite = 392;
    static constexpr int kReloadCallSite = 563;

    // The history in "kivoundohistory" of the temporary folder.
    TUndoRedo();
    explicit TUndoRedo(QString historyFolder);

    static QString defaultHistoryFolder();
    QString historyFolder() const { return m_folder; }
    QString snapshotPath(int snapshot) const;

    // At start-up: an empty history folder is made anew, a missing one created. Snapshots of an
    // earlier run stay until snapshots with their numbers overwrite them.
    void prepareFolder();

    // New project, open project and window switches: nothing to undo or redo any more.
    void clear();

    // Before a change: writes the project as it is now (without gathering editor settings and
    // without writing CurrentItem back). A failure is reported and the change goes ahead.
    // what names the change for the Edit menu ("Move step up"); it may be empty.
    void takeSnapshot(const TProject& project, const QString& what = {});

    // A change that took no snapshot of its own. It counts as unsaved, and it ends the Redo
    // offer, which would otherwise silently throw it away.
    void markChanged();

    // Called when a snapshot is about to be read back, after the selection was cleared, so
    // that the design surface can drop the current window's controls.
    using BeforeReload = std::function<void()>;

    // The reverse of the last change. Returns the read's result, or nothing when nothing was
    // touched: Undo is not available, the present state could not be kept for Redo, or the
    // snapshot to go back to is gone.
    std::optional<ReadResult> undo(TProject& project, TDesignerState& state,
                                   const ReaderHooks& hooks, const BeforeReload& beforeReload = {});
    // Goes back to the state before the last Undo; nothing when nothing was touched (Redo is
    // not available or its snapshot is gone).
    std::optional<ReadResult> redo(TProject& project, TDesignerState& state,
                                   const ReaderHooks& hooks, const BeforeReload& beforeReload = {});

    bool undoAvailable() const { return m_current >= 0; }
    bool redoAvailable() const { return m_current + 2 <= m_top; }
    // The names of the changes Undo and Redo would take back or make again; empty when
    // unnamed or not available.
    QString undoText() const;
    QString redoText() const;
    // What the save prompt asks about.
    bool hasUnsavedChanges() const;

    int currentSnapshot() const { return m_current; }
    int topSnapshot() const { return m_top; }

private:
    // Takes a snapshot; false when it could not be written (the failure is reported).
    bool tryTakeSnapshot(const TProject& project);
    void writeSnapshot(const TProject& project, int snapshot);
    // Reads snapshot n into the model; nothing when the file holds no document, in which case
    // neither the model nor the designer state was touched.
    std::optional<ReadResult> reload(int snapshot, TProject& project, TDesignerState& state,
                                     const ReaderHooks& hooks, const BeforeReload& beforeReload);
    // Puts the model kept for snapshot n back, as reading its file would have left it.
    ReadResult restoreKept(int snapshot, TProject& project, const ReaderHooks& hooks) const;
    void keep(int snapshot, const TProject& project);
    bool kept(int snapshot) const;

    struct Indexes
    {
        int current = -1;
        int top = -1;
    };
    Indexes indexes() const;
    void restore(const Indexes& saved);

    QString m_folder;
    // m_current is the snapshot Undo reads next; the present state is m_current + 1, which has
    // no snapshot yet while m_current equals m_top.
    int m_current = -1;
    int m_top = -1;
    bool m_changedWithoutSnapshot = false;
    // The name of the change made after each snapshot, by snapshot number.
    std::vector<QString> m_changeNames;
    // The model each snapshot file holds, by snapshot number; nothing where the file could not
    // be written. The pictures are shared with the model, not copied.
    std::vector<std::optional<TProject>> m_kept;
};

} // namespace kivo
