/*
 * A spin box that takes either a point or a comma as the decimal separator in typed text. It gives
 * its value back as point-decimal text through decimalText.
 */
#include "itemwidgets/ItemWidgetNumberField.h"

#include "model/DecimalNumbers.h"

namespace kivo {

ItemNumberField::ItemNumberField(QWidget* parent) : QDoubleSpinBox(parent)
{
    // Starts with zero decimals, so no separator is rewritten until the item sets its own count.
    setDecimals(0);
    setGroupSeparatorShown(false);
}

QString ItemNumberField::numberText() const
{
    return decimalText(value(), decimals());
}

QString ItemNumberField::withOwnSeparator(QString text) const
{
    if (decimals() == 0)
        return text;
    const QString own = locale().decimalPoint();
    // Example with a comma locale and two decimals: "45.50" becomes "45,50", while "1.234,5" keeps
    // its points because a comma is already present.
    const QString other = own == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    // Only the first foreign sign is a decimal separator, and only when the user's own is absent.
    if (!text.contains(own)) {
        const qsizetype at = text.indexOf(other);
        if (at >= 0)
            text.replace(at, other.size(), own);
    }
    return text;
}

QValidator::State ItemNumberField::validate(QString& input, int& pos) const
{
    // Rewriting the input here puts the user's separator into the field while they type.
    input = withOwnSeparator(input);
    return QDoubleSpinBox::validate(input, pos);
}

double ItemNumberField::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(withOwnSeparator(text));
}

} // namespace kivo
