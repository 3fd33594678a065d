/*
 * Checks which step conditions hold against the item values of a recording host, and which ones
 * fail. The fixture builds a project with two windows: MainWindow has ten items and Second has its
 * own Field. The constructor gives each item a value in the host. evaluate() attaches one
 * condition to a fresh display-message step and resolves it through a ValueResolver bound to the
 * fixture's StepContext. The parameter tables cover conditions that hold or not, a step with no
 * condition, lookup in the context's window first, and conditions that throw StepError with an
 * exact reason.
 */
#include "EngineTestSupport.h"

#include "engine/Conditions.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"

namespace kivo::enginetest {
namespace {

class ConditionFixture : public testing::Test
{
protected:
    // Members are built in declaration order, so folder exists before settingsIn uses it, and
    // project, host, settings and stop exist before context refers to them.
    ConditionFixture()
        : project(
              projectWith({"MainWindow", "Second"}, {{"MainWindow", "Agree", kItemCheckBox},
                                                     {"MainWindow", "News", kItemCheckBox},
                                                     {"MainWindow", "Fruit", kItemCheckList},
                                                     {"MainWindow", "Count", kItemNumberSelector},
                                                     {"MainWindow", "Price", kItemTextField},
                                                     {"MainWindow", "Field", kItemTextField},
                                                     {"MainWindow", "Colour", kItemDropDown},
                                                     {"MainWindow", "Notes", kItemTextBox},
                                                     {"MainWindow", "Choices", kItemTextList},
                                                     {"MainWindow", "Size", kItemRadioGroup},
                                                     {"Second", "Field", kItemTextField}})),
          settings(settingsIn(folder)),
          context{project, host, settings, stop, RegistryStore({}, {}), "MainWindow"},
          values(context)
    {
        host.windows = {"MainWindow", "Second"};
        // Going by the cases below, the third value is the check state: Agree counts as checked
        // and News as unchecked.
        host.addItem("MainWindow", "Agree", {"", std::nullopt, true, {}});
        host.addItem("MainWindow", "News", {"", std::nullopt, false, {}});
        // Apples is checked and Pears is not, so "APPLE" is found among checked lines (case
        // ignored), "pear" is not, and "ears" is found among unchecked lines.
        host.addItem("MainWindow", "Fruit",
                     {"", std::nullopt, {}, QList<ListEntry>{{"Apples", true}, {"Pears", false}}});
        host.addItem("MainWindow", "Count", {"7", QString("7"), {}, {}});
        // 7.5 matches neither 7 nor 8, so a number condition does not round the field's value.
        host.addItem("MainWindow", "Price", {"7.5", QString("7.5"), {}, {}});
        host.addItem("MainWindow", "Field", {"Hello World", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Colour", {"Dark Red", std::nullopt, {}, {}});
        // The CRLF puts "Second LINE" on its own line, and the case-insensitive search for "second
        // line" still finds it there.
        host.addItem("MainWindow", "Notes", {"first\r\nSecond LINE", std::nullopt, {}, {}});
        // The selected text is "Second", so "SEC" is included and "first" is not.
        host.addItem("MainWindow", "Choices", {"Second", QString("2"), {}, {}});
        host.addItem(
            "MainWindow", "Size",
            {"Large", QString("2"), {}, QList<ListEntry>{{"Small", false}, {"Large", true}}});
        // Second's Field has text unlike MainWindow's Field, so the window-lookup test can tell
        // which one was read.
        host.addItem("Second", "Field", {"Other window", std::nullopt, {}, {}});
    }

    // A new step is built for every call, so conditions from earlier calls never carry over; text
    // defaults to empty and number to 0.
    std::optional<bool> evaluate(int kind, const QString& item, const QString& text = {},
                                 int number = 0)
    {
        TKivoAction action = step(kActionDisplayMessage);
        setCondition(action, kind, item, text, number);
        return evaluateCondition(action, values, host);
    }

    QTemporaryDir folder;
    RecordingHost host;
    TProject project;
    EngineSettings settings;
    std::atomic<bool> stop{false};
    // The context starts on MainWindow; tests may change context.window, and values reads from
    // that context.
    StepContext context;
    ValueResolver values;
};

// One row of the condition table; holds is the result evaluate must return.
struct ConditionCase
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }
    int kind;
    QString item;
    QString text;
    int number;
    bool holds;
};

class Conditions : public ConditionFixture, public testing::WithParamInterface<ConditionCase>
{};

TEST_P(Conditions, HoldAsTheItemsShow)
{
    const ConditionCase& c = GetParam();
    // The result is compared as an optional, so a nullopt (no condition) would fail every case
    // here.
    EXPECT_EQ(evaluate(c.kind, c.item, c.text, c.number), std::optional<bool>(c.holds));
}

// Among the rows, "o wor" matches "Hello World" in a different case, and the empty text is
// reported as included in any text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Conditions,
    testing::Values(
        ConditionCase{"CheckedBoxIsChecked", kCheckBoxChecked, "Agree", {}, 0, true},
        ConditionCase{"UncheckedBoxIsNotChecked", kCheckBoxChecked, "News", {}, 0, false},
        ConditionCase{"UncheckedBoxIsUnchecked", kCheckBoxUnchecked, "News", {}, 0, true},
        ConditionCase{"CheckedBoxIsNotUnchecked", kCheckBoxUnchecked, "Agree", {}, 0, false},
        ConditionCase{"CheckListCheckedLineIgnoresCase", kCheckListCheckedItemIncludes, "Fruit",
                      "APPLE", 0, true},
        ConditionCase{"CheckListUncheckedLineIsNotChecked", kCheckListCheckedItemIncludes, "Fruit",
                      "pear", 0, false},
        ConditionCase{"CheckListUncheckedLine", kCheckListUncheckedItemIncludes, "Fruit", "ears", 0,
                      true},
        ConditionCase{"NumberEqual", kNumberFieldEquals, "Count", {}, 7, true},
        ConditionCase{"NumberNotEqual", kNumberFieldEquals, "Count", {}, 70, false},
        ConditionCase{"NumberLargerThanWanted", kNumberFieldEquals, "Count", {}, 6, false},
        ConditionCase{"NumberSmallerThanWanted", kNumberFieldEquals, "Count", {}, 8, false},
        ConditionCase{"DecimalIsNotTheWholeBelow", kNumberFieldEquals, "Price", {}, 7, false},
        ConditionCase{"DecimalIsNotTheWholeAbove", kNumberFieldEquals, "Price", {}, 8, false},
        ConditionCase{"TextFieldIncludes", kTextFieldIncludes, "Field", "o wor", 0, true},
        ConditionCase{"TextFieldLacks", kTextFieldIncludes, "Field", "moon", 0, false},
        ConditionCase{"EmptyTextIsIncludedEverywhere", kTextFieldIncludes, "Field", "", 0, true},
        ConditionCase{"DropDownIncludes", kDropDownIncludes, "Colour", "red", 0, true},
        ConditionCase{"TextBoxAcrossLines", kTextBoxIncludes, "Notes", "second line", 0, true},
        ConditionCase{"TextListSelection", kTextListSelectionIncludes, "Choices", "SEC", 0, true},
        ConditionCase{"TextListOtherText", kTextListSelectionIncludes, "Choices", "first", 0,
                      false},
        ConditionCase{"RadioCheckedOption", kRadioGroupCheckedOptionIncludes, "Size", "large", 0,
                      true},
        ConditionCase{"RadioOptionNotChecked", kRadioGroupCheckedOptionIncludes, "Size", "small", 0,
                      false},
        ConditionCase{"RadioUncheckedOption", kRadioGroupUncheckedOptionIncludes, "Size", "Sma", 0,
                      true}),
    NameOf());

TEST_F(ConditionFixture, AStepWithoutConditionHasNone)
{
    // No condition yields nullopt rather than true or false.
    EXPECT_EQ(evaluate(kNoCondition, {}), std::nullopt);
}

TEST_F(ConditionFixture, ItemsAreTakenFromTheEventsOwnWindowFirst)
{
    // From Second, "Field" resolves to Second's own Field, whose text "Other window" contains
    // "other"; from MainWindow it resolves to "Hello World", which does not.
    context.window = "Second";
    EXPECT_EQ(evaluate(kTextFieldIncludes, "Field", "other"), true);
    context.window = "MainWindow";
    EXPECT_EQ(evaluate(kTextFieldIncludes, "Field", "other"), false);
}

// One condition that must throw; reason is compared in full.
struct ConditionFailure
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const ConditionFailure& c, std::ostream* out) { *out << c.name; }
    int kind;
    QString item;
    QString reason;
};

class ConditionFailures : public ConditionFixture,
                          public testing::WithParamInterface<ConditionFailure>
{};

TEST_P(ConditionFailures, FailTheStepWithAReason)
{
    // Every case passes the text "x", so only the item and the kind can make the condition fail.
    try {
        evaluate(GetParam().kind, GetParam().item, "x");
        FAIL() << "the condition did not fail";
    } catch (const StepError& error) {
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
}

// The unknown kind 13 is quoted in the reason, and the database kind is refused here even though
// its item is "_db_".
INSTANTIATE_TEST_SUITE_P(
    Bad, ConditionFailures,
    testing::Values(
        ConditionFailure{"UnknownItem", kCheckBoxChecked, "Ghost",
                         "There is no item Ghost in this program."},
        ConditionFailure{"NoItemChosen", kTextFieldIncludes, "",
                         "No item was chosen for this step."},
        ConditionFailure{"ItemOfAnotherKind", kCheckBoxChecked, "Field",
                         "The condition looks at MainWindow.Field, which is no check box."},
        ConditionFailure{"ListConditionOnATextField", kCheckListCheckedItemIncludes, "Field",
                         "The condition looks at MainWindow.Field, which is no check list."},
        ConditionFailure{"NumberOfATextField", kNumberFieldEquals, "Field",
                         "The item MainWindow.Field holds no number."},
        ConditionFailure{"DatabaseCondition", kDatabaseValueEquals, "_db_",
                         "Conditions on database values are not available in this program."},
        ConditionFailure{"UnknownKind", 13, "Field", "The step has an unknown condition (13)."}),
    NameOf());

} // namespace
} // namespace kivo::enginetest
