/*
 * Times the step engine on one button click that runs 10,000 label text changes, with a host that
 * stores text and shows nothing. labelProject makes a window named MainWindow holding Label1 and
 * Field1. buttonWithLabelSteps makes the button, and LabelOnlyHost answers the engine's questions
 * about that window and keeps what the steps write. timeClick runs the click five times and keeps
 * the fastest time. runEngineBench times the click without a trace file and then with one, and
 * prints both times and the label's final text.
 */
#include "EngineBench.h"

#include "engine/ProgramHost.h"
#include "engine/StepRunner.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace kivo;

namespace {

// Number of steps in the click; timeClick warns when a run's result holds any other count.
constexpr int kSteps = 10000;

// Does what a label would do with the cheapest possible widget: keeps the text.
class LabelOnlyHost : public ProgramHost
{
public:
    // Text set by the last label step: runItemAction keeps only the request's first value.
    QString label;
    // Counts runItemAction calls; one host serves every run of runEngineBench, so the count keeps
    // growing across runs.
    int changes = 0;

    QString programTitle() const override { return QStringLiteral("Bench"); }
    bool hasWindow(const QString& window) const override
    {
        return window == QLatin1String("MainWindow");
    }
    // Only Label1 and Field1 in MainWindow exist as far as the engine can tell.
    bool hasItem(const QString& window, const QString& item) const override
    {
        return hasWindow(window) &&
               (item == QLatin1String("Label1") || item == QLatin1String("Field1"));
    }
    // Field1 always reads as "typed text", the value a step's [[MainWindow.Field1]] reference is
    // read from; any other item reads as the label's current text.
    std::optional<QString> componentValue(const QString&, const QString& item,
                                          ValueForm) const override
    {
        if (item == QLatin1String("Field1"))
            return QStringLiteral("typed text");
        return label;
    }
    // Checked state and list entries give no answer here, and every window, component, tray, timer
    // and program command below returns a default HostResult without doing anything.
    std::optional<bool> isChecked(const QString&, const QString&) const override { return {}; }
    std::optional<QList<ListEntry>> listEntries(const QString&, const QString&) const override
    {
        return {};
    }
    HostResult showWindow(const QString&) override { return {}; }
    HostResult hideWindow(const QString&) override { return {}; }
    HostResult resizeWindow(const QString&, int, int) override { return {}; }
    HostResult moveWindow(const QString&, int, int) override { return {}; }
    HostResult toggleFullScreen() override { return {}; }
    HostResult showComponent(const QString&, const QString&) override { return {}; }
    HostResult hideComponent(const QString&, const QString&) override { return {}; }
    HostResult moveComponent(const QString&, const QString&, int, int) override { return {}; }
    HostResult runItemAction(const ItemActionRequest& request) override
    {
        label = request.values.value(0);
        ++changes;
        return {};
    }
    HostResult showMessage(const QString&) override { return {}; }
    HostResult beep() override { return {}; }
    HostResult minimiseToTray() override { return {}; }
    HostResult restoreFromTray() override { return {}; }
    HostResult showTrayBalloon(const QString&) override { return {}; }
    HostResult startTimer() override { return {}; }
    HostResult stopTimer() override { return {}; }
    HostResult closeProgram() override { return {}; }
    HostResult openWithPlatform(const QString&) override { return {}; }
    void reportFailure(const QString&, const QString&) override {}
};

// Clears the default windows, so the project has only MainWindow with the two items the host
// knows.
TProject labelProject()
{
    TProject project;
    project.ArrWindows.clear();
    TWindow window;
    window.Name = QStringLiteral("MainWindow");
    for (const auto& [name, type] : {std::pair{"Label1", kItemLabel}, {"Field1", kItemTextField}}) {
        TItem item;
        item.Name = QString::fromLatin1(name);
        item.ItemType = type;
        window.ArrItems.push_back(item);
    }
    project.ArrWindows.push_back(window);
    return project;
}

// A button whose click changes the label kSteps times, every step's text taken from the text
// field through a reference, as a program that echoes input does.
TItem buttonWithLabelSteps()
{
    TItem button;
    button.Name = QStringLiteral("Button1");
    button.ItemType = kItemButton;
    const ActionInfo* info = findAction(kActionLabelText);
    // Every step targets Label1 in MainWindow and writes its text into value slot 1; step 7's
    // text, for example, is "Step 7: [[MainWindow.Field1]]".
    for (int i = 0; i < kSteps; ++i) {
        TKivoAction action;
        action.ParamsI.insert(QStringLiteral("ActionID"), kActionLabelText);
        action.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
        action.ParamsS.insert(QStringLiteral("Caption"), info->caption);
        action.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("Label1"));
        action.ParamsS.insert(QStringLiteral("Param9"), QStringLiteral("MainWindow"));
        action.ParamsI.insert(QStringLiteral("Param10"), 0);
        TValueSlot slot;
        slot.value = QStringLiteral("Step %1: [[MainWindow.Field1]]").arg(i);
        writeValueSlot(action, 1, slot, info);
        button.Actions.push_back(action);
    }
    return button;
}

// Runs the click 5 times, each on a new StepRunner, and returns the fastest run in milliseconds; a
// failed run or a step count other than kSteps is printed, but its time still counts.
double timeClick(const TProject& project, const TItem& button, const EngineSettings& settings,
                 LabelOnlyHost& host)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        StepRunner runner(project, host, settings);
        QElapsedTimer timer;
        timer.start();
        const EventResult result =
            runner.runEvent(QStringLiteral("MainWindow"), button, kEventButtonClick);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        if (result.failure() || result.steps.size() != size_t(kSteps))
            std::fprintf(stderr, "engine bench: the click did not run every step\n");
    }
    return best;
}

} // namespace

// Times the click with default settings, then with a trace file written to folder/trace.jsonl;
// both use one host, so the printed label is the text left by the last traced run.
void runEngineBench(const QString& folder)
{
    const TProject project = labelProject();
    const TItem button = buttonWithLabelSteps();
    LabelOnlyHost host;
    EngineSettings settings;
    const double plain = timeClick(project, button, settings, host);
    settings.traceFile = folder + QStringLiteral("/trace.jsonl");
    const double traced = timeClick(project, button, settings, host);
    std::printf("engine: one click running %d \"Change The Text Of The Text Label\" steps\n",
                kSteps);
    std::printf("  without trace     %8.1f ms  (target < 500 ms)\n", plain);
    std::printf("  with trace file   %8.1f ms\n", traced);
    std::printf("  label now         \"%s\"\n", qPrintable(host.label));
    std::fflush(stdout);
}
