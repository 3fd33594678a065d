#pragma once

#include "model/ItemU.h"

#include <QPoint>
#include <QWidget>

#include <functional>

namespace kivo {

// The floating sample of the kind being placed. It follows the pointer anywhere on the screen
// and drops on the release of the left button: while it is shown it holds the mouse grab, so
// every move and the release reach it wherever the pointer is.
class PlacementPreview : public QWidget
{
    Q_OBJECT

public:
    explicit PlacementPreview(QWidget* owner);

    // Shows the sample item (its default size, caption and contents) centred on globalPos and
    // takes the mouse grab.
    void start(const TItem& sample, const QPoint& globalPos);
    // Releases the grab and hides.
    void finish();
    void centreOn(const QPoint& globalPos);
    // The top-left corner of a sample of size centred on the pointer.
    static QPoint topLeftFor(const QPoint& globalPos, const QSize& size);

    std::function<void(const QPoint&)> dropped;
    // Escape was pressed: the placement is called off.
    std::function<void()> cancelled;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_sample = nullptr;
    QWidget* m_outline = nullptr;
};

} // namespace kivo
