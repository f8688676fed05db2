// Separately paid services on a fixture of April 2025.
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/services/PaidServices.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Tariffs: U1 round-the-clock; U2 round-the-clock and any day care (two
// rows); U3 expired in March.
//   600 (3, source 1): 6001 Яковлев: U1 twice (100 + 100), U2 (50), U3 and
//       an untariffed X; 6002 Андреев (reserve fund): U1 (100)
//   601 (3, source 6): 6003: U1 (300)
//   602 (41, source 1): 6004: U1 (100); the name holds ":" and "[]"
const char* const kRows = R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (41, 'Больница: №5 [детская]', 'Г', 2);
INSERT INTO USL_COST (ID, USLUG, TS, COST, DBEG, DEND) VALUES (1, 'U1', 1, 100, '01.01.2025', NULL);
INSERT INTO USL_COST (ID, USLUG, TS, COST, DBEG, DEND) VALUES (2, 'U2', 1, 50, '01.01.2025', NULL);
INSERT INTO USL_COST (ID, USLUG, TS, COST, DBEG, DEND) VALUES (3, 'U2', 5, 50, '01.01.2025', NULL);
INSERT INTO USL_COST (ID, USLUG, TS, COST, DBEG, DEND) VALUES (4, 'U3', 1, 70, '01.01.2025', '31.03.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (600, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (601, 3, 1, 6, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (602, 41, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, DOPFOND) VALUES (6001, 600, 'Яковлев', 'Ян', 'Ильич', '02.03.1960', '01.04.2025', '10.04.2025', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, DOPFOND) VALUES (6002, 600, 'Андреев', 'Ан', 'Ильич', '03.03.1970', '02.04.2025', '12.04.2025', 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, DOPFOND) VALUES (6003, 601, 'Борисов', 'Бо', 'Ильич', '04.03.1980', '03.04.2025', '13.04.2025', NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, DOPFOND) VALUES (6004, 602, 'Васильев', 'Ва', 'Ильич', '05.03.1990', '04.04.2025', '14.04.2025', NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (601, 6001, 600, 1, 1, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (602, 6002, 600, 1, 1, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (603, 6003, 601, 1, 6, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (604, 6004, 602, 1, 1, 1000);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (601, 6001, 600, 1, 'U1', '02.04.2025', 100);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (602, 6001, 600, 1, 'U1', '03.04.2025', 100);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (603, 6001, 600, 1, 'U2', '04.04.2025', 50);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (604, 6001, 600, 1, 'U3', '05.04.2025', 70);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (605, 6001, 600, 1, 'X', '05.04.2025', 90);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (606, 6002, 600, 1, 'U1', '06.04.2025', 100);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (607, 6003, 601, 1, 'U1', '07.04.2025', 300);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (608, 6004, 602, 1, 'U1', '08.04.2025', 100);
)";

// Loads the rows above into a database of its own, runs the paid-services generator on them and
// reads the cells of the workbook it returns. Tests start from the options of run(), change a few
// boxes and pass the result to generate(). GoogleTest builds a new fixture object for each test,
// so registers that one test inserts do not reach the others.
class PaidServicesTest : public ::testing::Test {
protected:
    // The body runs after the members are constructed, so the database of the fixture is already
    // there when the script is run.
    PaidServicesTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kRows)); }
    GeneratorRun run() {
        // Analysis 57 from April to April. Institution 3 does not narrow the report, since the
        // expected book also has a block for institution 41.
        GeneratorRun r = fixture.run(57, 3, 4, 4);
        r.options.cbTS[0] = true;
        r.options.cbMest = r.options.cbInog = true;
        // Box 0 takes the source 1 cases outside the reserve fund, and box 3 the source 1 cases of
        // that fund. Source 6 belongs to box 1, which stays off here, so register 601 with its 300
        // is left out of the base run.
        r.options.cbOplat[0] = r.options.cbOplat[3] = true;
        return r;
    }
    // The run is taken by value, so a test can go on using its own options after a generation.
    std::unique_ptr<Workbook> generate(GeneratorRun r) { return fixture.generate(MakeUslPlan, r); }
    WorkbookFixture fixture;
    // The responder must be declared before the scope that refers to it: members are constructed
    // in this order and destroyed in reverse, so the scope ends while the responder still exists.
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

// Traces the base options. U1 is 100 + 100 of case 6001 and 100 of case 6002, giving 3 and 300. U2
// adds 1 and 50, so the total is 4 and 350. U3 expired on 31.03 and its operation is of 05.04, and
// X has no tariff, so their 70 and 90 appear nowhere.
TEST_F(PaidServicesTest, BlocksPerInstitution) {
    auto book = generate(run());
    ASSERT_TRUE(book);
    // Without the patient option the book has the summary sheet alone; an assertion, because the
    // sheet is read right after.
    ASSERT_EQ(book->sheetCount(), 1);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.name(), "Общие сведения");
    EXPECT_EQ(s.range("A1").text(),
              "Исполнение плана по оплачиваемым услугам специализированной (НСЗ(ОМС)+СМП)");
    EXPECT_EQ(s.range("A4").text(),
              "ЦРБ Третья, (КС),  принятая к оплате медицинская помощь с учётом МЭК за период "
              "Апрель-Апрель 2025, мест.+иног.");
    // Two operations of one service count twice; two tariff rows count once.
    EXPECT_EQ(sheetRow(s, 5, 1, 4), "1|U1|3|300");
    // U2 has tariff rows for care types 1 and 5. A plain join on the service code would give 2 and
    // 100 here.
    EXPECT_EQ(sheetRow(s, 6, 1, 4), "2|U2|1|50");
    EXPECT_EQ(sheetRow(s, 7, 1, 4), "|Итого:|4|350");
    // A blank row separates the blocks: heading in row 4, services in 5 and 6, total in 7, so the
    // next heading stands in row 9.
    EXPECT_EQ(s.range("A8").text(), "");
    // The cell keeps the colon and the brackets of the name; they are dropped only where the name
    // becomes a sheet name, as PatientSheets checks.
    EXPECT_TRUE(s.range("A9").text().startsWith("Больница: №5 [детская], (КС)"));
    // A block of one service has no total row.
    EXPECT_EQ(sheetRow(s, 10, 1, 4), "1|U1|1|100");
    EXPECT_EQ(s.range("B11").text(), "");
}

// A register must not vanish from the report because its institution code has no LPU row. An inner
// join to LPU would lose the block, and the 100 with it, without any message.
TEST_F(PaidServicesTest, AnInstitutionMissingFromTheBookHasItsBlock) {
    // Register 699 of institution code 99, which the book lacks: U1 once.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (699, 99, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6991, 699, 'Юдин', 'Юр', 'Ильич', '06.03.1990', '04.04.2025', '14.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (699, 6991, 699, 1, 1, 1000);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (699, 6991, 699, 1, 'U1', '08.04.2025', 100);
)"));
    auto book = generate(run());
    ASSERT_TRUE(book);
    // Institution 41 has its heading in row 9 and its one service in row 10, with no total. Row 11
    // is the blank separator, so the next heading falls on row 12.
    Worksheet& s = book->sheet(1);
    // After the blocks of BlocksPerInstitution.
    EXPECT_TRUE(s.range("A12").text().startsWith("ЛПУ 99 (нет в справочнике ЛПУ), (КС)"))
        << s.range("A12").text().toStdString();
    EXPECT_EQ(sheetRow(s, 13, 1, 4), "1|U1|1|100");
}

TEST_F(PaidServicesTest, PaymentBoxesFilterTheData) {
    GeneratorRun outside = run();
    // Switching box 3 off drops case 6002 of the reserve fund. The two U1 operations of case 6001
    // remain, hence 2 and 200 instead of 3 and 300.
    outside.options.cbOplat[3] = false;
    auto book = generate(outside);
    EXPECT_EQ(sheetRow(book->sheet(1), 5, 1, 4), "1|U1|2|200");
    // The list of sources in the title follows the boxes too: with box 0 alone one source is left
    // in the brackets.
    EXPECT_TRUE(book->sheet(1).range("A1").text().endsWith("(СМП)"));

    GeneratorRun vmp = run();
    vmp.options.cbOplat[0] = vmp.options.cbOplat[3] = false;
    // Box 1 takes source 6, which is register 601 with its single U1 operation of 300.
    vmp.options.cbOplat[1] = true;
    book = generate(vmp);
    EXPECT_EQ(sheetRow(book->sheet(1), 5, 1, 4), "1|U1|1|300");
    // A7 would hold a total if there were two services, or the heading of a second block if
    // another institution had data. Register 602 of institution 41 is of source 1, so neither is
    // written.
    EXPECT_EQ(book->sheet(1).range("A7").text(), "");
}

TEST_F(PaidServicesTest, OutOfRegionTakesEveryOriginButLocal) {
    // Institution 3 in April: register 603 of origin code 1 (U2) and 604 of
    // code 2 (U1), both of patients of other regions.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (603, 3, 1, 1, '1', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (604, 3, 1, 1, '2', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6005, 603, 'Гостев', 'Ги', 'Ильич', '06.03.1960', '05.04.2025', '15.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6006, 604, 'Приезжев', 'Пи', 'Ильич', '07.03.1960', '06.04.2025', '16.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (605, 6005, 603, 1, 1, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (606, 6006, 604, 1, 1, 1000);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (609, 6005, 603, 1, 'U2', '07.04.2025', 50);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER, COST) VALUES (610, 6006, 604, 1, 'U1', '08.04.2025', 100);
)"));
    GeneratorRun outside = run();
    // With the local box off, registers of origin '0' drop out and both '1' and '2' must stay. A
    // test for origin '1' alone would lose register 604 and its U1.
    outside.options.cbMest = false;
    auto book = generate(outside);
    Worksheet& out = book->sheet(1);
    // Services are listed by code and not by register: U1 comes from register 604, U2 from 603.
    EXPECT_EQ(sheetRow(out, 5, 1, 4), "1|U1|1|100");
    EXPECT_EQ(sheetRow(out, 6, 1, 4), "2|U2|1|50");
    EXPECT_EQ(sheetRow(out, 7, 1, 4), "|Итого:|2|150");

    // Local and out-of-region add up to both.
    GeneratorRun local = run();
    // The mirror case: registers 603 and 604 drop out and the total returns to the 4 and 350 of
    // BlocksPerInstitution.
    local.options.cbInog = false;
    book = generate(local);
    EXPECT_EQ(sheetRow(book->sheet(1), 7, 1, 4), "|Итого:|4|350");
    // 4 + 2 operations and 350 + 150 in cost. The total stays in row 7 because the added registers
    // bring no new service code.
    book = generate(run());
    EXPECT_EQ(sheetRow(book->sheet(1), 7, 1, 4), "|Итого:|6|500");
}

TEST_F(PaidServicesTest, PatientSheets) {
    GeneratorRun r = run();
    // This option adds a sheet of patients for each institution with data, after the summary: 1 +
    // 2 sheets.
    r.options.cbEXPfiltr = true;
    auto book = generate(r);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheetCount(), 3);
    EXPECT_EQ(book->sheet(2).name(), "ЦРБ Третья");
    // Excel does not accept a colon or square brackets in a sheet name, so the name from the LPU
    // table is written without them.
    EXPECT_EQ(book->sheet(3).name(), "Больница №5 детская");
    Worksheet& p = book->sheet(2);
    EXPECT_EQ(sheetRow(p, 3, 1, 5), "U1|Андреев|Ан|Ильич|03.03.1970");
    // The service code is written on the first row of its group alone. Patients go by surname
    // within a service, so Андреев precedes Яковлев although his case number is higher.
    EXPECT_EQ(sheetRow(p, 4, 1, 2), "|Яковлев");
    // Row 6 and not 5: case 6001 has two U1 operations, and each takes a row of its own, 4 and 5.
    EXPECT_EQ(sheetRow(p, 6, 1, 2), "U2|Яковлев");
    EXPECT_EQ(sheetRow(p, 6, 8, 10), "04.04.2025|круглосутоный|50");
    // The sum of the operations listed, 3 × 100 + 50, equals the total of the same institution on
    // the summary sheet.
    EXPECT_EQ(sheetRow(p, 7, 1, 10), "Итого:|||||||||350");
}

} // namespace
