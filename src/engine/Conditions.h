#pragma once

#include <optional>

namespace kivo {

class TKivoAction;
class ValueResolver;
class ProgramHost;

// The kinds of ConditionID. Each looks at one item, named in ConditionParam3.
enum ConditionKind : int {
    kNoCondition = -1,
    kCheckBoxChecked = 0,
    kCheckBoxUnchecked = 1,
    kCheckListCheckedItemIncludes = 2,
    kCheckListUncheckedItemIncludes = 3,
    kNumberFieldEquals = 4,
    kTextFieldIncludes = 5,
    kDropDownIncludes = 6,
    kTextBoxIncludes = 7,
    kTextListSelectionIncludes = 8,
    kRadioGroupCheckedOptionIncludes = 9,
    kRadioGroupUncheckedOptionIncludes = 10,
    kDatabaseValueEquals = 11,
    // The formula in ConditionParam1 gives TRUE (or a number other than 0).
    kFormulaIsTrue = 12,
};

// Whether the step's condition holds; nothing when the step has none. "Includes" is a
// case-insensitive substring test, "equal to" a numeric comparison. An item that does not exist
// or is of another kind, or a condition this program cannot test, raises StepError.
std::optional<bool> evaluateCondition(const TKivoAction& action, ValueResolver& values,
                                      ProgramHost& host);

} // namespace kivo
