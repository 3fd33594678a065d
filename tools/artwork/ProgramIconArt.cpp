#include "ProgramIconArt.h"

#include "ArtPainting.h"
#include "ArtPalette.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QSaveFile>

#include <cstdio>

namespace kivo::art {

namespace {

QLinearGradient tileGradient(qreal size)
{
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0x6c, 0x99, 0xf6));
    fill.setColorAt(1, QColor(0x25, 0x47, 0xa6));
    return fill;
}

// The icon shows a program window with a text line and an orange button on it: the thing a
// user makes with the builder.
void drawGlyphOn32Grid(QPainter& p, bool detailed)
{
    // Whole units on the 32 grid, so the 32 px image (and every even unit at 48 px) lands on
    // pixel edges instead of smearing across two pixels.
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(6, 7, 20, 18), 2.5, 2.5);
    p.setBrush(QColor(0xdb, 0xe6, 0xfc));
    p.drawRoundedRect(QRectF(8, 12, 16, 11), 1, 1);
    p.setBrush(kAccent);
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(9.5 + i * 2, 9.5), 0.8, 0.8);
    }
    p.setBrush(kAccentLight);
    p.drawRoundedRect(QRectF(10, 14, 10, 2), 1, 1);
    if (detailed) {
        p.setBrush(QColor(0xa9, 0xc0, 0xf3));
        p.drawRoundedRect(QRectF(10, 17, 6, 1.4), 0.7, 0.7);
    }
    p.setBrush(kOrange);
    p.drawRoundedRect(QRectF(detailed ? 16 : 10, 19, 6, 3), 1, 1);
}

} // namespace

void drawProgramIcon(QPainter& p, int size)
{
    p.save();
    prepare(p);
    if (size <= 16) {
        p.scale(size / 16.0, size / 16.0);
        p.setPen(Qt::NoPen);
        p.setBrush(tileGradient(16));
        p.drawRoundedRect(QRectF(0, 0, 16, 16), 3.5, 3.5);
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 1, 1);
        p.setBrush(QColor(0xdb, 0xe6, 0xfc));
        p.drawRect(QRectF(4, 5, 8, 7));
        p.setBrush(kOrange);
        p.drawRect(QRectF(5, 9, 4, 2));
        p.restore();
        return;
    }
    const qreal scale = size / 32.0;
    const bool large = size >= 128;
    if (large) {
        // A soft drop shadow only where it can be seen.
        const QImage shadow =
            roundedShadow(QSize(size, size), QRectF(2 * scale, 2.6 * scale, 28 * scale, 28 * scale),
                          6 * scale, QColor(10, 20, 50, 90), size / 48);
        p.drawImage(0, 0, shadow);
    }
    p.scale(scale, scale);
    const QRectF tile = large ? QRectF(2, 1.5, 28, 28) : QRectF(1, 1, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(tileGradient(32));
    p.drawRoundedRect(tile, 6.5, 6.5);
    if (large) {
        // A faint sheen on the upper half keeps the big icon from looking flat on dark
        // desktops.
        QLinearGradient sheen(0, tile.top(), 0, tile.center().y());
        sheen.setColorAt(0, QColor(255, 255, 255, 40));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(sheen);
        p.drawRoundedRect(tile, 6.5, 6.5);
        p.translate(0, -0.5);
    }
    drawGlyphOn32Grid(p, size >= 48);
    p.restore();
}

QImage programIcon(int size)
{
    QImage image = makeCanvas(size, size);
    QPainter p(&image);
    drawProgramIcon(p, size);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

namespace {

void putU16(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

void putU32(QByteArray& out, quint32 value)
{
    putU16(out, static_cast<quint16>(value & 0xffff));
    putU16(out, static_cast<quint16>(value >> 16));
}

} // namespace

QByteArray icoFile(const QList<QImage>& images)
{
    QList<QByteArray> payloads;
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "png");
        payloads.append(png);
    }
    constexpr int kHeaderSize = 6;
    constexpr int kEntrySize = 16;
    QByteArray out;
    putU16(out, 0); // reserved
    putU16(out, 1); // icon, not cursor
    putU16(out, static_cast<quint16>(images.size()));
    quint32 offset = kHeaderSize + kEntrySize * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A stored 0 stands for 256 pixels.
        out.append(static_cast<char>(images[i].width() & 0xff));
        out.append(static_cast<char>(images[i].height() & 0xff));
        out.append('\0'); // no palette
        out.append('\0'); // reserved
        putU16(out, 1);   // planes
        putU16(out, 32);  // bits per pixel
        putU32(out, static_cast<quint32>(payloads[i].size()));
        putU32(out, offset);
        offset += static_cast<quint32>(payloads[i].size());
    }
    for (const QByteArray& payload : payloads) {
        out.append(payload);
    }
    return out;
}

bool writeProgramIcon(const QString& path)
{
    QList<QImage> images;
    for (int size : kIconSizes) {
        images.append(programIcon(size));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(icoFile(images)) < 0 || !file.commit()) {
        std::fprintf(stderr, "kivo_artgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace kivo::art
