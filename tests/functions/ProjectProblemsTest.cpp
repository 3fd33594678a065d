/*
 * Tests ProjectProblems::find, which checks a project and returns problems with a kind, a
 * severity, a where text, a message and a place that leads to the step or item. Each parameterised
 * case starts from the Greeter project, which must yield nothing. It breaks one thing and checks
 * the first problem found, then mends it and expects an empty list. Further tests cover the place
 * of a problem, program items such as the timer, a working copy that stands in for an item being
 * edited, and inputs that count as no problem. They also show that one finder keeps parsed scripts
 * and per-item results across calls while still seeing each change.
 */
#include "functions/ProjectProblems.h"

#include "FunctionsTestSupport.h"
#include "engine/Conditions.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kivo {

// Declared in kivo so googletest finds it by argument-dependent lookup and prints each problem as
// where: text.
inline void PrintTo(const ProjectProblem& problem, std::ostream* out)
{
    *out << problem.where.toStdString() << ": " << problem.text.toStdString();
}

namespace {

using test::makeItem;
using test::makeWindow;

// The Caption key is filled from the catalogue only when the action id is known there.
TKivoAction makeStep(int actionId, int eventId = kEventButtonClick)
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    if (const ActionInfo* info = findAction(actionId))
        step.ParamsS.insert(QStringLiteral("Caption"), info->caption);
    return step;
}

// Writes the three target keys a step uses to name its item: item name, window name and window
// index.
void setTarget(TKivoAction& step, const QString& window, const QString& item, int windowIndex)
{
    step.ParamsS.insert(QLatin1String(kTargetItemKey), item);
    step.ParamsS.insert(QLatin1String(kTargetWindowKey), window);
    step.ParamsI.insert(QLatin1String(kTargetWindowIndexKey), windowIndex);
}

// A file source keeps the path in location; every other source keeps the text in value.
void setSlot(TKivoAction& step, int slot, int source, const QString& value)
{
    TValueSlot content;
    content.source = source;
    if (source == kSourceFile)
        content.location = value;
    else
        content.value = value;
    writeValueSlot(step, slot, content);
}

// Defaults to the mouse-over event, which is why the script messages name "When The Mouse is Moved
// Over This Button".
TKivoAction scriptStep(const QString& source, int eventId = kEventButtonMouseOver)
{
    TKivoAction step = makeStep(kActionScript, eventId);
    step.ParamsS.insert(QStringLiteral("SourceCode"), source);
    return step;
}

// A small greeter: the button greets by name in the label and shows the details window; the
// project declares one table.
class Greeter
{
public:
    Greeter()
    {
        // Greet, item 0 of MainWindow, carries two click steps: one sets Greeting's text from
        // [[MainWindow.NameField]], and the other shows Details. Because that step shows Details,
        // the unbroken project has no never-shown window.
        TItem button = makeItem(kItemButton, QStringLiteral("Greet"));
        TKivoAction greet = makeStep(kActionLabelText);
        setTarget(greet, QStringLiteral("MainWindow"), QStringLiteral("Greeting"), 0);
        setSlot(greet, 1, kSourceDirect, QStringLiteral("Hello [[MainWindow.NameField]]!"));
        button.Actions.push_back(greet);
        TKivoAction show = makeStep(kActionShowWindow);
        show.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Details"));
        button.Actions.push_back(show);
        project = test::makeProject(
            {makeWindow(QStringLiteral("MainWindow"),
                        {button, makeItem(kItemTextField, QStringLiteral("NameField")),
                         makeItem(kItemLabel, QStringLiteral("Greeting"))}),
             makeWindow(QStringLiteral("Details"),
                        {makeItem(kItemLabel, QStringLiteral("Info"))})});
        // Customers declares Name and Id, the fields the record cases write to.
        TEntity table;
        table.Name = QStringLiteral("Customers");
        table.ArrFields = {{QStringLiteral("Name"), QStringLiteral("String")},
                           {QStringLiteral("Id"), QStringLiteral("Integer")}};
        project.ArrEntities.push_back(table);
    }

    // These accessors rely on fixed positions: the button is item 0 of window 0, and the greet
    // step is its action 0.
    TItem& button() { return project.ArrWindows[0].ArrItems[0]; }
    TKivoAction& greetStep() { return button().Actions[0]; }
    TWindow& main() { return project.ArrWindows[0]; }
    // The returned reference stays valid only until the button's step list grows again.
    TKivoAction& addStep(TKivoAction step)
    {
        button().Actions.push_back(std::move(step));
        return button().Actions.back();
    }

    TProject project;
};

// One kind of problem: how to make it in the greeter, what it says, and how to mend it.
struct ProblemCase
{
    const char* name;
    std::function<void(Greeter&, const QString& folder)> make;
    ProblemKind kind;
    ProblemSeverity severity;
    const char* where;
    const char* says; // a part of the problem's text
    std::function<void(Greeter&, const QString& folder)> fix;
    // A window a step no longer shows is also a window nothing shows.
    size_t count = 1;
};

void writeFile(const QString& path)
{
    // ASSERT_TRUE in this void helper returns only from the helper on failure. Any content is
    // enough for the file to exist.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TKivoAction addRecordStep(const QString& table, const QString& fields)
{
    // Param3 is the table, Param9 the field list in pair-list form, Param2 the DBMS and Param13
    // the database name. PostgreSQL with a plain name leaves no file to check.
    TKivoAction step = makeStep(kActionAddRecord);
    step.ParamsS.insert(QStringLiteral("Param3"), table);
    step.ParamsS.insert(QStringLiteral("Param9"), fields);
    step.ParamsI.insert(QStringLiteral("Param2"), kDbmsPostgreSql);
    step.ParamsS.insert(QStringLiteral("Param13"), QStringLiteral("shop"));
    return step;
}

const std::vector<ProblemCase>& problemCases()
{
    // Static, so the list is built once and ValuesIn copies from the same vector.
    static const std::vector<ProblemCase> cases = {
        {"DeletedLabelThatAStepChanges",
         [](Greeter& g, const QString&) { g.main().ArrItems.pop_back(); },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "Step 1 of \"When This Button is Clicked\" (\"Change The Text Of The Text Label\") works "
         "on MainWindow.Greeting, which does not exist.",
         [](Greeter& g, const QString&) {
             // Removing the last item, Greeting, leaves the greet step's target pointing at
             // nothing, and a label of the same name restores it.
             g.main().ArrItems.push_back(makeItem(kItemLabel, QStringLiteral("Greeting")));
         }},
        {"RenamedFieldInAText",
         [](Greeter& g, const QString&) { g.main().ArrItems[1].Name = QStringLiteral("Name"); },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "uses MainWindow.NameField, which does not exist",
         [](Greeter& g, const QString&) {
             // Renaming NameField breaks the [[MainWindow.NameField]] reference inside the direct
             // text.
             g.main().ArrItems[1].Name = QStringLiteral("NameField");
         }},
        {"ValueTakenFromAMissingItem",
         [](Greeter& g, const QString&) {
             // A component source takes a Window.Item reference. Other is no window at all, so the
             // message names the window.
             setSlot(g.greetStep(), 1, kSourceComponent, QStringLiteral("Other.NameField"));
         },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "takes a value from Other.NameField, but there is no window Other",
         [](Greeter& g, const QString&) {
             setSlot(g.greetStep(), 1, kSourceComponent, QStringLiteral("MainWindow.NameField"));
         }},
        {"ConditionOnAMissingItem",
         [](Greeter& g, const QString&) {
             // The condition names only the item in ConditionParam3, and the message reports it as
             // MainWindow.Agree.
             g.greetStep().ParamsI.insert(QStringLiteral("ConditionID"), kCheckBoxChecked);
             g.greetStep().ParamsS.insert(QStringLiteral("ConditionParam3"),
                                          QStringLiteral("Agree"));
         },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "has a condition on MainWindow.Agree, which does not exist",
         [](Greeter& g, const QString&) {
             g.main().ArrItems.push_back(makeItem(kItemCheckBox, QStringLiteral("Agree")));
         }},
        {"ShownWindowRenamed",
         [](Greeter& g, const QString&) {
             // Pointing Param1 at Detail gives two problems: the missing window Detail, and
             // Details, which nothing shows now. That is why count is 2.
             g.button().Actions[1].ParamsS.insert(QStringLiteral("Param1"),
                                                  QStringLiteral("Detail"));
         },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "works on the window Detail, which does not exist",
         [](Greeter& g, const QString&) {
             g.button().Actions[1].ParamsS.insert(QStringLiteral("Param1"),
                                                  QStringLiteral("Details"));
         },
         2},
        {"RequiredValueLeftEmpty",
         [](Greeter& g, const QString&) { setSlot(g.greetStep(), 1, kSourceDirect, QString()); },
         ProblemKind::EmptyValue, ProblemSeverity::Error, "MainWindow.Greet",
         "Step 1 of \"When This Button is Clicked\" (\"Change The Text Of The Text Label\") has no "
         "value for the new text.",
         [](Greeter& g, const QString&) {
             // Any non-empty direct text clears the problem.
             setSlot(g.greetStep(), 1, kSourceDirect, QStringLiteral("Hi"));
         }},
        {"ItemStepWithoutItem",
         [](Greeter& g, const QString&) { setTarget(g.greetStep(), QString(), QString(), -1); },
         ProblemKind::EmptyValue, ProblemSeverity::Error, "MainWindow.Greet",
         "has no item to work on",
         [](Greeter& g, const QString&) {
             setTarget(g.greetStep(), QStringLiteral("MainWindow"), QStringLiteral("Greeting"), 0);
         }},
        {"PictureOfAnImageGone",
         [](Greeter& g, const QString& folder) {
             // The picture lives in the temporary folder, where no file exists yet. The warning is
             // placed on the image item and quotes only the file name.
             TItem image = makeItem(kItemImage, QStringLiteral("Logo"));
             image.Location = folder + QStringLiteral("/logo.png");
             g.main().ArrItems.push_back(image);
         },
         ProblemKind::MissingFile, ProblemSeverity::Warning, "MainWindow.Logo",
         "The picture of MainWindow.Logo (\"logo.png\") is not there",
         [](Greeter&, const QString& folder) { writeFile(folder + QStringLiteral("/logo.png")); }},
        {"FileToCopyGone",
         [](Greeter& g, const QString& folder) {
             TKivoAction copy = makeStep(kActionCopyFile);
             // Slot 1 is the file to copy and slot 2 the target. Only report.txt has to exist,
             // since the fix writes no copy.txt.
             setSlot(copy, 1, kSourceDirect, folder + QStringLiteral("/report.txt"));
             setSlot(copy, 2, kSourceDirect, folder + QStringLiteral("/copy.txt"));
             g.addStep(copy);
         },
         ProblemKind::MissingFile, ProblemSeverity::Warning, "MainWindow.Greet",
         "(\"Copy a File\") uses the file \"report.txt\", which is not there",
         [](Greeter&, const QString& folder) {
             writeFile(folder + QStringLiteral("/report.txt"));
         }},
        {"FileToReadAValueFromGone",
         [](Greeter& g, const QString& folder) {
             // A file-sourced slot has its location checked on disk as well.
             setSlot(g.greetStep(), 1, kSourceFile, folder + QStringLiteral("/greeting.txt"));
         },
         ProblemKind::MissingFile, ProblemSeverity::Warning, "MainWindow.Greet",
         "uses the file to read the new text from \"greeting.txt\"",
         [](Greeter&, const QString& folder) {
             writeFile(folder + QStringLiteral("/greeting.txt"));
         }},
        {"DatabaseFileGone",
         [](Greeter& g, const QString& folder) {
             TKivoAction add = addRecordStep(QStringLiteral("Customers"), QString());
             // Switching to Access turns Param13 into a database file path, which is checked for
             // existence.
             add.ParamsI.insert(QStringLiteral("Param2"), kDbmsAccess);
             add.ParamsS.insert(QStringLiteral("Param13"), folder + QStringLiteral("/shop.mdb"));
             g.addStep(add);
         },
         ProblemKind::MissingFile, ProblemSeverity::Warning, "MainWindow.Greet",
         "uses the database file \"shop.mdb\"",
         [](Greeter&, const QString& folder) { writeFile(folder + QStringLiteral("/shop.mdb")); }},
        {"ScriptThatDoesNotParse",
         [](Greeter& g, const QString&) {
             g.addStep(scriptStep(QStringLiteral("begin\r\n  ShowMessage('a'\r\nend.\r\n")));
         },
         ProblemKind::ScriptError, ProblemSeverity::Error, "MainWindow.Greet",
         "The script of \"When The Mouse is Moved Over This Button\" does not run: Line 3",
         [](Greeter& g, const QString&) {
             g.button().Actions.back().ParamsS.insert(
                 QStringLiteral("SourceCode"),
                 QStringLiteral("begin\r\n  ShowMessage('a');\r\nend.\r\n"));
         }},
        {"ScriptNamingAMissingItem",
         [](Greeter& g, const QString&) {
             // Greting is no item of MainWindow. The fix spells the names in lower case, so names
             // in scripts are matched without regard to case.
             g.addStep(scriptStep(QStringLiteral("MainWindow.Greting.Caption := 'Hi';\r\n")));
         },
         ProblemKind::MissingReference, ProblemSeverity::Error, "MainWindow.Greet",
         "The script of \"When The Mouse is Moved Over This Button\" works on MainWindow.Greting, "
         "which does not exist (line 1).",
         [](Greeter& g, const QString&) {
             g.button().Actions.back().ParamsS.insert(
                 QStringLiteral("SourceCode"),
                 QStringLiteral("mainwindow.greeting.Caption := 'Hi';\r\n"));
         }},
        {"TableNotDeclared",
         [](Greeter& g, const QString&) {
             g.addStep(addRecordStep(QStringLiteral("Customer"),
                                     QStringLiteral("Name=MainWindow.NameField||||")));
         },
         ProblemKind::UnknownTable, ProblemSeverity::Warning, "MainWindow.Greet",
         "(\"Add New Record To Table\") uses the table \"Customer\", which is not one of the "
         "project's tables.",
         [](Greeter& g, const QString&) {
             // "customers" matches the declared Customers, so table names compare without regard
             // to case.
             g.button().Actions.back().ParamsS.insert(QStringLiteral("Param3"),
                                                      QStringLiteral("customers"));
         }},
        {"FieldNotDeclared",
         [](Greeter& g, const QString&) {
             // Nmae is not a field of Customers, while Id=7 is, so exactly one problem is
             // expected.
             g.addStep(addRecordStep(QStringLiteral("Customers"),
                                     QStringLiteral("Nmae=MainWindow.NameField||||Id=7||||")));
         },
         ProblemKind::UnknownField, ProblemSeverity::Warning, "MainWindow.Greet",
         "uses the field \"Nmae\", which the table \"Customers\" does not have.",
         [](Greeter& g, const QString&) {
             g.button().Actions.back().ParamsS.insert(
                 QStringLiteral("Param9"), QStringLiteral("Name=MainWindow.NameField||||Id=7||||"));
         }},
        {"WindowNothingShows", [](Greeter& g, const QString&) { g.button().Actions.pop_back(); },
         ProblemKind::WindowNeverShown, ProblemSeverity::Warning, "Details",
         "Nothing ever shows the window Details",
         [](Greeter& g, const QString&) {
             // A timer script calling DETAILS.show counts as showing Details, in spite of the
             // different case.
             g.project.TimerItem.Actions.push_back(
                 scriptStep(QStringLiteral("DETAILS.show;\r\n"), kEventTimerCycle));
         }},
        {"TwoItemsWithOneName",
         [](Greeter& g, const QString&) {
             // "greet" differs from "Greet" only in case and still counts as the same name. The
             // problem is placed on the later item.
             g.main().ArrItems.push_back(makeItem(kItemButton, QStringLiteral("greet")));
         },
         ProblemKind::DuplicateName, ProblemSeverity::Error, "MainWindow.greet",
         "Two items of the window MainWindow are called greet",
         [](Greeter& g, const QString&) {
             g.main().ArrItems.back().Name = QStringLiteral("Greet2");
         }},
        {"TwoWindowsWithOneName",
         [](Greeter& g, const QString&) {
             // A second window named Details duplicates the first; removing it clears the problem.
             g.project.ArrWindows.push_back(makeWindow(QStringLiteral("Details")));
         },
         ProblemKind::DuplicateName, ProblemSeverity::Error, "Details",
         "Two windows are called Details",
         [](Greeter& g, const QString&) { g.project.ArrWindows.pop_back(); }},
    };
    return cases;
}

class ProblemKinds : public testing::TestWithParam<ProblemCase>
{};

// One finder checks three states in a row, so anything it kept from the broken state must not
// survive the fix.
TEST_P(ProblemKinds, IsFoundWhereItIsAndGoneOnceFixed)
{
    const ProblemCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Greeter greeter;
    ProjectProblems finder;
    ASSERT_EQ(finder.find(greeter.project), std::vector<ProjectProblem>{})
        << "the greeter itself has no problems";

    c.make(greeter, folder.path());
    const std::vector<ProjectProblem> found = finder.find(greeter.project);
    // On a count mismatch the whole list is printed through PrintTo.
    ASSERT_EQ(found.size(), c.count) << testing::PrintToString(found);
    EXPECT_EQ(found[0].kind, c.kind);
    EXPECT_EQ(found[0].severity, c.severity);
    EXPECT_EQ(found[0].where, QString::fromUtf8(c.where));
    EXPECT_TRUE(found[0].text.contains(QString::fromUtf8(c.says))) << found[0].text.toStdString();

    c.fix(greeter, folder.path());
    EXPECT_EQ(finder.find(greeter.project), std::vector<ProjectProblem>{});
}

INSTANTIATE_TEST_SUITE_P(Each, ProblemKinds, testing::ValuesIn(problemCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectProblems, PlaceLeadsToTheStepOrTheItem)
{
    Greeter greeter;
    // Removing Greeting breaks step 0. The script becomes action 2, after the two greeter steps.
    // The image lands at item index 2 because the removal left two items.
    greeter.main().ArrItems.pop_back();
    greeter.addStep(scriptStep(QStringLiteral("begin\r\n  x := ;\r\nend.\r\n")));
    TItem image = makeItem(kItemImage, QStringLiteral("Logo"));
    image.Location = QDir::tempPath() + QStringLiteral("/kivo-no-such-picture.png");
    greeter.main().ArrItems.push_back(image);

    const std::vector<ProjectProblem> found = ProjectProblems().find(greeter.project);
    ASSERT_EQ(found.size(), 3u) << testing::PrintToString(found);
    // The problems come in the order found: the broken step, the script, then the image. The image
    // problem belongs to the item and has -1 for both step and event.
    EXPECT_EQ(found[0].place, (ProblemPlace{0, 0, 0, 0, kEventButtonClick}));
    EXPECT_EQ(found[1].place, (ProblemPlace{0, 0, 0, 2, kEventButtonMouseOver}));
    EXPECT_EQ(found[2].place, (ProblemPlace{0, 2, 0, -1, -1}));
}

TEST(ProjectProblems, ProgramItemsAreCheckedToo)
{
    Greeter greeter;
    // A message step on the timer with no message set.
    TKivoAction message = makeStep(kActionDisplayMessage, kEventTimerCycle);
    greeter.project.TimerItem.Actions.push_back(message);

    const std::vector<ProjectProblem> found = ProjectProblems().find(greeter.project);
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
    // A program item is placed by programItemType, with window index -1.
    EXPECT_EQ(found[0].where, QStringLiteral("the timer"));
    EXPECT_EQ(found[0].place.programItemType, kItemTimer);
    EXPECT_EQ(found[0].place.windowIndex, -1);
    EXPECT_EQ(found[0].place.actionIndex, 0);
    EXPECT_TRUE(found[0].text.contains(QStringLiteral("has no value for the message")));
}

TEST(ProjectProblems, TheWorkingCopyStandsInForTheSelectedItem)
{
    Greeter greeter;
    TItem edited = greeter.button();
    // Only the copy loses its text, so the project alone still has no problem.
    setSlot(edited.Actions[0], 1, kSourceDirect, QString());

    ProjectProblems finder;
    EXPECT_TRUE(finder.find(greeter.project).empty());
    // The copy with window 0 and item 0 is checked in place of the stored button.
    const std::vector<ProjectProblem> found = finder.find(greeter.project, {&edited, 0, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, ProblemKind::EmptyValue);

    // A label renamed in the properties but not yet written back is already gone for the steps.
    TItem renamed = greeter.main().ArrItems[2];
    // A copy of item 2, the label, is renamed, so the greet step's target is missing.
    renamed.Name = QStringLiteral("Hello");
    const std::vector<ProjectProblem> renamedFound = finder.find(greeter.project, {&renamed, 0, 2});
    ASSERT_EQ(renamedFound.size(), 1u);
    EXPECT_EQ(renamedFound[0].kind, ProblemKind::MissingReference);
}

TEST(ProjectProblems, WhatTheBuilderCannotKnowIsNoProblem)
{
    Greeter greeter;
    // With no entities declared, the tables and fields of record steps are not checked.
    greeter.project.ArrEntities.clear(); // a database the project does not declare
    greeter.addStep(addRecordStep(QStringLiteral("Orders"), QStringLiteral("Total=1||||")));
    TKivoAction launch = makeStep(kActionLaunchFile);
    // A path starting with [Program Folder] is not looked up on disk.
    setSlot(launch, 1, kSourceDirect, QStringLiteral("[Program Folder]\\help.pdf"));
    greeter.addStep(launch);
    TKivoAction picture = makeStep(kActionImageLoad);
    setTarget(picture, QStringLiteral("Details"), QStringLiteral("Logo"), 1);
    // A URL as the picture source is not checked as a file.
    setSlot(picture, 1, kSourceDirect, QStringLiteral("https://example.invalid/logo.png"));
    TItem image = makeItem(kItemImage, QStringLiteral("Logo"));
    image.Actions.push_back(picture);
    greeter.project.ArrWindows[1].ArrItems.push_back(image);
    // Items of the same name on different windows are what the table forms make.
    greeter.project.ArrWindows[1].ArrItems.push_back(
        makeItem(kItemLabel, QStringLiteral("Greeting")));

    EXPECT_EQ(ProjectProblems().find(greeter.project), std::vector<ProjectProblem>{});
}

TEST(ProjectProblems, AScriptIsParsedOnceForItsText)
{
    Greeter greeter;
    greeter.addStep(scriptStep(QStringLiteral("MainWindow.Greeting.Caption := 'Hi';\r\n")));
    ProjectProblems finder;
    EXPECT_TRUE(finder.find(greeter.project).empty());
    // scriptsParsed counts parses. Moving the window leaves the script text unchanged, so the
    // count stays 1 after the next find.
    EXPECT_EQ(finder.scriptsParsed(), 1u);
    greeter.main().X = 40;
    EXPECT_TRUE(finder.find(greeter.project).empty());

    // The label it names is renamed: the script is not parsed again, its name is looked up.
    greeter.main().ArrItems[2].Name = QStringLiteral("Salute");
    const std::vector<ProjectProblem> found = finder.find(greeter.project);
    EXPECT_EQ(finder.scriptsParsed(), 1u);
    // Two problems come back: the greet step's missing target and the script's missing name. The
    // script's is second, at action index 2.
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    EXPECT_EQ(found[1].kind, ProblemKind::MissingReference);
    EXPECT_EQ(found[1].place.actionIndex, 2);
}

TEST(ProjectProblems, AnUnchangedItemKeepsWhatWasFoundAndAChangedOneIsCheckedAgain)
{
    Greeter greeter;
    TKivoAction empty = makeStep(kActionDisplayMessage);
    greeter.addStep(empty);
    ProjectProblems finder;
    // The empty message step added to the button is the one problem.
    ASSERT_EQ(finder.find(greeter.project).size(), 1u);

    // The user types the message into the working copy of the button.
    TItem working = greeter.button();
    setSlot(working.Actions.back(), 1, kSourceDirect, QStringLiteral("Hi"));
    // The working copy, with its text filled in, replaces the button, so nothing is found.
    EXPECT_TRUE(finder.find(greeter.project, {&working, 0, 0}).empty());
    // ... and empties it again; then deletes the label the first step changes.
    setSlot(working.Actions.back(), 1, kSourceDirect, QString());
    // Emptying the copy again is seen at once, although the copy object is the same.
    EXPECT_EQ(finder.find(greeter.project, {&working, 0, 0}).size(), 1u);
    greeter.main().ArrItems.pop_back();
    // Deleting the label changes the project outside the copy, and both problems are found: the
    // missing target first, then the empty message.
    const std::vector<ProjectProblem> found = finder.find(greeter.project, {&working, 0, 0});
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    EXPECT_EQ(found[0].kind, ProblemKind::MissingReference);
    EXPECT_EQ(found[1].kind, ProblemKind::EmptyValue);
}

TEST(ProjectProblems, CountsSayErrorsAndWarnings)
{
    // Zero counts read "No problems". Each word is plural unless its count is exactly 1, so 0
    // warnings but 1 warning.
    EXPECT_EQ(problemCountsText({}), QStringLiteral("No problems"));
    EXPECT_EQ(problemCountsText({1, 0}), QStringLiteral("1 error, 0 warnings"));
    EXPECT_EQ(problemCountsText({2, 1}), QStringLiteral("2 errors, 1 warning"));
}

} // namespace
} // namespace kivo
