/*
 * A name/value table whose bottom row is always empty. User edits reach cellChanged, and an edit
 * in the last row makes ensureEmptyLastRow append a fresh row. Every row the code adds itself is
 * added under a QSignalBlocker, so it cannot start that again. fill puts pairs into rows that have
 * no name before appending any, and pairs reads back only rows whose name is not blank. The value
 * column's editor comes from ChoiceDelegate, which asks the grid for its current choices each time
 * an editor opens.
 */
#include "functions/ui/PairGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace kivo {

namespace {

// The value column's editor: a list of the offered texts that also takes typed text.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    ChoiceDelegate(const PairGrid* grid, QObject* parent)
        : QStyledItemDelegate(parent), m_grid(grid)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Column 0, and any cell while no choices are set, gets the default editor.
        if (index.column() != 1 || m_grid->valueChoices().isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Typed text is not added to the list, but currentText still returns it, so setModelData
        // stores it.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_grid->valueChoices());
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // setEditText shows the cell's text even when it is none of the choices.
            box->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Not owned; the grid is also the delegate's parent, so it lives at least as long as the
    // delegate.
    const PairGrid* m_grid;
};

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* cell = grid->item(row, column);
    // A cell never filled has no item and reads as empty text.
    return cell ? cell->text() : QString();
}

} // namespace

PairGrid::PairGrid(const QString& nameTitle, const QString& valueTitle, QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({nameTitle, valueTitle});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize() + 4);
    verticalHeader()->hide();
    setItemDelegate(new ChoiceDelegate(this, this));
    connect(this, &QTableWidget::cellChanged, this, [this](int row, int) { appendRowIfLast(row); });
    ensureEmptyLastRow();
}

void PairGrid::setValueChoices(const QStringList& choices)
{
    m_choices = choices;
}

void PairGrid::appendRowIfLast(int row)
{
    if (row == rowCount() - 1)
        ensureEmptyLastRow();
}

void PairGrid::ensureEmptyLastRow()
{
    const int last = rowCount() - 1;
    // With no rows, last is -1 and a row is added; a last row with text in either column gets an
    // empty row after it.
    if (last >= 0 && cellText(this, last, 0).isEmpty() && cellText(this, last, 1).isEmpty())
        return;
    // Without the blocker the new cells would emit cellChanged for the last row and call this
    // again.
    const QSignalBlocker quiet(this);
    insertRow(rowCount());
    setItem(rowCount() - 1, 0, new QTableWidgetItem);
    setItem(rowCount() - 1, 1, new QTableWidgetItem);
}

TPairList PairGrid::pairs() const
{
    TPairList result;
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = cellText(this, row, 0);
        // A name of only spaces is skipped, but a kept name is returned untrimmed; its value may
        // be empty.
        if (!name.trimmed().isEmpty())
            result.emplace_back(name, cellText(this, row, 1));
    }
    return result;
}

void PairGrid::fill(const TPairList& pairs)
{
    const QSignalBlocker quiet(this);
    size_t next = 0;
    for (int row = 0; row < rowCount() && next < pairs.size(); ++row) {
        // Example: rows 'a', an empty row and the empty last row, with pairs x and y. x goes into
        // the second row and y into the last, and ensureEmptyLastRow then adds a new empty row. A
        // row with a value but no name is overwritten.
        if (!cellText(this, row, 0).isEmpty())
            continue;
        setItem(row, 0, new QTableWidgetItem(pairs[next].first));
        setItem(row, 1, new QTableWidgetItem(pairs[next].second));
        ++next;
    }
    for (; next < pairs.size(); ++next) {
        insertRow(rowCount());
        setItem(rowCount() - 1, 0, new QTableWidgetItem(pairs[next].first));
        setItem(rowCount() - 1, 1, new QTableWidgetItem(pairs[next].second));
    }
    ensureEmptyLastRow();
}

} // namespace kivo
