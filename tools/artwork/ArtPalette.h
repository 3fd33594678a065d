#pragma once

#include <QColor>

// One palette for every picture the builder ships, so the toolbox, the window frame, the
// splash and the default item pictures read as one set.
namespace kivo::art {

inline const QColor kAccent{0x35, 0x66, 0xd6};
inline const QColor kAccentDark{0x27, 0x4d, 0xab};
inline const QColor kAccentLight{0x5f, 0x8e, 0xf2};
inline const QColor kAccentTint{0xe7, 0xef, 0xfd};
inline const QColor kAccentSoft{0xc9, 0xd9, 0xfa};

inline const QColor kInk{0x1f, 0x29, 0x37};
inline const QColor kInkSoft{0x4b, 0x55, 0x63};
inline const QColor kMuted{0x8a, 0x94, 0xa6};
inline const QColor kLine{0xc3, 0xcc, 0xd9};
inline const QColor kLineSoft{0xee, 0xf1, 0xf5};
inline const QColor kPaper{0xff, 0xff, 0xff};

// The program window's own background and its painted frame.
inline const QColor kWindow{0xf3, 0xf4, 0xf7};
inline const QColor kFrame{0xe4, 0xe9, 0xf0};
inline const QColor kFrameLine{0xc9, 0xd1, 0xdc};

// The toolbox scroll track: the thumb's rounded caps are drawn on this colour.
inline const QColor kTrack{0xee, 0xf1, 0xf5};
inline const QColor kThumb{0xa9, 0xb4, 0xc4};

inline const QColor kGreen{0x2f, 0xa8, 0x6b};
inline const QColor kGreenDark{0x1f, 0x86, 0x52};
inline const QColor kTeal{0x12, 0xa1, 0xa0};
inline const QColor kOrange{0xf5, 0x9e, 0x0b};
inline const QColor kRed{0xe5, 0x48, 0x4d};
inline const QColor kSky{0xbf, 0xe3, 0xff};

} // namespace kivo::art
