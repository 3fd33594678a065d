/*
 * Builds the splash screen dialog's preview of a picture file. preview checks that the file exists
 * and is not too large, decodes it, and passes it through targetSize and then resample. It then
 * draws the result centred, at previewOffset, on a square filled with the background colour.
 * resample does bilinear scaling in integer 16.16 fixed point, so its output depends only on the
 * input pixels.
 */
#include "settings/SplashPicture.h"

#include "model/EmbeddedFiles.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {

// One pixel in 16.16 fixed point: the integer part of a position sits above bit 16 and the
// fraction in the low 16 bits.
constexpr qint64 kOne = 65536;

// x / y rounded to the nearest integer, halves away from zero, for non-negative values.
qint64 roundedDivision(qint64 x, qint64 y)
{
    // Adding y before halving rounds halves up: 7 / 2 gives (14 + 2) / 4 = 4. A zero divisor
    // yields 0 rather than dividing.
    return y == 0 ? 0 : (2 * x + y) / (2 * y);
}

} // namespace

// For example, 434 x 300 has its wider side shrunk to 217 and its height to 300 * 217 / 434 = 150.
// A 500 x 500 square goes down the second branch to 217 x 217.
QSize SplashPicture::targetSize(const QSize& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= kPreviewBox && h <= kPreviewBox)
        return picture;
    if (w > h)
        return {kPreviewBox, std::max(1, int(qint64(h) * kPreviewBox / w))};
    return {std::max(1, int(qint64(w) * kPreviewBox / h)), kPreviewBox};
}

QImage SplashPicture::resample(const QImage& picture, const QSize& target)
{
    // In RGB888 every pixel is three bytes, which is why the channel indexing below multiplies by
    // 3.
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    if (source.isNull() || target.isEmpty())
        return {};
    if (source.size() == target)
        return source;
    const int w = source.width();
    const int h = source.height();
    const int W = target.width();
    const int H = target.height();
    // The step between output samples, in source pixels, spreads the W outputs over 0 .. w - 1.
    // For 434 wide into 217 it is round(433 * 65536 / 217) = 130770, just under two pixels.
    const qint64 sx = roundedDivision(qint64(w - 1) * kOne, W);
    const qint64 sy = roundedDivision(qint64(h - 1) * kOne, H);

    QImage result(target, QImage::Format_RGB888);
    for (int r = 0; r < H; ++r) {
        const qint64 y = r * sy;
        // The row is clamped to the last row, and nextRow repeats it at the bottom edge so that
        // the reads stay inside the image.
        const int row = int(std::min<qint64>(y >> 16, h - 1));
        const int nextRow = row + 1 < h ? row + 1 : row;
        const qint64 fy = y & 0xFFFF;
        // a and b split the vertical weight between row and nextRow by the fraction fy.
        const qint64 a = kOne - fy;
        const qint64 b = fy + 1;
        const uchar* line0 = source.constScanLine(row);
        const uchar* line1 = source.constScanLine(nextRow);
        uchar* out = result.scanLine(r);
        for (int c = 0; c < W; ++c) {
            const qint64 x = c * sx;
            const int column = int(std::min<qint64>(x >> 16, w - 1));
            const int nextColumn = column + 1 < w ? column + 1 : column;
            const qint64 fx = x & 0xFFFF;
            // Each vertical weight is split again by the horizontal fraction fx, giving the four
            // corner weights of the bilinear blend.
            const qint64 w10 = roundedDivision(fx * a, kOne);
            const qint64 w11 = roundedDivision(fx * b, kOne);
            const qint64 w00 = a - w10;
            const qint64 w01 = b - w11;
            for (int channel = 0; channel < 3; ++channel) {
                const qint64 p00 = line0[column * 3 + channel];
                const qint64 p10 = line0[nextColumn * 3 + channel];
                const qint64 p01 = line1[column * 3 + channel];
                const qint64 p11 = line1[nextColumn * 3 + channel];
                const qint64 value = (w00 * p00 + w10 * p10 + w01 * p01 + w11 * p11) >> 16;
                // The clamp keeps the blended value within one byte.
                out[c * 3 + channel] = uchar(std::clamp<qint64>(value, 0, 255));
            }
        }
    }
    return result;
}

QPoint SplashPicture::previewOffset(const QSize& resampled)
{
    // The box is 217 wide, so a picture 150 wide starts at 108 - 75 = 33, and one 217 wide starts
    // at 0.
    return {kPreviewBox / 2 - resampled.width() / 2, kPreviewBox / 2 - resampled.height() / 2};
}

QImage SplashPicture::preview(const QString& file, const QColor& background, QString* whyNot)
{
    const auto fail = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return QImage();
    };
    EmbeddedFiles::ensure(file);
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("The picture \"%1\" cannot be found.").arg(file));
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // An invalid size, from a reader that cannot tell the size before decoding, skips this check
    // and decoding goes ahead.
    if (size.isValid() && (size.width() > kLargestSide || size.height() > kLargestSide))
        return fail(QStringLiteral("The picture \"%1\" is %2 x %3 pixels; a splash screen "
                                   "picture can be at most %4 pixels wide and high.")
                        .arg(QFileInfo(file).fileName())
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kLargestSide));
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("The picture \"%1\" could not be read: %2")
                        .arg(QFileInfo(file).fileName(), reader.errorString()));
    const QImage resampled = resample(picture, targetSize(picture.size()));
    QImage box(kPreviewBox, kPreviewBox, QImage::Format_RGB888);
    // The fill shows around a picture narrower or shorter than the box.
    box.fill(background);
    QPainter painter(&box);
    painter.drawImage(previewOffset(resampled.size()), resampled);
    return box;
}

QString SplashPicture::fileFilters()
{
    // Qt file dialog filter syntax: the entries are separated by ";;", and each gives its patterns
    // in parentheses.
    return QStringLiteral("All (*.gif *.png *.jpg *.jpeg *.bmp);;GIF Image (*.gif);;"
                          "Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;"
                          "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
}

} // namespace kivo
