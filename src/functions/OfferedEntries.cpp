/*
 * Builds and queries the flat catalogue of entries the Functions dialog offers, and links stored
 * steps back to it. buildOfferedEntries rebuilds the list in place, so existing positions keep
 * their action object and each entry's ListBoxIndex equals its position. Captions come from
 * actionCaption, which adds the item's component reference when the action takes one. stepCaption
 * and findEntryOfStep resolve a step's target by window index and item name, and storeEntryKeys
 * writes those keys when a step is made from an entry.
 */
#include "functions/OfferedEntries.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "model/GlobalValuesU.h"

namespace kivo {

namespace {

const QString kActionIdKey = QStringLiteral("ActionID");
const QString kCaptionKey = QStringLiteral("Caption");

// Fills the entry at `position`, reusing its action object when there is one.
TExecution& entryAt(std::vector<TExecution>& entries, size_t position)
{
    // Growing the list adds default entries; positions already present are reused, so their Action
    // keeps its UniqueID.
    if (position >= entries.size())
        entries.resize(position + 1);
    return entries[position];
}

void fill(TExecution& entry, int line, int actionId, const QString& caption)
{
    entry.ListBoxIndex = line;
    entry.Action.ParamsI.insert(kActionIdKey, actionId);
    entry.Action.ParamsS.insert(kCaptionKey, caption);
    // Clearing the location fields keeps a reused entry from carrying the item it held in the last
    // build; item entries set them again afterwards.
    entry.ComponentName.clear();
    entry.WindowName.clear();
    entry.WindowIndex = -1;
    entry.ComponentIndex = -1;
    entry.CustomFunctionIndex = -1;
}

} // namespace

int TExecution::actionId() const
{
    return Action.ParamsI.value(kActionIdKey);
}

QString TExecution::caption() const
{
    return Action.ParamsS.value(kCaptionKey);
}

void buildOfferedEntries(const TProject& project,
                         const std::vector<TCustomFunctionEntry>& customFunctions,
                         std::vector<TExecution>& entries)
{
    size_t count = 0;
    auto next = [&](int actionId, const QString& caption) -> TExecution& {
        TExecution& entry = entryAt(entries, count);
        // The line is the running count, so each entry's ListBoxIndex equals its position in
        // entries.
        fill(entry, static_cast<int>(count), actionId, caption);
        ++count;
        return entry;
    };

    for (const ActionInfo* info : generalActions())
        next(info->id, info->caption);

    for (int kind : offeredItemKinds()) {
        const auto actions = offeredActionsOfKind(kind);
        for (const TComponentRef& item : itemsOfKinds(project, {kind})) {
            for (const ActionInfo* info : actions) {
                TExecution& entry = next(
                    info->id, actionCaption(project, info->id, item.windowIndex, item.itemIndex));
                entry.ComponentName = item.itemName;
                entry.WindowName = item.windowName;
                entry.WindowIndex = item.windowIndex;
                entry.ComponentIndex = item.itemIndex;
            }
        }
    }

    auto addCustomFunction = [&](size_t index) {
        TExecution& entry = next(kActionCustomFunction, customFunctions[index].Name);
        entry.ComponentName = QString::fromLatin1(kCustomFunctionsComponent);
        entry.CustomFunctionIndex = static_cast<int>(index);
    };
    // Every custom function gets an entry, and each finished one gets a second entry with the same
    // record index; findEntryOfStep returns the earlier of the two.
    for (size_t i = 0; i < customFunctions.size(); ++i)
        addCustomFunction(i);
    for (size_t i = 0; i < customFunctions.size(); ++i)
        if (customFunctions[i].Status == kCustomFunctionFinished)
            addCustomFunction(i);

    // Drops entries left over from a larger earlier build.
    entries.resize(count);
}

QStringList entryCaptions(const std::vector<TExecution>& entries)
{
    QStringList captions;
    captions.reserve(static_cast<qsizetype>(entries.size()));
    for (const TExecution& entry : entries)
        captions.append(entry.caption());
    return captions;
}

QString actionCaption(const TProject& project, int actionId, int windowIndex, int itemIndex)
{
    const ActionInfo* info = findAction(actionId);
    if (!info)
        return QString();
    if (!info->captionTakesReference())
        return info->caption;
    // A negative index, or one past the project's windows or the window's items, leaves the
    // caption without a reference.
    if (windowIndex < 0 || windowIndex > project.WindowCount())
        return info->caption;
    const TWindow& window = project.ArrWindows[static_cast<size_t>(windowIndex)];
    if (itemIndex < 0 || itemIndex > window.ItemsCount())
        return info->caption;
    return info->caption +
           componentReference(window.Name, window.ArrItems[static_cast<size_t>(itemIndex)].Name);
}

QString stepCaption(const TProject& project, const TKivoAction& step)
{
    const int actionId = step.ParamsI.value(kActionIdKey);
    if (!writesTargetKeys(actionId))
        return actionCaption(project, actionId, -1, -1);
    const int windowIndex = step.ParamsI.value(QLatin1String(kTargetWindowIndexKey));
    // When findItemIndex gives a negative index, actionCaption falls back to the bare caption.
    const int itemIndex =
        findItemIndex(project, windowIndex, step.ParamsS.value(QLatin1String(kTargetItemKey)));
    return actionCaption(project, actionId, windowIndex, itemIndex);
}

int findEntryOfStep(const std::vector<TExecution>& entries, const TProject& project,
                    const TKivoAction& step)
{
    const int actionId = step.ParamsI.value(kActionIdKey);
    const ActionInfo* info = findAction(actionId);
    if (!info || actionId == kActionScript)
        return -1;

    // Cheap integer fields first: a large project offers tens of thousands of entries.
    auto firstWith = [&](auto&& matches) {
        for (const TExecution& entry : entries)
            if (matches(entry) && entry.actionId() == actionId)
                return entry.ListBoxIndex;
        return -1;
    };

    // Example: a step with Param2 3 finds the first entry whose record index is 3 and whose action
    // matches; when none has it, the first custom function entry is taken.
    if (actionId == kActionCustomFunction) {
        const int record = step.ParamsI.value(QStringLiteral("Param2"));
        const int line =
            firstWith([&](const TExecution& entry) { return entry.CustomFunctionIndex == record; });
        return line >= 0 ? line : firstWith([](const TExecution& entry) {
            return entry.CustomFunctionIndex >= 0;
        });
    }
    if (!info->isItemAction())
        return firstWith([](const TExecution& entry) { return entry.WindowIndex < 0; });

    const int windowIndex = step.ParamsI.value(QLatin1String(kTargetWindowIndexKey));
    // A step with no stored window falls back to the first item entry of the same action, whatever
    // its item.
    if (windowIndex == -1)
        return firstWith([](const TExecution& entry) { return entry.WindowIndex >= 0; });
    const int itemIndex =
        findItemIndex(project, windowIndex, step.ParamsS.value(QLatin1String(kTargetItemKey)));
    if (itemIndex < 0)
        return -1;
    return firstWith([&](const TExecution& entry) {
        return entry.WindowIndex == windowIndex && entry.ComponentIndex == itemIndex;
    });
}

void storeEntryKeys(TKivoAction& step, const TExecution& entry, int eventId,
                    const TProject& project)
{
    // The step takes its entry's UniqueID rather than a new one.
    step.ParamsI.insert(QStringLiteral("UniqueID"),
                        entry.Action.ParamsI.value(QStringLiteral("UniqueID")));
    step.ParamsI.insert(kActionIdKey, entry.actionId());
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    step.ParamsS.insert(kCaptionKey, entry.caption());
    if (!writesTargetKeys(entry.actionId()))
        return;
    // The window index is looked up by name in the current project rather than taken from the
    // entry.
    const int windowIndex = findWindowIndex(project, entry.WindowName);
    if (windowIndex < 0)
        return;
    step.ParamsS.insert(QLatin1String(kTargetItemKey), entry.ComponentName);
    step.ParamsS.insert(QLatin1String(kTargetWindowKey), entry.WindowName);
    step.ParamsI.insert(QLatin1String(kTargetWindowIndexKey), windowIndex);
}

} // namespace kivo
