/*
 * Implements the script's built-in routines and the number, text and date formatting they share.
 * Each routine takes the run context and the parsed call, evaluates its own arguments through the
 * text, integer and real helpers, and returns a Value, or none() for procedures. Errors go through
 * fail as run errors at the call's line, and hostCall turns host refusals into the same kind.
 * builtinRoutines lists each routine with its codes and function, findBuiltin looks them up by
 * lower-case name, and namedConstants supplies the constants that the routines test for. Dates are
 * real day counts from 30 December 1899.
 */
#include "script/ScriptLibrary.h"

#include "formula/Formula.h"
#include "script/ScriptHost.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QTimeZone>

#include <QStringMatcher>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kivo::script {

namespace {

const QDateTime& dateTimeEpoch()
{
    // Day 0 of every date value; a function-local static, built once on first use.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

QString text(Ctx& c, BuiltinCall& call, size_t i)
{
    Expr& e = *call.args[i];
    // A Char argument is evaluated as its code and turned into a one-character string, so text()
    // works for Char and String arguments alike.
    if (e.type->kind == TypeKind::Char)
        return QString(QChar(char16_t(e.evalInt(c))));
    return e.eval(c).str();
}
std::int64_t integer(Ctx& c, BuiltinCall& call, size_t i)
{
    return call.args[i]->evalInt(c);
}
double real(Ctx& c, BuiltinCall& call, size_t i)
{
    return call.args[i]->evalReal(c);
}
bool has(const BuiltinCall& call, size_t i)
{
    return call.args.size() > i;
}
Value none()
{
    return Value();
}

[[noreturn]] void fail(const BuiltinCall& call, const QString& message)
{
    runError(call.line, message);
}

ScriptHost& host(Ctx& c)
{
    return *c.host;
}

// Runs one host request. A ScriptHostError becomes a run error at the call's line. fail never
// returns, so the return type is deduced from f alone.
template <typename F> auto hostCall(const BuiltinCall& call, F f)
{
    try {
        return f();
    } catch (const ScriptHostError& error) {
        fail(call, error.message());
    }
}

std::int64_t checkedRound(const BuiltinCall& call, double v, bool truncate)
{
    const double r = truncate ? std::trunc(v) : std::round(v);
    // The bounds sit just inside the 64-bit range, about ±9.22e18. NaN fails both comparisons and
    // is rejected as well, so the cast below always fits.
    if (!(r >= -9.2e18 && r <= 9.2e18))
        fail(call, QStringLiteral("%1 cannot be made an Integer.").arg(realText(v)));
    return std::int64_t(r);
}

std::optional<std::int64_t> parseInteger(QString s)
{
    s = s.trimmed();
    bool ok = false;
    std::int64_t v = 0;
    // Accepts surrounding spaces, decimal, $FF and -$ff: " $1A " gives 26 and "-$10" gives -16.
    // Anything else, or a value outside 64 bits, gives nothing.
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("-$")))
        v = -s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// --- text ---------------------------------------------------------------------------------------

// The digits of a double as the shortest text that reads back as the same number: the digits a
// person wrote (1.005), not the binary value's expansion (1.00499999999999989...).
struct ShortestDigits
{
    QByteArray digits; // without the point, no leading zeros unless the value is 0
    int exponent = 0;  // the power of ten of the first digit
};

ShortestDigits shortestDigits(double magnitude)
{
    // std::to_chars in scientific form with no precision writes the shortest text that reads back
    // exactly: 1.005 becomes "1.005e+00".
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    ShortestDigits out;
    // Only a buffer that is too small makes to_chars fail; the value then reads as 0.
    if (error != std::errc()) {
        out.digits = "0";
        return out;
    }
    const char* e = std::find(static_cast<const char*>(buffer), static_cast<const char*>(end), 'e');
    // Drops the point and keeps the digits, so "1.005e+00" gives digits 1005 and exponent 0, and
    // "0e+00" gives "0".
    for (const char* p = buffer; p < e; ++p) {
        if (*p != '.')
            out.digits += *p;
    }
    if (e < end) {
        // The text is not terminated: read the exponent within it only.
        const char* from = e + 1;
        if (from < end && *from == '+')
            ++from;
        std::from_chars(from, static_cast<const char*>(end), out.exponent);
    }
    return out;
}

} // namespace

// Places the point with the written digits and rounds them as text, so no binary error shows. For
// 1.005 with 2 decimals the digits 1005 split into 1 and 005, the third fraction digit 5 rounds
// up, and the result is 1 and 01. tenPowerShift moves the point left by that many places. Zero
// keeps exponent 0 so that it is not shifted.
FixedDecimal fixedDecimal(double magnitude, int decimals, int tenPowerShift)
{
    ShortestDigits d = shortestDigits(std::abs(magnitude));
    if (d.digits != "0")
        d.exponent -= tenPowerShift;
    const qsizetype n = d.digits.size();
    const qsizetype point = qsizetype(d.exponent) + 1; // digits before the point
    QByteArray integer;
    QByteArray fraction;
    // The first digit lies after the point: 0.0012 has digits 12 and exponent -3, so point is -2
    // and the fraction becomes 0012.
    if (point <= 0) {
        integer = "0";
        fraction = QByteArray(-point, '0') + d.digits;
    } else if (point >= n) {
        integer = d.digits + QByteArray(point - n, '0');
    } else {
        integer = d.digits.left(point);
        fraction = d.digits.mid(point);
    }
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals] >= '5';
        fraction.truncate(decimals);
        if (up) {
            // Half away from zero, on the written digits.
            QByteArray all = integer + fraction;
            qsizetype i = all.size() - 1;
            // Carries through trailing nines. For 9.995 with 2 decimals, 999 turns into 000 and a
            // 1 is put in front, so the result is integer 10 and fraction 00.
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i >= 0)
                ++all[i];
            else
                all.prepend('1');
            integer = all.left(all.size() - fraction.size());
            fraction = all.right(fraction.size());
        }
    }
    // Fractions that are too short are padded with zeros: 2.5 with 3 decimals gives 500.
    fraction = fraction.leftJustified(decimals, '0');
    while (integer.size() > 1 && integer.startsWith('0'))
        integer.remove(0, 1);
    return {QString::fromLatin1(integer), QString::fromLatin1(fraction)};
}

QString fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return realText(value);
    const FixedDecimal d = fixedDecimal(value, decimals);
    const auto nonZero = [](QChar digit) { return digit != QLatin1Char('0'); };
    const bool zero = std::none_of(d.integer.begin(), d.integer.end(), nonZero) &&
                      std::none_of(d.fraction.begin(), d.fraction.end(), nonZero);
    // No minus sign when every digit shown is zero: -0.001 with 2 decimals gives 0.00, not -0.00.
    QString out = value < 0 && !zero ? QStringLiteral("-") : QString();
    out += d.integer;
    if (decimals > 0)
        out += QLatin1Char('.') + d.fraction;
    return out;
}

namespace {

Value fnIntToStr(Ctx& c, BuiltinCall& call)
{
    // The text helpers below turn numbers into strings and back; conversion failures become run
    // errors that quote at most 100 characters of the input.
    return Value::fromString(QString::number(integer(c, call, 0)));
}
Value fnStrToInt(Ctx& c, BuiltinCall& call)
{
    const QString s = text(c, call, 0);
    const auto v = parseInteger(s);
    if (!v)
        fail(call, QStringLiteral("'%1' is not a valid integer value.").arg(s.left(100)));
    return Value::fromInt(*v);
}
Value fnStrToIntDef(Ctx& c, BuiltinCall& call)
{
    const auto v = parseInteger(text(c, call, 0));
    // The default, the second argument, is evaluated only when the text does not parse.
    return Value::fromInt(v ? *v : integer(c, call, 1));
}
Value fnFloatToStr(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(realText(real(c, call, 0)));
}
Value fnStrToFloat(Ctx& c, BuiltinCall& call)
{
    const QString s = text(c, call, 0).trimmed();
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Text such as inf parses, but it is rejected here, so StrToFloat only ever returns finite
    // numbers.
    if (!ok || !std::isfinite(v))
        fail(call, QStringLiteral("'%1' is not a valid floating point value.").arg(s.left(100)));
    return Value::fromReal(v);
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype start = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const qsizetype end = dot < 0 ? digits.size() : dot;
    out = digits.left(start);
    for (qsizetype i = start; i < end; ++i) {
        out += digits[i];
        const qsizetype left = end - i - 1;
        if (left > 0 && left % 3 == 0)
            out += QLatin1Char(',');
    }
    return out + digits.mid(end);
}

// One FormatFloat section split into what it says: digit places before and after the point,
// the thousands flag, an exponent, and the literal text around and between the places.
struct NumberPattern
{
    struct Piece
    {
        enum Kind : std::uint8_t { Literal, IntegerPlace, FractionPlace, Point, Exponent } kind;
        QString text; // Literal: the text; a place: '0' or '#'
    };
    std::vector<Piece> pieces;
    int integerPlaces = 0;
    // Counts places from the first '0' onwards: #,##0 has 4 integer places and 1 zero, so 0 shows
    // as 0 while 1234 shows all four digits.
    int integerZeros = 0; // digits always shown before the point
    int fractionPlaces = 0;
    int fractionZeros = 0; // digits always shown after the point (up to the last '0')
    bool thousands = false;
    bool exponentSign = false; // E+: a sign also for positive exponents
    int exponentDigits = 0;
    bool scientific = false;
};

// Walks the section once, turning each character into a piece or a flag. Commas anywhere before
// the point only set the thousands flag, and a second point is kept as literal text.
NumberPattern parseNumberPattern(const QString& section)
{
    NumberPattern p;
    bool afterPoint = false;
    bool seenZero = false;
    const auto literal = [&](const QString& text) {
        if (!p.pieces.empty() && p.pieces.back().kind == NumberPattern::Piece::Literal)
            p.pieces.back().text += text;
        else
            p.pieces.push_back({NumberPattern::Piece::Literal, text});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // section.
            const qsizetype close = section.indexOf(ch, i + 1);
            literal(section.mid(i + 1, close < 0 ? -1 : close - i - 1));
            i = close < 0 ? section.size() : close;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            const bool zero = ch == QLatin1Char('0');
            if (afterPoint) {
                ++p.fractionPlaces;
                if (zero)
                    p.fractionZeros = p.fractionPlaces;
                p.pieces.push_back({NumberPattern::Piece::FractionPlace, QString(ch)});
            } else {
                ++p.integerPlaces;
                seenZero = seenZero || zero;
                if (seenZero)
                    ++p.integerZeros;
                p.pieces.push_back({NumberPattern::Piece::IntegerPlace, QString(ch)});
            }
        } else if (ch == QLatin1Char('.') && !afterPoint && !p.scientific) {
            afterPoint = true;
            p.pieces.push_back({NumberPattern::Piece::Point, QString()});
        } else if (ch == QLatin1Char(',') && !afterPoint) {
            p.thousands = true;
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && !p.scientific &&
                   i + 1 < section.size() &&
                   (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            p.scientific = true;
            p.exponentSign = section[i + 1] == QLatin1Char('+');
            // Skips the E and its sign and counts the zeros after them as the least number of
            // exponent digits: E+00 gives 2. The --i makes up for the loop's own ++i.
            i += 2;
            while (i < section.size() && section[i] == QLatin1Char('0')) {
                ++p.exponentDigits;
                ++i;
            }
            --i;
            p.pieces.push_back({NumberPattern::Piece::Exponent, QString(ch)});
        } else {
            literal(QString(ch));
        }
    }
    return p;
}

// Sections a;b;c split where no quote is open.
QStringList numberSections(const QString& format)
{
    // Starts with one empty section so that a format without ';' still gives one. Quote characters
    // stay in the section for parseNumberPattern to read.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.back() += ch;
    }
    return sections;
}

QString formatWithPattern(const NumberPattern& p, double magnitude, bool negative)
{
    int exponent = 0;
    if (p.scientific && magnitude != 0) {
        // As many integer digits as the pattern has places, at least one; the digits are moved,
        // not divided, so that they stay as written.
        const int integerDigits = std::max(p.integerPlaces, 1);
        // Picks the exponent that leaves integerDigits digits before the point: 12345 with
        // 0.00E+00 gives exponent 4 and then 1.23E+04.
        exponent = shortestDigits(magnitude).exponent - integerDigits + 1;
        if (fixedDecimal(magnitude, p.fractionPlaces, exponent).integer.size() > integerDigits)
            ++exponent; // rounding carried into one more digit: 9.99 is 1.00E+01
    }
    FixedDecimal number = fixedDecimal(magnitude, p.fractionPlaces, exponent);
    QString fraction = number.fraction;
    // Trailing fraction zeros beyond fractionZeros are dropped: 1.5 with 0.0# gives the digits 50,
    // trimmed to 5.
    while (fraction.size() > p.fractionZeros && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString integer = number.integer;
    // An integer part of 0 is cleared, so #.## shows 0.5 as .5. The zero padding below brings it
    // back where the pattern has a '0' before the point.
    if (integer == QLatin1String("0"))
        integer.clear();
    if (integer.size() < p.integerZeros)
        integer = integer.rightJustified(p.integerZeros, QLatin1Char('0'));
    const bool zero = !std::any_of(integer.begin(), integer.end(), [](QChar d) {
        return d != QLatin1Char('0');
    }) && !std::any_of(fraction.begin(), fraction.end(), [](QChar d) {
        return d != QLatin1Char('0');
    });
    QString out = negative && !zero ? QStringLiteral("-") : QString();
    // Integer digits fill the places from the right; more digits than places go to the first.
    QStringList integerDigits;
    // With the thousands flag all the grouped digits go to the first place, and the other places
    // output nothing.
    if (p.thousands) {
        integerDigits.append(groupThousands(integer));
    } else {
        // In the worked case, 12345 with two places gives spare 123: the list starts as 123 and an
        // empty place, then the last two digits go to the places, giving 1234 and 5, so no digit
        // is lost.
        const qsizetype spare = std::max<qsizetype>(integer.size() - p.integerPlaces, 0);
        integerDigits.append(integer.left(spare));
        const QString rest = integer.mid(spare);
        for (int place = 0; place < p.integerPlaces - 1; ++place)
            integerDigits.append(QString());
        // Right-align the remaining digits onto the places.
        for (qsizetype k = 0; k < rest.size(); ++k) {
            const qsizetype placeIndex = p.integerPlaces - rest.size() + k;
            integerDigits[placeIndex] += rest[k];
        }
    }
    int integerPlace = 0;
    int fractionPlace = 0;
    for (const NumberPattern::Piece& piece : p.pieces) {
        switch (piece.kind) {
        case NumberPattern::Piece::Literal:
            out += piece.text;
            break;
        case NumberPattern::Piece::IntegerPlace:
            if (integerPlace < integerDigits.size())
                out += integerDigits[integerPlace];
            ++integerPlace;
            break;
        case NumberPattern::Piece::Point:
            // A pattern without integer places (".00") still shows the integer digits.
            if (p.integerPlaces == 0)
                out += integer;
            if (!fraction.isEmpty())
                out += QLatin1Char('.');
            break;
        case NumberPattern::Piece::FractionPlace:
            if (fractionPlace < fraction.size())
                out += fraction[fractionPlace];
            ++fractionPlace;
            break;
        case NumberPattern::Piece::Exponent: {
            out += piece.text;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (p.exponentSign)
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent))
                       .rightJustified(p.exponentDigits, QLatin1Char('0'));
            break;
        }
        }
    }
    return out;
}

// Pascal's FormatFloat: 0 and # digit places, the point, thousands commas, E+00 exponents,
// quoted and plain literal text, and up to three sections for positive;negative;zero.
Value fnFormatFloat(Ctx& c, BuiltinCall& call)
{
    const QString format = text(c, call, 0);
    const double v = real(c, call, 1);
    if (!std::isfinite(v))
        return Value::fromString(realText(v));
    if (format.isEmpty())
        return Value::fromString(realText(v));
    const QStringList sections = numberSections(format);
    const bool negative = v < 0;
    QString section = sections[0];
    bool signShown = negative;
    // An explicit negative section takes the place of the minus sign, as in 0.00;(0.00), where the
    // brackets are its literal text. With the first section alone, a minus is shown.
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        signShown = false;
    }
    const NumberPattern pattern = parseNumberPattern(section);
    // The zero section applies to what shows as zero after rounding.
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        // The positive pattern is tried on the magnitude first. If that shows no digit other than
        // 0, as 0.04 with 0.0 does, the zero section is formatted from 0 instead.
        const QString shown = formatWithPattern(pattern, std::abs(v), false);
        if (!std::any_of(shown.begin(), shown.end(),
                         [](QChar d) { return d.isDigit() && d != QLatin1Char('0'); }))
            return Value::fromString(formatWithPattern(parseNumberPattern(sections[2]), 0, false));
    }
    return Value::fromString(formatWithPattern(pattern, std::abs(v), signShown));
}

Value fnFormat(Ctx& c, BuiltinCall& call)
{
    const QString format = text(c, call, 0);
    std::vector<Expr*> values;
    if (has(call, 1)) {
        // The values come from the bracketed second argument; each range's first expression is one
        // value, taken in order.
        auto* set = static_cast<SetExpr*>(call.args[1].get());
        for (auto& range : set->ranges)
            values.push_back(range.first.get());
    }
    QString out;
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool leftAlign = false;
        if (j < format.size() && format[j] == QLatin1Char('-')) {
            leftAlign = true;
            ++j;
        }
        int width = 0;
        // Each digit loop stops once its value reaches 1000 or 100, which bounds the padding one
        // item can ask for.
        while (j < format.size() && format[j].isDigit() && width < 1000)
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < format.size() && format[j].isDigit() && precision < 100)
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j >= format.size())
            fail(call, QStringLiteral("The format \"%1\" is not complete.").arg(format));
        const QChar kind = format[j].toLower();
        i = j;
        if (next >= values.size())
            fail(call, QStringLiteral("Format has fewer values than the text asks for."));
        Expr& e = *values[next++];
        QString piece;
        const TypeKind k = e.type->kind;
        // %5.3d pads 7 to 007 with zeros and then to five characters with spaces; %-5d puts the
        // spaces after the number instead.
        if (kind == QLatin1Char('d') || kind == QLatin1Char('u')) {
            if (k != TypeKind::Integer)
                fail(call, QStringLiteral("Format %d needs an Integer."));
            piece = QString::number(e.evalInt(c));
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
        } else if (kind == QLatin1Char('x')) {
            if (k != TypeKind::Integer)
                fail(call, QStringLiteral("Format %x needs an Integer."));
            // Negative numbers are shown as their 64-bit two's complement: -1 gives
            // FFFFFFFFFFFFFFFF.
            piece = QString::number(quint64(e.evalInt(c)), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
        } else if (kind == QLatin1Char('f') || kind == QLatin1Char('n') ||
                   kind == QLatin1Char('e') || kind == QLatin1Char('g')) {
            if (k != TypeKind::Integer && k != TypeKind::Real)
                fail(call, QStringLiteral("Format %%1 needs a number.").arg(kind));
            const double v = e.evalReal(c);
            if (kind == QLatin1Char('g'))
                piece = realText(v);
            else if (kind == QLatin1Char('e'))
                piece = QString::number(v, 'E', precision < 0 ? 2 : precision);
            else
                piece = fixedText(v, precision < 0 ? 2 : precision);
            if (kind == QLatin1Char('n'))
                piece = groupThousands(piece);
        } else if (kind == QLatin1Char('s')) {
            piece = valueText(e.eval(c), e.type);
            if (precision >= 0)
                piece = piece.left(precision);
        } else {
            fail(call, QStringLiteral("Format does not know %%1.").arg(format[j]));
        }
        out += leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        // Checked after every item, so a long output fails as soon as it passes the text limit.
        checkTextLength(out, call.line);
    }
    return Value::fromString(out);
}

Value fnLength(Ctx& c, BuiltinCall& call)
{
    Expr& e = *call.args[0];
    // Char is always length 1, String counts characters, a static array takes its count from its
    // type, and a dynamic array counts its items, with 0 when none is assigned.
    if (e.type->kind == TypeKind::Char)
        return Value::fromInt(1);
    if (e.type->kind == TypeKind::String)
        return Value::fromInt(e.eval(c).str().size());
    if (e.type->kind == TypeKind::Array)
        return Value::fromInt(e.type->count());
    const Value v = e.eval(c);
    return Value::fromInt(v.arr() ? std::int64_t(v.arr()->items.size()) : 0);
}

Value fnHigh(Ctx& c, BuiltinCall& call)
{
    Expr& e = *call.args[0];
    if (e.type->kind == TypeKind::Array)
        return Value::fromInt(e.type->high);
    // A string's High equals its Length because strings count from 1; a dynamic array's High is
    // Length - 1, so an empty array gives -1.
    return Value::fromInt(fnLength(c, call).i - (e.type->kind == TypeKind::String ? 0 : 1));
}

Value fnLow(Ctx&, BuiltinCall& call)
{
    Expr& e = *call.args[0];
    if (e.type->kind == TypeKind::Array)
        return Value::fromInt(e.type->low);
    return Value::fromInt(e.type->kind == TypeKind::String ? 1 : 0);
}

Value fnCopy(Ctx& c, BuiltinCall& call)
{
    const QString s = text(c, call, 0);
    std::int64_t index = integer(c, call, 1);
    // Without a count, Copy takes everything to the end; an index below 1 is treated as 1.
    std::int64_t count = has(call, 2) ? integer(c, call, 2) : std::numeric_limits<qsizetype>::max();
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0)
        return Value::fromString(QString());
    // Clipped to the characters left: Copy('Hello', 4, 10) takes 2 characters and gives lo.
    count = std::min<std::int64_t>(count, s.size() - index + 1);
    return Value::fromString(s.mid(qsizetype(index - 1), qsizetype(count)));
}

Value fnPos(Ctx& c, BuiltinCall& call)
{
    const QString sub = text(c, call, 0);
    const QString s = text(c, call, 1);
    if (sub.isEmpty())
        return Value::fromInt(0);
    // The position is counted from 1; indexOf gives -1 when nothing is found, so the result is
    // then 0.
    return Value::fromInt(s.indexOf(sub) + 1);
}

Value fnDelete(Ctx& c, BuiltinCall& call)
{
    // Index and count are evaluated before the target place is looked up.
    const std::int64_t index = integer(c, call, 1);
    const std::int64_t count = integer(c, call, 2);
    Value* target = call.args[0]->place(c, nullptr);
    const qsizetype size = target->str().size();
    // An index outside the text or a count of 0 or less leaves the string untouched.
    if (index < 1 || index > size || count <= 0)
        return none();
    target->mutableStr().remove(qsizetype(index - 1),
                                qsizetype(std::min<std::int64_t>(count, size - index + 1)));
    return none();
}

Value fnInsert(Ctx& c, BuiltinCall& call)
{
    const QString piece = text(c, call, 0);
    std::int64_t index = integer(c, call, 2);
    Value* target = call.args[1]->place(c, nullptr);
    const qsizetype size = target->str().size();
    // An index outside the string is pulled to its ends: an index of 0 puts the piece in front,
    // and 99 in a 5-character string appends it.
    index = std::clamp<std::int64_t>(index, 1, size + 1);
    QString& s = target->mutableStr();
    s.insert(qsizetype(index - 1), piece);
    checkTextLength(s, call.line);
    target->strChanged();
    return none();
}

Value fnTrim(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(text(c, call, 0).trimmed());
}
Value fnEvaluate(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(host(c).evaluateFormula(text(c, call, 0)));
}
Value fnUpperCase(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(text(c, call, 0).toUpper());
}
Value fnLowerCase(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(text(c, call, 0).toLower());
}

constexpr std::int64_t kReplaceAll = 1;
constexpr std::int64_t kIgnoreCase = 2;

Value fnStringReplace(Ctx& c, BuiltinCall& call)
{
    QString s = text(c, call, 0);
    const QString from = text(c, call, 1);
    const QString to = text(c, call, 2);
    bool all = false;
    bool ignoreCase = false;
    if (has(call, 3)) {
        auto* flags = static_cast<SetExpr*>(call.args[3].get());
        all = flags->contains(c, kReplaceAll);
        ignoreCase = flags->contains(c, kIgnoreCase);
    }
    // An empty search text would match everywhere, so the string comes back unchanged.
    if (from.isEmpty())
        return Value::fromString(s);
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // One pass that copies each piece once: replacing in place moves the rest of the text for
    // every batch of matches, which grows with the square of the text.
    const QStringMatcher matcher(from, cs);
    QString out;
    qsizetype done = 0;
    for (qsizetype at = matcher.indexIn(s, 0); at >= 0; at = matcher.indexIn(s, done)) {
        if (out.isEmpty())
            out.reserve(s.size());
        out.append(QStringView(s).mid(done, at - done));
        out.append(to);
        done = at + from.size();
        checkTextLength(out, call.line);
        // Each step checks the length limit and asks for memory for the output so far, so a huge
        // replacement stops before it is built in full.
        requireMemory(std::int64_t(out.size()) * 2);
        if (!all)
            break;
    }
    // The search text is never empty, so done is 0 only when nothing matched; the original string
    // is then returned without a copy.
    if (done == 0)
        return Value::fromString(std::move(s));
    out.append(QStringView(s).mid(done));
    checkTextLength(out, call.line);
    return Value::fromString(std::move(out));
}

Value fnChr(Ctx& c, BuiltinCall& call)
{
    const std::int64_t code = integer(c, call, 0);
    // Only UTF-16 code units from 0 to 0xFFFF can be a Char.
    if (code < 0 || code > 0xFFFF)
        fail(call, QStringLiteral("Chr(%1): there is no character with this code.").arg(code));
    return Value::fromChar(code);
}
Value fnOrd(Ctx& c, BuiltinCall& call)
{
    return Value::fromInt(integer(c, call, 0));
}
Value fnUpCase(Ctx& c, BuiltinCall& call)
{
    return Value::fromChar(QChar(char16_t(integer(c, call, 0))).toUpper().unicode());
}
Value fnIntToHex(Ctx& c, BuiltinCall& call)
{
    // Negative numbers give 16 hex digits; the width only pads with zeros and never cuts, and is
    // kept between 0 and 64.
    const QString digits = QString::number(quint64(integer(c, call, 0)), 16).toUpper();
    const std::int64_t width =
        has(call, 1) ? std::clamp<std::int64_t>(integer(c, call, 1), 0, 64) : 0;
    return Value::fromString(digits.rightJustified(qsizetype(width), QLatin1Char('0')));
}
Value fnBoolToStr(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(call.args[0]->evalBool(c) ? QStringLiteral("True")
                                                       : QStringLiteral("False"));
}

// --- numbers ------------------------------------------------------------------------------------

Value fnIncDec(Ctx& c, BuiltinCall& call, bool up)
{
    const std::int64_t step = has(call, 1) ? integer(c, call, 1) : 1;
    Value* target = call.args[0]->place(c, nullptr);
    // The addition is done on unsigned values so that going past the 64-bit range wraps around
    // instead of being undefined; a Char target is then checked for the 0 to 0xFFFF range.
    target->i = std::int64_t(up ? std::uint64_t(target->i) + std::uint64_t(step)
                                : std::uint64_t(target->i) - std::uint64_t(step));
    if (target->tag == Value::Char && (target->i < 0 || target->i > 0xFFFF))
        fail(call, QStringLiteral("The character code went out of range."));
    return none();
}
Value fnInc(Ctx& c, BuiltinCall& call)
{
    return fnIncDec(c, call, true);
}
Value fnDec(Ctx& c, BuiltinCall& call)
{
    return fnIncDec(c, call, false);
}
Value fnAbs(Ctx& c, BuiltinCall& call)
{
    if (call.args[0]->type->kind == TypeKind::Real)
        return Value::fromReal(std::fabs(real(c, call, 0)));
    const std::int64_t v = integer(c, call, 0);
    // Negated in unsigned form to keep clear of signed overflow.
    return Value::fromInt(v < 0 ? std::int64_t(std::uint64_t(0) - std::uint64_t(v)) : v);
}
Value fnSqr(Ctx& c, BuiltinCall& call)
{
    if (call.args[0]->type->kind == TypeKind::Real) {
        const double v = real(c, call, 0);
        return Value::fromReal(v * v);
    }
    const std::int64_t v = integer(c, call, 0);
    return Value::fromInt(std::int64_t(std::uint64_t(v) * std::uint64_t(v)));
}
Value fnRound(Ctx& c, BuiltinCall& call)
{
    return Value::fromInt(checkedRound(call, real(c, call, 0), false));
}
Value fnTrunc(Ctx& c, BuiltinCall& call)
{
    return Value::fromInt(checkedRound(call, real(c, call, 0), true));
}
Value fnSqrt(Ctx& c, BuiltinCall& call)
{
    const double v = real(c, call, 0);
    if (v < 0)
        fail(call, QStringLiteral("Sqrt of a negative number (%1).").arg(realText(v)));
    return Value::fromReal(std::sqrt(v));
}
Value fnSin(Ctx& c, BuiltinCall& call)
{
    return Value::fromReal(std::sin(real(c, call, 0)));
}
Value fnCos(Ctx& c, BuiltinCall& call)
{
    return Value::fromReal(std::cos(real(c, call, 0)));
}
Value fnExp(Ctx& c, BuiltinCall& call)
{
    return Value::fromReal(std::exp(real(c, call, 0)));
}
Value fnLn(Ctx& c, BuiltinCall& call)
{
    const double v = real(c, call, 0);
    if (v <= 0)
        fail(call, QStringLiteral("Ln of a number that is not above 0 (%1).").arg(realText(v)));
    return Value::fromReal(std::log(v));
}
Value fnPower(Ctx& c, BuiltinCall& call)
{
    return Value::fromReal(std::pow(real(c, call, 0), real(c, call, 1)));
}
Value fnOdd(Ctx& c, BuiltinCall& call)
{
    return Value::fromBool((integer(c, call, 0) & 1) != 0);
}

QRandomGenerator& randomGenerator()
{
    // Each thread starts with the same fixed seed, so Random gives a repeatable sequence until
    // Randomize reseeds it from the global generator.
    thread_local QRandomGenerator generator(20240101u);
    return generator;
}
Value fnRandom(Ctx& c, BuiltinCall& call)
{
    if (!has(call, 0))
        return Value::fromReal(randomGenerator().generateDouble());
    const std::int64_t range = integer(c, call, 0);
    // Random(n) gives an integer from 0 to n - 1; an n of 0 or less gives 0. Without an argument
    // it gives a real from 0 up to, but not including, 1.
    if (range <= 0)
        return Value::fromInt(0);
    return Value::fromInt(std::int64_t(randomGenerator().bounded(quint64(range))));
}
Value fnRandomize(Ctx&, BuiltinCall&)
{
    randomGenerator().seed(QRandomGenerator::global()->generate());
    return none();
}

// --- dates --------------------------------------------------------------------------------------

Value fnNow(Ctx&, BuiltinCall&)
{
    return Value::fromReal(dateTimeToValue(QDateTime::currentDateTime()));
}
Value fnDate(Ctx&, BuiltinCall&)
{
    // The whole days alone, which is midnight of today; Time below keeps only the fraction of the
    // day.
    return Value::fromReal(std::floor(dateTimeToValue(QDateTime::currentDateTime())));
}
Value fnTime(Ctx&, BuiltinCall&)
{
    const double now = dateTimeToValue(QDateTime::currentDateTime());
    return Value::fromReal(now - std::floor(now));
}
QDateTime momentOf(Ctx& c, BuiltinCall& call, size_t i)
{
    const double v = real(c, call, i);
    // Dates from roughly 1 to 8000 years out from the epoch are accepted; NaN fails the test as
    // well.
    if (!(v > -700000 && v < 3000000))
        fail(call, QStringLiteral("%1 is no date.").arg(realText(v)));
    return valueToDateTime(v);
}
Value fnDateToStr(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(QLocale().toString(momentOf(c, call, 0).date(), QLocale::ShortFormat));
}
Value fnTimeToStr(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(momentOf(c, call, 0).time().toString(QStringLiteral("HH:mm:ss")));
}

// Pascal's date patterns: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz am/pm 'text'.
QString formatMoment(const QString& format, const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString out;
    bool afterHour = false;
    // One am/pm anywhere in the format switches every hour field to the 12-hour clock.
    const bool twelveHours = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(ch, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const QChar lower = ch.toLower();
        qsizetype run = 1;
        // A pattern letter is read as a whole run of the same letter, in any case: yyyy has run 4.
        while (i + run < format.size() && format[i + run].toLower() == lower)
            ++run;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (lower == QLatin1Char('y')) {
            out += run >= 3 ? QString::number(date.year()) : two(date.year() % 100);
        } else if (lower == QLatin1Char('m') && afterHour && run <= 2) {
            out += run == 2 ? two(time.minute()) : QString::number(time.minute());
        } else if (lower == QLatin1Char('m')) {
            if (run >= 4)
                out += QLocale().monthName(date.month());
            else if (run == 3)
                out += QLocale().monthName(date.month(), QLocale::ShortFormat);
            else
                out += run == 2 ? two(date.month()) : QString::number(date.month());
        } else if (lower == QLatin1Char('d')) {
            if (run >= 4)
                out += QLocale().dayName(date.dayOfWeek());
            else if (run == 3)
                out += QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += run == 2 ? two(date.day()) : QString::number(date.day());
        } else if (lower == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHours)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += run >= 2 ? two(hour) : QString::number(hour);
        } else if (lower == QLatin1Char('n')) {
            out += run >= 2 ? two(time.minute()) : QString::number(time.minute());
        } else if (lower == QLatin1Char('s')) {
            out += run >= 2 ? two(time.second()) : QString::number(time.second());
        } else if (lower == QLatin1Char('z')) {
            // Milliseconds always show three digits, however many z's are written.
            out += QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
        } else {
            out += format.mid(i, run);
        }
        if (lower != QLatin1Char(' ') && lower != QLatin1Char(':'))
            afterHour = lower == QLatin1Char('h');
        i += run;
    }
    return out;
}

Value fnFormatDateTime(Ctx& c, BuiltinCall& call)
{
    return Value::fromString(formatMoment(text(c, call, 0), momentOf(c, call, 1)));
}

// --- files --------------------------------------------------------------------------------------

void checkFilesAllowed(Ctx& c, const BuiltinCall& call)
{
    if (!c.host->allowsFiles())
        fail(call, QStringLiteral("Files cannot be used here."));
}

Value fnFileExists(Ctx& c, BuiltinCall& call)
{
    checkFilesAllowed(c, call);
    return Value::fromBool(QFileInfo(text(c, call, 0)).isFile());
}
Value fnDeleteFile(Ctx& c, BuiltinCall& call)
{
    checkFilesAllowed(c, call);
    const QString path = text(c, call, 0);
    // Only regular files are removed: a folder or a missing path gives False.
    return Value::fromBool(QFileInfo(path).isFile() && QFile::remove(path));
}
Value fnSaveTextToFile(Ctx& c, BuiltinCall& call)
{
    checkFilesAllowed(c, call);
    const QString path = text(c, call, 0);
    const QByteArray bytes = text(c, call, 1).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(call,
             QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
    return none();
}
Value fnLoadTextFromFile(Ctx& c, BuiltinCall& call)
{
    checkFilesAllowed(c, call);
    const QString path = text(c, call, 0);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        fail(call, QStringLiteral("The file %1 cannot be read.").arg(path));
    // The size in bytes is checked against the character limit before anything is read.
    if (file.size() > kMaxTextLength)
        fail(call, QStringLiteral("The file %1 is too large to read as text.").arg(path));
    return Value::fromString(QString::fromUtf8(file.readAll()));
}

// --- the program --------------------------------------------------------------------------------

Value fnShowMessage(Ctx& c, BuiltinCall& call)
{
    const QString message = text(c, call, 0);
    hostCall(call, [&] { host(c).showMessage(message); });
    return none();
}
Value fnInputBox(Ctx& c, BuiltinCall& call)
{
    const QString caption = text(c, call, 0);
    const QString prompt = text(c, call, 1);
    const QString given = text(c, call, 2);
    return Value::fromString(
        hostCall(call, [&] { return host(c).inputBox(caption, prompt, given); }));
}

constexpr std::int64_t kMrOk = 1;
constexpr std::int64_t kMrYes = 6;
constexpr std::int64_t kMrNo = 7;
constexpr std::int64_t kMbYes = 0;

Value fnMessageDlg(Ctx& c, BuiltinCall& call)
{
    const QString message = text(c, call, 0);
    // Without a third argument MessageDlg asks yes or no; with a button set it asks only when the
    // set contains mbYes, otherwise it shows the message and returns mrOk.
    bool question = !has(call, 2);
    if (has(call, 2))
        question = static_cast<SetExpr*>(call.args[2].get())->contains(c, kMbYes);
    if (!question) {
        hostCall(call, [&] { host(c).showMessage(message); });
        return Value::fromInt(kMrOk);
    }
    const bool yes = hostCall(call, [&] { return host(c).askYesNo(message); });
    return Value::fromInt(yes ? kMrYes : kMrNo);
}

Value fnBeep(Ctx& c, BuiltinCall& call)
{
    hostCall(call, [&] { host(c).beep(); });
    return none();
}
Value fnSleep(Ctx& c, BuiltinCall& call)
{
    std::int64_t left = integer(c, call, 0);
    QElapsedTimer timer;
    timer.start();
    // In short naps, so that closing the program does not wait for a long sleep.
    while (left > 0) {
        // Sleeps in naps of at most 20 ms; each nap ends with tick on a zeroed budget, so a stop
        // request is seen within about one nap instead of after the whole sleep.
        const std::int64_t nap = std::min<std::int64_t>(left, 20);
        QThread::msleep(unsigned(nap));
        left -= nap;
        c.budget = 0;
        tick(c, call.line);
    }
    return none();
}
Value fnCloseProgram(Ctx& c, BuiltinCall& call)
{
    hostCall(call, [&] { host(c).closeProgram(); });
    // The host closes the program first; the script then ends by throwing, with exit code 0.
    throw ScriptHalt{0};
}
Value fnHalt(Ctx& c, BuiltinCall& call)
{
    // The exit code is clamped to 0..255; Halt without an argument gives 0.
    throw ScriptHalt{has(call, 0) ? int(std::clamp<std::int64_t>(integer(c, call, 0), 0, 255)) : 0};
}
Value fnWrite(Ctx& c, BuiltinCall& call, bool line)
{
    QString out;
    // Each argument is turned into text by its declared type, and the length limit is checked
    // after every argument.
    for (const ExprPtr& arg : call.args) {
        out += valueText(arg->eval(c), arg->type);
        checkTextLength(out, call.line);
    }
    if (line)
        out += QLatin1Char('\n');
    hostCall(call, [&] { host(c).write(out); });
    return none();
}
Value fnWriteText(Ctx& c, BuiltinCall& call)
{
    return fnWrite(c, call, false);
}
Value fnWriteLine(Ctx& c, BuiltinCall& call)
{
    return fnWrite(c, call, true);
}

// The most items SetLength gives a dynamic array.
constexpr std::int64_t kMaxArrayLength = 50'000'000;

Value fnSetLength(Ctx& c, BuiltinCall& call)
{
    const std::int64_t length = integer(c, call, 1);
    if (length < 0 || length > kMaxArrayLength)
        fail(call, QStringLiteral("SetLength(%1): the length must be from 0 to %2.")
                       .arg(length)
                       .arg(kMaxArrayLength));
    Expr& target = *call.args[0];
    Value* place = target.place(c, nullptr);
    // A string grows with spaces or is cut at the end; the memory check counts two bytes per
    // character.
    if (target.type->kind == TypeKind::String) {
        if (length > kMaxTextLength)
            fail(call,
                 QStringLiteral("The text grew longer than %1 characters.").arg(kMaxTextLength));
        requireMemory(length * 2);
        QString& s = place->mutableStr();
        s.resize(qsizetype(length), QLatin1Char(' '));
        place->strChanged();
        return none();
    }
    // A fresh array every time: a var parameter pointing into the old one stays valid.
    const ArrObj* old = place->arr();
    const std::int64_t kept = old ? std::min<std::int64_t>(length, old->items.size()) : 0;
    const std::int64_t elementBytes = freshValueBytes(target.type->element);
    // Guards the multiplication below: a per-element size too large for the new count would
    // overflow, so it counts as out of memory.
    if (elementBytes > 0 && length - kept > 0 &&
        elementBytes > std::numeric_limits<std::int64_t>::max() / (length - kept))
        throw ScriptOutOfMemory{};
    // Each slot is charged at the size of a Value, and only the newly made elements are charged at
    // their own fresh size; kept elements are copied from the old array.
    requireMemory(length * std::int64_t(sizeof(Value)) + (length - kept) * elementBytes);
    auto* fresh = new ArrObj;
    // The new array is wrapped in a Value at once, so it is owned even if building its items
    // throws.
    Value keep = Value::fromObj(fresh);
    fresh->chargeElements(length);
    fresh->items.reserve(size_t(length));
    for (std::int64_t i = 0; i < length; ++i) {
        if (old && i < std::int64_t(old->items.size()))
            fresh->items.push_back(old->items[size_t(i)]);
        else
            fresh->items.push_back(defaultValue(target.type->element));
    }
    *place = std::move(keep);
    return none();
}

} // namespace

double dateTimeToValue(const QDateTime& moment)
{
    if (!moment.isValid())
        return 0;
    // Rebuilt from the date and time alone, so the count uses the wall-clock reading. 1 January
    // 1900 at 12:00 gives 2.5.
    const QDateTime local(moment.date(), moment.time());
    const qint64 ms = dateTimeEpoch().msecsTo(local);
    return double(ms) / 86400000.0;
}

QDateTime valueToDateTime(double value)
{
    if (!std::isfinite(value))
        return dateTimeEpoch();
    const qint64 ms = qint64(std::llround(value * 86400000.0));
    // Whole days are rounded toward minus infinity so that the rest is never negative: -0.25 gives
    // day -1 and 18 hours, which is 18:00 on 29 December 1899.
    const qint64 days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    const qint64 rest = ms - days * 86400000;
    return QDateTime(dateTimeEpoch().date().addDays(days),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // 15 significant digits; an e form appears only for very large or very small values.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    // Pascal writes the exponent without a plus sign or leading zeros: 1E-7, 1.5E20.
    const int exponent = s.mid(e + 1).toInt();
    // 1e-07 becomes 1E-7 and 1.5e+20 becomes 1.5E20.
    return s.left(e) + QLatin1Char('E') + QString::number(exponent);
}

QString valueText(const Value& value, const Type* type)
{
    switch (type->kind) {
    case TypeKind::Integer:
        return QString::number(value.i);
    case TypeKind::Real:
        return realText(value.d);
    case TypeKind::Boolean:
        return value.i ? QStringLiteral("True") : QStringLiteral("False");
    case TypeKind::Char:
        return QString(QChar(char16_t(value.i)));
    case TypeKind::String:
    case TypeKind::Exception:
        return value.str();
    default:
        // Types with no text form, such as arrays, show their type's name in brackets.
        return QStringLiteral("(%1)").arg(type->name);
    }
}

Value WidthExpr::eval(Ctx& c)
{
    // Write(x:8:2): the width is clamped to 0..1000 and the decimals to 0..30, and decimals apply
    // only to reals. 3.14159 with 8 and 2 gives four spaces and 3.14.
    const std::int64_t w = std::clamp<std::int64_t>(width->evalInt(c), 0, 1000);
    QString s;
    if (decimals && value->type->kind == TypeKind::Real)
        s = fixedText(value->evalReal(c),
                      int(std::clamp<std::int64_t>(decimals->evalInt(c), 0, 30)));
    else
        s = valueText(value->eval(c), value->type);
    return Value::fromString(s.rightJustified(qsizetype(w)));
}

const std::vector<BuiltinInfo>& builtinRoutines()
{
    // Each row pairs the name a script calls with its argument and result codes and the function
    // that runs it; findBuiltin indexes these same rows.
    static const std::vector<BuiltinInfo> table = {
        {"ShowMessage", "s", '-', fnShowMessage},
        {"InputBox", "sss", 's', fnInputBox},
        {"MessageDlg", "s|ozi", 'i', fnMessageDlg},
        {"IntToStr", "i", 's', fnIntToStr},
        {"StrToInt", "s", 'i', fnStrToInt},
        {"StrToIntDef", "si", 'i', fnStrToIntDef},
        {"FloatToStr", "r", 's', fnFloatToStr},
        {"StrToFloat", "s", 'r', fnStrToFloat},
        {"FormatFloat", "sr", 's', fnFormatFloat},
        {"Format", "s|z", 's', fnFormat},
        {"Length", "L", 'i', fnLength},
        {"High", "L", 'i', fnHigh},
        {"Low", "L", 'i', fnLow},
        {"SetLength", "Di", '-', fnSetLength},
        {"Copy", "si|i", 's', fnCopy},
        {"Pos", "ss", 'i', fnPos},
        {"Delete", "Sii", '-', fnDelete},
        {"Insert", "sSi", '-', fnInsert},
        {"Trim", "s", 's', fnTrim},
        {"UpperCase", "s", 's', fnUpperCase},
        {"Evaluate", "s", 's', fnEvaluate},
        {"LowerCase", "s", 's', fnLowerCase},
        {"StringReplace", "sss|z", 's', fnStringReplace},
        {"Chr", "i", 'c', fnChr},
        {"Ord", "o", 'i', fnOrd},
        {"UpCase", "c", 'c', fnUpCase},
        {"IntToHex", "i|i", 's', fnIntToHex},
        {"BoolToStr", "b", 's', fnBoolToStr},
        {"Inc", "I|i", '-', fnInc},
        {"Dec", "I|i", '-', fnDec},
        {"Abs", "n", '=', fnAbs},
        {"Sqr", "n", '=', fnSqr},
        {"Round", "r", 'i', fnRound},
        {"Trunc", "r", 'i', fnTrunc},
        {"Sqrt", "r", 'r', fnSqrt},
        {"Sin", "r", 'r', fnSin},
        {"Cos", "r", 'r', fnCos},
        {"Exp", "r", 'r', fnExp},
        {"Ln", "r", 'r', fnLn},
        {"Power", "rr", 'r', fnPower},
        {"Odd", "i", 'b', fnOdd},
        {"Random", "|i", '?', fnRandom},
        {"Randomize", "", '-', fnRandomize},
        {"Now", "", 'r', fnNow},
        {"Date", "", 'r', fnDate},
        {"Time", "", 'r', fnTime},
        {"DateToStr", "r", 's', fnDateToStr},
        {"TimeToStr", "r", 's', fnTimeToStr},
        {"FormatDateTime", "sr", 's', fnFormatDateTime},
        {"FileExists", "s", 'b', fnFileExists},
        {"DeleteFile", "s", 'b', fnDeleteFile},
        {"SaveTextToFile", "ss", '-', fnSaveTextToFile},
        {"LoadTextFromFile", "s", 's', fnLoadTextFromFile},
        {"Beep", "", '-', fnBeep},
        {"Sleep", "i", '-', fnSleep},
        {"CloseProgram", "", '-', fnCloseProgram},
        {"Write", "*", '-', fnWriteText},
        {"WriteLn", "*", '-', fnWriteLine},
        {"Halt", "|i", '-', fnHalt},
    };
    return table;
}

const BuiltinInfo* findBuiltin(const QString& lowerName)
{
    // Built once from the static table, so the stored pointers stay valid; keys are lower case,
    // and an unknown name gives nullptr.
    static const QHash<QString, const BuiltinInfo*> byName = [] {
        QHash<QString, const BuiltinInfo*> map;
        for (const BuiltinInfo& info : builtinRoutines())
            map.insert(QString::fromLatin1(info.name).toLower(), &info);
        return map;
    }();
    return byName.value(lowerName);
}

const std::vector<NamedConstant>& namedConstants()
{
    static const std::vector<NamedConstant> table = [] {
        const Type* i = BasicTypes::integer();
        // The mrOk, mrYes, mrNo, mbYes and rf flags share the constants that MessageDlg and
        // StringReplace test for, so changing one changes both sides.
        std::vector<NamedConstant> t = {
            {"True", BasicTypes::boolean(), Value::fromBool(true)},
            {"False", BasicTypes::boolean(), Value::fromBool(false)},
            {"MaxInt", i, Value::fromInt(std::numeric_limits<std::int64_t>::max())},
            {"Pi", BasicTypes::real(), Value::fromReal(M_PI)},
            {"mrOk", i, Value::fromInt(kMrOk)},
            {"mrCancel", i, Value::fromInt(2)},
            {"mrYes", i, Value::fromInt(kMrYes)},
            {"mrNo", i, Value::fromInt(kMrNo)},
            {"mbYes", i, Value::fromInt(kMbYes)},
            {"mbNo", i, Value::fromInt(1)},
            {"mbOK", i, Value::fromInt(2)},
            {"mbCancel", i, Value::fromInt(3)},
            {"mtConfirmation", i, Value::fromInt(3)},
            {"mtInformation", i, Value::fromInt(2)},
            {"mtWarning", i, Value::fromInt(0)},
            {"mtError", i, Value::fromInt(1)},
            {"rfReplaceAll", i, Value::fromInt(kReplaceAll)},
            {"rfIgnoreCase", i, Value::fromInt(kIgnoreCase)},
        };
        return t;
    }();
    return table;
}

} // namespace kivo::script

namespace kivo {

namespace {

// Formulas run from the command line or a test: nothing to refer to.
class NoItemsEnvironment : public formula::FormulaEnvironment
{
public:
    // Item references find nothing here and give the #REF! error; program values are empty.
    formula::FormulaValue itemValue(const QString&) override
    {
        return formula::FormulaValue::error(formula::FormulaError::BadReference);
    }
    formula::FormulaValue programValue(const QString&) override { return {}; }
};

} // namespace

// The default for hosts without items: the formula runs against NoItemsEnvironment, and the
// result, or its error, is returned as text.
QString ScriptHost::evaluateFormula(const QString& formula)
{
    NoItemsEnvironment environment;
    return formula::evaluateFormula(formula, environment).toText();
}

} // namespace kivo
