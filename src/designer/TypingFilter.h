#pragma once

#include <QChar>

namespace kivo {

// Input filters of TItem::TextType.
enum TTextType : int {
    kTextAll = 0,
    kTextLettersAndDigits = 1,
    kTextDigits = 2,
    kTextPassword = 3, // Text Field only: any character, shown masked
};

// Whether one typed character gets through the filter of a text type. Digits always pass,
// letters A to Z pass for "letters and numbers only", and so do backspace, tab, return,
// escape, the space and the characters #, $, % and ' that users of these programs have always
// been able to type there. Filters other than the two restricting ones take everything.
bool typingFilterAccepts(int textType, QChar character);

} // namespace kivo
