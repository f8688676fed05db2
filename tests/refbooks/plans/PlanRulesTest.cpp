/*
 * Checks the plan rules with literal inputs and no database: totals, month splits, bed period
 * dates and average cost. The current moment is passed in as an argument, so no result depends on
 * the clock. Most tests walk a table of cases that sit on both sides of a limit, and name the
 * failing case by a trace or a message.
 */
#include "refbooks/plans/PlanRules.h"

#include <gtest/gtest.h>

using namespace refbooks;

TEST(PlanRules, TotalsFollowPaymentSourceAndYear) {
    // Counts add up to 10+1+2+3 = 16 and the PG_ ones to 4+0+5+6 = 15.
    const QVariantMap row{{"RY", 10},        {"SY", 1},       {"GY", 2},
                          {"KY", 3},         {"PG_RY", 4},    {"PG_SY", QVariant()},
                          {"PG_GY", 5},      {"PG_KY", 6},    {"SUM_RY", 0.105},
                          {"SUM_SY", 100.2}, {"SUM_GY", 0.1}, {"SUM_KY", 0.2}};
    struct Case {
        int payMode;
        int year;
        bool shown;
    };
    // Modes 1, 6 and 7 show totals from 2010 on; 2009 hides them, and so do modes 2 and 3 even in
    // 2024.
    for (const Case& c : {Case{1, 2010, true}, Case{6, 2024, true}, Case{7, 2011, true},
                          Case{2, 2024, false}, Case{1, 2009, false}, Case{3, 2024, false}}) {
        SCOPED_TRACE(
            QStringLiteral("PayMode %1, year %2").arg(c.payMode).arg(c.year).toStdString());
        const PlanTotals totals = planTotals(row, c.payMode, c.year);
        EXPECT_EQ(totals.kdAll.has_value(), c.shown);
        EXPECT_EQ(totals.pgAll.has_value(), c.shown);
        EXPECT_EQ(totals.sumAll.has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(*totals.kdAll, 16);
            EXPECT_EQ(*totals.pgAll, 15);             // a null counts as 0
            // 0.105 becomes 0.11 before adding: 0.11+100.2+0.1+0.2 = 100.61, where the raw sum is
            // 100.605.
            EXPECT_DOUBLE_EQ(*totals.sumAll, 100.61); // each sum to the kopeck first
        }
    }
    EXPECT_FALSE(monthSplitAllowed(2010));
    EXPECT_TRUE(monthSplitAllowed(2011));
}

TEST(PlanRules, SplitHalvesStayWithinTheMonth) {
    struct Case {
        int entered, month, kept, other;
    };
    // Both halves add up to the month in each case, so 120 of 100 keeps 100 and leaves 0.
    for (const Case& c : {Case{30, 100, 30, 70}, Case{120, 100, 100, 0}, Case{-5, 100, 0, 100},
                          Case{0, 0, 0, 0}, Case{5, 0, 0, 0}, Case{100, 100, 100, 0}}) {
        const SplitPair pair = clampSplit(c.entered, c.month);
        EXPECT_EQ(pair.entered, c.kept) << c.entered << " of " << c.month;
        EXPECT_EQ(pair.other, c.other) << c.entered << " of " << c.month;
    }
}

TEST(PlanRules, BedPeriodAcceptance) {
    const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));
    const QDate latest(2025, 3, 1);
    struct Case {
        QDateTime start;
        QDate latest;
        BedPeriodVerdict verdict;
    };
    // A start must fall strictly after the latest one but may equal now. A null QTime means
    // midnight, so 11 June is already past noon of 10 June.
    const QList<Case> cases{
        {QDateTime(QDate(2025, 4, 1), QTime()), latest, BedPeriodVerdict::Accepted},
        {QDateTime(QDate(2025, 3, 2), QTime()), latest, BedPeriodVerdict::Accepted},
        {QDateTime(QDate(2025, 3, 1), QTime()), latest, BedPeriodVerdict::NotAfterLatest},
        {QDateTime(QDate(2025, 2, 1), QTime()), latest, BedPeriodVerdict::NotAfterLatest},
        {QDateTime(QDate(2025, 6, 11), QTime()), latest, BedPeriodVerdict::StartsInFuture},
        {QDateTime(QDate(2025, 6, 10), QTime(12, 0)), latest, BedPeriodVerdict::Accepted},
        {QDateTime(), latest, BedPeriodVerdict::NoStart},
        // No period yet: any start in the past is the first.
        {QDateTime(QDate(2001, 1, 1), QTime()), QDate(), BedPeriodVerdict::Accepted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkBedPeriod(c.start, now, c.latest), c.verdict)
            << c.start.toString().toStdString();
    }
    EXPECT_TRUE(bedPeriodRefusal(BedPeriodVerdict::NotAfterLatest, latest).contains("01.03.2025"));
    EXPECT_TRUE(bedPeriodRefusal(BedPeriodVerdict::Accepted, latest).isEmpty());
}

TEST(PlanRules, AverageCostIsZeroBelowOneHospitalisation) {
    EXPECT_DOUBLE_EQ(averageCost(1000, 3), 333.33);
    // Below one hospitalisation there is no division: 0.5 gives 0, not 2000.
    EXPECT_DOUBLE_EQ(averageCost(1000, 0), 0);
    EXPECT_DOUBLE_EQ(averageCost(1000, 0.5), 0);
}
