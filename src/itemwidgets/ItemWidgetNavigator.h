#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace kivo {

// A DB Navigator item: the row of record buttons (first, previous, next, last, insert, delete,
// edit, save, cancel, refresh) sharing the item's width.
class ItemNavigator : public QWidget
{
    Q_OBJECT

public:
    // The buttons in the order they are shown.
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit ItemNavigator(QWidget* parent = nullptr);

    const QList<QToolButton*>& buttons() const { return m_buttons; }
    QToolButton* button(Button which) const { return m_buttons.value(which); }

Q_SIGNALS:
    void buttonClicked(kivo::ItemNavigator::Button which);

private:
    QList<QToolButton*> m_buttons;
};

} // namespace kivo
