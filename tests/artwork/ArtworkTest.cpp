// The pictures that kivo_artgen draws at build time, checked the way the builder and the
// built programs read them.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPoint>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace kivo {
namespace {

QString outFile(const char* relative)
{
    return QStringLiteral(KIVO_OUT_DIR "/") + QString::fromLatin1(relative);
}

QImage binPicture(int number)
{
    return QImage(QStringLiteral(KIVO_OUT_DIR "/bin/%1.png").arg(number));
}

QImage sharpBinPicture(int number)
{
    QImage image(QStringLiteral(KIVO_OUT_DIR "/bin/%1@2x.png").arg(number));
    // The reader sets a ratio of 2 from the name; compare raw pixels instead.
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Each 1x pixel is the average of the 2 x 2 pixels that cover it in the sharper copy.
QImage halve(const QImage& sharp)
{
    QImage half(sharp.width() / 2, sharp.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb p = sharp.pixel(2 * x + d.x(), 2 * y + d.y());
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
            half.setPixel(x, y, qRgb((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4));
        }
    }
    return half;
}

// Mean absolute difference per colour channel (0 to 255) over `area`, with `b` read
// `offset` pixels away (clamped at the edges) so that a moved picture can be measured too.
double meanDifference(const QImage& a, const QImage& b, const QRect& area, QPoint offset = QPoint())
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(std::clamp(x + offset.x(), 0, b.width() - 1),
                                   std::clamp(y + offset.y(), 0, b.height() - 1));
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

quint32 readLe(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    }
    return value;
}

TEST(Artwork, EveryToolboxPictureExistsAndTheDesignerSizesHold)
{
    for (int n = 0; n <= 96; ++n) {
        EXPECT_FALSE(binPicture(n).isNull()) << "bin/" << n << ".png";
    }
    // Headers swap pictures in place, so open and closed must match; the same for every
    // element's normal and highlight picture, and all elements share one size so that the
    // toolbox column lines up.
    EXPECT_EQ(binPicture(0).size(), binPicture(1).size());
    EXPECT_EQ(binPicture(0).size(), binPicture(85).size());
    EXPECT_EQ(binPicture(85).size(), binPicture(86).size());
    const std::array elements{5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                              21, 22, 23, 24, 25, 26, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                              52, 53, 54, 55, 56, 57, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96};
    const QSize elementSize = binPicture(6).size();
    EXPECT_EQ(elementSize.width(), binPicture(0).width());
    for (int n : elements) {
        EXPECT_EQ(binPicture(n).size(), elementSize) << "bin/" << n << ".png";
    }
    // The element's normal and highlight pictures must differ, or hovering shows nothing.
    EXPECT_NE(binPicture(5), binPicture(6));
    // The scroll thumb is composed from three pieces of one width.
    EXPECT_EQ(binPicture(2).width(), binPicture(3).width());
    EXPECT_EQ(binPicture(4).size(), binPicture(2).size());
    // The window frame: title bar pieces share one height, the side borders one width.
    for (int n : {61, 62, 63, 64, 65, 66}) {
        EXPECT_EQ(binPicture(n).height(), binPicture(62).height()) << "bin/" << n << ".png";
    }
    EXPECT_EQ(binPicture(67).width(), binPicture(68).width());
    EXPECT_EQ(binPicture(69).height(), binPicture(67).width());
    // The top-left 5 x 5 of the background are stretched over the whole window picture.
    const QImage background = binPicture(35);
    ASSERT_GE(background.width(), 5);
    ASSERT_GE(background.height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(background.pixel(x, y), background.pixel(0, 0));
        }
    }
}

TEST(Artwork, EveryToolboxPictureHasASharpCopyOfTwiceItsSize)
{
    for (int n = 0; n <= 96; ++n) {
        const QImage sharp = sharpBinPicture(n);
        ASSERT_FALSE(sharp.isNull()) << "bin/" << n << "@2x.png";
        EXPECT_EQ(sharp.size(), binPicture(n).size() * 2) << "bin/" << n << "@2x.png";
    }
}

// Dense screens show the "@2x" copy in the place of the 1x picture, so it must be the same
// layout: averaged back down it may differ only by antialiasing and font hinting, which
// stays well under one pixel. Measuring over the picture's detail keeps a moved symbol from
// hiding in plain background.
TEST(Artwork, SharpCopiesKeepTheLayoutOfTheirPictures)
{
    struct Detail
    {
        int number;
        QRect area;
    };
    const std::array details{
        Detail{0, QRect(4, 4, 20, 14)},   // open header, chevron
        Detail{1, QRect(4, 4, 20, 14)},   // closed header, chevron
        Detail{5, QRect(7, 3, 20, 20)},   // Button element highlighted, symbol
        Detail{6, QRect(7, 3, 20, 20)},   // Button element, symbol
        Detail{85, QRect(0, 0, 161, 22)}, // switch tab, both tabs and their captions
        Detail{86, QRect(0, 0, 161, 22)},
        Detail{61, QRect(0, 0, 32, 4)},   // title bar corner, accent line
        Detail{65, QRect(10, 5, 20, 20)}, // maximise button, its square
    };
    // Measured: a right layout stays under 3.5, a symbol moved by one pixel gives 8 or more.
    constexpr double kTolerance = 6.0;
    for (const Detail& d : details) {
        const QImage picture = binPicture(d.number).convertToFormat(QImage::Format_RGB32);
        const QImage halved = halve(sharpBinPicture(d.number));
        ASSERT_EQ(halved.size(), picture.size()) << "bin/" << d.number << "@2x.png";
        EXPECT_LE(meanDifference(halved, picture, picture.rect()), kTolerance)
            << "bin/" << d.number << "@2x.png";
        EXPECT_LE(meanDifference(halved, picture, d.area), kTolerance)
            << "bin/" << d.number << "@2x.png";
        // The area must hold enough detail for a one-pixel move to exceed the tolerance.
        const double moved = std::max(meanDifference(picture, picture, d.area, QPoint(1, 0)),
                                      meanDifference(picture, picture, d.area, QPoint(0, 1)));
        EXPECT_GT(moved, kTolerance) << "bin/" << d.number << ".png";
    }
}

TEST(Artwork, DefaultIconIsAMultiSizeIcoFile)
{
    QFile file(outFile("data/dicon.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 6);
    EXPECT_EQ(readLe(bytes, 0, 2), 0u);
    EXPECT_EQ(readLe(bytes, 2, 2), 1u);
    ASSERT_EQ(readLe(bytes, 4, 2), 4u);
    ASSERT_GE(bytes.size(), 6 + 4 * 16);
    const std::array<int, 4> sizes{16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        const qsizetype entry = 6 + i * 16;
        const int declared =
            static_cast<quint8>(bytes[entry]) == 0 ? 256 : static_cast<quint8>(bytes[entry]);
        EXPECT_EQ(declared, sizes[static_cast<size_t>(i)]);
        EXPECT_EQ(static_cast<quint8>(bytes[entry + 1]), static_cast<quint8>(declared & 0xff));
        EXPECT_EQ(readLe(bytes, entry + 4, 2), 1u);  // planes
        EXPECT_EQ(readLe(bytes, entry + 6, 2), 32u); // bits per pixel
        const quint32 size = readLe(bytes, entry + 8, 4);
        const quint32 offset = readLe(bytes, entry + 12, 4);
        ASSERT_LE(static_cast<qsizetype>(offset) + size, bytes.size());
        const QImage image = QImage::fromData(bytes.mid(offset, size));
        ASSERT_FALSE(image.isNull()) << "image " << i;
        EXPECT_EQ(image.size(), QSize(declared, declared));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST(Artwork, SplashHasRealTransparency)
{
    QImageReader reader(outFile("data/splash.png"));
    QImage splash = reader.read();
    ASSERT_FALSE(splash.isNull()) << reader.errorString().toStdString();
    ASSERT_TRUE(splash.hasAlphaChannel());
    splash.convertTo(QImage::Format_ARGB32);
    bool transparent = false;
    bool opaque = false;
    for (int y = 0; y < splash.height(); ++y) {
        for (int x = 0; x < splash.width(); ++x) {
            const int alpha = qAlpha(splash.pixel(x, y));
            transparent = transparent || alpha == 0;
            opaque = opaque || alpha == 255;
        }
    }
    EXPECT_TRUE(transparent);
    EXPECT_TRUE(opaque);
}

TEST(Artwork, DefaultItemPicturesAreJpegsOfTheirSizes)
{
    struct Expected
    {
        const char* name;
        QSize size;
    };
    const std::array expected{Expected{"data/1.jpg", {145, 105}}, Expected{"data/a.jpg", {120, 53}},
                              Expected{"data/b.jpg", {120, 53}},  Expected{"data/c.jpg", {120, 53}},
                              Expected{"data/2.jpg", {11, 17}},   Expected{"data/3.jpg", {264, 17}},
                              Expected{"data/4.jpg", {11, 17}}};
    for (const Expected& e : expected) {
        QImageReader reader(outFile(e.name));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << e.name;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), e.size) << e.name;
    }
}

} // namespace
} // namespace kivo
