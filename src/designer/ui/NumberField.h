#pragma once

#include <QLineEdit>

namespace kivo {

// A Position or Size field: it keeps the last valid number it held, puts it back when the
// text stops being a number, and tells apart the changes the program makes (marked beforehand
// and ignored once) from the user's.
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    // The marker a change made by the program carries.
    static constexpr int kProgramChangeMarker = 101010;

    explicit NumberField(int initial, QWidget* parent = nullptr);

    int lastValid() const { return m_lastValid; }
    int marker() const { return m_marker; }
    // Shows a value without it counting as an edit.
    void setValueQuietly(int value);

Q_SIGNALS:
    // The number the field now stands for, after a change by the user (typing, the arrows).
    void valueEdited(int value);
    // The user entered the field.
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void onTextChanged(const QString& text);

    int m_lastValid;
    int m_marker = 0;
};

} // namespace kivo
