/*
 * Provides a two-column name and type table for declaring fields that always keeps a blank filler
 * row at the bottom, with one space in each cell. Delegates trim cell text on the way in and out,
 * so the filler's space never sticks to typed values. edit() appends a new filler whenever editing
 * starts on the last row, and setFieldRows and clearRows restore one after a reload. By watching
 * application focus, the table emits editingLeft when focus moves from it or its cell editors to
 * another widget. Dialogs answer that by calling refillChoice on their field-name combos.
 */
#include "database/ui/FieldsEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kivo {

namespace {

// The type cell: the five type words to pick from, or any text typed.
class TypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        // An editable combo lets the user pick one of fieldTypeWords() or type any other type.
        box->setEditable(true);
        box->addItems(fieldTypeWords());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString value = index.data().toString();
        // Trimming makes the filler's space show as empty text and lets a stored word with
        // surrounding spaces still match a listed entry.
        const int found = box->findText(value.trimmed());
        if (found >= 0)
            box->setCurrentIndex(found);
        else
            box->setEditText(value.trimmed());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // The blank filler's space must not end up in front of a typed type word.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed());
    }
};

// The name cell: what is typed, without the blank filler's space in front of it.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(index.data().toString().trimmed());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            model->setData(index, line->text().trimmed());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QString cell(const QTableWidget* table, int row, int column)
{
    // Missing items read as empty text.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

FieldsEditor::FieldsEditor(const QString& nameTitle, const QString& typeTitle, QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setObjectName(QStringLiteral("fields"));
    setHorizontalHeaderLabels({nameTitle, typeTitle});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The type column stays 110 pixels wide while names take the rest; the 22-pixel row height is
    // what fitRows counts with.
    horizontalHeader()->resizeSection(1, 110);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    setItemDelegateForColumn(0, new NameDelegate(this));
    setItemDelegateForColumn(1, new TypeDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    clearRows();
    // Example: focus moving from a cell editor, a child of the table, to the dialog's name field
    // gives wasInside true and isInside false, so editingLeft is emitted once.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus going nowhere is a window closing or losing activation, not the user moving on.
        if (now == nullptr)
            return;
        const bool wasInside = old && (old == this || isAncestorOf(old));
        const bool isInside = now && (now == this || isAncestorOf(now));
        if (wasInside && !isInside)
            Q_EMIT editingLeft();
    });
}

std::vector<TFieldRow> FieldsEditor::fieldRows() const
{
    std::vector<TFieldRow> rows;
    for (int row = 0; row < rowCount(); ++row)
        rows.push_back({cell(this, row, 0), cell(this, row, 1).trimmed()});
    return rows;
}

void FieldsEditor::setFieldRows(const std::vector<TFieldRow>& rows)
{
    setRowCount(0);
    for (const TFieldRow& field : rows) {
        const int row = rowCount();
        insertRow(row);
        setItem(row, 0, new QTableWidgetItem(field.Name));
        setItem(row, 1, new QTableWidgetItem(field.Type));
    }
    // A filler is appended unless the last loaded row is already blank: two fields give three
    // rows, and an empty list gives one.
    if (rowCount() == 0 || !cell(this, rowCount() - 1, 0).trimmed().isEmpty() ||
        !cell(this, rowCount() - 1, 1).trimmed().isEmpty())
        appendFillerRow();
}

void FieldsEditor::clearRows()
{
    setRowCount(0);
    appendFillerRow();
}

QStringList FieldsEditor::fieldNames() const
{
    QStringList names;
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = cell(this, row, 0).trimmed();
        // Blank names, such as those of filler rows, are skipped so they never become choices.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void FieldsEditor::fitRows(int rows)
{
    // Example: with a 24-pixel header, 5 rows and a 1-pixel frame, the height is 24 + 5 × 22 + 2 =
    // 136.
    setFixedHeight(horizontalHeader()->sizeHint().height() +
                   rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
}

void FieldsEditor::refillChoice(QComboBox* choice, const QStringList& names)
{
    const QString previous = choice->currentText();
    choice->clear();
    choice->addItems(names);
    // If the previous text is no longer among the names, findText gives -1 and the combo ends up
    // with no selection.
    choice->setCurrentIndex(choice->findText(previous));
}

bool FieldsEditor::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableWidget::edit(index, trigger, event);
    // Starting to edit the last row adds a new filler below it, so a blank row is always there for
    // the next field.
    if (editing && index.row() == rowCount() - 1)
        appendFillerRow();
    return editing;
}

void FieldsEditor::appendFillerRow()
{
    const int row = rowCount();
    insertRow(row);
    // Both cells get a single space rather than staying empty; the delegates and fieldNames trim
    // it away.
    setItem(row, 0, new QTableWidgetItem(QStringLiteral(" ")));
    setItem(row, 1, new QTableWidgetItem(QStringLiteral(" ")));
}

} // namespace kivo
