/*
 * Implements the functions a formula can call and the table that names them. Each implementation
 * receives a CallArguments and reads its arguments by index through the *_ARG macros. When a
 * conversion helper reports a failure, those macros return it from the enclosing function at once.
 * Results come back as FormulaValue numbers, texts, truth values or errors. Dates are serial
 * numbers handled with the FormulaDates.h helpers, and NOW and TODAY ask the environment for the
 * moment. kFunctions ties each name to its implementation and help texts, and findFunction looks
 * names up in it.
 */
#include "formula/FormulaDates.h"
#include "formula/FormulaInternal.h"

#include <QRandomGenerator>

#include <cmath>

namespace kivo::formula {

namespace {

using Value = FormulaValue;

Value fault(FormulaError error)
{
    return Value::error(error);
}

// Reads argument `index` as a number (or the default when it was left out or not given).
bool numberArgument(const CallArguments& args, qsizetype index, double& number, Value& failure,
                    std::optional<double> fallback = std::nullopt)
{
    // An argument counts as left out when its index is past the end. With a default, it also
    // counts as left out when its node is a constant holding an empty value, as in ROUND(5.6875;).
    // A left-out argument without a default gives WrongType. Anything else goes through numberOf,
    // whose failure is passed on.
    if (index >= args.count() ||
        (fallback && args.nodes[size_t(index)]->kind == NodeKind::Constant &&
         args.nodes[size_t(index)]->constant.isEmpty())) {
        if (!fallback) {
            failure = fault(FormulaError::WrongType);
            return false;
        }
        number = *fallback;
        return true;
    }
    return numberOf(args[index], number, failure);
}

bool textArgument(const CallArguments& args, qsizetype index, QString& text, Value& failure)
{
    return textOf(args[index], text, failure);
}

// Whole numbers as the functions take them: cut toward zero.
int wholeOf(double number)
{
    // The value is clamped to plus or minus 1e9 so the int cast stays in range: 2.9 gives 2, -2.9
    // gives -2, 5e12 gives 1000000000.
    const double cut = std::trunc(approximate(number));
    return cut > 1e9 ? 1000000000 : (cut < -1e9 ? -1000000000 : static_cast<int>(cut));
}

// Each macro declares its variable in the calling function and returns from that function on
// failure. They all need a local Value named failure declared before them.
#define NUMBER_ARG(i, var)                                                                         \
    double var = 0;                                                                                \
    if (!numberArgument(args, i, var, failure))                                                    \
        return failure;
#define NUMBER_ARG_OR(i, var, fallback)                                                            \
    double var = 0;                                                                                \
    if (!numberArgument(args, i, var, failure, fallback))                                          \
        return failure;
#define TEXT_ARG(i, var)                                                                           \
    QString var;                                                                                   \
    if (!textArgument(args, i, var, failure))                                                      \
        return failure;
#define BOOLEAN_ARG(i, var)                                                                        \
    bool var = false;                                                                              \
    if (!booleanOf(args[i], var, failure))                                                         \
        return failure;
// A date argument: a number, or a text that reads as a date.
#define DATE_ARG(i, var)                                                                           \
    double var = 0;                                                                                \
    if (!numberOf(args[i], var, failure))                                                          \
        return failure;
// The numbers among all arguments (see collectNumbers).
#define NUMBERS_ARG(var)                                                                           \
    std::vector<double> var;                                                                       \
    if (!collectNumbers(args, var, failure))                                                       \
        return failure;

// --- logic ---------------------------------------------------------------------------------

Value fnIf(const CallArguments& args)
{
    // With only a condition, IF gives TRUE or FALSE itself: IF(x > 1; "big") gives FALSE when x is
    // 1.
    Value failure;
    BOOLEAN_ARG(0, condition)
    if (condition)
        return args.count() > 1 ? args[1] : Value::boolean(true);
    return args.count() > 2 ? args[2] : Value::boolean(false);
}

Value fnIfError(const CallArguments& args)
{
    const Value value = args[0];
    return value.isError() ? args[1] : value;
}

Value combineTruth(const CallArguments& args, bool isAnd)
{
    // Starts from TRUE for AND and FALSE for OR. The first error met is returned unchanged, empty
    // values are skipped, a text gives WrongType, and any non-zero number is true. If nothing is
    // left after skipping empties, the result is WrongType rather than a truth value.
    bool result = isAnd;
    bool any = false;
    for (qsizetype i = 0; i < args.count(); ++i) {
        const Value value = args[i];
        if (value.isError())
            return value;
        if (value.isEmpty())
            continue;
        if (value.isText())
            return fault(FormulaError::WrongType);
        any = true;
        const bool truth = value.numberValue() != 0;
        result = isAnd ? (result && truth) : (result || truth);
    }
    if (!any)
        return fault(FormulaError::WrongType);
    return Value::boolean(result);
}

Value fnAnd(const CallArguments& args)
{
    return combineTruth(args, true);
}

Value fnOr(const CallArguments& args)
{
    return combineTruth(args, false);
}

Value fnNot(const CallArguments& args)
{
    Value failure;
    BOOLEAN_ARG(0, truth)
    return Value::boolean(!truth);
}

Value fnTrue(const CallArguments&)
{
    return Value::boolean(true);
}

Value fnFalse(const CallArguments&)
{
    return Value::boolean(false);
}

Value fnIsError(const CallArguments& args)
{
    return Value::boolean(args[0].isError());
}

Value fnIsNumber(const CallArguments& args)
{
    return Value::boolean(args[0].isNumber());
}

Value fnIsText(const CallArguments& args)
{
    return Value::boolean(args[0].isText());
}

Value fnIsBlank(const CallArguments& args)
{
    return Value::boolean(args[0].isEmpty());
}

Value fnNa(const CallArguments&)
{
    return fault(FormulaError::NotAvailable);
}

// --- numbers -------------------------------------------------------------------------------

enum class Rounding { Nearest, Up, Down };

double roundTo(double number, int digits, Rounding mode)
{
    // Scales so the digit to keep becomes the units digit, rounds there, and scales back. Nearest
    // rounds halves away from zero: 568.75 gives 569, so ROUND(5.6875; 2) is 5.69. Up rounds away
    // from zero (-561.1 gives -562), and Down cuts toward zero.
    const double factor = powerOfTen(digits);
    const double scaled = approximate(approximate(number) * factor);
    double rounded = 0;
    switch (mode) {
    case Rounding::Nearest:
        rounded = std::round(scaled);
        break;
    case Rounding::Up:
        rounded = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
        break;
    case Rounding::Down:
        rounded = std::trunc(scaled);
        break;
    }
    return approximate(rounded / factor);
}

Value roundFunction(const CallArguments& args, Rounding mode)
{
    Value failure;
    NUMBER_ARG(0, number)
    NUMBER_ARG_OR(1, digits, 0.0)
    return Value::number(roundTo(number, wholeOf(digits), mode));
}

Value fnRound(const CallArguments& args)
{
    return roundFunction(args, Rounding::Nearest);
}

Value fnRoundUp(const CallArguments& args)
{
    return roundFunction(args, Rounding::Up);
}

Value fnRoundDown(const CallArguments& args)
{
    return roundFunction(args, Rounding::Down);
}

Value fnInt(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, number)
    return Value::number(std::floor(approximate(number)));
}

Value fnAbs(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, number)
    return Value::number(std::fabs(number));
}

Value fnMod(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, number)
    NUMBER_ARG(1, divisor)
    if (divisor == 0)
        return fault(FormulaError::DivisionByZero);
    // Floored division gives the remainder the sign of the divisor. MOD(-10; 3) is -10 - 3 *
    // floor(-3.33) = 2, and MOD(10; -3) is 10 - (-3) * (-4) = -2.
    return Value::number(approximate(number - divisor * std::floor(approximate(number / divisor))));
}

// The numbers among the arguments, for SUM, AVERAGE, MIN and MAX.
bool collectNumbers(const CallArguments& args, std::vector<double>& numbers, Value& failure)
{
    // The first failure stops collection. SUM("a"; 1) fails, while SUM over an item holding "a"
    // and the number 1 gives 1.
    for (qsizetype i = 0; i < args.count(); ++i) {
        const Value value = args[i];
        if (value.isEmpty())
            continue;
        // Like a text in a cell a range holds, an item's text is left out; a text written in
        // the formula is an error.
        const NodeKind kind = args.nodes[size_t(i)]->kind;
        if (value.isText() && (kind == NodeKind::Item || kind == NodeKind::ProgramValue))
            continue;
        if (value.isText()) {
            failure = fault(FormulaError::WrongType);
            return false;
        }
        double number = 0;
        if (!numberOf(value, number, failure))
            return false;
        numbers.push_back(number);
    }
    return true;
}

Value fnSum(const CallArguments& args)
{
    Value failure;
    NUMBERS_ARG(numbers)
    double sum = 0;
    for (double number : numbers)
        sum += number;
    return Value::number(sum);
}

Value fnAverage(const CallArguments& args)
{
    Value failure;
    // With nothing to count, for example only empty items, AVERAGE gives DivisionByZero.
    NUMBERS_ARG(numbers)
    if (numbers.empty())
        return fault(FormulaError::DivisionByZero);
    double sum = 0;
    for (double number : numbers)
        sum += number;
    return Value::number(sum / static_cast<double>(numbers.size()));
}

Value extreme(const CallArguments& args, bool largest)
{
    Value failure;
    // MIN and MAX of no numbers give 0 rather than an error.
    NUMBERS_ARG(numbers)
    if (numbers.empty())
        return Value::number(0);
    double result = numbers.front();
    for (double number : numbers)
        result = largest ? std::max(result, number) : std::min(result, number);
    return Value::number(result);
}

Value fnMin(const CallArguments& args)
{
    return extreme(args, false);
}

Value fnMax(const CallArguments& args)
{
    return extreme(args, true);
}

Value fnPower(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, base)
    NUMBER_ARG(1, exponent)
    return powerOf(base, exponent);
}

Value fnSqrt(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, number)
    if (number < 0)
        return fault(FormulaError::BadNumber);
    return Value::number(std::sqrt(number));
}

Value fnPi(const CallArguments&)
{
    return Value::number(M_PI);
}

Value fnRand(const CallArguments&)
{
    return Value::number(QRandomGenerator::global()->generateDouble());
}

Value fnRandBetween(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, low)
    NUMBER_ARG(1, high)
    const double bottom = std::ceil(approximate(low));
    const double top = std::floor(approximate(high));
    if (bottom > top)
        return fault(FormulaError::BadNumber);
    // The bounds become whole numbers first, low rounded up and high rounded down. So
    // RANDBETWEEN(1.2; 3.7) gives span 2, and floor of a draw in [0, 1) times 2 adds 0 or 1 to 2.
    // Bounds that cross after rounding, such as 2.5 and 2.7, give BadNumber.
    const double span = top - bottom + 1;
    return Value::number(bottom + std::floor(QRandomGenerator::global()->generateDouble() * span));
}

// --- texts ---------------------------------------------------------------------------------

Value fnLen(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    return Value::number(static_cast<double>(text.size()));
}

Value sideOf(const CallArguments& args, bool left)
{
    Value failure;
    TEXT_ARG(0, text)
    NUMBER_ARG_OR(1, count, 1.0)
    const int length = wholeOf(count);
    // The count defaults to 1, also when left blank, so LEFT("Kivo") is K. A count past the end
    // gives the whole text, and a negative count gives BadNumber.
    if (length < 0)
        return fault(FormulaError::BadNumber);
    return Value::text(left ? text.left(length) : text.right(length));
}

Value fnLeft(const CallArguments& args)
{
    return sideOf(args, true);
}

Value fnRight(const CallArguments& args)
{
    return sideOf(args, false);
}

Value fnMid(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    NUMBER_ARG(1, startNumber)
    NUMBER_ARG(2, countNumber)
    const int start = wholeOf(startNumber);
    const int count = wholeOf(countNumber);
    if (start < 1 || count < 0)
        return fault(FormulaError::BadNumber);
    // Start is 1-based: MID("Builder"; 2; 3) reads from index 1 and gives uil. A start past the
    // end gives an empty text.
    return Value::text(text.mid(start - 1, count));
}

Value fnUpper(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    return Value::text(text.toUpper());
}

Value fnLower(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    return Value::text(text.toLower());
}

Value fnProper(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    bool wordStart = true;
    // Any non-letter, digits included, starts a new word, and later letters are lowered. "o'neil"
    // gives O'Neil, and "2nd" gives 2Nd.
    for (QChar& c : text) {
        if (c.isLetter()) {
            c = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return Value::text(text);
}

Value fnTrim(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    QString result;
    // Only the space character counts. A pending space is written only before a following
    // non-space, and only once something has been written. So leading and trailing spaces vanish,
    // inner runs shrink to one, and tabs stay.
    bool spacePending = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ')) {
            spacePending = !result.isEmpty();
            continue;
        }
        if (spacePending)
            result.append(QLatin1Char(' '));
        spacePending = false;
        result.append(c);
    }
    return Value::text(result);
}

Value fnSubstitute(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    TEXT_ARG(1, search)
    TEXT_ARG(2, replacement)
    if (search.isEmpty())
        return Value::text(text);
    if (args.count() < 4)
        return Value::text(text.replace(search, replacement));
    NUMBER_ARG(3, whichNumber)
    const int which = wholeOf(whichNumber);
    if (which < 1)
        return fault(FormulaError::WrongType);
    // After each earlier match the search moves past it, so matches never overlap.
    // SUBSTITUTE("aaaa"; "aa"; "x"; 2) finds 0, moves to 1, searches from 2, finds 2 and gives
    // aax. If there are fewer occurrences than asked, the text comes back unchanged.
    qsizetype position = -1;
    for (int found = 0; found < which; ++found) {
        position = text.indexOf(search, position + 1);
        if (position < 0)
            return Value::text(text);
        if (found + 1 < which)
            position += search.size() - 1;
    }
    return Value::text(text.replace(position, search.size(), replacement));
}

Value findIn(const CallArguments& args, Qt::CaseSensitivity sensitivity)
{
    Value failure;
    TEXT_ARG(0, search)
    TEXT_ARG(1, text)
    NUMBER_ARG_OR(2, startNumber, 1.0)
    const int start = wholeOf(startNumber);
    // Start is 1-based and must lie within the text. An empty search, a start outside the text, or
    // no match all give WrongType. The result is 1-based: FIND("v"; "Kivo") finds index 2 and
    // gives 3.
    if (search.isEmpty() || start < 1 || start > text.size())
        return fault(FormulaError::WrongType);
    const qsizetype found = text.indexOf(search, start - 1, sensitivity);
    if (found < 0)
        return fault(FormulaError::WrongType);
    return Value::number(static_cast<double>(found + 1));
}

Value fnFind(const CallArguments& args)
{
    return findIn(args, Qt::CaseSensitive);
}

Value fnSearch(const CallArguments& args)
{
    return findIn(args, Qt::CaseInsensitive);
}

Value fnRept(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, text)
    NUMBER_ARG(1, countNumber)
    const int count = wholeOf(countNumber);
    if (count < 0)
        return fault(FormulaError::BadNumber);
    // A text of a million characters is more than any item shows.
    if (static_cast<double>(text.size()) * count > 1e6)
        return fault(FormulaError::WrongType);
    return Value::text(text.repeated(count));
}

Value fnConcat(const CallArguments& args)
{
    Value failure;
    QString result;
    // Parts are joined in order, and the first part textOf rejects ends the join with its failure.
    for (qsizetype i = 0; i < args.count(); ++i) {
        TEXT_ARG(i, part)
        result += part;
    }
    return Value::text(result);
}

Value fnExact(const CallArguments& args)
{
    Value failure;
    TEXT_ARG(0, a)
    TEXT_ARG(1, b)
    return Value::boolean(a == b);
}

Value fnText(const CallArguments& args)
{
    Value failure;
    const Value value = args[0];
    // The format is read before the value is checked, so a format that fails wins over an error
    // value. A text that reads as a number is formatted like that number: TEXT("12.5"; "0.0")
    // gives 12.5. Any other text comes back unchanged.
    TEXT_ARG(1, format)
    if (value.isError())
        return value;
    double number = 0;
    if (value.isText() && !textToNumber(value.textValue(), number))
        return value; // a text that is no number stays as it is
    if (!numberOf(value, number, failure))
        return failure;
    return Value::text(formatNumber(number, format));
}

Value fnValue(const CallArguments& args)
{
    const Value value = args[0];
    if (value.isError())
        return value;
    Value failure;
    double number = 0;
    // Only a text that reads as a number, or a number itself, passes; anything else gives
    // BadNumber.
    if (value.isText() && textToNumber(value.textValue(), number))
        return Value::number(number);
    if (value.isNumber())
        return value;
    return fault(FormulaError::BadNumber);
}

Value fnFixed(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, number)
    NUMBER_ARG_OR(1, decimalsNumber, 2.0)
    bool noThousands = false;
    if (args.count() > 2 && !booleanOf(args[2], noThousands, failure))
        return failure;
    const int decimals = wholeOf(decimalsNumber);
    // Rounds first, then formats with #,##0, or with 0 when separators are turned off, followed by
    // one 0 per decimal. FIXED(1234.567; 1) rounds to 1234.6, formats with #,##0.0, and gives
    // 1,234.6. Decimals default to 2.
    const double rounded = roundTo(number, decimals, Rounding::Nearest);
    QString format = noThousands ? QStringLiteral("0") : QStringLiteral("#,##0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return Value::text(formatNumber(rounded, format));
}

// --- dates and times -----------------------------------------------------------------------

Value fnNow(const CallArguments& args)
{
    return Value::number(serialFromDateTime(args.environment.now()));
}

Value fnToday(const CallArguments& args)
{
    // Only the date of the environment's moment is used, so the serial is a whole number.
    return Value::number(serialFromDate(args.environment.now().date()));
}

// A year, month and day that may run over (month 13 is next January, day 0 the last of the
// month before), as spreadsheets allow.
bool dateFromParts(double yearNumber, double monthNumber, double dayNumber, double& serial)
{
    // Years from 0 to 1899 count from 1900, so 24 is 1924 and 124 is 2024. Months are counted from
    // year zero and split again, so DATE(2024; 13; 1) is January 2025 and month 0 is December
    // 2023. The day is added to the first of that month, so day 0 is the last day of the month
    // before and DATE(2024; 2; 31) runs into March. Negative years and years past 9999 fail.
    int year = wholeOf(yearNumber);
    if (year >= 0 && year < 1900)
        year += 1900;
    const int month = wholeOf(monthNumber);
    const int day = wholeOf(dayNumber);
    const int monthsFromZero = year * 12 + (month - 1);
    const int fullYear = static_cast<int>(std::floor(monthsFromZero / 12.0));
    const int monthInYear = monthsFromZero - fullYear * 12 + 1;
    if (year < 0 || fullYear > 9999)
        return false;
    const QDate first(fullYear, monthInYear, 1);
    if (!first.isValid())
        return false;
    serial = serialFromDate(first) + (day - 1);
    return true;
}

Value fnDate(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, year)
    NUMBER_ARG(1, month)
    NUMBER_ARG(2, day)
    double serial = 0;
    if (!dateFromParts(year, month, day, serial))
        return fault(FormulaError::BadNumber);
    return Value::number(serial);
}

Value fnTime(const CallArguments& args)
{
    Value failure;
    NUMBER_ARG(0, hours)
    NUMBER_ARG(1, minutes)
    NUMBER_ARG(2, seconds)
    const double total = wholeOf(hours) * 3600.0 + wholeOf(minutes) * 60.0 + wholeOf(seconds);
    // Each part is cut to a whole number first. A negative total gives BadNumber, and a total over
    // a day wraps: TIME(14; 30; 0) is 52200 / 86400, and TIME(25; 0; 0) equals 1:00.
    if (total < 0)
        return fault(FormulaError::BadNumber);
    return Value::number(std::fmod(total, 86400.0) / 86400.0);
}

enum class DatePart { Year, Month, Day };

Value datePart(const CallArguments& args, DatePart part)
{
    Value failure;
    DATE_ARG(0, serial)
    const QDate date = dateFromSerial(approximate(serial) + 0.5 / 86400.0);
    switch (part) {
    case DatePart::Year:
        return Value::number(date.year());
    case DatePart::Month:
        return Value::number(date.month());
    case DatePart::Day:
        return Value::number(date.day());
    }
    return fault(FormulaError::WrongType);
}

Value fnYear(const CallArguments& args)
{
    return datePart(args, DatePart::Year);
}

Value fnMonth(const CallArguments& args)
{
    return datePart(args, DatePart::Month);
}

Value fnDay(const CallArguments& args)
{
    return datePart(args, DatePart::Day);
}

Value timePart(const CallArguments& args, int divisor, int modulo)
{
    Value failure;
    DATE_ARG(0, serial)
    const int seconds = secondsOfDay(approximate(serial));
    return Value::number((seconds / divisor) % modulo);
}

Value fnHour(const CallArguments& args)
{
    return timePart(args, 3600, 24);
}

Value fnMinute(const CallArguments& args)
{
    return timePart(args, 60, 60);
}

Value fnSecond(const CallArguments& args)
{
    return timePart(args, 1, 60);
}

Value fnWeekday(const CallArguments& args)
{
    Value failure;
    DATE_ARG(0, serial)
    NUMBER_ARG_OR(1, typeNumber, 1.0)
    const int dayOfWeek = dateFromSerial(serial).dayOfWeek(); // Monday 1 .. Sunday 7
    // Type 1 turns Sunday's 7 into 1 and moves each other day up by one, so Thursday's 4 gives 5.
    // Any type other than 1, 2 or 3 gives BadNumber.
    switch (wholeOf(typeNumber)) {
    case 1:
        return Value::number(dayOfWeek % 7 + 1); // Sunday 1 .. Saturday 7
    case 2:
        return Value::number(dayOfWeek); // Monday 1 .. Sunday 7
    case 3:
        return Value::number(dayOfWeek - 1); // Monday 0 .. Sunday 6
    default:
        return fault(FormulaError::BadNumber);
    }
}

Value fnEdate(const CallArguments& args)
{
    Value failure;
    DATE_ARG(0, serial)
    NUMBER_ARG(1, months)
    const QDate date = dateFromSerial(serial).addMonths(wholeOf(months));
    if (!date.isValid())
        return fault(FormulaError::BadNumber);
    return Value::number(serialFromDate(date));
}

// Whole months from one date to a later one.
int monthsBetween(const QDate& from, const QDate& to)
{
    // A month counts only once its day of the month is reached. 1 May 2000 to 30 April 2024 is 24
    // * 12 - 1 = 287 months, and 31 January to 28 February is 0.
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    return months;
}

Value fnDatedif(const CallArguments& args)
{
    Value failure;
    DATE_ARG(0, startSerial)
    DATE_ARG(1, endSerial)
    TEXT_ARG(2, unit)
    const QDate start = dateFromSerial(startSerial);
    const QDate end = dateFromSerial(endSerial);
    if (start > end)
        return fault(FormulaError::BadNumber);
    // The unit is compared with case ignored. y gives whole years (287 months give 23), ym the
    // months left over after those years, and d plain days. An end before the start or an unknown
    // unit gives BadNumber.
    const QString kind = unit.toLower();
    if (kind == QLatin1String("d"))
        return Value::number(static_cast<double>(start.daysTo(end)));
    if (kind == QLatin1String("m"))
        return Value::number(monthsBetween(start, end));
    if (kind == QLatin1String("y"))
        return Value::number(monthsBetween(start, end) / 12);
    if (kind == QLatin1String("ym"))
        return Value::number(monthsBetween(start, end) % 12);
    if (kind == QLatin1String("md")) {
        // Days after the last whole month. 15 January 2024 to 10 March 2024 is one whole month, so
        // the anchor is 15 February and the result is 24 days.
        const QDate anchor = start.addMonths(monthsBetween(start, end));
        return Value::number(static_cast<double>(anchor.daysTo(end)));
    }
    if (kind == QLatin1String("yd")) {
        // Days after the last whole year, counted from the start moved on by those years.
        QDate anchor = start.addYears(monthsBetween(start, end) / 12);
        return Value::number(static_cast<double>(anchor.daysTo(end)));
    }
    return fault(FormulaError::BadNumber);
}

// Each entry holds the name and the fewest and most arguments, with -1 meaning no upper limit.
// IF's 1 and 3 match fnIf, which reads args[1] and args[2] only when the count allows. Then come
// the implementation, the argument list, one help line, an example and its result. The result is
// left empty where it depends on time, chance or items. CONCAT and CONCATENATE share fnConcat.
const std::vector<FunctionDefinition> kFunctions = {
    // logic
    {"IF", 1, 3, fnIf, "condition; value if true; value if false",
     "One of two values, depending on whether the condition is true.",
     "IF([[MainWindow.Age]] >= 18; \"adult\"; \"child\")", ""},
    {"IFERROR", 2, 2, fnIfError, "value; value if error",
     "The value, or the second value when the first is an error.", "IFERROR(1/0; 0)", "0"},
    {"AND", 1, -1, fnAnd, "condition; ...", "TRUE when all conditions are true.",
     "AND(1 < 2; 3 < 4)", "TRUE"},
    {"OR", 1, -1, fnOr, "condition; ...", "TRUE when at least one condition is true.",
     "OR(1 > 2; 3 < 4)", "TRUE"},
    {"NOT", 1, 1, fnNot, "condition", "TRUE when the condition is false.", "NOT(1 > 2)", "TRUE"},
    {"TRUE", 0, 0, fnTrue, "", "The truth value TRUE.", "TRUE()", "TRUE"},
    {"FALSE", 0, 0, fnFalse, "", "The truth value FALSE.", "FALSE()", "FALSE"},
    {"ISERROR", 1, 1, fnIsError, "value", "TRUE when the value is an error.", "ISERROR(1/0)",
     "TRUE"},
    {"ISNUMBER", 1, 1, fnIsNumber, "value", "TRUE when the value is a number.", "ISNUMBER(5)",
     "TRUE"},
    {"ISTEXT", 1, 1, fnIsText, "value", "TRUE when the value is a text.", "ISTEXT(\"a\")", "TRUE"},
    {"ISBLANK", 1, 1, fnIsBlank, "value", "TRUE when the value is empty (an empty item).",
     "ISBLANK([[MainWindow.Name]])", ""},
    {"NA", 0, 0, fnNa, "", "The error #N/A (a value that is not available).", "NA()", "#N/A"},
    // numbers
    {"ROUND", 1, 2, fnRound, "number; digits",
     "The number rounded to the given digits after the point (halves away from zero).",
     "ROUND(5.6875; 2)", "5.69"},
    {"ROUNDUP", 1, 2, fnRoundUp, "number; digits", "The number rounded away from zero.",
     "ROUNDUP(5.611; 2)", "5.62"},
    {"ROUNDDOWN", 1, 2, fnRoundDown, "number; digits", "The number rounded toward zero.",
     "ROUNDDOWN(5.689; 2)", "5.68"},
    {"INT", 1, 1, fnInt, "number", "The number rounded down to a whole number.", "INT(-2.5)", "-3"},
    {"ABS", 1, 1, fnAbs, "number", "The number without its sign.", "ABS(-4)", "4"},
    {"MOD", 2, 2, fnMod, "number; divisor",
     "The remainder of a division; it has the sign of the divisor.", "MOD(10; 3)", "1"},
    {"MIN", 1, -1, fnMin, "number; ...", "The smallest of the numbers.", "MIN(4; 2; 8)", "2"},
    {"MAX", 1, -1, fnMax, "number; ...", "The largest of the numbers.", "MAX(4; 2; 8)", "8"},
    {"SUM", 1, -1, fnSum, "number; ...", "The sum of the numbers.", "SUM(1; 2; 3)", "6"},
    {"AVERAGE", 1, -1, fnAverage, "number; ...", "The average of the numbers.", "AVERAGE(1; 2; 6)",
     "3"},
    {"POWER", 2, 2, fnPower, "base; exponent", "The base raised to the exponent.", "POWER(2; 10)",
     "1024"},
    {"SQRT", 1, 1, fnSqrt, "number", "The square root.", "SQRT(16)", "4"},
    {"PI", 0, 0, fnPi, "", "The number pi.", "ROUND(PI(); 4)", "3.1416"},
    {"RAND", 0, 0, fnRand, "", "A random number from 0 up to (not including) 1.", "RAND()", ""},
    {"RANDBETWEEN", 2, 2, fnRandBetween, "lowest; highest",
     "A random whole number from lowest to highest.", "RANDBETWEEN(1; 6)", ""},
    // texts
    {"LEN", 1, 1, fnLen, "text", "The number of characters.", "LEN(\"Kivo\")", "4"},
    {"LEFT", 1, 2, fnLeft, "text; count", "The first characters of a text.", "LEFT(\"Kivo\"; 2)",
     "Ki"},
    {"RIGHT", 1, 2, fnRight, "text; count", "The last characters of a text.", "RIGHT(\"Kivo\"; 2)",
     "vo"},
    {"MID", 3, 3, fnMid, "text; start; count", "Characters from the middle of a text.",
     "MID(\"Builder\"; 2; 3)", "uil"},
    {"UPPER", 1, 1, fnUpper, "text", "The text in capital letters.", "UPPER(\"abc\")", "ABC"},
    {"LOWER", 1, 1, fnLower, "text", "The text in small letters.", "LOWER(\"ABC\")", "abc"},
    {"PROPER", 1, 1, fnProper, "text", "Each word starting with a capital letter.",
     "PROPER(\"anna smith\")", "Anna Smith"},
    {"TRIM", 1, 1, fnTrim, "text", "The text without extra spaces.", "TRIM(\"  a   b \")", "a b"},
    {"SUBSTITUTE", 3, 4, fnSubstitute, "text; old; new; which",
     "The text with the old part replaced by the new (only the given occurrence if set).",
     "SUBSTITUTE(\"a-b-c\"; \"-\"; \"+\")", "a+b+c"},
    {"FIND", 2, 3, fnFind, "search; text; start",
     "Where the search text starts in the text (case matters); #VALUE! when not found.",
     "FIND(\"v\"; \"Kivo\")", "3"},
    {"SEARCH", 2, 3, fnSearch, "search; text; start",
     "Where the search text starts in the text, case ignored; #VALUE! when not found.",
     "SEARCH(\"V\"; \"Kivo\")", "3"},
    {"REPT", 2, 2, fnRept, "text; count", "The text repeated.", "REPT(\"ab\"; 3)", "ababab"},
    {"CONCAT", 1, -1, fnConcat, "text; ...", "The texts joined together.",
     "CONCAT(\"a\"; \"b\"; 1)", "ab1"},
    {"CONCATENATE", 1, -1, fnConcat, "text; ...", "The texts joined together.",
     "CONCATENATE(\"a\"; \"b\")", "ab"},
    {"EXACT", 2, 2, fnExact, "text; text", "TRUE when both texts are the same, case included.",
     "EXACT(\"a\"; \"A\")", "FALSE"},
    {"TEXT", 2, 2, fnText, "value; format",
     "A number or date as text in a format such as \"0.00\", \"#,##0\", \"hh:mm:ss\", "
     "\"dd.mm.yyyy\".",
     "TEXT(1234.5; \"#,##0.00\")", "1,234.50"},
    {"VALUE", 1, 1, fnValue, "text", "The number a text holds.", "VALUE(\"12.5\") * 2", "25"},
    {"FIXED", 1, 3, fnFixed, "number; decimals; no thousands separators",
     "The number rounded, as text with thousands separators.", "FIXED(1234.567; 1)", "1,234.6"},
    // dates and times
    {"NOW", 0, 0, fnNow, "", "The current date and time.", "TEXT(NOW(); \"hh:mm:ss\")", ""},
    {"TODAY", 0, 0, fnToday, "", "The current date.", "TEXT(TODAY(); \"dd.mm.yyyy\")", ""},
    {"DATE", 3, 3, fnDate, "year; month; day", "A date from its year, month and day.",
     "TEXT(DATE(2024; 2; 29); \"dd.mm.yyyy\")", "29.02.2024"},
    {"TIME", 3, 3, fnTime, "hours; minutes; seconds", "A time of day.",
     "TEXT(TIME(14; 30; 0); \"hh:mm\")", "14:30"},
    {"YEAR", 1, 1, fnYear, "date", "The year of a date.", "YEAR(DATE(2024; 2; 29))", "2024"},
    {"MONTH", 1, 1, fnMonth, "date", "The month of a date (1 to 12).", "MONTH(DATE(2024; 2; 29))",
     "2"},
    {"DAY", 1, 1, fnDay, "date", "The day of the month.", "DAY(DATE(2024; 2; 29))", "29"},
    {"HOUR", 1, 1, fnHour, "time", "The hour of a time (0 to 23).", "HOUR(TIME(14; 30; 0))", "14"},
    {"MINUTE", 1, 1, fnMinute, "time", "The minute of a time.", "MINUTE(TIME(14; 30; 0))", "30"},
    {"SECOND", 1, 1, fnSecond, "time", "The second of a time.", "SECOND(TIME(14; 30; 15))", "15"},
    {"WEEKDAY", 1, 2, fnWeekday, "date; type",
     "The day of the week: 1 Sunday to 7 Saturday (type 2: 1 Monday to 7 Sunday).",
     "WEEKDAY(DATE(2024; 2; 29))", "5"},
    {"DATEDIF", 3, 3, fnDatedif, "start; end; unit",
     "The time between two dates in \"d\" days, \"m\" months or \"y\" years.",
     "DATEDIF(DATE(2000; 5; 1); DATE(2024; 4; 30); \"y\")", "23"},
    {"EDATE", 2, 2, fnEdate, "date; months", "The date some months later (or earlier).",
     "TEXT(EDATE(DATE(2024; 1; 31); 1); \"dd.mm.yyyy\")", "29.02.2024"},
};

} // namespace

const std::vector<FunctionDefinition>& functionDefinitions()
{
    return kFunctions;
}

const FunctionDefinition* findFunction(QStringView name)
{
    // A linear scan with case ignored, so "if" finds IF. The first matching entry wins, and
    // nullptr means no such function. The pointer points into kFunctions, which lives as long as
    // the program.
    for (const FunctionDefinition& function : kFunctions) {
        if (name.compare(QLatin1String(function.name), Qt::CaseInsensitive) == 0)
            return &function;
    }
    return nullptr;
}

} // namespace kivo::formula
