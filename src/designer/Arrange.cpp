/*
 * Computes new item rectangles for the Arrange commands, snaps positions to the grid and to
 * neighbouring items, and sizes labels, all on plain QRect values without touching widgets.
 * arranged either aligns or resizes every rectangle against one reference taken from the unchanged
 * input, or hands the distribute commands to the local helper, which orders the items by position
 * and spreads the inner ones. snappedToNeighbours works each axis separately from the proposed
 * rectangle and returns both the new corner and the guide lines to draw.
 */
#include "designer/Arrange.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace kivo::Arrange {

namespace {

// Lays the items out along one axis with equal gaps between them, the first and the last
// staying where they are.
void distribute(std::vector<QRect>& bounds, bool horizontal)
{
    // Indices sorted by leading edge; the sort is stable, so items starting at the same place keep
    // their input order. The first and last in this order are the ones left in place.
    std::vector<size_t> order(bounds.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto start = [&](size_t i) { return horizontal ? bounds[i].x() : bounds[i].y(); };
    const auto length = [&](size_t i) {
        return horizontal ? bounds[i].width() : bounds[i].height();
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return start(a) < start(b); });
    const size_t first = order.front();
    const size_t last = order.back();
    int occupied = 0;
    for (const size_t i : order)
        occupied += length(i);
    // The span runs from the first item's start to the last item's far edge. free is what the gaps
    // share and turns negative when items overlap; division then truncates toward zero and no gap
    // gets the extra pixel.
    const int span = start(last) + length(last) - start(first);
    const int gaps = int(order.size()) - 1;
    const int free = span - occupied;
    int at = start(first) + length(first);
    // Only the inner items move. Example: x 0, 15 and 41, all 10 wide: span 51, occupied 30, free
    // 21, gaps 2; the middle item gets a gap of 10 + 1 and lands at 21, leaving a 10 pixel gap
    // before the last.
    for (size_t k = 1; k + 1 < order.size(); ++k) {
        const size_t i = order[k];
        // The gaps share the free room; the remainder goes to the first gaps, one pixel each.
        const int gap = free / gaps + (int(k) <= free % gaps ? 1 : 0);
        at += gap;
        if (horizontal)
            bounds[i].moveLeft(at);
        else
            bounds[i].moveTop(at);
        at += length(i);
    }
}

} // namespace

std::vector<QRect> arranged(const std::vector<QRect>& bounds, ArrangeCommand command,
                            int referenceIndex)
{
    std::vector<QRect> result = bounds;
    const bool distributing = command == ArrangeCommand::DistributeHorizontally ||
                              command == ArrangeCommand::DistributeVertically;
    // Distributing needs an inner item to move, so three; aligning needs one item besides the
    // reference.
    if (result.size() < (distributing ? 3u : 2u))
        return result;
    if (distributing) {
        distribute(result, command == ArrangeCommand::DistributeHorizontally);
        return result;
    }
    // The reference is read from the input, not from result, so moving earlier entries never
    // shifts it; an out-of-range index is clamped to the first or last item. Every case below
    // leaves the reference itself unchanged.
    const QRect reference = bounds[size_t(std::clamp(referenceIndex, 0, int(bounds.size()) - 1))];
    for (QRect& r : result) {
        switch (command) {
        case ArrangeCommand::AlignLefts:
            r.moveLeft(reference.left());
            break;
        case ArrangeCommand::AlignRights:
            // x + width is one past QRect::right(), so the right edges line up exactly whatever
            // the widths.
            r.moveLeft(reference.x() + reference.width() - r.width());
            break;
        case ArrangeCommand::AlignTops:
            r.moveTop(reference.top());
            break;
        case ArrangeCommand::AlignBottoms:
            r.moveTop(reference.y() + reference.height() - r.height());
            break;
        case ArrangeCommand::CentreHorizontally:
            // Integer halving truncates: a 45 wide item on a 100 wide reference sits 27 pixels in.
            r.moveLeft(reference.x() + (reference.width() - r.width()) / 2);
            break;
        case ArrangeCommand::CentreVertically:
            r.moveTop(reference.y() + (reference.height() - r.height()) / 2);
            break;
        case ArrangeCommand::SameWidth:
            // Size changes keep the top-left corner.
            r.setWidth(reference.width());
            break;
        case ArrangeCommand::SameHeight:
            r.setHeight(reference.height());
            break;
        // The distribute commands have already returned above.
        default:
            break;
        }
    }
    return result;
}

QPoint snappedToGrid(const QPoint& topLeft, int gridSize)
{
    // A grid of one pixel or less leaves the position as is; zero would otherwise divide by zero.
    if (gridSize <= 1)
        return topLeft;
    // Rounds to the nearest multiple, with ties going upward. down is the multiple at or below
    // value, negatives included: with grid 8, -3 gives down -8 and a remainder of 5, which reaches
    // the threshold 4, so 0; 11 gives 8 and 12 gives 16.
    const auto nearest = [gridSize](int value) {
        const int down = value >= 0 ? value / gridSize * gridSize
                                    : -((-value + gridSize - 1) / gridSize * gridSize);
        return value - down >= (gridSize + 1) / 2 ? down + gridSize : down;
    };
    return {nearest(topLeft.x()), nearest(topLeft.y())};
}

Snap snappedToNeighbours(const QRect& proposed, const std::vector<QRect>& neighbours, int distance)
{
    Snap snap{proposed.topLeft(), {}};
    // The lines of a rectangle along one axis: near edge, centre, far edge.
    const auto lines = [](const QRect& r, bool horizontal) {
        const int start = horizontal ? r.x() : r.y();
        const int length = horizontal ? r.width() : r.height();
        // The far line is start plus length, one past QRect::right(), so it meets a neighbour's
        // far line and also the near line of an item placed right beside it.
        return std::array<int, 3>{start, start + length / 2, start + length};
    };
    // Each axis starts from proposed, so a snap on one axis never feeds the other.
    for (const bool horizontal : {true, false}) {
        const std::array<int, 3> own = lines(proposed, horizontal);
        // The smallest shift within distance wins; on equal sizes the first one found is kept
        // because the test is strict.
        std::optional<int> bestShift;
        for (const QRect& other : neighbours) {
            const std::array<int, 3> theirs = lines(other, horizontal);
            for (size_t k = 0; k < 3; ++k) {
                for (const int line : theirs) {
                    const int shift = line - own[k];
                    if (std::abs(shift) > distance)
                        continue;
                    // Edges meet edges and centres meet centres.
                    if ((k == 1) != (line == theirs[1]))
                        continue;
                    if (!bestShift || std::abs(shift) < std::abs(*bestShift))
                        bestShift = shift;
                }
            }
        }
        if (!bestShift)
            continue;
        QRect moved = proposed;
        if (horizontal)
            moved.moveLeft(proposed.x() + *bestShift);
        else
            moved.moveTop(proposed.y() + *bestShift);
        const std::array<int, 3> after = lines(moved, horizontal);
        // Guides are collected for every neighbour line the moved rectangle now lies on, not only
        // the one that set the shift. Each guide spans both rectangles across the other axis.
        for (const QRect& other : neighbours) {
            const std::array<int, 3> theirs = lines(other, horizontal);
            for (size_t k = 0; k < 3; ++k) {
                if (std::find(theirs.begin(), theirs.end(), after[k]) == theirs.end())
                    continue;
                if ((k == 1) != (after[k] == theirs[1]))
                    continue;
                const QRect both = moved.united(other);
                if (horizontal)
                    snap.guides.emplace_back(after[k], both.top(), after[k],
                                             both.y() + both.height());
                else
                    snap.guides.emplace_back(both.left(), after[k], both.x() + both.width(),
                                             after[k]);
            }
        }
        if (horizontal) {
            snap.topLeft.setX(moved.x());
            snap.snappedX = true;
        } else {
            snap.topLeft.setY(moved.y());
            snap.snappedY = true;
        }
    }
    return snap;
}

QSize fittedLabelSize(const QSize& textExtent)
{
    // expandedTo takes the larger of each dimension: a 5 by 20 text gives 8 by 20.
    return textExtent.expandedTo(kMinimumLabelSize);
}

} // namespace kivo::Arrange
