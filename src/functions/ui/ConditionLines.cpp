/*
 * Builds the lines of the condition list from a fixed table of item kinds. Each item of a listed
 * kind gets one line per form of that kind, whose text is the form's prefix, the item's reference
 * and the form's suffix. Two fixed lines, the formula and the database comparison, end the list.
 * The remaining functions say which kinds take a text or a number, and which items a database
 * value can be compared with.
 */
#include "functions/ui/ConditionLines.h"

#include "functions/ComponentReference.h"
#include "model/GlobalValuesU.h"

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
    // The table order sets the list order: all check box lines first, then check lists and so on.
    static const std::vector<ItemConditions> kinds{
        {kItemCheckBox,
         {{kCheckBoxChecked, "This Check Box Is Checked: ", ""},
          {kCheckBoxUnchecked, "This Check Box Is UnChecked: ", ""}}},
        {kItemCheckList,
         {{kCheckListCheckedItemIncludes, "In Check List ", ", There's a Checked Item That"},
          {kCheckListUncheckedItemIncludes, "In Check List ", ", There's an UnChecked Item That"}}},
        {kItemNumberSelector,
         {{kNumberFieldEquals, "The Number In The Number Field: Number Field ", ""}}},
        {kItemTextField, {{kTextFieldIncludes, "The Text Of The Text Field ", ""}}},
        {kItemDropDown, {{kDropDownIncludes, "The Text Of The Drop Down Menu ", ""}}},
        {kItemTextBox, {{kTextBoxIncludes, "The Text Of The Text Box ", ""}}},
        {kItemTextList, {{kTextListSelectionIncludes, "The Selected Text Of The Text List ", ""}}},
        {kItemRadioGroup,
         {{kRadioGroupCheckedOptionIncludes, "In Radio Button Group ",
           ", There's a Checked Item That"},
          {kRadioGroupUncheckedOptionIncludes, "In Radio Button Group ",
           ", There's an UnChecked Item That"}}},
    };
    return kinds;
}

} // namespace

QList<ConditionLine> conditionLines(const TProject& project)
{
    QList<ConditionLine> lines;
    for (const ItemConditions& conditions : conditionsByItemKind()) {
        // Items come in the order itemsOfKinds gives, and each item's lines follow each other. A
        // check list item gives two lines, checked and unchecked, with the same item name.
        for (const TComponentRef& item : itemsOfKinds(project, {conditions.itemType})) {
            for (const LineForm& form : conditions.lines)
                lines.append({form.kind, item.itemName,
                              QString::fromLatin1(form.before) + item.reference() +
                                  QString::fromLatin1(form.after)});
        }
    }
    // Appended after every item line, whatever the project holds, so the formula and database
    // lines are the last two.
    lines.append({kFormulaIsTrue, QString(), QStringLiteral("The Formula Is True:")});
    lines.append({kDatabaseValueEquals, QString::fromLatin1(kDatabaseConditionItem),
                  QStringLiteral("A database value is equal to...")});
    return lines;
}

QStringList databaseCompareChoices(const TProject& project)
{
    QStringList choices;
    for (const TComponentRef& item :
         itemsOfKinds(project, {kItemTextBox, kItemTextField, kItemNumberSelector}))
        choices.append(item.reference());
    return choices;
}

bool conditionHasText(int kind)
{
    // Besides the two check list kinds, every kind whose value lies from kTextFieldIncludes to
    // kRadioGroupUncheckedOptionIncludes takes a text. A new kind numbered inside that range
    // therefore becomes a text condition.
    return kind == kCheckListCheckedItemIncludes || kind == kCheckListUncheckedItemIncludes ||
           (kind >= kTextFieldIncludes && kind <= kRadioGroupUncheckedOptionIncludes);
}

bool conditionHasNumber(int kind)
{
    return kind == kNumberFieldEquals;
}

} // namespace kivo
