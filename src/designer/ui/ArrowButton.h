#pragma once

#include <QWidget>

namespace kivo {

// The up/down arrows beside a Position or Size field: a click in the upper part (up to 10
// pixels from the top) steps up by one, a click below steps down.
class ArrowButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kUpperPart = 10;

    explicit ArrowButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void stepped(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kivo
