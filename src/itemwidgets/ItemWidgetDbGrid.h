#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>

#include <memory>

namespace kivo {

struct TDbGridSource;

// The records a DB Grid shows: one row per record, one cell per shown column, and beside them
// each record's key (the grid's return field), which is not shown. Rows arrive in chunks while
// a table loads; a table of 100,000 rows costs one string list per row and no widget per cell.
//
// Rows the user changes or adds are remembered until they are saved or thrown away.
class DbGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class RowState : quint8 { Stored, Changed, Added };

    explicit DbGridModel(QObject* parent = nullptr);

    // Starts over: the titles of the shown columns and no rows.
    void reset(const QStringList& titles);
    const QStringList& titles() const { return m_titles; }
    // Appends rows, each the shown cells followed by the record's key (a missing key cell is
    // an empty key).
    void appendRows(QList<QStringList> rows);

    QStringList cells(int row) const;
    QString key(int row) const;
    RowState state(int row) const;
    // Rows changed or added since they were loaded or saved, in row order.
    QList<int> unsavedRows() const;
    bool hasUnsavedRows() const;

    // A new empty row at the given place; returns its row number.
    int addRow(int before);
    void removeRowAt(int row);
    // The row now holds what the database holds.
    void markStored(int row, const QString& key);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
    QList<RowState> m_states;
};

// A DB Grid item: a table view over its records.
class ItemDbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ItemDbGrid(QWidget* parent = nullptr);

    DbGridModel* records() const { return m_model; }
    // The selected row counted from 0; -1 when none is.
    int selectedRow() const;
    void selectRecord(int row);
    // What is being typed into a cell goes into the record.
    void finishEditing();

    // Where the records came from: the table the navigator saves to. Nothing before the grid
    // was loaded from a table.
    const std::shared_ptr<const TDbGridSource>& source() const { return m_source; }
    void setSource(std::shared_ptr<const TDbGridSource> source) { m_source = std::move(source); }

private:
    DbGridModel* m_model = nullptr;
    std::shared_ptr<const TDbGridSource> m_source;
    // Columns take the width of what the first rows of a new table show.
    bool m_fitColumns = true;
};

} // namespace kivo
