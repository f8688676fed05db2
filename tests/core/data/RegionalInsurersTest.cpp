#include "core/data/RegionalInsurers.h"

#include <gtest/gtest.h>

using namespace core;

// Codes come from CHAR columns and dBase files padded with blanks: a padded
// code is still the insurer, a longer number is not.
TEST(RegionalInsurers, CodesAreComparedTrimmed) {
    const struct {
        const char* polis;
        std::optional<RegionalInsurer> insurer;
        int actsCode;
    } cases[] = {
        {"2778", RegionalInsurer::First, 45001},
        {" 2778", RegionalInsurer::First, 45001},
        {"2779  ", RegionalInsurer::Second, 45002},
        {"2989", RegionalInsurer::Third, 45},
        {"27780", std::nullopt, 45},
        {"4040", std::nullopt, 45},
        {"", std::nullopt, 45},
    };
    for (const auto& c : cases) {
        const QString polis = QString::fromLatin1(c.polis);
        EXPECT_EQ(regionalInsurerOf(polis), c.insurer) << c.polis;
        EXPECT_EQ(actsInsurerCode(polis), c.actsCode) << c.polis;
    }
    // Only the first two insurers have acts codes of their own; the batch
    // tells "none" apart from the fund's code.
    EXPECT_EQ(regionalActsCode(QStringLiteral("2989")), std::nullopt);
}

TEST(RegionalInsurers, TablesByInsurerAndCodeLists) {
    const std::array<int, 3> columns = {2, 6, 10};
    EXPECT_EQ(byRegionalInsurer(QStringLiteral("2779 "), columns, 0), 6);
    EXPECT_EQ(byRegionalInsurer(QStringLiteral("2989"), columns, 0), 10);
    EXPECT_EQ(byRegionalInsurer(QStringLiteral("1111"), columns, 0), 0);
    EXPECT_EQ(insurerCodeList(), QStringLiteral("'2778', '2779', '2989'"));
    EXPECT_EQ(insurerCodeList({RegionalInsurer::Second}), QStringLiteral("'2779'"));
}
