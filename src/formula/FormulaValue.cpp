/*
 * Converts formula values to text and reads text back as numbers. The FormulaValue factories fill
 * one kind's fields and leave the rest at their defaults. toText prints numbers through
 * generalNumberText and errors through errorCode. textToNumber tries, in order, a plain number
 * with a point, a plain number with the locale separator, a percentage (by recursing on the text
 * without its '%'), an ISO date and a time of day. valueFromItemText uses only the plain-number
 * steps, so an item's date or percentage stays text.
 */
#include "formula/FormulaValue.h"

#include "formula/FormulaDates.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace kivo::formula {

QString errorCode(FormulaError error)
{
    switch (error) {
    case FormulaError::DivisionByZero:
        return QStringLiteral("#DIV/0!");
    case FormulaError::WrongType:
        return QStringLiteral("#VALUE!");
    case FormulaError::UnknownName:
        return QStringLiteral("#NAME?");
    case FormulaError::NotAvailable:
        return QStringLiteral("#N/A");
    case FormulaError::BadNumber:
        return QStringLiteral("#NUM!");
    case FormulaError::BadReference:
        return QStringLiteral("#REF!");
    }
    // Reached only for a value outside the enum, which is shown as #VALUE!.
    return QStringLiteral("#VALUE!");
}

QString errorInPlainWords(FormulaError error)
{
    switch (error) {
    case FormulaError::DivisionByZero:
        return QStringLiteral("Division by zero");
    case FormulaError::WrongType:
        return QStringLiteral("A value of the wrong kind (a text where a number is needed)");
    case FormulaError::UnknownName:
        return QStringLiteral("An unknown function or name");
    case FormulaError::NotAvailable:
        return QStringLiteral("A value that is not available");
    case FormulaError::BadNumber:
        return QStringLiteral("A number outside what the function accepts");
    case FormulaError::BadReference:
        return QStringLiteral("A reference to an item that does not exist");
    }
    return QStringLiteral("An error");
}

FormulaValue FormulaValue::number(double value)
{
    FormulaValue result;
    // Infinity and NaN become #NUM!, so a Number value always holds a finite double.
    if (!std::isfinite(value))
        return error(FormulaError::BadNumber);
    result.m_kind = Kind::Number;
    result.m_number = value;
    return result;
}

FormulaValue FormulaValue::text(QString value)
{
    FormulaValue result;
    result.m_kind = Kind::Text;
    result.m_text = std::move(value);
    return result;
}

FormulaValue FormulaValue::boolean(bool value)
{
    FormulaValue result;
    result.m_kind = Kind::Boolean;
    // A truth value is kept in m_number as 1 or 0, which booleanValue and toText test against
    // zero.
    result.m_number = value ? 1 : 0;
    return result;
}

FormulaValue FormulaValue::error(FormulaError error)
{
    FormulaValue result;
    result.m_kind = Kind::Error;
    result.m_error = error;
    return result;
}

QString FormulaValue::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Number:
        return generalNumberText(m_number);
    case Kind::Text:
        return m_text;
    case Kind::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Error:
        return errorCode(m_error);
    }
    return QString();
}

double powerOfTen(int exponent)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (exponent >= 0 && exponent < 16)
        return kPowers[exponent];
    // Exponents outside 0..15 fall back to std::pow, for example powerOfTen(-2) or powerOfTen(20).
    return std::pow(10.0, exponent);
}

double approximate(double value)
{
    // Zero and non-finite values are returned unchanged and never printed.
    if (value == 0 || !std::isfinite(value))
        return value;
    char buffer[40];
    // Printing with 15 significant digits and reading the digits back drops the binary noise:
    // 0.1+0.2, stored as 0.30000000000000004, prints as "0.3" and reads back as 0.3. If from_chars
    // fails, result keeps the input.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double result = value;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

QString generalNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Numbers from 1e15 upward or below 1e-10 use an exponent, and all others use fixed notation.
    if (magnitude >= 1e15 || magnitude < 1e-10) {
        // Scientific: "1.5E+20", mantissa without trailing zeros.
        QString text = QString::number(value, 'E', 14);
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
        const QChar sign = exponent.at(0);
        QString digits = exponent.mid(1);
        // Leading zeros of the exponent are dropped, but at least two digits always remain.
        while (digits.size() > 2 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        return mantissa + QLatin1Char('E') + sign + digits;
    }
    // 15 significant digits in all.
    const int leadingDigit = static_cast<int>(std::floor(std::log10(magnitude)));
    // The number of decimals makes the total 15 significant digits. For example, 123.456 has
    // leading digit 2, so it gets 12 decimals, "123.456000000000", trimmed to "123.456". From 1e14
    // upward no decimals are printed.
    const int decimals = std::max(0, 14 - leadingDigit);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A result that reads as negative zero is shown as "0".
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

namespace {

// Digits with at most one decimal separator and an optional exponent, checked by hand: item
// values are read on every evaluation, and a regular expression costs microseconds.
bool plainNumber(QStringView text, double& result, QChar decimal)
{
    QByteArray latin;
    latin.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        latin.append(char(text[i++].unicode()));
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            latin.append(char(c.unicode()));
            ++digits;
        } else if (c == decimal && !point) {
            latin.append('.');
            point = true;
        } else {
            break;
        }
    }
    // At least one mantissa digit is needed, so "+" or "." fails while ".5" passes.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        latin.append('e');
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            latin.append(char(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
             ++i, ++exponentDigits)
            latin.append(char(text[i].unicode()));
        // An 'e' without exponent digits, as in "1e" or "1e+", rejects the whole text.
        if (exponentDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars reads the point whatever the C locale says.
    const char* begin = latin.constData();
    // from_chars does not accept a leading '+', so the sign is skipped.
    if (*begin == '+')
        ++begin;
    const auto [end, problem] = std::from_chars(begin, latin.constData() + latin.size(), result);
    // Out-of-range input such as "1e400" gives an error code from from_chars and is rejected.
    return problem == std::errc() && std::isfinite(result);
}

bool timeOfDay(const QString& text, double& result)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const double seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toDouble();
    // Hours have no upper bound, so "25:00" gives 25/24 days. Minutes must be at most 59 and
    // seconds below 60.
    if (minutes > 59 || seconds >= 60)
        return false;
    // The time is a fraction of a day: "14:30" gives (50400 + 1800) / 86400 = 0.6041666...
    result = (hours * 3600 + minutes * 60 + seconds) / 86400.0;
    return true;
}

bool isoDate(const QString& text, double& result)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](.+))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // QDate rejects impossible dates such as 2023-02-30.
    if (!date.isValid())
        return false;
    double time = 0;
    // Anything after the space or 'T' must be a valid time, or the whole date fails.
    if (!match.captured(4).isEmpty() && !timeOfDay(match.captured(4), time))
        return false;
    result = serialFromDate(date) + time;
    return true;
}

} // namespace

bool textToNumber(const QString& input, double& result, QChar localeDecimal)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    // The point is always tried first, so with a comma locale "1.5" still reads as 1.5.
    if (plainNumber(text, result, QLatin1Char('.')))
        return true;
    if (localeDecimal != QLatin1Char('.') && plainNumber(text, result, localeDecimal))
        return true;
    if (text.endsWith(QLatin1Char('%'))) {
        double part = 0;
        // The recursion strips one '%' per level: "50%" gives 0.5, "5%%" gives 0.0005, and "%"
        // alone fails because the remaining text is empty.
        if (textToNumber(text.chopped(1), part, localeDecimal)) {
            result = part / 100;
            return true;
        }
        return false;
    }
    return isoDate(text, result) || timeOfDay(text, result);
}

FormulaValue valueFromItemText(const QString& text, QChar localeDecimal)
{
    // An empty text gives the Empty value, not an empty Text.
    if (text.isEmpty())
        return FormulaValue();
    // Only plain numbers: a date or a percentage stays text, so that joining it with other text
    // shows it as written; arithmetic still converts it.
    double number = 0;
    const QString trimmed = text.trimmed();
    // The trimmed text is parsed, but a text that is not a number keeps its original spaces.
    if (plainNumber(trimmed, number, QLatin1Char('.')) ||
        (localeDecimal != QLatin1Char('.') && plainNumber(trimmed, number, localeDecimal)))
        return FormulaValue::number(number);
    return FormulaValue::text(text);
}

} // namespace kivo::formula
