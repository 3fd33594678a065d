#pragma once

#include "formula/FormulaValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kivo::formula {

// Where a formula gets what it refers to. The engine answers from the running program's items
// and program values, the builder's preview from the designer's items.
class FormulaEnvironment
{
public:
    virtual ~FormulaEnvironment() = default;
    // "[[Window.Item]]": the text inside the brackets. #REF! for an item that does not exist.
    virtual FormulaValue itemValue(const QString& reference) = 0;
    // "[[=Name]]": the name after the equals sign. Nothing (an empty value) for a program value
    // that was never set.
    virtual FormulaValue programValue(const QString& name) = 0;
    // The moment NOW() and TODAY() give; read once per evaluation of a formula.
    virtual QDateTime now() { return QDateTime::currentDateTime(); }
};

struct FormulaNode;

// A parsed formula. Parsing is done once per text (see parseFormula); evaluating walks the tree.
class Formula
{
public:
    ~Formula();

    bool isValid() const { return m_problem.isEmpty(); }
    // Why the text is not a formula, in plain words ("A closing bracket is missing."); empty for
    // a valid formula.
    const QString& problem() const { return m_problem; }
    // The references the formula uses: item references "Window.Item" and program values "=Name".
    const QStringList& references() const { return m_references; }

    // A formula that does not parse gives #NAME? (what a spreadsheet shows for it).
    FormulaValue evaluate(FormulaEnvironment& environment) const;

private:
    friend class FormulaParser;
    friend std::shared_ptr<const Formula> parseFormula(const QString& text);
    Formula() = default;

    std::unique_ptr<FormulaNode> m_root;
    QString m_problem;
    QStringList m_references;
};

// The parsed form of a formula text; the same text parses once per process. A leading "=" is
// optional. Arguments are separated by ";" or ",".
std::shared_ptr<const Formula> parseFormula(const QString& text);

// Parses and evaluates in one go.
FormulaValue evaluateFormula(const QString& text, FormulaEnvironment& environment);

// A function the formulas know, for the builder's list and the help.
struct FormulaFunctionHelp
{
    QString name;
    QString arguments; // "number; digits"
    QString help;      // one line
    QString example;   // "ROUND(5.6875; 2)"
    QString exampleResult;
};
const std::vector<FormulaFunctionHelp>& formulaFunctions();

// Formats a value the way the TEXT function does: "0.00", "#,##0", "hh:mm:ss", "dd.mm.yyyy".
QString formatNumber(double value, const QString& format);

} // namespace kivo::formula
