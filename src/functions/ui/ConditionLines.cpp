#include "functions/ui/ConditionLines.h"

#include "functions/ui/ValueSourceChoices.h"

#include <utility>
#include <vector>

namespace kivo {

namespace {

// A line's text around the component reference.
struct LineForm
{
    int kind;
    const char* before;
    const char* after;
};

struct ItemConditions
{
    int itemType;
    std::vector<LineForm> lines;
};

const std::vector<ItemConditions>& conditionsByItemKind()
{
    static const std::vector<ItemConditions> kinds{
        {kItemCheckBox,
         {{kCheckBoxChecked, "This Check Box Is Checked: ", ""},
          {kCheckBoxUnchecked, "This Check Box Is UnChecked: ", ""}}},
        {kItemCheckList,
         {{kCheckListChecked, "In Check List ", ", There's a Checked Item That"},
          {kCheckListUnchecked, "In Check List ", ", There's an UnChecked Item That"}}},
        {kItemNumberSelector,
         {{kNumberFieldEquals, "The Number In The Number Field: Number Field ", ""}}},
        {kItemTextField, {{kTextFieldText, "The Text Of The Text Field ", ""}}},
        {kItemDropDown, {{kDropDownText, "The Text Of The Drop Down Menu ", ""}}},
        {kItemTextBox, {{kTextBoxText, "The Text Of The Text Box ", ""}}},
        {kItemTextList, {{kTextListSelected, "The Selected Text Of The Text List ", ""}}},
        {kItemRadioGroup,
         {{kRadioGroupChecked, "In Radio Button Group ", ", There's a Checked Item That"},
          {kRadioGroupUnchecked, "In Radio Button Group ", ", There's an UnChecked Item That"}}},
    };
    return kinds;
}

} // namespace

QList<ConditionLine> conditionLines(const TProject& project)
{
    QList<ConditionLine> lines;
    for (const ItemConditions& conditions : conditionsByItemKind()) {
        for (const TWindow& window : project.ArrWindows) {
            for (const TItem& item : window.ArrItems) {
                if (item.ItemType != conditions.itemType)
                    continue;
                const QString reference = componentReference(window, item);
                for (const LineForm& form : conditions.lines)
                    lines.append({form.kind, item.Name,
                                  QString::fromLatin1(form.before) + reference +
                                      QString::fromLatin1(form.after)});
            }
        }
    }
    lines.append({kDatabaseValue, QString::fromLatin1(kDatabaseConditionItem),
                  QStringLiteral("A database value is equal to...")});
    return lines;
}

QStringList databaseCompareChoices(const TProject& project)
{
    QStringList choices;
    for (int itemType : {int(kItemTextBox), int(kItemTextField), int(kItemNumberSelector)}) {
        for (const TWindow& window : project.ArrWindows) {
            for (const TItem& item : window.ArrItems) {
                if (item.ItemType == itemType)
                    choices.append(componentReference(window, item));
            }
        }
    }
    return choices;
}

bool conditionHasText(int kind)
{
    return kind == kCheckListChecked || kind == kCheckListUnchecked ||
           (kind >= kTextFieldText && kind <= kRadioGroupUnchecked);
}

bool conditionHasNumber(int kind)
{
    return kind == kNumberFieldEquals;
}

} // namespace kivo
