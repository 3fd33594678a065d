#pragma once

#include <QColor>
#include <QGroupBox>
#include <QWidget>

namespace kivo {

// Panel borders of TItem::Index for a Panel.
enum TPanelBorder : int { kPanelBorderNone = 0, kPanelBorderRaised = 1, kPanelBorderLowered = 2 };

// A Panel: its own background colour (never the window's), a one-pixel bevel and its caption
// centred. Items placed on it are its children.
class ItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPanel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    // Codes of TPanelBorder; other values show the raised border of a new panel.
    void setBorder(int border);
    int border() const { return m_border; }
    void setBackground(const QColor& color);
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    int m_border = kPanelBorderRaised;
    QColor m_background;
};

// A Group Box with its own background colour.
class ItemGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit ItemGroupBox(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
};

} // namespace kivo
