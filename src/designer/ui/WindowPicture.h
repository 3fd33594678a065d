#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>

namespace kivo {

// Border types of TWindow::BorderType.
enum TBorderType : int {
    kBorderNone = 0,
    kBorderToolWindow = 1,
    kBorderToolWindowSizeable = 2,
    kBorderCloseOnly = 3,
    kBorderAllButtons = 4,
};

// The painted picture of the program window being designed: title bar, border and buttons
// composed from the frame pieces beside the builder, with the design surface inside it.
class WindowPicture : public QWidget
{
    Q_OBJECT

public:
    explicit WindowPicture(QWidget* parent = nullptr);

    // Where the surface lies inside a picture of the given size for a border type.
    static QRect surfaceRect(int borderType, const QSize& pictureSize);

    // PaintFrame: the picture takes the window's border type, title and size and is composed
    // afresh; the surface (the one child given by setSurface) is placed inside the frame.
    void paintFrame(int borderType, const QString& title, const QSize& size);
    void setSurface(QWidget* surface) { m_surface = surface; }
    int borderType() const { return m_borderType; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& piece(int number);

    QWidget* m_surface = nullptr;
    int m_borderType = kBorderAllButtons;
    QString m_title;
    std::map<int, QPixmap> m_pieces;
    QPixmap m_icon;
};

} // namespace kivo
