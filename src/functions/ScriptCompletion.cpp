/*
 * Builds the dotted names a script may use and completes a partly typed name against them.
 * projectCompletionNames walks every named window, adding the window, "Window.Member", and for
 * each named visual item "Window.Item" and "Window.Item.Property". completionsFor takes the typed
 * segments, keeps names whose leading segments match case-insensitively, and returns the distinct
 * next segments that begin with the last typed part.
 */
#include "functions/ScriptCompletion.h"

#include "model/GlobalValuesU.h"

#include <QSet>

#include <map>

namespace kivo {

namespace {

const QStringList& commonProperties()
{
    static const QStringList properties = {
        QStringLiteral("Visible"), QStringLiteral("Enabled"), QStringLiteral("Left"),
        QStringLiteral("Top"),     QStringLiteral("Width"),   QStringLiteral("Height"),
    };
    return properties;
}

const QStringList& windowMembers()
{
    static const QStringList members = {QStringLiteral("Show"), QStringLiteral("Hide"),
                                        QStringLiteral("Title")};
    return members;
}

// As the scripting guide lists them: every item that shows a text has Text (and Caption for
// the same), lists have their lines, number fields and track bars a Value (or Position).
QStringList ownProperties(int itemType)
{
    const QStringList text = {QStringLiteral("Text"), QStringLiteral("Caption")};
    const QStringList lines = {QStringLiteral("ItemIndex"), QStringLiteral("Items")};
    const QStringList value = {QStringLiteral("Value"), QStringLiteral("Position")};
    const QStringList date = {QStringLiteral("Date")};
    // Built once, on the first call, from the local lists; an item type missing here gets only the
    // common properties.
    static const std::map<int, QStringList> kOwn = {
        {kItemButton, text},
        {kItemLabel, text},
        {kItemRadioGroup, text + lines},
        {kItemCheckBox, text + QStringList{QStringLiteral("Checked")}},
        {kItemTextBox, text},
        {kItemDropDown, text + lines},
        {kItemCheckList, text + lines},
        {kItemTextField, text},
        {kItemNumberSelector, value},
        {kItemCalendar, date},
        {kItemTextList, text + lines},
        {kItemWebBrowser, {QStringLiteral("Url")}},
        {kItemTrackBar, value},
        {kItemPanel, text},
        {kItemGroupBox, text},
        {kItemDateSelector, date},
    };
    const auto found = kOwn.find(itemType);
    return found == kOwn.end() ? QStringList() : found->second;
}

} // namespace

QStringList completionsFor(const QStringList& names, const QStringList& context)
{
    // Nothing typed yet gives no completions.
    if (context.isEmpty())
        return {};
    const QString partial = context.last();
    QString prefix;
    // Every segment but the last becomes a dotted prefix: context {"Main", "Bu"} gives prefix
    // "Main." and partial "Bu", so "Main.Button1.Text" leaves rest "Button1.Text" and offers part
    // "Button1".
    for (qsizetype i = 0; i + 1 < context.size(); ++i)
        prefix += context[i] + QLatin1Char('.');
    QStringList found;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = name.mid(prefix.size());
        const QString part = rest.section(QLatin1Char('.'), 0, 0);
        // An empty partial accepts every part; an empty part (the name is the prefix itself) is
        // never offered.
        if (part.isEmpty() || !part.startsWith(partial, Qt::CaseInsensitive))
            continue;
        // Duplicates are compared lowercased, so the first spelling met is the one returned.
        if (!seen.contains(part.toLower())) {
            seen.insert(part.toLower());
            found.append(part);
        }
    }
    return found;
}

QStringList scriptPropertiesOfKind(int itemType)
{
    return commonProperties() + ownProperties(itemType);
}

QStringList projectCompletionNames(const TProject& project)
{
    QStringList names;
    for (const TWindow& window : project.ArrWindows) {
        // A window without a name is skipped together with all its items.
        if (window.Name.isEmpty())
            continue;
        names.append(window.Name);
        for (const QString& member : windowMembers())
            names.append(window.Name + QLatin1Char('.') + member);
        for (const TItem& item : window.ArrItems) {
            // Items that are not visual, or have no name, are not offered.
            if (!item.Visual || item.Name.isEmpty())
                continue;
            const QString reference = window.Name + QLatin1Char('.') + item.Name;
            names.append(reference);
            for (const QString& property : scriptPropertiesOfKind(item.ItemType))
                names.append(reference + QLatin1Char('.') + property);
        }
    }
    return names;
}

} // namespace kivo
