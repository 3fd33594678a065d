/*
 * Tests the decimal number helpers. Parsing accepts a point or a comma as the decimal mark and
 * rejects anything that is not a plain number. Writing always uses a point with a fixed count of
 * decimals. A number field's decimal count is read from its properties and held to a range.
 */
#include "model/DecimalNumbers.h"
#include "model/ItemU.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kivo;

namespace {

struct Typed
{
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<double> number;
};

class ParseDecimalNumber : public testing::TestWithParam<Typed>
{};

// What a user types or a file holds, whatever the language of the keyboard.
TEST_P(ParseDecimalNumber, ReadsPointsAndCommasAlike)
{
    const Typed typed = GetParam();
    const std::optional<double> parsed = parseDecimalNumber(QString::fromUtf8(typed.text));
    // Checked with ASSERT first, so the values are compared only when both exist.
    ASSERT_EQ(parsed.has_value(), typed.number.has_value()) << typed.text;
    if (parsed) {
        EXPECT_DOUBLE_EQ(*parsed, *typed.number) << typed.text;
    }
}

// A single mark is decimal. When both marks appear, the last one is decimal, so "1,234.5" and
// "1.234,5" both give 1234.5, and a repeated mark groups thousands. Exponents, infinity, units,
// double signs and a lone comma are rejected.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimalNumber,
                         testing::Values(Typed{"45.50", 45.5}, Typed{"45,50", 45.5},
                                         Typed{" 7 ", 7.0}, Typed{"-0,25", -0.25}, Typed{"+3", 3.0},
                                         Typed{"1,234.5", 1234.5}, Typed{"1.234,5", 1234.5},
                                         Typed{"1.234.567", 1234567.0},
                                         Typed{"1,234,567", 1234567.0}, Typed{".5", 0.5},
                                         Typed{"4550", 4550.0}, Typed{"", std::nullopt},
                                         Typed{"abc", std::nullopt}, Typed{"1e5", std::nullopt},
                                         Typed{"inf", std::nullopt}, Typed{"12 EUR", std::nullopt},
                                         Typed{"--1", std::nullopt}, Typed{",", std::nullopt}));

// 5.6875 rounds to 5.69, -0.001 at two decimals loses its minus sign, and a request for 99
// decimals yields six.
TEST(DecimalText, WritesTheFieldsDecimalsWithAPoint)
{
    EXPECT_EQ(decimalText(45.5, 2), QStringLiteral("45.50"));
    EXPECT_EQ(decimalText(5.6875, 2), QStringLiteral("5.69"));
    EXPECT_EQ(decimalText(45.0, 0), QStringLiteral("45"));
    EXPECT_EQ(decimalText(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(decimalText(-1.5, 1), QStringLiteral("-1.5"));
    EXPECT_EQ(decimalText(1.0, 99), QStringLiteral("1.000000"));
}

// A missing property means 0 decimals; -3 is raised to 0 and 40 is lowered to kMostDecimals.
TEST(NumberFieldDecimals, AbsentMeansWholeNumbersAndOddValuesAreBounded)
{
    TItem field;
    field.ItemType = kItemNumberSelector;
    EXPECT_EQ(numberFieldDecimals(field), 0);
    field.PropsI.insert(kDecimalsProperty, 2);
    EXPECT_EQ(numberFieldDecimals(field), 2);
    field.PropsI.insert(kDecimalsProperty, -3);
    EXPECT_EQ(numberFieldDecimals(field), 0);
    field.PropsI.insert(kDecimalsProperty, 40);
    EXPECT_EQ(numberFieldDecimals(field), kMostDecimals);
}

} // namespace
