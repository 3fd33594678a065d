/*
 * Checks the pure image steps of SplashPicture. targetSize fits a picture inside a 217-pixel
 * square while keeping its shape and never enlarging it. resample scales with fixed-point
 * interpolation whose exact outputs are pinned here. preview loads a file, centres it on a box of
 * a given colour, and reports why a file was refused. The helpers build images whose red channel
 * is given per pixel while green and blue stay fixed, and read the red channel back as a grid of
 * rows.
 */
#include "settings/SplashPicture.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace kivo;

namespace {

// One targetSize row: its name, the picture size fed in and the size expected back.
struct SizeCase
{
    const char* name;
    QSize picture;
    QSize expected;
};

// Lets GoogleTest print a failing row by its name.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Empty fixture that gives the TEST_P body access to GetParam.
class TargetSizeCases : public testing::TestWithParam<SizeCase>
{};

// A picture whose red channel is given per pixel, green and blue fixed, so that each channel's
// arithmetic is checked on its own.
QImage pictureOf(const std::vector<std::vector<int>>& red)
{
    // The width is taken from the first row, so the grid must be non-empty and every row the same
    // length. Format_RGB888 stores 8-bit channels with no alpha, so the colours are read back
    // exactly.
    QImage image(int(red[0].size()), int(red.size()), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(red[size_t(y)][size_t(x)], 200, 7));
    return image;
}

// Reads the red channel row by row, top to bottom, into the same shape that pictureOf takes.
std::vector<std::vector<int>> redOf(const QImage& image)
{
    std::vector<std::vector<int>> red(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red[size_t(y)].push_back(image.pixelColor(x, y).red());
    return red;
}

} // namespace

TEST_P(TargetSizeCases, FitsTheBox)
{
    EXPECT_EQ(SplashPicture::targetSize(GetParam().picture), GetParam().expected);
}

// The expected sizes come from truncated scaling. For 640 x 480 the width becomes 217 and the
// height 480 * 217 / 640 = 162.75, stored as 162. For 100 x 300, 100 * 217 / 300 = 72.3 gives 72.
// For 218 x 10, 10 * 217 / 218 = 9.95 gives 9. For 20000 x 50, 0.54 of a row is kept at 1 rather
// than 0. A picture within the box keeps its size.
INSTANTIATE_TEST_SUITE_P(
    SplashPreview, TargetSizeCases,
    testing::Values(SizeCase{"Landscape640x480", {640, 480}, {217, 162}},
                    SizeCase{"Portrait100x300", {100, 300}, {72, 217}},
                    SizeCase{"Small200x150Unchanged", {200, 150}, {200, 150}},
                    SizeCase{"ExactlyTheBox", {217, 217}, {217, 217}},
                    SizeCase{"SquareLargerGoesByHeight", {300, 300}, {217, 217}},
                    SizeCase{"OneSideTooLong", {218, 10}, {217, 9}},
                    SizeCase{"VeryWideStripKeepsOneRow", {20000, 50}, {217, 1}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(SplashResample, TwoByTwoToThreeByThreeGivesTheFixedPointValues)
{
    // The expected grids match stepping through the source by its width divided by the target
    // width and rounding blends down. Along the top row from 0 to 255, a third gives 85 and two
    // thirds give 169 rather than 170. Down the left column from 0 to 100, the values are 33 and
    // 66.
    const QImage result = SplashPicture::resample(pictureOf({{0, 255}, {100, 50}}), {3, 3});
    ASSERT_EQ(result.size(), QSize(3, 3));
    EXPECT_EQ(redOf(result),
              (std::vector<std::vector<int>>{{0, 85, 169}, {33, 84, 135}, {66, 83, 101}}));
    // A channel that is the same everywhere stays exactly that value, with no rounding drift.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(result.pixelColor(x, y).green(), 200);
            EXPECT_EQ(result.pixelColor(x, y).blue(), 7);
        }
}

TEST(SplashResample, TwoByTwoToFourByFour)
{
    const QImage result = SplashPicture::resample(pictureOf({{0, 255}, {100, 50}}), {4, 4});
    // Here the step is a half source pixel. 255 * 1/4, 2/4 and 3/4 give 63.75, 127.5 and 191.25,
    // stored as 63, 127 and 191.
    EXPECT_EQ(redOf(result),
              (std::vector<std::vector<int>>{
                  {0, 63, 127, 191}, {25, 69, 114, 159}, {50, 75, 101, 126}, {75, 81, 88, 94}}));
}

TEST(SplashResample, PictureOfTheTargetSizeIsCopiedAsItIs)
{
    const QImage picture = pictureOf({{0, 255}, {100, 50}});
    // A picture already at the target size must come back equal, pixel for pixel.
    EXPECT_EQ(SplashPicture::resample(picture, {2, 2}), picture);
}

// With one solid colour, the first and last pixels show that the whole 217 x 162 target is written
// up to its far edge.
TEST(SplashResample, ShrinkingKeepsTheCornersAndFillsTheTarget)
{
    QImage large(640, 480, QImage::Format_RGB32);
    large.fill(QColor(10, 20, 30));
    const QImage result = SplashPicture::resample(large, SplashPicture::targetSize(large.size()));
    ASSERT_EQ(result.size(), QSize(217, 162));
    EXPECT_EQ(result.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(result.pixelColor(216, 161), QColor(10, 20, 30));
}

// A tall 100 x 300 picture becomes 72 x 217. It is centred on a 217-pixel white box, so the
// columns outside it stay white.
TEST(SplashPreviewBox, PictureIsCentredInTheBox)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(100, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = folder.filePath(QStringLiteral("tall.png"));
    ASSERT_TRUE(picture.save(file));

    // The colour passed in fills the box wherever the picture does not cover it.
    const QImage box = SplashPicture::preview(file, Qt::white);
    ASSERT_EQ(box.size(), QSize(217, 217));
    // 72 pixels wide from 108 - 36 = 72 on.
    EXPECT_EQ(SplashPicture::previewOffset({72, 217}), QPoint(72, 0));
    EXPECT_EQ(box.pixelColor(71, 100), QColor(Qt::white));
    // Columns 72 through 143 are red: the offset plus the 72-pixel width, less one.
    EXPECT_EQ(box.pixelColor(72, 100), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(143, 100), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(144, 100), QColor(Qt::white));
}

// Three ways to fail, each giving a null image and a reason in the out-parameter: bytes that are
// no picture, a path that does not exist, and a picture too large in one direction.
TEST(SplashPreviewBox, BadFilesGiveNoPictureAndSayWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture");
    }
    QString why;
    EXPECT_TRUE(SplashPicture::preview(text, Qt::white, &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("could not be read"))) << why.toStdString();

    why.clear();
    EXPECT_TRUE(SplashPicture::preview(folder.filePath(QStringLiteral("gone.png")), Qt::white, &why)
                    .isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be found")));

    // 20 000 pixels wide: refused from its header, before any decoding.
    QImage wide(20000, 2, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString wideFile = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(wideFile));
    why.clear();
    EXPECT_TRUE(SplashPicture::preview(wideFile, Qt::white, &why).isNull());
    // The reason quotes the picture's own width and height, so the user sees what was refused.
    EXPECT_TRUE(why.contains(QStringLiteral("20000 x 2"))) << why.toStdString();
}
