#pragma once

#include "itemwidgets/ItemWidgetFactory.h"
#include "model/GlobalValuesU.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>

#include <functional>

namespace kivo {

// The inside of a program window: its background, with the items on it.
class WindowSurface : public QWidget
{
    Q_OBJECT

public:
    explicit WindowSurface(QWidget* parent = nullptr);

    void setBackground(const QColor& color, const QPixmap& picture, bool stretch);
    QColor backgroundColor() const { return m_color; }
    QPixmap backgroundPicture() const { return m_picture; }
    bool stretchesPicture() const { return m_stretch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QPixmap m_picture;
    bool m_stretch = false;
};

// One window of a built program, shown as it was designed: title, place, outer size, border,
// state, background, main menu and items.
class RuntimeWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RuntimeWindow(const TWindow& window, QWidget* parent = nullptr);

    // Shows the window in its designed state (normal, maximised or minimised).
    void showAsDesigned();

    const TWindow& design() const { return m_design; }
    WindowSurface* surface() const { return m_surface; }
    const WindowItemWidgets& items() const { return m_items; }
    // The outer size the window was designed with, frame included.
    QSize designedSize() const { return m_designedSize; }
    bool isFixedSize() const { return m_fixedSize; }
    // The window's main menu entries by entry name; sub-menus by their menu action.
    const QHash<QString, QAction*>& menuEntries() const { return m_menuEntries; }
    // Asked before the window closes; false keeps it open (the program then ends it itself).
    void setCloseRequest(std::function<bool()> request) { m_closeRequest = std::move(request); }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyBorder();
    void buildMenu();
    void maskPasswordFields();
    void fitToFrame();
    // A size of the inside without the menu bar, grown by the menu bar's height.
    QSize withMenuBar(const QSize& size) const;

    TWindow m_design;
    WindowSurface* m_surface;
    WindowItemWidgets m_items;
    QSize m_designedSize;
    bool m_fixedSize = false;
    bool m_framePending = true;
    QHash<QString, QAction*> m_menuEntries;
    std::function<bool()> m_closeRequest;
};

} // namespace kivo
