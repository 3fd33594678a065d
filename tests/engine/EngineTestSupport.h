#pragma once

// Shared pieces of the engine tests: a program host that records what the steps asked of the
// program's windows (the widget side only; files and network peers are real), and helpers that
// build projects and steps the way the builder stores them.

#include "engine/ProgramHost.h"
#include "engine/StepRunner.h"
#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

namespace kivo::enginetest {

// One item of the recorded program: what its widget would show.
struct FakeItem
{
    QString text;
    std::optional<QString> number;
    std::optional<bool> checked;
    std::optional<QList<ListEntry>> entries;
};

class RecordingHost : public ProgramHost
{
public:
    QString title = QStringLiteral("My Program");
    QStringList windows{QStringLiteral("MainWindow")};
    QMap<QString, FakeItem> items; // by "Window.Item"

    // What the steps asked for, in order, e.g. "message:Hello" or "hideWindow:Second".
    QStringList calls;
    // "CAPTION: REASON" per reported failure.
    QStringList failures;
    std::vector<ItemActionRequest> itemActions;
    // Every thread that called the host.
    std::vector<std::thread::id> threads;
    // Set to make the next item action fail with this reason.
    QString itemActionFailure;

    void addItem(const QString& window, const QString& item, FakeItem value)
    {
        items.insert(window + QLatin1Char('.') + item, std::move(value));
    }

    QString programTitle() const override { return title; }
    bool hasWindow(const QString& window) const override { return windows.contains(window); }
    bool hasItem(const QString& window, const QString& item) const override
    {
        return items.contains(window + QLatin1Char('.') + item);
    }
    std::optional<QString> componentValue(const QString& window, const QString& item,
                                          ValueForm form) const override
    {
        const auto found = items.constFind(window + QLatin1Char('.') + item);
        if (found == items.cend())
            return std::nullopt;
        if (form == ValueForm::Number)
            return found->number;
        return found->text;
    }
    std::optional<bool> isChecked(const QString& window, const QString& item) const override
    {
        const auto found = items.constFind(window + QLatin1Char('.') + item);
        return found == items.cend() ? std::nullopt : found->checked;
    }
    std::optional<QList<ListEntry>> listEntries(const QString& window,
                                                const QString& item) const override
    {
        const auto found = items.constFind(window + QLatin1Char('.') + item);
        return found == items.cend() ? std::nullopt : found->entries;
    }

    HostResult showWindow(const QString& w) override { return record("showWindow:" + w); }
    HostResult hideWindow(const QString& w) override { return record("hideWindow:" + w); }
    HostResult resizeWindow(const QString& w, int width, int height) override
    {
        return record(QStringLiteral("resizeWindow:%1:%2x%3").arg(w).arg(width).arg(height));
    }
    HostResult moveWindow(const QString& w, int left, int top) override
    {
        return record(QStringLiteral("moveWindow:%1:%2,%3").arg(w).arg(left).arg(top));
    }
    HostResult toggleFullScreen() override { return record("fullScreen"); }
    HostResult showComponent(const QString& w, const QString& i) override
    {
        return record("showComponent:" + w + "." + i);
    }
    HostResult hideComponent(const QString& w, const QString& i) override
    {
        return record("hideComponent:" + w + "." + i);
    }
    HostResult moveComponent(const QString& w, const QString& i, int left, int top) override
    {
        return record(QStringLiteral("moveComponent:%1.%2:%3,%4").arg(w, i).arg(left).arg(top));
    }
    HostResult runItemAction(const ItemActionRequest& request) override
    {
        noteThread();
        itemActions.push_back(request);
        calls.append(QStringLiteral("item:%1:%2.%3:%4")
                         .arg(request.actionId)
                         .arg(request.window, request.item, request.values.join('|')));
        return itemActionFailure.isEmpty() ? HostResult::done()
                                           : HostResult::failure(itemActionFailure);
    }
    HostResult showMessage(const QString& text) override { return record("message:" + text); }
    HostResult beep() override { return record("beep"); }
    HostResult minimiseToTray() override { return record("minimiseToTray"); }
    HostResult restoreFromTray() override { return record("restoreFromTray"); }
    HostResult showTrayBalloon(const QString& text) override { return record("balloon:" + text); }
    HostResult startTimer() override { return record("startTimer"); }
    HostResult stopTimer() override { return record("stopTimer"); }
    HostResult closeProgram() override { return record("closeProgram"); }
    HostResult openWithPlatform(const QString& what) override { return record("open:" + what); }
    void reportFailure(const QString& caption, const QString& reason) override
    {
        noteThread();
        failures.append(caption + QStringLiteral(": ") + reason);
    }

private:
    HostResult record(const QString& call)
    {
        noteThread();
        calls.append(call);
        return HostResult::done();
    }
    void noteThread()
    {
        const std::lock_guard lock(m_mutex);
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex m_mutex;
};

// A project with the given windows, each holding the named items of the given kinds.
struct PlacedItem
{
    QString window;
    QString name;
    int itemType = kItemButton;
};

inline TProject projectWith(const QStringList& windows, const std::vector<PlacedItem>& items)
{
    TProject project;
    project.ArrWindows.clear();
    for (const QString& name : windows) {
        TWindow window;
        window.Name = name;
        project.ArrWindows.push_back(window);
    }
    for (const PlacedItem& placed : items) {
        for (TWindow& window : project.ArrWindows) {
            if (window.Name != placed.window)
                continue;
            TItem item;
            item.Name = placed.name;
            item.ItemType = placed.itemType;
            window.ArrItems.push_back(item);
        }
    }
    return project;
}

// A step as the Functions dialog stores it: the common keys and the target keys.
inline TKivoAction step(int actionId, int eventId = 12)
{
    TKivoAction action;
    action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    action.ParamsI.insert(QStringLiteral("EventID"), eventId);
    if (const ActionInfo* info = findAction(actionId))
        action.ParamsS.insert(QStringLiteral("Caption"), info->caption.trimmed());
    action.ParamsI.insert(QStringLiteral("Param10"), -1);
    action.ParamsS.insert(QStringLiteral("Param5"), QString());
    return action;
}

// The target keys of an item action.
inline TKivoAction itemStep(int actionId, const QString& window, const QString& item,
                            int windowIndex = 0, int eventId = 12)
{
    TKivoAction action = step(actionId, eventId);
    action.ParamsS.insert(QStringLiteral("Param5"), item);
    action.ParamsS.insert(QStringLiteral("Param9"), window);
    action.ParamsI.insert(QStringLiteral("Param10"), windowIndex);
    return action;
}

// A directly defined value in a slot, stored as the value-source dialog stores it.
inline void setDirect(TKivoAction& action, int slot, const QString& value)
{
    TValueSlot source;
    source.source = kSourceDirect;
    source.value = value;
    writeValueSlot(action, slot, source);
}

// A value read from an item.
inline void setFromComponent(TKivoAction& action, int slot, const QString& reference)
{
    TValueSlot source;
    source.source = kSourceComponent;
    source.value = reference;
    writeValueSlot(action, slot, source);
}

// A value from a file, an internet file or the registry: the whole text, nothing added.
inline TValueSlot locationSlot(int sourceKind, const QString& where, bool whereFromItem = false)
{
    TValueSlot source;
    source.source = sourceKind;
    source.location = where;
    source.locationFromItem = whereFromItem;
    return source;
}

inline void setFromLocation(TKivoAction& action, int slot, int sourceKind, const QString& where,
                            bool whereFromItem = false)
{
    writeValueSlot(action, slot, locationSlot(sourceKind, where, whereFromItem));
}

inline void setCondition(TKivoAction& action, int kind, const QString& item,
                         const QString& text = {}, int number = 0)
{
    action.ParamsI.insert(QStringLiteral("ConditionID"), kind);
    action.ParamsS.insert(QStringLiteral("ConditionParam3"), item);
    action.ParamsS.insert(QStringLiteral("ConditionParam1"), text);
    action.ParamsI.insert(QStringLiteral("ConditionParam2"), number);
}

// Settings that keep the tests away from the user's own files.
inline EngineSettings settingsIn(const QTemporaryDir& folder)
{
    EngineSettings settings;
    settings.userRegistryFile = folder.filePath(QStringLiteral("user-registry.ini"));
    settings.systemRegistryFile = folder.filePath(QStringLiteral("system-registry.ini"));
    settings.connectSeconds = 5;
    settings.transferSeconds = 30;
    return settings;
}

// A button whose click event has the given steps.
inline TItem buttonWith(std::vector<TKivoAction> actions, const QString& name = "Button1")
{
    TItem item;
    item.Name = name;
    item.ItemType = kItemButton;
    item.Actions = std::move(actions);
    return item;
}

// Names for TEST_P cases from a field called name.
struct NameOf
{
    template <typename Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

} // namespace kivo::enginetest
