/*
 * Adds, deletes, names and renames the project's windows while keeping TDesignerState consistent
 * with them. Before the current window changes, an item being edited is written back into its own
 * window, then the selection is cleared. Deletion remaps CurrentWindow by index and never leaves
 * the project without a window. Renaming and name checks are delegated to the project-wide
 * reference functions.
 */
#include "designer/WindowList.h"

#include "functions/ProjectReferences.h"

#include <algorithm>

namespace kivo {

namespace {

bool nameTaken(const TProject& project, const QString& name)
{
    // The comparison is exact and case-sensitive.
    return std::any_of(project.ArrWindows.begin(), project.ArrWindows.end(),
                       [&](const TWindow& window) { return window.Name == name; });
}

void forgetSelection(TDesignerState& state)
{
    // All three fields are reset together, so no stale working copy remains tied to an index.
    state.CurrentItem = TDesignerState::emptyCurrentItem();
    state.CurrentItemIndex = -1;
    state.ItemBeingEdited = false;
}

// The working copy belongs to the current window; leaving that window must not lose it.
void keepEditedItem(TProject& project, TDesignerState& state)
{
    if (!state.ItemBeingEdited)
        return;
    const int windowIndex = state.CurrentWindow;
    if (windowIndex < 0 || windowIndex > project.WindowCount())
        return;
    TWindow& window = project.ArrWindows[size_t(windowIndex)];
    const int itemIndex = state.CurrentItemIndex;
    // The write-back happens only when the item index still lies inside that window.
    if (itemIndex >= 0 && itemIndex <= window.ItemsCount())
        window.ArrItems[size_t(itemIndex)].Assign(state.CurrentItem);
}

// Where the current window ends up when the window at `deleted` goes: the same window when it
// stays, otherwise the one that took its place, or the new last one.
int currentAfterDeletion(int current, int deleted, int remainingCount)
{
    // Current 3 with window 1 deleted and 4 left gives 2. Current 3, the last, deleted with 3 left
    // clamps to 2. An invalid current of -1 clamps to 0.
    const int shifted = current > deleted ? current - 1 : current;
    return std::clamp(shifted, 0, remainingCount - 1);
}

} // namespace

QStringList windowNames(const TProject& project)
{
    QStringList names;
    names.reserve(qsizetype(project.ArrWindows.size()));
    for (const TWindow& window : project.ArrWindows)
        names.append(window.Name);
    return names;
}

QString newWindowName(const TProject& project, int index)
{
    // A negative index is treated as 0.
    int number = std::max(index, 0);
    QString name = QStringLiteral("Window") + QString::number(number);
    // With "Window2" already taken, index 2 moves on to "Window3", and further while those are
    // taken.
    while (nameTaken(project, name))
        name = QStringLiteral("Window") + QString::number(++number);
    return name;
}

int NewWindow(TProject& project, TDesignerState& state)
{
    // The write-back must come before forgetSelection, which discards the working copy.
    keepEditedItem(project, state);
    forgetSelection(state);
    // WindowCount() is one less than the size, so this index is where push_back puts the new
    // window.
    const int index = project.WindowCount() + 1;
    TWindow window = TProject::newMainWindow();
    window.Name = newWindowName(project, index);
    project.ArrWindows.push_back(std::move(window));
    state.CurrentWindow = index;
    return index;
}

DeleteResult DeleteWindow(TProject& project, TDesignerState& state, int listPosition)
{
    DeleteResult result;
    if (listPosition < 0 || listPosition > project.WindowCount())
        return result;
    result.deleted = true;

    const int current = state.CurrentWindow;
    // This is decided before the array changes. An already invalid current window also counts as
    // going.
    const bool currentGoes =
        current == listPosition || current < 0 || current > project.WindowCount();
    // The only window is replaced rather than erased, so index 0 stays valid. Afterwards one
    // window remains and current becomes 0.
    if (project.WindowCount() == 0) {
        project.ArrWindows.front() = TProject::newMainWindow();
    } else {
        project.ArrWindows.erase(project.ArrWindows.begin() + listPosition);
    }
    state.CurrentWindow =
        currentAfterDeletion(current, listPosition, int(project.ArrWindows.size()));
    if (currentGoes) {
        forgetSelection(state);
        result.currentChanged = true;
    }
    return result;
}

QString windowNameProblem(const TProject& project, int index, const QString& name)
{
    return nameProblemForWindow(project, index, name);
}

void renameWindow(TProject& project, TDesignerState& state, int index, const QString& newName)
{
    // An out-of-range index returns before the state is handed on.
    if (index < 0 || index > project.WindowCount())
        return;
    renameWindowEverywhere(project, index, newName, &state);
}

} // namespace kivo
