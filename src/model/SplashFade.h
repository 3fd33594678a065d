#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace kivo {

// The splash screen's picture and fade, kept free of widgets so that the numbers the splash
// window shows can be checked without a display.
class SplashFade
{
public:
    // The splash closes by itself after this long.
    static constexpr int kShowMilliseconds = 4000;
    // The fade looks for a new tick this often.
    static constexpr int kTickMilliseconds = 10;
    static constexpr int kOpaque = 255;

    using PremultiplyTable = std::array<std::array<std::uint8_t, 256>, 256>;

    // table[c][a] = c * a / 255 with the remainder dropped.
    static const PremultiplyTable& premultiplyTable();

    // The picture with blue, green and red of every pixel multiplied by its alpha through the
    // table, as Format_ARGB32_Premultiplied. Raises std::runtime_error "Wrong bitmap format -
    // must be 32 bits/pixel" for a picture of any other depth.
    static QImage premultiplied(const QImage& picture);

    // The opacity after one fade step from the given one: it grows by (255 - opacity) / 32 + 1,
    // so it moves fast while the splash is faint and settles exactly on 255.
    static int nextOpacity(int opacity);

    // Every opacity the fade shows after its start at 0, the last being 255.
    static std::vector<int> fadeOpacities();
};

} // namespace kivo
