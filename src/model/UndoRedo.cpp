#include "model/UndoRedo.h"

#include "model/GlobalFunctionsU.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QFile>

namespace kivo {

TUndoRedo::TUndoRedo() : TUndoRedo(defaultHistoryFolder()) {}

TUndoRedo::TUndoRedo(QString historyFolder) : m_folder(std::move(historyFolder))
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString TUndoRedo::defaultHistoryFolder()
{
    return TempFolder() + QStringLiteral("kivoundohistory");
}

QString TUndoRedo::snapshotPath(int snapshot) const
{
    return m_folder + QString::number(snapshot) + QStringLiteral(".kivo");
}

void TUndoRedo::prepareFolder()
{
    QDir folder(m_folder);
    // rmdir only succeeds on an empty folder, which is exactly the case to start afresh.
    if (folder.exists())
        folder.rmdir(m_folder);
    folder.mkpath(m_folder);
}

void TUndoRedo::clear()
{
    m_current = -1;
    m_top = -1;
    m_changedWithoutSnapshot = false;
    m_changeNames.clear();
    m_kept.clear();
}

bool TUndoRedo::hasUnsavedChanges() const
{
    return m_top >= 0 || m_changedWithoutSnapshot;
}

void TUndoRedo::markChanged()
{
    m_changedWithoutSnapshot = true;
    // A Redo now would read back a snapshot without this change and lose it; the present state
    // becomes one without a snapshot, so the next Undo keeps it first.
    if (m_current < m_top)
        m_top = m_current;
}

void TUndoRedo::writeSnapshot(const TProject& project, int snapshot)
{
    const QString path = snapshotPath(snapshot);
    QFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw WriteError("Cannot create " + path.toStdString() + ": " +
                             file.errorString().toStdString());
        KivoProject::writeDocument(project, file);
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw WriteError("Cannot write " + path.toStdString() + ": " +
                             file.errorString().toStdString());
    } catch (...) {
        // Neither a half-written snapshot nor one left from an earlier run may be read back
        // in place of this one.
        file.close();
        QFile::remove(path);
        throw;
    }
}

void TUndoRedo::takeSnapshot(const TProject& project, const QString& what)
{
    tryTakeSnapshot(project);
    m_changeNames.resize(size_t(m_current) + 1);
    m_changeNames[size_t(m_current)] = what;
}

QString TUndoRedo::undoText() const
{
    return undoAvailable() && size_t(m_current) < m_changeNames.size()
               ? m_changeNames[size_t(m_current)]
               : QString();
}

QString TUndoRedo::redoText() const
{
    return redoAvailable() && size_t(m_current) + 1 < m_changeNames.size()
               ? m_changeNames[size_t(m_current) + 1]
               : QString();
}

bool TUndoRedo::tryTakeSnapshot(const TProject& project)
{
    // The present state becomes the newest snapshot; any newer ones belong to undone changes
    // and are given up.
    ++m_current;
    m_top = m_current;
    // What was kept for the given-up snapshots goes with them.
    if (m_kept.size() > size_t(m_current))
        m_kept.resize(size_t(m_current));
    bool written = false;
    guarded(kSnapshotCallSite, [&] {
        writeSnapshot(project, m_current);
        written = true;
    });
    if (written)
        keep(m_current, project);
    return written;
}

void TUndoRedo::keep(int snapshot, const TProject& project)
{
    if (m_kept.size() <= size_t(snapshot))
        m_kept.resize(size_t(snapshot) + 1);
    m_kept[size_t(snapshot)] = project;
}

bool TUndoRedo::kept(int snapshot) const
{
    return snapshot >= 0 && size_t(snapshot) < m_kept.size() && m_kept[size_t(snapshot)];
}

ReadResult TUndoRedo::restoreKept(int snapshot, TProject& project, const ReaderHooks& hooks) const
{
    project = *m_kept[size_t(snapshot)];
    // What the reader leaves behind, so that both ways back look the same.
    project.ArrWindows[0].PageControlCount = -1;
    if (hooks.OnItemRead) {
        for (int item = 0; item <= project.ArrWindows[0].ItemsCount(); ++item)
            hooks.OnItemRead(0, item);
    }
    if (hooks.OnDocumentRead)
        hooks.OnDocumentRead();
    ReadResult result;
    result.recognised = true;
    result.complete = true;
    result.windowsRead = project.WindowCount() + 1;
    for (const TWindow& window : project.ArrWindows)
        result.itemsRead += window.ItemsCount() + 1;
    return result;
}

std::optional<ReadResult> TUndoRedo::reload(int snapshot, TProject& project, TDesignerState& state,
                                            const ReaderHooks& hooks,
                                            const BeforeReload& beforeReload)
{
    std::optional<ReadResult> result;
    guarded(kReloadCallSite, [&] {
        // A snapshot that is gone (the temporary folder is cleaned by the system now and then)
        // or holds no document must not cost the design surface or the model anything.
        QFile file(snapshotPath(snapshot));
        if (!file.open(QIODevice::ReadOnly))
            return;
        // The kept model spares reading the whole document back.
        const bool fromMemory = kept(snapshot);
        QByteArray document;
        if (!fromMemory) {
            document = file.readAll();
            if (!document.contains("<KivoProject>"))
                return;
        }
        state.CurrentItem = TDesignerState::emptyCurrentItem();
        state.CurrentItemIndex = -1;
        state.ItemBeingEdited = false;
        state.CurrentWindow = 0;
        // From here on the model may change, whatever happens.
        result = ReadResult{false, QStringLiteral("The snapshot was not read to its end.")};
        if (beforeReload)
            beforeReload();
        if (fromMemory) {
            result = restoreKept(snapshot, project, hooks);
            return;
        }
        result = KivoProject::readDocument(project, document, hooks);
    });
    return result;
}

std::optional<ReadResult> TUndoRedo::undo(TProject& project, TDesignerState& state,
                                          const ReaderHooks& hooks,
                                          const BeforeReload& beforeReload)
{
    std::optional<ReadResult> result;
    guarded(kUndoCallSite, [&] {
        if (m_current < 0)
            return;
        const Indexes before = indexes();
        if (m_current == m_top) {
            // The present state has no snapshot yet; keep it for Redo. If it cannot be kept,
            // undoing would throw it away, so nothing happens.
            ++m_top;
            bool presentWritten = false;
            guarded(kSnapshotCallSite, [&] {
                writeSnapshot(project, m_top);
                presentWritten = true;
            });
            if (!presentWritten) {
                restore(before);
                return;
            }
            keep(m_top, project);
        }
        // The indexes change first so that the refresh after reading shows the new state.
        const int snapshot = m_current;
        --m_current;
        result = reload(snapshot, project, state, hooks, beforeReload);
        if (!result)
            restore(before);
    });
    return result;
}

std::optional<ReadResult> TUndoRedo::redo(TProject& project, TDesignerState& state,
                                          const ReaderHooks& hooks,
                                          const BeforeReload& beforeReload)
{
    std::optional<ReadResult> result;
    guarded(kRedoCallSite, [&] {
        if (!redoAvailable())
            return;
        const Indexes before = indexes();
        ++m_current;
        result = reload(m_current + 1, project, state, hooks, beforeReload);
        if (!result)
            restore(before);
    });
    return result;
}

TUndoRedo::Indexes TUndoRedo::indexes() const
{
    return {m_current, m_top};
}

void TUndoRedo::restore(const Indexes& saved)
{
    m_current = saved.current;
    m_top = saved.top;
}

} // namespace kivo
