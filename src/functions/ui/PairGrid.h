#pragma once

#include "functions/PairList.h"

#include <QStringList>
#include <QTableWidget>

namespace kivo {

// A two-column name/value grid that always keeps one empty row at the bottom: typing into the
// last row appends the next. Rows with a blank name are not part of the list it gives.
class PairGrid : public QTableWidget
{
    Q_OBJECT

public:
    PairGrid(const QString& nameTitle, const QString& valueTitle, QWidget* parent = nullptr);

    // The value column offers these texts (and still takes any other).
    void setValueChoices(const QStringList& choices);
    const QStringList& valueChoices() const { return m_choices; }

    TPairList pairs() const;
    // Each pair fills the next row whose name is empty, in order; further pairs are appended.
    void fill(const TPairList& pairs);

private:
    void appendRowIfLast(int row);
    void ensureEmptyLastRow();

    QStringList m_choices;
};

} // namespace kivo
