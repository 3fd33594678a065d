// Media Player items of a running program, offscreen and with real playing: the sound of a
// WAV file the test writes plays in the item (its position really advances), pauses, stops and
// changes volume through the steps and the item's own buttons; linked track bars follow the
// position and the volume and steer them; files that cannot play fail their step and say why
// in the item; the item's click and mouse-over events run their steps.

#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetMediaPlayer.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"
#include "runtime/media/MediaPlayback.h"

#include "../../support/ToneWave.h"
#include "RuntimeTestSupport.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace kivo {
namespace {

// Item and window names shared by the designed project and the lookups: steps name their target
// item by these, and widget() finds the matching widget on the main window.
const QString kWindow = QStringLiteral("MainWindow");
const QString kPlayer = QStringLiteral("Player");
const QString kProgress = QStringLiteral("Progress");
const QString kVolume = QStringLiteral("Loudness");
const QString kOut = QStringLiteral("Out");
const QString kSecond = QStringLiteral("SecondWindow");
// Upper bound for every polling wait in the tests; a wait returns as soon as its condition holds,
// so this only lengthens a failing run.
constexpr int kWaitMs = 5000;
// Long enough to see it move, pause and be moved, short enough for a quick test.
constexpr int kSoundMs = 3000;

// Every item in these tests is built through this one helper, so a change to placement reaches all
// of them.
TItem makeItem(int type, const QString& name, int x, int y, int width, int height)
{
    return runtimetest::placedItem(type, name, x, y, width, height);
}

// The caption comes from the action catalogue and is empty for an unknown id. Param5 names the
// target item, and Param9 always names the main window.
TKivoAction makeStep(int actionId, int eventId, const QString& value, const QString& target)
{
    const ActionInfo* info = findAction(actionId);
    TKivoAction step(info ? info->caption : QString());
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    // A null value leaves Param1 out entirely. An empty but non-null string would still be stored,
    // so callers pass QString() for steps that take no value.
    if (!value.isNull())
        step.ParamsS.insert(QStringLiteral("Param1"), value);
    step.ParamsS.insert(QStringLiteral("Param5"), target);
    step.ParamsS.insert(QStringLiteral("Param9"), kWindow);
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
    return step;
}

// A mono 16-bit WAV file of a quiet tone.
bool writeWav(const QString& path, int milliseconds)
{
    return testsupport::writeWavTone(path, milliseconds);
}

// A RIFF chunk, padded to an even length as the format wants.
QByteArray riffChunk(const char* fourCc, const QByteArray& data)
{
    // A four-byte tag, then the unpadded data length as a 32-bit little-endian number, then the
    // data. For example, 3 bytes of data give a size field of 3 and a 12-byte chunk, counting the
    // pad byte.
    QByteArray chunk(fourCc, 4);
    char size[4];
    qToLittleEndian(quint32(data.size()), size);
    chunk.append(size, 4).append(data);
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

QByteArray riffList(const char* kind, const QByteArray& data)
{
    // The list's own size counts its four-byte kind as well as its content, because the kind is
    // placed at the front of the chunk's data.
    return riffChunk("LIST", QByteArray(kind, 4) + data);
}

// Numbers of one width, least significant byte first.
template <typename T> QByteArray littleEndian(std::initializer_list<T> values)
{
    // Each value takes exactly sizeof(T) bytes. For example, littleEndian<quint16>({1, 24}) gives
    // the four bytes 01 00 18 00.
    QByteArray bytes;
    for (const T value : values) {
        char buffer[sizeof(T)];
        qToLittleEndian(value, buffer);
        bytes.append(buffer, sizeof(T));
    }
    return bytes;
}

// A silent motion-JPEG AVI of a plain colour, a second long at ten frames a second.
bool writeVideo(const QString& path, const QColor& color)
{
    // The picture is encoded to JPEG only once, and the same bytes serve as every frame, so one
    // size value describes every frame in the headers and the index.
    constexpr quint32 kWidth = 160;
    constexpr quint32 kHeight = 120;
    constexpr quint32 kFrames = 10;
    QImage picture(int(kWidth), int(kHeight), QImage::Format_RGB32);
    picture.fill(color);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A JPEG encoding failure returns false, and initTestCase's QVERIFY then stops the whole run.
    if (!picture.save(&buffer, "JPG"))
        return false;
    const quint32 size = quint32(jpeg.size());
    const QByteArray mjpg("MJPG");
    const QByteArray header =
        riffChunk("avih", littleEndian<quint32>({100000, 0, 0, 0x10, kFrames, 0, 1, size, kWidth,
                                                 kHeight, 0, 0, 0, 0}));
    const QByteArray streamHeader = riffChunk(
        "strh", QByteArray("vids") + mjpg +
                    littleEndian<quint32>({0, 0, 0, 1, 10, 0, kFrames, size, 0xFFFFFFFF, 0}) +
                    littleEndian<qint16>({0, 0, qint16(kWidth), qint16(kHeight)}));
    const QByteArray format = riffChunk(
        "strf", littleEndian<quint32>({40, kWidth, kHeight}) + littleEndian<quint16>({1, 24}) +
                    mjpg + littleEndian<quint32>({kWidth * kHeight * 3, 0, 0, 0, 0}));
    QByteArray frames;
    QByteArray index;
    // Each index entry records 4 plus the bytes of the frame chunks already written, taken before
    // this frame is appended. With a 1001-byte JPEG, each padded chunk is 1010 bytes, so the
    // offsets are 4, 1014 and 2024.
    for (quint32 frame = 0; frame < kFrames; ++frame) {
        index.append(QByteArray("00dc") +
                     littleEndian<quint32>({0x10, quint32(4 + frames.size()), size}));
        frames.append(riffChunk("00dc", jpeg));
    }
    // The body is "AVI ", then the header list, the frame list and the index. The file wraps the
    // body as "RIFF" plus the body's size.
    const QByteArray body = QByteArray("AVI ") +
                            riffList("hdrl", header + riffList("strl", streamHeader + format)) +
                            riffList("movi", frames) + riffChunk("idx1", index);
    QFile file(path);
    // This reports success once the file opens and write returns more than zero bytes.
    return file.open(QIODevice::WriteOnly) &&
           file.write(QByteArray("RIFF") + littleEndian<quint32>({quint32(body.size())}) + body) >
               0;
}

} // namespace

// Each test starts its own RuntimeProgram. init clears the trace file and cleanup destroys the
// program, so no steps or players carry over into the next test.
class MediaPlayerRuntimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void designedSoundPlaysPausesAndStops();
    void trackBarsFollowAndSteerPositionAndVolume();
    void loadAndPlayStepPlaysAnotherFile();
    void repeatedSoundStartsAgain();
    void videoShowsOnTheItemUnlessItHasNoScreen_data();
    void videoShowsOnTheItemUnlessItHasNoScreen();
    void filesThatCannotPlayFailTheStepAndSayWhy_data();
    void filesThatCannotPlayFailTheStepAndSayWhy();
    void clickAndMouseOverRunTheirSteps_data();
    void clickAndMouseOverRunTheirSteps();
    void closingAWindowStopsItsPlayer_data();
    void closingAWindowStopsItsPlayer();

private:
    TProject project(bool autoPlay, const QString& location = {},
                     const QString& loadPath = {}) const;
    void start(const TProject& project);
    void clickButton(const QString& name);
    QWidget* widget(const QString& name) const;
    ItemMediaPlayer* playerWidget() const;
    MediaPlayback* playback() const;
    // Each file gets a player of its own: ask for the current one each time.
    QMediaPlayer* player() const { return playback()->player(); }
    QLabel* out() const;
    std::vector<RunTraceEntry> trace() const;
    // Polls until the current player is playing past beyondMs, and returns false after kWaitMs.
    bool waitUntilPlaying(qint64 beyondMs);

    // Holds every generated media file and the trace file, and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_tracePath;
    QString m_sound;
    // The program is built from this member copy, which lives as long as m_program does.
    TProject m_project;
    std::unique_ptr<RuntimeProgram> m_program;
};

void MediaPlayerRuntimeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The trace path is handed over here before any program starts, and trace() later reads the
    // steps back from the same file.
    m_tracePath = m_dir.filePath(QStringLiteral("trace.jsonl"));
    runtimetest::runProgramsQuietly(m_dir, m_tracePath);
    m_sound = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(m_sound, kSoundMs));
    // A 0.6 s sound, used by the Load button and by the repeat test. Its duration in tenths of a
    // second is 6.
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("short.wav")), 600));
    QVERIFY(writeVideo(m_dir.filePath(QStringLiteral("red.avi")), QColor(200, 30, 30)));
    // Plain text under a sound's extension, which must fail with "cannot be played".
    QFile text(m_dir.filePath(QStringLiteral("notes.wav")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are my notes, not a sound.\n");
    QFile noise(m_dir.filePath(QStringLiteral("noise.mp3")));
    QVERIFY(noise.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // A fixed arithmetic byte pattern, the same on every run, which makes up no playable format.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    noise.write(bytes);
}

void MediaPlayerRuntimeTest::init()
{
    // Removing the trace makes trace() see only this test's steps, which the exact entry counts
    // below depend on.
    QFile::remove(m_tracePath);
}

void MediaPlayerRuntimeTest::cleanup()
{
    // Destroying the program ends its players before the next test starts a new one.
    m_program.reset();
}

// A player, a position bar and a volume bar linked to it, buttons that run one media step
// each, and the label the steps write to.
TProject MediaPlayerRuntimeTest::project(bool autoPlay, const QString& location,
                                         const QString& loadPath) const
{
    TProject project;
    project.Title = QStringLiteral("Media Test");
    TWindow& window = project.ArrWindows[0];
    window.Name = kWindow;
    window.Width = 700;
    window.Height = 500;

    TItem player = makeItem(kItemMediaPlayer, kPlayer, 20, 20, 354, 170);
    player.Location = location;
    player.AutoPlay = autoPlay;
    // The volume test expects this designed value of 60 on both the player and its linked bar.
    player.Volume = 60;
    player.Caption = QStringLiteral("1");
    window.ArrItems.push_back(player);

    TItem progress = makeItem(kItemTrackBar, kProgress, 20, 200, 264, 17);
    // The Location picks what the bar is linked to, and the Caption names the player it follows.
    progress.Location = QStringLiteral("Play Back Progress");
    progress.Caption = kPlayer;
    progress.Volume = 20;
    window.ArrItems.push_back(progress);
    TItem loudness = makeItem(kItemTrackBar, kVolume, 20, 230, 264, 17);
    loudness.Location = QStringLiteral("Volume Control");
    loudness.Caption = kPlayer;
    window.ArrItems.push_back(loudness);

    // Each button runs its media step and then a label step that writes the button's name to Out.
    // clickButton waits for that name, so seeing it means the media step did not fail and stop the
    // event.
    const struct
    {
        const char* name;
        int actionId;
        QString value;
    } buttons[] = {
        {"Load", kActionMediaLoadPlay,
         loadPath.isEmpty() ? m_dir.filePath(QStringLiteral("short.wav")) : loadPath},
        {"LoadTone", kActionMediaLoadPlay, m_sound},
        {"PausePlay", kActionMediaPausePlay, QString()},
        {"Stop", kActionMediaStop, QString()},
        {"Quieter", kActionMediaVolume, QStringLiteral("30")},
        {"Middle", kActionTrackBarPosition, QStringLiteral("50")},
    };
    // The buttons stack 28 pixels apart: Load at y 250 down to Middle at y 390.
    int y = 250;
    for (const auto& entry : buttons) {
        TItem button = makeItem(kItemButton, QString::fromLatin1(entry.name), 20, y, 90, 24);
        // Only the Middle button targets the position bar. All the other steps target the player.
        const QString target = entry.actionId == kActionTrackBarPosition ? kProgress : kPlayer;
        button.Actions.push_back(makeStep(entry.actionId, kEventButtonClick, entry.value, target));
        button.Actions.push_back(
            makeStep(kActionLabelText, kEventButtonClick, QString::fromLatin1(entry.name), kOut));
        window.ArrItems.push_back(button);
        y += 28;
    }
    TItem out = makeItem(kItemLabel, kOut, 600, 450, 80, 16);
    // The failing-file test checks that this text stays "start" when the label step is skipped.
    out.Caption = QStringLiteral("start");
    window.ArrItems.push_back(out);
    return project;
}

void MediaPlayerRuntimeTest::start(const TProject& project)
{
    m_project = project;
    m_program = std::make_unique<RuntimeProgram>(m_project);
    m_program->start();
    // Lets the work queued by start() run once. Tests that need playback still poll afterwards.
    QCoreApplication::processEvents();
}

void MediaPlayerRuntimeTest::clickButton(const QString& name)
{
    QTest::mouseClick(widget(name), Qt::LeftButton);
    // Waits for the button's label step, which runs only after its media step has succeeded.
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), name, kWaitMs);
}

QWidget* MediaPlayerRuntimeTest::widget(const QString& name) const
{
    // Names resolve only on the main window. The second window's player is found through its own
    // window instead.
    return m_program->mainWindow()->items().widget(name);
}

ItemMediaPlayer* MediaPlayerRuntimeTest::playerWidget() const
{
    return qobject_cast<ItemMediaPlayer*>(widget(kPlayer));
}

MediaPlayback* MediaPlayerRuntimeTest::playback() const
{
    return MediaPlayback::of(widget(kPlayer));
}

QLabel* MediaPlayerRuntimeTest::out() const
{
    return qobject_cast<QLabel*>(widget(kOut));
}

std::vector<RunTraceEntry> MediaPlayerRuntimeTest::trace() const
{
    RunTraceReader reader(m_tracePath);
    return reader.readNew();
}

bool MediaPlayerRuntimeTest::waitUntilPlaying(qint64 beyondMs)
{
    // player() is asked again on every poll, because loading a file can replace the player.
    return QTest::qWaitFor(
        [&] {
            return player() && player()->playbackState() == QMediaPlayer::PlayingState &&
                   player()->position() > beyondMs;
        },
        kWaitMs);
}

void MediaPlayerRuntimeTest::designedSoundPlaysPausesAndStops()
{
    start(project(true, m_sound));
    QVERIFY(playback());
    // On failure, the player item's failure text is printed.
    QVERIFY2(waitUntilPlaying(300), qPrintable(playback()->failure()));
    // The duration is compared in tenths: 3000 ms gives 30, so 3021 ms passes but 3100 ms would
    // not.
    QCOMPARE(player()->duration() / 100, qint64(kSoundMs / 100));
    // Sound alone shows the audio look, with the time beside the position bar.
    QVERIFY(playerWidget()->screen()->hasAudioLook());
    QVERIFY(playerWidget()->screen()->message().isEmpty());
    // The total time shows three seconds for the three-second tone.
    QVERIFY(playerWidget()->timeLabel()->text().endsWith(QLatin1String("/ 0:03")));
    // While the sound plays, the item's own play button is disabled.
    QVERIFY(!playerWidget()->playButton()->isEnabled());

    clickButton(QStringLiteral("PausePlay"));
    QCOMPARE(player()->playbackState(), QMediaPlayer::PausedState);
    // The position must stay frozen for 300 ms while paused.
    const qint64 pausedAt = player()->position();
    QTest::qWait(300);
    QCOMPARE(player()->position(), pausedAt);

    clickButton(QStringLiteral("PausePlay"));
    // Resuming must carry the position at least 100 ms beyond the pause point.
    QVERIFY(waitUntilPlaying(pausedAt + 100));

    clickButton(QStringLiteral("Stop"));
    QCOMPARE(player()->playbackState(), QMediaPlayer::StoppedState);
    // Stopping puts the linked position bar back to 0.
    QCOMPARE(qobject_cast<ItemTrackBar*>(widget(kProgress))->value(), 0);

    // The item's own play button starts it again.
    QTest::mouseClick(playerWidget()->playButton(), Qt::LeftButton);
    QVERIFY(waitUntilPlaying(100));
    // Every step the buttons ran is traced as Done, none Failed.
    const std::vector<RunTraceEntry> steps = trace();
    QVERIFY(std::all_of(steps.begin(), steps.end(), [](const RunTraceEntry& step) {
        return step.result == RunTraceEntry::Result::Done;
    }));
}

void MediaPlayerRuntimeTest::trackBarsFollowAndSteerPositionAndVolume()
{
    start(project(true, m_sound));
    auto* progress = qobject_cast<ItemTrackBar*>(widget(kProgress));
    auto* loudness = qobject_cast<ItemTrackBar*>(widget(kVolume));
    QVERIFY(progress && loudness);
    // The volume bar shows the player's designed volume, not its own position.
    QCOMPARE(loudness->value(), 60);
    QCOMPARE(playback()->volume(), 60);

    QVERIFY(waitUntilPlaying(0));
    // The bar reads in hundredths of the duration: "50" seeks to 1500 ms of 3000, and the check
    // allows 300 ms either way.
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() >= 10, kWaitMs);
    const int earlier = progress->value();
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() > earlier, kWaitMs);
    // The item's own position bar and the linked bar show the same value.
    QCOMPARE(playerWidget()->positionBar()->value(), progress->value());

    // A step moving the bar seeks the sound.
    clickButton(QStringLiteral("PausePlay"));
    clickButton(QStringLiteral("Middle"));
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(player()->position() - kSoundMs / 2) < kSoundMs / 10,
                             kWaitMs);
    QCOMPARE(progress->value(), 50);

    clickButton(QStringLiteral("Quieter"));
    QCOMPARE(playback()->volume(), 30);
    QCOMPARE(loudness->value(), 30);
    // The user dragging the volume bar changes the volume.
    QTest::mouseClick(loudness, Qt::LeftButton, {}, QPoint(loudness->width() - 2, 8));
    QCOMPARE(playback()->volume(), 100);
}

void MediaPlayerRuntimeTest::loadAndPlayStepPlaysAnotherFile()
{
    // Without auto play the designed file waits for the play button or a step.
    start(project(false, m_sound));
    // Waits 300 ms to show that nothing starts without auto play.
    QTest::qWait(300);
    QCOMPARE(playback()->player()->playbackState(), QMediaPlayer::StoppedState);

    clickButton(QStringLiteral("Load"));
    // The step replaces the designed source with the file it names.
    QCOMPARE(player()->source().toLocalFile(), m_dir.filePath(QStringLiteral("short.wav")));
    QVERIFY(waitUntilPlaying(100));
    QCOMPARE(player()->duration() / 100, qint64(6));
    // Played once, it stops at its end.
    QTRY_COMPARE_WITH_TIMEOUT(player()->mediaStatus(), QMediaPlayer::EndOfMedia, kWaitMs);
    QCOMPARE(player()->playbackState(), QMediaPlayer::StoppedState);
}

void MediaPlayerRuntimeTest::repeatedSoundStartsAgain()
{
    TProject repeating = project(true, m_dir.filePath(QStringLiteral("short.wav")));
    // Item 0 is the player, because project() adds it first.
    repeating.ArrWindows[0].ArrItems[0].RepeatPlayBack = true;
    start(repeating);
    QVERIFY(waitUntilPlaying(300));
    // Past the end of the 0.6 s sound it plays on from the start, again and again.
    for (int round = 0; round < 2; ++round) {
        // Each round waits for the position to fall back below 200 ms, which is a restart, and
        // then to pass 300 ms again. Two rounds show that it repeats more than once.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return player() && player()->playbackState() == QMediaPlayer::PlayingState &&
                       player()->position() < 200;
            },
            kWaitMs));
        QVERIFY(waitUntilPlaying(300));
    }
}

void MediaPlayerRuntimeTest::videoShowsOnTheItemUnlessItHasNoScreen_data()
{
    QTest::addColumn<bool>("noScreen");

    QTest::newRow("with a screen") << false;
    QTest::newRow("no screen (audio)") << true;
}

void MediaPlayerRuntimeTest::videoShowsOnTheItemUnlessItHasNoScreen()
{
    QFETCH(bool, noScreen);

    TProject video = project(true, m_dir.filePath(QStringLiteral("red.avi")));
    // ScreenForAudio makes even a video file play with the audio look and no picture.
    video.ArrWindows[0].ArrItems[0].ScreenForAudio = noScreen;
    start(video);
    QVERIFY(waitUntilPlaying(200));
    ItemMediaScreen* screen = playerWidget()->screen();
    if (noScreen) {
        QVERIFY(screen->hasAudioLook());
        QVERIFY(screen->frame().isNull());
        return;
    }
    // The first picture can arrive after playback starts, so the frame is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->frame().isNull(), kWaitMs);
    QVERIFY(!screen->hasAudioLook());
    // The item shows the video's picture in the middle of its screen.
    const QColor shown = screen->grab().toImage().pixelColor(screen->rect().center());
    QVERIFY2(shown.red() > 150 && shown.green() < 80 && shown.blue() < 80,
             qPrintable(shown.name()));
}

void MediaPlayerRuntimeTest::filesThatCannotPlayFailTheStepAndSayWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "gone.wav"
                             << "does not exist";
    QTest::newRow("text named like a sound") << "notes.wav"
                                             << "cannot be played";
    QTest::newRow("noise of an unknown format") << "noise.mp3"
                                                << "cannot be played";
    QTest::newRow("a folder") << "config-folder"
                              << "does not exist";
}

void MediaPlayerRuntimeTest::filesThatCannotPlayFailTheStepAndSayWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    // mkpath also succeeds when the folder already exists, so every data row can call it.
    QDir(m_dir.path()).mkpath(QStringLiteral("config-folder"));
    const QString path = m_dir.filePath(file);

    // No designed file and no auto play, so the bad path reaches the player only through the Load
    // step.
    TProject broken = project(false, {}, path);
    start(broken);
    // This is clicked directly rather than through clickButton, because the label is expected
    // never to change.
    QTest::mouseClick(widget(QStringLiteral("Load")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!trace().empty(), kWaitMs);
    const std::vector<RunTraceEntry> steps = trace();
    // The media step's failure keeps the label step from running, so only one entry is traced.
    QCOMPARE(steps.size(), size_t(1)); // the rest of the event is skipped
    QCOMPARE(steps.front().result, RunTraceEntry::Result::Failed);
    QVERIFY2(steps.front().reason.contains(reason), qPrintable(steps.front().reason));
    // The reason must name the file as well as the cause.
    QVERIFY2(steps.front().reason.contains(file), qPrintable(steps.front().reason));
    // The item says the same inside itself.
    QCOMPARE(playerWidget()->screen()->message(), steps.front().reason);
    QCOMPARE(out()->text(), QStringLiteral("start"));

    // The program goes on, and the player plays the next good file.
    clickButton(QStringLiteral("LoadTone"));
    QVERIFY(waitUntilPlaying(100));
    QVERIFY(playerWidget()->screen()->message().isEmpty());
}

void MediaPlayerRuntimeTest::clickAndMouseOverRunTheirSteps_data()
{
    QTest::addColumn<int>("eventId");
    QTest::addColumn<bool>("click");

    // The event ids are cast to int to match the column type.
    QTest::newRow("clicked") << int(kEventMediaPlayerClick) << true;
    QTest::newRow("mouse over") << int(kEventMediaPlayerMouseOver) << false;
}

void MediaPlayerRuntimeTest::clickAndMouseOverRunTheirSteps()
{
    QFETCH(int, eventId);
    QFETCH(bool, click);

    TProject watched = project(false, m_sound);
    watched.ArrWindows[0].ArrItems[0].Actions.push_back(
        makeStep(kActionLabelText, eventId, QStringLiteral("raised"), kOut));
    start(watched);
    if (click) {
        // The click lands inside the screen at (30, 30), on the item's picture area.
        QTest::mouseClick(playerWidget()->screen(), Qt::LeftButton, {}, QPoint(30, 30));
    } else {
        // A sent Enter event stands for the mouse moving over the item.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(playerWidget(), &enter);
    }
    QTRY_COMPARE_WITH_TIMEOUT(out()->text(), QStringLiteral("raised"), kWaitMs);
    const std::vector<RunTraceEntry> steps = trace();
    // Only the player's own label step runs, and its trace entry records the event and the item
    // that raised it.
    QCOMPARE(steps.size(), size_t(1));
    QCOMPARE(steps.front().eventId, eventId);
    QCOMPARE(steps.front().item, kPlayer);
}

void MediaPlayerRuntimeTest::closingAWindowStopsItsPlayer_data()
{
    QTest::addColumn<bool>("autoPlay");
    QTest::addColumn<bool>("hiddenByStep");
    QTest::newRow("closed by the user, auto play") << true << false;
    QTest::newRow("hidden by a step, auto play") << true << true;
    QTest::newRow("closed by the user, started by a step") << false << false;
}

void MediaPlayerRuntimeTest::closingAWindowStopsItsPlayer()
{
    // A second window's player plays only while its window is open; shown again, the window
    // plays as it did when first shown: by itself with auto play, otherwise when asked.
    QFETCH(bool, autoPlay);
    QFETCH(bool, hiddenByStep);
    // The main window's player has no file. The second window holds its own player under the same
    // name, which is possible because names are looked up per window.
    TProject twoWindows = project(false);
    TWindow second;
    second.Name = kSecond;
    second.Width = 420;
    second.Height = 260;
    TItem player = makeItem(kItemMediaPlayer, kPlayer, 20, 20, 354, 170);
    player.Location = m_sound;
    player.AutoPlay = autoPlay;
    second.ArrItems.push_back(player);
    twoWindows.ArrWindows.push_back(second);
    start(twoWindows);

    QVERIFY(m_program->showWindow(kSecond).ok());
    RuntimeWindow* window = m_program->window(kSecond);
    QVERIFY(window);
    MediaPlayback* playback = MediaPlayback::of(window->items().widget(kPlayer));
    QVERIFY(playback);
    // A missing player counts as stopped.
    const auto state = [&] {
        return playback->player() ? playback->player()->playbackState()
                                  : QMediaPlayer::StoppedState;
    };
    const auto plays = [&] {
        return QTest::qWaitFor(
            [&] {
                return state() == QMediaPlayer::PlayingState &&
                       playback->player()->position() > 100;
            },
            kWaitMs);
    };
    if (!autoPlay)
        QVERIFY(playback->pauseOrPlay().ok());
    QVERIFY2(plays(), qPrintable(playback->failure()));

    if (hiddenByStep)
        QVERIFY(m_program->hideWindow(kSecond).ok());
    else
        QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    // The player must stop as soon as the window is gone, and still be stopped 300 ms later.
    QCOMPARE(state(), QMediaPlayer::StoppedState);
    QTest::qWait(300);
    QCOMPARE(state(), QMediaPlayer::StoppedState);

    // On showing the window again, auto play starts by itself, while a player that was started by
    // a step stays stopped.
    QVERIFY(m_program->showWindow(kSecond).ok());
    if (autoPlay) {
        QVERIFY2(plays(), qPrintable(playback->failure()));
    } else {
        QTest::qWait(300);
        QCOMPARE(state(), QMediaPlayer::StoppedState);
    }
}

} // namespace kivo

// Creates the application and runs each private slot in declaration order, with init before and
// cleanup after every test.
QTEST_MAIN(kivo::MediaPlayerRuntimeTest)
#include "MediaPlayerRuntimeTest.moc"
