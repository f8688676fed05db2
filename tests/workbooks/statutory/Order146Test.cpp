// The order 146 form and summary on the rows of WorkbookFixture.h and the
// additions below; workbooks saved and read back.
#include "../WorkbookFixture.h"

#include "workbooks/statutory/Order146.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/RunScript.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Institution 27 gets a March sheet of day care at a hospital with a cost
// and no bed-day; institution 10 a February sheet with neither bed-days nor
// anything but a cost.
const char* const kOrderRows = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (401, 27, 4, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1000, 10, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (4011, 401, 'Котов', 'Илья', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (10001, 1000, 'Лосев', 'Иван', '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (4011, 4011, 401, 1, 1, 0, 0, 250);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (10001, 10001, 1000, 1, 1, 0, 0, 800);
)";

// The month's and the year's bed-days, cases and cost of one form row.
QString formRow(Worksheet& sheet, int row) {
    QStringList cells;
    for (int col : {81, 96, 110, 125, 139, 154}) {
        cells << sheet.cell(row, col).text();
    }
    return cells.join(u'|');
}

class Order146Test : public GeneratorTest {
protected:
    Order146Test() : GeneratorTest({kOrderRows}) {}
};

TEST_F(Order146Test, FormOfOneInstitutionBySectionAndInsurer) {
    // Institution 3, March. Columns: bed-days, year's bed-days, cases,
    // year's cases, cost, year's cost.
    auto book = generate(MakeOrder146Form, fixture.run(37, 3, 3, 12));
    Worksheet& local = book->sheet(QStringLiteral("Разд.II"));
    EXPECT_EQ(local.cell(2, 1).text(), QStringLiteral("ЦРБ Третья за Март 2025г."));
    // Local patients: nothing in March; January's sheets 1 to 4 of cases
    // 3001 and 3002: 9 + 5 + 7 bed-days, 6500.
    EXPECT_EQ(formRow(local, 11), QStringLiteral("|21||2||6500"));
    EXPECT_EQ(formRow(local, 17), QStringLiteral("|||||"));
    // Other regions: sheet 7 of March.
    EXPECT_EQ(formRow(book->sheet(QStringLiteral("Разд.III")), 11),
              QStringLiteral("1|1|1|1|1600|1600"));
    // Insurer sheets: 2778 is case 3001 (sheets 1, 2), 2779 case 3002
    // (sheets 3, 4), 2989 has none and keeps only its title.
    const QStringList& insurers = InsurerSheetNames();
    EXPECT_EQ(formRow(book->sheet(insurers[0]), 11), QStringLiteral("|14||1||1500"));
    EXPECT_EQ(formRow(book->sheet(insurers[1]), 11), QStringLiteral("|7||1||5000"));
    EXPECT_EQ(formRow(book->sheet(insurers[2]), 11), QStringLiteral("|||||"));
    EXPECT_EQ(book->sheet(insurers[2]).cell(2, 1).text(),
              QStringLiteral("ЦРБ Третья за Март 2025г."));
}

TEST_F(Order146Test, FormOfAllInstitutions) {
    GeneratorRun run = fixture.run(37, 3, 3, 12);
    run.options.cbAllLpu = true;
    auto book = generate(MakeOrder146Form, run);
    Worksheet& local = book->sheet(QStringLiteral("Разд.II"));
    EXPECT_EQ(local.cell(2, 1).text(),
              QStringLiteral("Все медицинские организации за Март 2025г."));
    // Round-the-clock: institution 3 (21 bed-days, 2 cases, 6500) and 27
    // (32, 5, 4700) and 10 (a case of 800 without bed-days), none in March;
    // day care at the polyclinic: 9's March
    // sheets; at the hospital: 27's March sheet, a cost without bed-days.
    EXPECT_EQ(formRow(local, 11), QStringLiteral("|53||8||12000"));
    EXPECT_EQ(formRow(local, 17), QStringLiteral("6|6|2|2|500|500"));
    EXPECT_EQ(formRow(local, 18), QStringLiteral("||1|1|250|250"));
}

TEST_F(Order146Test, SummaryRowsPerInstitutionAndTotals) {
    auto book = generate(MakeOrder146Svod, fixture.run(38, 3, 3, 12));
    Worksheet& all = book->sheet(QStringLiteral("Все"));
    EXPECT_EQ(all.cell(2, 1).text(), QStringLiteral("Отчетный месяц: Март 2025г."));
    EXPECT_EQ(all.cell(3, 1).text(), QStringLiteral("Местное+иногороднее население"));
    // 3: March sheet 7 and January's four; 9: day care at the polyclinic
    // only; 27: February's five sheets and March's hospital day care, its
    // cases and cost shown although it has no bed-day; 10 (no bed-day in
    // any group) gets no row.
    EXPECT_EQ(sheetRow(all, 9, 1, 19), QStringLiteral("ЦРБ Третья|1|22|1|3|1600|8100||||||||||||"));
    EXPECT_EQ(sheetRow(all, 10, 1, 19),
              QStringLiteral("Больница Девятая|||||||6|6|2|2|500|500||||||"));
    EXPECT_EQ(sheetRow(all, 11, 1, 19),
              QStringLiteral("Госпиталь ветеранов||32||5||4700|||||||||1|1|250|250"));
    EXPECT_EQ(sheetRow(all, 12, 1, 19),
              QStringLiteral("ИТОГО|1|54|1|8|1600|12800|6|6|2|2|500|500|0|0|1|1|250|250"));
    EXPECT_EQ(all.cell(12, 19).formulaR1C1(), QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    EXPECT_EQ(all.cell(12, 7).format().numberFormat, QStringLiteral("#,##0.00"));

    Worksheet& foreign = book->sheet(QStringLiteral("Иногородние"));
    EXPECT_EQ(foreign.cell(3, 1).text(), QStringLiteral("Иногороднее население"));
    EXPECT_EQ(sheetRow(foreign, 9, 1, 7), QStringLiteral("ЦРБ Третья|1|1|1|1|1600|1600"));
    EXPECT_EQ(sheetRow(foreign, 10, 1, 3), QStringLiteral("ИТОГО|1|1"));
}

// Register 990 of institution code 99, which the institution book lacks:
// January, round the clock, local, case 9901 of 4 bed-days and 100.
TEST_F(Order146Test, AnInstitutionMissingFromTheBookCountsInTheFormAndTheSummary) {
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (990, 99, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (9901, 990, 'Ясенев', 'Ян', '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (9901, 9901, 990, 1, 1, 4, 4, 100);
)"));
    // FormOfAllInstitutions with one case more.
    GeneratorRun run = fixture.run(37, 3, 3, 12);
    run.options.cbAllLpu = true;
    auto form = generate(MakeOrder146Form, run);
    EXPECT_EQ(formRow(form->sheet(QStringLiteral("Разд.II")), 11), QStringLiteral("|57||9||12100"));

    // SummaryRowsPerInstitutionAndTotals with its row, and the total takes it.
    auto book = generate(MakeOrder146Svod, fixture.run(38, 3, 3, 12));
    Worksheet& all = book->sheet(QStringLiteral("Все"));
    EXPECT_EQ(sheetRow(all, 12, 1, 7), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)||4||1||100"));
    EXPECT_EQ(sheetRow(all, 13, 1, 7), QStringLiteral("ИТОГО|1|58|1|9|1600|12900"));
}

TEST_F(Order146Test, EmptySummarySheetHasZeroTotals) {
    // January: no patient of another region yet.
    auto book = generate(MakeOrder146Svod, fixture.run(38, 3, 1, 12));
    Worksheet& foreign = book->sheet(QStringLiteral("Иногородние"));
    EXPECT_EQ(sheetRow(foreign, 9, 1, 4), QStringLiteral("ИТОГО|0|0|0"));
    EXPECT_FALSE(foreign.cell(9, 2).hasFormula());
}

// A March register of institution 3 without an origin code: 2 bed-days,
// 400, of a patient of another region like any other code's.
const char* const kNoCodeRows = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (303, 3, 1, 1, NULL, '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (3031, 303, 'Мухин', 'Глеб', '9999');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (3031, 3031, 303, 1, 1, 2, 2, 400);
)";

class Order146NoCodeTest : public GeneratorTest {
protected:
    Order146NoCodeTest() : GeneratorTest({kOrderRows, kNoCodeRows}) {}
};

TEST_F(Order146NoCodeTest, RegisterWithoutOriginCodeIsOutOfRegion) {
    // Sheet 7 (1 day, 1600) and the new one: 3 days, 2 cases, 2000.
    auto form = generate(MakeOrder146Form, fixture.run(37, 3, 3, 12));
    EXPECT_EQ(formRow(form->sheet(QStringLiteral("Разд.III")), 11),
              QStringLiteral("3|3|2|2|2000|2000"));
    EXPECT_EQ(formRow(form->sheet(QStringLiteral("Разд.II")), 11), QStringLiteral("|21||2||6500"));

    auto svod = generate(MakeOrder146Svod, fixture.run(38, 3, 3, 12));
    EXPECT_EQ(sheetRow(svod->sheet(QStringLiteral("Иногородние")), 9, 1, 7),
              QStringLiteral("ЦРБ Третья|3|3|2|2|2000|2000"));
}

} // namespace
