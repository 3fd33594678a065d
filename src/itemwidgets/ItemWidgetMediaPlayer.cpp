#include "itemwidgets/ItemWidgetMediaPlayer.h"

#include "itemwidgets/ItemWidgetPlaceholder.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

QToolButton* controlButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ItemMediaPlayer::ItemMediaPlayer(QWidget* parent)
    : QWidget(parent), m_screen(new ItemPlaceholder(ItemPlaceholder::Kind::MediaScreen, this))
{
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("controls"));
    controls->setAutoFillBackground(true);
    m_play = controlButton(controls, QStyle::SP_MediaPlay, tr("Play"));
    m_pause = controlButton(controls, QStyle::SP_MediaPause, tr("Pause"));
    m_stop = controlButton(controls, QStyle::SP_MediaStop, tr("Stop"));
    auto* position = new QSlider(Qt::Horizontal, controls);
    position->setRange(0, 100);
    position->setFocusPolicy(Qt::NoFocus);
    m_position = position;

    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(2, 1, 6, 1);
    row->setSpacing(0);
    row->addWidget(m_play);
    row->addWidget(m_pause);
    row->addWidget(m_stop);
    row->addSpacing(6);
    row->addWidget(m_position, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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

} // namespace kivo
