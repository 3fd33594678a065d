#include "functions/ScriptCompletion.h"

#include "model/GlobalValuesU.h"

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

QStringList ownProperties(int itemType)
{
    const QString caption = QStringLiteral("Caption");
    const QString text = QStringLiteral("Text");
    const QString itemIndex = QStringLiteral("ItemIndex");
    const QString items = QStringLiteral("Items");
    const QString value = QStringLiteral("Value");
    const QString date = QStringLiteral("Date");
    static const std::map<int, QStringList> kOwn = {
        {kItemButton, {caption}},
        {kItemLabel, {caption}},
        {kItemRadioGroup, {itemIndex, items}},
        {kItemCheckBox, {caption, QStringLiteral("Checked")}},
        {kItemTextBox, {text}},
        {kItemDropDown, {text, itemIndex, items}},
        {kItemPageControl, {itemIndex}},
        {kItemCheckList, {itemIndex, items}},
        {kItemTextField, {text}},
        {kItemNumberSelector, {value}},
        {kItemCalendar, {date}},
        {kItemTextList, {text, itemIndex, items}},
        {kItemWebBrowser, {QStringLiteral("Url")}},
        {kItemFlashPlayer, {QStringLiteral("Url")}},
        {kItemTrackBar, {value}},
        {kItemGroupBox, {caption}},
        {kItemDateSelector, {date}},
    };
    const auto found = kOwn.find(itemType);
    return found == kOwn.end() ? QStringList() : found->second;
}

} // namespace

QStringList scriptPropertiesOfKind(int itemType)
{
    return commonProperties() + ownProperties(itemType);
}

QStringList projectCompletionNames(const TProject& project)
{
    QStringList names;
    for (const TWindow& window : project.ArrWindows) {
        if (window.Name.isEmpty())
            continue;
        names.append(window.Name);
        for (const QString& member : windowMembers())
            names.append(window.Name + QLatin1Char('.') + member);
        for (const TItem& item : window.ArrItems) {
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
