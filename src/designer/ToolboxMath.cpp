/*
 * Arithmetic for the toolbox's scroll thumb. thumbHeight sizes the thumb from the visible share of
 * the strip, and thumbShown decides whether it appears. thumbTopAfterDrag moves it within the
 * track, and stripTopForThumb turns its position into the strip's offset. All rounding goes
 * through roundHalfToEven.
 */
#include "designer/ToolboxMath.h"

#include <cmath>
#include <limits>

namespace kivo {

int roundHalfToEven(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    // Both int limits are exact in a double; clamping before the cast keeps the conversion in
    // range.
    if (value <= kLowest)
        return std::numeric_limits<int>::min();
    if (value >= kHighest)
        return std::numeric_limits<int>::max();
    // Spelled out rather than left to the floating-point rounding mode, which a library we
    // load could have changed.
    const double below = std::floor(value);
    const double rest = value - below;
    double result = below;
    // For 2.5: below is 2, rest is 0.5, 2 is even, so 2. For -2.5: below is -3, which is odd, so
    // the result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        result = below + 1.0;
    return static_cast<int>(result);
}

int thumbHeight(int topCapHeight, int middleHeight, int bottomCapHeight, int visibleHeight,
                int stripHeight)
{
    const double track = double(topCapHeight) + double(bottomCapHeight) + double(middleHeight);
    // A zero or negative strip height would make the ratio divide by zero, so the whole track is
    // returned.
    if (stripHeight <= 0)
        return roundHalfToEven(track);
    // Caps 10 and 10 with middle 180 give a track of 200. With visible 300 of strip 600 the share
    // is 50, so the thumb is 100.
    return roundHalfToEven(track * (double(visibleHeight) / double(stripHeight) * 100.0) / 100.0);
}

bool thumbShown(int thumbHeight, int stripHeight)
{
    return thumbHeight > 0 && thumbHeight < stripHeight;
}

int thumbTopAfterDrag(int thumbTop, int pointerY, int grabY, int thumbHeight, int trackTop,
                      int trackBottom)
{
    int top = thumbTop + pointerY - grabY;
    // With trackBottom 200 and thumbHeight 50, a top of 160 overshoots (210 > 200) and becomes
    // 148.
    if (top + thumbHeight > trackBottom)
        top = trackBottom - thumbHeight - 2;
    else if (top < trackTop)
        top = trackTop;
    return top;
}

int stripTopForThumb(int stripHeight, int visibleHeight, int thumbTop, int topCapHeight,
                     int middleHeight, int thumbHeight)
{
    const double room = double(topCapHeight) + double(middleHeight) - double(thumbHeight);
    // A thumb as long as the cap and middle leaves no room to move, which would divide by zero.
    if (room <= 0.0)
        return 0;
    const double share = double(thumbTop) / room * 100.0;
    // Top cap 10, middle 180 and thumb 100 give room 90. A thumb top of 45 is share 50, so strip
    // 600 with visible 300 moves to -150.
    return -roundHalfToEven((double(stripHeight) - double(visibleHeight)) * share / 100.0);
}

} // namespace kivo
