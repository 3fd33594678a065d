#pragma once

#include "model/GlobalValuesU.h"

#include <QPoint>
#include <QRect>
#include <QScrollArea>

#include <array>
#include <utility>
#include <vector>

namespace kivo {

class DesignSurface;
class WindowPicture;

// The scrollable view of the program window being designed: the painted window picture with
// the design surface inside it, and the three grips that resize the window.
class DesignViewport : public QScrollArea
{
    Q_OBJECT

public:
    enum Grip { kBottomGrip = 0, kRightGrip = 1, kCornerGrip = 2 };

    // The right grip's left edge and the bottom grip's top edge never go below these.
    static constexpr int kMinimumGripLeft = 200;
    static constexpr int kMinimumGripTop = 53;

    DesignViewport(TProject& project, TDesignerState& state, QWidget* parent = nullptr);

    DesignSurface* surface() const { return m_surface; }
    WindowPicture* picture() const { return m_picture; }
    QWidget* grip(Grip which) const { return m_grips[size_t(which)]; }
    bool gripActive() const { return m_activeGrip >= 0; }

    // PaintFrame: the picture takes the current window's border, title and size, and the grips
    // sit at the middle of its bottom edge, the middle of its right edge and its corner.
    void paintFrame();

Q_SIGNALS:
    // While a grip is dragged: the window size the grips now show.
    void gripDragged(int width, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void gripDown(int which, const QPoint& globalPos);
    void gripMove(const QPoint& globalPos);
    void gripUp();
    TWindow& currentWindow();

    TProject& m_project;
    TDesignerState& m_state;
    QWidget* m_canvas;
    WindowPicture* m_picture;
    DesignSurface* m_surface;
    std::array<QWidget*, 3> m_grips{};
    int m_activeGrip = -1;
    QPoint m_grabOffset;
    std::vector<std::pair<int, QRect>> m_boundsBefore;
};

} // namespace kivo
