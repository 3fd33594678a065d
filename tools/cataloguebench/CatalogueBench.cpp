// Prints how long building the offered entries takes for a project with many items (the
// Functions dialog rebuilds them every time it shows), how long finding the entries of
// edited steps takes, and how fast value slots are read (the runtime reads one per value).

#include "functions/ActionCatalogue.h"
#include "functions/OfferedEntries.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace kivo;

namespace {

constexpr int kWindows = 50;
constexpr int kItemsPerWindow = 200;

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

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    const TProject project = largeProject();
    std::vector<TExecution> entries;

    QElapsedTimer timer;
    timer.start();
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
        const TExecution& entry = entries[entries.size() - 1 - static_cast<size_t>(s)];
        TKivoAction step;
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
    return 0;
}
