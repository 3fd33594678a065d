#pragma once

#include <QImage>
#include <QString>

// The 97 toolbox pictures "bin/<n>.png"; the table of numbers is at the top of ToolboxArt.cpp.
namespace kivo::art {

inline constexpr int kToolboxPictureCount = 97;

inline constexpr int kElementWidth = 200;
inline constexpr int kElementHeight = 26;
inline constexpr int kHeaderWidth = 200;
inline constexpr int kHeaderHeight = 22;
inline constexpr int kTitleBarHeight = 30;
inline constexpr int kBorderWidth = 4;

// Draws picture `number` (0 to 96) with `scale` image pixels per layout pixel (1 or 2).
QImage toolboxPicture(int number, int scale = 1);

// Writes bin/0.png to bin/96.png into `binDir`, each with its sharper "<n>@2x.png" copy.
bool writeToolboxPictures(const QString& binDir);

} // namespace kivo::art
