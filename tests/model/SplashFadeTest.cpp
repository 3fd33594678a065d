/*
 * Checks SplashFade's premultiplication table, its image conversion and its fade-in opacity steps.
 * Each premultiply case checks one table entry, then runs a one-pixel picture through
 * premultiplied() and reads the stored pixel back raw, so red, green and blue all follow the same
 * truncating rule. The other tests check which picture formats are refused and that the fade
 * climbs in steps that shrink from 8 to 1 and ends at exactly 255.
 */
#include "model/SplashFade.h"
#include <ostream>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

using namespace kivo;

namespace {

// One table lookup: colour and alpha, each 0 to 255, and their product divided by 255 with the
// remainder dropped.
struct ProductCase
{
    int colour;
    int alpha;
    int expected;
};

inline void PrintTo(const ProductCase& c, std::ostream* out)
{
    *out << "colour " << c.colour << " alpha " << c.alpha;
}

class PremultiplyCases : public testing::TestWithParam<ProductCase>
{};

// The raw stored pixel; QImage::pixel() would undo the premultiplication.
QRgb storedPixel(const QImage& image, int x)
{
    // ARGB32 formats store one 32-bit QRgb per pixel, so the first scan line can be read as an
    // array. The pictures here are one row high.
    return reinterpret_cast<const QRgb*>(image.constScanLine(0))[x];
}

} // namespace

TEST_P(PremultiplyCases, DropsTheRemainder)
{
    const ProductCase c = GetParam();
    // The table is indexed colour first, then alpha. For example, 100 * 130 = 13000, and 13000 /
    // 255 = 50.98, which is kept as 50. Likewise 1 * 128 / 255 = 0.50 gives 0, and 200 * 191 / 255
    // = 149.8 gives 149.
    EXPECT_EQ(SplashFade::premultiplyTable()[size_t(c.colour)][size_t(c.alpha)], c.expected);

    QImage picture(1, 1, QImage::Format_ARGB32);
    // Green uses 255 - colour, so a second table entry is checked with the same alpha. Blue is
    // fixed at 7, and its product is computed directly.
    picture.fill(qRgba(c.colour, 255 - c.colour, 7, c.alpha));
    const QImage result = SplashFade::premultiplied(picture);
    // The result switches to the premultiplied ARGB32 format, and alpha stays as given.
    EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb pixel = storedPixel(result, 0);
    EXPECT_EQ(qRed(pixel), c.expected);
    EXPECT_EQ(qGreen(pixel),
              SplashFade::premultiplyTable()[size_t(255 - c.colour)][size_t(c.alpha)]);
    EXPECT_EQ(qBlue(pixel), 7 * c.alpha / 255);
    EXPECT_EQ(qAlpha(pixel), c.alpha);
}

// Includes products whose fraction is one half or more, where rounding would give one more.
INSTANTIATE_TEST_SUITE_P(SplashFade, PremultiplyCases,
                         testing::Values(ProductCase{255, 255, 255}, ProductCase{255, 0, 0},
                                         ProductCase{0, 255, 0}, ProductCase{1, 128, 0},
                                         ProductCase{100, 130, 50}, ProductCase{128, 128, 64},
                                         ProductCase{254, 254, 253}, ProductCase{255, 1, 1},
                                         ProductCase{200, 191, 149}),
                         [](const testing::TestParamInfo<ProductCase>& info) {
                             return "Colour" + std::to_string(info.param.colour) + "Alpha" +
                                    std::to_string(info.param.alpha);
                         });

TEST(SplashFade, PicturesWithoutFourBytesPerPixelAreRefused)
{
    // 24-bit, 8-bit indexed and 16-bit pictures must each throw. Reaching ADD_FAILURE means one of
    // them was accepted.
    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_RGB16}) {
        QImage picture(2, 2, format);
        picture.fill(0);
        try {
            SplashFade::premultiplied(picture);
            ADD_FAILURE() << "format " << format << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Wrong bitmap format - must be 32 bits/pixel");
        }
    }
    // A picture without alpha but four bytes per pixel is opaque and stays as it is.
    QImage opaque(1, 1, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 20, 30));
    // RGB32 has no alpha, so every pixel counts as alpha 255, and c * 255 / 255 leaves each colour
    // as it was.
    EXPECT_EQ(storedPixel(SplashFade::premultiplied(opaque), 0), qRgba(10, 20, 30, 255));
}

TEST(SplashFade, StepShrinksEvery32LevelsAndEndsExactlyOpaque)
{
    // (opacity, step) at the edges of each band.
    const std::pair<int, int> bands[] = {{0, 8},   {31, 8},  {32, 7},  {63, 7},  {64, 6},
                                         {95, 6},  {96, 5},  {128, 4}, {160, 3}, {191, 3},
                                         {192, 2}, {223, 2}, {224, 1}, {254, 1}};
    // The step is 8 - opacity / 32 in integer division. For example, opacity 100 gives 8 - 3 = 5,
    // so 100 becomes 105.
    for (const auto& [opacity, step] : bands)
        EXPECT_EQ(SplashFade::nextOpacity(opacity) - opacity, step) << "from " << opacity;

    // The fade lists every opacity after 0 that nextOpacity reaches: 8, 16, 24, 32, 39 and so on,
    // ending at 255, for 85 values in all.
    const std::vector<int> fade = SplashFade::fadeOpacities();
    ASSERT_EQ(fade.size(), 85u);
    EXPECT_EQ(fade.front(), 8);
    EXPECT_EQ(fade.back(), 255);
    int previous = 0;
    for (const int opacity : fade) {
        // previous starts at 0, so the first value must be 8, and every later step follows the
        // same band rule.
        EXPECT_EQ(opacity - previous, 8 - previous / 32) << "after " << previous;
        previous = opacity;
    }
    // At 255, nextOpacity stays put instead of stepping past full opacity.
    EXPECT_EQ(SplashFade::nextOpacity(255), 255);
}
