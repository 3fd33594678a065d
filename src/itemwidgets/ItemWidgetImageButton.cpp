/*
 * Draws a button from three pictures: the pressed picture while it is down, the hover picture
 * while the mouse is over it, and the off picture otherwise. enterEvent and leaveEvent track the
 * hover state. A missing picture falls back to the off picture, and with no off picture either,
 * the style's plain bevel is drawn.
 */
#include "itemwidgets/ItemWidgetImageButton.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kivo {

ItemImageButton::ItemImageButton(QWidget* parent) : QAbstractButton(parent)
{
    // WA_Hover makes Qt repaint the widget as the mouse enters and leaves it.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void ItemImageButton::setPicture(State state, const QPixmap& picture)
{
    switch (state) {
    case State::MouseOff:
        m_off = picture;
        break;
    case State::MouseOn:
        m_on = picture;
        break;
    case State::MouseDown:
        m_down = picture;
        break;
    }
    // Repaints at once, so a picture loaded later shows without further input.
    update();
}

QPixmap ItemImageButton::picture(State state) const
{
    switch (state) {
    case State::MouseOn:
        return m_on;
    case State::MouseDown:
        return m_down;
    case State::MouseOff:
        break;
    }
    return m_off;
}

ItemImageButton::State ItemImageButton::shownState() const
{
    if (isDown())
        return State::MouseDown;
    if (m_hovered)
        return State::MouseOn;
    return State::MouseOff;
}

void ItemImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPixmap shown = picture(shownState());
    // A state without its own picture shows the off picture.
    if (shown.isNull())
        shown = m_off;
    if (!shown.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), shown);
        return;
    }
    // Drawn only when there is no picture at all: sunken while pressed, raised otherwise.
    QStyleOptionButton option;
    option.initFrom(this);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

void ItemImageButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ItemImageButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kivo
