// kivo_templategen OUT_DIR TEMPLATES_DIR: writes the template programs that come with the builder
// into TEMPLATES_DIR (the project's templates/ folder), each as NN-name.kivo with NN-name.txt
// beside it (its name, then two lines of description). The projects are made with the same
// model, item defaults and step layout as the designer uses, and written by the project writer;
// OUT_DIR is the builder's output folder, whose default icon the projects carry.
//
// Run it after changing a template here and commit what it wrote: the builder ships the files
// from templates/, and the build draws their pictures.

#include "database/WizardResult.h"
#include "designer/ItemCatalogue.h"
#include "engine/Conditions.h"
#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "functions/EventCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kivo {
namespace {

// A window with the size and title it is designed with; items go on it in reading order.
class WindowMaker
{
public:
    // Holds a reference to the project and the window's index, not the window itself. The project
    // must outlive the maker, and the index must already exist in ArrWindows.
    WindowMaker(TProject& project, int index) : m_project(project), m_index(index) {}

    // Looked up again on every call, so a maker stays usable after addWindow has pushed more
    // windows and ArrWindows may have moved in memory.
    TWindow& window() { return m_project.ArrWindows[size_t(m_index)]; }

    // Starts from the catalogue's defaults for the kind, then sets name, caption and geometry.
    // Every placing method below ends up here.
    TItem& add(int kind, const QString& name, const QString& caption, int x, int y, int width,
               int height)
    {
        TItem item;
        ItemCatalogue::fillDefaults(item, kind, 0);
        item.Name = name;
        item.Caption = caption;
        item.X = x;
        item.Y = y;
        item.Width = width;
        item.Height = height;
        // Every item goes under "Panel10". A caller that nests an item elsewhere overwrites
        // ParentName afterwards, as the contact form does for its group box.
        item.ParentName = QStringLiteral("Panel10");
        window().ArrItems.push_back(item);
        // The reference points into ArrItems and holds only until the next item is added to this
        // window. Callers set extra fields at once and look items up again with item() once all
        // are placed.
        return window().ArrItems.back();
    }

    TItem& label(const QString& name, const QString& caption, int x, int y, int width,
                 int height = 20)
    {
        // Labels default to a height of 20, enough for one line. Captions of two lines pass their
        // own height, such as 44 in the quiz or 40 in the alarm clock.
        return add(kItemLabel, name, caption, x, y, width, height);
    }

    TItem& heading(const QString& name, const QString& caption, int x, int y, int width)
    {
        // A heading is a label of height 28 with font size 14 and bold style. nameGenericItems
        // later treats a label with font size above 8 as a heading.
        TItem& item = label(name, caption, x, y, width, 28);
        item.Font.Size = 14;
        item.Font.Style = kFontBold;
        return item;
    }

    TItem& button(const QString& name, const QString& caption, int x, int y, int width = 120)
    {
        // Buttons are always 30 high; only the width varies, 120 when none is given.
        return add(kItemButton, name, caption, x, y, width, 30);
    }

    TItem& field(const QString& name, const QString& text, int x, int y, int width)
    {
        return add(kItemTextField, name, text, x, y, width, 24);
    }

    // Items are found by name once every item is placed: placing moves them in memory.
    TItem& item(const QString& name)
    {
        // Linear search by exact name, where the first match wins. Names must be unique on a
        // window for steps to land on the intended item.
        for (TItem& each : window().ArrItems)
            if (each.Name == name)
                return each;
        // A missing name stops the generator at once, before any file of this template is written.
        std::fprintf(stderr, "no item %s\n", qPrintable(name));
        std::abort();
    }

    // Non-const because window() is. The templates pass this name to componentReference.
    QString name() { return window().Name; }
    int index() const { return m_index; }

private:
    TProject& m_project;
    int m_index;
};

// Builds on a default TProject and sets up window 0, the window the templates' formulas address as
// MainWindow. The project and that window get the same title.
TProject newProject(const QString& title, int width, int height)
{
    TProject project;
    project.Title = title;
    TWindow& main = project.ArrWindows[0];
    main.Title = title;
    main.Width = width;
    main.Height = height;
    // Main windows open at 200,160 and windows from addWindow at 230,190, so a second window opens
    // offset from the first.
    main.X = 200;
    main.Y = 160;
    main.BorderType = 3;
    return project;
}

int addWindow(TProject& project, const QString& name, const QString& title, int width, int height)
{
    // Starts from newMainWindow's defaults and overrides only name, title, size and position.
    TWindow window = TProject::newMainWindow();
    window.Name = name;
    window.Title = title;
    window.Width = width;
    window.Height = height;
    window.X = 230;
    window.Y = 190;
    window.BorderType = 3;
    project.ArrWindows.push_back(window);
    // The new window is the last one, so its index is the size minus one. On a project holding
    // only its main window, the first call returns 1.
    return int(project.ArrWindows.size()) - 1;
}

// --- steps as the Functions dialog stores them ------------------------------------------------

TKivoAction step(int actionId, int eventId)
{
    const ActionInfo* info = findAction(actionId);
    // An action id the catalogue does not know leaves the caption empty instead of failing.
    TKivoAction made(info ? info->caption : QString());
    // ActionID and EventID are the two integers every step built here carries. The builders below
    // add their own parameters on top.
    made.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    made.ParamsI.insert(QStringLiteral("EventID"), eventId);
    return made;
}

// An item step names the item it works on, and its caption ends with the item's reference.
TKivoAction itemStep(int actionId, int eventId, const TProject& project, int windowIndex,
                     const QString& item)
{
    // Unlike step(), this uses the catalogue entry without a check, so actionId must be one that
    // findAction knows.
    TKivoAction made = step(actionId, eventId);
    const QString window = project.ArrWindows[size_t(windowIndex)].Name;
    // The caption is the catalogue caption followed by the item's reference, built from the
    // window's name and the item's name.
    made.ParamsS.insert(QStringLiteral("Caption"),
                        findAction(actionId)->caption + componentReference(window, item));
    // The item name goes in Param5, the window name in Param9 and the window index in Param10.
    // isNamedBySteps finds the item through Param5 by exact match.
    made.ParamsS.insert(QStringLiteral("Param5"), item);
    made.ParamsS.insert(QStringLiteral("Param9"), window);
    made.ParamsI.insert(QStringLiteral("Param10"), windowIndex);
    return made;
}

// A direct slot keeps its text as given, while formula() marks the text as a calculation and
// component() as a reference to an item.
TValueSlot direct(const QString& value)
{
    TValueSlot slot;
    slot.source = kSourceDirect;
    slot.value = value;
    return slot;
}

TValueSlot formula(const QString& text)
{
    TValueSlot slot;
    slot.source = kSourceCalculation;
    slot.value = text;
    return slot;
}

// The slot holds the item's reference rather than its text, so the step reads the item when it
// runs, as the picture, media and browser templates do with their path and address fields.
TValueSlot component(const QString& window, const QString& item)
{
    TValueSlot slot;
    slot.source = kSourceComponent;
    slot.value = componentReference(window, item);
    return slot;
}

// Takes the step by value and returns the changed copy, so calls nest, as in
// withValue(itemStep(...), formula(...)). Slot 1 is used unless given; contactForm writes slots 1
// to 7 itself.
TKivoAction withValue(TKivoAction made, const TValueSlot& value, int slot = 1)
{
    writeValueSlot(made, slot, value);
    return made;
}

// Sets a named program value: the name goes in Param13 and keep in Param4 as 1 or 0. The guest
// book keeps its Book; the quiz and the alarm clock do not keep theirs.
TKivoAction programValue(int eventId, const QString& name, const TValueSlot& value, bool keep)
{
    TKivoAction made = withValue(step(kActionSetProgramValue, eventId), value);
    made.ParamsS.insert(QStringLiteral("Param13"), name);
    made.ParamsI.insert(QStringLiteral("Param4"), keep ? 1 : 0);
    return made;
}

// Show and hide steps name their window only by name, in Param1, without the index that itemStep
// stores.
TKivoAction windowStep(int actionId, int eventId, const QString& window)
{
    TKivoAction made = step(actionId, eventId);
    made.ParamsS.insert(QStringLiteral("Param1"), window);
    return made;
}

// Script steps take their caption from kScriptCaption rather than the catalogue, and carry the
// script text under SourceCode.
TKivoAction script(int eventId, const QString& source)
{
    TKivoAction made(QString::fromLatin1(kScriptCaption));
    made.ParamsI.insert(QStringLiteral("ActionID"), int(kActionScript));
    made.ParamsI.insert(QStringLiteral("EventID"), eventId);
    made.ParamsS.insert(QStringLiteral("SourceCode"), source);
    return made;
}

// Adds a condition to a finished step. The kind goes in ConditionID, the text (a formula or an
// expected answer) in ConditionParam1, and the item in ConditionParam3, which is left empty for
// formula conditions.
TKivoAction when(TKivoAction made, int conditionKind, const QString& item, const QString& text)
{
    made.ParamsI.insert(QStringLiteral("ConditionID"), conditionKind);
    made.ParamsS.insert(QStringLiteral("ConditionParam1"), text);
    made.ParamsS.insert(QStringLiteral("ConditionParam3"), item);
    return made;
}

// Every entry is followed by "||||", the last one too: {"10", "12.5"} gives "10||||12.5||||". An
// empty list gives an empty string.
QString listOf(const QStringList& entries)
{
    QString list;
    for (const QString& entry : entries)
        list += entry + QStringLiteral("||||");
    return list;
}

// --- the templates ----------------------------------------------------------------------------

TProject tipCalculator()
{
    TProject project = newProject(QStringLiteral("Tip Calculator"), 380, 300);
    WindowMaker w(project, 0);
    const QString main = w.name();
    w.heading(QStringLiteral("Heading"), QStringLiteral("Tip Calculator"), 24, 16, 320);
    w.label(QStringLiteral("BillLabel"), QStringLiteral("Bill amount:"), 24, 64, 120);
    w.field(QStringLiteral("Bill"), QStringLiteral("45.50"), 160, 60, 180);
    w.label(QStringLiteral("TipLabel"), QStringLiteral("Tip in percent:"), 24, 100, 120);
    // The drop-down's entries are passed as its caption, built by listOf.
    TItem& tip = w.add(kItemDropDown, QStringLiteral("TipPercent"),
                       listOf({QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("15"),
                               QStringLiteral("20")}),
                       160, 96, 180, 24);
    // Index chooses which of the four entries is selected when the program starts.
    tip.Index = 3;
    w.label(QStringLiteral("PeopleLabel"), QStringLiteral("Split between:"), 24, 136, 120);
    TItem& people =
        w.add(kItemNumberSelector, QStringLiteral("People"), QString(), 160, 132, 180, 24);
    // MinLimit and MaxLimit keep the number of people between 1 and 50. Index sets the starting
    // value.
    people.Index = 1;
    people.MinLimit = 1;
    people.MaxLimit = 50;
    w.button(QStringLiteral("Calculate"), QStringLiteral("Calculate"), 160, 170, 180);
    w.label(QStringLiteral("TipCaption"), QStringLiteral("Tip:"), 24, 216, 120);
    w.label(QStringLiteral("TipResult"), QString(), 160, 216, 180);
    w.label(QStringLiteral("EachCaption"), QStringLiteral("Each person pays:"), 24, 244, 130);
    w.label(QStringLiteral("EachResult"), QString(), 160, 244, 180);

    const QString bill = QStringLiteral("[[MainWindow.Bill]]");
    const QString percent = QStringLiteral("VALUE([[MainWindow.TipPercent]])");
    // The same tip text is embedded in both results, so both labels compute the tip alike. For
    // example, a bill of 45.50 at 20 percent gives ROUND(45.50 * 20 / 100; 2) = 9.1, shown as
    // "9.10".
    const QString tipFormula = QStringLiteral("ROUND(%1 * %2 / 100; 2)").arg(bill, percent);
    // Looked up only after every item is placed, as item() requires.
    TItem& calculate = w.item(QStringLiteral("Calculate"));
    calculate.Actions.push_back(withValue(
        itemStep(kActionLabelText, kEventButtonClick, project, 0, QStringLiteral("TipResult")),
        formula(QStringLiteral("TEXT(%1; \"0.00\")").arg(tipFormula))));
    // Each person's share is (bill + tip) divided by People, with MAX(1; ...) keeping the divisor
    // at least 1. For example, 45.50 plus 9.10 split between 2 gives 27.30, shown as "27.30".
    calculate.Actions.push_back(withValue(
        itemStep(kActionLabelText, kEventButtonClick, project, 0, QStringLiteral("EachResult")),
        formula(QStringLiteral("TEXT(ROUND((%1 + %2) / MAX(1; [[MainWindow.People]]); 2); "
                               "\"0.00\")")
                    .arg(bill, tipFormula))));
    Q_UNUSED(main);
    return project;
}

TProject guestBook()
{
    TProject project = newProject(QStringLiteral("Guest Book"), 460, 420);
    WindowMaker w(project, 0);
    w.heading(QStringLiteral("Heading"), QStringLiteral("Please sign our guest book"), 24, 16, 400);
    w.label(QStringLiteral("NameLabel"), QStringLiteral("Your name:"), 24, 64, 100);
    w.field(QStringLiteral("GuestName"), QString(), 130, 60, 300);
    w.label(QStringLiteral("MessageLabel"), QStringLiteral("Message:"), 24, 100, 100);
    w.field(QStringLiteral("Message"), QString(), 130, 96, 300);
    w.button(QStringLiteral("Sign"), QStringLiteral("Sign the Guest Book"), 130, 134, 300);
    w.label(QStringLiteral("EntriesLabel"),
            QStringLiteral("Entries so far (kept in \"Guest Book.txt\" "
                           "in your home folder):"),
            24, 182, 410);
    w.add(kItemTextList, QStringLiteral("Entries"), QString(), 24, 206, 406, 180);

    // The book is a program value kept between runs, and the file is written from it after
    // every entry, so the file grows by one line per guest.
    const QString entry = QStringLiteral("[[MainWindow.GuestName]]: [[MainWindow.Message]]");
    TItem& sign = w.item(QStringLiteral("Sign"));
    // A name counts only if it has a character besides spaces: a name of only spaces trims to
    // length 0.
    const QString named = QStringLiteral("LEN(TRIM([[MainWindow.GuestName]])) > 0");
    // Puts the same formula condition on a step, so every entry step is skipped while the name is
    // blank.
    const auto onlyNamed = [&named](TKivoAction made) {
        return when(std::move(made), kFormulaIsTrue, QString(), named);
    };
    // Book becomes the old Book, plus the entry, plus a line end. For example, Book "Ann: Hi\n"
    // with guest Bob writing "Yo" becomes "Ann: Hi\nBob: Yo\n". The true argument keeps it between
    // runs.
    sign.Actions.push_back(
        onlyNamed(programValue(kEventButtonClick, QStringLiteral("Book"),
                               direct(QStringLiteral("[[=Book]]") + entry + u'\n'), true)));
    // Comes after Book is changed so that the file holds the new entry. The path goes in value
    // slot 1 and the text to write in Param13.
    TKivoAction save = withValue(step(kActionSaveDataToFile, kEventButtonClick),
                                 direct(QStringLiteral("~/Guest Book.txt")));
    save.ParamsS.insert(QStringLiteral("Param13"), QStringLiteral("[[=Book]]"));
    sign.Actions.push_back(onlyNamed(save));
    // The new entry is added to the list directly; the list is not rebuilt from Book.
    sign.Actions.push_back(onlyNamed(withValue(
        itemStep(kActionTextListAdd, kEventButtonClick, project, 0, QStringLiteral("Entries")),
        direct(entry))));
    // Only the Message field is emptied; the name stays for the same guest's next entry.
    sign.Actions.push_back(onlyNamed(withValue(
        itemStep(kActionTextFieldText, kEventButtonClick, project, 0, QStringLiteral("Message")),
        direct(QString()))));
    // This step carries the negated condition, so on each click either the four entry steps run or
    // this message shows, never both.
    TKivoAction askName = withValue(step(kActionDisplayMessage, kEventButtonClick),
                                    direct(QStringLiteral("Please type your name first.")));
    sign.Actions.push_back(
        when(askName, kFormulaIsTrue, QString(), QStringLiteral("NOT(") + named + u')'));

    // At the start the list shows the entries made before.
    project.ProgramItem.Actions.push_back(script(
        kEventProgramLaunch,
        QStringLiteral("var\n"
                       "  Book: String;\n"
                       "  LineEnd: Integer;\n"
                       "begin\n"
                       "  Book := Evaluate('[[=Book]]');\n"
                       "  MainWindow.Entries.Items.Clear;\n"
                       "  LineEnd := Pos(Chr(10), Book);\n"
                       "  while LineEnd > 0 do\n"
                       "  begin\n"
                       "    MainWindow.Entries.Items.Add(Trim(Copy(Book, 1, LineEnd - 1)));\n"
                       "    Delete(Book, 1, LineEnd);\n"
                       "    LineEnd := Pos(Chr(10), Book);\n"
                       "  end;\n"
                       "end.\n")));
    // The launch script queued above adds one trimmed line for each Chr(10) in Book. Any text
    // after the last line end, empty when every entry ends with one, is not added.
    return project;
}

// A question's text becomes the heading, options fill its radio group, and right is the text its
// answer condition looks for.
struct Question
{
    QString text;
    QStringList options;
    QString right;
};

TProject quiz()
{
    TProject project = newProject(QStringLiteral("Quiz"), 440, 280);
    const QList<Question> questions = {
        {QStringLiteral("What is the capital of France?"),
         {QStringLiteral("Lyon"), QStringLiteral("Paris"), QStringLiteral("Marseille")},
         QStringLiteral("Paris")},
        {QStringLiteral("How many legs does a spider have?"),
         {QStringLiteral("Six"), QStringLiteral("Ten"), QStringLiteral("Eight")},
         QStringLiteral("Eight")},
        {QStringLiteral("Which planet is closest to the sun?"),
         {QStringLiteral("Mercury"), QStringLiteral("Venus"), QStringLiteral("Mars")},
         QStringLiteral("Mercury")},
    };
    // The names Question1, Question2 and so on are used both to create the windows and in the show
    // and hide steps.
    QStringList names;
    for (int q = 0; q < questions.size(); ++q)
        names << QStringLiteral("Question%1").arg(q + 1);
    // Windows are made first so that steps can name them by index.
    const int result =
        addWindow(project, QStringLiteral("Result"), QStringLiteral("Your Score"), 440, 240);
    QList<int> indexes;
    // Question windows are added after Result, so with three questions they get indexes 2, 3 and
    // 4, and Result gets 1.
    for (int q = 0; q < questions.size(); ++q)
        indexes << addWindow(project, names[q],
                             QStringLiteral("Question %1 of %2").arg(q + 1).arg(questions.size()),
                             440, 280);

    WindowMaker start(project, 0);
    start.heading(QStringLiteral("Heading"), QStringLiteral("Welcome to the Quiz"), 24, 20, 390);
    start.label(QStringLiteral("Intro"),
                QStringLiteral("Three questions, one point for each right answer.\nChoose an "
                               "answer and press Next."),
                24, 70, 390, 44);
    start.button(QStringLiteral("StartQuiz"), QStringLiteral("Start the Quiz"), 24, 140, 160);
    TItem& begin = start.item(QStringLiteral("StartQuiz"));

    // Start sets Score to 0 without keeping it, so each run of the quiz counts from zero.
    begin.Actions.push_back(programValue(kEventButtonClick, QStringLiteral("Score"),
                                         direct(QStringLiteral("0")), false));
    begin.Actions.push_back(windowStep(kActionShowWindow, kEventButtonClick, names[0]));

    for (int q = 0; q < questions.size(); ++q) {
        WindowMaker w(project, indexes[q]);
        w.heading(QStringLiteral("QuestionText%1").arg(q + 1), questions[q].text, 24, 20, 390);
        const QString answersName = QStringLiteral("Answers%1").arg(q + 1);
        TItem& answers =
            w.add(kItemRadioGroup, answersName, QStringLiteral("Your answer"), 24, 64, 390, 120);
        // Radio options go in Location rather than Caption, again as a listOf string.
        answers.Location = listOf(questions[q].options);
        answers.Index = 0;
        // Only the last question differs: its button reads "See My Score" and leads to Result.
        const bool last = q == questions.size() - 1;
        w.button(QStringLiteral("Next%1").arg(q + 1),
                 last ? QStringLiteral("See My Score") : QStringLiteral("Next"), 294, 204, 120);
        TItem& next = w.item(QStringLiteral("Next%1").arg(q + 1));
        // The score step runs first and only if the radio group's checked option includes the
        // right answer's text. The same window's hide step follows it.
        next.Actions.push_back(when(programValue(kEventButtonClick, QStringLiteral("Score"),
                                                 formula(QStringLiteral("[[=Score]] + 1")), false),
                                    kRadioGroupCheckedOptionIncludes, answersName,
                                    questions[q].right));
        next.Actions.push_back(windowStep(kActionHideWindow, kEventButtonClick, names[q]));
        // Middle questions hide themselves and show the next one. Only the last question sets the
        // score text and shows Result.
        if (!last) {
            next.Actions.push_back(windowStep(kActionShowWindow, kEventButtonClick, names[q + 1]));
            continue;
        }
        // The label text is set before Result is shown. With two right answers it reads "You
        // scored 2 out of 3.", the 3 coming from questions.size() when the template is made.
        next.Actions.push_back(withValue(
            itemStep(kActionLabelText, kEventButtonClick, project, result, QStringLiteral("Score")),
            formula(QStringLiteral("\"You scored \" & [[=Score]] & \" out of %1.\"")
                        .arg(questions.size()))));
        next.Actions.push_back(
            windowStep(kActionShowWindow, kEventButtonClick, QStringLiteral("Result")));
    }

    WindowMaker r(project, result);
    r.heading(QStringLiteral("Done"), QStringLiteral("Quiz finished"), 24, 20, 390);
    // The Score label is placed here even though a step above already names it. itemStep stores
    // only names and an index, so the order does not matter.
    r.label(QStringLiteral("Score"), QString(), 24, 70, 390, 24).Font.Size = 11;
    r.button(QStringLiteral("PlayAgain"), QStringLiteral("Play Again"), 24, 170);
    r.button(QStringLiteral("CloseQuiz"), QStringLiteral("Close"), 294, 170);
    // Play Again resets the score, hides Result and shows the first question, the same entry path
    // as StartQuiz.
    TItem& again = r.item(QStringLiteral("PlayAgain"));
    again.Actions.push_back(programValue(kEventButtonClick, QStringLiteral("Score"),
                                         direct(QStringLiteral("0")), false));
    again.Actions.push_back(
        windowStep(kActionHideWindow, kEventButtonClick, QStringLiteral("Result")));
    again.Actions.push_back(windowStep(kActionShowWindow, kEventButtonClick, names[0]));
    r.item(QStringLiteral("CloseQuiz"))
        .Actions.push_back(step(kActionCloseProgram, kEventButtonClick));
    return project;
}

TProject pictureViewer()
{
    TProject project = newProject(QStringLiteral("Picture Viewer"), 540, 470);
    WindowMaker w(project, 0);
    const QString main = w.name();
    w.label(QStringLiteral("PathLabel"), QStringLiteral("Picture:"), 20, 24, 60);
    w.field(QStringLiteral("PicturePath"), QString(), 84, 20, 250);
    w.button(QStringLiteral("Browse"), QStringLiteral("Browse..."), 344, 17, 86);
    w.button(QStringLiteral("ShowPicture"), QStringLiteral("Show"), 438, 17, 82);
    w.add(kItemImage, QStringLiteral("Picture"), QString(), 20, 60, 500, 390);

    // Browse fills PicturePath from an open dialog. Show then loads the image from whatever the
    // field holds, so a typed path works too.
    w.item(QStringLiteral("Browse"))
        .Actions.push_back(itemStep(kActionTextFieldOpenDialog, kEventButtonClick, project, 0,
                                    QStringLiteral("PicturePath")));
    w.item(QStringLiteral("ShowPicture"))
        .Actions.push_back(withValue(
            itemStep(kActionImageLoad, kEventButtonClick, project, 0, QStringLiteral("Picture")),
            component(main, QStringLiteral("PicturePath"))));
    return project;
}

TProject alarmClock()
{
    TProject project = newProject(QStringLiteral("Alarm Clock"), 380, 300);
    WindowMaker w(project, 0);
    TItem& now = w.label(QStringLiteral("Now"), QStringLiteral("00:00:00"), 24, 16, 330, 48);
    now.Font.Size = 26;
    now.Font.Style = kFontBold;
    w.label(QStringLiteral("AlarmLabel"), QStringLiteral("Wake me at (hh:mm):"), 24, 88, 150);
    w.field(QStringLiteral("AlarmTime"), QStringLiteral("07:00"), 180, 84, 80);
    w.button(QStringLiteral("SetAlarm"), QStringLiteral("Set Alarm"), 24, 126, 100);
    w.button(QStringLiteral("TurnOff"), QStringLiteral("Turn Off"), 132, 126, 100);
    w.button(QStringLiteral("ToTray"), QStringLiteral("Hide in Tray"), 240, 126, 116);
    w.label(QStringLiteral("Status"), QStringLiteral("No alarm set."), 24, 176, 330, 24);
    w.label(QStringLiteral("Hint"),
            QStringLiteral("The alarm beeps and shows a message by the clock\nof your desktop, "
                           "even while the window is hidden."),
            24, 220, 330, 40);

    // AlarmAt is set from the field before Status is set, because the status text reads
    // [[=AlarmAt]].
    TItem& set = w.item(QStringLiteral("SetAlarm"));
    set.Actions.push_back(programValue(kEventButtonClick, QStringLiteral("AlarmAt"),
                                       direct(QStringLiteral("[[MainWindow.AlarmTime]]")), false));
    set.Actions.push_back(withValue(
        itemStep(kActionLabelText, kEventButtonClick, project, 0, QStringLiteral("Status")),
        direct(QStringLiteral("Alarm set for [[=AlarmAt]]."))));
    // Turning off empties AlarmAt, which the due formula below treats as no alarm because its
    // length is 0.
    TItem& off = w.item(QStringLiteral("TurnOff"));
    off.Actions.push_back(
        programValue(kEventButtonClick, QStringLiteral("AlarmAt"), direct(QString()), false));
    off.Actions.push_back(withValue(
        itemStep(kActionLabelText, kEventButtonClick, project, 0, QStringLiteral("Status")),
        direct(QStringLiteral("No alarm set."))));
    w.item(QStringLiteral("ToTray"))
        .Actions.push_back(step(kActionMinimizeToTray, kEventButtonClick));

    // The timer cycles every 1000 milliseconds. The clock label and the alarm check both run on
    // each cycle.
    project.UseTimer = true;
    project.MilliSeconds = 1000;
    project.UseTray = true;
    // Clicking the tray icon brings the program back after Hide in Tray.
    project.TrayItem.Actions.push_back(step(kActionRestoreFromTray, kEventTrayIconClick));
    // A reference to the timer's step list, which the pushes below fill in order.
    std::vector<TKivoAction>& tick = project.TimerItem.Actions;
    tick.push_back(
        withValue(itemStep(kActionLabelText, kEventTimerCycle, project, 0, QStringLiteral("Now")),
                  formula(QStringLiteral("TEXT(NOW(); \"hh:mm:ss\")"))));
    // Every step of the alarm asks again; the last one ends the alarm, so it rings once.
    const QString due =
        QStringLiteral("AND(LEN([[=AlarmAt]]) > 0; TEXT(NOW(); \"hh:mm\") = [[=AlarmAt]])");
    const auto whenDue = [&due](TKivoAction made) {
        return when(std::move(made), kFormulaIsTrue, QString(), due);
    };
    // Order matters: AlarmAt is cleared only in the fourth step, since the balloon and status
    // texts read it. With AlarmAt "07:00", the tick at 07:00:00 rings; at 07:00:01 AlarmAt is
    // empty, its length is 0, and nothing happens.
    tick.push_back(whenDue(step(kActionBeep, kEventTimerCycle)));
    tick.push_back(whenDue(withValue(step(kActionTrayBalloon, kEventTimerCycle),
                                     direct(QStringLiteral("Wake up! It is [[=AlarmAt]].")))));
    tick.push_back(whenDue(withValue(
        itemStep(kActionLabelText, kEventTimerCycle, project, 0, QStringLiteral("Status")),
        direct(QStringLiteral("Rang at [[=AlarmAt]]. Set it again for tomorrow.")))));
    tick.push_back(whenDue(
        programValue(kEventTimerCycle, QStringLiteral("AlarmAt"), direct(QString()), false)));
    return project;
}

TProject mediaPlayer()
{
    TProject project = newProject(QStringLiteral("Media Player"), 540, 420);
    WindowMaker w(project, 0);
    const QString main = w.name();
    w.add(kItemMediaPlayer, QStringLiteral("Player"), QString(), 20, 20, 500, 270).Location =
        QString();
    w.label(QStringLiteral("TrackLabel"), QStringLiteral("File:"), 20, 308, 40);
    w.field(QStringLiteral("TrackPath"), QString(), 64, 304, 350);
    w.button(QStringLiteral("OpenTrack"), QStringLiteral("Open..."), 422, 301, 98);
    w.button(QStringLiteral("Play"), QStringLiteral("Play"), 20, 346, 90);
    w.button(QStringLiteral("PauseResume"), QStringLiteral("Pause / Resume"), 118, 346, 130);
    w.button(QStringLiteral("StopPlaying"), QStringLiteral("Stop"), 256, 346, 80);
    w.label(QStringLiteral("VolumeLabel"), QStringLiteral("Volume:"), 352, 352, 56);
    TItem& volume = w.add(kItemTrackBar, QStringLiteral("Volume"), QString(), 410, 348, 110, 28);
    // The track bar's starting volume. The bar's change event sends its value to the player.
    volume.Volume = 80;

    w.item(QStringLiteral("OpenTrack"))
        .Actions.push_back(itemStep(kActionTextFieldOpenDialog, kEventButtonClick, project, 0,
                                    QStringLiteral("TrackPath")));
    // Play loads the file named in TrackPath at the time of the click and plays it.
    w.item(QStringLiteral("Play"))
        .Actions.push_back(withValue(
            itemStep(kActionMediaLoadPlay, kEventButtonClick, project, 0, QStringLiteral("Player")),
            component(main, QStringLiteral("TrackPath"))));
    w.item(QStringLiteral("PauseResume"))
        .Actions.push_back(itemStep(kActionMediaPausePlay, kEventButtonClick, project, 0,
                                    QStringLiteral("Player")));
    w.item(QStringLiteral("StopPlaying"))
        .Actions.push_back(
            itemStep(kActionMediaStop, kEventButtonClick, project, 0, QStringLiteral("Player")));
    // Runs on the track bar's change event rather than a click, so moving the bar sets the
    // player's volume.
    w.item(QStringLiteral("Volume"))
        .Actions.push_back(withValue(itemStep(kActionMediaVolume, kEventTrackBarChange, project, 0,
                                              QStringLiteral("Player")),
                                     component(main, QStringLiteral("Volume"))));
    return project;
}

TProject webKiosk()
{
    TProject project = newProject(QStringLiteral("Web Kiosk"), 820, 600);
    project.ArrWindows[0].BorderType = 4;
    WindowMaker w(project, 0);
    const QString main = w.name();
    w.button(QStringLiteral("Back"), QStringLiteral("Back"), 8, 8, 70);
    w.button(QStringLiteral("Forward"), QStringLiteral("Forward"), 84, 8, 70);
    w.button(QStringLiteral("Reload"), QStringLiteral("Reload"), 160, 8, 70);
    w.field(QStringLiteral("Address"), QStringLiteral("https://example.org/"), 240, 11, 500);
    w.button(QStringLiteral("Go"), QStringLiteral("Go"), 746, 8, 66);
    w.add(kItemWebBrowser, QStringLiteral("Browser"), QString(), 8, 48, 804, 544);

    // Every browser step targets Browser on window 0 and runs on a button click; only the action
    // differs.
    const auto browserStep = [&project](int actionId) {
        return itemStep(actionId, kEventButtonClick, project, 0, QStringLiteral("Browser"));
    };
    w.item(QStringLiteral("Back")).Actions.push_back(browserStep(kActionBrowserBack));
    w.item(QStringLiteral("Forward")).Actions.push_back(browserStep(kActionBrowserForward));
    w.item(QStringLiteral("Reload")).Actions.push_back(browserStep(kActionBrowserRefresh));
    // Go opens the address held in the Address field at the time of the click.
    w.item(QStringLiteral("Go"))
        .Actions.push_back(
            withValue(browserStep(kActionBrowserOpen), component(main, QStringLiteral("Address"))));
    return project;
}

TProject contactForm()
{
    TProject project = newProject(QStringLiteral("Contact Form"), 460, 460);
    WindowMaker w(project, 0);
    w.heading(QStringLiteral("Heading"), QStringLiteral("Write to us"), 24, 16, 400);
    w.label(QStringLiteral("Setup"),
            QStringLiteral("To make this form send mail, open the functions of the Send\n"
                           "button and fill in the address, mail server, user name and\n"
                           "password of its step \"Email Data\"."),
            24, 52, 410, 52);
    // The inputs sit in a group box of their own, so that they move together in the designer.
    w.add(kItemGroupBox, QStringLiteral("MessageBox"), QStringLiteral("Your message"), 16, 110, 420,
          290);
    const QString box = QStringLiteral("MessageBox");
    // ParentName is set after placing, so these items sit in the MessageBox group box instead of
    // Panel10.
    w.label(QStringLiteral("NameLabel"), QStringLiteral("Your name:"), 12, 30, 100).ParentName =
        box;
    w.field(QStringLiteral("SenderName"), QString(), 110, 26, 296).ParentName = box;
    w.label(QStringLiteral("EmailLabel"), QStringLiteral("Your e-mail:"), 12, 66, 100).ParentName =
        box;
    w.field(QStringLiteral("SenderEmail"), QString(), 110, 62, 296).ParentName = box;
    w.label(QStringLiteral("MessageLabel"), QStringLiteral("Message:"), 12, 102, 100).ParentName =
        box;
    TItem& text = w.add(kItemTextBox, QStringLiteral("MessageText"), QString(), 110, 98, 296, 176);
    text.ParentName = box;
    text.Location = QStringLiteral("0"); // a vertical scroll bar; long lines wrap
    // Send is placed outside the group box, under Panel10 like any other item.
    w.button(QStringLiteral("Send"), QStringLiteral("Send"), 316, 412, 120);

    // The mail step's seven value slots hold placeholder texts that the Setup label asks the user
    // to replace. Slots 2 and 3 are filled in from the form's e-mail and name fields.
    TKivoAction mail = step(kActionEmailData, kEventButtonClick);
    writeValueSlot(mail, 1, direct(QStringLiteral("you@example.com")));
    writeValueSlot(mail, 2, direct(QStringLiteral("[[MainWindow.SenderEmail]]")));
    writeValueSlot(mail, 3, direct(QStringLiteral("Message from [[MainWindow.SenderName]]")));
    writeValueSlot(mail, 4, direct(QStringLiteral("smtp.example.com")));
    writeValueSlot(mail, 5, direct(QStringLiteral("your-user-name")));
    writeValueSlot(mail, 6, direct(QStringLiteral("your-password")));
    writeValueSlot(mail, 7, direct(QStringLiteral("587")));
    // Param13 is the body: a From line built from the name and e-mail fields, an empty line, then
    // the message text.
    mail.ParamsS.insert(
        QStringLiteral("Param13"),
        QStringLiteral("From: [[MainWindow.SenderName]] "
                       "<[[MainWindow.SenderEmail]]>\n\n[[MainWindow.MessageText]]"));
    mail.ParamsS.insert(QStringLiteral("Param13b"), QStringLiteral("0"));
    TItem& send = w.item(QStringLiteral("Send"));
    // Three steps in order: send the mail, show the thanks, then empty the message box.
    send.Actions.push_back(mail);
    send.Actions.push_back(withValue(step(kActionDisplayMessage, kEventButtonClick),
                                     direct(QStringLiteral("Thank you! Your message was sent."))));
    send.Actions.push_back(withValue(
        itemStep(kActionTextBoxText, kEventButtonClick, project, 0, QStringLiteral("MessageText")),
        direct(QString())));
    return project;
}

// Whether any step of the project names the item of that window (as its target, in a
// reference, or in a condition).
bool isNamedBySteps(const TProject& project, const QString& window, const QString& item)
{
    const QString reference = componentReference(window, item);
    // Checks one item's steps. It is used below for every placed item and then for the program,
    // timer and tray items.
    const auto names = [&](const TItem& each) {
        for (const TKivoAction& step : each.Actions) {
            for (const auto& [key, value] : step.ParamsS) {
                // Substring tests match either the full reference or ".name", as in
                // [[MainWindow.Item3]]. They lean toward "named": ".Item1" is also found inside
                // ".Item12", which only leaves Item1 its generic name.
                if (value.contains(reference) || value.contains(QLatin1Char('.') + item))
                    return true;
                // An exact match catches the item name that itemStep stores in Param5. A Caption
                // equal to the name is display text and is ignored. Only ParamsS values are
                // searched.
                if (value == item && key != QLatin1String("Caption"))
                    return true;
            }
        }
        return false;
    };
    for (const TWindow& each : project.ArrWindows)
        for (const TItem& placed : each.ArrItems)
            if (names(placed))
                return true;
    return names(project.ProgramItem) || names(project.TimerItem) || names(project.TrayItem);
}

// The wizard names the labels and buttons nobody refers to "Item" and a number; in a template
// they get names that say what they are, as a user who tidies up would give them.
void nameGenericItems(TProject& project)
{
    // Only names that are exactly "Item" followed by digits are touched, such as Item7, but not
    // Item7b or any other name the wizard gave.
    static const QRegularExpression generic(QStringLiteral("^Item\\d+$"));
    for (TWindow& window : project.ArrWindows) {
        // Names need to be unique only per window. taken starts with every name on this window and
        // grows as items are renamed.
        QStringList taken;
        for (const TItem& each : window.ArrItems)
            taken << each.Name;
        bool headingNamed = false;
        for (TItem& each : window.ArrItems) {
            // Items named by any step keep their name, since a new name would no longer match
            // those steps.
            if (!generic.match(each.Name).hasMatch() ||
                isNamedBySteps(project, window.Name, each.Name))
                continue;
            // The caption becomes CamelCase words: "Add new contact!" loses the "!" and gives
            // "AddNewContact".
            QString words = each.Caption;
            words.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ]")));
            QString name;
            for (const QString& word : words.split(u' ', Qt::SkipEmptyParts))
                name += word.left(1).toUpper() + word.mid(1);
            // The first label on each window with font size above 8 becomes Heading. Other labels
            // get "Label" appended, and buttons get "Button", so a Save button becomes SaveButton.
            // Other kinds keep the bare words.
            if (each.ItemType == kItemLabel && !headingNamed && each.Font.Size > 8) {
                name = QStringLiteral("Heading");
                headingNamed = true;
            } else if (each.ItemType == kItemLabel) {
                name += QStringLiteral("Label");
            } else if (each.ItemType == kItemButton) {
                name += QStringLiteral("Button");
            }
            // An item keeps its old name when its caption yields nothing, when the new name starts
            // with a digit, or when the name is already in use.
            if (name.isEmpty() || !name.at(0).isLetter() || taken.contains(name))
                continue;
            taken << name;
            each.Name = name;
        }
    }
}

// The database application wizard's answers for a contacts table of its own, with no user
// accounts; the database is a file in the user's home folder, made at the first start.
TProject contactList()
{
    TProject project;
    TDesignerState state;
    TDataContext context{project, state};
    TWizardAnswers answers;
    answers.SampleTable = false;
    answers.TableConnection.Dbms = kDbmsAccess;
    answers.TableConnection.Location = QStringLiteral("~/Contacts.mdb");
    answers.TableConnection.Database = QStringLiteral("contacts");
    answers.TableName = QStringLiteral("contacts");
    answers.TableFieldRows = {{QStringLiteral("name"), QStringLiteral("String")},
                              {QStringLiteral("phone"), QStringLiteral("String")},
                              {QStringLiteral("email"), QStringLiteral("String")}};
    answers.PrimaryKey = QStringLiteral("name");
    answers.UserTypes = WizardUserTypes::None;
    // The wizard builds the windows, items and steps into project through context. Everything
    // after this adjusts its result.
    FinishWizard(context, answers, QString());
    project.Title = QStringLiteral("Contact List");
    // Renaming runs before the move and before the new Heading and Intro labels are added, so
    // those two are never candidates.
    nameGenericItems(project);
    // Without a login area the main window's buttons sit where it would have been: they move
    // up under a heading, and the window takes their size.
    TWindow& main = project.ArrWindows[0];
    // top starts at the window height and ends at the smallest item Y. With no items it stays at
    // the height.
    int top = main.Height;
    for (const TItem& each : main.ArrItems)
        top = std::min(top, each.Y);
    int bottom = 0;
    for (TItem& each : main.ArrItems) {
        // Every item shifts by the same amount so the topmost lands at y 84, below the heading at
        // 16 and the intro at 50. For example, a top of 200 moves each item up by 116.
        each.Y += 84 - top;
        bottom = std::max(bottom, each.Y + each.Height);
    }
    // The window ends 40 below the lowest bottom edge: a lowest bottom of 300 gives a height of
    // 340. With no items, bottom stays 0 and the height becomes 40.
    main.Height = bottom + 40;
    // The maker is created after the move, so the heading and intro stay where they are placed.
    WindowMaker w(project, 0);
    w.heading(QStringLiteral("Heading"), QStringLiteral("Contact List"), 24, 16, 360);
    w.label(QStringLiteral("Intro"),
            QStringLiteral("Your contacts, kept in Contacts.mdb in your home folder."), 24, 50,
            380);

    // A new contact book starts with a few sample records, once: only while it is empty.
    const auto sql = [](const QString& statement) {
        // Each SQL step runs at program launch with the same connection as the wizard answers: the
        // Access engine, database and table both named contacts, and the file in the home folder.
        // The statement goes in Param9.
        TKivoAction made = step(kActionExecuteSql, kEventProgramLaunch);
        made.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("contacts"));
        made.ParamsI.insert(QStringLiteral("Param2"), int(kDbmsAccess));
        made.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("contacts"));
        made.ParamsS.insert(QStringLiteral("Param13"), QStringLiteral("~/Contacts.mdb"));
        made.ParamsS.insert(QStringLiteral("Param9"), statement);
        return made;
    };
    // Creating the table comes first, so the insert in the next step always finds it.
    project.ProgramItem.Actions.push_back(
        sql(QStringLiteral("create table if not exists contacts (name varchar(255) primary key, "
                           "phone varchar(255), email varchar(255))")));
    // This insert runs on every start but adds the three sample rows only while contacts is empty.
    // The first start fills the table and later starts add nothing; if the user deletes every
    // contact, the samples return at the next start.
    project.ProgramItem.Actions.push_back(
        sql(QStringLiteral("insert into contacts (name, phone, email) "
                           "select * from (select 'Ada Lovelace', '555-0101', 'ada@example.com' "
                           "union all select 'Grace Hopper', '555-0102', 'grace@example.com' "
                           "union all select 'Alan Turing', '555-0103', 'alan@example.com') "
                           "where not exists (select 1 from contacts)")));
    return project;
}

struct Template
{
    // file is the base name without an extension; main adds .kivo and .txt. Its number prefix
    // keeps the files in list order.
    QString file;
    QString name;
    QString description; // two lines
    // make builds a fresh project on each call, and main numbers its steps afterwards.
    TProject (*make)();
};

const QList<Template>& templates()
{
    // Built once, on the first call. The list order is the order in which main writes and prints
    // the templates.
    static const QList<Template> all = {
        {QStringLiteral("01-tip-calculator"), QStringLiteral("Tip Calculator"),
         QStringLiteral("Type the bill, choose the tip and the number of people.\n"
                        "Shows how formulas calculate with what the user typed."),
         &tipCalculator},
        {QStringLiteral("02-guest-book"), QStringLiteral("Guest Book"),
         QStringLiteral("Visitors leave their name and a message, listed below.\n"
                        "Keeps the entries between runs and writes them to a text file."),
         &guestBook},
        {QStringLiteral("03-quiz"), QStringLiteral("Quiz"),
         QStringLiteral("Three questions in windows of their own, then the score.\n"
                        "Shows several windows, conditions and a program value."),
         &quiz},
        {QStringLiteral("04-picture-viewer"), QStringLiteral("Picture Viewer"),
         QStringLiteral("Choose a picture with an open dialog and see it in the window.\n"
                        "Shows a file chosen by the user and an image item."),
         &pictureViewer},
        {QStringLiteral("05-alarm-clock"), QStringLiteral("Alarm Clock"),
         QStringLiteral("A clock that rings at the time you set, also from the tray.\n"
                        "Shows the timer, the tray icon, a sound and a balloon message."),
         &alarmClock},
        {QStringLiteral("06-media-player"), QStringLiteral("Media Player"),
         QStringLiteral("Plays music and videos with play, pause, stop and volume.\n"
                        "Shows the media player item and a track bar."),
         &mediaPlayer},
        {QStringLiteral("07-web-kiosk"), QStringLiteral("Web Kiosk"),
         QStringLiteral("A simple web browser with back, forward and an address field.\n"
                        "Shows the web browser item and its steps."),
         &webKiosk},
        {QStringLiteral("08-contact-form"), QStringLiteral("Contact Form"),
         QStringLiteral("Visitors write a message that is sent to you by e-mail.\n"
                        "Fill in your mail server's settings in the Send button's step."),
         &contactForm},
        {QStringLiteral("09-contact-list"), QStringLiteral("Contact List"),
         QStringLiteral("Names, phone numbers and e-mail addresses in a database.\n"
                        "Made with the database wizard; add, list, edit and delete contacts."),
         &contactList},
    };
    return all;
}

// Steps get random identifiers when they are made; numbered in order instead, a template written
// again from unchanged code is the same file, so that only real changes show in the history.
void numberSteps(TProject& project)
{
    // Numbers start at 1000 and follow a fixed order: each window's items in window and item
    // order, then the program, timer and tray items. A first item with three steps gets 1000, 1001
    // and 1002.
    int next = 1000;
    const auto number = [&next](TItem& item) {
        for (TKivoAction& each : item.Actions)
            each.ParamsI.insert(QStringLiteral("UniqueID"), next++);
    };
    for (TWindow& window : project.ArrWindows)
        for (TItem& item : window.ArrItems)
            number(item);
    number(project.ProgramItem);
    number(project.TimerItem);
    number(project.TrayItem);
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // Truncate makes a rewrite replace older, longer text completely.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    // Reports errors from the write as well as from opening. The file closes when the QFile goes
    // out of scope.
    return file.error() == QFileDevice::NoError;
}

} // namespace
} // namespace kivo

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means a folder or file could not be made.
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivo_templategen OUT_DIR TEMPLATES_DIR\n");
        return 2;
    }
    // Set before the first make(), so every project is built with this folder in place.
    kivo::Folders::setBuilderFolderOverride(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    // mkpath also succeeds when the folder already exists, so reruns overwrite the files in place.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[2]);
        return 1;
    }
    for (const kivo::Template& each : kivo::templates()) {
        kivo::TProject project = each.make();
        // Steps are numbered after make and before writing, so each .kivo file gets stable
        // identifiers.
        kivo::numberSteps(project);
        const QString base = folder.filePath(each.file);
        kivo::KivoProject::writeProject(project, base + QStringLiteral(".kivo"));
        // The .txt holds the name and the description's two lines, each followed by a line end:
        // three lines in all.
        if (!kivo::writeText(base + QStringLiteral(".txt"),
                             each.name + u'\n' + each.description + u'\n')) {
            std::fprintf(stderr, "cannot write %s.txt\n", qPrintable(base));
            // The first file that fails stops the run; templates written before it stay on disk.
            return 1;
        }
        // Each base path is printed on its own line once both of its files are written.
        std::printf("%s\n", qPrintable(base));
    }
    return 0;
}
