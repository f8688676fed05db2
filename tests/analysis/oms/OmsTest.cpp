// ОМС1 to ОМС6 and the ОМС2 plan columns on the two-institution fixture
// (AnalysisFixture.h), every expected figure worked out from its sheets.
#include "analysis/AnalysisFixture.h"

#include "analysis/grid/TemplateBlocks.h"
#include "analysis/oms/Oms1.h"
#include "analysis/oms/OmsMonthly.h"
#include "analysis/oms/OmsStructure.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

class OmsTest : public ::testing::Test {
protected:
    OmsTest() {
        // Plans of institution 1 (profile 5): stay norm, beds and occupancy;
        // the monthly bed-day plan of January to March, 8 a month.
        run("update PLANINDEX set LONGTIMEILL = 9.5, YEARMIDBED = 20, YEARWORKBED = 330 "
            "where ID = 1");
        for (int m = 1; m <= 4; ++m) {
            run(QStringLiteral("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, KY_M) "
                               "values (%1, 1, %1, 5, 2, 1)")
                    .arg(m));
        }
    }

    void run(const QString& sql) { platform::fb::Query(fixture.db(), sql).exec(); }

    PassOutput output(TextGrid& grid, platform::sheet::Workbook* book = nullptr, int startRow = 1,
                      int startCol = 1) {
        PassOutput out{grid, [this](const QString& line) { memo << line; }, book, {}, {}};
        out.cursor.startRow = out.cursor.pasteRow = startRow;
        out.cursor.startCol = out.cursor.pasteCol = startCol;
        return out;
    }

    // Opens the template as the window does, runs, finishes (keeping `kept`
    // template rows), and returns the workbook.
    std::unique_ptr<platform::sheet::Workbook>
    throughWorkbook(const QString& name, int startRow, int startCol, int kept,
                    const std::function<void(PassOutput&)>& calculation, TextGrid& grid) {
        auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(), name);
        PassOutput out = output(grid, book.get(), startRow, startCol);
        PasteEmpty(*book, startCol == 2 ? QStringLiteral("B1:B1") : QStringLiteral("A1:A1"),
                   out.cursor, 'R');
        calculation(out);
        FinishTemplateWorkbook(*book, startCol, startRow - kept);
        return book;
    }

    std::unique_ptr<platform::sheet::Workbook> reread(platform::sheet::Workbook& book) {
        return platform::sheet::Workbook::open(book.saveAs(dir.file(QStringLiteral("book.xlsx"))));
    }

    AnalysisFixture fixture;
    QStringList memo;
    testsupport::TempDir dir;
};

TEST_F(OmsTest, Oms1CumulativeBedDaysByLevelWithGroupBlocks) {
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.groups.talmir = true;
    options.groups.wholeRegion = true;
    TextGrid grid(28, 4, 3, 3);
    auto book = throughWorkbook(
        QStringLiteral("t9.xlt"), 12, 2, 2,
        [&](PassOutput& out) { CalcTS7(fixture.db(), fixture.lpus(), options, out); }, grid);

    // Institution 1 (level Р): therapy 10 days in January and 7 in March at
    // level Р against the plan 60/30/10; rehabilitation (code 120) 4 days in
    // January without a plan. The budget sheet and the out-of-region
    // register stay out.
    EXPECT_TRUE(grid.cell(0, 3).startsWith(
        QStringLiteral("ЦРБ Первая, январь - март, 2025, по состоянию базы на ")));
    EXPECT_EQ(rowText(grid, 4, 1, 9),
              QStringLiteral("Терапевтические|РУ|60|10|16.67|10|16.67|17|28.33"));
    EXPECT_EQ(rowText(grid, 5, 1, 9), QStringLiteral("|ГУ|30||||||"));
    EXPECT_EQ(rowText(grid, 7, 1, 9), QStringLiteral("|ВСЕГО|100|10|10.00|10|10.00|17|17.00"));
    EXPECT_EQ(rowText(grid, 8, 1, 9), QStringLiteral("Реабилитационные|РУ||4||4||4|"));
    // The total covers every profile code, 120 included.
    EXPECT_EQ(rowText(grid, 12, 1, 9), QStringLiteral("ИТОГО|РУ|60|14|23.33|14|23.33|21|35.00"));
    EXPECT_EQ(rowText(grid, 15, 1, 9), QStringLiteral("|ВСЕГО|100|14|14.00|14|14.00|21|21.00"));
    EXPECT_EQ(grid.cell(10, 15), QString()); // April is beyond the period

    // Institution 2 (level Г): therapy 8 days in February at Г against 240;
    // rehabilitation 2 days at К; the sheet of level С is reported.
    EXPECT_TRUE(grid.cell(0, 16).startsWith(QStringLiteral("Больница Вторая, ")));
    EXPECT_EQ(rowText(grid, 18, 1, 9), QStringLiteral("|ГУ|240|||8|3.33|8|3.33"));
    EXPECT_EQ(rowText(grid, 23, 1, 9), QStringLiteral("|КУ||||2||2|"));
    EXPECT_TRUE(memo.contains(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (2)")));

    // Groups: "ЦРБ" repeats institution 1, the region adds both.
    EXPECT_TRUE(grid.cell(0, 31).startsWith(QStringLiteral("ЦРБ, январь - март, 2025")));
    EXPECT_EQ(rowText(grid, 40, 1, 9), rowText(grid, 12, 1, 9));
    EXPECT_TRUE(grid.cell(0, 45).startsWith(QStringLiteral("г.Тальмир, ")));
    const int region = 59;
    EXPECT_TRUE(grid.cell(0, region).startsWith(QStringLiteral("Вся область, ")));
    // Region total: Р 60 plan, 14/14/21; Г 270 plan (30 + 240), 0/8/8.
    EXPECT_EQ(rowText(grid, region + 9, 1, 9),
              QStringLiteral("ИТОГО|РУ|60|14|23.33|14|23.33|21|35.00"));
    EXPECT_EQ(rowText(grid, region + 10, 1, 9), QStringLiteral("|ГУ|270|||8|2.96|8|2.96"));
    EXPECT_EQ(rowText(grid, region + 12, 1, 9),
              QStringLiteral("|ВСЕГО|340|14|4.12|24|7.06|31|9.12"));

    // The workbook: heads in row 3 after the title and two kept rows, then
    // the same blocks from column A on.
    auto saved = reread(*book);
    platform::sheet::Worksheet& sheet = saved->sheet(1);
    EXPECT_EQ(sheet.cell(4, 1).text(), QStringLiteral("профиль"));
    EXPECT_EQ(sheet.cell(7, 1).text().left(12), QStringLiteral("ЦРБ Первая, "));
    EXPECT_EQ(sheetRow(sheet, 8, 1, 8),
              QStringLiteral("Терапевтические|РУ|60|10|16.67|10|16.67|17"));
    EXPECT_EQ(sheetRow(sheet, 16, 1, 4), QStringLiteral("ИТОГО|РУ|60|14"));
}

TEST_F(OmsTest, Oms1SkipsAnInstitutionWithoutLevel) {
    run("update LPU set UROV = 'С' where ID = 2");
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {2};
    TextGrid grid(28, 4, 3, 3);
    PassOutput out = output(grid);
    CalcTS7(fixture.db(), fixture.lpus(), options, out);
    EXPECT_EQ(memo, QStringList({QStringLiteral("Поиск отчетов по ЛПУ (2) ..."),
                                 QStringLiteral("- по ЛПУ (2) не установлен уровень ЛПУ, расчет "
                                                "не будет выполнен")}));
    EXPECT_EQ(grid.cell(0, 3), QString());
}

TEST_F(OmsTest, Oms3PeriodsAndMeansCountOnlyMonthsWithData) {
    // A second plan row of the same profile must not count the months twice.
    run("insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, LONGTIMEILL) "
        "values (9, 1, 1, 1, 5, 9.5)");
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.groups.wholeRegion = true;
    TextGrid grid(18, 4, 1, 3);
    auto book = throughWorkbook(
        QStringLiteral("t11.xlt"), 10, 1, 2,
        [&](PassOutput& out) { CalcTS9(fixture.db(), fixture.lpus(), options, out); }, grid);

    // Therapy: January 10/1, March 7/1; "3 мес." the mean of the two months
    // that have data. Rehabilitation: January 4/1.
    EXPECT_EQ(grid.cell(0, 3), QStringLiteral("ЦРБ Первая"));
    EXPECT_EQ(rowText(grid, 4, 0, 6), QStringLiteral("Терапевтические|9.50|10.00||7.00|8.50|"));
    EXPECT_EQ(rowText(grid, 5, 0, 6), QStringLiteral("Реабилитационные||4.00|||4.00|"));
    // "Итого": the mean of the profiles that have a figure.
    EXPECT_EQ(rowText(grid, 6, 0, 6), QStringLiteral("Итого|9.50|7.00||7.00|6.25|"));
    // Institution 2: February 9 days on 2 sheets of therapy (4.50), 2/1.
    EXPECT_EQ(rowText(grid, 9, 0, 5), QStringLiteral("Терапевтические|||4.50||4.50"));

    // "ЦРБ" is institution 1 alone; the region averages both institutions
    // per month that each of them has.
    EXPECT_TRUE(grid.cell(0, 13).startsWith(QStringLiteral("ЦРБ, январь - март, 2025")));
    EXPECT_EQ(rowText(grid, 14, 0, 5), rowText(grid, 4, 0, 5));
    EXPECT_TRUE(grid.cell(0, 18).startsWith(QStringLiteral("Вся область, ")));
    EXPECT_EQ(rowText(grid, 19, 0, 5), QStringLiteral("Терапевтические|9.50|10.00|4.50|7.00|7.17"));
    EXPECT_EQ(rowText(grid, 20, 0, 5), QStringLiteral("Реабилитационные||4.00|2.00||3.00"));

    auto saved = reread(*book);
    platform::sheet::Worksheet& sheet = saved->sheet(1);
    EXPECT_EQ(sheet.cell(7, 1).text(), QStringLiteral("ЦРБ Первая"));
    EXPECT_EQ(sheetRow(sheet, 8, 1, 6), QStringLiteral("Терапевтические|9.5|10||7|8.5"));
}

TEST_F(OmsTest, Oms4TurnoverAndOms5OccupancyAgainstPlan) {
    PassOptions options = AnalysisFixture::quarter();
    options.toMonth = 2; // no period column yet
    options.marked = {1};
    TextGrid turnover(17, 3, 1, 2);
    PassOutput out = output(turnover);
    CalcTS10(fixture.db(), fixture.lpus(), options, out);
    // One sheet of therapy in January on 20 beds; rehabilitation has no beds.
    EXPECT_EQ(rowText(turnover, 3, 0, 4), QStringLiteral("Терапевтические|0.05|||"));
    EXPECT_EQ(rowText(turnover, 4, 0, 2), QStringLiteral("Реабилитационные||"));
    EXPECT_EQ(rowText(turnover, 5, 0, 4), QStringLiteral("Итого|0.05|||"));

    options.toMonth = 3;
    TextGrid occupancy(34, 4, 1, 3);
    PassOutput out5 = output(occupancy);
    CalcTS11(fixture.db(), fixture.lpus(), options, out5);
    // Plan 330; January 10/20 = 0.50 (0.15 %), March 7/20 = 0.35 (0.11 %),
    // "3 мес." (0.50 + 0.35) / 2 = 0.425, rounded 0.42 (0.13 %).
    EXPECT_EQ(rowText(occupancy, 4, 0, 9),
              QStringLiteral("Терапевтические|330.00|0.50|0.15|||0.35|0.11|0.42|0.13"));
    EXPECT_EQ(rowText(occupancy, 6, 0, 3), QStringLiteral("Итого|330.00|0.50|0.15"));
}

TEST_F(OmsTest, Oms2BlocksByProfileAndPlanColumns) {
    // A reserve-fund plan row beside the main one must not count the sheets
    // twice.
    run("insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE, YEARMIDBED, YEARWORKBED, "
        "LONGTIMEILL) values (8, 1, 1, 1, 1, 5, 20, 330, 9.5)");
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1, 2};
    options.groups.wholeRegion = true;
    TextGrid grid(8, 2, 2, 1);
    std::vector<PlanBlockRows> blocks;
    auto book = throughWorkbook(
        QStringLiteral("t10.xlt"), 8, 1, 0,
        [&](PassOutput& out) { CalcTS8(fixture.db(), options, out, &blocks); }, grid);

    // Profile 5: institution 1 with 20 beds, 2 patients, 17 days;
    // institution 2 without a plan of beds, 2 patients, 9 days.
    EXPECT_EQ(rowText(grid, 2, 0, 7), QStringLiteral("1|Терапевтические||||||"));
    EXPECT_EQ(rowText(grid, 3, 0, 7), QStringLiteral("|ЦРБ Первая|20|2|17|0.85|8.50|0.10"));
    EXPECT_EQ(rowText(grid, 4, 0, 7), QStringLiteral("|Больница Вторая||2|9||4.50|"));
    EXPECT_EQ(rowText(grid, 5, 0, 7), QStringLiteral("|ВСЕГО|20|4|26|1.30|6.50|0.20"));
    EXPECT_EQ(rowText(grid, 7, 0, 2), QStringLiteral("2|Реабилитационные|"));
    EXPECT_EQ(rowText(grid, 10, 1, 6), QStringLiteral("ВСЕГО||2|6||3.00"));
    EXPECT_TRUE(grid.cell(1, 12).startsWith(QStringLiteral("Вся область, январь - март, 2025, ")));
    EXPECT_EQ(rowText(grid, 13, 0, 1), QStringLiteral("1|Терапевтические"));
    ASSERT_EQ(blocks.size(), 4u);

    FinishStructureSheet(book->sheet(1), false, options);
    AddOMS2PlanColumns(fixture.db(), book->sheet(1), blocks, 7, 3, options);
    auto saved = reread(*book);
    platform::sheet::Worksheet& sheet = saved->sheet(1);
    EXPECT_EQ(sheetRow(sheet, 3, 6, 7), QStringLiteral("План к/д|% исполнения"));
    // Therapy: institution 1 planned 24 bed-days for January to March and
    // performed 17; institution 2 has no plan: no figure, no percentage.
    EXPECT_EQ(sheetRow(sheet, 4, 1, 2), QStringLiteral("1|Терапевтические"));
    EXPECT_EQ(sheetRow(sheet, 5, 2, 6), QStringLiteral("ЦРБ Первая|20|2|17|24"));
    EXPECT_NEAR(sheet.cell(5, 7).number(), 70.83, 0.01);
    EXPECT_EQ(sheetRow(sheet, 6, 5, 7), QStringLiteral("9||"));
    EXPECT_EQ(sheetRow(sheet, 7, 2, 6), QStringLiteral("ВСЕГО|20|4|26|24"));
    EXPECT_NEAR(sheet.cell(7, 7).number(), 108.33, 0.01);
    EXPECT_EQ(sheet.cell(7, 6).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    // Rehabilitation has no plan at all: a zero total and no percentages.
    EXPECT_EQ(sheetRow(sheet, 12, 2, 7), QStringLiteral("ВСЕГО||2|6|0|"));
    // The region part's title follows the blank row, not over "ВСЕГО"; its
    // blocks get their plans too.
    EXPECT_TRUE(sheet.cell(14, 2).text().startsWith(QStringLiteral("Вся область, ")));
    EXPECT_EQ(sheetRow(sheet, 16, 2, 6), QStringLiteral("ЦРБ Первая|20|2|17|24"));
}

TEST_F(OmsTest, Oms2PlanColumnsSkipABlockWithoutInstitutions) {
    auto book = platform::sheet::Workbook::create();
    platform::sheet::Worksheet& sheet = book->sheet(1);
    sheet.cell(4, 1).setValue(1);
    sheet.cell(4, 2).setText(QStringLiteral("Терапевтические"));
    sheet.cell(5, 2).setText(QStringLiteral("ВСЕГО"));
    sheet.cell(7, 1).setValue(2);
    sheet.cell(7, 2).setText(QStringLiteral("Терапевтические"));
    sheet.cell(8, 2).setText(QStringLiteral("ЦРБ Первая"));
    sheet.cell(8, 5).setValue(12);
    sheet.cell(9, 2).setText(QStringLiteral("ВСЕГО"));
    sheet.cell(9, 5).setValue(12);
    PassOptions options = AnalysisFixture::quarter();
    // A record past the sheet's end is left alone too.
    const std::vector<PlanBlockRows> blocks{
        {4, 5, QStringLiteral("Терапевтические"), {}},
        {7, 9, QStringLiteral("Терапевтические"), {QStringLiteral("ЦРБ Первая")}},
        {40, 42, QStringLiteral("Терапевтические"), {QStringLiteral("ЦРБ Первая")}}};
    AddOMS2PlanColumns(fixture.db(), sheet, blocks, 0, 3, options);
    EXPECT_FALSE(sheet.cell(5, 6).hasFormula());
    EXPECT_FALSE(sheet.cell(5, 7).hasFormula());
    EXPECT_EQ(sheetRow(sheet, 8, 5, 7), QStringLiteral("12|24|50"));
    EXPECT_EQ(sheet.lastRow(), 9);
}

TEST_F(OmsTest, Oms6BlocksByInstitutionWithNorms) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.groups.crb = true;
    TextGrid grid(10, 2, 2, 1);
    auto book = throughWorkbook(
        QStringLiteral("t20.xlt"), 10, 1, 0,
        [&](PassOutput& out) { CalcTS15(fixture.db(), options, out); }, grid);
    EXPECT_EQ(rowText(grid, 2, 0, 1), QStringLiteral("1|ЦРБ Первая"));
    // Occupancy norm 330 x 3 / 12; stay norm 9.5.
    EXPECT_EQ(rowText(grid, 3, 1, 9),
              QStringLiteral("Терапевтические|20|2|17|82.5|0.85|9.5|8.50|0.10"));
    EXPECT_EQ(rowText(grid, 4, 1, 9), QStringLiteral("Реабилитационные||1|4||||4.00|"));
    EXPECT_EQ(rowText(grid, 5, 1, 9), QStringLiteral("ВСЕГО|20|3|21||1.05||7.00|0.15"));
    EXPECT_TRUE(grid.cell(1, 7).startsWith(QStringLiteral("ЦРБ, январь - март, 2025, ")));

    FinishStructureSheet(book->sheet(1), true, options);
    auto saved = reread(*book);
    platform::sheet::Worksheet& sheet = saved->sheet(1);
    EXPECT_EQ(sheet.cell(3, 10).text(), QStringLiteral("Оборот койки"));
    EXPECT_EQ(sheetRow(sheet, 5, 2, 6), QStringLiteral("Терапевтические|20|2|17|82.5"));

    // Without a group part the subtitle names the period.
    options.groups.crb = false;
    FinishStructureSheet(saved->sheet(1), true, options);
    EXPECT_EQ(saved->sheet(1).cell(2, 1).text(), QStringLiteral("за январь - март 2025г."));
}

TEST_F(OmsTest, Oms6WithoutPaymentSourceIsAMessage) {
    PassOptions options = AnalysisFixture::quarter();
    options.payments.clear();
    TextGrid grid(10, 2, 2, 1);
    PassOutput out = output(grid);
    try {
        CalcTS15(fixture.db(), options, out);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Отметьте хотя бы один источник оплаты, по которому требуется "
                                 "произвести расчет"));
    }
}

} // namespace
