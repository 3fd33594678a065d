#pragma once

#include <QWidget>

class QAbstractSlider;
class QToolButton;

namespace kivo {

class ItemPlaceholder;

// A Media Player item: a dark screen with the play, pause and stop buttons and a position bar
// below it. It shows where the media will play; playing itself is not part of it.
class ItemMediaPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit ItemMediaPlayer(QWidget* parent = nullptr);

    ItemPlaceholder* screen() const { return m_screen; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* pauseButton() const { return m_pause; }
    QToolButton* stopButton() const { return m_stop; }
    QAbstractSlider* positionBar() const { return m_position; }

    // The media file the item was given, shown as the screen's hint.
    void setSource(const QString& source);
    QString source() const;

private:
    ItemPlaceholder* m_screen;
    QToolButton* m_play;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QAbstractSlider* m_position;
};

} // namespace kivo
