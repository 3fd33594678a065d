#pragma once

// What the parser, the evaluator and the function library share; not for other folders.

#include "formula/Formula.h"

#include <QStringView>

namespace kivo::formula {

struct CallArguments;
using FunctionCode = FormulaValue (*)(const CallArguments&);

enum class NodeKind { Constant, Item, ProgramValue, Negate, Percent, Binary, Call, UnknownCall };

enum class BinaryOperator {
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Join,
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual
};

struct FormulaNode
{
    NodeKind kind = NodeKind::Constant;
    FormulaValue constant;
    QString name; // reference or function name
    BinaryOperator binary = BinaryOperator::Add;
    FunctionCode function = nullptr;
    std::vector<std::unique_ptr<FormulaNode>> children;
};

FormulaValue evaluateNode(const FormulaNode& node, FormulaEnvironment& environment);

// The arguments of a function call, evaluated when the function asks (IF evaluates one branch).
struct CallArguments
{
    const std::vector<std::unique_ptr<FormulaNode>>& nodes;
    FormulaEnvironment& environment;

    qsizetype count() const { return static_cast<qsizetype>(nodes.size()); }
    FormulaValue operator[](qsizetype index) const
    {
        return evaluateNode(*nodes[static_cast<size_t>(index)], environment);
    }
};

struct FunctionDefinition
{
    const char* name;
    int minArguments;
    int maxArguments; // -1: any number
    FunctionCode code;
    const char* arguments;
    const char* help;
    const char* example;
    const char* exampleResult;
};

// Upper-case name; nothing for an unknown function.
const FunctionDefinition* findFunction(QStringView name);
const std::vector<FunctionDefinition>& functionDefinitions();

// Conversions as the standard defines them: false and an error set when they fail.
bool numberOf(const FormulaValue& value, double& number, FormulaValue& failure);
bool textOf(const FormulaValue& value, QString& text, FormulaValue& failure);
FormulaValue powerOf(double base, double exponent);
bool booleanOf(const FormulaValue& value, bool& result, FormulaValue& failure);

} // namespace kivo::formula
