/*
 * Decides per typed character whether the letters-and-digits or digits-only filter lets it
 * through.
 */
#include "designer/TypingFilter.h"

namespace kivo {

bool typingFilterAccepts(int textType, QChar character)
{
    // kTextAll, kTextPassword and any unknown type accept everything.
    if (textType != kTextLettersAndDigits && textType != kTextDigits)
        return true;
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return true;
    // Both upper and lower case ASCII letters pass, but only for the letters-and-digits filter.
    if (textType == kTextLettersAndDigits &&
        ((code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z')))
        return true;
    // These codes pass under both restricting filters.
    switch (code) {
    case 8:  // backspace
    case 9:  // tab
    case 13: // return
    case 27: // escape
    case 32: // space
    case 35:
    case 36:
    case 37:
    case 39:
        return true;
    default:
        return false;
    }
}

} // namespace kivo
