#include "designer/WindowList.h"

#include "designer/ItemNames.h"
#include "functions/ActionCatalogue.h"

#include <QRegularExpression>

#include <algorithm>

namespace kivo {

namespace {

bool nameTaken(const TProject& project, const QString& name)
{
    return std::any_of(project.ArrWindows.begin(), project.ArrWindows.end(),
                       [&](const TWindow& window) { return window.Name == name; });
}

void forgetSelection(TDesignerState& state)
{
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
    if (itemIndex >= 0 && itemIndex <= window.ItemsCount())
        window.ArrItems[size_t(itemIndex)].Assign(state.CurrentItem);
}

// Where the current window ends up when the window at `deleted` goes: the same window when it
// stays, otherwise the one that took its place, or the new last one.
int currentAfterDeletion(int current, int deleted, int remainingCount)
{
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
    int number = std::max(index, 0);
    QString name = QStringLiteral("Window") + QString::number(number);
    while (nameTaken(project, name))
        name = QStringLiteral("Window") + QString::number(++number);
    return name;
}

int NewWindow(TProject& project, TDesignerState& state)
{
    keepEditedItem(project, state);
    forgetSelection(state);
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
    const bool currentGoes =
        current == listPosition || current < 0 || current > project.WindowCount();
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

} // namespace kivo

namespace kivo {

namespace {

bool isWindowStep(int actionId)
{
    return actionId == kActionResizeWindow || actionId == kActionHideWindow ||
           actionId == kActionShowWindow || actionId == kActionMoveWindow;
}

// "Old.Item" where Item is a name: the reference form of value sources and database steps.
bool isReferenceTo(const QString& value, const QString& window)
{
    if (!value.startsWith(window + QLatin1Char('.')))
        return false;
    const QString item = value.mid(window.size() + 1);
    return !item.isEmpty() && !item.contains(QLatin1Char('.')) && !item.contains(QLatin1Char(' '));
}

void renameInSteps(TItem& item, const QString& oldName, const QString& newName)
{
    static const QString kTargetWindow = QStringLiteral("Param9");
    static const QString kFirst = QStringLiteral("Param1");
    static const QString kScript = QStringLiteral("SourceCode");
    const QString oldBracket = QStringLiteral("[[") + oldName + QLatin1Char('.');
    const QString newBracket = QStringLiteral("[[") + newName + QLatin1Char('.');
    // In a script the window stands before ".Item" as a whole word.
    const QRegularExpression scriptReference(QStringLiteral("(?<![A-Za-z0-9_])") +
                                             QRegularExpression::escape(oldName) +
                                             QStringLiteral("(?=\\.[A-Za-z_])"));
    for (TKivoAction& step : item.Actions) {
        const int actionId = step.ParamsI.value(QStringLiteral("ActionID"), -1);
        const auto& entries = step.ParamsS.entries();
        for (qsizetype at = 0; at < entries.size(); ++at) {
            const QString& key = entries[at].first;
            QString value = entries[at].second;
            if (key == kScript)
                value.replace(scriptReference, newName);
            else if (value == oldName &&
                     (key == kTargetWindow || (key == kFirst && isWindowStep(actionId))))
                value = newName;
            else if (isReferenceTo(value, oldName))
                value = newName + value.mid(oldName.size());
            else
                value.replace(oldBracket, newBracket);
            if (value != entries[at].second)
                step.ParamsS.setValueAt(at, value);
        }
    }
}

} // namespace

QString windowNameProblem(const TProject& project, int index, const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A window needs a name.");
    for (int other = 0; other <= project.WindowCount(); ++other) {
        if (other != index && project.ArrWindows[size_t(other)].Name == name)
            return QStringLiteral("A window named \"%1\" already exists.").arg(name);
    }
    if (checkItemName(TWindow(), -1, name) == NameCheck::BadCharacters)
        return QString::fromLatin1(kBadNameMessage);
    return {};
}

void renameWindow(TProject& project, TDesignerState& state, int index, const QString& newName)
{
    if (index < 0 || index > project.WindowCount())
        return;
    const QString oldName = project.ArrWindows[size_t(index)].Name;
    if (oldName == newName)
        return;
    project.ArrWindows[size_t(index)].Name = newName;
    for (TWindow& window : project.ArrWindows) {
        for (TItem& item : window.ArrItems)
            renameInSteps(item, oldName, newName);
    }
    renameInSteps(project.ProgramItem, oldName, newName);
    renameInSteps(project.TrayItem, oldName, newName);
    renameInSteps(project.TimerItem, oldName, newName);
    // The item being edited is a copy: it follows as its stored original did.
    renameInSteps(state.CurrentItem, oldName, newName);
}

} // namespace kivo
