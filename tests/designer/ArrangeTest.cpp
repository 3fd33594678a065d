/*
 * Checks the geometry helpers in Arrange: aligning, centring, sizing and distributing a selection
 * against a reference item, snapping a point to a grid, snapping a moving rectangle to a
 * neighbour's edges or centres, and sizing labels. The table test runs the same three rectangles
 * through every ArrangeCommand with index 1 as the reference, so each expected row differs from
 * kItems only in the items that command moves or resizes. The other tests cover too few items,
 * uneven distribution remainders, negative and halfway grid coordinates, and the minimum label
 * size.
 */
#include "designer/Arrange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;

namespace {

// Three items of different sizes; the second is the reference (the item selected last).
const std::vector<QRect> kItems = {{10, 20, 40, 10}, {100, 50, 60, 30}, {30, 120, 20, 20}};

// One table row: name becomes the gtest case suffix, and expected is the whole list after
// arranging, with the reference unchanged.
struct ArrangeCase
{
    std::string name;
    ArrangeCommand command;
    std::vector<QRect> expected;
};

class ArrangeTable : public testing::TestWithParam<ArrangeCase>
{};

TEST_P(ArrangeTable, MovesOrSizesTheOthersAndKeepsTheReference)
{
    const ArrangeCase& c = GetParam();
    // Worked example for AlignBottoms: the reference bottom is 50+30=80, so the first item (height
    // 10) moves to y 70 and the third (height 20) to y 60, with x and sizes kept.
    EXPECT_EQ(Arrange::arranged(kItems, c.command, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arrange, ArrangeTable,
    testing::Values(ArrangeCase{"AlignLefts",
                                ArrangeCommand::AlignLefts,
                                {{100, 20, 40, 10}, {100, 50, 60, 30}, {100, 120, 20, 20}}},
                    ArrangeCase{"AlignRights",
                                ArrangeCommand::AlignRights,
                                {{120, 20, 40, 10}, {100, 50, 60, 30}, {140, 120, 20, 20}}},
                    ArrangeCase{"AlignTops",
                                ArrangeCommand::AlignTops,
                                {{10, 50, 40, 10}, {100, 50, 60, 30}, {30, 50, 20, 20}}},
                    ArrangeCase{"AlignBottoms",
                                ArrangeCommand::AlignBottoms,
                                {{10, 70, 40, 10}, {100, 50, 60, 30}, {30, 60, 20, 20}}},
                    ArrangeCase{"CentreHorizontally",
                                ArrangeCommand::CentreHorizontally,
                                {{110, 20, 40, 10}, {100, 50, 60, 30}, {120, 120, 20, 20}}},
                    ArrangeCase{"CentreVertically",
                                ArrangeCommand::CentreVertically,
                                {{10, 60, 40, 10}, {100, 50, 60, 30}, {30, 55, 20, 20}}},
                    ArrangeCase{"SameWidth",
                                ArrangeCommand::SameWidth,
                                {{10, 20, 60, 10}, {100, 50, 60, 30}, {30, 120, 60, 20}}},
                    ArrangeCase{"SameHeight",
                                ArrangeCommand::SameHeight,
                                {{10, 20, 40, 30}, {100, 50, 60, 30}, {30, 120, 20, 30}}},
                    // Sorted by x: 10..50, 30..50, 100..160. Span 150, occupied 120: two gaps of
                    // 15; only the middle item (the third) moves.
                    ArrangeCase{"DistributeHorizontally",
                                ArrangeCommand::DistributeHorizontally,
                                {{10, 20, 40, 10}, {100, 50, 60, 30}, {65, 120, 20, 20}}},
                    // Sorted by y: 20..30, 50..80, 120..140. Span 120, occupied 60: gaps of 30.
                    ArrangeCase{"DistributeVertically",
                                ArrangeCommand::DistributeVertically,
                                {{10, 20, 40, 10}, {100, 60, 60, 30}, {30, 120, 20, 20}}}),
    [](const testing::TestParamInfo<ArrangeCase>& info) { return info.param.name; });

// One item has nothing to align against, and two items leave no inner item to distribute, so both
// lists come back equal to the input.
TEST(Arrange, TooFewItemsStayAsTheyAre)
{
    const std::vector<QRect> one = {kItems[0]};
    EXPECT_EQ(Arrange::arranged(one, ArrangeCommand::AlignLefts, 0), one);
    const std::vector<QRect> two = {kItems[0], kItems[1]};
    EXPECT_EQ(Arrange::arranged(two, ArrangeCommand::DistributeHorizontally, 0), two);
}

TEST(Arrange, DistributingSharesAnUnevenRemainderOnePixelAtATime)
{
    // A span of 0..101 with four items of 10: 61 free pixels in gaps of 21, 20 and 20.
    const std::vector<QRect> items = {
        {0, 0, 10, 10}, {50, 0, 10, 10}, {55, 0, 10, 10}, {91, 0, 10, 10}};
    const std::vector<QRect> spaced =
        Arrange::arranged(items, ArrangeCommand::DistributeHorizontally, 0);
    // Traced: the first item ends at 10, plus the 21-pixel gap gives 31; that item ends at 41,
    // plus 20 gives 61; then 71 plus 20 gives 91, so the spare pixel goes to the first gap and the
    // outer items stay put.
    EXPECT_EQ(spaced[1].x(), 31);
    EXPECT_EQ(spaced[2].x(), 61);
    EXPECT_EQ(spaced[3].x(), 91);
}

struct GridCase
{
    QPoint in, out;
};

TEST(Arrange, SnapsToTheNearestGridPoint)
{
    // With grid 8, halfway values round toward positive, as 4 to 8, 12 to 16, -12 to -8 and 20 to
    // 24, while -3 and -5 go to the nearer 0 and -8.
    const GridCase cases[] = {{{0, 0}, {0, 0}},
                              {{3, 4}, {0, 8}},
                              {{12, 11}, {16, 8}},
                              {{-3, -5}, {0, -8}},
                              {{-12, 20}, {-8, 24}}};
    for (const GridCase& c : cases)
        EXPECT_EQ(Arrange::snappedToGrid(c.in, 8), c.out) << c.in.x() << "," << c.in.y();
}

TEST(Arrange, AnEdgeNearANeighboursEdgeSnapsToItWithAGuide)
{
    const std::vector<QRect> neighbours = {{100, 100, 50, 20}};
    // Left edge 3 pixels right of the neighbour's left edge, far from it vertically.
    const Arrange::Snap snap = Arrange::snappedToNeighbours({103, 200, 30, 10}, neighbours);
    // Only the left edge moves, by -3; the guide is a vertical line at x 100 from the neighbour's
    // top at 100 to the moved rectangle's bottom at 200+10=210.
    EXPECT_EQ(snap.topLeft, QPoint(100, 200));
    EXPECT_TRUE(snap.snappedX);
    EXPECT_FALSE(snap.snappedY);
    ASSERT_EQ(snap.guides.size(), 1u);
    EXPECT_EQ(snap.guides[0], QLine(100, 100, 100, 210));
}

TEST(Arrange, CentresMeetCentresAndFarItemsDoNotSnap)
{
    const std::vector<QRect> neighbours = {{100, 100, 50, 20}};
    // Vertical centre 111 against the neighbour's 110: moves up one pixel.
    const Arrange::Snap centre = Arrange::snappedToNeighbours({300, 106, 30, 10}, neighbours);
    EXPECT_EQ(centre.topLeft, QPoint(300, 105));
    EXPECT_TRUE(centre.snappedY);
    // At 300,300 neither edges nor centres are near the neighbour, so the rectangle comes back in
    // place with no flags and no guides.
    const Arrange::Snap far = Arrange::snappedToNeighbours({300, 300, 30, 10}, neighbours);
    EXPECT_EQ(far.topLeft, QPoint(300, 300));
    EXPECT_FALSE(far.snappedX || far.snappedY);
    EXPECT_TRUE(far.guides.empty());
}

TEST(Arrange, LabelsFitTheirTextButStayVisible)
{
    EXPECT_EQ(Arrange::fittedLabelSize({47, 15}), QSize(47, 15));
    // An empty text size is raised to kMinimumLabelSize so the label stays visible.
    EXPECT_EQ(Arrange::fittedLabelSize({0, 0}), Arrange::kMinimumLabelSize);
}

} // namespace
