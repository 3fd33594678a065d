#include "engine/DbGridSource.h"

namespace kivo {

qsizetype readDbGridRows(Tpdm& module, const TDbGridSource& source, const Tpdm::TRowSink& deliver)
{
    // Each field is read once, whatever number of columns shows it.
    QStringList read;
    QList<int> readIndexOfColumn;
    for (const QString& field : source.columnFields) {
        if (field.isEmpty()) {
            readIndexOfColumn << -1;
            continue;
        }
        qsizetype at = read.indexOf(field);
        if (at < 0) {
            at = read.size();
            read << field;
        }
        readIndexOfColumn << int(at);
    }
    int keyAt = -1;
    if (!source.keyField.isEmpty()) {
        keyAt = int(read.indexOf(source.keyField));
        if (keyAt < 0) {
            keyAt = int(read.size());
            read << source.keyField;
        }
    }
    if (read.isEmpty())
        return 0;
    return module.ReadRows(source.table, read, QString(), QString(), [&](TGridRows&& found) {
        for (QStringList& row : found) {
            QStringList shown;
            shown.reserve(readIndexOfColumn.size() + 1);
            for (const int at : std::as_const(readIndexOfColumn))
                shown << (at < 0 ? QString() : row[at]);
            shown << (keyAt < 0 ? QString() : row[keyAt]);
            row = std::move(shown);
        }
        deliver(std::move(found));
    });
}

QList<Tpdm::TRecordChange> dbGridChanges(const TDbGridSource& source,
                                         const QList<std::pair<bool, QStringList>>& rows)
{
    QList<Tpdm::TRecordChange> changes;
    for (const auto& [added, cells] : rows) {
        Tpdm::TRecordChange change;
        change.added = added;
        change.key = cells.value(source.columnFields.size());
        QStringList seen;
        for (qsizetype c = 0; c < source.columnFields.size(); ++c) {
            const QString& field = source.columnFields[c];
            if (field.isEmpty() || seen.contains(field, Qt::CaseInsensitive))
                continue;
            seen << field;
            change.values.push_back({field, cells.value(c)});
        }
        changes << change;
    }
    return changes;
}

} // namespace kivo
