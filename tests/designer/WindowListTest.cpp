/*
 * Tests the operations on a project's window list: NewWindow, DeleteWindow, renameWindow and
 * windowNameProblem, and how each keeps TDesignerState consistent. projectWithWindows gives every
 * window one button named after it, so a test can tell by item name which window ended up at which
 * index. The designer state's working copy of an item runs through these tests: adding, deleting
 * or renaming a window must write it back, drop it, or update it. Counts here are last indexes, so
 * WindowCount() is 1 for two windows.
 */
#include "designer/WindowList.h"
#include "model/ColorText.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

TItem namedItem(const QString& name)
{
    TItem item;
    item.Name = name;
    item.ItemType = kItemButton;
    return item;
}

// A project with the named windows, each holding one item named after it.
TProject projectWithWindows(const QStringList& names)
{
    TProject project;
    project.ArrWindows.clear();
    for (const QString& name : names) {
        TWindow window = TProject::newMainWindow();
        window.Name = name;
        // For example, "Window2.Button1", so a window moved by a deletion can be traced through
        // its item.
        window.ArrItems.push_back(namedItem(name + QStringLiteral(".Button1")));
        project.ArrWindows.push_back(window);
    }
    return project;
}

// The usual three-window project; .mid(0, n) takes its first n names.
const QStringList kThreeWindows{"MainWindow", "Window1", "Window2"};

TEST(NewWindow, getsTheDefaultsItsIndexAsNameAndBecomesCurrent)
{
    TProject project;
    // The first window is changed, so the test can tell that the new window takes fresh defaults
    // instead of copying it.
    project.ArrWindows.front().Width = 800;
    project.ArrWindows.front().BGType = kBGColor;
    TDesignerState state;

    // Returns the index the new window was appended at, and that window becomes current.
    const int index = NewWindow(project, state);

    EXPECT_EQ(index, 1);
    EXPECT_EQ(project.WindowCount(), 1);
    EXPECT_EQ(state.CurrentWindow, 1);
    const TWindow& window = project.ArrWindows[1];
    // With no clash, the name follows the index: index 1 gives "Window1".
    EXPECT_EQ(window.Name, QString("Window1"));
    EXPECT_EQ(window.Title, QString("Untitled"));
    EXPECT_EQ(window.X, 150);
    EXPECT_EQ(window.Y, 300);
    EXPECT_EQ(window.Width, 463);
    EXPECT_EQ(window.Height, 240);
    EXPECT_EQ(window.BGType, kBGNone);
    // Choosing "a colour" later starts from the colour the window shows, not from black.
    EXPECT_EQ(window.BGColor, kClBtnFace);
    EXPECT_EQ(window.BorderType, 4);
    // -1 means empty: no items, and the panel and page-control counts agree.
    EXPECT_EQ(window.ItemsCount(), -1);
    EXPECT_EQ(window.PanelCount, -1);
    EXPECT_EQ(window.PageControlCount, -1);
    EXPECT_FALSE(window.UseMainMenu);
    EXPECT_TRUE(window.MainMenuLink.SubEntries.empty());
    // The first window is left as it was.
    EXPECT_EQ(project.ArrWindows[0].Name, QString("MainWindow"));
    EXPECT_EQ(project.ArrWindows[0].Width, 800);

    // A second call appends at index 2 as "Window2".
    EXPECT_EQ(NewWindow(project, state), 2);
    EXPECT_EQ(windowNames(project), (QStringList{"MainWindow", "Window1", "Window2"}));
}

TEST(NewWindow, neverRepeatsANameLeftBehindByADeletion)
{
    // After "Window1" went, "Window2" sits at index 1; the next window is added at index 2.
    TProject project = projectWithWindows({"MainWindow", "Window2"});
    TDesignerState state;
    // The window lands at index 2, but "Window2" is taken, so it is named "Window3".
    NewWindow(project, state);
    EXPECT_EQ(windowNames(project), (QStringList{"MainWindow", "Window2", "Window3"}));
}

TEST(NewWindow, keepsTheEditsOfTheItemBeingEditedOnTheWindowLeft)
{
    TProject project = projectWithWindows({"MainWindow"});
    TDesignerState state;
    // Assign copies the stored item into the working copy, and the edit below touches only the
    // copy.
    state.CurrentItem.Assign(project.ArrWindows[0].ArrItems[0]);
    state.CurrentItem.Caption = QStringLiteral("edited");
    state.CurrentItemIndex = 0;
    state.ItemBeingEdited = true;

    // Switching to the new window writes the working copy back into window 0's item, then ends the
    // edit.
    NewWindow(project, state);

    EXPECT_EQ(project.ArrWindows[0].ArrItems[0].Caption, QString("edited"));
    // The new window does not inherit the edited item.
    EXPECT_TRUE(project.ArrWindows[1].ArrItems.empty());
    EXPECT_FALSE(state.ItemBeingEdited);
    EXPECT_EQ(state.CurrentItemIndex, -1);
    EXPECT_EQ(state.CurrentItem.Index, -1);
}

TEST(DeleteWindow, laterWindowsMoveDownKeepingTheirNamesAndItems)
{
    TProject project = projectWithWindows(kThreeWindows);
    TDesignerState state;

    // Deleting index 1 moves Window2 down with its name and its item. currentChanged stays false
    // because window 0 was current.
    const DeleteResult result = DeleteWindow(project, state, 1);

    EXPECT_TRUE(result.deleted);
    EXPECT_FALSE(result.currentChanged);
    EXPECT_EQ(project.WindowCount(), 1);
    EXPECT_EQ(windowNames(project), (QStringList{"MainWindow", "Window2"}));
    EXPECT_EQ(project.ArrWindows[1].ArrItems[0].Name, QString("Window2.Button1"));
}

// windows is how many names of kThreeWindows to build. current and deleted are indexes, and
// currentChanged is what DeleteResult must report.
struct CurrentCase
{
    const char* what;
    int windows;
    int current;
    int deleted;
    QStringList namesAfter;
    QString currentAfter; // by name, so the test says which window the designer shows
    bool currentChanged;
};

class DeleteWindowCurrent : public testing::TestWithParam<CurrentCase>
{};

TEST_P(DeleteWindowCurrent, keepsAValidCurrentWindowAndAFirstWindow)
{
    const CurrentCase& c = GetParam();
    TProject project = projectWithWindows(kThreeWindows.mid(0, c.windows));
    TDesignerState state;
    state.CurrentWindow = c.current;

    const DeleteResult result = DeleteWindow(project, state, c.deleted);

    EXPECT_TRUE(result.deleted);
    EXPECT_EQ(result.currentChanged, c.currentChanged);
    EXPECT_EQ(windowNames(project), c.namesAfter);
    // After any deletion the current index must lie between 0 and WindowCount(), so it can index
    // ArrWindows.
    ASSERT_GE(state.CurrentWindow, 0);
    ASSERT_LE(state.CurrentWindow, project.WindowCount());
    EXPECT_EQ(project.ArrWindows[size_t(state.CurrentWindow)].Name, c.currentAfter);
}

// Deleting a window before the current one shifts the index down, so the same window stays shown.
// Deleting the current window shows the one now at its place or, at the end, the one before it. A
// current index of 7 is brought back into range and reported as changed. Deleting the only window
// leaves a MainWindow.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteWindowCurrent,
    testing::Values(
        CurrentCase{"earlierWindow", 3, 2, 0, {"Window1", "Window2"}, "Window2", false},
        CurrentCase{"laterWindow", 3, 0, 2, {"MainWindow", "Window1"}, "MainWindow", false},
        CurrentCase{"currentInTheMiddle", 3, 1, 1, {"MainWindow", "Window2"}, "Window2", true},
        CurrentCase{"currentAtTheEnd", 3, 2, 2, {"MainWindow", "Window1"}, "Window1", true},
        CurrentCase{"currentWindow0", 3, 0, 0, {"Window1", "Window2"}, "Window1", true},
        CurrentCase{"theOnlyWindow", 1, 0, 0, {"MainWindow"}, "MainWindow", true},
        CurrentCase{"currentOutOfRange", 3, 7, 0, {"Window1", "Window2"}, "Window2", true}),
    [](const testing::TestParamInfo<CurrentCase>& info) { return info.param.what; });

TEST(DeleteWindow, theOnlyWindowIsReplacedByAFreshMainWindow)
{
    TProject project = projectWithWindows({"Start"});
    project.ArrWindows[0].Title = QStringLiteral("Shop");
    project.ArrWindows[0].BGType = kBGColor;
    TDesignerState state;

    // The replacement comes from newMainWindow defaults, so none of the deleted window's name,
    // title, background or items survive.
    DeleteWindow(project, state, 0);

    ASSERT_EQ(project.WindowCount(), 0);
    const TWindow& window = project.ArrWindows[0];
    EXPECT_EQ(window.Name, QString("MainWindow"));
    EXPECT_EQ(window.Title, QString("Untitled"));
    EXPECT_EQ(window.BGType, kBGNone);
    EXPECT_EQ(window.ItemsCount(), -1);
}

TEST(DeleteWindow, theItemBeingEditedGoesWithTheCurrentWindowOnly)
{
    TProject project = projectWithWindows(kThreeWindows);
    TDesignerState state;
    state.CurrentWindow = 2;
    state.CurrentItemIndex = 0;
    state.ItemBeingEdited = true;
    state.CurrentItem.Assign(project.ArrWindows[2].ArrItems[0]);

    // Another window: the working copy still belongs to the current window.
    DeleteWindow(project, state, 0);
    EXPECT_TRUE(state.ItemBeingEdited);
    EXPECT_EQ(state.CurrentItemIndex, 0);
    // Deleting window 0 moves the current window from index 2 to 1, while the working copy and its
    // index stay as they were.
    EXPECT_EQ(state.CurrentItem.Name, QString("Window2.Button1"));

    // The current window: nothing may be written back into the window that takes its place.
    DeleteWindow(project, state, state.CurrentWindow);
    EXPECT_FALSE(state.ItemBeingEdited);
    EXPECT_EQ(state.CurrentItemIndex, -1);
    EXPECT_EQ(state.CurrentItem.Index, -1);
    // Window1 is now current, and its item keeps its own name, so the dropped copy of
    // Window2.Button1 was not written into it.
    EXPECT_EQ(project.ArrWindows[0].ArrItems[0].Name, QString("Window1.Button1"));
}

TEST(DeleteWindow, aPositionOutsideTheListDoesNothing)
{
    // Negative positions and positions past the last window, 3 and above for three windows, change
    // neither the project nor the state, including the edit in progress.
    for (const int position : {-1, -5, 3, 100}) {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        state.CurrentWindow = 1;
        state.ItemBeingEdited = true;
        state.CurrentItemIndex = 0;

        const DeleteResult result = DeleteWindow(project, state, position);

        EXPECT_FALSE(result.deleted) << position;
        EXPECT_FALSE(result.currentChanged) << position;
        EXPECT_EQ(windowNames(project), kThreeWindows) << position;
        EXPECT_EQ(state.CurrentWindow, 1) << position;
        EXPECT_TRUE(state.ItemBeingEdited) << position;
    }
}

} // namespace

namespace {

// Builds a step with its ActionID in ParamsI and each given text in ParamsS under its key.
TKivoAction stepWith(int actionId, std::initializer_list<std::pair<const char*, QString>> texts)
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    for (const auto& [key, value] : texts)
        step.ParamsS.insert(QString::fromLatin1(key), value);
    return step;
}

// key is the ParamsS entry that holds the text; before and after are its value around the rename.
struct RenameCase
{
    const char* name;
    int actionId;
    const char* key;
    const char* before;
    const char* after;
};

class RenameWindow : public testing::TestWithParam<RenameCase>
{};

// Window1 becomes Checkout; steps everywhere follow where they name it, and only there.
TEST_P(RenameWindow, StepsThatNameTheWindowFollow)
{
    const RenameCase c = GetParam();
    TProject project = projectWithWindows(kThreeWindows);
    const TKivoAction step = stepWith(c.actionId, {{c.key, QString::fromLatin1(c.before)}});
    project.ArrWindows[0].ArrItems[0].Actions.push_back(step);
    // The same step sits on an item of window 0 and on the project's TimerItem, so renameWindow
    // must reach both.
    project.TimerItem.Actions.push_back(step);
    TDesignerState state;
    state.CurrentWindow = 0;
    state.CurrentItemIndex = 0;
    state.ItemBeingEdited = true;
    // Copied after the step is added, so the working copy holds the step too and must follow the
    // rename.
    state.CurrentItem = project.ArrWindows[0].ArrItems[0];

    renameWindow(project, state, 1, QStringLiteral("Checkout"));

    EXPECT_EQ(project.ArrWindows[1].Name, QStringLiteral("Checkout"));
    // All three copies must end with the same value for the key.
    const TItem* const followers[] = {&project.ArrWindows[0].ArrItems[0], &project.TimerItem,
                                      &state.CurrentItem};
    for (const TItem* item : followers)
        EXPECT_EQ(item->Actions[0].ParamsS.value(QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.after));
}

// The cases show which texts follow the rename. The window name changes as a whole Param1 for ids
// 3 and 2, as Param9 for 61, as a "Window1." prefix inside a field list, inside "[[...]]"
// references, and as a qualified name in script source. Action 0's plain Param1, a bare Window1 in
// script, another window's name, the longer Window10 and the Param1b key all stay.
INSTANTIATE_TEST_SUITE_P(
    Steps, RenameWindow,
    testing::Values(
        RenameCase{"ShowWindow", 3, "Param1", "Window1", "Checkout"},
        RenameCase{"HideWindow", 2, "Param1", "Window1", "Checkout"},
        RenameCase{"ItemStepTarget", 61, "Param9", "Window1", "Checkout"},
        RenameCase{"FieldValueFromItem", 26, "Param9", "total=Window1.Total||||",
                   "total=Checkout.Total||||"},
        RenameCase{"BracketReference", 0, "Param1", "Sum: [[Window1.Total]] and [[Window10.A]]",
                   "Sum: [[Checkout.Total]] and [[Window10.A]]"},
        RenameCase{"Script", 6143052, "SourceCode",
                   "Window1.Total.Text := Window10.A.Text + Window1;",
                   "Checkout.Total.Text := Window10.A.Text + Window1;"},
        RenameCase{"MessageTextStays", 0, "Param1", "Window1", "Window1"},
        RenameCase{"OtherWindowStays", 3, "Param1", "Window2", "Window2"},
        RenameCase{"LongerNameStays", 0, "Param1b", "Window10.Total", "Window10.Total"}),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST(WindowName, RefusesTakenEmptyAndBadNames)
{
    const TProject project = projectWithWindows(kThreeWindows);
    EXPECT_EQ(windowNameProblem(project, 1, QStringLiteral("Checkout")), QString());
    // Keeping a window's own name, "Window1" at index 1, is not a clash.
    EXPECT_EQ(windowNameProblem(project, 1, QStringLiteral("Window1")), QString());
    // A problem comes back as message text, and an empty string means the name is accepted.
    EXPECT_EQ(windowNameProblem(project, 1, QStringLiteral("Window2")),
              QStringLiteral("A window named \"Window2\" already exists."));
    EXPECT_EQ(windowNameProblem(project, 1, QStringLiteral("Check out")),
              QStringLiteral("Only alpha-numeric characters are allowed."));
    EXPECT_EQ(windowNameProblem(project, 1, QStringLiteral("Main.Window")),
              QStringLiteral("Only alpha-numeric characters are allowed."));
    // An empty name gets its own message instead of the character check.
    EXPECT_EQ(windowNameProblem(project, 1, QString()), QStringLiteral("A window needs a name."));
}

} // namespace
