// Prints how long the Problems list takes to look at a project of 30 windows, 600 items and
// 2,000 steps (every kind of step value, references in texts, database steps and scripts): the
// first look, which parses every script, and the looks while the user types, which parse only
// what changed. The list is meant to stay well under 50 ms per look. Times are the processor
// time of the look, so that other work on the machine does not count.

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ProjectProblems.h"
#include "functions/ProjectReferences.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace kivo;

namespace {

// 30 windows of 20 items give the 600 items, and the 2,000 steps are spread over their buttons.
constexpr int kWindows = 30;
constexpr int kItemsPerWindow = 20;
constexpr int kSteps = 2000;
// Each timed case is looked at this many times, and its median and worst times are printed.
constexpr int kRuns = 20;

// Only ActionID and EventID are set here; each case of nthStep adds the parameters its kind needs.
TKivoAction step(int actionId, int eventId)
{
    TKivoAction made;
    made.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    made.ParamsI.insert(QStringLiteral("EventID"), eventId);
    return made;
}

// Writes value slot 1 with TValueSlot's default source. Only the text is set.
void setText(TKivoAction& target, const QString& text)
{
    TValueSlot value;
    value.value = text;
    writeValueSlot(target, 1, value);
}

// Step n of the project, made on an item of window w: a rotation of the common kinds.
TKivoAction nthStep(int n, int w, const TProject& project)
{
    const QString window = project.ArrWindows[size_t(w)].Name;
    // The next window, wrapping at kWindows: for w = 29 this is window 0, MainWindow. The project
    // must hold kWindows windows.
    const QString other = project.ArrWindows[size_t((w + 1) % kWindows)].Name;
    // n % 8 rotates through eight kinds; 7 falls to the default case.
    switch (n % 8) {
    case 0: {
        TKivoAction label = step(kActionLabelText, kEventButtonClick);
        label.ParamsS.insert(QLatin1String(kTargetItemKey), QStringLiteral("Label%1").arg(n % 5));
        label.ParamsS.insert(QLatin1String(kTargetWindowKey), window);
        // %1 is the own window, %2 the field number (n % 5, so Field0 to Field4, all of which
        // exist) and %3 the next window.
        setText(label, QStringLiteral("Hello [[%1.Field%2]], see [[%3.Field1]]")
                           .arg(window)
                           .arg(n % 5)
                           .arg(other));
        return label;
    }
    case 1: {
        TKivoAction show = step(kActionShowWindow, kEventButtonClick);
        show.ParamsS.insert(QStringLiteral("Param1"), other);
        return show;
    }
    case 2: {
        TKivoAction message = step(kActionDisplayMessage, kEventButtonClick);
        setText(message, QStringLiteral("Total: [[%1.Field3]]").arg(window));
        return message;
    }
    case 3: {
        TKivoAction add = step(kActionAddRecord, kEventButtonClick);
        add.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("Customers"));
        add.ParamsI.insert(QStringLiteral("Param2"), kDbmsPostgreSql);
        // Field assignments separated by "||||", each pointing at a field of the step's own
        // window.
        add.ParamsS.insert(QStringLiteral("Param9"),
                           QStringLiteral("Name=%1.Field1||||City=%1.Field2||||").arg(window));
        return add;
    }
    case 4: {
        TKivoAction copy = step(kActionCopyFile, kEventButtonClick);
        setText(copy, QStringLiteral("/bin/sh"));
        TValueSlot target;
        target.value = QStringLiteral("/tmp/copy-%1").arg(n);
        // A copy step fills slot 1 (source) and slot 2 (target). The target differs for every n.
        writeValueSlot(copy, 2, target);
        return copy;
    }
    case 5: {
        TKivoAction script = step(kActionScript, kEventButtonMouseOver);
        // The script differs per step through the multiplier n, and its lines end in "\r\n".
        script.ParamsS.insert(
            QStringLiteral("SourceCode"),
            QStringLiteral("var i, total: Integer;\r\nbegin\r\n  total := 0;\r\n"
                           "  for i := 1 to 10 do\r\n    total := total + i * %1;\r\n"
                           "  %2.Label1.Caption := IntToStr(total);\r\n"
                           "  if %2.Field1.Text = '' then\r\n    ShowMessage('Empty');\r\nend.\r\n")
                .arg(n)
                .arg(window));
        return script;
    }
    case 6: {
        TKivoAction text = step(kActionTextFieldText, kEventButtonClick);
        text.ParamsS.insert(QLatin1String(kTargetItemKey), QStringLiteral("Field2"));
        text.ParamsS.insert(QLatin1String(kTargetWindowKey), window);
        TValueSlot value;
        // A component-source value that reads Field4 of the next window, not a fixed text.
        value.source = kSourceComponent;
        value.value = QStringLiteral("%1.Field4").arg(other);
        writeValueSlot(text, 1, value);
        return text;
    }
    default: {
        // Case 7: hides Label2, with no window named.
        TKivoAction hide = step(kActionHideComponent, kEventButtonClick);
        hide.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Label2"));
        return hide;
    }
    }
}

TProject largeProject()
{
    TProject project;
    // The default window is removed, so that window 0 is the one named MainWindow here.
    project.ArrWindows.clear();
    for (int w = 0; w < kWindows; ++w) {
        TWindow window;
        window.Name = w == 0 ? QStringLiteral("MainWindow") : QStringLiteral("Window%1").arg(w);
        for (int i = 0; i < kItemsPerWindow; ++i) {
            TItem item;
            const int kind = i % 3;
            // Items rotate button, field, label: indices 0,3,…,18 give Button0–Button6, 1,4,…,19
            // give Field0–Field6, and 2,5,…,17 give Label0–Label5.
            item.ItemType = kind == 0 ? kItemButton : kind == 1 ? kItemTextField : kItemLabel;
            item.Name = kind == 0   ? QStringLiteral("Button%1").arg(i / 3)
                        : kind == 1 ? QStringLiteral("Field%1").arg(i / 3)
                                    : QStringLiteral("Label%1").arg(i / 3);
            window.ArrItems.push_back(item);
        }
        project.ArrWindows.push_back(window);
    }
    TEntity customers;
    customers.Name = QStringLiteral("Customers");
    customers.ArrFields = {{QStringLiteral("Name"), QStringLiteral("String")},
                           {QStringLiteral("City"), QStringLiteral("String")}};
    project.ArrEntities.push_back(customers);
    // The steps go to the buttons, round the windows.
    for (int n = 0; n < kSteps; ++n) {
        const int w = n % kWindows;
        TWindow& window = project.ArrWindows[size_t(w)];
        // ((n / 30) % 7) * 3 is always 0, 3, …, 18, a button. For n = 65: window 5, 65 / 30 = 2,
        // so item 6, Button2.
        TItem& button = window.ArrItems[size_t(((n / kWindows) % 7) * 3)];
        // nthStep only reads names from the project, and no window is added meanwhile, so the
        // references window and button stay valid.
        button.Actions.push_back(nthStep(n, w, project));
    }
    return project;
}

// The processor time of this thread: on a machine busy with other work the wall clock tells
// more about the others than about the look.
class CpuTimer
{
public:
    // Same calls as QElapsedTimer so the timing code reads alike, but it counts this thread's
    // processor time, not wall time.
    void start() { m_start = now(); }
    void restart() { start(); }
    double nsecsElapsed() const { return now() - m_start; }

private:
    static double now()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        // Nanoseconds, as a double.
        return double(time.tv_sec) * 1e9 + double(time.tv_nsec);
    }
    double m_start = 0;
};

double milliseconds(const CpuTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct Times
{
    double median = 0;
    double worst = 0;
};

// The vector must not be empty. For an even count the upper middle is taken: 20 runs give index
// 10.
Times summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main()
{
    TProject project = largeProject();
    // Counted from the project, so the printout shows what was built: 30, 600 and 2000.
    int steps = 0;
    int items = 0;
    for (const TWindow& window : project.ArrWindows) {
        items += int(window.ArrItems.size());
        for (const TItem& item : window.ArrItems)
            steps += int(item.Actions.size());
    }
    std::printf("project: %d windows, %d items, %d steps\n", int(project.ArrWindows.size()), items,
                steps);

    {
        CpuTimer timer;
        timer.start();
        // Times only listProjectReferences, for comparison with the full look below.
        const size_t references = listProjectReferences(project).size();
        std::printf("listing the %zu references alone: %.1f ms\n", references, milliseconds(timer));
    }
    std::vector<double> first;
    size_t found = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A new finder each run keeps parsed scripts from carrying over, so every run is a first
        // look. found holds the count of the last run.
        ProjectProblems finder;
        CpuTimer timer;
        timer.start();
        found = finder.find(project).size();
        first.push_back(milliseconds(timer));
    }
    const Times cold = summary(first);
    std::printf("full refresh, every script parsed: median %.1f ms, worst %.1f ms (%zu problems)\n",
                cold.median, cold.worst, found);
    {
        ProjectProblems finder;
        const auto problems = finder.find(project);
        std::map<int, int> kinds;
        for (const ProjectProblem& problem : problems)
            kinds[int(problem.kind)] += 1;
        for (const auto& [kind, count] : kinds)
            std::printf(
                "  kind %d: %d, e.g. %s\n", kind, count,
                qPrintable(std::find_if(problems.begin(), problems.end(), [&](const auto& p) {
                               return int(p.kind) == kind;
                           })->text));
    }

    // A rename changes the names every item is checked against: every item is checked again,
    // the scripts stay parsed.
    {
        ProjectProblems finder;
        // The first find parses the scripts; the timed finds after it reuse them.
        finder.find(project);
        std::vector<double> renames;
        for (int run = 0; run < kRuns; ++run) {
            // Item 7 of window 5 is Field2 (7 % 3 = 1, 7 / 3 = 2). A new name each run makes every
            // look see a change, and the original name is put back afterwards.
            project.ArrWindows[5].ArrItems[7].Name = QStringLiteral("Renamed%1").arg(run);
            CpuTimer timer;
            timer.start();
            finder.find(project);
            renames.push_back(milliseconds(timer));
        }
        project.ArrWindows[5].ArrItems[7].Name = QStringLiteral("Field2");
        const Times renamed = summary(renames);
        std::printf("full refresh after a rename (every item checked again): median %.1f ms, "
                    "worst %.1f ms\n",
                    renamed.median, renamed.worst);
    }

    // Typing into a text of one step: the working copy changes, the rest stays.
    ProjectProblems finder;
    // Primes this finder so the typing looks below start with every script parsed.
    finder.find(project);
    // Button0 of Window3. Its first step is step 3, an add-record step, and setText rewrites that
    // step's slot 1.
    TItem working = project.ArrWindows[3].ArrItems[0];
    std::vector<double> typing;
    for (int run = 0; run < kRuns; ++run) {
        // The text grows by one 'x' per run, so each look sees a different text.
        setText(working.Actions[0],
                QStringLiteral("Hello [[Window3.Field1]] ") + QString(run, 'x'));
        CpuTimer timer;
        timer.start();
        // Passes the edited copy together with the window and item indices it was copied from.
        finder.find(project, {&working, 3, 0});
        typing.push_back(milliseconds(timer));
    }
    const Times warm = summary(typing);
    std::printf("refresh while typing (scripts kept): median %.1f ms, worst %.1f ms\n", warm.median,
                warm.worst);

    // Typing into a script: only that script is parsed again.
    const size_t parsedBefore = finder.scriptsParsed();
    std::vector<double> scripting;
    int scriptIndex = -1;
    // Keeps the last script step. On this button steps 213, 1053 and 1893 (n % 8 = 5) are scripts,
    // so the index ends at 9.
    for (int a = 0; a < int(working.Actions.size()); ++a)
        if (working.Actions[size_t(a)].ParamsI.value(QStringLiteral("ActionID")) == kActionScript)
            scriptIndex = a;
    // Runs not at all if no script step was found; the empty check below then skips the printout.
    for (int run = 0; run < kRuns && scriptIndex >= 0; ++run) {
        working.Actions[size_t(scriptIndex)].ParamsS.insert(
            QStringLiteral("SourceCode"), QStringLiteral("ShowMessage('%1');\r\n").arg(run));
        CpuTimer timer;
        timer.start();
        finder.find(project, {&working, 3, 0});
        scripting.push_back(milliseconds(timer));
    }
    if (!scripting.empty()) {
        const Times script = summary(scripting);
        std::printf("refresh while typing a script: median %.1f ms, worst %.1f ms, %zu scripts "
                    "parsed for %d looks\n",
                    script.median, script.worst, finder.scriptsParsed() - parsedBefore, kRuns);
    }
    // Only the first-look and typing medians decide the verdict. The exit code is 0 either way.
    const bool fast = cold.median < 50.0 && warm.median < 50.0;
    std::printf("%s\n", fast ? "under 50 ms: yes" : "under 50 ms: NO");
    return 0;
}
