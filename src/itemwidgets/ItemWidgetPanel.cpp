/*
 * Paints a Panel and a Group Box in their own background colour. The panel fills with its colour,
 * draws a one-pixel bevel unless the border is none, and centres its caption in the contents rect,
 * which setBorder shrinks by the bevel's width.
 */
#include "itemwidgets/ItemWidgetPanel.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace kivo {

ItemPanel::ItemPanel(QWidget* parent)
    : QWidget(parent), m_background(palette().color(QPalette::Window))
{
    setBorder(kPanelBorderRaised);
}

void ItemPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void ItemPanel::setBorder(int border)
{
    // Any code other than none or lowered is stored as raised; for example 7 becomes 1.
    m_border =
        border == kPanelBorderNone || border == kPanelBorderLowered ? border : kPanelBorderRaised;
    // The bevel is not room for docked items.
    const int margin = m_border == kPanelBorderNone ? 0 : 1;
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void ItemPanel::setBackground(const QColor& color)
{
    m_background = color;
    update();
}

void ItemPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (m_border != kPanelBorderNone) {
        qDrawShadePanel(&painter, rect(), palette(), m_border == kPanelBorderLowered, 1);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // TextShowMnemonic hides an ampersand and underlines the letter after it.
        painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextShowMnemonic, m_caption);
    }
}

ItemGroupBox::ItemGroupBox(QWidget* parent)
    : QGroupBox(parent), m_background(palette().color(QPalette::Window))
{}

void ItemGroupBox::setBackground(const QColor& color)
{
    m_background = color;
    update();
}

void ItemGroupBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
    }
    QGroupBox::paintEvent(event);
}

} // namespace kivo
