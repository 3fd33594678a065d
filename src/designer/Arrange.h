#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace kivo {

// The commands of the Arrange menu, applied to the bounds of several selected items.
enum class ArrangeCommand {
    AlignLefts,
    AlignRights,
    AlignTops,
    AlignBottoms,
    CentreHorizontally,
    CentreVertically,
    DistributeHorizontally,
    DistributeVertically,
    SameWidth,
    SameHeight,
};

// The geometry behind arranging, snapping and sizing items on the design surface, kept apart
// from the widgets so that it can be checked case by case.
namespace Arrange {

// The new bounds of the items after a command. The reference item (the one selected last)
// keeps its place and size and gives the edge, centre or size the others take. Distributing
// keeps the outermost items where they are and gives the ones between equal gaps, in the
// order they lie. Fewer than two items (three for distributing) stay as they are.
std::vector<QRect> arranged(const std::vector<QRect>& bounds, ArrangeCommand command,
                            int referenceIndex);

// Distance of the grid points on the surface.
constexpr int kGridSize = 8;
// An edge this close to a neighbour's edge (or a grid line) snaps to it.
constexpr int kSnapDistance = 5;

// The nearest grid point of a position.
QPoint snappedToGrid(const QPoint& topLeft, int gridSize = kGridSize);

// Where a moved item ends up next to its neighbours, and the guide lines to draw: each of its
// edges (and centre lines) within kSnapDistance of a neighbour's matching edge or centre line
// moves onto it, on each axis the nearest one; guides run along the matched lines, across both
// items. Without a match on an axis the proposed position stays.
struct Snap
{
    QPoint topLeft;
    std::vector<QLine> guides;
    bool snappedX = false;
    bool snappedY = false;
};
Snap snappedToNeighbours(const QRect& proposed, const std::vector<QRect>& neighbours,
                         int distance = kSnapDistance);

// A label is exactly as large as its text (measured in its font by the caller), but never so
// small that it could no longer be seen or picked on the surface.
constexpr QSize kMinimumLabelSize{8, 13};
QSize fittedLabelSize(const QSize& textExtent);

} // namespace Arrange

} // namespace kivo
