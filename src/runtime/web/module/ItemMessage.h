#pragma once

#include <QLabel>

namespace kivo {

// A message shown inside a web item in place of its content: a page that could not load, a
// file that is not a Flash movie. It covers the whole item and follows its size.
class ItemMessage : public QLabel
{
    Q_OBJECT

public:
    explicit ItemMessage(QWidget* item);

    void showMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kivo
