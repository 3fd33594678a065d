#include "functions/ui/ValueSourceChoices.h"

#include <utility>
#include <vector>

namespace kivo {

namespace {

using KindPrefix = std::pair<int, const char*>;

const std::vector<KindPrefix>& prefixesFor(int valueKind)
{
    static const std::vector<KindPrefix> kDate{{kItemCalendar, "Calendar: "},
                                               {kItemDateSelector, "Date Selector: "}};
    static const std::vector<KindPrefix> kNumber{{kItemNumberSelector, "Number Field: "},
                                                 {kItemTextList, "Text List: "},
                                                 {kItemRadioGroup, "Radio Button Group: "},
                                                 {kItemTrackBar, "Track Bar: "},
                                                 {kItemDBGrid, "DB Grid(Selected Index): "}};
    static const std::vector<KindPrefix> kText{{kItemTextField, "Text Field: "},
                                               {kItemDropDown, "Drop Down Menu: "},
                                               {kItemTextBox, "Text Box: "},
                                               {kItemTextList, "Text List: "},
                                               {kItemRadioGroup, "Radio Button Group: "},
                                               {kItemWebBrowser, "Web Browser: "},
                                               {kItemCalendar, "Date Selector: "},
                                               {kItemNumberSelector, "Number Selector: "}};
    switch (valueKind) {
    case 3:
        return kNumber;
    case 4:
        return kDate;
    default:
        return kText;
    }
}

bool isTextKind(int valueKind)
{
    return valueKind != 3 && valueKind != 4;
}

} // namespace

QString componentReference(const TWindow& window, const TItem& item)
{
    return window.Name + QLatin1Char('.') + item.Name;
}

QList<ComponentChoice> componentChoicesFor(const TProject& project, int valueKind)
{
    QList<ComponentChoice> choices;
    for (const auto& [kind, prefix] : prefixesFor(valueKind)) {
        for (const TWindow& window : project.ArrWindows) {
            for (const TItem& item : window.ArrItems) {
                if (item.ItemType != kind)
                    continue;
                const QString reference = componentReference(window, item);
                choices.append({QString::fromLatin1(prefix) + reference, reference});
            }
        }
    }
    if (isTextKind(valueKind))
        choices.append(
            {QString::fromLatin1(kProgramTitleText), QString::fromLatin1(kProgramFormReference)});
    return choices;
}

} // namespace kivo
