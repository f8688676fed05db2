// The general summary of plan execution on a fixture of April to May 2025.
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/plans/PlanSummary.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Plans of institution 3: source 1 round-the-clock (April 100 + 20 days,
// 10 cases, 10000; May 50, 5, 5000; June left out), source 1 day care
// (April 30, 3, 3000), source 6 round-the-clock (April 40, 4, 4000).
// Facts: 650 (April, source 1): 6501 three sheets of 5 days and 1000 each,
// 100 paid apart, МЭЭ 100 and ЭКМП 10; 6502 reserve fund, 4 days, 400;
// 6505 with a МЭК sum, 100 days. 651 (April, source 6): 6503, 7 days, 700.
// 652 (May, day care, source 1): 6504, 3 days, 300, МЭЭ 30.
const char* const kRows = R"(
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (10, 3, 1, 1, 0);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (11, 3, 1, 2, 1);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (12, 3, 6, 1, 0);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, PGR_M, SUM_R) VALUES (10, 10, 4, 100, 20, 10, 10000);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, PGR_M, SUM_R) VALUES (11, 10, 5, 50, NULL, 5, 5000);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, PGR_M, SUM_R) VALUES (12, 10, 6, 999, NULL, 99, 99000);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, PGR_M, SUM_R) VALUES (13, 11, 4, 30, NULL, 3, 3000);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, PGR_M, SUM_R) VALUES (14, 12, 4, 40, NULL, 4, 4000);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (650, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (651, 3, 1, 6, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (652, 3, 2, 1, '0', '01.05.2025', '31.05.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DOPFOND, SUM_MEK, SUM_MEE, SUM_EKMP) VALUES (6501, 650, 'А', 'А', NULL, NULL, 100, 10);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DOPFOND, SUM_MEK, SUM_MEE, SUM_EKMP) VALUES (6502, 650, 'Б', 'Б', 1, NULL, NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DOPFOND, SUM_MEK, SUM_MEE, SUM_EKMP) VALUES (6503, 651, 'В', 'В', NULL, NULL, NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DOPFOND, SUM_MEK, SUM_MEE, SUM_EKMP) VALUES (6504, 652, 'Г', 'Г', 0, NULL, 30, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DOPFOND, SUM_MEK, SUM_MEE, SUM_EKMP) VALUES (6505, 650, 'Д', 'Д', NULL, 50, NULL, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (651, 6501, 650, 1, 1, 0, 5, 1000, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (652, 6501, 650, 2, 1, 0, 5, 1000, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (653, 6501, 650, 3, 1, 0, 5, 1000, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (654, 6502, 650, 1, 1, 0, 4, 400, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (655, 6503, 651, 1, 6, 0, 7, 700, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (656, 6504, 652, 1, 1, 0, 3, 300, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, KDOMS, OCNCOST, ONECH_COST) VALUES (657, 6505, 650, 1, 1, 0, 100, 9000, NULL);
)";

class PlanSummaryTest : public ::testing::Test {
protected:
    PlanSummaryTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    GeneratorRun run() {
        GeneratorRun r = fixture.run(78, 3, 4, 5);
        r.options.rgTip = 0;
        r.options.cbOplat[0] = r.options.cbOplat[3] = true;
        return r;
    }
    std::unique_ptr<Workbook> generate(GeneratorRun r) { return fixture.generate(MakePlanSvod, r); }
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

constexpr int kThird = 13; // institution 3 is the third of the list

TEST_F(PlanSummaryTest, PlanBesideFact) {
    auto book = generate(run());
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range("B4").text(), "за период Апрель - Май 2025 (с учётом МЭК)");
    EXPECT_EQ(s.range("B5").text(), "Виды оплат: ОМС(в т.ч. НСЗ)");
    EXPECT_EQ(sheetRow(s, 11, 1, 2), "1|");
    EXPECT_EQ(sheetRow(s, kThird, 1, 2), "3|ЦРБ Третья");
    // Round-the-clock: plan of April and May; fact without the МЭК case,
    // cost less the part paid apart.
    EXPECT_EQ(sheetRow(s, kThird, 12, 18), "170|15|15000|19|2|0|3300");
    EXPECT_NEAR(s.cell(kThird, 19).number(), 2.0 / 15, 1e-9);
    EXPECT_NEAR(s.cell(kThird, 20).number(), 3300.0 / 15000, 1e-9);
    EXPECT_EQ(sheetRow(s, kThird, 21, 27), "30|3|3000|3|1|0|300");
    // Without a plan the share says so.
    EXPECT_EQ(s.cell(11, 19).text(), "нет плана");
    EXPECT_EQ(s.cell(68, 1).text(), "58");
    EXPECT_EQ(sheetRow(s, 69, 12, 18), "170|15|15000|19|2|0|3300");
}

TEST_F(PlanSummaryTest, OptionsOfTheRun) {
    GeneratorRun sums = run();
    sums.options.cbMEE = sums.options.cbEKMP = true;
    auto book = generate(sums);
    // МЭЭ and ЭКМП of the three-sheet case are subtracted once.
    EXPECT_EQ(book->sheet(1).cell(kThird, 18).text(), "3190");
    EXPECT_EQ(book->sheet(1).cell(kThird, 27).text(), "270");
    EXPECT_EQ(book->sheet(1).range("B4").text(),
              "за период Апрель - Май 2025 (с учётом МЭК,МЭЭ,ЭКМП)");

    GeneratorRun fund = run();
    fund.options.cbOplat[0] = false;
    fund.options.cbOplat[1] = true;
    book = generate(fund);
    EXPECT_EQ(book->sheet(1).range("B5").text(), "Виды оплат: НСЗ(ОМС), ВМП(кроме НСЗ)");
    EXPECT_EQ(sheetRow(book->sheet(1), kThird, 12, 18), "210|19|19000|11|2|1|1100");

    // The sample filter is built per run: a second run with the other item
    // sees the МЭК case, a third without it again does not.
    GeneratorRun repeated = run();
    repeated.options.rgTip = 1;
    book = generate(repeated);
    EXPECT_EQ(book->sheet(1).cell(kThird, 15).text(), "119");
    EXPECT_TRUE(book->sheet(1).range("B4").text().endsWith("(без повторных)"));
    book = generate(run());
    EXPECT_EQ(book->sheet(1).cell(kThird, 15).text(), "19");
}

TEST(PlanSummaryStages, RisingStagesOfOneServiceCountOnce) {
    const std::vector<StagedService> rows = {
        {"Иванов", "A1", 1}, {"Иванов", "A1", 2}, {"Иванов", "A1", 3}, // one run
        {"Иванов", "A1", 1},                                           // a new run
        {"Иванов", "A2", 0}, {"Иванов", "A2", 0},                      // stage 0 each
        {"Петров", "A1", 2},                                           // another patient
    };
    EXPECT_EQ(CountStagedServices(rows), 5);
}

// With no payment source ticked every figure would be zero: refused, and
// no book is made.
TEST_F(PlanSummaryTest, NoPaymentSourceIsRefused) {
    GeneratorRun r = run();
    for (bool& box : r.options.cbOplat) {
        box = false;
    }
    EXPECT_FALSE(MakePlanSvod(r));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(kNoPaymentSource));
}

} // namespace
