#pragma once

#include "itemwidgets/ItemWidgetPlaceholder.h"

#include <QImage>
#include <QWidget>

class QAbstractSlider;
class QLabel;
class QToolButton;

namespace kivo {

// The screen of a Media Player item. While nothing plays it shows the player's placeholder
// picture; a running program puts the video's current picture on it, the audio look (a note
// and the file's name) for sound alone, or a message saying why the media cannot play.
class ItemMediaScreen : public ItemPlaceholder
{
    Q_OBJECT

public:
    explicit ItemMediaScreen(QWidget* parent = nullptr);

    // The picture to show now; a null image brings back what was shown before the video.
    void setFrame(const QImage& frame);
    QImage frame() const { return m_frame; }
    // Sound without a picture: a note with the name of what plays instead of the screen.
    void setAudioLook(bool audio, const QString& title = {});
    bool hasAudioLook() const { return m_audioLook; }
    // A text shown over everything else, for a file that cannot play; empty removes it.
    void setMessage(const QString& message);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The screen takes its clicks, so that a click on it is one click on the item.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintFrame(QPainter& painter);
    void paintAudioLook(QPainter& painter);
    void paintMessage(QPainter& painter);

    QImage m_frame;
    bool m_audioLook = false;
    QString m_title;
    QString m_message;
};

// A Media Player item: a dark screen with the play, pause and stop buttons, a position bar and
// the time below it. The widget only shows; the running program plays into it.
class ItemMediaPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit ItemMediaPlayer(QWidget* parent = nullptr);

    ItemMediaScreen* screen() const { return m_screen; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* pauseButton() const { return m_pause; }
    QToolButton* stopButton() const { return m_stop; }
    QAbstractSlider* positionBar() const { return m_position; }
    QLabel* timeLabel() const { return m_time; }

    // The media file the item was given, shown as the screen's hint.
    void setSource(const QString& source);
    QString source() const;

    // Where the media is and how long it lasts, in milliseconds, shown beside the position bar.
    void setTimes(qint64 position, qint64 duration);
    void clearTimes();
    // Playing offers pause, anything else offers play.
    void setPlaying(bool playing);

private:
    ItemMediaScreen* m_screen;
    QToolButton* m_play;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QAbstractSlider* m_position;
    QLabel* m_time;
};

} // namespace kivo
