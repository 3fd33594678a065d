#pragma once

#include "script/ScriptNodes.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace kivo::script {

// A TDateTime: days since 30 December 1899, the time of day as the fraction.
double dateTimeToValue(const QDateTime& moment);
QDateTime valueToDateTime(double value);

// A routine of the library. params spells its parameters, one letter each:
//   i Integer, r Real (an Integer is taken), s String (a Char is taken), b Boolean, c Char,
//   o any ordinal, n Integer or Real, a any value, z a set constructor [ ... ],
//   I a variable of an ordinal type, S a String variable, D a dynamic array or String variable,
//   L an array or a text; '|' starts the optional ones, '*' takes any number of any values.
// result: i r s b c as above, '-' for a procedure, '=' the type of the first argument,
// '?' decided by the compiler (Random).
struct BuiltinInfo
{
    const char* name;
    const char* params;
    char result;
    BuiltinFn fn;
};

const std::vector<BuiltinInfo>& builtinRoutines();
const BuiltinInfo* findBuiltin(const QString& lowerName);

// Predefined constants: mrYes, rfReplaceAll, Pi, MaxInt...
struct NamedConstant
{
    const char* name;
    const Type* type;
    Value value;
};
const std::vector<NamedConstant>& namedConstants();

// How Write and IntToStr show values.
QString valueText(const Value& value, const Type* type);
QString realText(double value);
// A number with a fixed count of decimals, rounded half away from zero on the digits as written
// (1.005 with 2 decimals is 1.01), as Pascal's Str, Format and FormatFloat show it.
QString fixedText(double value, int decimals);
struct FixedDecimal
{
    QString integer;  // at least one digit
    QString fraction; // exactly the decimals asked for
};
// tenPowerShift moves the point: the digits of magnitude / 10^tenPowerShift, without dividing.
FixedDecimal fixedDecimal(double magnitude, int decimals, int tenPowerShift = 0);

// Write's  x:width:decimals
struct WidthExpr final : Expr
{
    ExprPtr value, width, decimals;
    Value eval(Ctx& c) override;
};

} // namespace kivo::script
