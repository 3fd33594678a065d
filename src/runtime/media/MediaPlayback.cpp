#include "runtime/media/MediaPlayback.h"

#include "bundle/PortableLaunch.h"
#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "itemwidgets/ItemWidgetMediaPlayer.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "model/ItemU.h"
#include "runtime/RuntimeWindow.h"

#include <QAbstractSlider>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoFrame>

#include <algorithm>

namespace kivo {

namespace {

// What the designer writes into a Track Bar's Location when it is linked to a media player
// whose name it then carries in its Caption.
const QString kPositionRole = QStringLiteral("Play Back Progress");
const QString kVolumeRole = QStringLiteral("Volume Control");
constexpr int kFullVolume = 100;
constexpr int kPercent = 100;
// How often a file is opened before it counts as one that cannot play.
constexpr int kOpenAttempts = 3;

bool isWebLocation(const QString& location)
{
    const QUrl url(location);
    // "C:\..." reads as the scheme "c": a scheme is at least two letters.
    return url.scheme().size() > 1 && !url.isLocalFile();
}

QString shownName(const QString& location)
{
    return isWebLocation(location) ? location : QDir::toNativeSeparators(location);
}

QString itemText(const ItemActionRequest& request)
{
    return QStringLiteral("%1.%2").arg(request.window, request.item);
}

} // namespace

MediaPlayback::MediaPlayback(const TItem& item, ItemMediaPlayer* widget)
    : QObject(widget), m_widget(widget), m_designedLocation(item.Location.trimmed()),
      m_autoPlay(item.AutoPlay), m_repeat(item.RepeatPlayBack), m_audioOnly(item.ScreenForAudio)
{
    setVolume(std::clamp(item.Volume, 0, kFullVolume));
    connect(&m_video, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (m_widget && m_failure.isEmpty() && frame.isValid())
            m_widget->screen()->setFrame(frame.toImage());
    });

    connect(widget->playButton(), &QToolButton::clicked, this, [this] {
        openDesignedMedia();
        play();
    });
    connect(widget->pauseButton(), &QToolButton::clicked, this, [this] {
        m_playWhenOpened = false;
        if (m_player)
            m_player->pause();
    });
    connect(widget->stopButton(), &QToolButton::clicked, this, &MediaPlayback::stop);
    linkPositionBar(widget->positionBar());
    widget->setPlaying(false);
    // The designed media opens when the item is first shown, so that a window nobody opened
    // does not play.
    widget->installEventFilter(this);
}

bool MediaPlayback::hasMedia() const
{
    return m_player && !m_player->source().isEmpty();
}

void MediaPlayback::renewPlayer()
{
    // Qt's GStreamer player, given a new file after another, may end the new one at once with
    // what is left of the old one: every file gets a player of its own. The first one is made
    // only when a file opens, after the window has shown.
    m_player.reset();
    m_player = std::make_unique<QMediaPlayer>();
    QMediaPlayer* player = m_player.get();
    player->setAudioOutput(&m_audio);
    // Without a screen the picture of a video is not decoded at all.
    if (!m_audioOnly)
        player->setVideoSink(&m_video);
    connect(player, &QMediaPlayer::positionChanged, this, &MediaPlayback::showPosition);
    connect(player, &QMediaPlayer::durationChanged, this,
            [this] { showPosition(m_player->position()); });
    connect(player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (m_widget)
                    m_widget->setPlaying(state == QMediaPlayer::PlayingState);
            });
    connect(player, &QMediaPlayer::hasVideoChanged, this, &MediaPlayback::showLook);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayback::statusChanged);
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& reason) { playerFailed(reason); });
}

void MediaPlayback::attachTo(const RuntimeWindow& window)
{
    const TWindow& design = window.design();
    QHash<QString, MediaPlayback*> players;
    // A player's audio output starts GStreamer, which must find a portable program's plugins.
    const BundledMediaFramework framework;
    for (const auto& placed : window.items().placed) {
        const TItem& item = design.ArrItems[size_t(placed.index)];
        auto* widget = qobject_cast<ItemMediaPlayer*>(placed.widget);
        if (item.ItemType == kItemMediaPlayer && widget)
            players.insert(item.Name, new MediaPlayback(item, widget));
    }
    if (players.isEmpty())
        return;
    for (const auto& placed : window.items().placed) {
        const TItem& item = design.ArrItems[size_t(placed.index)];
        auto* bar = qobject_cast<ItemTrackBar*>(placed.widget);
        if (item.ItemType != kItemTrackBar || !bar)
            continue;
        const QString role = item.Location.trimmed();
        if (role != kPositionRole && role != kVolumeRole)
            continue;
        // Older documents name no player ("0"): with a single player on the window it is
        // the one meant.
        MediaPlayback* player = players.value(item.Caption.trimmed());
        if (!player && players.size() == 1)
            player = players.begin().value();
        if (!player)
            continue;
        if (role == kPositionRole)
            player->linkPositionBar(bar);
        else
            player->linkVolumeBar(bar);
    }
}

MediaPlayback* MediaPlayback::of(const QWidget* widget)
{
    return widget ? widget->findChild<MediaPlayback*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

HostResult MediaPlayback::run(const ItemActionRequest& request, QWidget* widget)
{
    MediaPlayback* playback = of(widget);
    if (!playback)
        return HostResult::failure(
            QStringLiteral("%1 is not a media player.").arg(itemText(request)));
    const QString value = request.values.value(0).trimmed();
    switch (request.actionId) {
    case kActionMediaLoadPlay:
        return playback->loadAndPlay(value);
    case kActionMediaPausePlay:
        return playback->pauseOrPlay();
    case kActionMediaStop:
        playback->stop();
        return HostResult::done();
    case kActionMediaVolume: {
        bool ok = false;
        const int percent = value.toInt(&ok);
        if (!ok || percent < 0 || percent > kFullVolume)
            return HostResult::failure(
                QStringLiteral("\"%1\" is not a volume: it goes from 0 to 100.").arg(value));
        playback->setVolume(percent);
        return HostResult::done();
    }
    default:
        return HostResult::failure(
            QStringLiteral("%1 cannot take this step.").arg(itemText(request)));
    }
}

HostResult MediaPlayback::loadAndPlay(const QString& location)
{
    if (location.isEmpty())
        return HostResult::failure(QStringLiteral("No media file was given."));
    m_started = true;
    m_attempts = 0;
    open(location);
    if (!m_failure.isEmpty())
        return HostResult::failure(m_failure);
    play();
    QPointer<MediaPlayback> alive(this);
    const bool opened = waitUntilOpened();
    if (!alive)
        return HostResult::failure(QStringLiteral("The program ended before the media opened."));
    if (!opened && m_failure.isEmpty()) {
        m_player.reset();
        showFailure(
            QStringLiteral("it did not open within %1 seconds.").arg(kOpenTimeoutMs / 1000));
    }
    return m_failure.isEmpty() ? HostResult::done() : HostResult::failure(m_failure);
}

HostResult MediaPlayback::pauseOrPlay()
{
    openDesignedMedia();
    if (!m_failure.isEmpty())
        return HostResult::failure(m_failure);
    if (!hasMedia())
        return HostResult::failure(QStringLiteral("The media player has no media file to play."));
    if (m_player->playbackState() == QMediaPlayer::PlayingState || m_playWhenOpened) {
        m_playWhenOpened = false;
        m_player->pause();
    } else {
        play();
    }
    return HostResult::done();
}

void MediaPlayback::play()
{
    if (!m_failure.isEmpty() || !hasMedia())
        return;
    // Asked to play while the file still opens, the player may settle in pause once it has
    // opened: it starts when it has.
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        m_playWhenOpened = true;
        break;
    default:
        m_player->play();
        break;
    }
}

void MediaPlayback::stop()
{
    m_playWhenOpened = false;
    if (m_player)
        m_player->stop();
    showPosition(0);
}

void MediaPlayback::setVolume(int percent)
{
    m_audio.setVolume(float(std::clamp(percent, 0, kFullVolume)) / kFullVolume);
    for (const QPointer<QAbstractSlider>& bar : std::as_const(m_volumeBars)) {
        if (!bar)
            continue;
        // The bar shows the volume; only a user or a step moving it changes the volume.
        const QSignalBlocker quiet(bar.data());
        bar->setValue(volume());
    }
}

ItemMediaPlayer* MediaPlayback::widget() const
{
    return m_widget;
}

int MediaPlayback::volume() const
{
    return qRound(m_audio.volume() * kFullVolume);
}

bool MediaPlayback::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return QObject::eventFilter(watched, event);
    // A window shown again starts as it did the first time.
    if (event->type() == QEvent::Show && (!m_started || m_stoppedWithWindow)) {
        m_started = true;
        m_stoppedWithWindow = false;
        QTimer::singleShot(0, this, [this] {
            openDesignedMedia();
            if (m_autoPlay)
                play();
        });
    } else if (event->type() == QEvent::Hide && m_widget->window()->isHidden()) {
        // A closed or hidden window goes quiet; a minimised one (its hide is spontaneous and
        // leaves it not hidden) plays on.
        m_stoppedWithWindow = true;
        stop();
    }
    return QObject::eventFilter(watched, event);
}

void MediaPlayback::linkPositionBar(QAbstractSlider* bar)
{
    m_positionBars.append(bar);
    connect(bar, &QAbstractSlider::valueChanged, this, &MediaPlayback::seekToPercent);
}

void MediaPlayback::linkVolumeBar(QAbstractSlider* bar)
{
    m_volumeBars.append(bar);
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(volume());
    }
    connect(bar, &QAbstractSlider::valueChanged, this, &MediaPlayback::setVolume);
}

void MediaPlayback::openDesignedMedia()
{
    m_started = true;
    if (!m_location.isEmpty() || m_designedLocation.isEmpty())
        return;
    m_attempts = 0;
    open(localPath(m_designedLocation));
}

void MediaPlayback::open(const QString& location)
{
    ++m_attempts;
    m_reopening = false;
    m_failure.clear();
    m_playWhenOpened = false;
    m_location = location;
    // The file before, if any, stops here; the next one gets a player of its own.
    m_player.reset();
    showPosition(0);
    if (m_widget) {
        m_widget->setPlaying(false);
        m_widget->setSource(location);
        m_widget->screen()->setMessage({});
        m_widget->screen()->setFrame({});
    }
    QUrl url(location);
    if (!isWebLocation(location)) {
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : location);
        if (!file.isFile()) {
            m_failure =
                QStringLiteral("The media file %1 does not exist.").arg(shownName(location));
            if (m_widget)
                m_widget->screen()->setMessage(m_failure);
            return;
        }
        url = QUrl::fromLocalFile(file.absoluteFilePath());
    }
    renewPlayer();
    m_player->setSource(url);
    showLook();
}

bool MediaPlayback::waitUntilOpened()
{
    const auto opened = [this] {
        if (m_reopening)
            return false;
        if (!m_player)
            return true;
        switch (m_player->mediaStatus()) {
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
            return !m_failure.isEmpty();
        default:
            return true;
        }
    };
    if (opened())
        return true;
    // The step waits here for the file to open, while the window goes on answering.
    QEventLoop loop;
    connect(this, &MediaPlayback::openingChanged, &loop, [&] {
        if (opened())
            loop.quit();
    });
    QTimer::singleShot(kOpenTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return opened();
}

void MediaPlayback::showPosition(qint64 position)
{
    if (!m_widget)
        return;
    const qint64 duration = m_player ? m_player->duration() : 0;
    // Without a file there is no time to show.
    if (m_player)
        m_widget->setTimes(position, duration);
    else
        m_widget->clearTimes();
    const int percent =
        duration > 0 ? int(std::clamp<qint64>(position * kPercent / duration, 0, kPercent)) : 0;
    for (const QPointer<QAbstractSlider>& bar : std::as_const(m_positionBars)) {
        // A bar the user is dragging keeps where the user holds it.
        if (!bar || bar->isSliderDown())
            continue;
        // Playing moves the bar without seeking and without counting as a change of it.
        const QSignalBlocker quiet(bar.data());
        bar->setValue(percent);
    }
}

void MediaPlayback::seekToPercent(int percent)
{
    const qint64 duration = m_player ? m_player->duration() : 0;
    if (duration > 0)
        m_player->setPosition(duration * std::clamp(percent, 0, kPercent) / kPercent);
}

void MediaPlayback::showLook()
{
    if (!m_widget)
        return;
    const QMediaPlayer::MediaStatus status =
        m_player ? m_player->mediaStatus() : QMediaPlayer::NoMedia;
    const bool known = status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia;
    const bool audio = m_audioOnly || (known && !m_player->hasVideo());
    m_widget->screen()->setAudioLook(audio, QFileInfo(m_location).fileName());
    if (audio)
        m_widget->screen()->setFrame({});
}

void MediaPlayback::showFailure(const QString& reason)
{
    // The first reason is the telling one; the player adds more general ones after it.
    if (!m_failure.isEmpty())
        return;
    const QString why = reason.trimmed().isEmpty()
                            ? QStringLiteral("it is not a media file this program can play.")
                            : reason.trimmed();
    m_failure =
        QStringLiteral("The media file %1 cannot be played: %2").arg(shownName(m_location), why);
    if (m_widget) {
        m_widget->screen()->setFrame({});
        m_widget->screen()->setMessage(m_failure);
        m_widget->setPlaying(false);
    }
    Q_EMIT openingChanged();
}

void MediaPlayback::playerFailed(const QString& reason)
{
    if (!m_failure.isEmpty() || m_reopening)
        return;
    if (m_attempts >= kOpenAttempts) {
        showFailure(reason);
        return;
    }
    // Qt 6.4's GStreamer player now and then breaks off a good file while it links the
    // file's streams ("Internal data stream error"): a fresh player tries again before the
    // file is called unplayable.
    m_reopening = true;
    const bool wantsPlay =
        m_playWhenOpened || m_player->playbackState() == QMediaPlayer::PlayingState;
    QTimer::singleShot(0, this, [this, wantsPlay, player = m_player.get()] {
        if (player != m_player.get() || !m_reopening)
            return;
        open(m_location);
        if (wantsPlay)
            play();
    });
}

void MediaPlayback::statusChanged(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::InvalidMedia) {
        playerFailed(m_player->errorString());
    } else if (status == QMediaPlayer::LoadedMedia && m_playWhenOpened) {
        m_playWhenOpened = false;
        m_player->play();
    } else if (status == QMediaPlayer::EndOfMedia && m_repeat) {
        // Qt's own looping seeks back in the ended stream, which some containers refuse with
        // "Internal data stream error": the file opens afresh instead, once this player has
        // finished telling of its end.
        QTimer::singleShot(0, this, [this, player = m_player.get()] {
            if (player != m_player.get() || m_location.isEmpty())
                return;
            m_attempts = 0;
            open(m_location);
            play();
        });
    }
    showLook();
    Q_EMIT openingChanged();
}

} // namespace kivo
