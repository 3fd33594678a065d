/*
 * Runs a script step by compiling its SourceCode against a ScriptHost adapter and then running it.
 * The adapter answers window and item lookups from the project's window list, ignoring case, and
 * sends property, method, message and question requests on to the program host. A failed
 * HostResult becomes a ScriptHostError, and a raised stop flag becomes script::ScriptStopped
 * before most host requests. Compile errors and run errors both end as one StepError built from
 * the reported line and message.
 */
#include "engine/ScriptStep.h"

#include "engine/ProgramHost.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"
#include "formula/Formula.h"
#include "model/GlobalValuesU.h"
#include "script/ScriptProgram.h"
#include "script/ScriptValue.h"

#include <cstdio>

namespace kivo {

namespace {

// The script's window on the running program: names from the project, everything else through
// the program host (which carries it over to the user-interface thread).
class ProgramScriptHost : public ScriptHost
{
public:
    explicit ProgramScriptHost(StepContext& context) : m_context(context) {}

    bool hasProgramWindows() const override { return true; }

    std::optional<QString> findWindow(const QString& name) const override
    {
        // Returns the name as the project spells it, whatever case the script used.
        if (const TWindow* window = windowNamed(name))
            return window->Name;
        return std::nullopt;
    }

    std::optional<ScriptItemRef> findItem(const QString& windowName,
                                          const QString& itemName) const override
    {
        const TWindow* window = windowNamed(windowName);
        if (!window)
            return std::nullopt;
        // Takes the first item whose name matches ignoring case. The reference carries the
        // project's spellings and the item's type.
        for (const TItem& item : window->ArrItems) {
            if (item.Name.compare(itemName, Qt::CaseInsensitive) == 0)
                return ScriptItemRef{window->Name, item.Name, item.ItemType};
        }
        return std::nullopt;
    }

    QVariant property(const ScriptItemRef& target, ScriptProperty property, int index) override
    {
        stopIfAsked();
        QVariant value;
        check(host().readProperty(target, property, index, value));
        return value;
    }

    void setProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                     const QVariant& value) override
    {
        stopIfAsked();
        check(host().writeProperty(target, property, index, value));
    }

    void callMethod(const ScriptItemRef& target, ScriptItemMethod method,
                    const QVariant& argument) override
    {
        stopIfAsked();
        check(host().callItemMethod(target, method, argument));
    }

    // write, beep and closeProgram do not check the stop flag; only the methods that call
    // stopIfAsked refuse once stopping.
    void write(const QString& text) override { host().writeOutput(text); }

    void showMessage(const QString& text) override
    {
        stopIfAsked();
        check(host().showMessage(text));
    }

    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultText) override
    {
        stopIfAsked();
        // A cancelled InputBox yields the default text, so the script cannot tell a cancel from
        // accepting the default.
        return host().askText(caption, prompt, defaultText).value_or(defaultText);
    }

    bool askYesNo(const QString& question) override
    {
        stopIfAsked();
        return host().askYesNo(question);
    }

    void beep() override { check(host().beep()); }
    void closeProgram() override { check(host().closeProgram()); }
    bool shouldStop() override { return m_context.stop.load(std::memory_order_relaxed); }

    // The same formulas as in value sources, with the program's items and program values; an
    // error value comes back as its code for the script to test.
    QString evaluateFormula(const QString& formula) override
    {
        stopIfAsked();
        // The formula is parsed here only to report a syntax problem with its reason. The resolver
        // then evaluates the formula text itself and returns its value as text.
        const auto parsed = formula::parseFormula(formula);
        if (!parsed->isValid())
            throw ScriptHostError(
                QStringLiteral("The formula is not valid: %1").arg(parsed->problem()));
        ValueResolver values(m_context);
        return values.evaluate(formula).toText();
    }

private:
    ProgramHost& host() { return m_context.host; }

    const TWindow* windowNamed(const QString& name) const
    {
        for (const TWindow& window : m_context.project.ArrWindows) {
            if (window.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &window;
        }
        return nullptr;
    }

    // A program that is closing answers no more requests.
    void stopIfAsked()
    {
        // A relaxed load of the context's stop flag, checked before each host request that can
        // wait on a widget or on the user.
        if (shouldStop())
            throw script::ScriptStopped{};
    }

    static void check(const HostResult& result)
    {
        if (!result.ok())
            throw ScriptHostError(result.reason);
    }

    StepContext& m_context;
};

} // namespace

void runScriptStep(const TKivoAction& action, StepContext& context)
{
    const QString source = action.ParamsS.value(QStringLiteral("SourceCode"));
    ProgramScriptHost host(context);
    ScriptProblem problem;
    // The host is passed to compile so the script's window and item names can be looked up while
    // it is prepared. On failure, problem receives the line and message.
    const auto program = ScriptProgram::compile(source, &host, problem);
    if (!program)
        throw StepError(describeScriptProblem(problem.line, problem.message));
    // A run failure is reported with its line in the same way as a compile failure, through
    // describeScriptProblem.
    const ScriptOutcome outcome = program->run(host);
    if (outcome.failed())
        throw StepError(describeScriptProblem(outcome.line, outcome.message));
}

} // namespace kivo
