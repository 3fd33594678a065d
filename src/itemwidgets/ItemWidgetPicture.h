#pragma once

#include <QPixmap>
#include <QWidget>

namespace kivo {

// An Image: its picture stretched over the whole item. Without a picture it shows nothing,
// so whatever lies behind it stays visible.
class ItemPicture : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPicture(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace kivo
