/*
 * A label that covers its parent widget with a centred, word-wrapped message. It starts hidden.
 * showMessage fills it in and shows it, and the event filter keeps it the size of its parent.
 */
#include "runtime/web/module/ItemMessage.h"

#include <QEvent>

namespace kivo {

ItemMessage::ItemMessage(QWidget* item) : QLabel(item)
{
    setObjectName(QStringLiteral("itemMessage"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xf3, 0xf4, 0xf6));
    colours.setColor(QPalette::WindowText, QColor(0x1f, 0x29, 0x37));
    setPalette(colours);
    setGeometry(item->rect());
    item->installEventFilter(this);
    hide();
}

void ItemMessage::showMessage(const QString& text)
{
    setText(text);
    setToolTip(text);
    setGeometry(parentWidget()->rect());
    // Raised so it is drawn above siblings, such as a web view made after it.
    raise();
    show();
}

bool ItemMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}

} // namespace kivo
