/*
 * Turns a number into text by a spreadsheet-style format, for TEXT and FIXED. formatNumber picks
 * one of up to three ";"-separated sections by the sign of the value. It then hands that section
 * to formatDate when it holds an unquoted y, m, d, h or s, and to formatPlainNumber otherwise.
 * Both writers walk the section once and copy quoted text and backslash-escaped characters as
 * written. formatPlainNumber first scans the placeholders to learn how many digits to show, then
 * drops the finished number text where the first placeholder stands.
 */
#include "formula/Formula.h"
#include "formula/FormulaDates.h"

#include <QStringList>

#include <cmath>

namespace kivo::formula {

namespace {

// The sections of a format ("positive;negative;zero"), split outside quoted texts.
QStringList formatSections(const QString& format)
{
    // A quote toggles quoting, so "a;b" stays in one section. A backslash keeps itself and the
    // next character, which is never taken as a separator. 0.00;(0.00);"zero" gives three
    // sections.
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            current += c;
            current += format.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// Only an unquoted, unescaped y, m, d, h or s makes a date format, so 0 "days" stays a number
// format.
bool isDateFormat(const QString& section)
{
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && QStringLiteral("yYmMdDhHsS").contains(c))
            return true;
    }
    return false;
}

// A run of the same letter, case ignored: "yyyy" gives 4.
qsizetype runLength(const QString& text, qsizetype at)
{
    const QChar letter = text.at(at).toLower();
    qsizetype end = at;
    while (end < text.size() && text.at(end).toLower() == letter)
        ++end;
    return end - at;
}

// Whether an "m" run at `at` means minutes: after hours or before seconds.
bool meansMinutes(const QString& section, qsizetype at, qsizetype length)
{
    // Only the nearest letter on each side counts, and separators such as ":" are passed over. In
    // hh:mm the m follows h, so it means minutes. In dd.mm.yyyy the nearest letters are d and y,
    // so it means the month. In mm:ss the s after it makes it minutes.
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = section.at(i).toLower();
        if (c == QLatin1Char('h'))
            return true;
        if (c.isLetter())
            break;
    }
    for (qsizetype i = at + length; i < section.size(); ++i) {
        const QChar c = section.at(i).toLower();
        if (c == QLatin1Char('s'))
            return true;
        if (c.isLetter())
            break;
    }
    return false;
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString formatDate(double value, const QString& section)
{
    // A clock shows the seconds that have passed: 23:59:59.9 is still 23:59:59.
    // A tenth of a millisecond absorbs what binary fractions lose (8:30 is 8:29:59.99999...).
    const double totalSeconds = std::floor(value * 86400.0 + 1e-4);
    // Example: 1.5 gives 129600 seconds, which is one whole day (31 December 1899) plus 43200
    // seconds, so 12:00:00. The floor puts negative serials on days before the epoch.
    const double wholeDays = std::floor(totalSeconds / 86400.0);
    const QDate date = dateFromSerial(wholeDays);
    const int seconds = static_cast<int>(totalSeconds - wholeDays * 86400.0);
    int hours = seconds / 3600;
    const int minutes = (seconds / 60) % 60;
    const int secs = seconds % 60;
    const bool twelveHours = section.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    // afternoon is decided before the hours fold to 12. So 13 becomes 1 PM, 0 becomes 12 AM, and
    // 12 stays 12 PM.
    const bool afternoon = hours >= 12;
    if (twelveHours) {
        hours %= 12;
        if (hours == 0)
            hours = 12;
    }
    // Indexed by QDate::month() - 1 and dayOfWeek() - 1; dayOfWeek starts the week on Monday.
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    static const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
    QString out;
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        // A quote with no closing partner takes the rest of the section as text.
        if (c == QLatin1Char('"')) {
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            out += section.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            out += section.at(i + 1);
            i += 2;
            continue;
        }
        if (section.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
            i += 5;
            continue;
        }
        if (!QStringLiteral("ymdhs").contains(lower)) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype length = runLength(section, i);
        if (lower == QLatin1Char('y')) {
            // y or yy gives the last two digits of the year; three or more letters give the full
            // year.
            out += length <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        } else if (lower == QLatin1Char('m') && !meansMinutes(section, i, length)) {
            // m gives 2, mm gives 02, mmm gives the first three letters of the month name, and
            // mmmm or longer gives the full name.
            if (length >= 4)
                out += QString::fromLatin1(months[date.month() - 1]);
            else if (length == 3)
                out += QString::fromLatin1(months[date.month() - 1]).left(3);
            else
                out += length == 2 ? twoDigits(date.month()) : QString::number(date.month());
        } else if (lower == QLatin1Char('m')) {
            out += length >= 2 ? twoDigits(minutes) : QString::number(minutes);
        } else if (lower == QLatin1Char('d')) {
            // d and dd give the day of the month; ddd and dddd give the weekday name, short or
            // full.
            if (length >= 4)
                out += QString::fromLatin1(days[date.dayOfWeek() - 1]);
            else if (length == 3)
                out += QString::fromLatin1(days[date.dayOfWeek() - 1]).left(3);
            else
                out += length == 2 ? twoDigits(date.day()) : QString::number(date.day());
        } else if (lower == QLatin1Char('h')) {
            out += length >= 2 ? twoDigits(hours) : QString::number(hours);
        } else {
            out += length >= 2 ? twoDigits(secs) : QString::number(secs);
        }
        i += length;
    }
    return out;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?');
}

// A comma goes before each digit that has a multiple of three digits after it: 1234567 gives
// 1,234,567.
QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString formatPlainNumber(double value, const QString& section, bool showSign)
{
    // What the placeholders ask for.
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool percent = false;
    bool afterPoint = false;
    bool sawPlaceholder = false;
    int trailingCommas = 0;
    bool quoted = false;
    // Counting pass. Each 0 after the point raises minDecimals to the decimals seen so far, so
    // 0.0# shows one or two decimals. Every placeholder resets trailingCommas, so it ends up
    // counting only the commas after the last placeholder.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (isPlaceholder(c)) {
            sawPlaceholder = true;
            trailingCommas = 0;
            if (afterPoint) {
                ++maxDecimals;
                if (c == QLatin1Char('0'))
                    minDecimals = maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++minIntegerDigits;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && sawPlaceholder && !afterPoint) {
            grouping = true;
            ++trailingCommas;
        } else if (c == QLatin1Char('%')) {
            percent = true;
        }
    }
    // Digits are built from the magnitude, and the sign is added later. % multiplies by 100, so 0%
    // writes 0.25 as 25%.
    double number = std::fabs(value);
    if (percent)
        number *= 100;
    // "#," after the last placeholder divides by a thousand.
    if (trailingCommas > 0 && grouping) {
        // Each trailing comma divides by a thousand. 0, writes 1500000 as 1500 with no separator,
        // because its only comma scales. #,##0, still groups, because one of its two commas stands
        // between placeholders.
        for (int i = 0; i < trailingCommas; ++i)
            number /= 1000;
        // a comma that only scales is no separator, unless one stands between placeholders
        grouping = section.count(QLatin1Char(',')) > trailingCommas;
    }
    // Scales to a whole count of the last decimal and rounds halves away from zero. For #,##0.00
    // and 1234.5 this gives 123450: integer part 1234, decimals 50, written as 1,234.50.
    const double factor = powerOfTen(maxDecimals);
    const double rounded = std::round(approximate(number * factor));
    QString digits = QString::number(rounded, 'f', 0);
    // Padding to one digit more than the decimals keeps left() and right() apart. 0.05 under 0.00
    // rounds to 5, pads to 005, and splits into 0 and 05.
    while (digits.size() <= maxDecimals)
        digits.prepend(QLatin1Char('0'));
    QString integerPart = digits.left(digits.size() - maxDecimals);
    QString decimalPart = digits.right(maxDecimals);
    // Trailing zeros are dropped down to the count of 0 placeholders. Leading integer zeros go,
    // then the 0 placeholders restore the minimum, so #.00 writes 0.05 as .05.
    while (decimalPart.size() > minDecimals && decimalPart.endsWith(QLatin1Char('0')))
        decimalPart.chop(1);
    while (integerPart.startsWith(QLatin1Char('0')))
        integerPart.remove(0, 1);
    while (integerPart.size() < minIntegerDigits)
        integerPart.prepend(QLatin1Char('0'));
    if (grouping)
        integerPart = groupThousands(integerPart);
    QString numberText = integerPart;
    if (afterPoint && (maxDecimals > 0))
        numberText += QLatin1Char('.') + decimalPart;
    // A point with no decimals left after it is dropped, as when #.## writes 3.
    if (numberText.endsWith(QLatin1Char('.')))
        numberText.chop(1);
    // No minus for a value that rounds to zero, so -0.004 under 0.00 shows 0.00. A chosen negative
    // section brings its own sign text, such as parentheses.
    const bool negative = showSign && value < 0 && rounded != 0;

    // The number takes the place of the placeholders; the rest of the format stays as written.
    QString out;
    bool numberWritten = false;
    quoted = false;
    // The whole number text goes where the first placeholder, point or comma stands, and the later
    // ones write nothing. % and other characters stay as written.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            out += section.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            out += section.at(++i);
            continue;
        }
        const bool partOfNumber =
            isPlaceholder(c) || c == QLatin1Char('.') || (c == QLatin1Char(',') && sawPlaceholder);
        if (partOfNumber) {
            if (!numberWritten) {
                if (negative)
                    out += QLatin1Char('-');
                out += numberText;
                numberWritten = true;
            }
            continue;
        }
        if (c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // spacing codes take the next character
            continue;
        }
        out += c;
    }
    // A section without placeholders still shows the minus of a negative value.
    if (!numberWritten && negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString();
    if (format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        format.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0 ||
        format == QLatin1String("@"))
        return generalNumberText(value);
    const QStringList sections = formatSections(format);
    QString section = sections.at(0);
    bool showSign = true;
    // A negative value uses a non-empty second section without a sign, and zero uses a third
    // section. Example: -5 under 0.00;(0.00) gives (5.00).
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        showSign = false;
    } else if (value == 0 && sections.size() > 2) {
        section = sections.at(2);
    }
    if (isDateFormat(section))
        return formatDate(value, section);
    return formatPlainNumber(value, section, showSign);
}

} // namespace kivo::formula
