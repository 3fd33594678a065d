#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace kivo {

// An Image Button: a picture for each mouse state, stretched over the item. A state without
// its own picture shows the mouse-off picture; without any picture the item looks like a
// plain button so that it can still be seen and pressed.
class ItemImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class State { MouseOff, MouseOn, MouseDown };

    explicit ItemImageButton(QWidget* parent = nullptr);

    void setPicture(State state, const QPixmap& picture);
    QPixmap picture(State state) const;
    // The state whose picture is shown now.
    State shownState() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_off;
    QPixmap m_on;
    QPixmap m_down;
    bool m_hovered = false;
};

} // namespace kivo
