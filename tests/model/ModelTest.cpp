/*
 * Checks the in-memory model without any document: the values a new project and its one main
 * window start with, the full key set of a new action, the deep copy made by Assign, and the round
 * trips between colours or shortcuts and their text forms. Counts such as WindowCount, Entities,
 * ItemsCount and ActionCount are expected to report the last index, so -1 means there are none.
 */
#include "RichProject.h"

#include "model/ColorText.h"

using namespace kivo;
using namespace kivo::test;

TEST(Model, NewProjectValues)
{
    TProject project;
    EXPECT_EQ(project.Type, 1);
    EXPECT_EQ(project.Title, QStringLiteral("Untitled"));
    // ArrWindows already holds the main window, yet the count is 0 because it reports the last
    // index.
    EXPECT_EQ(project.WindowCount(), 0);
    EXPECT_EQ(project.Entities(), -1);
    EXPECT_EQ(project.UserTypes(), -1);
    EXPECT_TRUE(project.DefaultIcon.endsWith(QLatin1String("data/dicon.ico")));
    const TWindow& window = project.ArrWindows[0];
    EXPECT_EQ(window.Name, QStringLiteral("MainWindow"));
    EXPECT_EQ(window.Title, QStringLiteral("Untitled"));
    EXPECT_EQ(std::tuple(window.X, window.Y, window.Width, window.Height),
              std::tuple(150, 300, 463, 240));
    EXPECT_EQ(window.BGType, kBGNone);
    EXPECT_EQ(window.BorderType, 4);
    EXPECT_EQ(window.ItemsCount(), -1);
    EXPECT_EQ(window.PanelCount, -1);
    EXPECT_EQ(window.PageControlCount, -1);
    EXPECT_FALSE(window.UseMainMenu);
    EXPECT_EQ(project.TrayItem.ItemType, 52);
    EXPECT_EQ(project.ProgramItem.ItemType, 19);
    EXPECT_EQ(project.TimerItem.ItemType, 101010);
    EXPECT_EQ(TDesignerState().CurrentItem.Index, -1);
    EXPECT_EQ(TItem().ActionCount(), -1);
}

TEST(Model, NewActionHasTheWholeKeySet)
{
    TKivoAction action(QStringLiteral("Caption text"));
    EXPECT_EQ(action.ParamsI.size(), 62);
    EXPECT_EQ(action.ParamsS.size(), 72);
    // allKeys lists the keys of both maps: 62 integer keys plus 72 text keys gives 134.
    EXPECT_EQ(TKivoAction::allKeys().size(), 134);
    // A default of 99, which no key holds, tells a missing key apart from a stored -1 or 0.
    EXPECT_EQ(action.ParamsI.value(QStringLiteral("Param10"), 99), -1);
    EXPECT_EQ(action.ParamsI.value(QStringLiteral("Param10b"), 99), 0);
    EXPECT_EQ(action.ParamsI.value(QStringLiteral("ConditionID"), 99), -1);
    EXPECT_EQ(action.ParamsS.value(QStringLiteral("Caption")), QStringLiteral("Caption text"));
    EXPECT_TRUE(action.ParamsS.contains(QStringLiteral("Param15g")));
    EXPECT_TRUE(action.ParamsI.contains(QStringLiteral("Param16g")));
    const int id = action.ParamsI.value(QStringLiteral("UniqueID"), -1);
    EXPECT_GE(id, 0);
    EXPECT_LE(id, 9999999);
    // Keys in construction order: the five fixed ones, then the series alternating.
    const QStringList& keys = TKivoAction::allKeys();
    EXPECT_EQ(keys.mid(0, 7), (QStringList{"UniqueID", "ActionID", "EventID", "SourceCode",
                                           "Caption", "Param1", "Param2"}));
    // Sixteen keys stand between the five fixed ones and Param1b, so it sits at index 5 + 16 = 21.
    EXPECT_EQ(keys[5 + 16], QStringLiteral("Param1b"));
    EXPECT_EQ(keys.last(), QStringLiteral("ConditionValueToCompare"));
}

TEST(Model, AssignMakesAnIndependentDeepCopyExceptParentIndex)
{
    TItem source = makeItem(kItemButton, QStringLiteral("Item1"), 1, 2, 3, 4);
    for (int i = 0; i < 3; ++i)
        source.Actions.push_back(makeAction(12, i, QStringLiteral("m")));
    source.PropsI.insert(QStringLiteral("A"), 1);
    source.setEvent(QStringLiteral("OnClick"), 12);
    source.ParentIndex = 5;

    TItem copy;
    copy.ParentIndex = 9;
    copy.PropsS.insert(QStringLiteral("Old"), QStringLiteral("gone"));
    copy.Assign(source);
    // Assign leaves the target's own ParentIndex (9) in place rather than taking the source's 5.
    EXPECT_EQ(copy.ParentIndex, 9);
    // Three actions were pushed, and ActionCount reports the last index, 2.
    EXPECT_EQ(copy.ActionCount(), 2);
    // PropsS is replaced as a whole, so keys found only in the target are dropped.
    EXPECT_FALSE(copy.PropsS.contains(QStringLiteral("Old")));
    EXPECT_EQ(copy.EventNames, QStringList{QStringLiteral("OnClick")});

    // Changing the copy must leave the source untouched, which shows that actions and property
    // maps are not shared.
    copy.Actions[1].ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("changed"));
    copy.PropsI.insert(QStringLiteral("A"), 2);
    EXPECT_EQ(source.Actions[1].ParamsS.value(QStringLiteral("Param1")), QStringLiteral("m"));
    EXPECT_EQ(source.PropsI.value(QStringLiteral("A")), 1);
}

TEST(Model, ColourTextForm)
{
    // Red is stored in the low byte, so 0x0000FF is clRed, as toQColor below also shows. A value
    // with no name is written as $ followed by eight hex digits.
    const std::pair<TColor, const char*> named[] = {
        {kClBtnFace, "clBtnFace"},
        {kClBlack, "clBlack"},
        {0x0000FF, "clRed"},
        {0x00EEDDCC, "$00EEDDCC"},
        {static_cast<TColor>(0xFF000005), "clWindow"},
    };
    for (const auto& [color, text] : named) {
        EXPECT_EQ(ColorToText(color), QString::fromLatin1(text));
        bool ok = false;
        EXPECT_EQ(TextToColor(QString::fromLatin1(text), &ok), color);
        EXPECT_TRUE(ok);
    }
    bool ok = false;
    // Plain decimal text is accepted as well, negative values included.
    EXPECT_EQ(TextToColor(QStringLiteral("255"), &ok), 0x0000FF);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TextToColor(QStringLiteral("-16777201"), &ok), kClBtnFace);
    EXPECT_TRUE(ok);
    // Text that is neither a name, hex nor a number clears ok.
    TextToColor(QStringLiteral("purple-ish"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    // fromQColor packs red low and blue high: (0x11, 0x22, 0x33) becomes 0x332211.
    EXPECT_EQ(fromQColor(QColor(0x11, 0x22, 0x33)), 0x332211);
}

TEST(Model, ShortcutTextForm)
{
    // Each text must parse to a non-zero code and print back unchanged, so the printed modifier
    // order is Shift before Ctrl.
    for (const char* text : {"Ctrl+S", "Shift+Ctrl+F5", "Alt+X", "F12", "Ctrl+Del", "Shift+Ins"}) {
        const TShortCut code = TextToShortCut(QString::fromLatin1(text));
        EXPECT_NE(code, 0) << text;
        EXPECT_EQ(ShortCutToText(code), QString::fromLatin1(text));
    }
    // An empty text and an unknown modifier both give 0, and 0 prints as an empty string.
    EXPECT_EQ(TextToShortCut(QString()), 0);
    EXPECT_EQ(TextToShortCut(QStringLiteral("Hyper+Q")), 0);
    EXPECT_EQ(ShortCutToText(0), QString());
}
