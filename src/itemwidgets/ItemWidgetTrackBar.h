#pragma once

#include <QAbstractSlider>
#include <QPixmap>

namespace kivo {

// A Track Bar: a position from 0 to 100 shown with the item's pictures. The mouse-off picture
// is the groove, stretched over the item; the mouse-on picture is the thumb, and the
// mouse-down picture the thumb while it is dragged. Missing pictures are drawn plainly.
class ItemTrackBar : public QAbstractSlider
{
    Q_OBJECT

public:
    explicit ItemTrackBar(QWidget* parent = nullptr);

    void setPictures(const QPixmap& groove, const QPixmap& thumb, const QPixmap& pressedThumb);
    QPixmap groovePicture() const { return m_groove; }
    QPixmap thumbPicture() const { return m_thumb; }
    QPixmap pressedThumbPicture() const { return m_pressedThumb; }

    // Where the thumb is drawn now.
    QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int thumbWidth() const;
    void moveThumbTo(int x);

    QPixmap m_groove;
    QPixmap m_thumb;
    QPixmap m_pressedThumb;
};

} // namespace kivo
