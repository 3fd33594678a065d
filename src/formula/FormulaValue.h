#pragma once

#include <QString>

#include <optional>

namespace kivo::formula {

// The error values a formula can give, named as spreadsheets show them.
enum class FormulaError {
    DivisionByZero, // #DIV/0!
    WrongType,      // #VALUE!
    UnknownName,    // #NAME?
    NotAvailable,   // #N/A
    BadNumber,      // #NUM!
    BadReference,   // #REF!
};

// "#DIV/0!" and so on.
QString errorCode(FormulaError error);
// The error in plain words for a person who never saw a spreadsheet: "Division by zero".
QString errorInPlainWords(FormulaError error);

// One value of a formula: a number (dates and times are numbers of days since 30 December
// 1899), a text, a truth value, an error, or nothing (an empty item).
class FormulaValue
{
public:
    enum class Kind { Empty, Number, Text, Boolean, Error };

    FormulaValue() = default;
    static FormulaValue number(double value);
    static FormulaValue text(QString value);
    static FormulaValue boolean(bool value);
    static FormulaValue error(FormulaError error);

    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isBoolean() const { return m_kind == Kind::Boolean; }
    bool isEmpty() const { return m_kind == Kind::Empty; }

    double numberValue() const { return m_number; }
    bool booleanValue() const { return m_number != 0; }
    const QString& textValue() const { return m_text; }
    FormulaError errorValue() const { return m_error; }

    // How the value reads as text: numbers in the general format with a point ("5.69",
    // "0.333333333333333"), truth values as TRUE and FALSE, errors by their code.
    QString toText() const;

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0;
    QString m_text;
    FormulaError m_error = FormulaError::WrongType;
};

// A number in the general format of spreadsheets: at most 15 significant digits, no trailing
// zeros, a point as decimal separator, an exponent for very large or very small numbers.
QString generalNumberText(double value);

// Rounds to the 15 significant digits a spreadsheet shows, so that 2.675 counts as 2.675 and
// not as the 2.67499999... it is stored as.
double approximate(double value);

// 10 to the given power; exact and quick for the usual numbers of digits.
double powerOfTen(int exponent);

// A text read as a number the way a spreadsheet converts text without doubt: a number with a
// point (or with the given decimal separator), a percentage, an ISO date "2024-03-01" with or
// without a time, or a time "14:30" / "14:30:15". Nothing when it is none of these.
bool textToNumber(const QString& text, double& result, QChar localeDecimal = QLatin1Char('.'));

// A value as a condition: TRUE, FALSE, a number (0 is false), the texts "TRUE" and "FALSE";
// nothing for other texts and errors.
std::optional<bool> truthOf(const FormulaValue& value);

// What an item's text gives in a formula: nothing for an empty text, a number when the text is
// a plain number (with a point or the locale's decimal separator), the text otherwise.
FormulaValue valueFromItemText(const QString& text, QChar localeDecimal);

} // namespace kivo::formula
