#pragma once

#include "engine/ProgramHost.h"

#include <QAudioOutput>
#include <QList>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoSink>

#include <memory>

class QAbstractSlider;

namespace kivo {

class ItemMediaPlayer;
class RuntimeWindow;
class TItem;

// Plays the media of one Media Player item inside its widget: video on the item's screen (or
// the audio look when the item is set to have no screen), the designed volume, repeat and
// auto play, the play, pause and stop buttons, and the position and volume track bars linked
// to the item. A file that cannot play shows why on the item; the program goes on.
class MediaPlayback : public QObject
{
    Q_OBJECT

public:
    // Longest wait for a file of a "Load And Play" step to open before the step fails.
    static constexpr int kOpenTimeoutMs = 10'000;

    // Gives every Media Player item of the window its playback and links the window's track
    // bars to the players they name.
    static void attachTo(const RuntimeWindow& window);
    // The playback of a Media Player item's widget; nullptr for other widgets.
    static MediaPlayback* of(const QWidget* widget);
    // The media player actions: load and play, pause or play, stop, volume.
    static HostResult run(const ItemActionRequest& request, QWidget* widget);

    // Opens the file (a local path or a web address) and plays it; returns once it plays or is
    // known not to play, with the reason then.
    HostResult loadAndPlay(const QString& location);
    HostResult pauseOrPlay();
    void stop();
    // In percent, 0 to 100.
    void setVolume(int percent);
    int volume() const;

    // The player of the current file; nullptr before a file opened.
    QMediaPlayer* player() const { return m_player.get(); }
    ItemMediaPlayer* widget() const;
    // Why the current media does not play; empty while it plays or has not been asked to.
    QString failure() const { return m_failure; }

Q_SIGNALS:
    // The current file opened, failed or ended: for a step waiting for it.
    void openingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MediaPlayback(const TItem& item, ItemMediaPlayer* widget);

    void linkPositionBar(QAbstractSlider* bar);
    void linkVolumeBar(QAbstractSlider* bar);
    bool hasMedia() const;
    void renewPlayer();
    void play();
    void openDesignedMedia();
    void open(const QString& location);
    bool waitUntilOpened();
    void showPosition(qint64 position);
    void seekToPercent(int percent);
    void showLook();
    void showFailure(const QString& reason);
    void playerFailed(const QString& reason);
    void statusChanged(QMediaPlayer::MediaStatus status);

    QPointer<ItemMediaPlayer> m_widget;
    QAudioOutput m_audio;
    QVideoSink m_video;
    std::unique_ptr<QMediaPlayer> m_player;
    QString m_designedLocation;
    QString m_location;
    bool m_autoPlay = false;
    bool m_repeat = false;
    bool m_audioOnly = false;
    bool m_started = false;
    bool m_playWhenOpened = false;
    // Stopped because its window was closed or hidden: showing the window starts it again.
    bool m_stoppedWithWindow = false;
    // Opening the current file again after the player broke off.
    bool m_reopening = false;
    int m_attempts = 0;
    QString m_failure;
    QList<QPointer<QAbstractSlider>> m_positionBars;
    QList<QPointer<QAbstractSlider>> m_volumeBars;
};

} // namespace kivo
