// The territorial programme on a fixture of April 2025, read through a
// second connection to the fixture's database.
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/plans/TerritorialProgramme.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Programme order: 27, 3, 9, 99 (no data). Plans of 3 for April:
// round-the-clock 10 cases outside the reserve fund, 5 of it, 2 with an
// empty flag; day care 6.
// 660 (3, round-the-clock, local): 6601 (empty flag), 6602 (reserve
// fund), 6603 (МЭК sum). 661 (3, day care): 6604 (a stage-2 operation
// only), 6605 (no operation). 662 (9, out-of-region): 6606.
const char* const kRows = R"(
INSERT INTO SORT_LPU_TPGG (LPU, ROW_NO, LPU_NAME) VALUES (27, 1, 'ГВВ');
INSERT INTO SORT_LPU_TPGG (LPU, ROW_NO, LPU_NAME) VALUES (3, 2, 'ЦРБ №3');
INSERT INTO SORT_LPU_TPGG (LPU, ROW_NO, LPU_NAME) VALUES (9, 3, 'Больница №9');
INSERT INTO SORT_LPU_TPGG (LPU, ROW_NO, LPU_NAME) VALUES (99, 4, 'Без данных');
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (20, 3, 1, 1, 0);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (21, 3, 1, 1, 1);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (22, 3, 1, 1, NULL);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ) VALUES (23, 3, 1, 2, 0);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, PGR_M, PGS_M) VALUES (20, 20, 4, 8, 2);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, PGR_M, PGS_M) VALUES (21, 21, 4, 5, NULL);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, PGR_M, PGS_M) VALUES (22, 22, 4, 2, NULL);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, PGR_M, PGS_M) VALUES (23, 23, 4, 6, NULL);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, PGR_M, PGS_M) VALUES (24, 20, 5, 50, NULL);
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG, DATEEND) VALUES (1, 7, 'S2', 2, '01.01.2025', NULL);
INSERT INTO KSG16_GROUP (ID, KSG_ID, USLUG, DBEG, DEND) VALUES (1, 7, 'S2', '01.01.2025', NULL);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (660, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (661, 3, 2, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (662, 9, 1, 1, '1', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6601, 660, 'А', 'А', '10.04.2025', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6602, 660, 'Б', 'Б', '10.04.2025', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6603, 660, 'В', 'В', '10.04.2025', NULL, 20);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6604, 661, 'Г', 'Г', '10.04.2025', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6605, 661, 'Д', 'Д', '10.04.2025', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND, SUM_MEK) VALUES (6606, 662, 'Е', 'Е', '10.04.2025', NULL, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (661, 6601, 660, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (662, 6602, 660, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (663, 6603, 660, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (664, 6604, 661, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (665, 6605, 661, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (666, 6606, 662, 1, 1);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (661, 6604, 661, 1, 'S2', '05.04.2025');
)";

// Each test gets a new object of this class, so the script runs again before every test and no
// options or dialogs carry over. The constructor body runs after the members are built, which is
// why it can already use fixture.db(). Members are destroyed in reverse order, so scope goes
// before the dialogs it refers to; keep it declared after them.
class TerritorialProgrammeTest : public ::testing::Test {
protected:
    TerritorialProgrammeTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    // The widest selection, which the tests then narrow: April alone, since both month arguments
    // are 4, with both origins and two payment boxes. Box 0 brings in what lies outside the
    // reserve fund and box 3 what belongs to it. The institution 3 passed here does not limit the
    // book, as 27 and 9 get rows too.
    GeneratorRun run() {
        GeneratorRun r = fixture.run(79, 3, 4, 4);
        r.options.cbTS[0] = r.options.cbTS[1] = true;
        r.options.cbMest = r.options.cbInog = true;
        r.options.cbOplat[0] = r.options.cbOplat[3] = true;
        return r;
    }
    std::unique_ptr<Workbook> generate(GeneratorRun r) { return fixture.generate(MakeTpgg, r); }
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(TerritorialProgrammeTest, PlanAndTreatedInProgrammeOrder) {
    auto book = generate(run());
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range("A3").text(), "за период Апрель 2025; мест.+иногор.; Спец.+НСЗ(Спец.)");
    // An institution with neither plans nor cases keeps its number and name, and its other cells
    // are blank, not zero.
    EXPECT_EQ(sheetRow(s, 8, 1, 14), "1|ГВВ||||||||||||");
    // A stage-2 day-care case is not counted; the МЭК case neither.
    EXPECT_EQ(sheetRow(s, 9, 1, 2) + "|" + sheetRow(s, 9, 9, 10) + "|" + sheetRow(s, 9, 12, 13),
              "2|ЦРБ №3|17|2|6|1");
    // Shares are stored as plain fractions, so they are compared with a tolerance and apart from
    // the joined row text.
    EXPECT_NEAR(s.cell(9, 11).number(), 2.0 / 17, 1e-9);
    EXPECT_NEAR(s.cell(9, 14).number(), 1.0 / 6, 1e-9);
    // Treated without a plan: the fact alone.
    EXPECT_EQ(sheetRow(s, 10, 9, 14), "|1||||");
    // Unlike the institution rows, the total shows zeros in C, D, F and G, where nothing was
    // summed. Its 3 treated are the 2 of institution 3 and the 1 of institution 9.
    EXPECT_EQ(sheetRow(s, 12, 2, 10) + "|" + sheetRow(s, 12, 12, 13), "ВСЕГО:|0|0||0|0||17|3|6|1");
    // The total share comes from the summed columns, so the case treated without a plan counts in
    // it: 3/17, where the shares of the rows would add up to 2/17.
    EXPECT_NEAR(s.cell(12, 11).number(), 3.0 / 17, 1e-9);
    // Plan and fact before this column are both 0, so the share must be really empty and not a
    // formula that happens to show nothing.
    EXPECT_FALSE(s.cell(12, 5).hasFormula());
    EXPECT_TRUE(s.range("B12").format().font.bold);
}

TEST_F(TerritorialProgrammeTest, ReserveFundAndOrigin) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; a lambda
        // with a capture would not convert to it.
        void (*set)(GeneratorRun&);
        const char* row; // institution 3, columns I, J, L, M
        const char* ninth;
    };
    // With box 3 off, the plan is 10 + 2 = 12 and 6601 is the one round-the-clock case, so an
    // empty flag counts as outside the fund. With box 0 off, the plan of 5 and case 6602 remain
    // and day care goes blank. Origin filters cases but not plans: without cbInog institution 9
    // loses 6606, and with neither origin the plans 17 and 6 stay beside empty facts.
    const Case cases[] = {
        {"outside the reserve fund (empty flag too)",
         [](GeneratorRun& r) { r.options.cbOplat[3] = false; }, "12|1|6|1", "|1"},
        {"reserve fund alone", [](GeneratorRun& r) { r.options.cbOplat[0] = false; }, "5|1||", "|"},
        {"local alone", [](GeneratorRun& r) { r.options.cbInog = false; }, "17|2|6|1", "|"},
        {"neither origin: plans only",
         [](GeneratorRun& r) { r.options.cbMest = r.options.cbInog = false; }, "17||6|", "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratorRun r = run();
        // Applied to a fresh run each time, so the change of one case does not carry over to the
        // next.
        c.set(r);
        auto book = generate(r);
        ASSERT_TRUE(book);
        Worksheet& s = book->sheet(1);
        EXPECT_EQ(sheetRow(s, 9, 9, 10) + "|" + sheetRow(s, 9, 12, 13), c.row);
        EXPECT_EQ(sheetRow(s, 10, 9, 10), c.ninth);
    }
}

TEST_F(TerritorialProgrammeTest, FailedConnectionIsTold) {
    GeneratorRun r = run();
    platform::fb::ConnectParams params = TpggConnection(r);
    // The altered path names a database that does not exist, while the other parameters stay as
    // the generator would use them. The failure must end in a null book and exactly one message.
    params.path += ".missing";
    EXPECT_FALSE(MakeTpggThrough(r, params));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front().title, "Ошибка подключения");
}

// With no payment source ticked every figure would be zero: refused, and
// no book is made.
TEST_F(TerritorialProgrammeTest, NoPaymentSourceIsRefused) {
    GeneratorRun r = run();
    // The loop variable is a reference so that the boxes of the run itself are cleared, including
    // the two that run() ticks.
    for (bool& box : r.options.cbOplat) {
        box = false;
    }
    EXPECT_FALSE(MakeTpgg(r));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(kNoPaymentSource));
}

} // namespace
