/*
 * Builds the Media Player item: a screen above a row of controls. ItemMediaScreen paints one of
 * four looks by priority: the message, then the current frame, then the audio note with its title,
 * and the placeholder picture when none is set. Each setter stores its value and asks for a
 * repaint. ItemMediaPlayer owns the screen, the buttons, the position bar and the time label, and
 * passes source, times and playing state on to them.
 */
#include "itemwidgets/ItemWidgetMediaPlayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// The near-black of the player's panel (red, green and blue 1).
const QColor kScreenBackground(1, 1, 1);
const QColor kScreenInk(0xdd, 0xe3, 0xec);
const QColor kScreenMuted(0x8a, 0x93, 0xa3);
const QColor kMessageInk(0xff, 0xc8, 0x6b);
constexpr int kScreenMargin = 8;
constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kSecondsPerMinute = 60;
constexpr qint64 kSecondsPerHour = 3600;

// Makes a flat icon button that never takes focus, so clicking it leaves keyboard focus where it
// was.
QToolButton* controlButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Formats milliseconds as m:ss, or as h:mm:ss from one hour on; negative times show as 0:00. For
// example 3725000 ms is 3725 s, which gives 1 hour, 2 minutes and 5 seconds, shown as "1:02:05",
// while 65000 ms gives "1:05".
QString clockText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms, 0) / kMsPerSecond;
    const qint64 hours = seconds / kSecondsPerHour;
    const qint64 minutes = seconds / kSecondsPerMinute % kSecondsPerMinute;
    const QString rest =
        QStringLiteral("%1").arg(seconds % kSecondsPerMinute, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

// A quaver: two stems joined by a beam, with their heads.
void drawNote(QPainter& painter, const QRectF& box)
{
    // The drawing is laid out on an 8-unit grid fitted to the box's shorter side. The origin sits
    // 3 units up and left of the centre, so the note lies roughly centred.
    const qreal unit = std::min(box.width(), box.height()) / 8.0;
    const QPointF origin(box.center().x() - unit * 3, box.center().y() - unit * 3);
    QPainterPath note;
    note.addEllipse(QRectF(origin + QPointF(0, unit * 4.6), QSizeF(unit * 2.2, unit * 1.6)));
    note.addEllipse(
        QRectF(origin + QPointF(unit * 3.8, unit * 3.8), QSizeF(unit * 2.2, unit * 1.6)));
    note.addRect(QRectF(origin + QPointF(unit * 1.8, unit * 0.6), QSizeF(unit * 0.4, unit * 4.6)));
    note.addRect(QRectF(origin + QPointF(unit * 5.6, 0), QSizeF(unit * 0.4, unit * 4.6)));
    QPainterPath beam;
    beam.moveTo(origin + QPointF(unit * 1.8, unit * 0.6));
    beam.lineTo(origin + QPointF(unit * 6.0, 0));
    beam.lineTo(origin + QPointF(unit * 6.0, unit * 1.1));
    beam.lineTo(origin + QPointF(unit * 1.8, unit * 1.7));
    beam.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScreenInk);
    painter.drawPath(note.united(beam));
}

} // namespace

ItemMediaScreen::ItemMediaScreen(QWidget* parent) : ItemPlaceholder(Kind::MediaScreen, parent) {}

void ItemMediaScreen::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void ItemMediaScreen::setAudioLook(bool audio, const QString& title)
{
    m_audioLook = audio;
    m_title = title;
    update();
}

void ItemMediaScreen::setMessage(const QString& message)
{
    m_message = message;
    update();
}

void ItemMediaScreen::paintEvent(QPaintEvent* event)
{
    // With nothing set, the screen looks exactly like the placeholder of its kind.
    if (m_message.isEmpty() && m_frame.isNull() && !m_audioLook) {
        ItemPlaceholder::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kScreenBackground);
    // A message hides a frame, and a frame hides the audio look.
    if (!m_message.isEmpty())
        paintMessage(painter);
    else if (!m_frame.isNull())
        paintFrame(painter);
    else
        paintAudioLook(painter);
}

void ItemMediaScreen::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ItemMediaScreen::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ItemMediaScreen::paintFrame(QPainter& painter)
{
    // The picture keeps its proportions, centred with black bars where the item differs.
    const QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    // Example: a 1920x1080 frame on a 400x300 screen scales to 400x225 and sits at y 37, leaving
    // bars of 37 and 38 pixels.
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

void ItemMediaScreen::paintAudioLook(QPainter& painter)
{
    const QFontMetrics metrics(font());
    // Room for the title line is taken off the bottom of the note's area only when there is a
    // title.
    const int textHeight = m_title.isEmpty() ? 0 : metrics.height() + kScreenMargin;
    const QRect area =
        rect().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin - textHeight);
    // The note is at most 64 pixels square and is left out when the area leaves less than 12.
    const int side = std::min({area.width(), area.height(), 64});
    if (side >= 12)
        drawNote(painter, QRectF(area.center().x() - side / 2.0, area.center().y() - side / 2.0,
                                 side, side));
    if (m_title.isEmpty())
        return;
    painter.setPen(kScreenMuted);
    // The title line sits on the bottom margin; a long name is elided in the middle, so its start
    // and end stay visible.
    const QRect line(kScreenMargin, height() - kScreenMargin - metrics.height(),
                     width() - 2 * kScreenMargin, metrics.height());
    painter.drawText(line, Qt::AlignCenter,
                     metrics.elidedText(m_title, Qt::ElideMiddle, line.width()));
}

void ItemMediaScreen::paintMessage(QPainter& painter)
{
    painter.setPen(kMessageInk);
    painter.drawText(rect().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, m_message);
}

ItemMediaPlayer::ItemMediaPlayer(QWidget* parent)
    : QWidget(parent), m_screen(new ItemMediaScreen(this))
{
    // The control row paints its own background from its palette instead of showing what lies
    // behind it.
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("controls"));
    controls->setAutoFillBackground(true);
    m_play = controlButton(controls, QStyle::SP_MediaPlay, tr("Play"));
    m_pause = controlButton(controls, QStyle::SP_MediaPause, tr("Pause"));
    m_stop = controlButton(controls, QStyle::SP_MediaStop, tr("Stop"));
    auto* position = new QSlider(Qt::Horizontal, controls);
    // This class never sets the bar's value; that is left to whoever plays into the item.
    position->setRange(0, 100);
    position->setFocusPolicy(Qt::NoFocus);
    m_position = position;
    m_time = new QLabel(controls);
    m_time->setObjectName(QStringLiteral("time"));
    // Shown once something plays: while designing there is no time to show.
    m_time->hide();

    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(2, 1, 6, 1);
    row->setSpacing(0);
    row->addWidget(m_play);
    row->addWidget(m_pause);
    row->addWidget(m_stop);
    row->addSpacing(6);
    // Stretch 1 gives the position bar all the width that the buttons and the time leave.
    row->addWidget(m_position, 1);
    row->addSpacing(6);
    row->addWidget(m_time);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The screen takes all the height that the control row leaves.
    column->addWidget(m_screen, 1);
    column->addWidget(controls);
}

void ItemMediaPlayer::setSource(const QString& source)
{
    m_screen->setSource(source);
}

QString ItemMediaPlayer::source() const
{
    return m_screen->source();
}

void ItemMediaPlayer::setTimes(qint64 position, qint64 duration)
{
    // For example position 65000 and duration 3725000 show "1:05 / 1:02:05".
    m_time->setText(clockText(position) + QStringLiteral(" / ") + clockText(duration));
    m_time->show();
}

void ItemMediaPlayer::clearTimes()
{
    m_time->clear();
    m_time->hide();
}

void ItemMediaPlayer::setPlaying(bool playing)
{
    // After a call, exactly one of play and pause is enabled; stop is left as it is.
    m_play->setEnabled(!playing);
    m_pause->setEnabled(playing);
}

} // namespace kivo
