#include "model/DecimalNumbers.h"

#include "model/ItemU.h"

#include <algorithm>
#include <cmath>

namespace kivo {

int numberFieldDecimals(const TItem& item)
{
    return std::clamp(item.PropsI.value(kDecimalsProperty, 0), 0, kMostDecimals);
}

namespace {

// Turns the separators of a typed number into the one form toDouble reads: no grouping, a
// point before the decimals.
QString withPointDecimals(QString text)
{
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    if (lastPoint >= 0 && lastComma >= 0) {
        const QChar grouping = lastPoint > lastComma ? QLatin1Char(',') : QLatin1Char('.');
        text.remove(grouping);
        return text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const QChar sign = lastPoint >= 0 ? QLatin1Char('.') : QLatin1Char(',');
    if (text.count(sign) > 1)
        return text.remove(sign);
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

std::optional<double> parseDecimalNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only digits, signs and separators: toDouble alone would also take "inf", "nan" or "1e5".
    for (QChar c : trimmed) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',') &&
            c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    }
    bool ok = false;
    const double number = withPointDecimals(trimmed).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString decimalText(double number, int decimals)
{
    const QString text = QString::number(number, 'f', std::clamp(decimals, 0, kMostDecimals));
    // Rounding may leave "-0.00", which no user wrote.
    if (text.startsWith(QLatin1Char('-')) &&
        text.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        return text.mid(1);
    return text;
}

} // namespace kivo
