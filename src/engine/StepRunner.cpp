/*
 * Runs one item's event. Impl::run builds a StepContext and a ValueResolver for the event, walks
 * the item's Actions in stored order, and hands each step whose EventID matches to runStep.
 * runStep evaluates the step's condition, then performs or skips the step, and turns any thrown
 * exception into a failed StepResult that keeps its elapsed time. run numbers each result and
 * appends it to the trace; on the first failure it reports to the host and stops. The stop flag,
 * databases and program values live in Impl and are shared by every event the runner runs.
 */
#include "engine/StepRunner.h"

#include "engine/Conditions.h"
#include "engine/DatabaseSteps.h"
#include "engine/ProgramHost.h"
#include "engine/ProgramValues.h"
#include "engine/StepActions.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/StepTrace.h"
#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "model/GlobalValuesU.h"
#include "platform/UserStore.h"

#include <QElapsedTimer>

#include <mutex>

namespace kivo {

namespace {

constexpr const char* kTraceVariable = "KIVO_RUNTIME_TRACE";
constexpr const char* kSystemRegistryFile = "/etc/kivo/registry.ini";

const QString& actionIdKey()
{
    static const QString key = QStringLiteral("ActionID");
    return key;
}

const QString& eventIdKey()
{
    static const QString key = QStringLiteral("EventID");
    return key;
}

// Prefers the step's own Caption parameter. When that is empty, it falls back to the catalogue
// caption of the action id, trimmed. It stays empty when the id is not in the catalogue.
QString captionOf(const TKivoAction& action, int actionId)
{
    QString caption = action.ParamsS.value(QStringLiteral("Caption"));
    if (caption.isEmpty()) {
        if (const ActionInfo* info = findAction(actionId))
            caption = info->caption.trimmed();
    }
    return caption;
}

} // namespace

EngineSettings EngineSettings::fromEnvironment()
{
    EngineSettings settings;
    settings.traceFile = qEnvironmentVariable(kTraceVariable);
    settings.userRegistryFile = UserStore::defaultPath();
    settings.systemRegistryFile = QString::fromLatin1(kSystemRegistryFile);
    return settings;
}

// Returns the last step only when it failed, because run stops at the first failure. An event that
// ran no steps gives nullptr.
const StepResult* EventResult::failure() const
{
    if (!steps.empty() && steps.back().outcome == StepOutcome::Failed)
        return &steps.back();
    return nullptr;
}

class StepRunner::Impl
{
public:
    // m_trace and m_programValues read m_settings, which is declared before them, so the settings
    // have already been moved in when they are built.
    Impl(const TProject& project, ProgramHost& host, EngineSettings settings)
        : m_project(project), m_host(host), m_settings(std::move(settings)),
          m_trace(m_settings.traceFile), m_programValues(m_settings.userRegistryFile)
    {}

    EventResult run(const QString& window, const TItem& item, int eventId);

    std::atomic<bool> m_stop{false};
    ProgramDatabases m_databases;

private:
    StepResult runStep(const TKivoAction& action, StepContext& context, ValueResolver& values);

    const TProject& m_project;
    ProgramHost& m_host;
    EngineSettings m_settings;
    StepTrace m_trace;
    // Shared by every event of the program.
    ProgramValues m_programValues;
};

EventResult StepRunner::Impl::run(const QString& window, const TItem& item, int eventId)
{
    // The RegistryStore is new for each event, but the databases and program values point into
    // Impl, so what one event stores the next event sees.
    StepContext context{m_project,
                        m_host,
                        m_settings,
                        m_stop,
                        RegistryStore(m_settings.userRegistryFile, m_settings.systemRegistryFile),
                        window,
                        &m_databases,
                        &m_programValues};
    ValueResolver values(context);
    EventResult result;
    int number = 0;
    // number counts only matching steps, while index counts every action. For example, EventIDs
    // [3, 5, 3] with eventId 3 give steps 1 and 2, with actionIndex 0 and 2. A step with no
    // EventID reads as -1.
    for (int index = 0; index < int(item.Actions.size()); ++index) {
        const TKivoAction& action = item.Actions[size_t(index)];
        if (action.ParamsI.value(eventIdKey(), -1) != eventId)
            continue;
        // The flag is checked only between steps. A step already running is not interrupted here.
        if (m_stop.load(std::memory_order_relaxed))
            break;
        StepResult step = runStep(action, context, values);
        step.step = ++number;
        step.actionIndex = index;
        // Every step is traced as it ends, whether it was done, skipped or failed.
        m_trace.append(eventId, window, item.Name, step);
        const bool failed = step.outcome == StepOutcome::Failed;
        result.steps.push_back(std::move(step));
        if (failed) {
            // The reference is taken from the vector because step has been moved from.
            const StepResult& last = result.steps.back();
            m_host.reportFailure(last.caption, last.reason);
            break;
        }
    }
    return result;
}

StepResult StepRunner::Impl::runStep(const TKivoAction& action, StepContext& context,
                                     ValueResolver& values)
{
    QElapsedTimer timer;
    timer.start();
    StepResult step;
    step.actionId = action.ParamsI.value(actionIdKey());
    step.caption = captionOf(action, step.actionId);
    try {
        // A database condition always yields a value. evaluateCondition may yield nothing, for a
        // step without a condition.
        step.condition = isDatabaseCondition(action)
                             ? std::optional<bool>(databaseConditionHolds(action, context, values))
                             : evaluateCondition(action, values, m_host);
        // "Unless" instead of "if": the step runs when the database value is not the one
        // compared with (the message a failed sign-in gives).
        if (step.condition && isNegatedDatabaseCondition(action))
            step.condition = !*step.condition;
        // A step with no condition, or one whose condition holds, is performed.
        if (step.condition && !*step.condition)
            step.outcome = StepOutcome::Skipped;
        else
            StepActions::perform(action, context, values, step.values);
    } catch (const StepError& error) {
        step.outcome = StepOutcome::Failed;
        step.reason = error.reason();
    } catch (const std::exception& error) {
        // Nothing a step meets may end the program: whatever else went wrong fails the step.
        step.outcome = StepOutcome::Failed;
        step.reason =
            QStringLiteral("Unexpected error: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    // The time is recorded for skipped and failed steps too.
    step.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return step;
}

StepRunner::StepRunner(const TProject& project, ProgramHost& host, EngineSettings settings)
    : m_impl(std::make_unique<Impl>(project, host, std::move(settings)))
{}

StepRunner::~StepRunner() = default;

EventResult StepRunner::runEvent(const QString& window, const TItem& item, int eventId)
{
    return m_impl->run(window, item, eventId);
}

bool StepRunner::eventWaits(const TItem& item, int eventId)
{
    for (const TKivoAction& action : item.Actions) {
        if (action.ParamsI.value(eventIdKey(), -1) == eventId && StepActions::waits(action))
            return true;
    }
    return false;
}

void StepRunner::requestStop()
{
    m_impl->m_stop.store(true);
}

void StepRunner::clearStop()
{
    m_impl->m_stop.store(false);
}

ProgramDatabases& StepRunner::databases()
{
    return m_impl->m_databases;
}

} // namespace kivo
