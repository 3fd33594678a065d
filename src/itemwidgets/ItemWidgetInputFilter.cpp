/*
 * Filters key presses on a text item: each typed character is checked against typingFilterAccepts
 * for the filter's text type, and a press holding any refused character is swallowed whole.
 */
#include "itemwidgets/ItemWidgetInputFilter.h"

#include <QKeyEvent>

namespace kivo {

TextInputFilter::TextInputFilter(int textType, QObject* parent)
    : QObject(parent), m_textType(textType)
{}

bool TextInputFilter::accepts(int textType, QChar character)
{
    return typingFilterAccepts(textType, character);
}

bool TextInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys without text, such as arrows or Backspace, pass untouched.
    if (key->modifiers().testFlag(Qt::ControlModifier) || key->text().isEmpty())
        return false;
    for (const QChar character : key->text()) {
        if (!accepts(m_textType, character))
            return true;
    }
    return false;
}

} // namespace kivo
