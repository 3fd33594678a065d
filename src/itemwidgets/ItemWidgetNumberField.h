#pragma once

#include <QDoubleSpinBox>

namespace kivo {

// A Number Field: a number with up/down arrows and the item's number of decimals, shown with
// the user's decimal separator. While typing, a point or a comma both separate the decimals, so
// "45.50" never turns into 4550 on a keyboard of another language.
class ItemNumberField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit ItemNumberField(QWidget* parent = nullptr);

    // The number with a point and the field's decimals: what steps, conditions and databases read.
    QString numberText() const;
    // The number as the field shows it, with the user's decimal separator.
    QString shownText() const { return textFromValue(value()); }

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;

private:
    QString withOwnSeparator(QString text) const;
};

} // namespace kivo
