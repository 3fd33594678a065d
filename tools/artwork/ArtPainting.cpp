/*
 * Shared painting helpers for the artwork generators: a canvas that can be scaled for "@2x"
 * copies, painter and text settings, a three-pass box blur behind soft shadows, and savers. Each
 * saver converts the image to the format its file needs and hands it to one common writer, which
 * reports any failure on stderr. roundedShadow shows the usual path: makeCanvas, paint after
 * prepare, then boxBlur.
 */
#include "ArtPainting.h"

#include <QImageWriter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kivo::art {

QImage makeCanvas(int width, int height, const QColor& fill, int scale)
{
    // With scale 2, a 462 x 40 layout becomes a 924 x 80 image.
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    // QPainter applies the ratio itself, so drawing code never sees the real pixel count.
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

void prepare(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

QFont uiFont(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QPen hairPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

namespace {

// One sliding-window pass over a line of premultiplied pixels; `stride` walks the line.
void blurLine(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch)
{
    // The line is rewritten in place, so the window reads from this copy of the original values.
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<size_t>(i)] = line[i * stride];
    }
    // Neighbours outside the line add nothing, but the sum is still divided by the full window, so
    // edges fade toward transparent: with radius 2, pixel 0 is the sum of pixels 0 to 2 divided by
    // 5.
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int index, int sign) {
        if (index < 0 || index >= count) {
            return;
        }
        const QRgb p = scratch[static_cast<size_t>(index)];
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    // Primes the sum with the window around pixel 0; add skips the negative indexes.
    for (int i = -radius; i <= radius; ++i) {
        add(i, 1);
    }
    for (int i = 0; i < count; ++i) {
        line[i * stride] =
            qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        // Slides the window one step: the pixel leaving on the left is subtracted and the one
        // entering on the right is added.
        add(i - radius, -1);
        add(i + radius + 1, 1);
    }
}

} // namespace

void boxBlur(QImage& image, int radius)
{
    if (radius <= 0) {
        return;
    }
    // Averaging premultiplied values keeps the colour of transparent pixels from bleeding into the
    // edges.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    std::vector<QRgb> scratch;
    // Three passes, each over the rows and then the columns, come close to a Gaussian; a column
    // steps down by the row stride.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            blurLine(pixels + y * stride, width, 1, radius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            blurLine(pixels + x, height, stride, radius, scratch);
        }
    }
}

QImage roundedShadow(QSize size, const QRectF& rect, qreal radius, const QColor& colour,
                     int blurRadius)
{
    QImage shadow = makeCanvas(size.width(), size.height());
    {
        QPainter painter(&shadow);
        prepare(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, radius, radius);
    }
    // Three passes spread the shape up to three blur radii past rect, so rect needs that much room
    // inside size or the soft edge is cut off.
    boxBlur(shadow, blurRadius);
    return shadow;
}

namespace {

bool write(const QImage& image, const QString& path, const char* format, int quality)
{
    QImageWriter writer(path, format);
    // A negative quality leaves the writer's default, which is what the PNG savers pass.
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "kivo_artgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

bool saveOpaquePng(const QImage& image, const QString& path)
{
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setDevicePixelRatio(1);
    return write(plain, path, "png", -1);
}

bool saveAlphaPng(const QImage& image, const QString& path)
{
    // PNG stores straight alpha, hence the unpremultiplied format.
    return write(image.convertToFormat(QImage::Format_ARGB32), path, "png", -1);
}

bool saveJpeg(const QImage& image, const QString& path, int quality)
{
    return write(image.convertToFormat(QImage::Format_RGB32), path, "jpeg", quality);
}

} // namespace kivo::art
