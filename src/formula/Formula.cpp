/*
 * Parses and evaluates spreadsheet-style formulas. FormulaParser is a recursive-descent parser
 * that builds a FormulaNode tree into a Formula and lists the references it meets, and
 * parseFormula caches each parsed Formula by its text behind a mutex. evaluateNode walks the tree
 * and asks a FormulaEnvironment for item values, program values and the clock; Formula::evaluate
 * wraps that environment so the clock is read once per evaluation. The conversion helpers turn
 * values into numbers, texts or truth values and hand an error operand back as the failure, so the
 * operators here give the first error they meet as their result.
 */
#include "formula/Formula.h"

#include "formula/FormulaInternal.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace kivo::formula {

// --- conversions ---------------------------------------------------------------------------

namespace {

// A conversion that fails: why goes on as the formula's result.
bool conversionFails(FormulaValue& failure, const FormulaValue& why)
{
    // Always returns false, so a caller can fail and set the failure in one return statement.
    failure = why;
    return false;
}

} // namespace

bool numberOf(const FormulaValue& value, double& number, FormulaValue& failure)
{
    // Booleans and numbers both give numberValue(); an empty value counts as 0, a text must read
    // as a number through textToNumber, and an error passes itself on.
    switch (value.kind()) {
    case FormulaValue::Kind::Number:
    case FormulaValue::Kind::Boolean:
        number = value.numberValue();
        return true;
    case FormulaValue::Kind::Empty:
        number = 0;
        return true;
    case FormulaValue::Kind::Text:
        if (textToNumber(value.textValue(), number))
            return true;
        // A text that is no number, such as "abc", gives a wrong-type error instead of 0.
        return conversionFails(failure, FormulaValue::error(FormulaError::WrongType));
    case FormulaValue::Kind::Error:
        return conversionFails(failure, value);
    }
    return false;
}

bool textOf(const FormulaValue& value, QString& text, FormulaValue& failure)
{
    // Every kind but an error has a text form, so only an error fails here.
    if (value.isError())
        return conversionFails(failure, value);
    text = value.toText();
    return true;
}

bool booleanOf(const FormulaValue& value, bool& result, FormulaValue& failure)
{
    switch (value.kind()) {
    case FormulaValue::Kind::Number:
    case FormulaValue::Kind::Boolean:
        result = value.numberValue() != 0;
        return true;
    case FormulaValue::Kind::Empty:
        result = false;
        return true;
    case FormulaValue::Kind::Text:
        // Texts "TRUE" and "FALSE" in any case are truth values; any other text, "1" included, is
        // a wrong-type error.
        if (value.textValue().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            result = true;
            return true;
        }
        if (value.textValue().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            result = false;
            return true;
        }
        return conversionFails(failure, FormulaValue::error(FormulaError::WrongType));
    case FormulaValue::Kind::Error:
        return conversionFails(failure, value);
    }
    return false;
}

FormulaValue powerOf(double base, double exponent)
{
    // Zero to a negative power would divide by zero, so it is a bad number instead of infinity.
    if (base == 0 && exponent < 0)
        return FormulaValue::error(FormulaError::BadNumber);
    if (base < 0 && exponent != std::floor(exponent)) {
        // An odd root of a negative number is real: (-8)^(1/3) is -2.
        const double inverse = 1 / exponent;
        const double rounded = std::round(inverse);
        if (std::fabs(inverse - rounded) < 1e-9 && std::fmod(rounded, 2.0) != 0)
            return FormulaValue::number(-std::pow(-base, exponent));
        return FormulaValue::error(FormulaError::BadNumber);
    }
    return FormulaValue::number(std::pow(base, exponent));
}

std::optional<bool> truthOf(const FormulaValue& value)
{
    bool truth = false;
    FormulaValue failure;
    // The reason for a failed conversion is dropped; callers get only "no truth value".
    if (!booleanOf(value, truth, failure))
        return std::nullopt;
    return truth;
}

// --- the parser ----------------------------------------------------------------------------

namespace {

// Thrown to unwind out of any depth of the parser; parseFormula catches it and keeps the reason as
// the formula's problem.
struct ParseFailure
{
    QString reason;
};

} // namespace

class FormulaParser
{
public:
    FormulaParser(const QString& text, Formula& formula) : m_text(text), m_formula(formula) {}

    std::unique_ptr<FormulaNode> parseAll()
    {
        // A leading "=" is optional, so "=1+1" and "1+1" parse the same.
        skipSpaces();
        if (peek() == QLatin1Char('='))
            ++m_pos;
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("The formula is empty."));
        auto root = comparison();
        skipSpaces();
        if (!atEnd()) {
            // Leftover text after a complete expression fails the parse; a stray ")" gets its own
            // message, and positions are counted from 1.
            if (peek() == QLatin1Char(')'))
                fail(QStringLiteral("There is a closing bracket too many at position %1.")
                         .arg(m_pos + 1));
            fail(QStringLiteral("Unexpected \"%1\" at position %2.").arg(peek()).arg(m_pos + 1));
        }
        return root;
    }

private:
    [[noreturn]] void fail(const QString& reason) { throw ParseFailure{reason}; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Reading past the end gives a null QChar, which is no digit, letter, space or symbol, so the
    // scanning loops stop there.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    // Skips spaces before matching, so operators may be surrounded by spaces; nothing is consumed
    // when the symbol does not match.
    bool take(QLatin1String symbol)
    {
        skipSpaces();
        if (QStringView(m_text).mid(m_pos).startsWith(symbol)) {
            m_pos += symbol.size();
            return true;
        }
        return false;
    }

    static std::unique_ptr<FormulaNode> binary(BinaryOperator op, std::unique_ptr<FormulaNode> left,
                                               std::unique_ptr<FormulaNode> right)
    {
        auto node = std::make_unique<FormulaNode>();
        node->kind = NodeKind::Binary;
        node->binary = op;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    struct Symbol
    {
        const char* text;
        BinaryOperator op;
    };
    using Level = std::unique_ptr<FormulaNode> (FormulaParser::*)();

    // One precedence level: operands of the next level joined from the left by the level's
    // symbols (1-2-3 is (1-2)-3). Symbols are tried in the order given, so one that starts
    // another ("<" of "<>") comes after it.
    std::unique_ptr<FormulaNode> leftToRight(Level operand, std::initializer_list<Symbol> symbols)
    {
        // Worked example: "1-2-3" reads 1, then joins 2 into Subtract(1,2), then joins 3 into
        // Subtract(Subtract(1,2),3), which is -4.
        auto left = (this->*operand)();
        for (;;) {
            const Symbol* found =
                std::find_if(symbols.begin(), symbols.end(), [this](const Symbol& symbol) {
                    return take(QLatin1String(symbol.text));
                });
            if (found == symbols.end())
                return left;
            // Each right operand is parsed at the next level down, so "1+2*3" groups as 1+(2*3).
            left = binary(found->op, std::move(left), (this->*operand)());
        }
    }

    // Lowest precedence first: comparisons, "&", "+ -", "* /", "^", unary minus, "%".
    std::unique_ptr<FormulaNode> comparison()
    {
        // "=" comes here only after parseAll has taken an optional leading "=", so "=1=1" parses
        // as the comparison 1=1.
        return leftToRight(&FormulaParser::join, {{"<>", BinaryOperator::NotEqual},
                                                  {"<=", BinaryOperator::LessOrEqual},
                                                  {">=", BinaryOperator::GreaterOrEqual},
                                                  {"=", BinaryOperator::Equal},
                                                  {"<", BinaryOperator::Less},
                                                  {">", BinaryOperator::Greater}});
    }

    std::unique_ptr<FormulaNode> join()
    {
        return leftToRight(&FormulaParser::additive, {{"&", BinaryOperator::Join}});
    }

    std::unique_ptr<FormulaNode> additive()
    {
        return leftToRight(&FormulaParser::multiplicative,
                           {{"+", BinaryOperator::Add}, {"-", BinaryOperator::Subtract}});
    }

    std::unique_ptr<FormulaNode> multiplicative()
    {
        return leftToRight(&FormulaParser::power,
                           {{"*", BinaryOperator::Multiply}, {"/", BinaryOperator::Divide}});
    }

    std::unique_ptr<FormulaNode> power()
    {
        // "^" also joins from the left, so 2^3^2 is (2^3)^2 = 64.
        return leftToRight(&FormulaParser::unary, {{"^", BinaryOperator::Power}});
    }

    // Unary minus sits below "^", so -2^2 parses as (-2)^2 and gives 4; unary plus is dropped.
    std::unique_ptr<FormulaNode> unary()
    {
        if (take(QLatin1String("-"))) {
            auto node = std::make_unique<FormulaNode>();
            node->kind = NodeKind::Negate;
            node->children.push_back(unary());
            return node;
        }
        if (take(QLatin1String("+")))
            return unary();
        return percent();
    }

    std::unique_ptr<FormulaNode> percent()
    {
        // "%" may repeat and each one divides by 100 when evaluated: 50% is 0.5 and 50%% is 0.005.
        auto operand = primary();
        while (take(QLatin1String("%"))) {
            auto node = std::make_unique<FormulaNode>();
            node->kind = NodeKind::Percent;
            node->children.push_back(std::move(operand));
            operand = std::move(node);
        }
        return operand;
    }

    std::unique_ptr<FormulaNode> primary()
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("The formula ends where a value is expected."));
        const QChar c = peek();
        // A number may start with "." when a digit follows, as in ".5"; a lone "." is unexpected.
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return numberLiteral();
        if (c == QLatin1Char('"'))
            return textLiteral();
        if (c == QLatin1Char('[') && peek(1) == QLatin1Char('['))
            return reference();
        if (c == QLatin1Char('(')) {
            ++m_pos;
            // Brackets restart at the lowest level, so a comparison may sit inside them.
            auto inner = comparison();
            if (!take(QLatin1String(")")))
                fail(QStringLiteral("A closing bracket is missing."));
            return inner;
        }
        if (c.isLetter() || c == QLatin1Char('_'))
            return nameOrCall();
        fail(QStringLiteral("Unexpected \"%1\" at position %2.").arg(c).arg(m_pos + 1));
    }

    std::unique_ptr<FormulaNode> numberLiteral()
    {
        const qsizetype start = m_pos;
        while (peek().isDigit())
            ++m_pos;
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            while (peek().isDigit())
                ++m_pos;
        }
        // An exponent is taken only when a digit follows "e" or its sign: "1e5" is one number,
        // while in "1e" the "e" is left unread and the parse fails at it.
        if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) &&
            (peek(1).isDigit() ||
             ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
            m_pos += 2;
            while (peek().isDigit())
                ++m_pos;
        }
        auto node = std::make_unique<FormulaNode>();
        node->constant =
            FormulaValue::number(QStringView(m_text).mid(start, m_pos - start).toDouble());
        return node;
    }

    std::unique_ptr<FormulaNode> textLiteral()
    {
        ++m_pos;
        QString text;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("A text is missing its closing quotation mark."));
            const QChar c = peek();
            ++m_pos;
            // A doubled quotation mark is kept as one and the text goes on; a single one ends it,
            // so "say ""hi""" gives say "hi".
            if (c == QLatin1Char('"')) {
                if (peek() != QLatin1Char('"'))
                    break;
                ++m_pos; // "" stands for one quotation mark
            }
            text.append(c);
        }
        auto node = std::make_unique<FormulaNode>();
        node->constant = FormulaValue::text(text);
        return node;
    }

    std::unique_ptr<FormulaNode> reference()
    {
        // The reference runs to the first "]]" after "[[", and its contents are trimmed, so "[[
        // Main.Total ]]" names "Main.Total".
        const qsizetype close = m_text.indexOf(QLatin1String("]]"), m_pos + 2);
        if (close < 0)
            fail(QStringLiteral("A reference is missing its closing \"]]\"."));
        const QString inside = m_text.mid(m_pos + 2, close - m_pos - 2).trimmed();
        m_pos = close + 2;
        auto node = std::make_unique<FormulaNode>();
        if (inside.startsWith(QLatin1Char('='))) {
            node->kind = NodeKind::ProgramValue;
            node->name = inside.mid(1).trimmed();
            if (node->name.isEmpty())
                fail(QStringLiteral("A program value reference \"[[=...]]\" has no name."));
        } else {
            node->kind = NodeKind::Item;
            node->name = inside;
            if (inside.isEmpty())
                fail(QStringLiteral("A reference \"[[...]]\" names no item."));
        }
        // Program values are listed with a leading "=" so they stay apart from items of the same
        // name; each reference is listed once however often it occurs.
        const QString listed =
            node->kind == NodeKind::ProgramValue ? QLatin1Char('=') + node->name : node->name;
        if (!m_formula.m_references.contains(listed))
            m_formula.m_references.append(listed);
        return node;
    }

    std::unique_ptr<FormulaNode> nameOrCall()
    {
        const qsizetype start = m_pos;
        // Names may hold letters, digits, "_" and ".", and are compared in upper case, so "sum"
        // and "SUM" are the same.
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == QLatin1Char('_') ||
                            peek() == QLatin1Char('.')))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toUpper();
        skipSpaces();
        auto node = std::make_unique<FormulaNode>();
        if (peek() != QLatin1Char('(')) {
            if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE")) {
                node->constant = FormulaValue::boolean(name == QLatin1String("TRUE"));
                return node;
            }
            // An unknown name gives #NAME? when evaluated, as in a spreadsheet.
            node->constant = FormulaValue::error(FormulaError::UnknownName);
            return node;
        }
        ++m_pos;
        node->name = name;
        skipSpaces();
        if (peek() == QLatin1Char(')')) {
            ++m_pos;
        } else {
            for (;;) {
                skipSpaces();
                // Both ";" and "," separate arguments, and an empty argument becomes an empty
                // node: "IF(A;;B)" has three arguments, the middle one empty.
                if (peek() == QLatin1Char(';') || peek() == QLatin1Char(',') ||
                    peek() == QLatin1Char(')')) {
                    // An argument left out counts as empty.
                    node->children.push_back(std::make_unique<FormulaNode>());
                } else {
                    node->children.push_back(comparison());
                }
                if (take(QLatin1String(";")) || take(QLatin1String(",")))
                    continue;
                if (take(QLatin1String(")")))
                    break;
                fail(QStringLiteral("The arguments of %1 are missing their closing bracket.")
                         .arg(name));
            }
        }
        const FunctionDefinition* function = findFunction(name);
        // An unknown function also parses, and evaluates to #NAME?, so its arguments are never
        // checked.
        if (!function) {
            node->kind = NodeKind::UnknownCall;
            return node;
        }
        const int count = static_cast<int>(node->children.size());
        // A negative maxArguments means no upper limit.
        if (count < function->minArguments ||
            (function->maxArguments >= 0 && count > function->maxArguments))
            fail(QStringLiteral("%1 takes %2, not %3.")
                     .arg(name, argumentCountText(*function))
                     .arg(count));
        node->kind = NodeKind::Call;
        node->function = function->code;
        return node;
    }

    static QString argumentCountText(const FunctionDefinition& function)
    {
        // Worked example: minimum 1 with no maximum gives "at least 1 argument(s)"; minimum 1 and
        // maximum 3 give "1 to 3 arguments".
        if (function.maxArguments < 0)
            return QStringLiteral("at least %1 argument(s)").arg(function.minArguments);
        if (function.minArguments == function.maxArguments)
            return QStringLiteral("%1 argument(s)").arg(function.minArguments);
        return QStringLiteral("%1 to %2 arguments")
            .arg(function.minArguments)
            .arg(function.maxArguments);
    }

    // The parser keeps a reference to the text, so the text must outlive parseAll.
    const QString& m_text;
    Formula& m_formula;
    qsizetype m_pos = 0;
};

// --- evaluation ----------------------------------------------------------------------------

namespace {

// Spreadsheets order numbers (and truth values) before texts; texts compare without case.
int compareValues(const FormulaValue& left, const FormulaValue& right)
{
    const bool leftText = left.isText();
    const bool rightText = right.isText();
    // Texts that differ only in case are not equal: "a" and "A" compare equal without case, and
    // the case-sensitive tie-break then orders them apart.
    if (leftText && rightText) {
        // Case counts for equality; the order is alphabetical first, case second.
        const int order = left.textValue().compare(right.textValue(), Qt::CaseInsensitive);
        return order != 0 ? order : left.textValue().compare(right.textValue());
    }
    // Apart from an empty value, a number or truth value is always less than a text, so 5<"x" is
    // TRUE.
    if (leftText != rightText) {
        // An empty value equals both 0 and "".
        if (left.isEmpty())
            return right.textValue().isEmpty() ? 0 : -1;
        if (right.isEmpty())
            return left.textValue().isEmpty() ? 0 : 1;
        return leftText ? 1 : -1;
    }
    // Both numbers pass through approximate before being compared.
    const double a = approximate(left.numberValue());
    const double b = approximate(right.numberValue());
    return a < b ? -1 : (a > b ? 1 : 0);
}

FormulaValue arithmetic(BinaryOperator op, double a, double b)
{
    switch (op) {
    case BinaryOperator::Add:
        return FormulaValue::number(a + b);
    case BinaryOperator::Subtract:
        return FormulaValue::number(a - b);
    case BinaryOperator::Multiply:
        return FormulaValue::number(a * b);
    case BinaryOperator::Divide:
        // Dividing by zero gives a division-by-zero error instead of infinity.
        if (b == 0)
            return FormulaValue::error(FormulaError::DivisionByZero);
        return FormulaValue::number(a / b);
    case BinaryOperator::Power:
        return powerOf(a, b);
    default:
        break;
    }
    // Only the arithmetic operators reach this point with a meaning; anything else is a wrong-type
    // error.
    return FormulaValue::error(FormulaError::WrongType);
}

FormulaValue evaluateBinary(const FormulaNode& node, FormulaEnvironment& environment)
{
    // Both sides are evaluated before either error check, and an error on the left wins over one
    // on the right.
    const FormulaValue left = evaluateNode(*node.children[0], environment);
    const FormulaValue right = evaluateNode(*node.children[1], environment);
    if (left.isError())
        return left;
    if (right.isError())
        return right;
    FormulaValue failure;
    switch (node.binary) {
    case BinaryOperator::Join:
        // Joining uses each side's text form, so 1&2 gives "12".
        return FormulaValue::text(left.toText() + right.toText());
    case BinaryOperator::Equal:
        return FormulaValue::boolean(compareValues(left, right) == 0);
    case BinaryOperator::NotEqual:
        return FormulaValue::boolean(compareValues(left, right) != 0);
    case BinaryOperator::Less:
        return FormulaValue::boolean(compareValues(left, right) < 0);
    case BinaryOperator::LessOrEqual:
        return FormulaValue::boolean(compareValues(left, right) <= 0);
    case BinaryOperator::Greater:
        return FormulaValue::boolean(compareValues(left, right) > 0);
    case BinaryOperator::GreaterOrEqual:
        return FormulaValue::boolean(compareValues(left, right) >= 0);
    default:
        break;
    }
    double a = 0;
    double b = 0;
    // Arithmetic needs numbers: empty counts as 0 and a numeric text is converted, so "2"+1 gives
    // 3, while "x"+1 gives a wrong-type error.
    if (!numberOf(left, a, failure) || !numberOf(right, b, failure))
        return failure;
    return arithmetic(node.binary, a, b);
}

} // namespace

FormulaValue evaluateNode(const FormulaNode& node, FormulaEnvironment& environment)
{
    switch (node.kind) {
    case NodeKind::Constant:
        return node.constant;
    case NodeKind::Item:
        return environment.itemValue(node.name);
    case NodeKind::ProgramValue:
        return environment.programValue(node.name);
    case NodeKind::Negate:
    case NodeKind::Percent: {
        // An error or a non-numeric text in the operand is handed back unchanged as the result.
        const FormulaValue operand = evaluateNode(*node.children[0], environment);
        double number = 0;
        FormulaValue failure;
        if (!numberOf(operand, number, failure))
            return failure;
        return FormulaValue::number(node.kind == NodeKind::Negate ? -number : number / 100);
    }
    case NodeKind::Binary:
        return evaluateBinary(node, environment);
    case NodeKind::Call:
        // The function gets the unevaluated argument nodes with the environment, so it decides
        // which arguments to evaluate and when.
        return node.function(CallArguments{node.children, environment});
    case NodeKind::UnknownCall:
        return FormulaValue::error(FormulaError::UnknownName);
    }
    return FormulaValue::error(FormulaError::WrongType);
}

namespace {

// One evaluation happens at one moment: every NOW() and TODAY() of a formula share the first
// reading of the clock, so that NOW()-NOW() is 0 and TODAY() is the day of NOW() even when
// the clock moves on (or past midnight) while the formula is worked out.
class OneMomentEnvironment : public FormulaEnvironment
{
public:
    explicit OneMomentEnvironment(FormulaEnvironment& environment) : m_environment(environment) {}

    FormulaValue itemValue(const QString& reference) override
    {
        return m_environment.itemValue(reference);
    }
    FormulaValue programValue(const QString& name) override
    {
        return m_environment.programValue(name);
    }
    // The first call reads the wrapped clock; every later call in the same evaluation gives that
    // same moment.
    QDateTime now() override
    {
        if (!m_now)
            m_now = m_environment.now();
        return *m_now;
    }

private:
    FormulaEnvironment& m_environment;
    std::optional<QDateTime> m_now;
};

} // namespace

Formula::~Formula() = default;

FormulaValue Formula::evaluate(FormulaEnvironment& environment) const
{
    // A formula that failed to parse has no tree and evaluates to #NAME?.
    if (!m_root)
        return FormulaValue::error(FormulaError::UnknownName);
    // A fresh wrapper per call, so separate evaluations of one cached formula each read the clock
    // anew.
    OneMomentEnvironment oneMoment(environment);
    return evaluateNode(*m_root, oneMoment);
}

std::shared_ptr<const Formula> parseFormula(const QString& text)
{
    // Formulas are few and short; the cache is dropped as a whole when it grows too large
    // (a preview parses every keystroke).
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const Formula>> cache;
    {
        // The lock is held only for the lookup and the insert, not while parsing; two threads
        // parsing the same text at once both parse it, and the later insert replaces the earlier
        // one.
        const std::lock_guard lock(mutex);
        const auto found = cache.constFind(text);
        if (found != cache.constEnd())
            return found.value();
    }
    std::shared_ptr<Formula> formula(new Formula());
    try {
        FormulaParser parser(text, *formula);
        formula->m_root = parser.parseAll();
    } catch (const ParseFailure& failure) {
        // A failed parse keeps no partial tree, only the reason; it is cached too, so the same bad
        // text is not parsed again.
        formula->m_root.reset();
        formula->m_problem = failure.reason;
    }
    const std::lock_guard lock(mutex);
    // Once the cache holds more than 2000 entries it is emptied before the new formula goes in.
    if (cache.size() > 2000)
        cache.clear();
    cache.insert(text, formula);
    return formula;
}

FormulaValue evaluateFormula(const QString& text, FormulaEnvironment& environment)
{
    return parseFormula(text)->evaluate(environment);
}

const std::vector<FormulaFunctionHelp>& formulaFunctions()
{
    // Built once, on the first call, from the function table; later calls return the same list.
    static const std::vector<FormulaFunctionHelp> list = [] {
        std::vector<FormulaFunctionHelp> result;
        for (const FunctionDefinition& definition : functionDefinitions())
            result.push_back(
                {QString::fromLatin1(definition.name), QString::fromUtf8(definition.arguments),
                 QString::fromUtf8(definition.help), QString::fromUtf8(definition.example),
                 QString::fromUtf8(definition.exampleResult)});
        return result;
    }();
    return list;
}

} // namespace kivo::formula
