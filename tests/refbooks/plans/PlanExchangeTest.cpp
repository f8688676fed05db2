/*
 * Checks that plans exported to DBF files come back into a database with their values intact, and
 * that a refused export or import leaves the old state. A typical test exports the source database
 * to a temporary folder, may edit the files there, and imports them into the target or back into
 * the source. The yearly plan travels as three linked files: ProfPlan.dbf holds plan rows,
 * PlanIdx.dbf their months and PlanDiv.dbf the splits of months; the general plan is
 * PlanCommon.dbf alone. Refusals arrive as PlanExchangeError, whose text is compared in whole or
 * in part. Roundings are agreed to by handing their lines back to the export.
 */
#include "refbooks/plans/PlanExchange.h"

#include "platform/dbf/DbfTable.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/kit/LoadQuestions.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace refbooks;
using platform::fb::Query;

namespace {

// googletest builds a new fixture object for each test, so the databases and the folder start
// afresh and no test sees rows or files of another.
class PlanExchangeTest : public ::testing::Test {
protected:
    // Many expected texts rest on these rows. Plans 10, 11 and 12 become records 1, 2 and 3 of
    // ProfPlan.dbf, months 100 and 101 records 1 and 2 of PlanIdx.dbf, and split 1000 record 1 of
    // PlanDiv.dbf. Adding or reordering a row here changes record numbers, the progress total of 6
    // and the counts checked below.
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
    // The Query is a temporary that is gone when the caller gets the result, so callers work with
    // the returned table alone.
    platform::fb::ResultTable rows(testsupport::TemplateDatabase& db, const QString& sql) {
        return Query(db.db(), sql).open();
    }
    // The table name is put into the statement text because SQL parameters can carry values but
    // not identifiers; pass only table names written in the tests.
    qint64 count(testsupport::TemplateDatabase& db, const QString& table) {
        return rows(db, QStringLiteral("select count(*) from %1").arg(table)).integer(0, 0);
    }

    // Two separate databases show that the values really travelled through the files. Tests that
    // import back into the source check the opposite: that nothing changes when the rows already
    // exist.
    testsupport::YearDatabase source;
    testsupport::YearDatabase target;
    testsupport::TempDir folder;
};

} // namespace

// The replaced years are those found in the files, here 2024 and 2025. A plan with a known ID is
// updated in place, a plan of those years missing from the files is removed with its months and
// splits, and 2023 is not touched.
TEST_F(PlanExchangeTest, PlansRoundTripAndReplaceOnlyTheFilesYears) {
    int steps = 0;
    // Progress counts records over all three files together: 3 plans + 2 months + 1 split = 6. The
    // total is the same at every call, and the last call has to report it as done.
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
    // One of the three files may be named; the other two are found beside it. The year 2025 passed
    // here does not limit the load, since the 2024 plan is expected in the target as well.
    const int read = importPlanFiles(target.db(), folder.file("PlanDiv.dbf"), 2025);
    EXPECT_EQ(read, 6);

    const auto plans = rows(target, "select ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, RY, SY, GY, "
                                    "KY, PG_RY, SUM_RY, SUM_SY, GR_COST, YEARMIDBED, YEARWORKBED, "
                                    "LONGTIMEILL, KID_BED, DATEFROM from PLANINDEX order by ID");
    // Plans 10, 11 and 12 from the files plus 30 of 2023; plan 20 is gone. An assertion that ends
    // the test is used because the checks that follow index these rows.
    ASSERT_EQ(plans.rowCount(), 4);
    EXPECT_EQ(plans.integer(0, 0), 10);
    // The values follow the first 18 columns of the select in the same order. KID_BED and DATEFROM
    // come after them as columns 18 and 19, so a column added to the select must go at the end or
    // shift those indexes.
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
    // Months 100 and 101 of plan 10 remain. Month 200 went with plan 20, and its split 2000 too,
    // which is why PLAN_DIV holds a single row below.
    EXPECT_EQ(count(target, "PLAN2MONTH"), 2);
    // The files carry no COMMENTS, so the text survives only because month 100 is updated rather
    // than deleted and inserted again.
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

// Two failures at different depths: a missing file is noticed from the folder alone, while a
// repeated key shows up when most rows have already been written. Plan 20 is the witness, as a
// completed load of 2025 would have removed it.
TEST_F(PlanExchangeTest, MissingFileAndBadRecordLeaveTheDatabaseAsItWas) {
    exportPlanFiles(source.db(), folder.path());
    target.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (20, 9, 1, 1, "
               "2025, 5);");
    // The file removed is not the one named to the import, so the check has to look for the whole
    // set and not just for the chosen file.
    QFile::remove(folder.file("PlanIdx.dbf"));
    EXPECT_EQ(missingPlanFile(folder.file("ProfPlan.dbf")), "PlanIdx.dbf");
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
        // The values go in by position, starting with the key and the month. Key 1000 is already
        // used by record 1, and month 101 exists in PlanIdx.dbf, so the key is the only thing
        // wrong with this record and the error names record 2.
        div.appendRecord(QVariantList{1000, 101, 1, 1});
        div.close();
    }
    try {
        importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025);
        FAIL() << "a repeated key must stop the import";
    } catch (const PlanExchangeError& e) {
        EXPECT_TRUE(e.text().startsWith("Загрузка плановых показателей невозможна.\nФайл "
                                        "PlanDiv.dbf, запись 2: "))
            << e.text().toStdString();
    }
    // Plans and months are loaded before splits, so by the time of the collision plan 20 had been
    // replaced. Finding it alone again, with no months, shows that the deletions were undone
    // together with the insertions.
    EXPECT_EQ(count(target, "PLANINDEX"), 1);
    EXPECT_EQ(rows(target, "select ID from PLANINDEX").integer(0, 0), 20);
    EXPECT_EQ(count(target, "PLAN2MONTH"), 0);
}

// The general plan is replaced as a whole, so a refusal at record 2 comes after the old row 5 was
// due to go. Comparing every column before and after shows that it is back unchanged.
TEST_F(PlanExchangeTest, GeneralPlanRecordTheDatabaseRefusesIsNamed) {
    source.run("insert into PISTAC (ID, LPU, TS) values (2, 8, 1);");
    exportPlanCommon(source.db(), folder.path());
    {
        platform::dbf::DbfTable file(folder.file("PlanCommon.dbf"), platform::text::CodePage::Cp866,
                                     platform::dbf::OpenMode::ReadWrite);
        // The file is written with two valid records first and spoiled afterwards, because the
        // source table itself would not accept the same key twice.
        file.setValue(2, "ID", 1); // the key of record 1 again
        file.close();
    }
    target.run("insert into PISTAC (ID, LPU, TS, MEDFIO) values (5, 9, 2, 'старый');");
    const QStringList before = refbookstest::everyColumn(target.db(), "PISTAC");
    try {
        importPlanCommon(target.db(), folder.file("PlanCommon.dbf"));
        FAIL() << "a repeated key must stop the import";
    } catch (const PlanExchangeError& e) {
        EXPECT_TRUE(e.text().startsWith("Загрузка плановых показателей невозможна.\nФайл "
                                        "PlanCommon.dbf, запись 2: "))
            << e.text().toStdString();
    }
    EXPECT_EQ(refbookstest::everyColumn(target.db(), "PISTAC"), before);
}

// Plan 11 is the second record of ProfPlan.dbf, so the message has to say record 2 and field RY.
// The value has six digits, more than the field takes, and no rounding could help, so the export
// stops rather than cutting digits off.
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

TEST_F(PlanExchangeTest, GeneralPlanRoundTripKeepsTheName) {
    exportPlanCommon(source.db(), folder.path());
    target.run("insert into PISTAC (ID, LPU, TS, MEDFIO) values (5, 9, 2, 'старый');");
    // One record is read, and the old row 5 disappears because PISTAC has no years to limit the
    // replacement. The Cyrillic name shows that the text is encoded for the file and decoded again
    // on the way back.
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

// Importing a database's own export must be invisible. That needs two things: doubles written with
// enough digits to read back as the same value, and rows matched by ID and updated, so that
// columns absent from the files are left alone.
TEST_F(PlanExchangeTest, ExportThenImportChangesNoColumnOfAnyRow) {
    // Doubles with more decimals than the field lists give, and the
    // columns the files do not carry.
    Query plan(source.db(), "update PLANINDEX set LONGTIMEILL = :LONG, SUM_SY = :SUM, "
                            "YEARMIDBED_CALC = :CALC, DATEFROM = '01.01.2025', DATETO = "
                            "'31.12.2025' where ID = 10");
    // 37/3 has no finite decimal form; the shortest text that reads back as the same double is
    // 12.333333333333334. Parameters hand the exact doubles to the database instead of a decimal
    // text that might already be rounded.
    plan.setParam("LONG", 37.0 / 3.0);
    plan.setParam("SUM", 1234.565);
    plan.setParam("CALC", 29.75);
    plan.exec();
    source.run("update PLAN2MONTH set COMMENTS = 'уточнить' where ID = 100;"
               "insert into PISTAC (ID, LPU, TS, MEDFIO, PP_3) values (2, 8, 2, null, 3);");
    Query common(source.db(), "update PISTAC set PP_3 = :PP3, STFIN2 = :FIN, PIMONEYOUT = :OUT "
                              "where ID = 1");
    common.setParam("PP3", 0.125);
    // This sum is not the double 0.3: its shortest exact text is 0.30000000000000004, with 17
    // decimals. An export that printed fewer digits would change the row and be caught by the
    // comparison at the end.
    common.setParam("FIN", 0.1 + 0.2);
    common.setParam("OUT", -98765.4321);
    common.exec();
    // The snapshots are stored in the order of this table list, and the loop at the end walks the
    // same list with a running index; the two lists must stay equal.
    QList<QStringList> before;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV", "PISTAC"}) {
        before.append(refbookstest::everyColumn(source.db(), table));
    }

    exportPlanFiles(source.db(), folder.path());
    exportPlanCommon(source.db(), folder.path());
    // The summary is taken before the import, while the database and the files still describe the
    // same rows. All six counts are therefore zero; each sum is a short way to check three of
    // them, as counts cannot cancel out below zero.
    const PlanImportSummary summary =
        summarizePlanImport(source.db(), folder.file("ProfPlan.dbf"), 2025);
    EXPECT_EQ(summary.plansRemoved + summary.monthsRemoved + summary.splitsRemoved, 0);
    EXPECT_EQ(summary.plansAdded + summary.monthsAdded + summary.splitsAdded, 0);
    importPlanFiles(source.db(), folder.file("ProfPlan.dbf"), 2025);
    importPlanCommon(source.db(), folder.file("PlanCommon.dbf"));

    int index = 0;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV", "PISTAC"}) {
        EXPECT_EQ(refbookstest::everyColumn(source.db(), table), before.at(index++)) << table;
    }
}

// The general plan as the plan files: a value its field holds only
// rounded is refused unless the user agreed to the line that shows it.
TEST_F(PlanExchangeTest, AValueNoFieldCanHoldExactlyIsRefusedNotRounded) {
    Query common(source.db(), "update PISTAC set PP_1 = :PP1 where ID = 1");
    // 1.0e-25 has its first significant digit at the 25th decimal place, beyond what the field can
    // show, so the nearest value it can hold is 0.
    common.setParam("PP1", 1.0e-25);
    common.exec();
    try {
        exportPlanCommon(source.db(), folder.path());
        FAIL() << "a value that does not fit must not be written";
    } catch (const PlanExchangeError& e) {
        EXPECT_TRUE(e.text().contains("PlanCommon.dbf, запись 1") && e.text().contains("PP_1"))
            << e.text().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("PlanCommon.dbf")));

    const QStringList roundings = planCommonExportRoundings(source.db());
    ASSERT_EQ(roundings.size(), 1);
    EXPECT_TRUE(roundings.front().startsWith("Файл PlanCommon.dbf, запись 1, поле PP_1: хранится "))
        << roundings.front().toStdString();
    // Handing back the lines just reported stands for the user's consent. Only the reported value
    // changes, to 0; the name and STACSQ of the same record still arrive exactly.
    exportPlanCommon(source.db(), folder.path(), roundings);
    importPlanCommon(target.db(), folder.file("PlanCommon.dbf"));
    const auto row = rows(target, "select PP_1, MEDFIO, STACSQ from PISTAC where ID = 1");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_DOUBLE_EQ(row.number(0, 0), 0.0);
    EXPECT_EQ(row.text(0, 1), "Сидорова А.Я.");
    EXPECT_DOUBLE_EQ(row.number(0, 2), 1500.5);
}

// A number that needs more decimals than a 20-character field leaves
// beside a large value of its column is the one named: it is written
// rounded only when the user agreed, every other value exactly, and a
// refusal leaves no file at all, not even the files before it.
TEST_F(PlanExchangeTest, AValueThatFitsOnlyRoundedIsWrittenSoOnlyWhenAgreed) {
    // The database column and the field in the file can have different names, as LONGTIMEILL and
    // LONGTM do, so column serves the SQL while line holds the field name. The undo statement
    // returns the fixture's values after the case.
    struct Case {
        const char* table;
        const char* column;
        int id;
        double stored;
        const char* storedText;
        const char* neighbour; // a large value of the same column, when not in the fixture
        const char* undo;
        const char* line;
        double written;
    };
    // All values of a field share one number of decimals, set by the largest of them. In 20
    // characters 1234.56 takes 4 digits and the point, leaving 15 decimals; 123456789.5 takes 9
    // and the point, leaving 10; 1234567.89 takes 7 and the point, leaving 12. The neighbour is
    // thus what makes a value fail that would fit alone.
    const Case cases[] = {
        // 1234.56 of record 1 leaves 15 decimals: 1/3 needs 16.
        {"PLANINDEX", "SUM_RY", 11, 1.0 / 3.0, "0.3333333333333333", nullptr,
         "update PLANINDEX set SUM_RY = null where ID = 11",
         "Файл ProfPlan.dbf, запись 2, поле SUM_RY: хранится 0.3333333333333333, будет записано "
         "0.333333333333333",
         0.333333333333333},
        // 123456789.5 of record 3 leaves 10 decimals: the stay length needs 12.
        {"PLANINDEX", "LONGTIMEILL", 11, 324515.0 / 23.0, "14109.347826086956",
         "update PLANINDEX set LONGTIMEILL = 123456789.5 where ID = 12",
         "update PLANINDEX set LONGTIMEILL = null where ID in (11, 12)",
         "Файл ProfPlan.dbf, запись 2, поле LONGTM: хранится 14109.347826086956, будет записано "
         "14109.3478260870",
         14109.347826087},
        // In the second file: the first one must not be written either.
        {"PLAN2MONTH", "SUM_R", 100, 1.0 / 3.0, "0.3333333333333333",
         "update PLAN2MONTH set SUM_R = 1234567.89 where ID = 101",
         "update PLAN2MONTH set SUM_R = 617.28 where ID in (100, 101)",
         "Файл PlanIdx.dbf, запись 1, поле SUM_R: хранится 0.3333333333333333, будет записано "
         "0.333333333333",
         0.333333333333},
    };
    const QStringList tables{"PLANINDEX", "PLAN2MONTH", "PLAN_DIV"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        if (c.neighbour) {
            source.run(c.neighbour);
        }
        // Table, column and ID are placed in the text, but the number is bound so that the stored
        // double is exactly the one in the case. The query is kept because it is run a second
        // time, after the import, to put the unrounded value back.
        Query set(
            source.db(),
            QStringLiteral("update %1 set %2 = :V where ID = %3").arg(c.table, c.column).arg(c.id));
        set.setParam("V", c.stored);
        set.exec();
        QList<QStringList> before;
        for (const QString& table : tables) {
            before.append(refbookstest::everyColumn(source.db(), table));
        }

        const QStringList roundings = planExportRoundings(source.db());
        // Exactly one line: the large neighbour and every other value of the three files fit
        // without rounding.
        EXPECT_EQ(roundings, QStringList{c.line});
        EXPECT_TRUE(
            planExportRoundingQuestion(roundings).endsWith(QString(c.line) + "\nПродолжить?"));

        // A new folder for each case, so the check that it has no files after the refusal is not
        // disturbed by the export of the case before.
        testsupport::TempDir out;
        try {
            exportPlanFiles(source.db(), out.path());
            ADD_FAILURE() << "a rounding nobody agreed to must not be written";
        } catch (const PlanExchangeError& e) {
            // Both parts are cut out of the expected line. From "Файл ProfPlan.dbf, запись 2, поле
            // SUM_RY: хранится ... 0.333333333333333", the text before the first ": " is the
            // place, and the text after the last space is the rounded number.
            const QString place = QString(c.line).section(": ", 0, 0);
            const QString written = QString(c.line).section(' ', -1);
            EXPECT_EQ(e.text(), QStringLiteral("Выгрузка плановых показателей невозможна.\n%1: "
                                               "значение %2 помещается в поле (не более 20 "
                                               "знаков) только округлённым до %3")
                                    .arg(place, c.storedText, written));
        }
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());

        // The empty third argument stands where the progress callback goes; the agreed lines are
        // the fourth.
        exportPlanFiles(source.db(), out.path(), {}, roundings);
        importPlanFiles(source.db(), out.file("ProfPlan.dbf"), 2025);
        EXPECT_EQ(
            rows(source,
                 QStringLiteral("select %1 from %2 where ID = %3").arg(c.column, c.table).arg(c.id))
                .number(0, 0),
            c.written);
        // Back to the stored value, every column of every row is as it was.
        set.exec();
        for (qsizetype i = 0; i < tables.size(); ++i) {
            EXPECT_EQ(refbookstest::everyColumn(source.db(), tables.at(i)), before.at(i))
                << tables.at(i).toStdString();
        }
        // The cases share one source database. Without this the value of 1/3 in SUM_RY would still
        // be reported in the next case, and its list of roundings would hold two lines instead of
        // one.
        source.run(c.undo);
    }
}

// Columns the files lack must outlive a change of ID. A row created anew takes them from a removed
// row that describes the same plan or month, and where there is no such row the user is told
// beforehand that they will stay empty.
TEST_F(PlanExchangeTest, ReplacingAYearSaysWhatGoesAndRecreatedRowsKeepWhatIsKnown) {
    source.run("update PLANINDEX set DATEFROM = '01.01.2025', DATETO = '31.12.2025', "
               "YEARMIDBED_CALC = 29.5 where ID = 10;"
               "update PLAN2MONTH set COMMENTS = 'уточнить' where ID = 100;");
    testsupport::TempDir partial;
    exportPlanFiles(source.db(), partial.path());
    {
        platform::dbf::DbfTable plans(partial.file("ProfPlan.dbf"), platform::text::CodePage::Cp866,
                                      platform::dbf::OpenMode::ReadWrite);
        // A DBF deletion only marks the record, and a marked record counts as absent from the
        // file. Plan 11 has no months, so leaving it out breaks no reference in PlanIdx.dbf.
        plans.setDeleted(2, true); // plan 11
        plans.close();
    }
    PlanImportSummary summary = summarizePlanImport(source.db(), partial.file("PlanIdx.dbf"), 2025);
    EXPECT_EQ(summary.years, (QList<int>{2024, 2025}));
    EXPECT_EQ(summary.plansRemoved, 1);
    EXPECT_EQ(summary.plansAdded, 0);
    importPlanFiles(source.db(), partial.file("PlanIdx.dbf"), 2025);
    // Plans 10 and 12 are left. Plan 12 is of 2024, a year the files also hold, and stays because
    // its record is there.
    EXPECT_EQ(count(source, "PLANINDEX"), 2);

    // The whole plan comes back with plan 10 and its first month
    // renumbered (as another database would number them): these take on
    // what the removed rows held; plan 11 cannot get it back.
    exportPlanFiles(source.db(), folder.path());
    {
        using platform::dbf::DbfTable;
        const auto open = [this](const char* name) {
            return DbfTable(folder.file(name), platform::text::CodePage::Cp866,
                            platform::dbf::OpenMode::ReadWrite);
        };
        DbfTable plans = open("ProfPlan.dbf");
        // The source now exports plan 10 as record 1 and plan 12 as record 2. Renumbering a plan
        // means changing PLAN_IDX in both of its months too, and the new month ID 150 has to be
        // repeated in the split; otherwise the import would refuse the reference.
        plans.setValue(1, "ID", 50);
        // Plan 11 left the database with the partial import, so this export no longer has it and
        // it is added by hand. Values are given by field name here, so their order does not
        // matter.
        plans.appendRecord(QVariantMap{{"ID", 11},
                                       {"LPU", 8},
                                       {"OPLAT", 2},
                                       {"TS", 3},
                                       {"PROFILE", 6},
                                       {"RY", 12},
                                       {"YEARS", 2025},
                                       {"NSZ", 1}});
        plans.close();
        DbfTable months = open("PlanIdx.dbf");
        months.setValue(1, "ID", 150);
        months.setValue(1, "PLAN_IDX", 50);
        months.setValue(2, "PLAN_IDX", 50);
        months.close();
        DbfTable splits = open("PlanDiv.dbf");
        splits.setValue(1, "PLAN2MONTH", 150);
        splits.close();
    }
    summary = summarizePlanImport(source.db(), folder.file("PlanDiv.dbf"), 2025);
    // The counts go by ID. Plan 10 goes while 50 and 11 come; month 100 goes while 150 comes.
    // Month 101 and split 1000 keep their IDs and are merely pointed at new parents, so they count
    // in neither line. Of the two created plans only 11 has no removed counterpart, hence the 1 in
    // the warning about empty columns.
    EXPECT_EQ(planImportQuestion(summary, "/папка"),
              "Плановые показатели годов 2024, 2025 будут заменены данными файлов из папки "
              "/папка.\n"
              "Будут удалены (их нет в файлах): строк плана 1, месяцев 1, разбивок по возрасту 0.\n"
              "Будут созданы заново (их нет в базе): строк плана 2, месяцев 1, разбивок по "
              "возрасту 0.\n"
              "В файлах нет детских коек, дат начала и окончания и расчётного среднегодового "
              "числа коек: у 1 созданных заново строк плана они останутся пустыми.\n"
              "Продолжить?");
    // A summary with no years in it leads to a different question, as there is nothing to name as
    // replaced.
    EXPECT_EQ(planImportQuestion(PlanImportSummary{}, "/папка"),
              "В файлах из папки /папка нет плановых показателей.\nПродолжить?");
    importPlanFiles(source.db(), folder.file("PlanDiv.dbf"), 2025);
    const auto plans = rows(source, "select ID, KID_BED, DATEFROM, DATETO, YEARMIDBED_CALC from "
                                    "PLANINDEX order by ID");
    // Sorted by ID the rows are 11, 12 and 50, so the renumbered plan is row 2. Its four values
    // are those plan 10 had before the import: 4 beds, both dates and 29.5.
    ASSERT_EQ(plans.rowCount(), 3);
    EXPECT_EQ(plans.integer(0, 0), 11);
    EXPECT_TRUE(plans.isNull(0, 1));
    EXPECT_EQ(plans.integer(2, 0), 50);
    EXPECT_EQ(plans.integer(2, 1), 4);
    EXPECT_EQ(plans.date(2, 2), QDate(2025, 1, 1));
    EXPECT_EQ(plans.date(2, 3), QDate(2025, 12, 31));
    EXPECT_DOUBLE_EQ(plans.number(2, 4), 29.5);
    EXPECT_EQ(rows(source, "select COMMENTS from PLAN2MONTH where ID = 150").text(0, 0),
              "уточнить");
}

TEST_F(PlanExchangeTest, AYearOfThousandsOfMonthsIsReplacedWhole) {
    // 2,400 months of 200 plans of 2025 that the files do not carry: more
    // than the engine takes in one list of values. The plan for institution
    // 7, profile 5 is among them and hands its children's beds on.
    {
        // One transaction spans all 2,600 inserts. It has to be committed before the summary,
        // because Firebird does not show rows of an unfinished transaction to others.
        platform::fb::Transaction tx(target.db());
        Query plan(target.db(), "insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, "
                                "KID_BED) values (:ID, :LPU, 1, 1, 0, 2025, 5, 9)");
        Query month(target.db(), "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, COMMENTS) "
                                 "values (:ID, :PLAN, :MONTH, :COMMENTS)");
        for (int p = 0; p < 200; ++p) {
            plan.setParam("ID", 5000 + p);
            plan.setParam("LPU", 7 + p);
            plan.exec(&tx);
            for (int m = 1; m <= 12; ++m) {
                // The IDs run without gaps or repeats from 100001 (p = 0, m = 1) through 100013 (p
                // = 1, m = 1) to 102400 (p = 199, m = 12), well clear of months 100 and 101 in the
                // files.
                month.setParam("ID", 100000 + p * 12 + m);
                month.setParam("PLAN", 5000 + p);
                month.setParam("MONTH", m);
                // Just one month of the 2,400 has a comment: month 2 of plan 5000, the plan that
                // agrees with plan 10 in institution, payment, type, year and profile.
                month.setParam("COMMENTS", p == 0 && m == 2 ? QVariant("уточнить") : QVariant());
                month.exec(&tx);
            }
        }
        tx.commit();
    }
    exportPlanFiles(source.db(), folder.path());
    const PlanImportSummary summary =
        summarizePlanImport(target.db(), folder.file("ProfPlan.dbf"), 2025);
    EXPECT_EQ(summary.plansRemoved, 200);
    EXPECT_EQ(summary.monthsRemoved, 2400);
    EXPECT_EQ(summary.plansLacking, 2); // plans 11 and 12 have no removed twin
    // Month 101 is month 2 of its plan and takes over the comment. Month 100 finds only an empty
    // one at month 1, so it is the one counted.
    EXPECT_EQ(summary.monthsLacking, 1);
    importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025);

    EXPECT_EQ(count(target, "PLANINDEX"), 3);
    EXPECT_EQ(count(target, "PLAN2MONTH"), 2);
    // The 9 comes from removed plan 5000. The source has 4 for this plan, but the files do not
    // carry that column.
    EXPECT_EQ(rows(target, "select KID_BED from PLANINDEX where ID = 10").integer(0, 0), 9);
    EXPECT_EQ(rows(target, "select COMMENTS from PLAN2MONTH where ID = 101").text(0, 0),
              "уточнить");
    EXPECT_EQ(count(target, "PLAN_DIV"), 1);
}

// A blank key or reference is refused like any mistyped field, naming the
// file, record and field; nothing is changed.
TEST_F(PlanExchangeTest, ABlankKeyIsRefusedNamingFileRecordAndField) {
    // The record number differs between cases, so a message that always named the first record
    // would be noticed.
    struct Case {
        const char* file;
        const char* field;
        int record;
    };
    const Case cases[] = {{"ProfPlan.dbf", "ID", 2},
                          {"PlanIdx.dbf", "PLAN_IDX", 1},
                          {"PlanDiv.dbf", "PLAN2MONTH", 1},
                          {"PlanCommon.dbf", "ID", 1}};
    target.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (20, 9, 1, 1, "
               "2025, 5);"
               "insert into PISTAC (ID, LPU, TS, MEDFIO) values (5, 9, 2, 'старый');");
    // One snapshot serves all cases, because every one of them has to end in a refusal. The
    // comparison after the loop shows that something changed, but not which case did it.
    QList<QStringList> before;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV", "PISTAC"}) {
        before.append(refbookstest::everyColumn(target.db(), table));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Exporting anew in each round overwrites the file the previous case spoiled, so there is
        // just one fault at a time.
        exportPlanFiles(source.db(), folder.path());
        exportPlanCommon(source.db(), folder.path());
        {
            platform::dbf::DbfTable file(folder.file(c.file), platform::text::CodePage::Cp866,
                                         platform::dbf::OpenMode::ReadWrite);
            file.setValue(c.record, c.field, QVariant());
            file.close();
        }
        try {
            if (QString(c.file) == "PlanCommon.dbf") {
                importPlanCommon(target.db(), folder.file(c.file));
            } else {
                // The import is always started from ProfPlan.dbf, even when the blank field is in
                // one of its two companions, so the message must name the file at fault and not
                // the one chosen.
                importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025);
            }
            ADD_FAILURE() << "a blank key must be refused";
        } catch (const PlanExchangeError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Загрузка плановых показателей невозможна.\n"
                                               "Файл %1, запись %2, поле %3: ожидается целое "
                                               "число, а поле пустое")
                                    .arg(c.file)
                                    .arg(c.record)
                                    .arg(c.field));
        }
    }
    int index = 0;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV", "PISTAC"}) {
        EXPECT_EQ(refbookstest::everyColumn(target.db(), table), before.at(index++)) << table;
    }
}

// Text the file's code page cannot hold is named, record and field, with
// what will be written, before the export; text it can hold is not.
TEST_F(PlanExchangeTest, GeneralPlanExportSaysWhichTextsChangeAndHow) {
    EXPECT_TRUE(planCommonExportChanges(source.db()).isEmpty()); // "Сидорова А.Я." fits
    source.run("insert into PISTAC (ID, LPU, TS, MEDFIO) values (2, 8, 1, "
               "'Зав. «отделением» — Петров');");
    // Code page 866 has none of the three signs « » and —. Each is replaced by one question mark,
    // so the text keeps its length, and the line lists the signs along with the resulting text.
    const QStringList changes = planCommonExportChanges(source.db());
    EXPECT_EQ(changes, QStringList{"Файл PlanCommon.dbf, запись 2, поле MEDFIO: знаки « » — "
                                   "будут заменены на «?»; будет записано «Зав. ?отделением? ? "
                                   "Петров»"});
    // What the question promises is what the file holds.
    exportPlanCommon(source.db(), folder.path());
    platform::dbf::DbfTable file(folder.file("PlanCommon.dbf"), platform::text::CodePage::Cp866);
    // DBF pads text fields with spaces up to their width, so the value is trimmed before it is
    // compared.
    EXPECT_EQ(file.value(2, "MEDFIO").toString().trimmed(), "Зав. ?отделением? ? Петров");
    EXPECT_TRUE(planExportChangesQuestion(changes).endsWith(changes.at(0) + "\nПродолжить?"));
}

// A disk that takes no more is told with the file and the reason, not the
// general error box. A full disk of its own needs the right to mount (root).
TEST_F(PlanExchangeTest, ExportToAFullDiskSaysWhichFileAndWhy) {
    const QString full = folder.file("full");
    QDir().mkpath(full);
    // Four kilobytes is a single memory page on common systems, too little for the three files.
    // Where mounting is not permitted the test is skipped instead of reported as failed.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=4k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    // The guard runs on every way out of the test, failures included, and before the fixture
    // removes its folder, which could not be deleted with a file system still mounted inside.
    // MNT_DETACH takes the mount out of the tree even if a file on it is still open.
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(full).constData(), MNT_DETACH); });
    try {
        exportPlanFiles(source.db(), full);
        ADD_FAILURE() << "the export must be refused";
    } catch (const PlanExchangeError& e) {
        EXPECT_TRUE(e.text().startsWith("Выгрузка плановых показателей невозможна.\nФайл "))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("на диске нет свободного места")) << e.text().toStdString();
    }
}

// A month must name a plan row and a split a month, of the files or of the
// database, each month once per plan and within 1..12; months must come
// beside plans. Otherwise the import would store months without a plan.
TEST_F(PlanExchangeTest, AReferenceToNothingIsRefusedNamingFileRecordAndField) {
    struct Case {
        const char* name;
        const char* file;
        int record;
        const char* field;
        QVariant value; // invalid: every record of the file deleted
        QString text;
    };
    // The codes 99 and 555 occur neither in the files (plans 10 to 12, months 100 and 101) nor in
    // the target (plan 20, month 200), since a row found in either place would be accepted. For
    // the repeated month, record 2 is set to month 1, which record 1 of plan 10 already has.
    const Case cases[] = {
        {"a month of no plan", "PlanIdx.dbf", 2, "PLAN_IDX", 99,
         "Файл PlanIdx.dbf, запись 2, поле PLAN_IDX: строки плана с кодом 99 нет ни в файле "
         "ProfPlan.dbf, ни в базе"},
        {"month 13", "PlanIdx.dbf", 2, "N_MONTH", 13,
         "Файл PlanIdx.dbf, запись 2, поле N_MONTH: месяца с номером 13 нет, допустимы номера от "
         "1 до 12"},
        {"a month twice", "PlanIdx.dbf", 2, "N_MONTH", 1,
         "Файл PlanIdx.dbf, запись 2, поле N_MONTH: месяц 1 строки плана 10 уже указан в записи "
         "1"},
        {"a split of no month", "PlanDiv.dbf", 1, "PLAN2MONTH", 555,
         "Файл PlanDiv.dbf, запись 1, поле PLAN2MONTH: месяца с кодом 555 нет ни в файле "
         "PlanIdx.dbf, ни в базе"},
        {"no months at all", "PlanIdx.dbf", 0, "", QVariant(),
         "Файл PlanIdx.dbf: в нём нет ни одного месяца, а в файле ProfPlan.dbf строк плана 3"},
    };
    target.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE) values (20, 9, 1, 1, "
               "2025, 5);"
               "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH) values (200, 20, 1);");
    QList<QStringList> before;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV"}) {
        before.append(refbookstest::everyColumn(target.db(), table));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exportPlanFiles(source.db(), folder.path());
        {
            platform::dbf::DbfTable file(folder.file(c.file), platform::text::CodePage::Cp866,
                                         platform::dbf::OpenMode::ReadWrite);
            // An invalid QVariant selects the last case, so it cannot also be used here to blank a
            // field. Records are numbered from 1, and marking them deleted leaves them in place
            // while the loop runs.
            if (c.value.isValid()) {
                file.setValue(c.record, c.field, c.value);
            } else {
                for (int record = 1; record <= file.recordCount(); ++record) {
                    file.setDeleted(record, true);
                }
            }
            file.close();
        }
        // The summary must refuse with the same text as the import, so that the user hears of the
        // fault before being asked whether to replace anything.
        for (const bool import : {false, true}) {
            try {
                if (import) {
                    importPlanFiles(target.db(), folder.file("ProfPlan.dbf"), 2025);
                } else {
                    summarizePlanImport(target.db(), folder.file("ProfPlan.dbf"), 2025);
                }
                ADD_FAILURE() << "the files must be refused";
            } catch (const PlanExchangeError& e) {
                EXPECT_EQ(e.text(), "Загрузка плановых показателей невозможна.\n" + c.text);
            }
        }
    }
    int index = 0;
    for (const char* table : {"PLANINDEX", "PLAN2MONTH", "PLAN_DIV"}) {
        EXPECT_EQ(refbookstest::everyColumn(target.db(), table), before.at(index++)) << table;
    }
}

// The second file cannot be replaced: the export is refused and the first
// is still the old one, so the folder never holds a new plan beside old
// months; nothing of the export stays behind.
TEST_F(PlanExchangeTest, AnExportRefusedHalfWayLeavesTheOldFilesWhole) {
    target.run("insert into PLANINDEX (ID, LPU, OPLAT, TS, YEARS, PROFILE, RY) values (40, 9, 1, "
               "1, 2025, 5, 77);");
    // This export of the target plays the older set of files. Its plan 40 is not in the source, so
    // the bytes would differ if any of the new export got through.
    exportPlanFiles(target.db(), folder.path());
    const auto bytes = [this](const QString& name) {
        QFile file(folder.file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray oldPlan = bytes("ProfPlan.dbf");
    const QByteArray oldSplits = bytes("PlanDiv.dbf");
    QFile::remove(folder.file("PlanIdx.dbf"));
    // A folder under the file's name blocks the replacement whoever runs the test; taking away
    // write permission would not stop root.
    QDir(folder.path()).mkdir("PlanIdx.dbf");
    try {
        exportPlanFiles(source.db(), folder.path());
        ADD_FAILURE() << "the export must be refused";
    } catch (const PlanExchangeError& e) {
        EXPECT_EQ(e.text(), "Выгрузка плановых показателей невозможна.\nФайл PlanIdx.dbf: "
                            "указана папка, а не файл");
    }
    EXPECT_EQ(bytes("ProfPlan.dbf"), oldPlan);
    EXPECT_EQ(bytes("PlanDiv.dbf"), oldSplits);
    // Hidden entries are listed too, so a leftover working file would show up. PlanIdx.dbf is in
    // the list as the folder made above, and sorting by name fixes the order for the comparison.
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"PlanDiv.dbf", "PlanIdx.dbf", "ProfPlan.dbf"}));
}

// The general plan's file without records would remove the whole plan: the
// user is asked first, and nobody to ask is a "no".
TEST_F(PlanExchangeTest, AGeneralPlanFileWithoutRecordsAsksFirst) {
    source.run("delete from PISTAC");
    // The export of an empty table still creates the file, so what follows tests a file with no
    // records and not a missing one.
    exportPlanCommon(source.db(), folder.path());
    target.run("insert into PISTAC (ID, LPU, TS, MEDFIO) values (5, 9, 2, 'старый');");
    try {
        importPlanCommon(target.db(), folder.file("PlanCommon.dbf"));
        ADD_FAILURE() << "an empty file must not empty the plan unasked";
    } catch (const PlanExchangeError& e) {
        EXPECT_EQ(e.text(), "Загрузка плановых показателей невозможна.\nЗагрузка отменена: в "
                            "файле PlanCommon.dbf нет ни одной записи; справочник не изменён");
    }
    EXPECT_EQ(count(target, "PISTAC"), 1);
    QStringList asked;
    // The answering object is not passed to the import; it takes effect by existing. It must
    // therefore be a named variable that lives through the call, and the list its lambda refers to
    // is declared before it.
    const LoadQuestions answering([&asked](const QString& question) {
        asked.append(question);
        return true;
    });
    // With a "yes" the empty file is applied literally: 0 records are read and the old row 5 is
    // removed. The question is put once only.
    EXPECT_EQ(importPlanCommon(target.db(), folder.file("PlanCommon.dbf")), 0);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(count(target, "PISTAC"), 0);
}
