#pragma once

#include <QObject>

namespace kivo {

// Input filters of TItem::TextType.
enum TTextType : int {
    kTextAll = 0,
    kTextLettersAndDigits = 1,
    kTextDigits = 2,
    kTextPassword = 3, // Text Field only: any character, shown masked
};

// Drops the typed characters a Text Field or Text Box does not take. Digits always pass,
// letters A to Z pass for "letters and numbers only", and so do backspace, tab, return,
// escape, the space and the characters #, $, % and ' that users of these programs have always
// been able to type there. Anything typed with Ctrl held down passes, so pasting is never
// filtered.
class TextInputFilter : public QObject
{
    Q_OBJECT

public:
    TextInputFilter(int textType, QObject* parent);

    int textType() const { return m_textType; }
    // Whether one typed character gets through the filter of textType.
    static bool accepts(int textType, QChar character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_textType;
};

} // namespace kivo
