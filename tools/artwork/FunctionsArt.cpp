#include "FunctionsArt.h"

#include "ArtPainting.h"
#include "ArtPalette.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainterPath>

namespace kivo::art {

QImage categoryHeaderPicture(bool open, int scale)
{
    const int w = kCategoryHeaderWidth;
    const int h = kCategoryHeaderHeight;
    QImage image = makeCanvas(w, h, Qt::transparent, scale);
    QPainter painter(&image);
    prepare(painter);

    // A card with rounded corners; the open one is tinted in the accent colour so that the
    // category being looked at stands out from the closed ones below it.
    const QRectF card(0.5, 0.5, w - 1.0, h - 1.0);
    QPainterPath outline;
    outline.addRoundedRect(card, 5, 5);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0.0, open ? kAccentTint : kPaper);
    fill.setColorAt(1.0, open ? kAccentSoft.lighter(108) : kLineSoft);
    painter.fillPath(outline, fill);
    painter.setPen(hairPen(open ? kAccentSoft.darker(112) : kLine));
    painter.drawPath(outline);

    // The accent bar on the left edge, inside the rounded corner.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(3, 8, 4, h - 16), 2, 2);
    painter.fillPath(bar, open ? kAccent : kMuted.lighter(125));

    // The chevron on the right: down when open, right when closed.
    const qreal cx = w - 22.0;
    const qreal cy = h / 2.0;
    QPen chevron(open ? kAccentDark : kInkSoft, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(chevron);
    QPainterPath arrow;
    if (open) {
        arrow.moveTo(cx - 6, cy - 3);
        arrow.lineTo(cx, cy + 3);
        arrow.lineTo(cx + 6, cy - 3);
    } else {
        arrow.moveTo(cx - 3, cy - 6);
        arrow.lineTo(cx + 3, cy);
        arrow.lineTo(cx - 3, cy + 6);
    }
    painter.drawPath(arrow);
    painter.end();
    return image;
}

bool writeFunctionsPictures(const QString& dataDir)
{
    const QDir dir(dataDir);
    for (const bool open : {true, false}) {
        const QString base =
            open ? QStringLiteral("fnheader-open") : QStringLiteral("fnheader-closed");
        if (!saveAlphaPng(categoryHeaderPicture(open, 1),
                          dir.filePath(base + QStringLiteral(".png"))) ||
            !saveAlphaPng(categoryHeaderPicture(open, 2),
                          dir.filePath(base + QStringLiteral("@2x.png"))))
            return false;
    }
    return true;
}

} // namespace kivo::art
