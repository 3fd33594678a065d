/*
 * A horizontal slider drawn from up to three pictures: a groove stretched over the widget, and a
 * thumb that changes while pressed. A plain groove and a bevel button stand in for missing
 * pictures. thumbWidth and thumbRect map the value to a thumb position, and mouse presses and
 * drags map positions back to values through moveThumbTo.
 */
#include "itemwidgets/ItemWidgetTrackBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace kivo {

namespace {

// The thumb of a track bar without a thumb picture, as wide as the one the builder ships.
constexpr int kPlainThumbWidth = 11;

} // namespace

ItemTrackBar::ItemTrackBar(QWidget* parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setRange(0, 100);
    setFocusPolicy(Qt::StrongFocus);
}

void ItemTrackBar::setPictures(const QPixmap& groove, const QPixmap& thumb,
                               const QPixmap& pressedThumb)
{
    m_groove = groove;
    m_thumb = thumb;
    m_pressedThumb = pressedThumb;
    update();
}

int ItemTrackBar::thumbWidth() const
{
    // Either thumb picture can decide the width, so one picture alone still sizes the thumb.
    const QPixmap& thumb = m_thumb.isNull() ? m_pressedThumb : m_thumb;
    // Example: a 20x40 picture on a bar 30 high gives a thumb 15 wide, clamped between 1 and the
    // bar's width.
    if (thumb.isNull() || thumb.height() <= 0)
        return std::min(kPlainThumbWidth, width());
    // The thumb keeps its proportions at the item's height.
    return std::clamp(thumb.width() * height() / thumb.height(), 1, std::max(width(), 1));
}

QRect ItemTrackBar::thumbRect() const
{
    const int thumb = thumbWidth();
    const int span = std::max(width() - thumb, 0);
    const int range = std::max(maximum() - minimum(), 1);
    // Example: width 111, thumb 11, range 0 to 100 and value 50 give span 100 and x 50.
    const int x = span * (value() - minimum()) / range;
    return {x, 0, thumb, height()};
}

void ItemTrackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_groove.isNull()) {
        painter.drawPixmap(rect(), m_groove);
    } else {
        const int grooveHeight = std::min(4, height());
        const QRect groove(0, (height() - grooveHeight) / 2, width(), grooveHeight);
        painter.fillRect(groove, palette().color(QPalette::Mid));
    }
    const QRect thumb = thumbRect();
    // The pressed picture is used only while dragging, and each thumb picture stands in when the
    // other is missing.
    QPixmap picture = isSliderDown() && !m_pressedThumb.isNull() ? m_pressedThumb : m_thumb;
    if (picture.isNull())
        picture = m_pressedThumb;
    if (!picture.isNull()) {
        painter.drawPixmap(thumb, picture);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = thumb;
    option.state |= isSliderDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

void ItemTrackBar::moveThumbTo(int x)
{
    const int thumb = thumbWidth();
    // Span is at least 1, so the division below never divides by zero when the thumb fills the
    // bar.
    const int span = std::max(width() - thumb, 1);
    // The thumb's centre follows the pointer: with width 111 and thumb 11, x 55 gives offset 50,
    // which is value 50 of 0 to 100.
    const int offset = std::clamp(x - thumb / 2, 0, span);
    setValue(minimum() + (maximum() - minimum()) * offset / span);
}

void ItemTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractSlider::mousePressEvent(event);
        return;
    }
    // A press anywhere jumps the thumb there and marks the slider down, so that later moves drag
    // it.
    setSliderDown(true);
    moveThumbTo(event->position().toPoint().x());
    update();
}

void ItemTrackBar::mouseMoveEvent(QMouseEvent* event)
{
    if (isSliderDown())
        moveThumbTo(event->position().toPoint().x());
}

void ItemTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release ends a drag; other buttons leave the pressed state as it is.
    if (event->button() == Qt::LeftButton && isSliderDown()) {
        setSliderDown(false);
        update();
    }
}

} // namespace kivo
