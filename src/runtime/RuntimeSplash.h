#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace kivo {

// The splash screen of a built program: its picture, borderless and on top in the middle of
// the screen, fading in and closing by itself after the program's splash time or on a click.
// The program shows its main window once the splash has closed.
class RuntimeSplash : public QWidget
{
    Q_OBJECT

public:
    // A picture that cannot be read gives no splash: picture() is then null.
    RuntimeSplash(const QString& picturePath, int seconds, QWidget* parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    int showMilliseconds() const { return m_closeTimer.interval(); }
    // Shows the splash and starts its fade and its closing timer.
    void start();

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fadeStep();

    QImage m_picture;
    int m_opacity = 0;
    bool m_finished = false;
    QTimer m_fade;
    QTimer m_closeTimer;
};

} // namespace kivo
