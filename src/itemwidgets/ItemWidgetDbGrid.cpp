/*
 * Holds query results as rows of text for a grid and tracks which rows are not saved yet. Each row
 * may carry one extra cell after the titled columns, which holds the record's key and is never
 * shown. A parallel list gives every row a state (Stored, Changed or Added), and the vertical
 * header shows that state as a mark. ItemDbGrid shows the model with fixed row heights and
 * single-row selection. After a reset, it fits the column widths once, when the first rows arrive.
 */
#include "itemwidgets/ItemWidgetDbGrid.h"

#include <QHeaderView>

#include <algorithm>

namespace kivo {

namespace {
constexpr int kRowHeight = 20;
constexpr int kColumnWidth = 64;
constexpr int kIndicatorWidth = 12;
// Upper limit in pixels when columns are fitted to their content.
constexpr int kWidestColumn = 300;
constexpr int kMeasuredRows = 200;
} // namespace

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DbGridModel::reset(const QStringList& titles)
{
    // A reset replaces the titles, and the number of titles sets both the column count and the
    // position of the key cell.
    beginResetModel();
    m_titles = titles;
    m_rows.clear();
    m_states.clear();
    endResetModel();
}

void DbGridModel::appendRows(QList<QStringList> rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    // Rows appended from a query count as already stored.
    m_states.resize(m_rows.size(), RowState::Stored);
    endInsertRows();
}

QStringList DbGridModel::cells(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // Cuts off the key cell and pads short rows. With three titles, [a,b,c,k] gives [a,b,c] and
    // [a] gives [a,"",""].
    QStringList shown = m_rows[row].mid(0, m_titles.size());
    shown.resize(m_titles.size());
    return shown;
}

QString DbGridModel::key(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // value() yields an empty key when the row has no key cell.
    return m_rows[row].value(m_titles.size());
}

DbGridModel::RowState DbGridModel::state(int row) const
{
    // An index out of range reports Stored, so the header shows no mark for it.
    return row >= 0 && row < m_states.size() ? m_states[row] : RowState::Stored;
}

QList<int> DbGridModel::unsavedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_states.size(); ++row) {
        if (m_states[row] != RowState::Stored)
            rows.append(row);
    }
    return rows;
}

bool DbGridModel::hasUnsavedRows() const
{
    return std::any_of(m_states.cbegin(), m_states.cend(),
                       [](RowState state) { return state != RowState::Stored; });
}

int DbGridModel::addRow(int before)
{
    // Out-of-range positions are pulled in: -5 inserts at 0, and anything past the end appends.
    // The new row has an empty cell for each title plus the key cell.
    const int row = std::clamp(before, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    m_rows.insert(row, QStringList(m_titles.size() + 1));
    m_states.insert(row, RowState::Added);
    endInsertRows();
    return row;
}

void DbGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_states.removeAt(row);
    endRemoveRows();
}

void DbGridModel::markStored(int row, const QString& key)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Once the record is saved, the row's mark clears and the key it got is kept in the hidden
    // cell.
    m_states[row] = RowState::Stored;
    if (m_rows[row].size() <= m_titles.size())
        m_rows[row].resize(m_titles.size() + 1);
    m_rows[row][m_titles.size()] = key;
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

int DbGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value() returns an empty text for a cell a short row lacks.
    return m_rows[index.row()].value(index.column());
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= m_titles.size())
        return false;
    QStringList& row = m_rows[index.row()];
    const QString text = value.toString();
    // Writing the same text back reports success without marking the row as changed.
    if (row.value(index.column()) == text)
        return true;
    // Padding keeps the key cell in place, so key() and markStored still find it.
    if (row.size() <= m_titles.size())
        row.resize(m_titles.size() + 1);
    row[index.column()] = text;
    // An Added row stays Added after an edit. Only a stored row becomes Changed, and its header
    // repaints only on that change of state.
    if (m_states[index.row()] == RowState::Stored) {
        m_states[index.row()] = RowState::Changed;
        Q_EMIT headerDataChanged(Qt::Vertical, index.row(), index.row());
    }
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    // The row indicator marks records not saved yet.
    switch (state(section)) {
    case RowState::Changed:
        return QStringLiteral("\u270E");
    case RowState::Added:
        return QStringLiteral("*");
    default:
        return QString();
    }
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

ItemDbGrid::ItemDbGrid(QWidget* parent) : QTableView(parent), m_model(new DbGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Fixed row heights let the view place any of 100,000 rows without measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumWidth(kIndicatorWidth);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    // Measuring looks at the first rows only, whatever the number of records.
    horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    verticalHeader()->setResizeContentsPrecision(kMeasuredRows);
    // A reset arms the fitting. The first insertion afterwards, whether from appendRows or addRow,
    // measures every column once and disarms it.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_fitColumns = true; });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_fitColumns)
            return;
        m_fitColumns = false;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            // For example, content 40 and header 80 give 80, while content 500 is capped at 300.
            const int wanted =
                std::max({sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column),
                          kColumnWidth});
            setColumnWidth(column, std::min(wanted, kWidestColumn));
        }
    });
}

int ItemDbGrid::selectedRow() const
{
    // Prefers the current cell, then the selection, and gives -1 when there is neither.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.row();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ItemDbGrid::finishEditing()
{
    // An open editor's text reaches the model only on commit, so this is needed before the rows
    // are read for saving.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ItemDbGrid::selectRecord(int row)
{
    // A row out of range clears both the selection and the current cell.
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    // Keeps the user's column where it can: an invalid current index gives -1, which becomes 0,
    // and the clamp keeps the column within the model's columns.
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(m_model->index(row, std::min(column, std::max(0, m_model->columnCount() - 1))));
    selectRow(row);
    scrollTo(m_model->index(row, 0));
}

} // namespace kivo
