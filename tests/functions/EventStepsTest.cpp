/*
 * Exercises the helpers that edit an item's action list event by event. An item keeps the steps of
 * all its events in one Actions list, and each step names its event through the EventID entry of
 * ParamsI. stepsOfEvent returns positions in that shared list, deleteStep and duplicateStep take
 * such positions, and moveStep takes positions among one event's steps only. Script editing goes
 * through scriptOfEvent and storeScript, with scriptForStoring and scriptForEditing converting
 * line breaks, and stepListLine builds the text shown for one step. The completion tests check the
 * dotted names projectCompletionNames offers and how completionsFor picks the next part of a name
 * from a typed context.
 */
#include "functions/EventSteps.h"
#include "FunctionsTestSupport.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/OfferedEntries.h"
#include "functions/ScriptCompletion.h"
#include "model/GlobalValuesU.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Builds a bare step for the given event and action. SourceCode is set only when text is given, so
// steps made without it have no SourceCode entry at all.
TKivoAction step(int eventId, int actionId, const QString& source = QString())
{
    TKivoAction action;
    action.ParamsI.insert(QStringLiteral("EventID"), eventId);
    action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    if (!source.isEmpty())
        action.ParamsS.insert(QStringLiteral("SourceCode"), source);
    return action;
}

int uniqueId(const TKivoAction& action)
{
    return action.ParamsI.value(QStringLiteral("UniqueID"));
}

// Two clicks of a button with a mouse-over step between them, as actions of different events
// end up interleaved when they are added in turn.
TItem buttonWithInterleavedSteps()
{
    TItem item;
    item.ItemType = kItemButton;
    item.Actions = {step(kEventButtonClick, kActionDisplayMessage),
                    step(kEventButtonMouseOver, kActionDisplayMessage),
                    step(kEventButtonClick, kActionDisplayMessage)};
    return item;
}

TEST(EventStepsTest, StepsOfAnEventSkipTheOtherEventsSteps)
{
    const TItem item = buttonWithInterleavedSteps();
    // Positions are indices into the whole Actions list, so the second click is reported as 2, not
    // 1.
    EXPECT_EQ(stepsOfEvent(item, kEventButtonClick), (std::vector<int>{0, 2}));
    EXPECT_EQ(stepsOfEvent(item, kEventButtonMouseOver), (std::vector<int>{1}));
    EXPECT_TRUE(stepsOfEvent(item, kEventImageClick).empty());
    // An item with no actions yields an empty list rather than failing.
    EXPECT_TRUE(stepsOfEvent(TItem(), kEventButtonClick).empty());
}

TEST(EventStepsTest, DeletingAStepMovesTheLaterOnesUpAndKeepsTheOthers)
{
    TItem item = buttonWithInterleavedSteps();
    const int mouseOver = uniqueId(item.Actions[1]);
    const int secondClick = uniqueId(item.Actions[2]);
    // Removing the first click shifts the mouse-over step and the second click up by one, and
    // their UniqueID values move with them unchanged.
    ASSERT_TRUE(deleteStep(item, 0));
    // These tests treat ActionCount() as the last index, one less than the number of actions:
    // three steps minus the deleted one gives 1 here.
    ASSERT_EQ(item.ActionCount(), 1);
    EXPECT_EQ(uniqueId(item.Actions[0]), mouseOver);
    EXPECT_EQ(uniqueId(item.Actions[1]), secondClick);
    // The remaining click step is now at index 1, because the mouse-over step moved into index 0.
    EXPECT_EQ(stepsOfEvent(item, kEventButtonClick), (std::vector<int>{1}));
}

TEST(EventStepsTest, DeletingOutsideTheListChangesNothing)
{
    TItem item = buttonWithInterleavedSteps();
    // Both -1 and 3 (one past the last of the three steps) are refused with false. A count of 2
    // means all three steps remain.
    EXPECT_FALSE(deleteStep(item, -1));
    EXPECT_FALSE(deleteStep(item, 3));
    EXPECT_EQ(item.ActionCount(), 2);
}

TEST(EventStepsTest, AnEventWithoutStepsOpensTheExampleScript)
{
    // Adding 100 gives an event id that has no steps on this item, so the example text comes back
    // instead of an empty string.
    EXPECT_EQ(scriptOfEvent(buttonWithInterleavedSteps(), kEventButtonMouseOver + 100),
              QStringLiteral("ShowMessage('Done');"));
    // The first step's text, even when it is no script step at all.
    EXPECT_EQ(scriptOfEvent(buttonWithInterleavedSteps(), kEventButtonClick), QString());
}

TEST(EventStepsTest, StoringTwiceForAnEventWithoutStepsAddsOneScriptStep)
{
    TItem item;
    item.ItemType = kItemButton;
    // The first call finds no step for the click, appends a script step and returns its index 0.
    // The second call finds that step and overwrites its text, again returning 0, so only one step
    // exists (ActionCount 0).
    EXPECT_EQ(storeScript(item, kEventButtonClick, QStringLiteral("ShowMessage('a');")), 0);
    EXPECT_EQ(storeScript(item, kEventButtonClick, QStringLiteral("ShowMessage('b');")), 0);
    ASSERT_EQ(item.ActionCount(), 0);
    const TKivoAction& script = item.Actions[0];
    EXPECT_EQ(script.ParamsI.value(QStringLiteral("ActionID")), kActionScript);
    EXPECT_EQ(script.ParamsI.value(QStringLiteral("EventID")), int(kEventButtonClick));
    EXPECT_EQ(script.ParamsS.value(QStringLiteral("Caption")),
              QStringLiteral("Source Code [Pascal Script]"));
    // The new step receives a UniqueID in the range 0 to 9,999,999.
    EXPECT_GE(uniqueId(script), 0);
    EXPECT_LT(uniqueId(script), 10000000);
    // Only the second text survives, in the form scriptForStoring produces, with a final CRLF
    // added.
    EXPECT_EQ(script.ParamsS.value(QStringLiteral("SourceCode")),
              QStringLiteral("ShowMessage('b');\r\n"));
    EXPECT_TRUE(hasScriptStep(item));
}

TEST(EventStepsTest, AScriptForAnEventWithStepsGoesIntoItsFirstStep)
{
    TItem item = buttonWithInterleavedSteps();
    // The mouse-over event already has a step at index 1, so the text goes into that step and 1 is
    // returned. No step is added, and the step keeps its display-message action.
    EXPECT_EQ(storeScript(item, kEventButtonMouseOver, QStringLiteral("Beep;")), 1);
    EXPECT_EQ(item.ActionCount(), 2);
    EXPECT_EQ(item.Actions[1].ParamsI.value(QStringLiteral("ActionID")),
              int(kActionDisplayMessage));
    EXPECT_EQ(item.Actions[1].ParamsS.value(QStringLiteral("SourceCode")),
              QStringLiteral("Beep;\r\n"));
    // The result is false because no step has the script action, even though one step now holds
    // source text.
    EXPECT_FALSE(hasScriptStep(item));
}

// One conversion case: a label used as the test name, the text as the editor holds it, and the
// text expected in storage.
struct TextCase
{
    const char* name;
    const char* editor;
    const char* stored;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScriptTextTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(ScriptTextTest, LinesAreJoinedWithAFinalLineBreak)
{
    const QString editor = QString::fromLatin1(GetParam().editor);
    const QString stored = scriptForStoring(editor);
    // scriptForStoring turns every break form (\n, \r\n and a lone \r) into CRLF and ends a
    // non-empty text with exactly one CRLF, without doubling one already there. An empty text
    // stays empty.
    EXPECT_EQ(stored, QString::fromLatin1(GetParam().stored));
    // Opening what was stored and storing it again changes nothing.
    EXPECT_EQ(scriptForStoring(scriptForEditing(stored)), stored);
}

// Each case's label is used verbatim as the instance name, so labels must stay unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptTextTest,
    ::testing::Values(TextCase{"OneLine", "Beep;", "Beep;\r\n"},
                      TextCase{"TwoLines", "begin\nend;", "begin\r\nend;\r\n"},
                      TextCase{"EndsWithABreak", "begin\nend;\n", "begin\r\nend;\r\n"},
                      TextCase{"WindowsBreaks", "a\r\nb\r\n", "a\r\nb\r\n"},
                      TextCase{"OldMacBreaks", "a\rb", "a\r\nb\r\n"},
                      TextCase{"EmptyLinesInside", "a\n\n\nb", "a\r\n\r\n\r\nb\r\n"},
                      TextCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(EventStepsTest, StepLinesShowCaptionsCustomFunctionNamesAndScriptsFirstLines)
{
    TProject project = test::makeProject(
        {test::makeWindow("MainWindow", {test::makeItem(kItemButton, "Button1")})});
    TKivoAction message = step(kEventButtonClick, kActionDisplayMessage);
    // A plain step shows the same text actionCaption gives for its action when both further
    // arguments are -1.
    EXPECT_EQ(stepListLine(project, message),
              actionCaption(project, kActionDisplayMessage, -1, -1));
    EXPECT_FALSE(stepListLine(project, message).isEmpty());

    TKivoAction custom = step(kEventButtonClick, kActionCustomFunction);
    custom.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("Currency Converter"));
    // A custom function step shows its Param3 text after the Custom Function prefix.
    EXPECT_EQ(stepListLine(project, custom), QStringLiteral("Custom Function: Currency Converter"));

    struct ScriptCase
    {
        const char* source;
        const char* line;
    };
    // A script step shows its first non-blank line, with leading spaces trimmed, after the Script:
    // prefix. When every line is blank, the step shows the script caption instead.
    for (const ScriptCase& c :
         {ScriptCase{"Beep;", "Script: Beep;"},
          ScriptCase{"\r\n  \r\n  ShowMessage('Hi');\r\nBeep;\r\n", "Script: ShowMessage('Hi');"},
          ScriptCase{"\n\n", "Source Code [Pascal Script]"}})
        EXPECT_EQ(stepListLine(project, step(kEventButtonClick, kActionScript, c.source)),
                  QString::fromUtf8(c.line))
            << c.source;
}

TEST(EventStepsTest, AStepWhoseItemIsGoneShowsItsCaptionTextAlone)
{
    TProject project = test::makeProject(
        {test::makeWindow("MainWindow", {test::makeItem(kItemButton, "Button1")})});
    // Takes whatever action the catalogue offers first for buttons, so the test holds for any such
    // action, as long as its line names the target item.
    const int actionId = offeredActionsOfKind(kItemButton).front()->id;
    TKivoAction onButton = step(kEventButtonClick, actionId);
    onButton.ParamsS.insert(QString::fromLatin1(kTargetItemKey), QStringLiteral("Button1"));
    onButton.ParamsI.insert(QString::fromLatin1(kTargetWindowIndexKey), 0);
    const QString withItem = stepListLine(project, onButton);

    // Two changes are checked: first the target is renamed to an item absent from the window, then
    // it points at window 7, which the one-window project lacks. Both must give the same non-empty
    // line without the item's name.
    onButton.ParamsS.insert(QString::fromLatin1(kTargetItemKey), QStringLiteral("Gone"));
    const QString itemGone = stepListLine(project, onButton);
    onButton.ParamsI.insert(QString::fromLatin1(kTargetWindowIndexKey), 7);
    const QString windowGone = stepListLine(project, onButton);

    EXPECT_TRUE(withItem.contains(QStringLiteral("Button1")));
    EXPECT_FALSE(itemGone.contains(QStringLiteral("Button1")));
    EXPECT_FALSE(itemGone.isEmpty());
    EXPECT_EQ(windowGone, itemGone);
}

TEST(ScriptCompletionTest, WindowsAndVisualItemsWithTheirKindsProperties)
{
    TProject project = test::makeProject(
        {test::makeWindow("MainWindow", {test::makeItem(kItemButton, "Button1"),
                                         test::makeItem(kItemTextField, "Name")}),
         test::makeWindow("Orders", {test::makeItem(kItemCheckBox, "Paid"),
                                     test::makeItem(kItemTrayMenuEntry, "Entry1")})});
    // Marks every item visual except the tray menu entry, so Orders.Entry1 must be left out of the
    // names.
    for (TWindow& window : project.ArrWindows)
        for (TItem& item : window.ArrItems)
            item.Visual = item.ItemType != kItemTrayMenuEntry;
    const QStringList names = projectCompletionNames(project);
    // Expected names include the window itself, its Show, Hide and Title, each visual item, and
    // properties chosen by the item's kind, such as Checked for the check box and Text for the
    // text field.
    for (const char* expected :
         {"MainWindow", "MainWindow.Show", "MainWindow.Hide", "MainWindow.Title",
          "MainWindow.Button1", "MainWindow.Button1.Caption", "MainWindow.Button1.Visible",
          "MainWindow.Name.Text", "Orders.Paid.Checked", "Orders.Paid.Left"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    // Kind-specific properties do not spread to other kinds: the button has no Checked, and the
    // text field has neither Checked nor Value.
    EXPECT_FALSE(names.contains(QStringLiteral("MainWindow.Button1.Checked")));
    EXPECT_FALSE(names.contains(QStringLiteral("MainWindow.Name.Checked")));
    EXPECT_FALSE(names.contains(QStringLiteral("MainWindow.Name.Value")));
    EXPECT_FALSE(names.contains(QStringLiteral("Orders.Entry1")));
}

TEST(ScriptCompletionTest, TheNextPartOfTheNamesThatContinueTheContext)
{
    const QStringList names = {"ShowMessage",
                               "ShowWindow",
                               "MainWindow",
                               "MainWindow.Show",
                               "MainWindow.Button1",
                               "MainWindow.Button1.Caption",
                               "MainWindow.Button1.Visible",
                               "Orders.Button1.Caption"};
    // A single part is matched as a case-insensitive prefix of each name's first segment only, so
    // MainWindow.Show is not offered for sho.
    EXPECT_EQ(completionsFor(names, {"sho"}), (QStringList{"ShowMessage", "ShowWindow"}));
    // With a context, the result is the segment that follows it, in order of first appearance.
    // Button1 appears once for its two names, and Orders.Button1.Caption is skipped because its
    // first segment differs.
    EXPECT_EQ(completionsFor(names, {"MainWindow", ""}), (QStringList{"Show", "Button1"}));
    // Context parts and the prefix are compared without regard to case, while the answer keeps the
    // names' own spelling.
    EXPECT_EQ(completionsFor(names, {"mainwindow", "button1", "CA"}), QStringList{"Caption"});
    // Each part once, however many names continue through it.
    EXPECT_EQ(completionsFor(names, {"Main"}), QStringList{"MainWindow"});
    EXPECT_TRUE(completionsFor(names, {"Nowhere", ""}).isEmpty());
    // An empty context offers nothing.
    EXPECT_TRUE(completionsFor(names, {}).isEmpty());
}

TEST(EventStepsTest, MovingAStepReordersOnlyItsEventAndDuplicatingCopiesItAfterIt)
{
    // Two click steps with a mouse-over step between them, and a third click step at the end.
    TItem item;
    // The click steps sit at Actions 0, 2 and 3 with texts a, b and c, and the mouse-over step at
    // 1 holds over. The SourceCode text only serves as a label for reading the order back.
    item.Actions = {step(kEventButtonClick, kActionDisplayMessage, "a"),
                    step(kEventButtonMouseOver, kActionBeep, "over"),
                    step(kEventButtonClick, kActionDisplayMessage, "b"),
                    step(kEventButtonClick, kActionDisplayMessage, "c")};
    // Joins each step's SourceCode with spaces, giving the full Actions order including the other
    // event's step.
    auto order = [&item] {
        QStringList sources;
        for (const TKivoAction& action : item.Actions)
            sources << action.ParamsS.value(QStringLiteral("SourceCode"));
        return sources.join(QLatin1Char(' '));
    };
    struct Move
    {
        int from;
        int to;
        bool moved;
        const char* after;
    };
    // from and to count among the click steps only, and a move removes the step and reinserts it.
    // Trace: a b c, then 0→1 gives b a c, 1→0 gives a b c, 2→0 gives c a b (not the swap c b a),
    // and 0→2 gives a b c. Moving 1 to 1 reports true and changes nothing. 2→3 and -1→0 fall
    // outside the three steps and return false. Throughout, over stays at Actions index 1.
    for (const Move& move : {Move{0, 1, true, "b over a c"}, Move{1, 0, true, "a over b c"},
                             Move{2, 0, true, "c over a b"}, Move{0, 2, true, "a over b c"},
                             Move{1, 1, true, "a over b c"}, Move{2, 3, false, "a over b c"},
                             Move{-1, 0, false, "a over b c"}}) {
        EXPECT_EQ(moveStep(item, kEventButtonClick, move.from, move.to), move.moved)
            << move.from << "->" << move.to;
        EXPECT_EQ(order(), QString::fromLatin1(move.after)) << move.from << "->" << move.to;
    }

    // A known UniqueID lets the checks below see that the copy receives a different one.
    item.Actions[0].ParamsI.insert(QStringLiteral("UniqueID"), 17);
    // duplicateStep takes an Actions index, inserts the copy right after the original and returns
    // the copy's index.
    EXPECT_EQ(duplicateStep(item, 0), 1);
    EXPECT_EQ(order(), QStringLiteral("a a over b c"));
    EXPECT_NE(uniqueId(item.Actions[1]), 17);
    EXPECT_EQ(item.Actions[1].ParamsI.value(QStringLiteral("EventID")), int(kEventButtonClick));
    // After the copy there are five actions, indices 0 to 4, so 5 is out of range: the call
    // returns -1 and adds nothing, leaving ActionCount at 4.
    EXPECT_EQ(duplicateStep(item, 5), -1);
    EXPECT_EQ(item.ActionCount(), 4);
}

} // namespace
} // namespace kivo
