/*
 * Draws the toolbar icons of the arrange commands as flat boxes and guide lines on a 20-unit grid.
 * arrangeIcon renders each one at 1x and 2x so QIcon can pick the sharper one on high-density
 * screens.
 */
#include "designer/ui/ArrangeIcons.h"

#include <QPainter>
#include <QPixmap>

namespace kivo {

namespace {

constexpr int kSize = 20;
const QColor kBoxColour(0x5b, 0x6b, 0x82);
const QColor kLineColour(0x35, 0x66, 0xd6);

QPixmap drawn(ArrangeCommand command, qreal ratio)
{
    // The pixel size scales with the ratio while the device pixel ratio keeps the drawing
    // coordinates in the 20-unit space. At 2.0 the pixmap is 40 by 40 but is painted as 20 by 20.
    QPixmap pixmap(QSize(kSize, kSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The background is filled transparent before painting so only boxes and lines show.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Antialiasing is off, so the integer boxes land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto box = [&](int x, int y, int w, int h) {
        painter.fillRect(QRect(x, y, w, h), kBoxColour);
    };
    const auto line = [&](int x1, int y1, int x2, int y2) {
        painter.setPen(QPen(kLineColour, 1.5));
        painter.drawLine(x1, y1, x2, y2);
    };
    switch (command) {
    case ArrangeCommand::AlignLefts:
        // For alignment the guide line lies just outside the boxes on the shared edge, at x 3 with
        // boxes starting at 4.
        line(3, 2, 3, 18);
        box(4, 4, 12, 4);
        box(4, 11, 7, 4);
        break;
    case ArrangeCommand::AlignRights:
        line(17, 2, 17, 18);
        box(4, 4, 13, 4);
        box(10, 11, 7, 4);
        break;
    case ArrangeCommand::AlignTops:
        line(2, 3, 18, 3);
        box(4, 4, 4, 12);
        box(11, 4, 4, 7);
        break;
    case ArrangeCommand::AlignBottoms:
        line(2, 17, 18, 17);
        box(4, 4, 4, 13);
        box(11, 10, 4, 7);
        break;
    case ArrangeCommand::CentreHorizontally:
        // For centring the line is drawn after the boxes, so it crosses over them.
        box(3, 4, 14, 4);
        box(6, 11, 8, 4);
        line(10, 2, 10, 18);
        break;
    case ArrangeCommand::CentreVertically:
        box(4, 3, 4, 14);
        box(11, 6, 4, 8);
        line(2, 10, 18, 10);
        break;
    case ArrangeCommand::DistributeHorizontally:
        // Three equal boxes with equal 2-unit gaps show the distribution; no line is drawn.
        box(2, 6, 4, 8);
        box(8, 6, 4, 8);
        box(14, 6, 4, 8);
        break;
    case ArrangeCommand::DistributeVertically:
        box(6, 2, 8, 4);
        box(6, 8, 8, 4);
        box(6, 14, 8, 4);
        break;
    case ArrangeCommand::SameWidth:
        box(4, 4, 12, 4);
        box(4, 12, 12, 4);
        line(2, 10, 18, 10);
        break;
    case ArrangeCommand::SameHeight:
        box(4, 4, 4, 12);
        box(12, 4, 4, 12);
        line(10, 2, 10, 18);
        break;
    }
    return pixmap;
}

} // namespace

QIcon arrangeIcon(ArrangeCommand command)
{
    QIcon icon;
    // Both ratios are added to the one icon; Qt picks between them by the screen's pixel ratio.
    icon.addPixmap(drawn(command, 1.0));
    icon.addPixmap(drawn(command, 2.0));
    return icon;
}

} // namespace kivo
