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
    explicit ItemNavigator(QWidget* parent = nullptr);

    const QList<QToolButton*>& buttons() const { return m_buttons; }

private:
    QList<QToolButton*> m_buttons;
};

} // namespace kivo
