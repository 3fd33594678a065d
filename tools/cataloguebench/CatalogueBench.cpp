// Prints how long building the offered entries takes for a project with many items (the
// Functions dialog rebuilds them every time it shows), how long finding the entries of
// edited steps takes, and how fast value slots are read (the runtime reads one per value).
// Then how long listing every reference to a window or item and renaming an item or a window
// take in a project of 30 windows, 600 items and 2,000 steps that name them (goal: a rename
// under 100 ms).

#include "functions/ActionCatalogue.h"
#include "functions/OfferedEntries.h"
#include "functions/ProjectReferences.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kivo;

namespace {

// Builds two synthetic projects and times the functions library on them. A project of 50 windows
// with 200 items each feeds buildOfferedEntries, the entry lookup and the value-slot reads in
// main. A smaller project whose steps name each other's items feeds renameBench. Each timing
// restarts one QElapsedTimer just before the measured calls and reads it through milliseconds. The
// lookups index into the entries the builds filled, so they must run after the builds, and
// renameBench runs listing, item renames and window renames one after another on the same project.
constexpr int kWindows = 50;
constexpr int kItemsPerWindow = 200;

// Every window reuses the names Item0 to Item199, so names repeat across windows. Kinds cycle
// through offeredItemKinds, which must not be empty for the modulo, and 50 × 200 gives 10,000
// items.
TProject largeProject()
{
    const auto& kinds = offeredItemKinds();
    TProject project;
    project.ArrWindows.clear();
    for (int w = 0; w < kWindows; ++w) {
        TWindow window;
        window.Name = QStringLiteral("Window%1").arg(w);
        for (int i = 0; i < kItemsPerWindow; ++i) {
            TItem item;
            item.ItemType = kinds[static_cast<size_t>(i) % kinds.size()];
            item.Name = QStringLiteral("Item%1").arg(i);
            window.ArrItems.push_back(item);
        }
        project.ArrWindows.push_back(window);
    }
    return project;
}

// nsecsElapsed counts nanoseconds, so dividing by 1e6 gives fractional milliseconds, e.g.
// 2,500,000 ns gives 2.5 ms.
double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

constexpr int kRenameWindows = 30;
constexpr int kRenameItemsPerWindow = 20;
constexpr int kRenameSteps = 2000;

QString formName(int w)
{
    return QStringLiteral("Form%1").arg(w);
}

QString fieldName(int i)
{
    return QStringLiteral("Field%1").arg(i);
}

// One step of a kind that names an item, cycling through texts, item steps, value slots,
// conditions, database fields, scripts and component steps.
TKivoAction referencingStep(int s, int w, int i, int w2, int i2)
{
    const QString reference = formName(w) + QLatin1Char('.') + fieldName(i);
    const QString other = formName(w2) + QLatin1Char('.') + fieldName(i2);
    TKivoAction step(QStringLiteral("Step"));
    step.ParamsI.insert(QStringLiteral("EventID"), 12);
    const auto text = [&step](const char* key, const QString& value) {
        step.ParamsS.insert(QString::fromLatin1(key), value);
    };
    const auto number = [&step](const char* key, int value) {
        step.ParamsI.insert(QString::fromLatin1(key), value);
    };
    // s % 7 picks the kind, and 2,000 = 7 × 285 + 5, so cases 0 to 4 get 286 steps and cases 5 and
    // 6 get 285.
    switch (s % 7) {
    case 0:
        number("ActionID", kActionDisplayMessage);
        text("Param1", QStringLiteral("Total: [[%1]] and [[%2]].").arg(reference, other));
        break;
    case 1:
        number("ActionID", kActionTextFieldText);
        text("Caption", findAction(kActionTextFieldText)->caption + reference);
        text("Param5", fieldName(i));
        text("Param9", formName(w));
        number("Param10", w);
        break;
    case 2:
        number("ActionID", kActionDisplayMessage);
        number("Param2", kSourceComponent);
        text("Param1", reference);
        break;
    case 3:
        number("ActionID", kActionBeep);
        number("ConditionID", 5);
        text("ConditionParam3", fieldName(i));
        break;
    case 4:
        number("ActionID", kActionAddRecord);
        text("Param9", QStringLiteral("a=%1||||b=%2||||c=42||||").arg(reference, other));
        break;
    case 5:
        number("ActionID", kActionScript);
        text("SourceCode", QStringLiteral("var n: Integer;\r\nbegin\r\n  // %1 is read\r\n"
                                          "  %1.Text := %2.Text + '%1';\r\n"
                                          "  n := Length(%2.Text);\r\nend;\r\n")
                               .arg(reference, other));
        break;
    default:
        number("ActionID", kActionHideComponent);
        text("Param1", fieldName(i));
        break;
    }
    return step;
}

TProject referencingProject()
{
    TProject project;
    project.ArrWindows.clear();
    for (int w = 0; w < kRenameWindows; ++w) {
        TWindow window;
        window.Name = formName(w);
        for (int i = 0; i < kRenameItemsPerWindow; ++i) {
            TItem item;
            item.ItemType = kItemTextField;
            item.Name = fieldName(i);
            window.ArrItems.push_back(item);
        }
        project.ArrWindows.push_back(window);
    }
    for (int s = 0; s < kRenameSteps; ++s) {
        const int w = s % kRenameWindows;
        // i advances once per full pass over the windows, so steps 0 to 29 go to Field0 of Form0
        // to Form29 and steps 30 to 59 go to Field1. The cycle repeats every 600 steps, so each
        // item carries 3 or 4 steps.
        const int i = (s / kRenameWindows) % kRenameItemsPerWindow;
        // The owner is passed last, so each step names another item first and its own owner
        // second. For example, s = 7 sits on Form7.Field0 (case 0) and shows Form22.Field2 and
        // Form7.Field0.
        const int w2 = (s * 7 + 3) % kRenameWindows;
        const int i2 = (s * 11 + 5) % kRenameItemsPerWindow;
        project.ArrWindows[size_t(w)].ArrItems[size_t(i)].Actions.push_back(
            referencingStep(s, w2, i2, w, i));
    }
    return project;
}

// Takes the vector by value, so sorting leaves the caller's list untouched. It must not be empty,
// and with 21 runs it returns index 10, the 11th fastest.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void renameBench()
{
    TProject project = referencingProject();
    // An odd run count gives median a single middle value.
    constexpr int kRuns = 21;
    QElapsedTimer timer;
    std::vector<double> listing;
    size_t references = 0;
    for (int r = 0; r < kRuns; ++r) {
        timer.restart();
        // Only the count from the last run is kept for printing.
        references = listProjectReferences(project).size();
        listing.push_back(milliseconds(timer));
    }
    std::printf("listing every reference (%zu) of %d windows, %d items, %d steps: %.1f ms\n",
                references, kRenameWindows, kRenameWindows * kRenameItemsPerWindow, kRenameSteps,
                median(listing));

    std::vector<double> itemRenames;
    int rewritten = 0;
    for (int r = 0; r < kRuns; ++r) {
        // Even runs rename item 3 of window 7 to Renamed and odd runs rename it back to Field3, so
        // every run asks for a different name than the one before. The last run (r = 20) asks for
        // Renamed.
        const QString name = r % 2 == 0 ? QStringLiteral("Renamed") : fieldName(3);
        timer.restart();
        // max keeps the largest count any run reported.
        rewritten = std::max(rewritten, renameItemEverywhere(project, 7, 3, name));
        itemRenames.push_back(milliseconds(timer));
    }
    std::printf("renaming an item (%d references rewritten): %.1f ms (goal: under 100 ms)\n",
                rewritten, median(itemRenames));

    std::vector<double> windowRenames;
    rewritten = 0;
    for (int r = 0; r < kRuns; ++r) {
        // Same alternation for window 7, between Renamed and Form7.
        const QString name = r % 2 == 0 ? QStringLiteral("Renamed") : formName(7);
        timer.restart();
        rewritten = std::max(rewritten, renameWindowEverywhere(project, 7, name));
        windowRenames.push_back(milliseconds(timer));
    }
    std::printf("renaming a window (%d references rewritten): %.1f ms (goal: under 100 ms)\n",
                rewritten, median(windowRenames));
}

} // namespace

int main()
{
    const TProject project = largeProject();
    std::vector<TExecution> entries;

    QElapsedTimer timer;
    timer.start();
    // The first call gets an empty vector, and the call below gets the same vector back already
    // filled.
    buildOfferedEntries(project, {}, entries);
    std::printf("first build: %zu entries for %d items in %.1f ms\n", entries.size(),
                kWindows * kItemsPerWindow, milliseconds(timer));

    timer.restart();
    buildOfferedEntries(project, {}, entries);
    std::printf("rebuild reusing the entries: %.1f ms\n", milliseconds(timer));

    constexpr int kSteps = 1000;
    timer.restart();
    int found = 0;
    for (int s = 0; s < kSteps; ++s) {
        // Walks the last 1,000 entries backwards, so entries must hold at least 1,000. With s = 0
        // the walk starts at the final entry.
        const TExecution& entry = entries[entries.size() - 1 - static_cast<size_t>(s)];
        TKivoAction step;
        // 12 matches the EventID that referencingStep gives its steps. A step counts as found only
        // when the lookup returns the ListBoxIndex of the entry it was built from.
        storeEntryKeys(step, entry, 12, project);
        found += findEntryOfStep(entries, project, step) == entry.ListBoxIndex ? 1 : 0;
    }
    std::printf("finding %d edited item steps (%d found): %.1f ms\n", kSteps, found,
                milliseconds(timer));

    constexpr int kReads = 100000;
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionButtonCaption);
    timer.restart();
    int sources = 0;
    for (int r = 0; r < kReads; ++r)
        sources += readValueSlot(step, 1).source;
    std::printf("%d value slot reads: %.1f ms (%d)\n", kReads, milliseconds(timer), sources);

    renameBench();
    return 0;
}
