#pragma once

#include <QString>

namespace kivo {

// The width of a caption in the font the designer draws item text with, at a size in points.
int designerTextWidth(const QString& text, int points);

} // namespace kivo
