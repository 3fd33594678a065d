#include "designer/ui/SideButtonIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kivo {

namespace {

// Drawn in a 28 by 28 box at three times the size, so that the picture is crisp on screens
// with up to three device pixels per pixel.
constexpr int kBox = 28;
constexpr qreal kScale = 3.0;

void drawGlyph(QPainter& painter, const QString& viewName)
{
    if (viewName == QLatin1String("Design")) {
        // A program window with its title bar and one item on it.
        painter.drawRoundedRect(QRectF(4, 5.5, 20, 17), 2.5, 2.5);
        painter.drawLine(QPointF(4, 10), QPointF(24, 10));
        painter.drawRect(QRectF(8, 13.5, 8, 5));
    } else if (viewName == QLatin1String("Projects")) {
        // A folder.
        QPainterPath folder;
        folder.moveTo(4, 21.5);
        folder.lineTo(4, 7.5);
        folder.lineTo(11, 7.5);
        folder.lineTo(13.5, 10);
        folder.lineTo(24, 10);
        folder.lineTo(24, 21.5);
        folder.closeSubpath();
        painter.drawPath(folder);
        painter.drawLine(QPointF(4, 13), QPointF(24, 13));
    } else if (viewName == QLatin1String("Functions")) {
        // A pair of braces around a step: the building blocks the workroom deals in.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(17);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, kBox, kBox), Qt::AlignCenter, QStringLiteral("{ }"));
        painter.setBrush(painter.pen().color());
        painter.drawEllipse(QPointF(14, 14.5), 1.6, 1.6);
    } else if (viewName == QLatin1String("Feedback")) {
        // A speech bubble.
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(4, 5, 20, 14), 3, 3);
        QPainterPath tail;
        tail.moveTo(9, 18);
        tail.lineTo(8.5, 24);
        tail.lineTo(14.5, 18);
        tail.closeSubpath();
        painter.drawPath(bubble.united(tail));
        for (const qreal x : {9.5, 14.0, 18.5})
            painter.drawPoint(QPointF(x, 12));
    } else if (viewName == QLatin1String("Run")) {
        // A play triangle: the program starts.
        QPainterPath play;
        play.moveTo(9, 6.5);
        play.lineTo(22, 14);
        play.lineTo(9, 21.5);
        play.closeSubpath();
        painter.setBrush(painter.pen().color());
        painter.drawPath(play);
    } else if (viewName == QLatin1String("Stop")) {
        painter.setBrush(painter.pen().color());
        painter.drawRoundedRect(QRectF(8, 8, 12, 12), 2, 2);
    } else if (viewName == QLatin1String("Help")) {
        // A question mark in a ring.
        painter.drawEllipse(QPointF(14, 14), 9.5, 9.5);
        QPainterPath mark;
        mark.moveTo(10.8, 11.5);
        mark.cubicTo(10.8, 7.8, 17.2, 7.8, 17.2, 11.5);
        mark.cubicTo(17.2, 14, 14, 13.8, 14, 16.5);
        painter.drawPath(mark);
        painter.setBrush(painter.pen().color());
        painter.drawEllipse(QPointF(14, 19.6), 1.1, 1.1);
    } else if (viewName == QLatin1String("Updates")) {
        // An arrow coming down onto a tray: something new to fetch.
        painter.drawLine(QPointF(14, 4.5), QPointF(14, 17));
        painter.drawLine(QPointF(9, 12), QPointF(14, 17));
        painter.drawLine(QPointF(19, 12), QPointF(14, 17));
        QPainterPath tray;
        tray.moveTo(5, 17);
        tray.lineTo(5, 22.5);
        tray.lineTo(23, 22.5);
        tray.lineTo(23, 17);
        painter.drawPath(tray);
    } else {
        painter.setBrush(painter.pen().color());
        painter.drawEllipse(QPointF(14, 14), 3, 3);
    }
}

QPixmap glyph(const QString& viewName, const QColor& colour)
{
    QPixmap pixmap(QSize(kBox, kBox) * kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    QPen pen(colour, 1.7);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    drawGlyph(painter, viewName);
    painter.end();
    pixmap.setDevicePixelRatio(kScale);
    return pixmap;
}

} // namespace

QIcon sideButtonIcon(const QString& viewName)
{
    QIcon icon;
    const QPixmap quiet = glyph(viewName, QColor(0xaab4c3));
    const QPixmap bright = glyph(viewName, QColor(0xffffff));
    icon.addPixmap(quiet, QIcon::Normal, QIcon::Off);
    icon.addPixmap(bright, QIcon::Normal, QIcon::On);
    icon.addPixmap(bright, QIcon::Active, QIcon::Off);
    icon.addPixmap(bright, QIcon::Active, QIcon::On);
    // Dimmed well below the quiet picture, so that a command that cannot act reads as such.
    icon.addPixmap(glyph(viewName, QColor(0x4f5a6b)), QIcon::Disabled, QIcon::Off);
    return icon;
}

} // namespace kivo
