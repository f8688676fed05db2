/*
 * Checks that amounts are formatted one way and that the typed form, including the formatted text
 * itself, reads back as the same number.
 */
#include "platform/widgets/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::widgets;

namespace {

const QChar kGroup(0x00A0);

// Underscores in the expected texts stand for the no-break space, which would be invisible in the
// table.
QString grouped(const char* text) {
    return QString::fromLatin1(text).replace(QLatin1Char('_'), kGroup);
}

} // namespace

// The figures the windows showed as a program's internals, and what a user types back.
TEST(NumberText, MoneyReadsAlikeWhereverItIsShownAndTyped) {
    const struct {
        double value;
        const char* shown;
    } money[] = {
        {1385261.87, "1_385_261.87"}, {292738.99000000005, "292_738.99"},
        {478157.3, "478_157.30"},     {30, "30.00"},
        {-1234.5, "-1_234.50"},       {-0.001, "0.00"},
    };
    for (const auto& row : money) {
        EXPECT_EQ(moneyText(row.value), grouped(row.shown)) << row.shown;
        // -0.001 rounds to negative zero, and adding 0.0 makes that a plain zero.
        EXPECT_DOUBLE_EQ(typedNumber(moneyText(row.value)).value_or(-1),
                         std::round(row.value * 100) / 100 + 0.0)
            << row.shown;
    }
    EXPECT_EQ(countText(30), "30");
    EXPECT_EQ(countText(123456), "123456");
    // Ordinary spaces and a decimal comma are accepted too.
    EXPECT_DOUBLE_EQ(typedNumber(" 1 385 261,87 ").value_or(-1), 1385261.87);
    EXPECT_DOUBLE_EQ(typedNumber("2.25").value_or(-1), 2.25);
    // Empty text is no number, not zero.
    EXPECT_FALSE(typedNumber("").has_value());
    EXPECT_FALSE(typedNumber("12 р").has_value());
}
