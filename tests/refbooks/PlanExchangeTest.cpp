/*
 * Carries plans from one database to another through a folder of dBase files and compares what
 * arrives. The detailed plans travel as a set of files covering PLANINDEX, PLAN2MONTH and
 * PLAN_DIV, the general plan as one file for PISTAC. Each test exports from the source, prepares
 * the target with rows that should be replaced, removed or kept, and imports. The failure tests
 * check that a broken set leaves the target as it was, and that the error text names the place.
 */
#include "refbooks/plans/PlanExchange.h"

#include "platform/dbf/DbfTable.h"
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::fb::Query;

namespace {

class PlanExchangeTest : public ::testing::Test {
protected:
    // The figures fit together: months of 60 + 60 make the plan's 120, 617.28 + 617.28 make its
    // 1234.56, and the split 45 + 15 makes the 60 of month 100. Month 101 has no split, and many
    // columns are left NULL, so the export meets both cases.
    void SetUp() override {
        // Two plans of 2025 (one with a split month, one reserve) and one of
        // 2024 in the source database.
        source.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, RY, SY, GY, "
                   "KY, PG_RY, SUM_RY, SUM_SY, GR_COST, YEARMIDBED, YEARWORKBED, LONGTIMEILL, "
                   "KID_BED) values (10, 7, 1, 1, 0, 2025, 5, 120, 1, 2, 3, 4, 1234.56, 0.01, "
                   "308.64, 30, 330, 9.25, 4);"
                   "insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, RY) "
                   "values (11, 8, 2, 3, 1, 2025, 6, 12);"
                   "insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE, RY) "
                   "values (12, 7, 1, 1, 2024, 5, 1);"
                   "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R, PGK_M) "
                   "values (100, 10, 1, 60, 617.28, 2);"
                   "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R) "
                   "values (101, 10, 2, 60, 617.28);"
                   "insert into PLAN_DIV (ID, PLAN2MONTH_ID, V_RY, D_RY, V_SY, D_SY) "
                   "values (1000, 100, 45, 15, 0, 0);"
                   "insert into PISTAC (ID, LPU, TS, MEDFIO, STACSQ, STFIN1, MIDYEARBED, "
                   "PIMONEYOUT) values (1, 7, 1, 'Сидорова А.Я.', 1500.5, 10.25, 30, 99.99);");
    }
    platform::fb::ResultTable rows(testsupport::TemplateDatabase& db, const QString& sql) {
        return Query(db.db(), sql).open();
    }
    // The table name is pasted into the SQL text, as a name cannot be a query parameter; pass only
    // names written in the tests.
    qint64 count(testsupport::TemplateDatabase& db, const QString& table) {
        return rows(db, QStringLiteral("select count(*) from %1").arg(table)).integer(0, 0);
    }

    testsupport::YearDatabase source;
    testsupport::YearDatabase target;
    testsupport::TempDir folder;
};

} // namespace

TEST_F(PlanExchangeTest, PlansRoundTripAndReplaceOnlyTheFilesYears) {
    int steps = 0;
    // Six is the number of records in the source: 3 plans, 2 months and 1 split. The import below
    // returns the same total.
    exportPlanFiles(source.db(), folder.path(), [&steps](int done, int total) {
        EXPECT_EQ(total, 6);
        steps = done;
    });
    EXPECT_EQ(steps, 6);
    // Target: a 2025 plan that the files replace (its children's beds stay),
    // a 2025 plan the files do not know (it goes with its months), and a
    // 2023 plan that stays.
    target.run(
        "insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE, RY, KID_BED, DATEFROM) "
        "values (10, 7, 1, 1, 2025, 5, 1, 6, '01.01.2025');"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, COMMENTS) "
        "values (100, 10, 1, 1, 'уточнить');"
        "insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (20, 9, 1, 1, 2025, 5);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH) values (200, 20, 1);"
        "insert into PLAN_DIV (ID, PLAN2MONTH_ID) values (2000, 200);"
        "insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (30, 9, 1, 1, 2023, "
        "5);");
    // Any file of the set can stand for the whole: PlanDiv.dbf is named here and ProfPlan.dbf in
    // the next test, and the others are found beside it.
    const int read = importPlanFiles(target.db(), folder.file("PlanDiv.dbf"), 2025);
    EXPECT_EQ(read, 6);

    const auto plans = rows(target, "select ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, RY, SY, GY, "
                                    "KY, PG_RY, SUM_RY, SUM_SY, GR_COST, YEARMIDBED, YEARWORKBED, "
                                    "LONGTIMEILL, KID_BED, DATEFROM from PLANINDEX order by ID");
    // Plans 10, 11 and 12 come from the files and 30 was there before; plan 20 is gone. Plan 12 is
    // of 2024 and arrives too, although the call names 2025.
    ASSERT_EQ(plans.rowCount(), 4);
    EXPECT_EQ(plans.integer(0, 0), 10);
    // In the order of the select, columns 0 to 17. KID_BED is column 18 and is checked apart,
    // because there the target's 6 must win over the source's 4.
    const QList<double> expected{10, 7, 1, 1,       0,    2025,   5,  120, 1,
                                 2,  3, 4, 1234.56, 0.01, 308.64, 30, 330, 9.25};
    for (int column = 0; column < expected.size(); ++column) {
        EXPECT_NEAR(plans.number(0, column), expected.at(column), 1e-6) << column;
    }
    EXPECT_EQ(plans.integer(0, 18), 6); // not in the files: kept
    EXPECT_EQ(plans.date(0, 19), QDate(2025, 1, 1));
    EXPECT_EQ(plans.integer(1, 4), 1); // the reserve flag travels
    EXPECT_EQ(plans.integer(2, 5), 2024);
    EXPECT_EQ(plans.integer(3, 0), 30); // another year: untouched
    EXPECT_EQ(count(target, "PLAN2MONTH"), 2);
    // The source has no comment on month 100, so this text can only be the target's own: replacing
    // a month does not wipe it.
    EXPECT_EQ(rows(target, "select COMMENTS from PLAN2MONTH where ID = 100").text(0, 0),
              "уточнить");
    EXPECT_NEAR(rows(target, "select SUM_R from PLAN2MONTH where ID = 101").number(0, 0), 617.28,
                1e-6);
    const auto split = rows(target, "select ID, PLAN2MONTH_ID, V_RY, D_RY from PLAN_DIV");
    ASSERT_EQ(split.rowCount(), 1);
    EXPECT_EQ(split.integer(0, 1), 100);
    EXPECT_EQ(split.integer(0, 2), 45);
    EXPECT_EQ(split.integer(0, 3), 15);
}

// Two failures at different depths: a file that is absent, found before anything is read, and a
// bad record met while rows are being written. Plan 20 is the witness, since a successful import
// for 2025 would remove it.
TEST_F(PlanExchangeTest, MissingFileAndBadRecordLeaveTheDatabaseAsItWas) {
    exportPlanFiles(source.db(), folder.path());
    target.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (20, 9, 1, 1, "
               "2025, 5);");
    QFile::remove(folder.file("PlanIdx.dbf"));
    EXPECT_EQ(missingPlanFile(folder.file("ProfPlan.dbf")), "PlanIdx.dbf");
    // The text of the error is compared, which EXPECT_THROW cannot do, hence the try block. FAIL
    // keeps the test from passing when nothing is thrown.
    try {
        importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025);
        FAIL() << "a missing file must stop the import";
    } catch (const PlanExchangeError& e) {
        EXPECT_EQ(e.text(),
                  "Загрузка плановых показателей невозможна т.к. отсутствует файл PlanIdx.dbf");
    }
    // A split whose key collides inside the file fails at the second insert:
    // everything before it is rolled back.
    exportPlanFiles(source.db(), folder.path());
    {
        platform::dbf::DbfTable div(folder.file("PlanDiv.dbf"), platform::text::CodePage::Cp866,
                                    platform::dbf::OpenMode::ReadWrite);
        // Key 1000 already belongs to the split of month 100. The new record points at month 101,
        // which exists, so the key is the only thing wrong with it.
        div.appendRecord(QVariantList{1000, 101, 1, 1});
        div.close();
    }
    EXPECT_ANY_THROW(importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025));
    // The old plan is back and alone: both the removal of plan 20 and the plans and months written
    // before the bad split were undone.
    EXPECT_EQ(count(target, "PLANINDEX"), 1);
    EXPECT_EQ(rows(target, "select ID from PLANINDEX").integer(0, 0), 20);
    EXPECT_EQ(count(target, "PLAN2MONTH"), 0);
}

// Records are counted from 1 in the order of the plans' IDs, so plan 11 is record 2. Its six-digit
// RY does not fit the field, and the export stops with an error that says where.
TEST_F(PlanExchangeTest, NumberTooLargeForItsFieldNamesRecordAndField) {
    source.run("update PLANINDEX set RY = 123456 where ID = 11;");
    try {
        exportPlanFiles(source.db(), folder.path());
        FAIL() << "a cut value must not be written";
    } catch (const PlanExchangeError& e) {
        EXPECT_TRUE(e.text().contains("ProfPlan.dbf")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("запись 2")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("RY")) << e.text().toStdString();
    }
}

// The general plan is replaced as a whole: row 5 belongs to an institution the file does not
// mention and still goes. The name is Cyrillic, so it also shows that the text survives the file's
// code page in both directions.
TEST_F(PlanExchangeTest, GeneralPlanRoundTripKeepsTheName) {
    exportPlanCommon(source.db(), folder.path());
    target.run("insert into PISTAC (ID, LPU, TS, MEDFIO) values (5, 9, 2, 'старый');");
    EXPECT_EQ(importPlanCommon(target.db(), folder.file("PlanCommon.dbf")), 1);
    const auto row = rows(target, "select ID, LPU, TS, MEDFIO, STACSQ, STFIN1, MIDYEARBED, "
                                  "PIMONEYOUT from PISTAC");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.integer(0, 0), 1);
    EXPECT_EQ(row.text(0, 3), "Сидорова А.Я.");
    EXPECT_DOUBLE_EQ(row.number(0, 4), 1500.5);
    EXPECT_DOUBLE_EQ(row.number(0, 5), 10.25);
    EXPECT_EQ(row.integer(0, 6), 30);
    EXPECT_DOUBLE_EQ(row.number(0, 7), 99.99);
}
