#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace kivo {

class TItem;

// Raises the events of one item from what happens to its widget: clicks, the mouse coming
// over it, changes of text, selection, check marks, tab and position. Which events a kind has
// comes from the event catalogue; this only knows which widget signal stands for which.
class ItemEvents : public QObject
{
    Q_OBJECT

public:
    // Called with the event identifier each time the item's widget raises one.
    using Raise = std::function<void(int eventId)>;

    // Watches the widget of the item. The object lives as long as the widget.
    static void watch(const TItem& item, QWidget* widget, Raise raise);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ItemEvents(int itemType, QWidget* widget, Raise raise);
    void connectChanges(const TItem& item);
    void watchClicksOn(QWidget* widget);
    void raise(int eventId) const;

    QWidget* m_widget;
    Raise m_raise;
    int m_clickEvent = -1;
    int m_mouseOverEvent = -1;
    // The check marks of a check list as last seen, to tell a check from a text change.
    QList<Qt::CheckState> m_checkStates;
};

} // namespace kivo
