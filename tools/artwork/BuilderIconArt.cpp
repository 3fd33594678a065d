/*
 * Makes the builder's icon by painting a pencil over the program icon at each size, and saves one
 * PNG per entry of kBuilderIconSizes, stopping at the first folder or file that cannot be made or
 * written. The pencil is drawn on a 32-unit grid that builderIcon scales to the icon's size.
 */
#include "BuilderIconArt.h"

#include "ArtPainting.h"
#include "ArtPalette.h"
#include "ProgramIconArt.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace kivo::art {

namespace {

// A pencil on the 32 grid, pointing down to the left, its tip over the window's button.
void drawPencilOn32Grid(QPainter& p, bool small)
{
    p.save();
    // Rotating by 45 degrees turns the pencil's downward axis toward the lower left, so the lead
    // at y = 8 points down-left from the centre at (24.5, 23.5).
    p.translate(24.5, 23.5);
    p.rotate(45);
    // Below 32 pixels the body is wider and the outline thicker, so the pencil still reads at 16
    // and 24.
    const qreal w = small ? 5.0 : 4.2;
    const QColor outline(0x1e, 0x2a, 0x4a);
    p.setPen(QPen(outline, small ? 0.9 : 0.7));
    // Body, from the eraser end (top) to the wood.
    p.setBrush(QColor(0xfb, 0xbf, 0x24));
    p.drawRect(QRectF(-w / 2, -9, w, 12));
    p.setBrush(QColor(0xf4, 0x72, 0xb6));
    p.drawRect(QRectF(-w / 2, -11.5, w, 2.5));
    QPainterPath wood;
    wood.moveTo(-w / 2, 3);
    wood.lineTo(w / 2, 3);
    wood.lineTo(0, 8);
    wood.closeSubpath();
    p.setBrush(QColor(0xfd, 0xe6, 0xc4));
    p.drawPath(wood);
    QPainterPath lead;
    lead.moveTo(-w / 6, 6.1);
    lead.lineTo(w / 6, 6.1);
    lead.lineTo(0, 8);
    lead.closeSubpath();
    p.setBrush(outline);
    p.drawPath(lead);
    p.restore();
}

} // namespace

QImage builderIcon(int size)
{
    QImage image = programIcon(size);
    QPainter p(&image);
    prepare(p);
    // For size 256 the factor is 8, which puts the pencil's centre at (196, 188).
    p.scale(size / 32.0, size / 32.0);
    drawPencilOn32Grid(p, size < 32);
    return image;
}

bool writeBuilderIcons(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int size : kBuilderIconSizes) {
        const QString path = QDir(folder).filePath(QStringLiteral("kivo-%1.png").arg(size));
        if (!builderIcon(size).save(path, "png")) {
            std::fprintf(stderr, "kivo_artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace kivo::art
