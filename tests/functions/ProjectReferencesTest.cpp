/*
 * Tests how names of windows and items are found and renamed across a project. referencesTo and
 * listProjectReferences report each place that names a window or item: step keys, brackets,
 * scripts, menus, parent links and navigator captions. renameItemEverywhere and
 * renameWindowEverywhere rewrite those places. nameProblemForItem, nameProblemForWindow and
 * referencesBlockingDeletion decide whether a rename or delete may go ahead. Each test builds a
 * fresh project with sampleProject, adds click steps to Hello through addStep, and reads the
 * stored keys back with stepText or by direct array access.
 */
#include "functions/ProjectReferences.h"
#include "../support/CaseNames.h"
#include "../support/ClickSteps.h"
#include "FunctionsTestSupport.h"
#include "engine/Conditions.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <gtest/gtest.h>

#include <functional>

namespace kivo {
namespace {

using test::makeItem;
using test::makeWindow;

// MainWindow: Hello (a button whose click carries the steps under test), NameField, Grid (a DB
// grid), Nav (its navigator), Panel1 with Inside in it, MenuItem1 (mirrors a main menu entry).
// Other: an item called NameField too, which steps on MainWindow never mean by a bare name.
TProject sampleProject()
{
    // Item order matters because tests reach items by index: Hello is 0, NameField 1, Grid 2, Nav
    // 3, Panel1 4, Inside 5 and MenuItem1 6 of window 0, and Other's NameField is item 0 of window
    // 1.
    TProject project =
        test::makeProject({makeWindow(QStringLiteral("MainWindow"),
                                      {makeItem(kItemButton, QStringLiteral("Hello")),
                                       makeItem(kItemTextField, QStringLiteral("NameField")),
                                       makeItem(kItemDBGrid, QStringLiteral("Grid")),
                                       makeItem(kItemDBNavigator, QStringLiteral("Nav")),
                                       makeItem(kItemPanel, QStringLiteral("Panel1")),
                                       makeItem(kItemLabel, QStringLiteral("Inside")),
                                       makeItem(kItemMenuItem, QStringLiteral("MenuItem1"))}),
                           makeWindow(QStringLiteral("Other"),
                                      {makeItem(kItemTextField, QStringLiteral("NameField"))})});
    return project;
}

// Hello is the first item of the first window; addStep, stepText and the index checks below all
// rely on that position.
TItem& hello(TProject& project)
{
    return project.ArrWindows[0].ArrItems[0];
}

// A click step of Hello with the given keys.
TKivoAction& addStep(TProject& project, int actionId,
                     std::initializer_list<std::pair<const char*, QString>> texts,
                     std::initializer_list<std::pair<const char*, int>> numbers = {})
{
    // Callers must not keep the returned reference across another addStep, since a push_back can
    // reallocate the Actions vector and leave it dangling.
    hello(project).Actions.push_back(testsupport::clickStep(actionId, texts, numbers));
    return hello(project).Actions.back();
}

QString stepText(const TProject& project, const char* key)
{
    // Reads only Hello's first step, so in tests that add several steps it sees the one added
    // first; value() gives an empty string when the key is absent.
    return project.ArrWindows[0].ArrItems[0].Actions.at(0).ParamsS.value(QString::fromLatin1(key));
}

// Builds the encoded form of an attachment whose file name comes from an item, as the email step's
// attachment list stores it; only source and value are set, and every other field keeps
// TValueSlot's defaults.
QString attachmentFromItem(const QString& reference)
{
    TValueSlot slot;
    slot.source = kSourceComponent;
    slot.value = reference;
    return encodeAttachment(slot);
}

// One table row: words names the case, kind and key are what the search must report exactly once,
// renamed and newName drive the rename, place puts the reference into the project, stored reads it
// back, and after is the text it must then hold.
struct ReferenceCase
{
    const char* words;
    ReferenceKind kind;
    const char* key;
    const char* renamed; // an item of MainWindow, or "" for MainWindow itself
    const char* newName;
    std::function<void(TProject&)> place;
    std::function<QString(const TProject&)> stored;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c)
{
    // Lets gtest print a failing case by its words instead of raw bytes.
    return out << c.words;
}

class ReferenceKinds : public testing::TestWithParam<ReferenceCase>
{};

// Each kind of place is found naming what it names, and follows a rename in its stored key.
TEST_P(ReferenceKinds, IsListedAndFollowsTheRename)
{
    const ReferenceCase& c = GetParam();
    TProject project = sampleProject();
    // The case adds its reference before the search, so the search sees it alongside whatever the
    // sample project already holds.
    c.place(project);
    const QString renamed = QString::fromLatin1(c.renamed);

    // An empty renamed asks for references to the window itself rather than to one of its items.
    const std::vector<ProjectReference> found =
        referencesTo(project, QStringLiteral("MainWindow"), renamed);
    // Counts only matches of both kind and key, so other references in the same step do not
    // disturb the check; exactly one must match.
    const auto ofKind = std::count_if(found.begin(), found.end(), [&](const ProjectReference& r) {
        return r.kind == c.kind && r.key == QLatin1String(c.key);
    });
    // On failure, prints the first reference found, or a default one when the list is empty, to
    // show what the search saw instead.
    EXPECT_EQ(ofKind, 1)
        << describeReference(project, found.empty() ? ProjectReference() : found[0]).toStdString();

    const QString newName = QString::fromLatin1(c.newName);
    // A window rename and an item rename go through different calls. Each must report at least one
    // changed place and must set the new name itself.
    if (renamed.isEmpty()) {
        EXPECT_GE(renameWindowEverywhere(project, 0, newName), 1);
        EXPECT_EQ(project.ArrWindows[0].Name, newName);
    } else {
        // Finds the renamed item's index by name. For example, NameField gives 1, Grid 2 and
        // Panel1 4.
        int index = 0;
        while (project.ArrWindows[0].ArrItems[size_t(index)].Name != renamed)
            ++index;
        EXPECT_GE(renameItemEverywhere(project, 0, index, newName), 1);
        EXPECT_EQ(project.ArrWindows[0].ArrItems[size_t(index)].Name, newName);
    }
    // The stored text must now carry the new name and keep everything else as it was, such as
    // Other.NameField in the message case.
    EXPECT_EQ(c.stored(project), QString::fromUtf8(c.after));
    // Afterwards nothing may still point at the old name. For a window rename, the search is for
    // the old window name with no item; for an item rename, it is MainWindow with the old item
    // name.
    const QString stillOld = renamed.isEmpty() ? QStringLiteral("MainWindow") : renamed;
    EXPECT_TRUE(referencesTo(project, renamed.isEmpty() ? stillOld : QStringLiteral("MainWindow"),
                             renamed.isEmpty() ? QString() : stillOld)
                    .empty());
}

// Makes a reader for one key of Hello's first step. key must point at a string literal, since the
// inner lambda keeps only the pointer.
const auto fromStep = [](const char* key) {
    return [key](const TProject& project) { return stepText(project, key); };
};

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceKinds,
    testing::Values(
        ReferenceCase{"bracket in a message", ReferenceKind::TextReference, "Param1", "NameField",
                      "FirstName",
                      [](TProject& p) {
                          // Only the MainWindow bracket must change; Other.NameField names another
                          // window's item of the same name and stays.
                          addStep(
                              p, kActionDisplayMessage,
                              {{"Param1", "Hello [[MainWindow.NameField]]! [[Other.NameField]]"}});
                      },
                      fromStep("Param1"), "Hello [[MainWindow.FirstName]]! [[Other.NameField]]"},
        ReferenceCase{"bracket in a formula", ReferenceKind::TextReference, "Param1", "NameField",
                      "FirstName",
                      [](TProject& p) {
                          // Spaces inside the brackets are kept as typed. Param2 holds the source
                          // kind of the first value series, here a calculation, and the bracket in
                          // the formula still counts.
                          addStep(p, kActionDisplayMessage,
                                  {{"Param1", "=LEN([[ MainWindow.NameField ]])"}},
                                  {{"Param2", kSourceCalculation}});
                      },
                      fromStep("Param1"), "=LEN([[ MainWindow.FirstName ]])"},
        ReferenceCase{"value read from the item", ReferenceKind::SlotComponent, "Param1",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // With the component source in Param2, the whole of Param1 is one
                          // Window.Item name rather than text holding brackets.
                          addStep(p, kActionDisplayMessage, {{"Param1", "MainWindow.NameField"}},
                                  {{"Param2", kSourceComponent}});
                      },
                      fromStep("Param1"), "MainWindow.FirstName"},
        ReferenceCase{"file name read from the item", ReferenceKind::SlotLocationItem, "Param3",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // Param16 set to 1 marks the file's location as read from an item, and
                          // Param3 holds that item's name.
                          addStep(p, kActionDeleteFile, {{"Param3", "MainWindow.NameField"}},
                                  {{"Param2", kSourceFile}, {"Param16", 1}});
                      },
                      fromStep("Param3"), "MainWindow.FirstName"},
        ReferenceCase{"attachment read from the item", ReferenceKind::AttachmentComponent,
                      "Param15b", "NameField", "FirstName",
                      [](TProject& p) {
                          // The attachment list is entries separated by ||||. The second entry is
                          // the encoded item source, which the rename must rewrite in place while
                          // the typed path before it stays.
                          addStep(p, kActionEmailData,
                                  {{"Param15b", "/tmp/a.txt||||" +
                                                    attachmentFromItem("MainWindow.NameField") +
                                                    "||||"}});
                      },
                      [](const TProject& p) {
                          // Splitting on the separator gives the typed path, the encoded entry and
                          // an empty piece after the trailing separator.
                          const QStringList pieces = stepText(p, "Param15b").split("||||");
                          return pieces[0] + " " + decodeAttachment(pieces[1]).value;
                      },
                      "/tmp/a.txt MainWindow.FirstName"},
        ReferenceCase{"item an item step works on", ReferenceKind::StepTargetItem, "Param5",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // The item step stores the bare item name in Param5 and its window in
                          // Param9, so the rename writes just FirstName.
                          addStep(p, kActionTextFieldText,
                                  {{"Param5", "NameField"}, {"Param9", "MainWindow"}},
                                  {{"Param10", 0}});
                      },
                      fromStep("Param5"), "FirstName"},
        ReferenceCase{
            "item step found by window position", ReferenceKind::StepTargetItem, "Param5",
            "NameField", "FirstName",
            [](TProject& p) {
                // Here Param9 is absent, so the window must come by position from Param10, whose 0
                // is MainWindow.
                addStep(p, kActionTextFieldText, {{"Param5", "NameField"}}, {{"Param10", 0}});
            },
            fromStep("Param5"), "FirstName"},
        ReferenceCase{
            "window of an item step", ReferenceKind::StepTargetWindow, "Param9", "", "Start",
            [](TProject& p) {
                // Same step as the item case, but the window is renamed; only Param9 is checked
                // afterwards.
                addStep(p, kActionTextFieldText,
                        {{"Param5", "NameField"}, {"Param9", "MainWindow"}}, {{"Param10", 0}});
            },
            fromStep("Param9"), "Start"},
        ReferenceCase{
            "caption of an item step", ReferenceKind::StepCaption, "Caption", "NameField",
            "FirstName",
            [](TProject& p) {
                // The caption is the action's own caption followed by Window.Item. The reader
                // below strips the caption prefix by its length to compare just the name part.
                addStep(p, kActionTextFieldText,
                        {{"Caption",
                          findAction(kActionTextFieldText)->caption + "MainWindow.NameField"},
                         {"Param5", "NameField"},
                         {"Param9", "MainWindow"}},
                        {{"Param10", 0}});
            },
            [](const TProject& p) {
                return stepText(p, "Caption").mid(findAction(kActionTextFieldText)->caption.size());
            },
            "MainWindow.FirstName"},
        ReferenceCase{"item to hide named without window", ReferenceKind::ComponentStepItem,
                      "Param1", "NameField", "FirstName",
                      [](TProject& p) {
                          // Hide names its item in Param1 with no window. Hello is on MainWindow,
                          // which has a NameField, so the bare name means that item and not
                          // Other's.
                          addStep(p, kActionHideComponent, {{"Param1", "NameField"}});
                      },
                      fromStep("Param1"), "FirstName"},
        ReferenceCase{"item to move", ReferenceKind::ComponentStepItem, "Param5", "NameField",
                      "FirstName",
                      [](TProject& p) {
                          // Move keeps its item in Param5 instead of Param1.
                          addStep(p, kActionMoveComponent, {{"Param5", "NameField"}});
                      },
                      fromStep("Param5"), "FirstName"},
        ReferenceCase{"window to show", ReferenceKind::WindowStep, "Param1", "", "Start",
                      [](TProject& p) {
                          // Show keeps the window name in Param1 as plain text.
                          addStep(p, kActionShowWindow, {{"Param1", "MainWindow"}});
                      },
                      fromStep("Param1"), "Start"},
        ReferenceCase{"window to resize", ReferenceKind::WindowStep, "Param1c", "", "Start",
                      [](TProject& p) {
                          // Resize keeps it in Param1c, key 1 of the third value series.
                          addStep(p, kActionResizeWindow, {{"Param1c", "MainWindow"}});
                      },
                      fromStep("Param1c"), "Start"},
        ReferenceCase{"item a condition looks at", ReferenceKind::ConditionItem, "ConditionParam3",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // The condition's item is in ConditionParam3, and which condition
                          // applies is in ConditionID.
                          addStep(p, kActionBeep, {{"ConditionParam3", "NameField"}},
                                  {{"ConditionID", kTextFieldIncludes}});
                      },
                      fromStep("ConditionParam3"), "FirstName"},
        ReferenceCase{"item a database condition compares", ReferenceKind::ConditionComponent,
                      "ConditionComponentToCompare", "NameField", "FirstName",
                      [](TProject& p) {
                          // A database condition names its item together with its window, so the
                          // stored text keeps MainWindow.
                          addStep(p, kActionBeep,
                                  {{"ConditionComponentToCompare", "MainWindow.NameField"}},
                                  {{"ConditionID", kDatabaseValueEquals}});
                      },
                      fromStep("ConditionComponentToCompare"), "MainWindow.FirstName"},
        ReferenceCase{"item whose value goes into a field", ReferenceKind::DatabaseField, "Param9",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // Field values are name=value pairs separated by ||||. Only a value
                          // naming an existing window's item is a reference, so age=42 stays.
                          addStep(p, kActionAddRecord,
                                  {{"Param9", "name=MainWindow.NameField||||age=42||||"}});
                      },
                      fromStep("Param9"), "name=MainWindow.FirstName||||age=42||||"},
        ReferenceCase{
            "item that picks the record", ReferenceKind::DatabaseWhereValue, "Param1b", "NameField",
            "FirstName",
            [](TProject& p) {
                // Param1b holds the value that selects the record to load.
                addStep(p, kActionTextFieldLoadFromDatabase, {{"Param1b", "MainWindow.NameField"}});
            },
            fromStep("Param1b"), "MainWindow.FirstName"},
        ReferenceCase{"grid whose record is deleted", ReferenceKind::DatabaseGrid, "Param1b",
                      "Grid", "People",
                      [](TProject& p) {
                          // Renaming Grid to People must rewrite the stored Window.Item text.
                          addStep(p, kActionDeleteRecord, {{"Param1b", "MainWindow.Grid"}});
                      },
                      fromStep("Param1b"), "MainWindow.People"},
        ReferenceCase{
            "grid a statement fills", ReferenceKind::DatabaseGrid, "Param3", "Grid", "People",
            [](TProject& p) {
                // The bracket in the statement in Param9 names NameField, not Grid, so renaming
                // Grid leaves it; the case looks only at the grid in Param3.
                addStep(p, kActionExecuteSql,
                        {{"Param3", "MainWindow.Grid"},
                         {"Param9", "select * from t where a = [[MainWindow.NameField]]"}});
            },
            fromStep("Param3"), "MainWindow.People"},
        ReferenceCase{"grid a navigator controls", ReferenceKind::NavigatorGrid, "Caption", "Grid",
                      "People",
                      [](TProject& p) {
                          // A navigator keeps its grid's name in its Caption; item 3 is Nav.
                          p.ArrWindows[0].ArrItems[3].Caption = QStringLiteral("MainWindow.Grid");
                      },
                      [](const TProject& p) { return p.ArrWindows[0].ArrItems[3].Caption; },
                      "MainWindow.People"},
        ReferenceCase{
            "grid a navigator names without window", ReferenceKind::NavigatorGrid, "Caption",
            "Grid", "People",
            [](TProject& p) { p.ArrWindows[0].ArrItems[3].Caption = QStringLiteral("Grid"); },
            [](const TProject& p) { return p.ArrWindows[0].ArrItems[3].Caption; }, "People"},
        ReferenceCase{"main menu entry", ReferenceKind::MenuEntry, "MainMenu", "MenuItem1",
                      "FileOpen",
                      [](TProject& p) {
                          // Builds a two-level main menu, MenuItem0 holding MenuItem1, so an entry
                          // below the top level must be found. Renaming the window's MenuItem1
                          // item must reach it.
                          TMenuEntry file;
                          file.Name = QStringLiteral("MenuItem0");
                          TMenuEntry open;
                          open.Name = QStringLiteral("MenuItem1");
                          file.SubEntries.push_back(open);
                          p.ArrWindows[0].MainMenuLink.SubEntries.push_back(file);
                      },
                      [](const TProject& p) {
                          return p.ArrWindows[0].MainMenuLink.SubEntries[0].SubEntries[0].Name;
                      },
                      "FileOpen"},
        ReferenceCase{
            "item inside a panel", ReferenceKind::ItemParent, "ParentName", "Panel1", "Box",
            [](TProject& p) { p.ArrWindows[0].ArrItems[5].ParentName = QStringLiteral("Panel1"); },
            [](const TProject& p) { return p.ArrWindows[0].ArrItems[5].ParentName; }, "Box"},
        ReferenceCase{"item in a script", ReferenceKind::ScriptIdentifier, "SourceCode",
                      "NameField", "FirstName",
                      [](TProject& p) {
                          // The NameField in the comment and the one in the quoted string stay;
                          // only the dotted name in code changes.
                          addStep(p, kActionScript,
                                  {{"SourceCode",
                                    "// NameField is read here\r\nMainWindow.NameField.Text := "
                                    "'NameField';\r\n"}});
                      },
                      fromStep("SourceCode"),
                      "// NameField is read here\r\nMainWindow.FirstName.Text := 'NameField';\r\n"},
        ReferenceCase{"window in a script", ReferenceKind::ScriptIdentifier, "SourceCode", "",
                      "Start",
                      [](TProject& p) {
                          // The braces are a comment, so only the MainWindow before .Hide is
                          // renamed.
                          addStep(p, kActionScript,
                                  {{"SourceCode", "{ MainWindow }\r\nMainWindow.Hide;\r\n"}});
                      },
                      fromStep("SourceCode"), "{ MainWindow }\r\nStart.Hide;\r\n"}),
    [](const testing::TestParamInfo<ReferenceCase>& info) {
        // Test names come from the case words through caseName.
        return testsupport::caseName(info.param.words);
    });

// A script names items in its code; the same letters in a string, a comment, a variable of the
// same name or a record field are no reference. Scripts find names whatever their case.
TEST(ScriptReferences, OnlyCodeThatNamesTheItemChanges)
{
    TProject project = sampleProject();
    const QString script = QStringLiteral(
        "var Other: Integer;\r\n"
        "begin\r\n"
        "  { MainWindow.NameField stays in braces }\r\n"
        "  (* and MainWindow.NameField here *)\r\n"
        "  // MainWindow.NameField.Text in a line comment\r\n"
        "  ShowMessage('MainWindow.NameField.Text');\r\n"
        "  mainwindow.namefield.Text := 'x';\r\n"
        "  MainWindow.NameField.Text := MainWindow.NameField.Text + Other.NameField;\r\n"
        "end;\r\n");
    addStep(project, kActionScript, {{"SourceCode", script}});

    const auto found =
        referencesTo(project, QStringLiteral("MainWindow"), QStringLiteral("NameField"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].scriptLine, 7);
    EXPECT_EQ(found[0].scriptColumn, 3);
    EXPECT_EQ(found[1].scriptLine, 8);
    // referencesTo with only a window name asks for the window itself, and the variable Other does
    // not count.
    EXPECT_TRUE(referencesTo(project, QStringLiteral("Other")).empty());

    // Item 1 is NameField.
    renameItemEverywhere(project, 0, 1, QStringLiteral("FirstName"));

    // Only code lines change. The lower-case window name is kept as written, and only the item
    // part takes the new spelling.
    QString expected = script;
    expected.replace(QStringLiteral("mainwindow.namefield.Text"),
                     QStringLiteral("mainwindow.FirstName.Text"));
    expected.replace(QStringLiteral("MainWindow.NameField.Text := MainWindow.NameField.Text"),
                     QStringLiteral("MainWindow.FirstName.Text := MainWindow.FirstName.Text"));
    EXPECT_EQ(stepText(project, "SourceCode"), expected);
}

// Values typed for a database field or key are literals unless their window exists.
TEST(DatabaseReferences, LiteralsThatLookLikeReferencesAreNotListed)
{
    TProject project = sampleProject();
    // Both values contain a dot, but price and mail are not windows, so they are plain text.
    addStep(project, kActionAddRecord, {{"Param9", "price=3.5||||mail=john.smith||||"}});
    // Nowhere is no window of the project, so Nowhere.Item is a literal too.
    addStep(project, kActionTextFieldLoadFromDatabase, {{"Param1b", "Nowhere.Item"}});
    // The whole-project listing must find nothing, which also shows the sample project holds no
    // reference of its own.
    EXPECT_TRUE(listProjectReferences(project).empty());
}

// A name without its window means the step's own window when that has such an item, else the
// first window that has one; only the steps that meant the renamed item follow.
TEST(BareNames, FollowOnlyTheItemTheyMean)
{
    TProject project = sampleProject();
    addStep(project, kActionHideComponent, {{"Param1", "NameField"}});
    // A timer step belongs to no window, so its bare NameField goes to the first window that has
    // such an item, MainWindow.
    TKivoAction timerStep;
    timerStep.ParamsI.insert(QStringLiteral("ActionID"), kActionShowComponent);
    timerStep.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("NameField"));
    project.TimerItem.Actions.push_back(timerStep);
    // The same bare name on Other's item means Other's own NameField, which exists there.
    TKivoAction otherStep = timerStep;
    project.ArrWindows[1].ArrItems[0].Actions.push_back(otherStep);

    // Item 1 of window 0 is MainWindow's NameField.
    renameItemEverywhere(project, 0, 1, QStringLiteral("FirstName"));

    EXPECT_EQ(stepText(project, "Param1"), QStringLiteral("FirstName"));
    EXPECT_EQ(project.TimerItem.Actions[0].ParamsS.value(QStringLiteral("Param1")),
              QStringLiteral("FirstName"));
    // The step on Other means Other's own NameField.
    EXPECT_EQ(project.ArrWindows[1].ArrItems[0].Actions[0].ParamsS.value(QStringLiteral("Param1")),
              QStringLiteral("NameField"));
}

TEST(RenameNames, TakenAndBadNamesAreRefusedWithTheReason)
{
    TProject project = sampleProject();
    struct Refusal
    {
        const char* name;
        const char* reason;
    };
    // Each refusal must return the exact reason, make the rename return -1, and leave item 1 named
    // NameField. Names with a space or a dot fail the alpha-numeric rule.
    for (const Refusal& r : {Refusal{"Hello", "An item named \"Hello\" already exists."},
                             Refusal{"First Name", "Only alpha-numeric characters are allowed."},
                             Refusal{"Main.Field", "Only alpha-numeric characters are allowed."},
                             Refusal{"", "A name cannot be empty."}}) {
        const QString name = QString::fromLatin1(r.name);
        EXPECT_EQ(nameProblemForItem(project, 0, 1, name), QString::fromLatin1(r.reason)) << r.name;
        EXPECT_EQ(renameItemEverywhere(project, 0, 1, name), -1) << r.name;
        EXPECT_EQ(project.ArrWindows[0].ArrItems[1].Name, QStringLiteral("NameField"));
    }
    // Another window's item of that name does not matter.
    EXPECT_EQ(nameProblemForItem(project, 1, 0, QStringLiteral("Hello")), QString());
    // Window names clash whatever their case: other meets Other, and the reason quotes the
    // existing spelling.
    EXPECT_EQ(nameProblemForWindow(project, 0, QStringLiteral("other")),
              QStringLiteral("A window named \"Other\" already exists."));
    EXPECT_EQ(nameProblemForWindow(project, 0, QStringLiteral("Main Window")),
              QStringLiteral("Only alpha-numeric characters are allowed."));
    // A taken window name also makes the rename itself return -1 and leave MainWindow unchanged.
    EXPECT_EQ(renameWindowEverywhere(project, 0, QStringLiteral("Other")), -1);
    EXPECT_EQ(project.ArrWindows[0].Name, QStringLiteral("MainWindow"));
}

// The designer edits a working copy of the selected item: its own steps follow a rename as well
// as the array's.
TEST(RenameNames, TheWorkingCopyFollows)
{
    TProject project = sampleProject();
    TDesignerState state;
    state.CurrentWindow = 0;
    state.CurrentItemIndex = 0;
    state.ItemBeingEdited = true;
    // The working copy starts as a copy of Hello, and the new step below is added to it alone.
    state.CurrentItem = hello(project);
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionDisplayMessage);
    step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("[[MainWindow.NameField]]"));
    state.CurrentItem.Actions.push_back(step); // not yet in the array

    // Passing the designer state lets the rename reach the copy. The count of 1 means the copy's
    // step is the one changed place.
    EXPECT_EQ(renameItemEverywhere(project, 0, 1, QStringLiteral("FirstName"), &state), 1);

    EXPECT_EQ(state.CurrentItem.Actions.at(0).ParamsS.value(QStringLiteral("Param1")),
              QStringLiteral("[[MainWindow.FirstName]]"));
    // The array's Hello had no steps before this call, so the renamed step seen here got into the
    // array through the rename.
    EXPECT_EQ(stepText(project, "Param1"), QStringLiteral("[[MainWindow.FirstName]]"));
}

// What deleting asks about: steps elsewhere that name the item, not the item's own steps nor
// the items lying inside it.
TEST(Deleting, ListsTheStepsThatWouldFail)
{
    TProject project = sampleProject();
    addStep(project, kActionTextFieldText, {{"Param5", "NameField"}, {"Param9", "MainWindow"}},
            {{"Param10", 0}});
    // The same step is copied onto NameField itself. As the item's own step, it must not block
    // deleting that item.
    project.ArrWindows[0].ArrItems[1].Actions.push_back(hello(project).Actions[0]);
    // Inside lies in Panel1; deleting Panel1 (index 4) must then list nothing, since items inside
    // are not asked about.
    project.ArrWindows[0].ArrItems[5].ParentName = QStringLiteral("Panel1");

    // Only Hello's step, at item index 0, remains.
    const auto blocking = referencesBlockingDeletion(project, 0, 1);
    ASSERT_EQ(blocking.size(), 1u);
    EXPECT_EQ(blocking[0].itemIndex, 0);
    // The line gives window.item, the event, the step number counted from 1, the step in
    // parentheses, and then what the reference is.
    const QString line = describeReference(project, blocking[0]);
    EXPECT_TRUE(
        line.startsWith(QStringLiteral("MainWindow.Hello, When This Button is Clicked, step 1 (")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("): the item the step works on MainWindow.NameField")))
        << line.toStdString();
    EXPECT_TRUE(referencesBlockingDeletion(project, 0, 4).empty());
    // Deleting the other window: the steps on MainWindow that name its items are listed.
    addStep(project, kActionDisplayMessage, {{"Param1", "[[Other.NameField]]"}});
    EXPECT_EQ(referencesBlockingDeletion(project, 1).size(), 1u);
}

} // namespace
} // namespace kivo
