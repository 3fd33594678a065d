/*
 * Checks the formula engine from the outside: parsing, evaluation against an environment, the
 * problem texts of broken formulas, error wording and the function help list. An in-memory
 * environment supplies item texts, program values and a clock that can be fixed or made to tick.
 * Each test fills only the parts of that environment it needs, then calls parseFormula or
 * evaluateFormula and compares the result's text. The broadest test walks a tab-separated table of
 * formula, expected kind and expected text. The other tests pin behaviour the table cannot
 * express: item references, locale decimals, parse problems and reading the clock once per
 * evaluation.
 */
#include "formula/Formula.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

// Declared inside Qt's namespace so that gtest's argument-dependent lookup finds this PrintTo for
// QString arguments; without it a failed QString comparison falls back to gtest's generic printing
// instead of showing the text.
QT_BEGIN_NAMESPACE
// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace kivo::formula;

namespace {

// Items and program values held in memory, and a clock that can be fixed.
class TableEnvironment : public FormulaEnvironment
{
public:
    // Maps a reference such as "MainWindow.Bill" to the item's text as the user would see it; the
    // text is converted again on each read.
    QHash<QString, QString> items;
    QHash<QString, FormulaValue> programValues;
    // Handed to valueFromItemText on every read, so changing it between evaluations changes how
    // the same stored text is read.
    QChar decimal = QLatin1Char('.');
    // Left invalid by default, in which case now() falls back to the real current time.
    QDateTime fixedNow;

    FormulaValue itemValue(const QString& reference) override
    {
        // A reference with no entry becomes a BadReference error, which the item test below sees
        // as "#REF!" after "+ 1".
        const auto found = items.constFind(reference);
        if (found == items.constEnd())
            return FormulaValue::error(FormulaError::BadReference);
        // Conversion happens at read time rather than when items are stored, which is what lets
        // the locale test switch the separator and re-read "45,50" as text.
        return valueFromItemText(found.value(), decimal);
    }
    // QHash::value returns a default-constructed FormulaValue for an unknown name; the
    // program-value test relies on that acting as an empty value, so "[[=Never]] + 1" gives 1.
    FormulaValue programValue(const QString& name) override { return programValues.value(name); }
    QDateTime now() override
    {
        return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
    }
};

// Turns a value's kind into the lowercase word used in the second column of cases.tsv; the empty
// string after the switch is reached only for a kind outside the enum.
QString kindName(const FormulaValue& value)
{
    switch (value.kind()) {
    case FormulaValue::Kind::Number:
        return QStringLiteral("number");
    case FormulaValue::Kind::Text:
        return QStringLiteral("text");
    case FormulaValue::Kind::Boolean:
        return QStringLiteral("boolean");
    case FormulaValue::Kind::Error:
        return QStringLiteral("error");
    case FormulaValue::Kind::Empty:
        return QStringLiteral("empty");
    }
    return QString();
}

// Parses and evaluates in one call and compares by text form, which is how most tests here state
// their expectations.
QString evaluated(const QString& formula, TableEnvironment& environment)
{
    return evaluateFormula(formula, environment).toText();
}

} // namespace

// Every formula of the table against the result the reference spreadsheet gave: same kind and
// the same text (numbers in the general format with 15 significant digits).
TEST(FormulaTest, AgreesWithTheReferenceSpreadsheet)
{
    // KIVO_SOURCE_DIR is joined to the path by string-literal concatenation, so the table is found
    // in the source tree whatever the working directory of the test run.
    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/tests/formula/cases.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on '\n' leaves an empty last element when the file ends with a newline; the
    // empty-line check below skips it.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    TableEnvironment environment;
    int cases = 0;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // ASSERT rather than EXPECT: a malformed row stops the test, so fields[1] and fields[2]
        // are never read out of range.
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const auto formula = parseFormula(fields[0]);
        // Only EXPECT here, so an invalid formula is still evaluated and its kind and text
        // mismatches are reported as well.
        EXPECT_TRUE(formula->isValid())
            << fields[0].toStdString() << ": " << formula->problem().toStdString();
        // The same environment serves every row; it has no items, no program values and no fixed
        // clock.
        const FormulaValue value = formula->evaluate(environment);
        EXPECT_EQ(kindName(value).toStdString(), fields[1].toStdString())
            << fields[0].toStdString();
        EXPECT_EQ(value.toText().toStdString(), fields[2].toStdString()) << fields[0].toStdString();
        ++cases;
    }
    // Fails if the file opened but held only comments or blank lines, where the loop above would
    // otherwise pass without checking anything.
    EXPECT_GT(cases, 0);
}

TEST(FormulaTest, ItemReferencesGiveNumbersWhenTheyHoldOne)
{
    TableEnvironment environment;
    environment.items = {{QStringLiteral("MainWindow.Bill"), QStringLiteral("45.50")},
                         {QStringLiteral("MainWindow.Percent"), QStringLiteral("12.5")},
                         {QStringLiteral("MainWindow.Name"), QStringLiteral("anna")},
                         {QStringLiteral("MainWindow.Empty"), QString()},
                         {QStringLiteral("MainWindow.Date"), QStringLiteral("2024-03-05")}};
    // Worked: 45.50 * 12.5% = 45.50 * 0.125 = 5.6875, and ROUND to 2 places gives 5.69; arguments
    // are separated by ';'.
    EXPECT_EQ(evaluated(QStringLiteral("=ROUND([[MainWindow.Bill]] * [[MainWindow.Percent]]%; 2)"),
                        environment),
              QStringLiteral("5.69"));
    EXPECT_EQ(evaluated(QStringLiteral("PROPER([[MainWindow.Name]]) & \"!\""), environment),
              QStringLiteral("Anna!"));
    // An empty item counts as 0 in arithmetic, yet ISBLANK below still reports it as blank.
    EXPECT_EQ(evaluated(QStringLiteral("[[MainWindow.Empty]] + 1"), environment),
              QStringLiteral("1"));
    EXPECT_EQ(evaluated(QStringLiteral("ISBLANK([[MainWindow.Empty]])"), environment),
              QStringLiteral("TRUE"));
    // An item's text among numbers is left out, a text typed in is an error.
    EXPECT_EQ(evaluated(QStringLiteral("SUM([[MainWindow.Name]]; 2; 3)"), environment),
              QStringLiteral("5"));
    // A date item joins as written and counts as a date in date functions.
    EXPECT_EQ(evaluated(QStringLiteral("\"on \" & [[MainWindow.Date]]"), environment),
              QStringLiteral("on 2024-03-05"));
    // Worked: 2024-03-05 plus 30 days is 26 days to March 31 and 4 more, giving 04.04.2024.
    EXPECT_EQ(
        evaluated(QStringLiteral("TEXT([[MainWindow.Date]] + 30; \"dd.mm.yyyy\")"), environment),
        QStringLiteral("04.04.2024"));
    // The BadReference error of a missing item passes through '+' unchanged.
    EXPECT_EQ(evaluated(QStringLiteral("[[MainWindow.Missing]] + 1"), environment),
              QStringLiteral("#REF!"));
}

TEST(FormulaTest, ItemNumbersMayUseTheLocaleDecimalSeparator)
{
    TableEnvironment environment;
    environment.decimal = QLatin1Char(',');
    environment.items = {{QStringLiteral("W.A"), QStringLiteral("45,50")},
                         {QStringLiteral("W.B"), QStringLiteral("45.50")},
                         {QStringLiteral("W.C"), QStringLiteral("1.234,5")}};
    // With ',' as the separator, "45,50" reads as 45.5 and doubles to 91; "45.50" on the next line
    // still reads as a number too.
    EXPECT_EQ(evaluated(QStringLiteral("[[W.A]] * 2"), environment), QStringLiteral("91"));
    EXPECT_EQ(evaluated(QStringLiteral("[[W.B]] * 2"), environment), QStringLiteral("91"));
    // "1.234,5" is not taken as a number, so the item stays text.
    EXPECT_EQ(evaluated(QStringLiteral("ISTEXT([[W.C]])"), environment), QStringLiteral("TRUE"));
    environment.decimal = QLatin1Char('.');
    // Once the separator is back to '.', the comma form "45,50" is no longer read as a number.
    EXPECT_EQ(evaluated(QStringLiteral("ISTEXT([[W.A]])"), environment), QStringLiteral("TRUE"));
}

TEST(FormulaTest, ProgramValuesAreReferencedWithAnEqualsSign)
{
    TableEnvironment environment;
    environment.programValues.insert(QStringLiteral("Score"), FormulaValue::number(3));
    // The '=' inside the brackets selects programValue instead of itemValue: 3 + 1 gives 4.
    EXPECT_EQ(evaluated(QStringLiteral("[[=Score]] + 1"), environment), QStringLiteral("4"));
    EXPECT_EQ(evaluated(QStringLiteral("[[=Never]] + 1"), environment), QStringLiteral("1"));
    // references() lists each distinct reference once, in order of first appearance, keeping the
    // '=' of program values; the second [[=Score]] adds nothing.
    const auto formula = parseFormula(QStringLiteral("[[=Score]] + [[Main.Bill]] + [[=Score]]"));
    EXPECT_EQ(formula->references(),
              QStringList({QStringLiteral("=Score"), QStringLiteral("Main.Bill")}));
}

TEST(FormulaTest, NotationVariantsASpreadsheetUserTypes)
{
    TableEnvironment environment;
    // A comma also separates arguments, function names and TRUE ignore case, a leading '=' and
    // surrounding spaces are dropped, and a doubled quote inside text stands for one quote.
    EXPECT_EQ(evaluated(QStringLiteral("ROUND(5.6875, 2)"), environment), QStringLiteral("5.69"));
    EXPECT_EQ(evaluated(QStringLiteral("if(true; \"y\"; \"n\")"), environment),
              QStringLiteral("y"));
    EXPECT_EQ(evaluated(QStringLiteral("  = 1 + 1 "), environment), QStringLiteral("2"));
    EXPECT_EQ(evaluated(QStringLiteral("\"say \"\"hi\"\"\""), environment),
              QStringLiteral("say \"hi\""));
    EXPECT_EQ(evaluated(QStringLiteral("unknownname + 1"), environment), QStringLiteral("#NAME?"));
}

TEST(FormulaTest, TextThatIsNoFormulaNamesTheProblem)
{
    // Each pair is the input and the exact problem text; positions count characters from 1, so in
    // "1 + 2)" the extra ')' is character 6 and in "1 $ 2" the '$' is character 3.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral(""), QStringLiteral("The formula is empty.")},
        {QStringLiteral("ROUND(1; 2"),
         QStringLiteral("The arguments of ROUND are missing their closing bracket.")},
        {QStringLiteral("(1 + 2"), QStringLiteral("A closing bracket is missing.")},
        {QStringLiteral("1 + 2)"),
         QStringLiteral("There is a closing bracket too many at position 6.")},
        {QStringLiteral("1 +"), QStringLiteral("The formula ends where a value is expected.")},
        {QStringLiteral("\"abc"), QStringLiteral("A text is missing its closing quotation mark.")},
        {QStringLiteral("[[Main.Bill] + 1"),
         QStringLiteral("A reference is missing its closing \"]]\".")},
        {QStringLiteral("ROUND()"), QStringLiteral("ROUND takes 1 to 2 arguments, not 0.")},
        {QStringLiteral("1 $ 2"), QStringLiteral("Unexpected \"$\" at position 3.")},
    };
    TableEnvironment environment;
    for (const auto& [text, problem] : cases) {
        const auto formula = parseFormula(text);
        EXPECT_FALSE(formula->isValid()) << text.toStdString();
        EXPECT_EQ(formula->problem(), problem) << text.toStdString();
        // A formula that failed to parse still evaluates, always to an UnknownName error.
        EXPECT_EQ(formula->evaluate(environment).errorValue(), FormulaError::UnknownName);
    }
}

TEST(FormulaTest, TheClockComesFromTheEnvironment)
{
    TableEnvironment environment;
    // Fixed at 2026-12-13 18:05:09, so NOW and TODAY give known results.
    environment.fixedNow = QDateTime(QDate(2026, 12, 13), QTime(18, 5, 9));
    EXPECT_EQ(evaluated(QStringLiteral("TEXT(NOW(); \"hh:mm:ss\")"), environment),
              QStringLiteral("18:05:09"));
    EXPECT_EQ(evaluated(QStringLiteral("TEXT(TODAY() + 1; \"dd.mm.yyyy\")"), environment),
              QStringLiteral("14.12.2026"));
    // Worked: from 2000-12-14 to 2026-12-13 is one day short of 26 years, so whole years are 25.
    EXPECT_EQ(evaluated(QStringLiteral("DATEDIF(DATE(2000; 12; 14); TODAY(); \"y\")"), environment),
              QStringLiteral("25"));
}

// A clock that moves on by a second each time it is read, starting just before midnight: two
// readings within one formula would differ, even by a day.
class TickingEnvironment : public TableEnvironment
{
public:
    // Starting at 23:59:59 makes a second reading fall on 00:00:00 of the next day, so a formula
    // that read the clock twice would see both the time and the date change.
    QDateTime next = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59));
    // Counts calls to now(), letting tests check the clock is read exactly once per evaluation.
    int readings = 0;

    QDateTime now() override
    {
        ++readings;
        const QDateTime reading = next;
        next = next.addSecs(1);
        return reading;
    }
};

TEST(FormulaTest, OneEvaluationReadsTheClockOnce)
{
    // Each formula reads NOW or TODAY more than once; the results hold only if every read sees the
    // same moment, e.g. the last case would show 14.12 if TODAY took a second reading.
    const std::pair<const char*, const char*> cases[] = {
        {"NOW()-NOW()", "0"},
        {"NOW()=NOW()", "TRUE"},
        {"TODAY()=INT(NOW())", "TRUE"},
        {"INT(NOW())-TODAY()", "0"},
        {"TODAY()-TODAY()", "0"},
        {"SECOND(NOW())-SECOND(NOW())", "0"},
        {"IF(NOW()>0; TEXT(NOW(); \"hh:mm:ss\"); \"\")&\" \"&TEXT(TODAY(); \"dd.mm\")",
         "23:59:59 13.12"},
    };
    for (const auto& [formula, expected] : cases) {
        // A fresh environment per case, so the count starts at 0 and the single reading is
        // 23:59:59.
        TickingEnvironment environment;
        EXPECT_EQ(evaluated(QString::fromUtf8(formula), environment), QString::fromUtf8(expected))
            << formula;
        EXPECT_EQ(environment.readings, 1) << formula;
    }

    // Each evaluation is a moment of its own: the next one reads the clock again.
    TickingEnvironment environment;
    const QString second = QStringLiteral("TEXT(NOW(); \"ss\")");
    // The first evaluation reads 23:59:59 and shows "59"; the second reads 00:00:00 and shows
    // "00".
    EXPECT_EQ(evaluated(second, environment), QStringLiteral("59"));
    EXPECT_EQ(evaluated(second, environment), QStringLiteral("00"));
    // A formula without the clock does not read it.
    EXPECT_EQ(evaluated(QStringLiteral("1+1"), environment), QStringLiteral("2"));
    // Two readings in total: "1+1" added none.
    EXPECT_EQ(environment.readings, 2);
}

TEST(FormulaTest, ErrorsReadInPlainWords)
{
    EXPECT_EQ(errorInPlainWords(FormulaError::DivisionByZero), QStringLiteral("Division by zero"));
    // The plain-word texts, unlike the codes such as "#REF!" and "#NAME?" that toText gives, must
    // not start with '#'.
    for (const FormulaError error :
         {FormulaError::DivisionByZero, FormulaError::WrongType, FormulaError::UnknownName,
          FormulaError::NotAvailable, FormulaError::BadNumber, FormulaError::BadReference})
        EXPECT_FALSE(errorInPlainWords(error).startsWith(QLatin1Char('#')));
}

TEST(FormulaTest, EveryListedFunctionGivesItsExampleResult)
{
    TableEnvironment environment;
    // Every help entry needs a text and an example that parses; only examples with a stated result
    // and no references are evaluated, since this environment has no items.
    for (const FormulaFunctionHelp& function : formulaFunctions()) {
        EXPECT_FALSE(function.help.isEmpty()) << function.name.toStdString();
        const auto formula = parseFormula(function.example);
        EXPECT_TRUE(formula->isValid()) << function.example.toStdString();
        if (!function.exampleResult.isEmpty() && formula->references().isEmpty()) {
            EXPECT_EQ(formula->evaluate(environment).toText(), function.exampleResult)
                << function.example.toStdString();
        }
    }
}
