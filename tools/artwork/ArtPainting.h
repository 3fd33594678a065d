#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

// Small drawing helpers shared by the generators.
namespace kivo::art {

// A premultiplied image filled with one colour (transparent by default). With a `scale` above
// 1 the image holds `scale` times the pixels in each direction but keeps `width` x `height` as
// its painting coordinates, so the same drawing code yields a sharper copy of one layout.
QImage makeCanvas(int width, int height, const QColor& fill = Qt::transparent, int scale = 1);

// Turns on every quality hint; all our pictures are antialiased.
void prepare(QPainter& painter);

// The interface font at an exact pixel size, independent of the screen's resolution.
QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);

QPen hairPen(const QColor& colour, qreal width = 1.0);

// Blurs an image in place with three box passes (close to a Gaussian); used for soft shadows.
void boxBlur(QImage& image, int radius);

// A soft shadow of a rounded rectangle, ready to be drawn under it.
QImage roundedShadow(QSize size, const QRectF& rect, qreal radius, const QColor& colour,
                     int blurRadius);

// The toolbox loads its pictures without transparency, so they are written as plain RGB. The
// files carry no pixel ratio; readers tell a sharper copy by its "@2x" name.
bool saveOpaquePng(const QImage& image, const QString& path);
bool saveAlphaPng(const QImage& image, const QString& path);
bool saveJpeg(const QImage& image, const QString& path, int quality);

} // namespace kivo::art
