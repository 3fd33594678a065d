#include "designer/ui/NumberField.h"

#include "model/GlobalFunctionsU.h"
#include "reporting/Guard.h"

namespace kivo {

namespace {
constexpr int kFieldCallSite = 3310;
} // namespace

NumberField::NumberField(int initial, QWidget* parent) : QLineEdit(parent), m_lastValid(initial)
{
    setText(QString::number(initial));
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { guarded(kFieldCallSite, [&] { onTextChanged(text); }); });
}

void NumberField::setValueQuietly(int value)
{
    m_lastValid = value;
    const QString text = QString::number(value);
    // Setting the same text changes nothing and would leave the marker to swallow the user's
    // next change.
    if (text == this->text())
        return;
    m_marker = kProgramChangeMarker;
    setText(text);
}

void NumberField::onTextChanged(const QString& text)
{
    if (m_marker == kProgramChangeMarker) {
        m_marker = 0;
        return;
    }
    if (!IsNumber(text)) {
        setValueQuietly(m_lastValid);
        Q_EMIT valueEdited(m_lastValid);
        return;
    }
    bool converts = false;
    const int value = text.toInt(&converts);
    // A lone "-" is a number on its way; it stays as typed and changes nothing yet.
    if (!converts)
        return;
    m_lastValid = value;
    Q_EMIT valueEdited(value);
}

void NumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
}

} // namespace kivo
