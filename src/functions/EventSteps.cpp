/*
 * Keeps an item's event steps and scripts in its flat Actions list, where each step names its
 * event in EventID and its action in ActionID. Functions find an event's steps by scanning the
 * whole list with stepsOfEvent; deleteStep and duplicateStep take positions in Actions, while
 * moveStep counts lines among one event's steps only. Scripts pass through linesOf in both
 * directions: they are stored with CRLF line ends and a final break, and are edited joined by LF.
 */
#include "functions/EventSteps.h"

#include "functions/ActionCatalogue.h"
#include "functions/OfferedEntries.h"
#include "model/GlobalValuesU.h"

#include <QRegularExpression>
#include <QStringList>

namespace kivo {

namespace {

// Parameter names shared with stored projects: ActionID and EventID live in ParamsI, SourceCode in
// ParamsS.
const QString kActionIdKey = QStringLiteral("ActionID");
const QString kEventIdKey = QStringLiteral("EventID");
const QString kSourceCodeKey = QStringLiteral("SourceCode");

int actionIdOf(const TKivoAction& action)
{
    return action.ParamsI.value(kActionIdKey);
}

// The editor's lines: any of the three line break conventions ends a line, and a break at the
// very end closes the last line rather than opening an empty one.
QStringList linesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(kBreak);
    // Example: "a\r\nb\n" splits into "a", "b" and an empty tail, which is dropped; a lone break
    // gives one empty line, since only the last piece is removed.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

std::vector<int> stepsOfEvent(const TItem& item, int eventId)
{
    std::vector<int> steps;
    // The returned indices are positions in Actions, ascending, so steps of other events lying
    // between them are passed over.
    for (int index = 0; index <= item.ActionCount(); ++index)
        if (item.Actions[size_t(index)].ParamsI.value(kEventIdKey) == eventId)
            steps.push_back(index);
    return steps;
}

bool hasScriptStep(const TItem& item)
{
    for (const TKivoAction& action : item.Actions)
        if (actionIdOf(action) == kActionScript)
            return true;
    return false;
}

QString scriptStepLine(const QString& source)
{
    // The first line that says something, so that a script is recognised in the list.
    for (const QString& line : source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString text = line.trimmed();
        if (!text.isEmpty())
            return QStringLiteral("Script: ") + text;
    }
    return QString::fromLatin1(kScriptCaption);
}

QString stepListLine(const TProject& project, const TKivoAction& step)
{
    const int actionId = actionIdOf(step);
    if (actionId == kActionScript)
        return scriptStepLine(step.ParamsS.value(kSourceCodeKey));
    const QString caption = stepCaption(project, step);
    if (actionId == kActionCustomFunction) {
        // The function's own name (stored with the step) tells one custom function from the
        // other; the catalogue caption is only "Custom Function".
        const QString name = step.ParamsS.value(QStringLiteral("Param3")).trimmed();
        return QStringLiteral("Custom Function: ") + (name.isEmpty() ? caption : name);
    }
    return caption;
}

bool sameSteps(const std::vector<TKivoAction>& a, const std::vector<TKivoAction>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].ParamsI == b[i].ParamsI) || !(a[i].ParamsS == b[i].ParamsS))
            return false;
    return true;
}

bool deleteStep(TItem& item, int index)
{
    if (index < 0 || index > item.ActionCount())
        return false;
    item.Actions.erase(item.Actions.begin() + index);
    return true;
}

bool moveStep(TItem& item, int eventId, int from, int to)
{
    const std::vector<int> places = stepsOfEvent(item, eventId);
    const int count = int(places.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    std::vector<TKivoAction> order;
    order.reserve(places.size());
    for (const int index : places)
        order.push_back(item.Actions[size_t(index)]);
    TKivoAction moved = std::move(order[size_t(from)]);
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, std::move(moved));
    for (size_t i = 0; i < places.size(); ++i)
        item.Actions[size_t(places[i])] = std::move(order[i]);
    return true;
}

int duplicateStep(TItem& item, int index)
{
    if (index < 0 || index > item.ActionCount())
        return -1;
    // The copy keeps its EventID, so it becomes the next step of the same event; every action
    // after index shifts one place back.
    TKivoAction copy = item.Actions[size_t(index)];
    copy.ParamsI.insert(QStringLiteral("UniqueID"), TKivoAction::newUniqueId());
    item.Actions.insert(item.Actions.begin() + index + 1, std::move(copy));
    return index + 1;
}

QString scriptOfEvent(const TItem& item, int eventId)
{
    const std::vector<int> steps = stepsOfEvent(item, eventId);
    if (steps.empty())
        return QString::fromLatin1(kNewScriptText);
    return item.Actions[size_t(steps.front())].ParamsS.value(kSourceCodeKey);
}

int storeScript(TItem& item, int eventId, const QString& editorText)
{
    const QString stored = scriptForStoring(editorText);
    const std::vector<int> steps = stepsOfEvent(item, eventId);
    // An existing first step takes the text even when it is not a script step; no new step is
    // added then.
    if (!steps.empty()) {
        item.Actions[size_t(steps.front())].ParamsS.insert(kSourceCodeKey, stored);
        return steps.front();
    }
    TKivoAction script(QString::fromLatin1(kScriptCaption));
    script.ParamsI.insert(kActionIdKey, kActionScript);
    script.ParamsI.insert(kEventIdKey, eventId);
    script.ParamsS.insert(kSourceCodeKey, stored);
    item.Actions.push_back(std::move(script));
    return item.ActionCount();
}

QString scriptForStoring(const QString& editorText)
{
    const QStringList lines = linesOf(editorText);
    if (lines.isEmpty())
        return {};
    // Example: "a\nb" and "a\nb\n" both store as "a\r\nb\r\n"; an empty editor stores an empty
    // text.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString scriptForEditing(const QString& storedText)
{
    // Stored "a\r\nb\r\n" opens as "a\nb", dropping the final break that scriptForStoring adds
    // back.
    return linesOf(storedText).join(QLatin1Char('\n'));
}

} // namespace kivo
