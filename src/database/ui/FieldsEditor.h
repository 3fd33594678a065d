#pragma once

#include "database/DataRequests.h"

#include <QStringList>
#include <QTableWidget>

class QComboBox;

namespace kivo {

// The "Fields:" editor of the table, user type and wizard forms: a name and a type per row, the
// type cell offering the five type words. Starting to edit the last row appends a row holding a
// single space in both cells, so that an empty row is always there at the bottom.
class FieldsEditor : public QTableWidget
{
    Q_OBJECT

public:
    FieldsEditor(const QString& nameTitle, const QString& typeTitle, QWidget* parent = nullptr);

    // Every row as typed.
    std::vector<TFieldRow> fieldRows() const;
    // The rows given, then an empty row when the last one is not empty already.
    void setFieldRows(const std::vector<TFieldRow>& rows);
    // One empty row.
    void clearRows();
    // The trimmed, non-blank names in row order.
    QStringList fieldNames() const;

    // Just tall enough for its header and the given number of rows, whatever the font.
    void fitRows(int rows);

    // Fills a choice with names, selecting the text chosen before when it is still there.
    static void refillChoice(QComboBox* choice, const QStringList& names);

Q_SIGNALS:
    // The focus went from the editor to somewhere outside it.
    void editingLeft();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void appendFillerRow();
};

} // namespace kivo
