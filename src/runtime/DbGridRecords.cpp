/*
 * Reads and writes a DB grid's records for a running program and drives its navigator buttons. The
 * free functions work on the grid's record model: its value, all its cells with titles, cells that
 * replace the records and detach the grid from its source, and the start of a load.
 * DbGridNavigation connects each navigator's buttonClicked to onButton, which moves the selection
 * locally or, for delete, post and reload, hands work to runDatabaseWork. That disables the
 * navigator, runs the work on a one-thread pool inside WithConnection, and posts the outcome back
 * to this object's thread, where done runs or the failure is reported. Attached holds QPointers,
 * so a grid or navigator deleted meanwhile reads as null.
 */
#include "runtime/DbGridRecords.h"

#include "engine/DatabaseSteps.h"
#include "engine/DbGridSource.h"
#include "itemwidgets/ItemWidgetDbGrid.h"

#include <QToolButton>

namespace kivo {

namespace {

// A navigator's caption in failure messages: the button's hint and the navigator's name.
QString captionOf(const QString& name, ItemNavigator::Button which, const ItemNavigator* navigator)
{
    // With tooltip "Delete record" and name "Win.Nav" the caption is "Delete record (Win.Nav)";
    // without a navigator or that button it is just the name.
    const QToolButton* button = navigator ? navigator->button(which) : nullptr;
    return button ? QStringLiteral("%1 (%2)").arg(button->toolTip(), name) : name;
}

} // namespace

std::optional<QString> dbGridValue(const ItemDbGrid& grid, ValueForm form)
{
    // Number form turns the 0-based selection into a count from 1, so row 2 gives "3" and no
    // selection gives "0". As text, no selection gives an empty string.
    const int row = grid.selectedRow();
    if (form == ValueForm::Number)
        return QString::number(row < 0 ? 0 : row + 1);
    if (row < 0)
        return QString();
    const bool keyed = grid.source() && !grid.source()->keyField.isEmpty();
    // A keyed source gives the record's key; otherwise the first cell, which is empty when the row
    // has no cells.
    return keyed ? grid.records()->key(row) : grid.records()->cells(row).value(0);
}

QList<QStringList> dbGridCells(const ItemDbGrid& grid)
{
    const DbGridModel& records = *grid.records();
    // Titles take the first slot, hence the reserve of one more than the record count.
    QList<QStringList> rows{records.titles()};
    rows.reserve(records.rowCount() + 1);
    for (int row = 0; row < records.rowCount(); ++row)
        rows.append(records.cells(row));
    return rows;
}

void setDbGridCells(ItemDbGrid& grid, const QList<QStringList>& rows)
{
    // Without a source, reload and the navigator's database work do nothing for this grid, because
    // runDatabaseWork needs one.
    grid.setSource(nullptr);
    DbGridModel& records = *grid.records();
    // An empty rows list resets the grid with no titles.
    records.reset(rows.value(0));
    QList<QStringList> body = rows.mid(1);
    for (QStringList& row : body) {
        // Each body row is padded with empty strings or cut to the title count, then one more
        // empty string is appended, so with three titles ["a"] becomes ["a", "", "", ""].
        row.resize(records.titles().size());
        row.append(QString());
    }
    records.appendRows(std::move(body));
}

void beginDbGridLoad(ItemDbGrid& grid, const QStringList& titles, const TDbGridSource& source)
{
    // The source is copied into a shared pointer to a const value, so work already queued keeps
    // its own copy; reload compares this pointer to drop results meant for an earlier load. An
    // unset source leaves the grid without one.
    grid.setSource(source.isSet() ? std::make_shared<const TDbGridSource>(source) : nullptr);
    grid.records()->reset(titles);
}

DbGridNavigation::DbGridNavigation(ProgramDatabases& databases, FailureReport report,
                                   Confirmation confirm, QObject* parent)
    : QObject(parent), m_databases(databases), m_report(std::move(report)),
      m_confirm(std::move(confirm))
{
    // One piece of work after another, as the user asked for them.
    m_pool.setMaxThreadCount(1);
}

DbGridNavigation::~DbGridNavigation()
{
    // Waits without a limit, because queued work captures this and reads m_databases.
    waitForDone();
}

bool DbGridNavigation::waitForDone(int msecs)
{
    return m_pool.waitForDone(msecs);
}

void DbGridNavigation::attach(ItemNavigator* navigator, ItemDbGrid* grid,
                              const QString& navigatorName)
{
    // A null navigator is ignored; with a null grid the navigator is disabled instead of
    // connected.
    if (!navigator)
        return;
    if (!grid) {
        // A navigator that controls no grid has nothing to move through.
        navigator->setEnabled(false);
        return;
    }
    // The connection holds a copy of Attached, whose QPointers turn null if the navigator or grid
    // goes away later.
    const Attached attached{navigator, grid, navigatorName};
    connect(navigator, &ItemNavigator::buttonClicked, this,
            [this, attached](ItemNavigator::Button which) { onButton(attached, which); });
}

void DbGridNavigation::onButton(const Attached& attached, ItemNavigator::Button which)
{
    ItemDbGrid* grid = attached.grid;
    if (!grid)
        return;
    DbGridModel& records = *grid->records();
    // last is -1 on an empty grid; with no selection row is -1.
    const int last = records.rowCount() - 1;
    const int row = grid->selectedRow();
    switch (which) {
    case ItemNavigator::First:
        grid->selectRecord(0);
        break;
    case ItemNavigator::Prior:
        // The move is clamped to the ends: Prior on row 0 stays on 0, and Next on the last of five
        // rows (row 4) stays on 4. With no selection both pick row 0.
        grid->selectRecord(std::max(0, row - 1));
        break;
    case ItemNavigator::Next:
        grid->selectRecord(std::min(last, row + 1));
        break;
    case ItemNavigator::Last:
        grid->selectRecord(last);
        break;
    case ItemNavigator::Insert: {
        // The new row goes after the selection, or first when nothing is selected; addRow's
        // returned index is selected, and editing starts in the first column only when there is
        // one.
        const int added = records.addRow(row + 1);
        grid->selectRecord(added);
        if (records.columnCount() > 0)
            grid->edit(records.index(added, 0));
        break;
    }
    case ItemNavigator::Delete:
        deleteSelected(attached);
        break;
    case ItemNavigator::Edit:
        if (grid->currentIndex().isValid())
            grid->edit(grid->currentIndex());
        break;
    case ItemNavigator::Post:
        post(attached);
        break;
    case ItemNavigator::Cancel:
    // Both read the table again, so edits not yet saved are replaced by what the table holds.
    case ItemNavigator::Refresh:
        reload(attached);
        break;
    }
}

void DbGridNavigation::deleteSelected(const Attached& attached)
{
    ItemDbGrid* grid = attached.grid;
    const int row = grid->selectedRow();
    if (row < 0)
        return;
    DbGridModel& records = *grid->records();
    // A record added in the grid is not yet in the table, so it goes away locally without asking
    // and without database work.
    if (records.state(row) == DbGridModel::RowState::Added) {
        records.removeRowAt(row);
        return;
    }
    const auto source = grid->source();
    // Without a source or a key field the table row cannot be found, so the failure is reported
    // with a reason for each case.
    if (!source || source->keyField.isEmpty()) {
        m_report(captionOf(attached.name, ItemNavigator::Delete, attached.navigator),
                 source ? QStringLiteral("The table %1 has no key field to find the record by.")
                              .arg(source->table)
                        : QStringLiteral("The grid was not loaded from a database table."));
        return;
    }
    const QString key = records.key(row);
    // A deleted record cannot be brought back: the user says so first.
    if (m_confirm &&
        !m_confirm(QStringLiteral("Delete the record whose %1 is %2?").arg(source->keyField, key)))
        return;
    // A persistent index follows the row when rows above it are added or removed while the delete
    // runs, and turns invalid when the model is reset, so done removes the right row or none.
    const QPersistentModelIndex deleted(records.index(row, 0));
    runDatabaseWork(
        attached, captionOf(attached.name, ItemNavigator::Delete, attached.navigator),
        [this, source, key] {
            const int gone =
                m_databases.module().DeleteRecords(source->table, source->keyField, key);
            // Deleting nothing counts as a failure, so it is reported and the grid keeps the row.
            if (gone == 0)
                throw TDbError(QStringLiteral("The table %1 has no record whose %2 is %3.")
                                   .arg(source->table, source->keyField, key));
        },
        [attached, deleted] {
            if (attached.grid && deleted.isValid())
                attached.grid->records()->removeRowAt(deleted.row());
        });
}

void DbGridNavigation::post(const Attached& attached)
{
    ItemDbGrid* grid = attached.grid;
    // What is still being typed into a cell belongs to what is saved.
    grid->finishEditing();
    DbGridModel& records = *grid->records();
    // With nothing unsaved no database work starts and nothing is reloaded.
    if (!records.hasUnsavedRows())
        return;
    const auto source = grid->source();
    if (!source) {
        m_report(captionOf(attached.name, ItemNavigator::Post, attached.navigator),
                 QStringLiteral("The grid was not loaded from a database table."));
        return;
    }
    QList<std::pair<bool, QStringList>> rows;
    // Each unsaved row becomes its cells with the key appended, paired with whether it was added.
    // The changes are built here on the user-interface thread, so the work itself never reads the
    // model.
    for (const int row : records.unsavedRows()) {
        QStringList cells = records.cells(row);
        cells << records.key(row);
        rows.append({records.state(row) == DbGridModel::RowState::Added, cells});
    }
    const QList<Tpdm::TRecordChange> changes = dbGridChanges(*source, rows);
    runDatabaseWork(
        attached, captionOf(attached.name, ItemNavigator::Post, attached.navigator),
        [this, source, changes] {
            m_databases.module().SaveRecords(source->table, source->keyField, changes);
        },
        // The table now holds what the grid shows; new records get their keys from it.
        [this, attached] { reload(attached); });
}

void DbGridNavigation::reload(const Attached& attached)
{
    ItemDbGrid* grid = attached.grid;
    const auto source = grid ? grid->source() : nullptr;
    if (!source)
        return;
    // The worker appends each batch readDbGridRows delivers into this shared list, and done moves
    // it into the grid.
    auto rows = std::make_shared<TGridRows>();
    runDatabaseWork(
        attached, captionOf(attached.name, ItemNavigator::Refresh, attached.navigator),
        [this, source, rows] {
            readDbGridRows(m_databases.module(), *source,
                           [&](TGridRows&& found) { rows->append(std::move(found)); });
        },
        [attached, source, rows] {
            ItemDbGrid* shown = attached.grid;
            // Results are dropped when the grid is gone or now has another source, for example
            // after a new load or setDbGridCells.
            if (!shown || shown->source() != source)
                return;
            const int selected = shown->selectedRow();
            shown->records()->reset(shown->records()->titles());
            shown->records()->appendRows(std::move(*rows));
            // The selection keeps its row, clamped to the new last row: row 7 with five records
            // now selects row 4.
            shown->selectRecord(std::min(selected, shown->records()->rowCount() - 1));
        });
}

void DbGridNavigation::runDatabaseWork(const Attached& attached, const QString& what,
                                       std::function<void()> work, std::function<void()> done)
{
    // The source is taken once here; with none, nothing runs and the navigator stays enabled.
    const auto source = attached.grid ? attached.grid->source() : nullptr;
    if (!source)
        return;
    setBusy(attached, true);
    // The work captures this; the destructor's waitForDone keeps it alive until every queued piece
    // has ended.
    m_pool.start([this, attached, what, source, work = std::move(work), done = std::move(done)] {
        QString reason;
        try {
            m_databases.module().WithConnection(source->connection, work);
        } catch (const TDbError& error) {
            reason = error.reason();
        } catch (const std::exception& error) {
            reason =
                QStringLiteral("Unexpected error: %1").arg(QString::fromLocal8Bit(error.what()));
        }
        // The result is queued to this object's thread. Busy is cleared before done, so the reload
        // that post's done starts can disable the navigator again. Success is judged only by an
        // empty reason.
        QMetaObject::invokeMethod(
            this,
            [this, attached, what, reason, done] {
                setBusy(attached, false);
                if (reason.isEmpty())
                    done();
                else
                    m_report(what, reason);
            },
            Qt::QueuedConnection);
    });
}

void DbGridNavigation::setBusy(const Attached& attached, bool busy)
{
    // One change at a time: a second click on "save" must not save the same rows twice.
    if (attached.navigator)
        attached.navigator->setEnabled(!busy);
}

} // namespace kivo
