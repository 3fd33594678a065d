#pragma once

#include "model/MenuTree.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>

class QMenuBar;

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

    // Where the surface lies inside a picture of the given size for a border type, below a menu
    // bar of the given height.
    static QRect surfaceRect(int borderType, const QSize& pictureSize, int menuHeight = 0);

    // PaintFrame: the picture takes the window's border type, title and size and is composed
    // afresh; the surface (the one child given by setSurface) is placed inside the frame. A
    // window with a main menu shows its top entries in a menu bar between the title bar and
    // the surface, which adds to the window's height just as the built program's menu bar
    // does, so that the surface keeps the size the items were placed on.
    void paintFrame(int borderType, const QString& title, const QSize& size,
                    const TMenuEntry* menu = nullptr);
    // The height the menu bar takes, 0 without a menu.
    int menuHeight() const { return m_menuHeight; }
    // The program's icon in the title bar; the builder's default icon for none or a file that
    // shows no icon.
    void setIconFile(const QString& iconFile);
    const QPixmap& icon() const { return m_icon; }
    QMenuBar* menuBar() const { return m_menuBar; }
    void setSurface(QWidget* surface) { m_surface = surface; }
    int borderType() const { return m_borderType; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& piece(int number);

    QWidget* m_surface = nullptr;
    QMenuBar* m_menuBar = nullptr;
    int m_menuHeight = 0;
    int m_borderType = kBorderAllButtons;
    QString m_title;
    std::map<int, QPixmap> m_pieces;
    QPixmap m_icon;
    QString m_iconFile;
};

} // namespace kivo
