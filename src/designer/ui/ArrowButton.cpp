/*
 * Draws a 15 by 21 pixel stepper with an up and a down triangle split by a divider, and turns a
 * left click into stepped(+1) or stepped(-1). The divider at y 10.5 sits just under kUpperPart, so
 * the part drawn as the upper one is the part that steps up.
 */
#include "designer/ui/ArrowButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

ArrowButton::ArrowButton(QWidget* parent) : QWidget(parent)
{
    setFixedSize(15, 21);
    setCursor(Qt::PointingHandCursor);
}

void ArrowButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The position is fractional: a click at y 10.0 gives +1, and one at y 10.5 gives -1.
    Q_EMIT stepped(event->position().y() <= kUpperPart ? 1 : -1);
}

void ArrowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xc9, 0xd1, 0xdc));
    painter.setBrush(QColor(0xf3, 0xf4, 0xf7));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.drawLine(QPointF(2, 10.5), QPointF(width() - 2, 10.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x29, 0x37));
    const qreal mid = width() / 2.0;
    QPainterPath up;
    up.moveTo(mid - 3.5, 7);
    up.lineTo(mid + 3.5, 7);
    up.lineTo(mid, 3.5);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(mid - 3.5, 14);
    down.lineTo(mid + 3.5, 14);
    down.lineTo(mid, 17.5);
    down.closeSubpath();
    painter.drawPath(up);
    painter.drawPath(down);
}

} // namespace kivo
