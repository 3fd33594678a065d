/*
 * A scripting host for tests that keeps windows, items, printed text and dialog traffic in public
 * fields, plus helpers that compile and run a script and turn its outcome into one string. A test
 * fills windows with addItem and primes answers, yes or stop before the run. After the run it
 * compares the text from runForOutput and inspects messages, beeps, closed, windowShown or the
 * item values. Window and item names are found case-insensitively through findWindow and findItem,
 * but property access then uses the exact stored keys those lookups return. Line positions are
 * 1-based, and a missing item or an out-of-range line throws ScriptHostError.
 */
#pragma once

#include "script/ScriptConsoleHost.h"
#include "script/ScriptHost.h"
#include "script/ScriptProgram.h"

#include <QHash>
#include <QStringList>

#include <atomic>

namespace kivo {

// A program with a few items, kept as plain values: the one place where a stand-in for the
// real windows is right, because the real items come in the runtime's end-to-end tests.
class FakeScriptHost : public ScriptHost
{
public:
    // Only the properties present in values can be read or written; any other property throws. The
    // lines list backs the Items and ItemsCount properties, and type is copied into the
    // ScriptItemRef that findItem returns.
    struct Item
    {
        int type = 0;
        QHash<ScriptProperty, QVariant> values;
        QStringList lines;
    };

    QString output;
    QStringList messages;
    // inputBox takes answers from the front; once the list is empty it returns the caller's
    // default text.
    QStringList answers; // InputBox answers, in order
    // Returned unchanged for every askYesNo, so a single run cannot answer yes to one question and
    // no to another.
    bool yes = true;
    int beeps = 0;
    bool closed = false;
    // Read with load() in shouldStop; because it is atomic, another thread may set it while a
    // script is running.
    std::atomic<bool> stop{false};
    // The keys here decide which windows exist for hasProgramWindows and findWindow, whether or
    // not the window has any items.
    QHash<QString, QString> windowTitles;       // window -> title
    QHash<QString, bool> windowShown;           // window -> shown
    QHash<QString, QHash<QString, Item>> items; // window -> item name -> item
    // Incremented before any check, so it also counts reads and writes that end in
    // ScriptHostError.
    int propertyCalls = 0;

    // Also sets the window's title to the window name followed by " title", so a window with items
    // is always findable. Adding an item under an existing name replaces it.
    void addItem(const QString& window, const QString& name, int type,
                 QHash<ScriptProperty, QVariant> values = {}, QStringList lines = {})
    {
        windowTitles.insert(window, window + QStringLiteral(" title"));
        items[window].insert(name, Item{type, std::move(values), std::move(lines)});
    }

    bool hasProgramWindows() const override { return !windowTitles.isEmpty(); }
    std::optional<QString> findWindow(const QString& name) const override;
    std::optional<ScriptItemRef> findItem(const QString& window,
                                          const QString& item) const override;
    QVariant property(const ScriptItemRef& target, ScriptProperty property, int index) override;
    void setProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                     const QVariant& value) override;
    void callMethod(const ScriptItemRef& target, ScriptItemMethod method,
                    const QVariant& argument) override;
    void write(const QString& text) override { output += text; }
    void showMessage(const QString& text) override { messages.append(text); }
    // The prompt is logged with an "ask: " prefix so tests can check its order among the other
    // messages.
    QString inputBox(const QString&, const QString& prompt, const QString& defaultText) override
    {
        messages.append(QStringLiteral("ask: ") + prompt);
        return answers.isEmpty() ? defaultText : answers.takeFirst();
    }
    bool askYesNo(const QString& question) override
    {
        messages.append(QStringLiteral("question: ") + question);
        return yes;
    }
    void beep() override { ++beeps; }
    void closeProgram() override { closed = true; }
    bool shouldStop() override { return stop.load(); }

private:
    // Looks up the exact window and item keys, with no case folding, and throws if either key is
    // absent.
    Item& item(const ScriptItemRef& target);
};

// What a script printed, then "error LINE: MESSAGE" for a syntax or run-time error, "halt N"
// after Halt(n) and "stopped" for a script stopped by its limits.
QString runForOutput(const QString& source, ScriptHost& host, const ScriptLimits& limits = {});
// Uses a fresh FakeScriptHost and default limits, so no items, answers or stop request are
// present.
QString runForOutput(const QString& source);

inline std::optional<QString> FakeScriptHost::findWindow(const QString& name) const
{
    // Linear scan that returns the stored spelling, so a search for "MAIN" finds the key "Main"
    // and returns "Main".
    for (auto it = windowTitles.begin(); it != windowTitles.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

inline std::optional<ScriptItemRef> FakeScriptHost::findItem(const QString& window,
                                                             const QString& item) const
{
    // The window key must match exactly, so callers pass the spelling that findWindow returned.
    // Only the item name is compared case-insensitively.
    const auto found = items.constFind(window);
    if (found == items.constEnd())
        return std::nullopt;
    for (auto it = found->begin(); it != found->end(); ++it) {
        if (it.key().compare(item, Qt::CaseInsensitive) == 0)
            return ScriptItemRef{window, it.key(), it->type};
    }
    return std::nullopt;
}

inline FakeScriptHost::Item& FakeScriptHost::item(const ScriptItemRef& target)
{
    // contains is checked first because operator[] on a non-const QHash would insert an empty
    // entry for an unknown window or item.
    if (!items.contains(target.window) || !items[target.window].contains(target.item))
        throw ScriptHostError(QStringLiteral("no item %1.%2").arg(target.window, target.item));
    return items[target.window][target.item];
}

inline QVariant FakeScriptHost::property(const ScriptItemRef& target, ScriptProperty property,
                                         int index)
{
    ++propertyCalls;
    // An empty item name targets the window itself, and every property then reads its title. An
    // unknown window gives an empty string.
    if (target.item.isEmpty())
        return windowTitles.value(target.window);
    Item& it = item(target);
    if (property == ScriptProperty::ItemsCount)
        return int(it.lines.size());
    if (property == ScriptProperty::Items) {
        // 1-based: with three lines, index 3 returns lines[2], while 0 or 4 throws.
        if (index < 1 || index > it.lines.size())
            throw ScriptHostError(QStringLiteral("There is no line %1.").arg(index));
        return it.lines[index - 1];
    }
    // contains tells an absent property apart from one that is stored with a null value.
    if (!it.values.contains(property))
        throw ScriptHostError(QStringLiteral("The item has no such property."));
    return it.values.value(property);
}

inline void FakeScriptHost::setProperty(const ScriptItemRef& target, ScriptProperty property,
                                        int index, const QVariant& value)
{
    ++propertyCalls;
    // Any property written on the window target replaces its title. operator[] creates the entry
    // when it is missing, which also makes that window findable.
    if (target.item.isEmpty()) {
        windowTitles[target.window] = value.toString();
        return;
    }
    Item& it = item(target);
    // ItemsCount has no branch here, so writing it fails unless values happens to hold that key.
    if (property == ScriptProperty::Items) {
        if (index < 1 || index > it.lines.size())
            throw ScriptHostError(QStringLiteral("There is no line %1.").arg(index));
        it.lines[index - 1] = value.toString();
        return;
    }
    if (!it.values.contains(property))
        throw ScriptHostError(QStringLiteral("The item has no such property."));
    it.values[property] = value;
}

inline void FakeScriptHost::callMethod(const ScriptItemRef& target, ScriptItemMethod method,
                                       const QVariant& argument)
{
    switch (method) {
    case ScriptItemMethod::Show:
    case ScriptItemMethod::Hide:
        // Only the window is recorded; the item name and the window's existence are not checked.
        windowShown[target.window] = method == ScriptItemMethod::Show;
        return;
    case ScriptItemMethod::ItemsAdd:
        item(target).lines.append(argument.toString());
        return;
    case ScriptItemMethod::ItemsDelete: {
        Item& it = item(target);
        // A non-numeric argument converts to 0 and so is rejected like any out-of-range row.
        const int row = argument.toInt();
        if (row < 1 || row > it.lines.size())
            throw ScriptHostError(QStringLiteral("There is no line %1.").arg(row));
        it.lines.removeAt(row - 1);
        return;
    }
    case ScriptItemMethod::ItemsClear:
        item(target).lines.clear();
        return;
    }
}

inline QString runForOutput(const QString& source, ScriptHost& host, const ScriptLimits& limits)
{
    ScriptProblem problem;
    // On a compile error the function returns at once, so no output appears and the program never
    // runs.
    const auto program = ScriptProgram::compile(source, &host, problem);
    if (!program)
        return QStringLiteral("error %1: %2").arg(problem.line).arg(problem.message);
    const ScriptOutcome outcome = program->run(host, limits);
    QString out;
    // Printed text is only available from a FakeScriptHost; any other host yields just the outcome
    // marker. The text is not cleared between runs, so a reused fake accumulates output.
    if (auto* fake = dynamic_cast<FakeScriptHost*>(&host))
        out = fake->output;
    switch (outcome.kind) {
    case ScriptOutcome::Finished:
        break;
    case ScriptOutcome::Halted:
        // The marker is appended with no separator: output "ab" followed by Halt(3) gives "abhalt
        // 3".
        out += QStringLiteral("halt %1").arg(outcome.exitCode);
        break;
    case ScriptOutcome::Failed:
        out += QStringLiteral("error %1: %2").arg(outcome.line).arg(outcome.message);
        break;
    case ScriptOutcome::Stopped:
        out += QStringLiteral("stopped");
        break;
    }
    return out;
}

inline QString runForOutput(const QString& source)
{
    FakeScriptHost host;
    return runForOutput(source, host);
}

} // namespace kivo
