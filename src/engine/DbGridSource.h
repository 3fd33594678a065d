#pragma once

#include "database/KivoDataModule.h"

#include <QString>
#include <QStringList>

namespace kivo {

// Where a DB grid's records come from. The grid keeps it from its last load, so that its
// navigator saves and deletes records in the same table of the same database.
struct TDbGridSource
{
    TDbConnection connection;
    QString table;
    // Per shown column, the table field it shows; empty for a column that shows no field.
    QStringList columnFields;
    // The field that tells records apart: the grid's return field, or the table's primary
    // key. Each row carries its value after the shown cells. Empty when the table has none.
    QString keyField;

    bool isSet() const { return !table.isEmpty(); }
};

// Reads the records a grid with this source shows, in chunks: each row its shown cells, then
// its key. Runs on the module's thread (inside Tpdm::WithConnection). Returns the rows read.
qsizetype readDbGridRows(Tpdm& module, const TDbGridSource& source, const Tpdm::TRowSink& deliver);

// What saving a grid's unsaved rows asks of the table: for each row whether it was added and
// its cells (the shown ones, then its key), the values of the fields its columns show.
QList<Tpdm::TRecordChange> dbGridChanges(const TDbGridSource& source,
                                         const QList<std::pair<bool, QStringList>>& rows);

} // namespace kivo
