// The high-tech care summary on a fixture of June 2025.
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/services/VmpSummary.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Methods M1 (group 1), M2 (group 2), M3 (group 3, valid in January only).
//   800 (3, local): 8001 M1 10 days 1000; 8002 M2 3 days 300
//   801 (27, local): 8003 M1 5 days 500, reserve fund; 8004 M3 (no valid group)
//   802 (9, out-of-region): 8005 M2 7 days 700
const char* const kRows = R"(
INSERT INTO VMP (ID, MET_KOD, GRP, DATEFROM, DATETO) VALUES (1, 'M1', 1, '01.01.2025', NULL);
INSERT INTO VMP (ID, MET_KOD, GRP, DATEFROM, DATETO) VALUES (2, 'M2', 2, NULL, '31.12.2025');
INSERT INTO VMP (ID, MET_KOD, GRP, DATEFROM, DATETO) VALUES (3, 'M3', 3, '01.01.2025', '31.01.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (800, 3, 1, 6, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (801, 27, 1, 6, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (802, 9, 1, 6, '1', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND) VALUES (8001, 800, 'А', 'А', '10.06.2025', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND) VALUES (8002, 800, 'Б', 'Б', '11.06.2025', 0);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND) VALUES (8003, 801, 'В', 'В', '12.06.2025', 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND) VALUES (8004, 801, 'Г', 'Г', '13.06.2025', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, OUT_STAC, DOPFOND) VALUES (8005, 802, 'Д', 'Д', '14.06.2025', NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VMP_MET, KDOMS, OCNCOST) VALUES (801, 8001, 800, 1, 6, 'M1', 10, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VMP_MET, KDOMS, OCNCOST) VALUES (802, 8002, 800, 1, 6, 'M2', 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VMP_MET, KDOMS, OCNCOST) VALUES (803, 8003, 801, 1, 6, 'M1', 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VMP_MET, KDOMS, OCNCOST) VALUES (804, 8004, 801, 1, 6, 'M3', 9, 900);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VMP_MET, KDOMS, OCNCOST) VALUES (805, 8005, 802, 1, 6, 'M2', 7, 700);
)";

// Runs the high-tech care summary for June 2025 and reads the overall sheet and the sheets per
// institution. The tests take the widest options from run() and switch boxes off to see which
// cases, groups and sheets disappear. The responder is declared before the scope that refers to
// it, so that it outlives the scope.
class VmpSummaryTest : public ::testing::Test {
protected:
    VmpSummaryTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    GeneratorRun run() {
        // Institution 3 is passed, yet the book is expected to cover 3, 9 and 27 alike.
        GeneratorRun r = fixture.run(80, 3, 6, 6);
        // Box 1 takes the source 6 cases outside the reserve fund and box 4 those of the fund. In
        // the rows above the fund flag is NULL, 0 or 1, and both NULL and 0 count as outside it.
        r.options.cbOplat[1] = r.options.cbOplat[4] = true;
        r.options.cbMest = r.options.cbInog = true;
        r.options.rgTip = 0;
        return r;
    }
    std::unique_ptr<Workbook> generate(const GeneratorRun& r) {
        return fixture.generate(MakeVmpSvod, r);
    }
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

// Joins the group, the days, the cases and the cost of a row, which stand in columns 1, 3, 6 and
// 9. Empty cells leave neighbouring separators, so a group without cases reads "1|||".
QString figures(Worksheet& s, int row) {
    return s.cell(row, 1).text() + "|" + s.cell(row, 3).text() + "|" + s.cell(row, 6).text() + "|" +
           s.cell(row, 9).text();
}

TEST_F(VmpSummaryTest, GroupsOnEverySheet) {
    auto book = generate(run());
    ASSERT_TRUE(book);
    // The overall sheet comes first, then one sheet per institution in order of code: 3, 9, 27.
    ASSERT_EQ(book->sheetCount(), 4);
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.name(), "Все ЛПУ");
    EXPECT_EQ(all.range("A3").text(), "ПЕРИОД: Июнь 2025");
    // Group 1 is method M1: 10 + 5 days, 2 cases, 1000 + 500 in cost. Its tariff row has no end
    // date and still applies in June.
    EXPECT_EQ(figures(all, 6), "1|15|2|1500");
    // Group 2 is method M2: 3 + 7 days and 300 + 700. Here the start date is the missing one,
    // which must not exclude the row either.
    EXPECT_EQ(figures(all, 7), "2|10|2|1000");
    // The total leaves out case 8004 with its 9 days and 900, as M3 was valid until 31.01.2025 and
    // gives the case no group in June.
    EXPECT_EQ(figures(all, 8), "Итого:|25|4|2500");
    EXPECT_EQ(book->sheet(2).name(), "(3) ЦРБ Третья");
    EXPECT_EQ(figures(book->sheet(2), 6), "1|10|1|1000");
    EXPECT_EQ(figures(book->sheet(2), 7), "2|3|1|300");
    // Every group of the summary, figures only where the institution has cases.
    EXPECT_EQ(book->sheet(3).name(), "(9) Больница Девятая");
    EXPECT_EQ(figures(book->sheet(3), 6), "1|||");
    // The total stands in row 8 on this sheet too, because the empty group 1 keeps its row.
    EXPECT_EQ(figures(book->sheet(3), 8), "Итого:|7|1|700");
    // Sheet 4 is institution 27, where the reserve-fund case 8003 is the one case with a valid
    // group.
    EXPECT_EQ(figures(book->sheet(4), 6), "1|5|1|500");
}

TEST_F(VmpSummaryTest, OptionsNarrowTheCases) {
    GeneratorRun fund = run();
    fund.options.cbOplat[1] = false; // reserve-fund cases alone
    auto book = generate(fund);
    // Case 8003 is the only one flagged for the fund, so the overall sheet is followed by the
    // sheet of institution 27 alone.
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheet(2).name(), "(27) Госпиталь ветеранов");
    EXPECT_EQ(figures(book->sheet(1), 6), "1|5|1|500");
    // Group 2 has no case left in the whole summary and loses its row, which moves the total up
    // from row 8 to row 7.
    EXPECT_EQ(book->sheet(1).range("A7").text(), "Итого:");

    GeneratorRun local = run();
    local.options.cbInog = false;
    book = generate(local);
    EXPECT_EQ(book->sheetCount(), 3);
    // Without register 802 the group 2 figures shrink from 10 days and 1000 to the 3 days and 300
    // of case 8002, and institution 9 has no sheet.
    EXPECT_EQ(figures(book->sheet(1), 7), "2|3|1|300");

    GeneratorRun none = run();
    // With neither origin chosen no case can match. The result is still a book, with one sheet and
    // a total of zeros directly in the first data row.
    none.options.cbMest = none.options.cbInog = false;
    book = generate(none);
    EXPECT_EQ(book->sheetCount(), 1);
    EXPECT_EQ(figures(book->sheet(1), 6), "Итого:|0|0|0");
}

} // namespace
