/*
 * Filters key presses for a text item widget by its text type. eventFilter checks each character a
 * key press would insert and swallows the whole press if accepts rejects any one of them. Other
 * event types go to the base filter.
 */
#include "designer/ui/ItemWidgetInputFilter.h"

#include <QKeyEvent>

namespace kivo {

TextInputFilter::TextInputFilter(int textType, QObject* parent)
    : QObject(parent), m_textType(textType)
{}

bool TextInputFilter::accepts(int textType, QChar character)
{
    // Every other text type, kTextAll and kTextPassword included, takes any character.
    if (textType != kTextLettersAndDigits && textType != kTextDigits)
        return true;
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return true;
    if (textType == kTextLettersAndDigits &&
        ((code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z')))
        return true;
    switch (code) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 32:
    case 35:
    case 36:
    case 37:
    case 39:
        return true;
    default:
        return false;
    }
}

bool TextInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers().testFlag(Qt::ControlModifier) || key->text().isEmpty())
        return false;
    for (const QChar character : key->text()) {
        if (!accepts(m_textType, character))
            return true;
    }
    return false;
}

} // namespace kivo
