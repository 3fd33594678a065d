#pragma once

#include <QColor>
#include <QString>

namespace kivo {

// Colours are 32-bit values with red in the low byte, then green, then blue. Values with the
// top byte 0xFF name a system colour by its index in the low byte.
using TColor = int;

inline constexpr TColor kClBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor kClBlack = 0x000000;
inline constexpr TColor kClWhite = 0xFFFFFF;
inline constexpr TColor kClNone = 0x1FFFFFFF;
inline constexpr TColor kClDefault = 0x20000000;

// The colour's standard name ("clBtnFace", "clBlack") when it has one, otherwise "$" and eight
// upper-case hexadecimal digits.
QString ColorToText(TColor color);
// Accepts a standard name, a "$" hexadecimal number or a decimal number. ok is false (and the
// result black) for anything else.
TColor TextToColor(const QString& text, bool* ok = nullptr);

// The colour to paint with; system colours resolve to the usual desktop defaults.
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

} // namespace kivo
