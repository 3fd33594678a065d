#pragma once

// What the runtime's widget tests share: items placed on a program's main panel, steps as the
// Functions dialog stores them, and the environment that lets a program run inside a test
// process.

#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "model/GlobalValuesU.h"
#include "model/ItemU.h"
#include "runtime/RuntimeProgram.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace kivo::runtimetest {

// A visible item of the standard package at a place and size on the window's main panel.
inline TItem placedItem(int type, const QString& name, int x, int y, int width, int height,
                        const QString& parent = QStringLiteral("Panel10"))
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = x;
    item.Y = y;
    item.Width = width;
    item.Height = height;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = parent;
    return item;
}

// Messages are logged instead of shown, steps are traced to tracePath, and the per-user store
// lives in the test's folder.
inline void runProgramsQuietly(const QTemporaryDir& dir, const QString& tracePath)
{
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    qputenv("KIVO_RUNTIME_TRACE", tracePath.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

// The window the step tests click: the label Out, showing "start", and the button Run whose
// click runs the steps.
inline void fillRunWindow(TWindow& window, const QString& name, std::vector<TKivoAction> steps)
{
    window.Name = name;
    window.Width = 400;
    window.Height = 300;
    TItem out = placedItem(kItemLabel, QStringLiteral("Out"), 10, 250, 300, 16);
    out.Caption = QStringLiteral("start");
    window.ArrItems.push_back(out);
    TItem run = placedItem(kItemButton, QStringLiteral("Run"), 10, 10, 90, 24);
    run.Caption = QStringLiteral("Run");
    run.Actions = std::move(steps);
    window.ArrItems.push_back(run);
}

// A step as the Functions dialog stores it: values defined directly in slots 1, 2, ...; item
// actions name their target in Param5, Param9 (its window) and Param10.
inline TKivoAction storedStep(int actionId, int eventId, const QStringList& values,
                              const QString& target, const QString& targetWindow)
{
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info ? info->caption : QString());
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    static const char* const kSuffixes[] = {"", "b", "c", "d", "e", "f", "g"};
    for (int slot = 0; slot < values.size() && slot < 7; ++slot)
        step.ParamsS.insert(QStringLiteral("Param1%1").arg(QLatin1String(kSuffixes[slot])),
                            values[slot]);
    if (!target.isEmpty()) {
        step.ParamsS.insert(QStringLiteral("Param5"), target);
        step.ParamsS.insert(QStringLiteral("Param9"), targetWindow);
        step.ParamsI.insert(QStringLiteral("Param10"), 0);
    }
    return step;
}

// A program run by a test and what it needs around it: a folder of the test's own with the
// trace its steps are written to, and the project it runs (the program refers to it).
struct ProgramRun
{
    QTemporaryDir dir;
    QString tracePath;
    TProject project;
    std::unique_ptr<RuntimeProgram> program;

    // Once, before the first program: messages are logged instead of shown, steps traced.
    [[nodiscard]] bool prepare()
    {
        if (!dir.isValid())
            return false;
        tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
        runProgramsQuietly(dir, tracePath);
        return true;
    }

    // Starts the program of a project; one still running ends first.
    RuntimeProgram& start(const TProject& runs)
    {
        program.reset();
        project = runs;
        program = std::make_unique<RuntimeProgram>(project);
        program->start();
        return *program;
    }

    // The steps traced since the last look.
    std::vector<RunTraceEntry> trace() const { return RunTraceReader(tracePath).readNew(); }
};

} // namespace kivo::runtimetest
