/*
 * Pins the arithmetic of the breakdown columns: ties round to the even digit, averages are rounded
 * quotients that give 0 for a zero divisor, and shares are cut to three significant digits before
 * they are printed.
 */
#include "register/breakdowns/BreakdownRules.h"

#include <gtest/gtest.h>

using namespace reg;

TEST(BreakdownRulesTest, RoundingTakesHalvesToEven) {
    // The decimal value decides a tie, not its binary form: 2.675 is stored slightly below the
    // tie, yet must give 2.68, as 8 is even.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {9.5, 0, 10},
        {8.5, 0, 8},
        {-2.5, 0, -2},
        {2.4, 0, 2},
        {2.675, 2, 2.68},
        {2.665, 2, 2.66},
        {0.125, 2, 0.12},
        {1.005, 2, 1.00},
        {2.6749, 2, 2.67},
        {105.289, 2, 105.29},
        {1e7 + 0.015, 2, 1e7 + 0.02},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfEven(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    }
}

TEST(BreakdownRulesTest, PerPatientAndPerDayColumns) {
    // 10 sheets with 95 bed-days: 9.5, and the whole number of that is 10.
    EXPECT_EQ(KdPerPatient(95, 10), 10);
    EXPECT_EQ(KdPerPatient(85, 10), 8);
    // Two steps: 2.495 is 2.50 first, and 2.50 goes to the even 2.
    EXPECT_EQ(KdPerPatient(2.495, 1), 2);
    EXPECT_EQ(KdPerPatient(7, 3), 2);
    EXPECT_EQ(KdPerPatient(5, 0), 0);
    EXPECT_DOUBLE_EQ(CostPerPatient(100, 3), 33.33);
    EXPECT_DOUBLE_EQ(CostPerPatient(100, 0), 0);
    EXPECT_DOUBLE_EQ(CostPerBedDay(2000.5, 19), 105.29);
    EXPECT_DOUBLE_EQ(CostPerBedDay(2000.5, 0), 0);
}

// One of three is 33.333 percent, which becomes 33.3 and prints as "33.30"; a total of zero prints
// "0.00".
TEST(BreakdownRulesTest, ShareHasThreeSignificantDigitsShownWithTwoDecimals) {
    const struct {
        double count;
        double total;
        const char* text;
    } cases[] = {
        {25, 200, "12.50"},   {1, 3, "33.30"},   {2, 3, "66.70"},
        {200, 200, "100.00"}, {1, 1000, "0.10"}, {1, 0, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentText(c.count, c.total), c.text) << c.count << "/" << c.total;
    }
}
