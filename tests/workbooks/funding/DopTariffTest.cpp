// The additional tariff summary on a fixture of its own (the shared
// fixture's sheets carry no additional tariff).
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/funding/DopTariff.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Institution 3, register 700 (source 1), 701 (source 6); institution 9,
// register 702 (source 1).
//   7001 insurer 2778: sheets with tariff 100 and 50 (one case, 150)
//   7002 insurer 2779: tariff 30
//   7003 out-of-region (policy region 5000): tariff 20
//   7004 2778 with a МЭК sum; 7005 2778 with a sheet of no cost; 7006 2778
//   of the reserve fund: all three left out
//   7007 (701, ВМП) 2779: tariff 40, counted only with ВМП ticked
//   9001 (702) 2779: tariff 5
const char* const kRows = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (700, 3, 1, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (701, 3, 1, 6, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (702, 9, 1, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7001, 700, 'А', 'А', '2778', '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7002, 700, 'Б', 'Б', '2779', '1137', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7003, 700, 'В', 'В', '4444', '5000', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7004, 700, 'Г', 'Г', '2778', '1137', NULL, 10);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7005, 700, 'Д', 'Д', '2778', '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7006, 700, 'Е', 'Е', '2778', '1137', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7007, 701, 'Ж', 'Ж', '2779', '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL, DOPFOND, SUM_MEK) VALUES (7008, 702, 'З', 'З', '2779', '1137', NULL, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (701, 7001, 700, 1, 1, 1000, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (702, 7001, 700, 2, 1, 500, 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (703, 7001, 700, 3, 1, 500, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (704, 7002, 700, 1, 1, 300, 30);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (705, 7003, 700, 1, 1, 200, 20);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (706, 7004, 700, 1, 1, 200, 70);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (707, 7005, 700, 1, 1, NULL, 80);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (708, 7006, 700, 1, 1, 200, 90);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (709, 7007, 701, 1, 6, 900, 40);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (710, 7008, 702, 1, 1, 100, 5);
)";

// Runs MakeDopTarifSvod on the shared fixture's database with kRows added, and compares whole rows
// of the summary as text joined with bars. The columns are the institution, then cases and sum for
// all insurers, for 2778 and for the rest.
class DopTariffTest : public ::testing::Test {
protected:
    // Members are built before the constructor's body runs, so the database is ready here although
    // fixture is declared further down.
    DopTariffTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    // Makes the summary for January to December with the first source ticked and the second as the
    // caller chooses. The first tick takes in registers of source 1, the second those of source 6.
    std::unique_ptr<Workbook> generate(bool vmp) {
        GeneratorRun r = fixture.run(55, 3, 1, 12);
        r.options.cbOplat[0] = true;
        r.options.cbOplat[1] = vmp;
        return fixture.generate(MakeDopTarifSvod, r);
    }
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    // Kept after dialogs so that it is destroyed first and never outlives the responder it refers
    // to.
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(DopTariffTest, InsurerGroupsPerInstitution) {
    auto book = generate(false);
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range("A1").text(), "Стоимость медицинской помощи по \"Дополнительному тарифу\", "
                                    "специализированная медицинская помощь (СМП)");
    // 2778: one case of two tariffs; 2779 and the out-of-region case added
    // together in the second pair.
    EXPECT_EQ(sheetRow(s, 5, 1, 7), "ЦРБ Третья|3|200|1|150|2|50");
    // A group without cases leaves its pair of cells empty in an institution's row instead of
    // writing zeros.
    EXPECT_EQ(sheetRow(s, 6, 1, 7), "Больница Девятая|1|5|||1|5");
    // Adds the rows above column by column: 3 + 1 cases, 200 + 5 in money, and 50 + 5 = 55 in the
    // second pair.
    EXPECT_EQ(sheetRow(s, 7, 1, 7), "ИТОГО:|4|205|1|150|3|55");
    EXPECT_TRUE(s.range("A7").format().font.bold);

    // The assignment destroys the first workbook, and s referred to a sheet of it. From here on
    // the sheet has to be fetched from book again.
    book = generate(true);
    EXPECT_EQ(book->sheet(1).range("A1").text().right(9), "(СМП+ВМП)");
    // Case 7007 comes in with its 40: four cases and 240 in all, three cases and 90 in the second
    // pair, while the 2778 pair stays as it was.
    EXPECT_EQ(sheetRow(book->sheet(1), 5, 1, 7), "ЦРБ Третья|4|240|1|150|3|90");
}

TEST_F(DopTariffTest, AnInstitutionMissingFromTheBookHasItsRow) {
    // Register 799 of institution code 99, which the book lacks: a 2778
    // case of tariff 7.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (799, 99, 1, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, POL_OBL) VALUES (7991, 799, 'Я', 'Я', '2778', '1137');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST, DOPCOST) VALUES (799, 7991, 799, 1, 1, 100, 7);
)"));
    auto book = generate(false);
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    // The row of the unknown code follows those of the book's institutions and pushes the total
    // from row 7 to row 8.
    EXPECT_EQ(sheetRow(s, 7, 1, 7), "ЛПУ 99 (нет в справочнике ЛПУ)|1|7|1|7||");
    // Against the total without register 799, one case and 7 are added to the overall pair (205 +
    // 7 = 212) and to the 2778 pair (150 + 7 = 157).
    EXPECT_EQ(sheetRow(s, 8, 1, 7), "ИТОГО:|5|212|2|157|3|55");
}

TEST_F(DopTariffTest, NoSourceWritesZeroTotals) {
    // Goes round generate(), which ticks the first source in any case; this run leaves both boxes
    // alone.
    GeneratorRun r = fixture.run(55, 3, 1, 12);
    auto made = MakeDopTarifSvod(r);
    ASSERT_TRUE(made);
    auto book = fixture.readBack(*made);
    Worksheet& s = book->sheet(1);
    // The heading lists the ticked sources in brackets, so without one the brackets stay empty.
    EXPECT_EQ(s.range("A1").text().right(2), "()");
    // No source still yields a workbook. The total moves up to row 5, where the first institution
    // would stand, and holds zeros, not empty cells.
    EXPECT_EQ(sheetRow(s, 5, 1, 7), "ИТОГО:|0|0|0|0|0|0");
}

} // namespace
