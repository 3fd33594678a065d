#pragma once

namespace kivo {

// The arithmetic of the toolbox's own scroll thumb. The thumb sits on a track of three pieces
// (top cap, stretched middle, bottom cap) beside the visible part of the tall strip that holds
// the headers and elements; all coordinates are relative to the track's top.

// Nearest integer; a value exactly halfway goes to the even neighbour, so 2.5 gives 2 and 3.5
// gives 4. Values beyond the int range are clamped, NaN gives 0.
int roundHalfToEven(double value);

// Thumb length in proportion to how much of the strip is visible: round(track length x
// (visible / strip x 100) / 100). A strip without height gives the whole track.
int thumbHeight(int topCapHeight, int middleHeight, int bottomCapHeight, int visibleHeight,
                int stripHeight);

// The thumb (and the track with it) is shown only while it is shorter than the strip, and only
// when there is room for it at all.
bool thumbShown(int thumbHeight, int stripHeight);

// One step of a thumb drag: the pointer moved to pointerY inside the thumb, which was grabbed at
// grabY. A thumb pushed past the bottom cap's bottom comes to rest 2 pixels above it; one pushed
// above the top cap's top rests at that top.
int thumbTopAfterDrag(int thumbTop, int pointerY, int grabY, int thumbHeight, int trackTop,
                      int trackBottom);

// Where the strip's top goes for a thumb position: -round((strip - visible) x (thumb top /
// (top cap + middle - thumb) x 100) / 100). A thumb that fills the room of the track leaves the
// strip at 0.
int stripTopForThumb(int stripHeight, int visibleHeight, int thumbTop, int topCapHeight,
                     int middleHeight, int thumbHeight);

} // namespace kivo
