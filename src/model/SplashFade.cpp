/*
 * Builds, at compile time, a 256 by 256 table of truncated products c * a / 255 and uses it to
 * premultiply each pixel of the splash picture. Separately, nextOpacity and fadeOpacities work out
 * the opacities the fade steps through. Nothing is shared between calls except the constant table.
 */
#include "model/SplashFade.h"

#include <stdexcept>

namespace kivo {

namespace {

constexpr SplashFade::PremultiplyTable makeTable()
{
    SplashFade::PremultiplyTable table{};
    for (int c = 0; c < 256; ++c) {
        for (int a = 0; a < 256; ++a)
            table[size_t(c)][size_t(a)] = static_cast<std::uint8_t>(c * a / 255);
    }
    return table;
}

constexpr SplashFade::PremultiplyTable kTable = makeTable();

} // namespace

const SplashFade::PremultiplyTable& SplashFade::premultiplyTable()
{
    return kTable;
}

QImage SplashFade::premultiplied(const QImage& picture)
{
    if (picture.depth() != 32)
        throw std::runtime_error("Wrong bitmap format - must be 32 bits/pixel");
    // Qt's own premultiplication rounds; the splash keeps the truncating table so that its
    // edges blend the way they always have.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const size_t alpha = size_t(qAlpha(pixel));
            line[x] =
                qRgba(kTable[size_t(qRed(pixel))][alpha], kTable[size_t(qGreen(pixel))][alpha],
                      kTable[size_t(qBlue(pixel))][alpha], int(alpha));
        }
    }
    // The channels are already multiplied, so the format is only relabelled; converting it would
    // make Qt multiply a second time.
    result.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

int SplashFade::nextOpacity(int opacity)
{
    if (opacity >= kOpaque)
        return kOpaque;
    // From 0 the steps are 0 + 255 / 32 + 1 = 8, then 8 + 247 / 32 + 1 = 16. From 224 on the step
    // is 1, so it lands on 255 and never passes it.
    return opacity + (kOpaque - opacity) / 32 + 1;
}

std::vector<int> SplashFade::fadeOpacities()
{
    std::vector<int> steps;
    for (int opacity = 0; opacity < kOpaque;) {
        opacity = nextOpacity(opacity);
        steps.push_back(opacity);
    }
    return steps;
}

} // namespace kivo
