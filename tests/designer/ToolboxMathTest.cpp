/*
 * Tests the toolbox column's arithmetic: half-to-even rounding, the scroll thumb's height and
 * whether it shows, where a dragged thumb stops on its track, and how far the content strip moves
 * for a thumb position. Each group is a parameterised table, and its case names come from the case
 * text. The thumb, drag and scroll groups describe one layout: a 600 px column whose track is two
 * 6 px caps around a 588 px middle.
 */
#include "designer/ToolboxMath.h"
#include "../support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace kivo {
namespace {

// Thumb pieces as the artwork ships them: 6 px caps around a middle stretched over the column.
constexpr int kCap = 6;

// An input value and the integer roundHalfToEven must return for it.
struct RoundCase
{
    double value;
    int expected;
};

// Lets gtest print a failing case by its value instead of its raw bytes.
inline void PrintTo(const RoundCase& c, std::ostream* out)
{
    *out << "value " << c.value;
}

class ToolboxRounding : public ::testing::TestWithParam<RoundCase>
{};

TEST_P(ToolboxRounding, HalvesGoToTheEvenNeighbour)
{
    // The cases cover exact halves on both sides of zero, values just off a half, a whole number,
    // and NaN, which must give 0.
    EXPECT_EQ(roundHalfToEven(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Toolbox, ToolboxRounding,
    ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                      RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                      RoundCase{2.4999, 2}, RoundCase{2.5001, 3}, RoundCase{-2.5001, -3},
                      RoundCase{7.0, 7}, RoundCase{std::nan(""), 0}),
    [](const testing::TestParamInfo<RoundCase>& info) {
        // 2.5 names the case Round2Point5.
        if (std::isnan(info.param.value))
            return std::string("RoundNotANumber");
        // std::to_string prints six decimals, so 2.5 arrives as "2.500000" before the trailing
        // zeros are cut.
        std::string name = (info.param.value < 0 ? "RoundMinus" : "Round") +
                           std::to_string(std::fabs(info.param.value));
        name.erase(name.find_last_not_of('0') + 1);
        const auto point = name.find('.');
        // "7.000000" is cut to "7.", so only the point is dropped, giving Round7. "0.500000"
        // becomes "0.5" and then RoundMinus0Point5 for -0.5.
        return point == name.size() - 1 ? name.substr(0, point) : name.replace(point, 1, "Point");
    });

// middle is the stretched part of the track between the caps, visible is the column height, and
// strip is the height of everything in the column. The last two fields are the expected thumb
// height and visibility.
struct ThumbCase
{
    const char* what;
    int middle;
    int visible;
    int strip;
    int expectedHeight;
    bool expectedShown;
};

// Prints a failing case by its description.
std::ostream& operator<<(std::ostream& out, const ThumbCase& c)
{
    return out << c.what;
}

class ToolboxThumb : public ::testing::TestWithParam<ThumbCase>
{};

TEST_P(ToolboxThumb, FollowsTheVisibleShareOfTheStrip)
{
    const ThumbCase& c = GetParam();
    // The height is the track (cap + middle + cap) scaled by visible / strip and rounded half to
    // even. For example, 600 x 600 / 1000 = 360, and 100 x 1 / 8 = 12.5 gives 12. A strip of
    // height 0 gives the whole track, 600.
    const int height = thumbHeight(kCap, c.middle, kCap, c.visible, c.strip);
    EXPECT_EQ(height, c.expectedHeight);
    // In this table the thumb shows just when its height is above zero and below the strip's: 360
    // of 1000 and 599 of 601 show, but 600 of 600, 4091 of 88 and 0 do not.
    EXPECT_EQ(thumbShown(height, c.strip), c.expectedShown);
}

INSTANTIATE_TEST_SUITE_P(
    Toolbox, ToolboxThumb,
    ::testing::Values(
        // Four closed headers of 22 px in a 600 px column: the strip fits, no thumb.
        ThumbCase{"all headers closed", 588, 600, 88, 4091, false},
        ThumbCase{"strip exactly as tall as the column", 588, 600, 600, 600, false},
        ThumbCase{"strip without height", 588, 600, 0, 600, false},
        ThumbCase{"column without height", 0, 0, 100, 0, false},
        ThumbCase{"strip taller than the column", 588, 600, 1000, 360, true},
        ThumbCase{"strip a little taller", 588, 600, 601, 599, true},
        // 100 x 1/8 = 12.5 and 100 x 3/8 = 37.5, both exact in binary.
        ThumbCase{"half goes down to even", 88, 1, 8, 12, false},
        ThumbCase{"half goes up to even", 88, 3, 8, 38, false}),
    [](const testing::TestParamInfo<ThumbCase>& info) {
        return testsupport::caseName(info.param.what);
    });

// grabY is the pointer's position when the drag began; only pointerY - grabY moves the thumb.
struct DragCase
{
    const char* what;
    int thumbTop;
    int pointerY;
    int grabY;
    int expectedTop;
};

std::ostream& operator<<(std::ostream& out, const DragCase& c)
{
    return out << c.what;
}

class ToolboxDrag : public ::testing::TestWithParam<DragCase>
{};

TEST_P(ToolboxDrag, MovesWithThePointerAndStaysOnTheTrack)
{
    const DragCase& c = GetParam();
    // A 100 px thumb on a track from 0 to 600.
    EXPECT_EQ(thumbTopAfterDrag(c.thumbTop, c.pointerY, c.grabY, 100, 0, 600), c.expectedTop);
}

INSTANTIATE_TEST_SUITE_P(
    Toolbox, ToolboxDrag,
    ::testing::Values(DragCase{"down by the pointer's move", 10, 25, 5, 30},
                      DragCase{"up by the pointer's move", 200, 5, 25, 180},
                      DragCase{"a header click moves as if to y 1", 40, 1, 0, 41},
                      DragCase{"ending exactly on the bottom cap's bottom", 495, 10, 5, 500},
                      DragCase{"past the bottom rests 2 px above it", 480, 50, 5, 498},
                      DragCase{"above the top rests on the top", 3, 0, 10, 0}),
    [](const testing::TestParamInfo<DragCase>& info) {
        return testsupport::caseName(info.param.what);
    });

// strip is the content height, and thumbTop and thumbHeight describe the thumb. expectedTop is the
// strip's resulting top, zero or negative.
struct StripCase
{
    const char* what;
    int strip;
    int thumbTop;
    int thumbHeight;
    int expectedTop;
};

std::ostream& operator<<(std::ostream& out, const StripCase& c)
{
    return out << c.what;
}

class ToolboxScroll : public ::testing::TestWithParam<StripCase>
{};

TEST_P(ToolboxScroll, MovesTheStripInProportionToTheThumb)
{
    const StripCase& c = GetParam();
    // A 600 px column with the 6 + 588 + 6 track.
    EXPECT_EQ(stripTopForThumb(c.strip, 600, c.thumbTop, kCap, 588, c.thumbHeight), c.expectedTop);
}

INSTANTIATE_TEST_SUITE_P(Toolbox, ToolboxScroll,
                         ::testing::Values(
                             // A 360 px thumb leaves 6 + 588 - 360 = 234 px of room.
                             StripCase{"thumb at the top", 1000, 0, 360, 0},
                             StripCase{"thumb half way", 1000, 117, 360, -200},
                             StripCase{"thumb at the end of its room", 1000, 234, 360, -400},
                             // The drag stops 2 px above the bottom cap's bottom, past the room:
                             // the strip goes a little further than its own end.
                             StripCase{"thumb as far as a drag goes", 1000, 238, 360, -407},
                             // 5 x 0.5 = 2.5, 7 x 0.5 = 3.5, 3 x 0.5 = 1.5.
                             StripCase{"half of 5 goes down to even", 605, 117, 360, -2},
                             StripCase{"half of 7 goes up to even", 607, 117, 360, -4},
                             StripCase{"half of 3 goes up to even", 603, 117, 360, -2},
                             StripCase{"thumb as long as its room", 1000, 0, 594, 0}),
                         [](const testing::TestParamInfo<StripCase>& info) {
                             return testsupport::caseName(info.param.what);
                         });

} // namespace
} // namespace kivo
