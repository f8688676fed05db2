/*
 * Pins the wording and arithmetic of the frequency report helpers. Plain values go in and finished
 * Russian captions or table rows come out, so the cases need no database or form.
 */
#include "register/search/FreqRules.h"

#include <gtest/gtest.h>

using namespace reg;

namespace {

TEST(FreqRulesTest, StatisticsCountPatientsPerNumberOfStays) {
    using Rows = QList<FreqStatRow>;
    // The input holds one number of stays per patient. The last row adds up stays, not patients: 3
    // * 2 + 1 * 4 = 10.
    EXPECT_EQ(FreqStatistics({2, 2, 2, 4}), (Rows{{"2", "3"}, {"4", "1"}, {"ВСЕГО", "10"}}));
    EXPECT_EQ(FreqStatistics({1, 2, 2, 5}),
              (Rows{{"1", "1"}, {"2", "2"}, {"5", "1"}, {"ВСЕГО", "10"}}));
    EXPECT_EQ(FreqStatistics({3}), (Rows{{"3", "1"}, {"ВСЕГО", "3"}}));
    EXPECT_EQ(FreqStatistics({}), (Rows{{"ВСЕГО", "0"}}));
}

TEST(FreqRulesTest, Captions) {
    EXPECT_EQ(FreqTypesText({true, true, true, true}),
              "круглосуточного; дневного при поликлинике; на дому; дневного при стационаре");
    // A partial choice keeps the separator after its last kind, while all four together end
    // without one.
    EXPECT_EQ(FreqTypesText({false, true, false, false}), "дневного при поликлинике; ");
    EXPECT_EQ(FreqTypesList({true, false, true, false}), "(круглосуточный,на дому)");
    EXPECT_EQ(FreqTypesList({}), "()");
    EXPECT_EQ(FreqPatientLine("Иванов", " Иван ", "М", "1950"), "Иванов И, Муж., 1950г.р.");
    EXPECT_EQ(FreqPatientLine("Петрова", "Анна", "Ж", "1960"), "Петрова А, Жен., 1960г.р.");
    EXPECT_EQ(FreqPatientLine("Петрова", "", "", "1960"), "Петрова, 1960г.р.");
    EXPECT_EQ(FreqPatientLine("Петрова", "Анна", "", ""), "Петрова А");
    EXPECT_EQ(FreqListTitle("DRYEAR"), "Дата рождения");
    EXPECT_EQ(FreqListTitle("FMALE"), "Пол");
    EXPECT_EQ(FreqListTitle("POL"), "");
}

} // namespace
