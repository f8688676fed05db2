#include "refbooks/plans/PlanStore.h"

#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;
using platform::fb::Query;

namespace {

class PlanStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        year.run("insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапевтические');");
    }
    platform::fb::ResultTable rows(const QString& sql) { return Query(year.db(), sql).open(); }

    testsupport::YearDatabase year;
    const PlanStamp stamp{7, 2, 1, 2025, 1};
};

} // namespace

TEST_F(PlanStoreTest, SaveStampsTheRowAndSplitsItIntoMonths) {
    const int id =
        savePlanRow(year.db(), std::nullopt,
                    {{"PROFILE", 5}, {"RY", 120}, {"SUM_RY", 1200.5}, {"LPU", 99}}, stamp);
    const auto plan = rows(QStringLiteral("select LPU, TS, OPLAT, YEARS, NSZ, RY from PLANINDEX "
                                          "where ID = %1")
                               .arg(id));
    ASSERT_EQ(plan.rowCount(), 1);
    EXPECT_EQ(plan.integer(0, 0), 7); // the stamp wins over a typed institution
    EXPECT_EQ(plan.integer(0, 1), 2);
    EXPECT_EQ(plan.integer(0, 2), 1);
    EXPECT_EQ(plan.integer(0, 3), 2025);
    EXPECT_EQ(plan.integer(0, 4), 1);
    const auto months =
        rows(QStringLiteral("select count(*), sum(RY_M), sum(SUM_R) from PLAN2MONTH "
                            "where PLAN_IDX = %1")
                 .arg(id));
    EXPECT_EQ(months.integer(0, 0), 12);
    EXPECT_EQ(months.integer(0, 1), 120);
    EXPECT_NEAR(months.number(0, 2), 1200.5, 0.001);

    // Saving again updates in place.
    EXPECT_EQ(savePlanRow(year.db(), id, {{"PROFILE", 5}, {"RY", 24}}, stamp), id);
    EXPECT_EQ(rows("select count(*) from PLANINDEX").integer(0, 0), 1);
    EXPECT_EQ(rows(QStringLiteral("select RY_M from PLAN2MONTH where PLAN_IDX = %1 and N_MONTH = 3")
                       .arg(id))
                  .integer(0, 0),
              2);
}

TEST_F(PlanStoreTest, RowWithoutProfileIsRefused) {
    for (const QVariantMap& values : {QVariantMap{{"RY", 1}}, QVariantMap{{"PROFILE", QVariant()}},
                                      QVariantMap{{"PROFILE", QString(" ")}}}) {
        EXPECT_THROW(savePlanRow(year.db(), std::nullopt, values, stamp), PlanRefused);
    }
    EXPECT_EQ(rows("select count(*) from PLANINDEX").integer(0, 0), 0);
}

TEST_F(PlanStoreTest, LeavingTheMonthsRebuildsTheYear) {
    // Twelve months: bed-days 1..12 of level R (78), 3 hospitalisations of
    // level G worth 1000 (333.33 each), 3 of level R worth 1000 (the
    // unrounded 333.333... stored as the column's 333.33), 0 of level K.
    year.run("insert into PLANINDEX (ID, LPU, TS, OPLAT, PROFILE, RY, GY, PG_KY, SUM_KY, GK_COST) "
             "values (1, 7, 2, 1, 5, 999, 999, 5, 50, 10);");
    for (int month = 1; month <= 12; ++month) {
        year.run(QStringLiteral("insert into PLAN2MONTH (PLAN_IDX, N_MONTH, RY_M, PGG_M, SUM_G, "
                                "PGR_M, SUM_R, SUM_S) values (1, %1, %1, %2, %3, %2, %3, 0.1);")
                     .arg(month)
                     .arg(month == 1 ? 3 : 0)
                     .arg(month == 1 ? 1000 : 0));
    }
    // A row with no months.
    year.run("insert into PLANINDEX (ID, LPU, TS, OPLAT, PROFILE, RY, PG_RY, SUM_RY, GR_COST) "
             "values (2, 7, 2, 1, 5, 40, 2, 80, 40);");
    recomputePlanFromMonths(year.db(), 1);
    recomputePlanFromMonths(year.db(), 2);
    const auto plan = rows("select RY, GY, PG_GY, SUM_GY, GG_COST, PG_RY, GR_COST, PG_KY, GK_COST, "
                           "SUM_SY from PLANINDEX order by ID");
    EXPECT_EQ(plan.integer(0, 0), 78);
    EXPECT_EQ(plan.integer(0, 1), 0);
    EXPECT_EQ(plan.integer(0, 2), 3);
    EXPECT_DOUBLE_EQ(plan.number(0, 3), 1000);
    EXPECT_DOUBLE_EQ(plan.number(0, 4), 333.33);
    EXPECT_EQ(plan.integer(0, 5), 3);
    EXPECT_NEAR(plan.number(0, 6), 333.33, 0.005);
    EXPECT_EQ(plan.integer(0, 7), 0); // typed into the plan grid, replaced by the months
    EXPECT_DOUBLE_EQ(plan.number(0, 8), 0);
    EXPECT_DOUBLE_EQ(plan.number(0, 9), 1.2); // twelve times 0.1, to the kopeck
    for (int column = 0; column < 10; ++column) {
        EXPECT_FALSE(plan.isNull(1, column)) << column;
        EXPECT_EQ(plan.number(1, column), 0) << column;
    }
}

TEST_F(PlanStoreTest, SplitIsClampedAndRebuildsThePlan) {
    year.run("insert into PLANINDEX (ID, LPU, TS, OPLAT, PROFILE) values (1, 7, 2, 1, 5);");
    year.run("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, KY_M) values (11, 1, 1, "
             "100, 40, 0);");
    year.run("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, KY_M) values (12, 1, 2, "
             "10, 0, 0);");
    EXPECT_FALSE(loadSplit(year.db(), 11).id.has_value());
    MonthSplit split;
    split.vRY = 120; // more than the month
    split.vGY = -3;  // below zero
    split.vKY = 7;   // a level the month does not have
    saveSplit(year.db(), 11, split, true);
    const MonthSplit stored = loadSplit(year.db(), 11);
    ASSERT_TRUE(stored.id.has_value());
    EXPECT_EQ(stored.vRY, 100);
    EXPECT_EQ(stored.dRY, 0);
    EXPECT_EQ(stored.vGY, 0);
    EXPECT_EQ(stored.dGY, 40);
    EXPECT_EQ(stored.vKY, 0);
    EXPECT_EQ(stored.dKY, 0);
    // Applied to February; the plan row rebuilt from its months.
    EXPECT_EQ(splitMonths(year.db(), 1), (QStringList{"11", "12"}));
    EXPECT_TRUE(monthHasSplit(year.db(), 12));
    EXPECT_EQ(rows("select RY from PLANINDEX where ID = 1").integer(0, 0), 110);

    // Saving an existing split updates it; deleting it removes only its month's.
    split = stored;
    split.vRY = 60;
    saveSplit(year.db(), 11, split, false);
    EXPECT_EQ(loadSplit(year.db(), 11).dRY, 40);
    EXPECT_EQ(rows("select count(*) from PLAN_DIV").integer(0, 0), 2);
    deleteSplit(year.db(), 11);
    EXPECT_EQ(splitMonths(year.db(), 1), QStringList{"12"});
}

TEST_F(PlanStoreTest, GeneralPlanRowAndItsTotal) {
    const int id = savePistac(year.db(), std::nullopt,
                              {{"MEDFIO", "Петров П.П."}, {"STFIN1", 1.5}, {"STFIN5", 2.25}}, 7, 2);
    savePistac(year.db(), id, {{"STFIN2", 10}}, 7, 2);
    const auto row = rows("select LPU, TS, MEDFIO, STFIN1, STFIN2, STFIN5 from PISTAC");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.integer(0, 0), 7);
    EXPECT_EQ(row.text(0, 2), "Петров П.П.");
    EXPECT_DOUBLE_EQ(pistacTotal({{"STFIN1", row.number(0, 3)},
                                  {"STFIN2", row.number(0, 4)},
                                  {"STFIN3", QVariant()},
                                  {"STFIN5", row.number(0, 5)}}),
                     13.75);
}

// A stored period changed in the grid is written as typed and closes no
// period: the latest one would otherwise close itself before its own start.
TEST_F(PlanStoreTest, ChangedBedPeriodKeepsItsStartBeforeItsEnd) {
    const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));
    year.run("insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG, DATEEND) values (1, 7, "
             "2, 5, 10, '01.10.2024', '31.12.2024');"
             "insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG) values (2, 7, 2, 5, 10, "
             "'01.01.2025');");
    const QDate latest = latestBedStart(year.db(), 7, 2, 5);
    BedPeriod latestPeriod{2, 10, 0, QDateTime(QDate(2025, 1, 17), QTime())};
    EXPECT_EQ(saveBedPeriod(year.db(), 7, 2, 5, latest, latestPeriod, now,
                            {{"DATEBEG", QDate(2025, 1, 1)}}),
              "");
    // An earlier period's beds may change too: its start stays before the latest.
    BedPeriod earlier{1, 12, 1, QDateTime(QDate(2024, 10, 1), QTime())};
    EXPECT_EQ(saveBedPeriod(year.db(), 7, 2, 5, latest, earlier, now, {{"KOLVO", 10}}), "");
    const QStringList after = refbookstest::everyColumn(year.db(), "PLAN_KOEK");
    EXPECT_EQ(rows("select DATEBEG, DATEEND, KOLVO from PLAN_KOEK where ID = 2").date(0, 0),
              QDate(2025, 1, 17));
    EXPECT_TRUE(rows("select DATEEND from PLAN_KOEK where ID = 2").isNull(0, 0));
    EXPECT_EQ(rows("select DATEEND, KOLVO from PLAN_KOEK where ID = 1").date(0, 0),
              QDate(2024, 12, 31));
    EXPECT_EQ(rows("select KOLVO from PLAN_KOEK where ID = 1").integer(0, 0), 12);

    // A start past the period's own end is refused, and so is such a row
    // by the database itself.
    earlier.start = QDateTime(QDate(2025, 1, 5), QTime());
    EXPECT_EQ(saveBedPeriod(year.db(), 7, 2, 5, latest, earlier, now, {}),
              "Период не записан: дата начала позже 31.12.2024, даты окончания периода");
    EXPECT_ANY_THROW(year.run("update PLAN_KOEK set DATEEND = '16.01.2025' where ID = 2;"));
    EXPECT_EQ(refbookstest::everyColumn(year.db(), "PLAN_KOEK"), after);
}

TEST_F(PlanStoreTest, NewBedPeriodClosesThePreviousOneTheDayBefore) {
    const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));
    year.run("insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG) values (1, 7, 2, 5, 10, "
             "'01.01.2025');");
    // Same institution and profile of another type of care: untouched.
    year.run("insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG) values (2, 7, 1, 5, 10, "
             "'01.01.2025');");
    const QDate latest = latestBedStart(year.db(), 7, 2, 5);
    EXPECT_EQ(latest, QDate(2025, 1, 1));
    EXPECT_FALSE(latestBedStart(year.db(), 7, 2, 6).isValid());

    BedPeriod period{std::nullopt, 12, 3, QDateTime(QDate(2025, 1, 1), QTime())};
    EXPECT_FALSE(saveBedPeriod(year.db(), 7, 2, 5, latest, period, now).isEmpty());
    period.start = QDateTime(QDate(2025, 6, 11), QTime());
    EXPECT_FALSE(saveBedPeriod(year.db(), 7, 2, 5, latest, period, now).isEmpty());
    EXPECT_EQ(rows("select count(*) from PLAN_KOEK").integer(0, 0), 2);

    period.start = QDateTime(QDate(2025, 4, 1), QTime());
    EXPECT_TRUE(saveBedPeriod(year.db(), 7, 2, 5, latest, period, now).isEmpty());
    const auto koek = rows("select ID, DATEEND, KOLVO, DET_KOLVO, LPU, TS, PROFIL from PLAN_KOEK "
                           "order by ID");
    ASSERT_EQ(koek.rowCount(), 3);
    EXPECT_EQ(koek.date(0, 1), QDate(2025, 3, 31));
    EXPECT_TRUE(koek.isNull(1, 1));
    EXPECT_TRUE(koek.isNull(2, 1));
    EXPECT_EQ(koek.integer(2, 2), 12);
    EXPECT_EQ(koek.integer(2, 3), 3);
    EXPECT_EQ(latestBedStart(year.db(), 7, 2, 5), QDate(2025, 4, 1));
}

// A stored period's start moved back into the period before it would give
// the days between two bed counts: refused, as a start past its end is. A
// move that stays clear of the other period goes through.
TEST_F(PlanStoreTest, AStoredPeriodMayNotReachBackIntoAnother) {
    const QDateTime now(QDate(2025, 8, 1), QTime(12, 0));
    year.run("insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG, DATEEND) values (1, 7, "
             "2, 5, 10, '01.01.2025', '31.05.2025');"
             "insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG) values (2, 7, 2, 5, 12, "
             "'01.06.2025');"
             // Another type of care's period of those days is no conflict.
             "insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DATEBEG) values (3, 7, 1, 5, 4, "
             "'01.01.2025');");
    const QDate latest = latestBedStart(year.db(), 7, 2, 5);
    const QStringList before = refbookstest::everyColumn(year.db(), "PLAN_KOEK");

    BedPeriod moved{2, 12, 0, QDateTime(QDate(2025, 4, 1), QTime())};
    EXPECT_EQ(
        saveBedPeriod(year.db(), 7, 2, 5, latest, moved, now, {{"DATEBEG", QDate(2025, 6, 1)}}),
        "Период не записан: он пересекается с периодом с 01.01.2025 по 31.05.2025; дата "
        "начала должна быть позже 31.05.2025");
    EXPECT_EQ(refbookstest::everyColumn(year.db(), "PLAN_KOEK"), before);

    // The earlier one moved back stays clear of the later one: stored.
    BedPeriod earlier{1, 10, 0, QDateTime(QDate(2024, 12, 1), QTime())};
    EXPECT_EQ(
        saveBedPeriod(year.db(), 7, 2, 5, latest, earlier, now, {{"DATEBEG", QDate(2025, 1, 1)}}),
        "");
    moved.start = QDateTime(QDate(2025, 6, 1), QTime());
    EXPECT_EQ(
        saveBedPeriod(year.db(), 7, 2, 5, latest, moved, now, {{"DATEBEG", QDate(2025, 6, 1)}}),
        "");
}
