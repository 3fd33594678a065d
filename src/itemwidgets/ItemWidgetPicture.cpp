/*
 * Draws one picture, smoothly stretched over the whole widget without keeping its proportions, and
 * paints nothing while the picture is null.
 */
#include "itemwidgets/ItemWidgetPicture.h"

#include <QPainter>

namespace kivo {

ItemPicture::ItemPicture(QWidget* parent) : QWidget(parent) {}

void ItemPicture::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ItemPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace kivo
