#pragma once

#include <QImage>
#include <QString>

// The category headers of the Functions dialog: "data/fnheader-open.png" and
// "data/fnheader-closed.png", 462 x 40, each with an "@2x" copy. The dialog writes the
// category's caption over the picture, 18 pixels from the left edge.
namespace kivo::art {

inline constexpr int kCategoryHeaderWidth = 462;
inline constexpr int kCategoryHeaderHeight = 40;

QImage categoryHeaderPicture(bool open, int scale = 1);

bool writeFunctionsPictures(const QString& dataDir);

} // namespace kivo::art
