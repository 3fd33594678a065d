#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace kivo {

// The timer's frequency in milliseconds: a whole number from 1 to 10 000 000.
inline constexpr int kTimerMinimum = 1;
inline constexpr int kTimerMaximum = 10000000;
inline constexpr int kTimerDefault = 1000;
// The splash screen shows for this many seconds unless told otherwise.
inline constexpr int kSplashDefaultSeconds = 4;

// The frequency typed, or nothing when the text is no whole number or lies outside the range.
std::optional<int> parseTimerFrequency(const QString& text);
// The splash duration typed: any whole number of seconds.
std::optional<int> parseSplashSeconds(const QString& text);

// The program icon as the Program Details dialog previews it: the icon file's picture drawn at
// its own size and stretched into the top-left 34 x 34 pixels. A file that is not an icon
// gives a null image and says why in whyNot.
inline constexpr int kIconPreviewSide = 34;
QImage iconPreview(const QString& file, QString* whyNot = nullptr);

// "Edit Main Menu" or "Enable Main Menu": the caption of the Program Details dialog's main menu
// button, which turns to the second once another window was opened or a new one made.
inline constexpr const char* kEditMainMenuCaption = "Edit Main Menu";
inline constexpr const char* kEnableMainMenuCaption = "Enable Main Menu";

} // namespace kivo
