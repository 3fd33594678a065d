#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace kivo {

// The builder's splash screen, also its about box: the picture "data/splash.png" with its own
// transparency, borderless and on top in the middle of the screen. It fades in and closes
// after four seconds, on a click or on a key. As the about box it waits for the user instead.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    // picture must be 32 bits per pixel (SplashFade raises otherwise).
    explicit SplashWindow(const QImage& picture, QWidget* parent = nullptr);

    // The builder's own splash picture; a null picture when it cannot be read.
    static QImage builderPicture();

    // The about box's closing timer: long enough that only the user closes it.
    static constexpr int kAboutMilliseconds = 10'000'000;

    // Shows the window at opacity 0, fades it in and starts the closing timer.
    void start();
    // As start, but as the about box: the closing timer waits kAboutMilliseconds and the window
    // takes the keyboard, so that Escape closes it.
    void startAsAboutBox();
    // The builder's about box, closing itself on a click or a key; nothing when the picture is
    // missing or unusable.
    static SplashWindow* showAboutBox(QWidget* parent = nullptr);

    // How long the window stays unless the user closes it first.
    int closingInterval() const { return m_closeTimer.interval(); }
    int opacity() const { return m_opacity; }
    bool fading() const { return m_fade.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fadeStep();

    QImage m_picture;
    int m_opacity = 0;
    QTimer m_fade;
    QTimer m_closeTimer;
};

} // namespace kivo
