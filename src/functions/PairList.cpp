/*
 * Packs name/value pairs into one text and unpacks it again: each kept pair is written as its
 * name, "=", its value and the separator, and decoding reverses this piece by piece.
 */
#include "functions/PairList.h"

#include <QStringList>

namespace kivo {

QString encodePairList(const TPairList& pairs)
{
    QString text;
    for (const auto& [name, value] : pairs) {
        if (name.trimmed().isEmpty())
            continue;
        text += name + QLatin1Char('=') + value + QLatin1String(kListSeparator);
    }
    return text;
}

TNameValue splitPair(const QString& text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {text, QString()};
    // Example: "a=b=c" gives the name "a" and the value "b=c".
    return {text.left(equals), text.mid(equals + 1)};
}

TPairList decodePairList(const QString& text)
{
    TPairList pairs;
    const QStringList pieces = text.split(QLatin1String(kListSeparator), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        pairs.push_back(splitPair(piece));
    return pairs;
}

} // namespace kivo
