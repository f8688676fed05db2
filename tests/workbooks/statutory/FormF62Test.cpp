// Form 62 on a fixture of its own (the shared fixture's cases have no
// policy region and so fall under no territory).
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/statutory/FormF62.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Territories (rows 9..14): "Российская Федерация" and "Центральный ФО" are
// group rows next to each other, then Москва (4500), Московская обл. (4600),
// group "Северо-Западный ФО", Санкт-Петербург (4000).
//   950 (3, round-the-clock, source 1):
//     9101 Москва, urban by its own type: 10 days, 1000
//     9102 Москва, no own type, address rural (two address rows of the
//          place): sheets 5 + 5 days, 500 + 500
//   951 (source 6): 9103 Моск.обл., rural: 7 days, 700
//   952 (source 7): 9104 Санкт-Петербург, no type, no address row: 3, 300
//   953 (9, day care): 9105 Москва: one sheet with a stage-1 and a stage-2
//       operation: 4 days, 400; 9106 Москва: stage 2 alone: 6 days, 600
//   954 (source 1): 9107 Москва with a МЭК sum: left out
// The shared fixture's registers are set aside: sheet 2 counts every case.
const char* const kRows = R"(
UPDATE REPORTS SET SEE2 = 0 WHERE REPN < 950;
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (1, ' ', NULL, 'Российская Федерация', 1);
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (2, '30', NULL, 'Центральный ФО', 1);
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (3, '45000', '4500', 'Москва', 0);
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (4, '46000', '4600', 'Московская обл.', 0);
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (5, '31', NULL, 'Северо-Западный ФО', 1);
INSERT INTO TERR_F62 (ID, OKATO, O_TERR, NAME, Z) VALUES (6, '40000', '4000', 'Санкт-Петербург', 0);
INSERT INTO KLADR (ID, NAME, C_REG, C_RAYON, C_GOROD, C_PUNKT, C_STREET, G_S, AKTUAL) VALUES (1, 'Село', '50', '001', '000', '005', '0001', 2, 0);
INSERT INTO KLADR (ID, NAME, C_REG, C_RAYON, C_GOROD, C_PUNKT, C_STREET, G_S, AKTUAL) VALUES (2, 'Село', '50', '001', '000', '005', '0002', 2, 0);
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG, DATEEND) VALUES (1, 7, 'A1', 1, '01.01.2025', NULL);
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG, DATEEND) VALUES (2, 7, 'A2', 2, '01.01.2025', '31.12.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (950, 3, 1, 1, '1', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (951, 3, 1, 6, '1', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (952, 3, 1, 7, '1', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (953, 9, 2, 1, '1', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (954, 3, 1, 1, '1', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, KL_REG, KL_RAY, KL_G, KL_PUNKT, SUM_MEK) VALUES (9101, 950, 'А', 'А', '4500', 1, '50', '001', '000', '005', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, KL_REG, KL_RAY, KL_G, KL_PUNKT, SUM_MEK) VALUES (9102, 950, 'Б', 'Б', '4500', NULL, '50', '001', '000', '005', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, SUM_MEK) VALUES (9103, 951, 'В', 'В', '4600', 2, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, KL_REG, SUM_MEK) VALUES (9104, 952, 'Г', 'Г', '4000', NULL, '77', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, SUM_MEK) VALUES (9105, 953, 'Д', 'Д', '4500', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, SUM_MEK) VALUES (9106, 953, 'Е', 'Е', '4500', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POL_OBL, G_S, SUM_MEK) VALUES (9107, 954, 'Ж', 'Ж', '4500', 1, 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (951, 9101, 950, 1, 1, 10, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (952, 9102, 950, 1, 1, 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (953, 9102, 950, 2, 1, 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (954, 9103, 951, 1, 6, 7, 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (905, 9104, 952, 1, 7, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (906, 9105, 953, 1, 1, 4, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (907, 9106, 953, 1, 1, 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (908, 9107, 954, 1, 1, 100, 9000);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (951, 9105, 953, 1, 'A1', '05.07.2025');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (952, 9105, 953, 1, 'A2', '06.07.2025');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (953, 9106, 953, 1, 'A2', '07.07.2025');
)";

class FormF62Test : public ::testing::Test {
protected:
    FormF62Test() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    std::unique_ptr<Workbook> generate(QStringList lpus = {}) {
        GeneratorRun r = fixture.run(56, 3, 1, 12);
        r.selectedLpus = lpus;
        return fixture.generate(MakeF62, r);
    }
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(FormF62Test, TerritoriesGroupsAndSettlements) {
    auto book = generate();
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.name(), "Приложение 1 (МТР)");
    EXPECT_EQ(sheetRow(s, 11, 1, 2), "Москва|3");
    // Day care: both sheets' days and cost, the stage-2 case not counted;
    // two operations do not double the first sheet.
    EXPECT_EQ(sheetRow(s, 11, 12, 23), "10|1|1000|20|2|2000||||||");
    EXPECT_EQ(sheetRow(s, 12, 12, 23), "|||7|1|700|7|1|700|||");
    EXPECT_EQ(sheetRow(s, 14, 12, 23), "|||3|1|300||||3|1|300");
    // The upper of two adjoining group rows gets no subtotal; the grand
    // total adds the group rows below row 9.
    EXPECT_FALSE(s.cell(9, 12).formulaR1C1().contains("SUM"));
    EXPECT_EQ(s.cell(9, 15).formulaR1C1(), "=R[1]C+R[4]C");
    EXPECT_EQ(s.cell(10, 15).formulaR1C1(), "=SUM(R[1]C:R[2]C)");
    EXPECT_EQ(s.cell(13, 15).formulaR1C1(), "=SUM(R[1]C:R[1]C)");
    EXPECT_EQ(sheetRow(s, 9, 12, 17), "10|1|1000|30|4|3000");
    // Rows of a group without an ОКАТО code are bold.
    EXPECT_TRUE(s.range("A9").format().font.bold);
    EXPECT_FALSE(s.range("A10").format().font.bold);

    Worksheet& k = book->sheet(2);
    EXPECT_EQ(k.name(), "Приложение 2");
    // Urban (D): 9101 and 9104 (no type anywhere); rural (E): 9102 by its
    // address, 9103 by its own type.
    EXPECT_EQ(sheetRow(k, 21, 4, 6), "13|17|30");
    EXPECT_EQ(sheetRow(k, 22, 4, 6), "2|2|4");
    EXPECT_EQ(sheetRow(k, 23, 4, 6), "1300|1700|3000");
    EXPECT_EQ(sheetRow(k, 24, 4, 6), "|7|7");
    EXPECT_EQ(sheetRow(k, 27, 4, 6), "3||3");
    EXPECT_EQ(sheetRow(k, 30, 4, 6), "10||10");
    EXPECT_EQ(sheetRow(k, 31, 4, 6), "1||1");
}

// Row 9 holds the grand total only when group rows follow it: a first
// territory, or a lone group's subtotal, keeps its figures.
TEST_F(FormF62Test, FirstRowWithoutGroupsBelowKeepsItsFigures) {
    struct Case {
        const char* removed;
        const char* row9Name;
    };
    // In turn: the groups below the first go, then the first as well.
    for (const Case& c :
         {Case{"Z = 1 AND ID > 1", "Российская Федерация"}, Case{"Z = 1", "Москва"}}) {
        SCOPED_TRACE(c.removed);
        testsupport::runScript(fixture.db(),
                               QStringLiteral("DELETE FROM TERR_F62 WHERE %1;").arg(c.removed));
        auto book = generate();
        ASSERT_TRUE(book);
        Worksheet& s = book->sheet(1);
        EXPECT_EQ(s.cell(9, 1).text(), c.row9Name);
        EXPECT_EQ(sheetRow(s, 9, 12, 17), QString::fromUtf8(c.row9Name) == "Москва"
                                              ? "10|1|1000|20|2|2000"
                                              : "10|1|1000|30|4|3000");
    }
}

TEST_F(FormF62Test, ChosenInstitutionsOnly) {
    auto book = generate({"9"});
    ASSERT_TRUE(book);
    EXPECT_EQ(sheetRow(book->sheet(1), 11, 12, 17), "10|1|1000|||");
    EXPECT_EQ(sheetRow(book->sheet(2), 21, 4, 6), "||0");
}

} // namespace
