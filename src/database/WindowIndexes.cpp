/*
 * Keeps the window indexes held outside the window array in step with a deletion.
 * shiftedWindowIndex maps one index. renumberAfterWindowDeletion applies it to every table's and
 * user type's forms, and to the target window index of the steps on every window's items and on
 * the tray, program and timer items.
 */
#include "database/WindowIndexes.h"

#include "functions/ActionCatalogue.h"

namespace kivo {

namespace {

void renumberSteps(TItem& item, int deletedIndex)
{
    const QString key = QString::fromLatin1(kTargetWindowIndexKey);
    for (TKivoAction& step : item.Actions) {
        // Only steps on an item keep a window index in Param10; for the others it is a value.
        if (!writesTargetKeys(step.ParamsI.value(QStringLiteral("ActionID"))))
            continue;
        step.ParamsI.insert(key, shiftedWindowIndex(step.ParamsI.value(key), deletedIndex));
    }
}

} // namespace

// Example with deletedIndex 3: 2 stays 2, 3 becomes -1, 5 becomes 4, and -1 stays -1.
int shiftedWindowIndex(int index, int deletedIndex)
{
    if (index < 0 || index < deletedIndex)
        return index;
    if (index == deletedIndex)
        return kMissingWindow;
    return index - 1;
}

void renumberAfterWindowDeletion(TProject& project, int deletedIndex)
{
    // A negative index names no window, so nothing moves.
    if (deletedIndex < 0)
        return;
    for (TEntity& table : project.ArrEntities) {
        table.NRFIndex = shiftedWindowIndex(table.NRFIndex, deletedIndex);
        table.ERFIndex = shiftedWindowIndex(table.ERFIndex, deletedIndex);
        table.VAFIndex = shiftedWindowIndex(table.VAFIndex, deletedIndex);
    }
    for (TUserType& userType : project.ArrUserTypes) {
        userType.SUFIndex = shiftedWindowIndex(userType.SUFIndex, deletedIndex);
        userType.SIFIndex = shiftedWindowIndex(userType.SIFIndex, deletedIndex);
        userType.CPFIndex = shiftedWindowIndex(userType.CPFIndex, deletedIndex);
        userType.OFIndex = shiftedWindowIndex(userType.OFIndex, deletedIndex);
    }
    for (TWindow& window : project.ArrWindows)
        for (TItem& item : window.ArrItems)
            renumberSteps(item, deletedIndex);
    for (TItem* item : {&project.TrayItem, &project.ProgramItem, &project.TimerItem})
        renumberSteps(*item, deletedIndex);
}

} // namespace kivo
