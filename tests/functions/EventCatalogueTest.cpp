/*
 * Checks the event catalogue against a fixed table: for each item kind, eventsOfKind must return
 * exactly the listed identifiers and captions, in the listed order, and each line must have a
 * non-empty name. Further tests walk every kind from kindsWithEvents. They prove that only the
 * button's click line carries EVNT_BUTTONCLICK, that the data grid reuses the button's identifiers
 * 12 and 0, and that every identifier from 0 to 46 except 3 is in use. The last test shows
 * eventsOfItem reading an item's own stored events when its ItemType is negative, and the
 * catalogue otherwise.
 */
#include "functions/EventCatalogue.h"
#include "FunctionsTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kivo {
namespace {

// One row of the table: an item kind plus the identifier and caption of each of its event lines,
// in the order eventsOfKind must return them. An empty list means the kind has no events.
struct KindCase
{
    int kind;
    std::vector<std::pair<int, const char*>> lines;
};

// Lets googletest print only the kind when a case fails, instead of dumping the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.kind;
}

class EventTableTest : public ::testing::TestWithParam<KindCase>
{};

TEST_P(EventTableTest, LinesInListOrder)
{
    const auto& lines = eventsOfKind(GetParam().kind);
    // ASSERT rather than EXPECT, since the loop below indexes both lists by the same position and
    // would read past the end of the shorter one.
    ASSERT_EQ(lines.size(), GetParam().lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].id, GetParam().lines[i].first);
        // Captions in the table are Latin-1 literals, so they are converted before being compared
        // with the catalogue's QString.
        EXPECT_EQ(lines[i].caption, QString::fromLatin1(GetParam().lines[i].second));
        EXPECT_FALSE(lines[i].name.isEmpty());
    }
}

// Kinds 14, 17, 23, 24 and 25 are listed with no lines, which pins them to an empty result. Kinds
// 51, 52 and 101010 lie outside the 1 to 26 run and have one line each. Kind 22 repeats kind 1's
// identifiers 12 and 0 with its own captions.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, EventTableTest,
    ::testing::Values(KindCase{1,
                               {{12, "When This Button is Clicked"},
                                {0, "When The Mouse is Moved Over This Button"}}},
                      KindCase{2,
                               {{13, "When This Image is Clicked"},
                                {1, "When The Mouse is Moved Over This Image"}}},
                      KindCase{3,
                               {{14, "When This Label is Clicked"},
                                {2, "When The Mouse is Moved Over This Label"}}},
                      KindCase{4, {{15, "When a Different Option is Selected"}}},
                      KindCase{5,
                               {{16, "When This Check Box is Checked"},
                                {17, "When This Check Box is UnChecked"},
                                {4, "When The Mouse is Moved Over This Check Box"}}},
                      KindCase{6,
                               {{18, "When This Text Box is Clicked"},
                                {19, "When This Text Box's Caption is Changed"},
                                {5, "When The Mouse is Moved Over This Text Box"}}},
                      KindCase{7,
                               {{20, "When a Different Option is Selected"},
                                {6, "When The Mouse is Moved Over This Drop Down Menu"}}},
                      KindCase{8,
                               {{21, "When a Different Tab is Selected"},
                                {7, "When The Mouse is Moved Over This Tab Menu"}}},
                      KindCase{9,
                               {{22, "When an Item is Checked"},
                                {23, "When an Item is UnChecked"},
                                {8, "When The Mouse is Moved Over This Check List Box"}}},
                      KindCase{10,
                               {{24, "When This Text Field is Clicked"},
                                {25, "When Text is Entered in This Text Field"},
                                {9, "When The Mouse is Moved Over This Text Field"}}},
                      KindCase{11,
                               {{26, "When This Number Field is Clicked"},
                                {27, "When a New Number is Selected"},
                                {10, "When The Mouse is Moved Over This Number Field"}}},
                      KindCase{12,
                               {{28, "When a New Date is Selected"},
                                {11, "When The Mouse is Moved Over This Date Selector"}}},
                      KindCase{13,
                               {{29, "When an Item from This Text List is Selected"},
                                {30, "When The Mouse is Moved Over This Text List"}}},
                      KindCase{14, {}}, KindCase{15, {{31, "When This Menu Item is Clicked"}}},
                      KindCase{16,
                               {{32, "When This Media Player is Clicked"},
                                {33, "When The Mouse is Moved Over This Media Player"}}},
                      KindCase{17, {}},
                      KindCase{18,
                               {{34, "When This Image Button is Clicked"},
                                {35, "When The Mouse is Moved Over This Image Button"}}},
                      KindCase{19,
                               {{39, "When The Program Launches"},
                                {40, "When The Program Closes"},
                                {41, "When The Program is Resized"}}},
                      KindCase{20, {{42, "When The Position Of This Track Bar is Changed"}}},
                      KindCase{21,
                               {{43, "When This Panel is Clicked"},
                                {44, "When The Mouse is Over This Panel"}}},
                      KindCase{22,
                               {{12, "When This Data Grid is Clicked"},
                                {0, "When The Mouse is Moved Over This Data Grid"}}},
                      KindCase{23, {}}, KindCase{24, {}}, KindCase{25, {}},
                      KindCase{26,
                               {{45, "When This Group Box is Clicked"},
                                {46, "When The Mouse is Over This Group Box"}}},
                      KindCase{51, {{38, "When This Menu Item is Clicked"}}},
                      KindCase{52, {{37, "When The System Tray Icon is Clicked"}}},
                      KindCase{101010, {{36, "Each Timer Cycle"}}}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        // googletest needs each instance name to be unique and made only of letters, digits and
        // underscores, which the kind number gives, e.g. Kind101010.
        return "Kind" + std::to_string(info.param.kind);
    });

TEST(EventCatalogueTest, OnlyTheButtonClickIsAButtonClickEvent)
{
    // The count runs across all kinds, so a second line tagged EVNT_BUTTONCLICK anywhere in the
    // catalogue makes the final count differ from one.
    int buttonClicks = 0;
    for (int kind : kindsWithEvents()) {
        for (const TEventLine& line : eventsOfKind(kind)) {
            if (line.kind == EVNT_BUTTONCLICK) {
                ++buttonClicks;
                EXPECT_EQ(kind, kItemButton);
                EXPECT_EQ(line.id, kEventButtonClick);
            }
        }
    }
    EXPECT_EQ(buttonClicks, 1);
}

TEST(EventCatalogueTest, TextGridSharesTheButtonsIdentifiers)
{
    // The data grid's click line has identifier 12, the same as the button click, so a lookup by
    // identifier alone yields both kinds, in this order.
    EXPECT_EQ(kindsWithEvent(kEventButtonClick), (std::vector<int>{kItemButton, kItemDataGrid}));
    ASSERT_NE(findEvent(kItemDataGrid, 12), nullptr);
    // The identifier is shared, but only the button's line is tagged as the button click; the
    // grid's line carries EVNT_NONE.
    EXPECT_EQ(findEvent(kItemDataGrid, 12)->kind, EVNT_NONE);
    // 13 is the image click's identifier, so asking the data grid for it must fail rather than
    // match a line of another kind.
    EXPECT_EQ(findEvent(kItemDataGrid, 13), nullptr);
    // Identifier 3 belongs to no line.
    EXPECT_TRUE(kindsWithEvent(3).empty());
}

TEST(EventCatalogueTest, EveryIdentifierUpToFortySixButThreeIsUsed)
{
    // A set is used because identifiers 12 and 0 occur on both the button and the data grid and
    // must count once.
    std::set<int> ids;
    for (int kind : kindsWithEvents())
        for (const TEventLine& line : eventsOfKind(kind))
            ids.insert(line.id);
    // Each identifier from 0 to 46 must be present exactly once and 3 must be absent, so a new
    // line that takes identifier 3 fails here.
    for (int id = 0; id <= 46; ++id)
        EXPECT_EQ(ids.count(id), id == 3 ? 0u : 1u) << id;
}

TEST(EventCatalogueTest, PackageKindsListTheirOwnEvents)
{
    TItem item;
    // For a negative kind, eventsOfItem lists the events stored on the item through setEvent: here
    // OnSpin with 70 first, then OnStop with 71.
    item.ItemType = -5;
    item.setEvent("OnSpin", 70);
    item.setEvent("OnStop", 71);
    const auto lines = eventsOfItem(item);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].caption, QStringLiteral("OnSpin"));
    EXPECT_EQ(lines[0].id, 70);
    EXPECT_EQ(lines[1].id, 71);

    // Switching the same item to the timer kind leaves out the two stored events and returns only
    // the timer's single Each Timer Cycle line.
    item.ItemType = kItemTimer;
    ASSERT_EQ(eventsOfItem(item).size(), 1u);
    EXPECT_EQ(eventsOfItem(item)[0].id, kEventTimerCycle);
}

} // namespace
} // namespace kivo
