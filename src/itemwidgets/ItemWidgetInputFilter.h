#pragma once

#include "designer/TypingFilter.h"

#include <QObject>

namespace kivo {

// Drops the typed characters a Text Field or Text Box does not take (typingFilterAccepts).
// Anything typed with Ctrl held down passes, so pasting is never filtered.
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
