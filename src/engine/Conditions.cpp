/*
 * Decides whether a step's condition holds while the program runs. ConditionID picks the kind,
 * ConditionParam3 names the item, and the value resolver finds that item's window. ConditionParam1
 * holds the text to look for, or the formula. Check states and list entries come from the host;
 * text and number values come from the resolver. Whenever a condition cannot be tested, StepError
 * is raised instead of giving false: a missing item, an item of the wrong kind, a value that is no
 * number, an unknown kind, or a database condition.
 */
#include "engine/Conditions.h"

#include "engine/ProgramHost.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"
#include "model/ActionsU.h"

#include <cmath>

namespace kivo {

namespace {

struct ConditionTarget
{
    QString window;
    QString item;

    QString reference() const { return window + QLatin1Char('.') + item; }
};

bool includes(const QString& text, const QString& part)
{
    // An empty part is contained in every text, so an "includes" condition with empty
    // ConditionParam1 holds for any value.
    return text.contains(part, Qt::CaseInsensitive);
}

// Whether a line or option with the wanted check state includes the text.
bool anyEntry(ProgramHost& host, const ConditionTarget& target, bool checked, const QString& part,
              const char* kindName)
{
    // The host gives nothing when the item is not a list of entries; this is reported with the
    // kind the condition expected.
    const auto entries = host.listEntries(target.window, target.item);
    if (!entries)
        throw StepError(QStringLiteral("The condition looks at %1, which is no %2.")
                            .arg(target.reference(), QLatin1String(kindName)));
    // Only entries in the wanted check state count; a list with no such entry gives false.
    for (const ListEntry& entry : *entries) {
        if (entry.checked == checked && includes(entry.text, part))
            return true;
    }
    return false;
}

QString textOf(ValueResolver& values, const ConditionTarget& target, ValueForm form)
{
    // The reference names the item itself, never the program title.
    return values.componentValue({target.window, target.item, false}, form);
}

bool checkBoxState(ProgramHost& host, const ConditionTarget& target)
{
    const auto checked = host.isChecked(target.window, target.item);
    if (!checked)
        throw StepError(QStringLiteral("The condition looks at %1, which is no check box.")
                            .arg(target.reference()));
    return *checked;
}

bool numberEquals(ValueResolver& values, const ConditionTarget& target, int wanted)
{
    const QString text = textOf(values, target, ValueForm::Number);
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Empty or non-numeric text raises StepError rather than counting as unequal.
    if (!ok)
        throw StepError(QStringLiteral("The condition looks at %1, which holds no number.")
                            .arg(target.reference()));
    // The tolerance absorbs tiny conversion errors: 4.0000000001 equals 4, but 4.01 does not.
    return std::fabs(number - wanted) < 1e-9;
}

bool formulaIsTrue(ValueResolver& values, const QString& formulaText)
{
    const formula::FormulaValue result =
        values.calculate(formulaText, QStringLiteral("the condition"));
    const std::optional<bool> truth = formula::truthOf(result);
    if (!truth)
        throw StepError(QStringLiteral("The formula of the condition gives \"%1\", which is "
                                       "neither TRUE nor FALSE.")
                            .arg(result.toText()));
    return *truth;
}

} // namespace

std::optional<bool> evaluateCondition(const TKivoAction& action, ValueResolver& values,
                                      ProgramHost& host)
{
    const int kind = action.ParamsI.value(QStringLiteral("ConditionID"), kNoCondition);
    if (kind == kNoCondition)
        return std::nullopt;
    // This is tested before the range check: kind 11 lies outside 0 to 10 and would otherwise be
    // reported as unknown.
    if (kind == kDatabaseValueEquals)
        throw StepError(
            QStringLiteral("Conditions on database values are not available in this program."));
    if (kind == kFormulaIsTrue)
        return formulaIsTrue(values, action.ParamsS.value(QStringLiteral("ConditionParam1")));
    // Only kinds 0 to 10 reach the switch; kind 12 has already returned above.
    if (kind < kCheckBoxChecked || kind > kRadioGroupUncheckedOptionIncludes)
        throw StepError(QStringLiteral("The step has an unknown condition (%1).").arg(kind));

    const QString itemName = action.ParamsS.value(QStringLiteral("ConditionParam3"));
    const ConditionTarget target{values.windowOfItem(itemName), itemName};
    const QString part = action.ParamsS.value(QStringLiteral("ConditionParam1"));

    switch (ConditionKind(kind)) {
    case kCheckBoxChecked:
        return checkBoxState(host, target);
    case kCheckBoxUnchecked:
        return !checkBoxState(host, target);
    case kCheckListCheckedItemIncludes:
        return anyEntry(host, target, true, part, "check list");
    case kCheckListUncheckedItemIncludes:
        return anyEntry(host, target, false, part, "check list");
    case kNumberFieldEquals:
        return numberEquals(values, target,
                            action.ParamsI.value(QStringLiteral("ConditionParam2")));
    case kTextFieldIncludes:
    case kDropDownIncludes:
    case kTextBoxIncludes:
    case kTextListSelectionIncludes:
        // These four kinds share one test, a case-insensitive substring search in the item's text
        // value.
        return includes(textOf(values, target, ValueForm::Text), part);
    case kRadioGroupCheckedOptionIncludes:
        return anyEntry(host, target, true, part, "radio button group");
    case kRadioGroupUncheckedOptionIncludes:
        return anyEntry(host, target, false, part, "radio button group");
    default:
        break;
    }
    return std::nullopt;
}

} // namespace kivo
