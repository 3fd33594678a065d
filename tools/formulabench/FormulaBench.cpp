// Times the evaluation of a 200-character formula with five item references, as a value source
// of a step evaluates it on every run: the first evaluation (which parses) and the average of
// the following ones.

#include "formula/Formula.h"

#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#include <ctime>

namespace {

using namespace kivo::formula;

// Items answered from a table, as the running program answers from its widgets' texts.
class BenchEnvironment : public FormulaEnvironment
{
public:
    QHash<QString, QString> items = {{QStringLiteral("MainWindow.Bill"), QStringLiteral("45.50")},
                                     {QStringLiteral("MainWindow.Tip"), QStringLiteral("12.5")},
                                     {QStringLiteral("MainWindow.People"), QStringLiteral("3")},
                                     {QStringLiteral("MainWindow.Name"), QStringLiteral("anna")},
                                     {QStringLiteral("MainWindow.Round"), QStringLiteral("2")}};

    FormulaValue itemValue(const QString& reference) override
    {
        return valueFromItemText(items.value(reference), QLatin1Char('.'));
    }
    FormulaValue programValue(const QString&) override { return FormulaValue(); }
};

// CPU time of this thread: on a shared, busy machine the wall clock counts other programs' turns.
double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

} // namespace

int main()
{
    const QString formula = QStringLiteral(
        "IF([[MainWindow.People]] > 0; PROPER([[MainWindow.Name]]) & \" pays \" & "
        "TEXT(ROUND([[MainWindow.Bill]] * (1 + [[MainWindow.Tip]]%) / [[MainWindow.People]]; "
        "[[MainWindow.Round]]); \"#,##0.00\") & \" each\"; \"nobody to pay\")");
    BenchEnvironment environment;
    QElapsedTimer timer;
    timer.start();
    const FormulaValue first = evaluateFormula(formula, environment);
    const qint64 firstNs = timer.nsecsElapsed();
    constexpr int kRuns = 200000;
    timer.restart();
    const double cpuStart = threadCpuMicroseconds();
    qsizetype keep = 0;
    for (int i = 0; i < kRuns; ++i)
        keep += evaluateFormula(formula, environment).textValue().size();
    const double perRunUs = (threadCpuMicroseconds() - cpuStart) / kRuns;
    const double wallPerRunUs = timer.nsecsElapsed() / 1000.0 / kRuns;
    std::printf("formula: %lld characters, 5 references -> \"%s\"\n",
                static_cast<long long>(formula.size()), qPrintable(first.toText()));
    std::printf("first evaluation (parses): %.1f us\n", firstNs / 1000.0);
    std::printf("each evaluation after the first: %.2f us of CPU time, %.2f us by the wall clock "
                "(%d runs, %lld)\n",
                perRunUs, wallPerRunUs, kRuns, static_cast<long long>(keep % 10));
    return perRunUs < 20 ? 0 : 1;
}
