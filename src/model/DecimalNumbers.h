#pragma once

#include <QString>

#include <optional>

namespace kivo {

class TItem;

// The number of decimals a Number Field shows, kept in its integer property "Decimals". A
// project without it shows whole numbers, as it always did.
inline const QString kDecimalsProperty = QStringLiteral("Decimals");
constexpr int kMostDecimals = 6;
int numberFieldDecimals(const TItem& item);

// A number as a user or a file gives it: a point or a comma may separate the decimals, so that
// "45.50" and "45,50" are the same number whatever the user's language. When both occur, the
// last one separates the decimals and the other groups thousands ("1,234.5", "1.234,5"); one
// sign occurring more than once groups thousands ("1.234.567"). Blanks around it are ignored.
std::optional<double> parseDecimalNumber(const QString& text);

// The number with exactly that many decimals and a point, the form steps pass on and
// conditions, databases and formulas read.
QString decimalText(double number, int decimals);

} // namespace kivo
