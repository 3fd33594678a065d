#pragma once

#include "engine/ProgramHost.h"
#include "itemwidgets/ItemWidgetNavigator.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace kivo {

class ItemDbGrid;
class ProgramDatabases;
struct TDbGridSource;

// A DB grid's value: in number form its selected row counted from 1 (0 for none), as text the
// key of its selected record (its return field), or the first cell when the table has no key.
std::optional<QString> dbGridValue(const ItemDbGrid& grid, ValueForm form);
// Titles in row 0, then the records.
QList<QStringList> dbGridCells(const ItemDbGrid& grid);
// Row 0 gives the titles; the grid forgets where its earlier records came from.
void setDbGridCells(ItemDbGrid& grid, const QList<QStringList>& rows);
void beginDbGridLoad(ItemDbGrid& grid, const QStringList& titles, const TDbGridSource& source);

// The DB navigators of a running program: each moves through the records of the DB grid its
// Caption names ("Window.Item"), adds and deletes records and saves the changed ones to the
// table the grid was loaded from. Database work runs on a thread of its own, one piece after
// another, so the window stays responsive; a failure is reported like a failing step and the
// grid keeps the user's changes.
class DbGridNavigation : public QObject
{
    Q_OBJECT

public:
    using FailureReport = std::function<void(const QString& caption, const QString& reason)>;
    using Confirmation = std::function<bool(const QString& question)>;

    DbGridNavigation(ProgramDatabases& databases, FailureReport report, Confirmation confirm,
                     QObject* parent = nullptr);
    ~DbGridNavigation() override;

    void attach(ItemNavigator* navigator, ItemDbGrid* grid, const QString& navigatorName);
    // Waits until database work that was started has ended, at most msecs (-1: no limit);
    // whether it has.
    bool waitForDone(int msecs = -1);

private:
    struct Attached
    {
        QPointer<ItemNavigator> navigator;
        QPointer<ItemDbGrid> grid;
        QString name;
    };

    void onButton(const Attached& attached, ItemNavigator::Button which);
    void deleteSelected(const Attached& attached);
    void post(const Attached& attached);
    void reload(const Attached& attached);
    // Runs work off the user-interface thread; done gets its failure reason (empty on success)
    // back on this thread.
    void runDatabaseWork(const Attached& attached, const QString& what, std::function<void()> work,
                         std::function<void()> done);
    void setBusy(const Attached& attached, bool busy);

    ProgramDatabases& m_databases;
    FailureReport m_report;
    Confirmation m_confirm;
    QThreadPool m_pool;
};

} // namespace kivo
