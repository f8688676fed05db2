// Extra financing for compliance with standards of care on a small year:
// rules by standard, institution list, diagnosis list, operation and
// completeness codes, each worked through by hand below.
#include "workbooks/funding/DopCostMes.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Worksheet;

namespace {

// Rules: 1001 (group А) for diagnoses of category K35 everywhere; a second
// 1001 rule no longer valid in February; 2002 (group Б) for the
// institutions "11,3," and completeness 1 and 4; 3003 (А) for J18.0 with
// operation A16.1 during the sheet; 5005 (Б) for completeness "11,4,".
constexpr const char* kYear = R"(
INSERT INTO LPU (ID, NAME) VALUES (1, 'Больница Первая');
INSERT INTO LPU (ID, NAME) VALUES (3, 'ЦРБ Третья');
INSERT INTO LPU (ID, NAME) VALUES (11, 'Больница Одиннадцатая');
INSERT INTO DCMES_LIST (DC_ID, NAME, COST) VALUES (1, 'Доплата А', 1000);
INSERT INTO DCMES_LIST (DC_ID, NAME, COST) VALUES (2, 'Доплата Б', 500);
INSERT INTO DOPCOST_MES (ID, KOD_MESS, DC_ID, LPU, DIAG, DATEFROM) VALUES (1, '1001', 1, '*', 'I20,K35,', '01.01.2025');
INSERT INTO DOPCOST_MES (ID, KOD_MESS, DC_ID, LPU, DIAG, DATEFROM, DATETO) VALUES (2, '1001', 2, '*', '*', '01.01.2025', '31.01.2025');
INSERT INTO DOPCOST_MES (ID, KOD_MESS, DC_ID, LPU, DIAG, STAN_KSG, DATEFROM) VALUES (3, '2002', 2, '11,3,', '*', '1,4,', '01.01.2025');
INSERT INTO DOPCOST_MES (ID, KOD_MESS, DC_ID, LPU, DIAG, OPER_COD, DATEFROM) VALUES (4, '3003', 1, '*', 'J18.0,', ',A16.1,', '01.01.2025');
INSERT INTO DOPCOST_MES (ID, KOD_MESS, DC_ID, LPU, DIAG, STAN_KSG, DATEFROM) VALUES (5, '5005', 2, '*', '*', '11,4,', '01.01.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (2, 11, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (3, 1, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (1, 1, '101', 'Иванов', 'Иван', 'Иванович');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (2, 1, '102', 'Петров', 'Петр', 'Петрович');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (3, 1, '103', 'Сидоров', 'Сидор', 'Сидорович');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (4, 1, '104', 'Кузнецов', 'Кузьма', 'Кузьмич');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (5, 2, '201', 'Орлов', 'Олег', 'Олегович');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (6, 3, '301', 'Зайцев', 'Захар', 'Захарович');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (1, 1, 1, 1, 1, '1001', 'K35.8', 1, 1, '02.02.2025', '09.02.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (2, 2, 1, 1, 1, '3003', 'J18.0', 1, 1, '03.02.2025', '10.02.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (3, 3, 1, 1, 1, '3003', 'J18.0', 1, 1, '03.02.2025', '10.02.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (4, 4, 1, 1, 1, '5005', 'I10', 1, 4, '03.02.2025', '10.02.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (5, 5, 2, 1, 1, '2002', 'I21.0', 1, 4, '04.02.2025', '14.02.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (6, 6, 3, 1, 1, '2002', 'I21.0', 1, 4, '04.02.2025', '14.02.2025');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (1, 2, 1, 1, 'A16.1', '05.02.2025');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (2, 3, 1, 1, 'A16.1', '20.02.2025');
)";

// Each test gets its own year database filled from kYear, a temporary directory for saved
// workbooks and a scripted responder in place of real dialogs. Rows that a test adds are therefore
// unseen by the others.
class DopCostMesTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir dir;
    platform::ui::ScriptedResponder dialogs;
    // Declared after dialogs because members are destroyed in reverse order: the scope ends while
    // the responder it refers to still exists.
    platform::ui::ScopedResponder scope{dialogs};

    // The script holds Cyrillic names in a plain char literal, so it has to be decoded as UTF-8
    // before it reaches the database.
    void SetUp() override { year.run(QString::fromUtf8(kYear)); }

    // Builds a run over one whole month of 2025 with no institutions marked. Tests change the
    // returned run before they hand it to MakeDopCostMes.
    GeneratorRun run(int month) {
        GeneratorRun r(year.db());
        r.context.analysisNumber = 51;
        r.context.periodStart = QDate(2025, month, 1);
        // The last day comes from stepping a month forward and a day back, so the month's length
        // needs no table: month 2 gives 01.03.2025 and then 28.02.2025.
        r.context.periodEnd = QDate(2025, month, 1).addMonths(1).addDays(-1);
        // The caption is fixed and does not follow month; a run for January still carries this
        // text, while the dates above choose the cases.
        r.options.fromText = r.options.toText = QStringLiteral("Февраль");
        r.options.rgTS = 0;  // ОМС
        r.options.rgIng = 0; // local and out-of-region
        r.workYear = 2025;
        r.excelPath = testsupport::builtTemplates();
        return r;
    }
};

// Joins the texts of columns 1 to last of a row with bars. Empty cells keep their place, so a
// heading alone in four columns reads "ЦРБ Третья|||" and a value that slips into a neighbouring
// column fails the comparison.
QString line(Worksheet& s, int row, int last) {
    QStringList cells;
    for (int c = 1; c <= last; ++c) {
        cells << s.cell(row, c).text();
    }
    return cells.join(u'|');
}

TEST_F(DopCostMesTest, PatientsAndTotalsPerInstitutionAndForAll) {
    GeneratorRun r = run(2);
    auto made = MakeDopCostMes(r);
    ASSERT_TRUE(made);
    // The workbook is saved and opened again, so the checks below read what reached the file and
    // not the cells still in memory.
    auto book = platform::sheet::Workbook::open(made->saveAs(dir.file(QStringLiteral("mes.xlsx"))));
    ASSERT_EQ(book->sheetCount(), 2);
    Worksheet& patients = book->sheet(1);
    Worksheet& totals = book->sheet(2);
    EXPECT_EQ(patients.name(), QStringLiteral("Пациенты"));
    EXPECT_EQ(totals.name(), QStringLiteral("Итоги"));
    EXPECT_EQ(totals.range(QStringLiteral("A2")).text(),
              QStringLiteral("За период: Февраль - Февраль 2025г."));
    // The four frozen rows are the heading; the first institution's block starts right under them
    // in row 5.
    EXPECT_EQ(patients.frozenRows(), 4);

    // Institution 1 (first by id) is not in "11,3,": no block. In 3:
    // Иванов by the category K35 of K35.8, Петров operated during the
    // sheet; Сидоров's operation lies after it, and Кузнецов's
    // completeness 1 is no item of "11,4,".
    EXPECT_EQ(patients.cell(5, 1).text(), QStringLiteral("ЦРБ Третья"));
    // The second 1001 rule also fits any diagnosis, but it ended on 31.01.2025. Were its dates
    // ignored, the supplement of 500 would turn up beside the 1000 expected here.
    EXPECT_EQ(line(patients, 6, 9), QStringLiteral("1|Иванов|Иван|Иванович|02.02.2025|1|101|"
                                                   "Круглосуточный стационар|1000"));
    // Nine characters cover the number, the surname and both bars, enough to show that Петров
    // directly follows Иванов.
    EXPECT_EQ(line(patients, 7, 9).left(9), QStringLiteral("2|Петров|"));
    // The total row has the supplement's name in column 2, its price in column 5, the number of
    // patients in column 6 and the sum in column 9: 1000 * 2 = 2000. Кузнецов would add a line for
    // "Доплата Б" if the 1 in his STAN_OBSL were found inside the 11 of "11,4,", or if the 4 in
    // his STAN_LECEN were compared instead.
    EXPECT_EQ(line(patients, 8, 9),
              QStringLiteral("ВСЕГО по данному ЛПУ:|Доплата А|||1000|2|||2000"));
    // Two empty rows, then institution 11, the first item of its rule's list.
    EXPECT_TRUE(patients.cell(9, 1).text().isEmpty());
    EXPECT_EQ(patients.cell(11, 1).text(), QStringLiteral("Больница Одиннадцатая"));
    // Орлов passes both lists of rule 2002: institution 11 is in "11,3," and completeness 1 is in
    // "1,4,". Зайцев has the same standard and dates but lies in institution 1, so he appears
    // nowhere.
    EXPECT_EQ(line(patients, 12, 2), QStringLiteral("1|Орлов"));
    EXPECT_EQ(line(patients, 13, 9),
              QStringLiteral("ВСЕГО по данному ЛПУ:|Доплата Б|||500|1|||500"));
    // The text would look the same for a string, so the stored type is checked as well: this
    // column must hold numbers.
    EXPECT_EQ(patients.cell(12, 6).value().typeId(), QMetaType::Double);

    // An institution's block here is a heading, a row per supplement, a total and a gap. With one
    // supplement each, the blocks start at rows 5 and 9 and the summary of all at row 13.
    EXPECT_EQ(line(totals, 5, 4), QStringLiteral("ЦРБ Третья|||"));
    EXPECT_EQ(line(totals, 6, 4), QStringLiteral("Доплата А|1000|2|2000"));
    EXPECT_EQ(line(totals, 7, 4), QStringLiteral("Итого:|||2000"));
    EXPECT_EQ(line(totals, 9, 1), QStringLiteral("Больница Одиннадцатая"));
    EXPECT_EQ(line(totals, 10, 4), QStringLiteral("Доплата Б|500|1|500"));
    EXPECT_EQ(line(totals, 13, 1), QStringLiteral("Итоги по всем ЛПУ:"));
    EXPECT_EQ(line(totals, 14, 4), QStringLiteral("Доплата А|1000|2|2000"));
    EXPECT_EQ(line(totals, 15, 4), QStringLiteral("Доплата Б|500|1|500"));
    // Sums both institutions: 2000 + 500 = 2500.
    EXPECT_EQ(line(totals, 16, 4), QStringLiteral("Итого:|||2500"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DopCostMesTest, MarkedInstitutionsAndNothingFound) {
    GeneratorRun r = run(2);
    // Marks go by institution code as text. Institution 3 has cases in the same month and must now
    // vanish from both sheets.
    r.selectedLpus = {QStringLiteral("11")};
    auto made = MakeDopCostMes(r);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sheet(1).cell(5, 1).text(), QStringLiteral("Больница Одиннадцатая"));
    // With a single block in rows 5 to 7 the summary of all moves up from row 13 to row 9.
    EXPECT_EQ(line(made->sheet(2), 9, 1), QStringLiteral("Итоги по всем ЛПУ:"));

    // January: the rules' registers are February's.
    GeneratorRun january = run(1);
    // Without a case the generator returns no workbook and leaves one notice in the run's own
    // talk. The second 1001 rule is valid in January, yet no register falls into that month.
    EXPECT_FALSE(MakeDopCostMes(january));
    // Has to be an assertion that stops the test, since front() on an empty list is undefined.
    ASSERT_EQ(january.talk.notices().size(), 1u);
    EXPECT_EQ(january.talk.notices().front().text,
              QStringLiteral("За выбранный период не найдено ни одного случая"));
}

// Register 4 of institution code 99, which the book lacks: Яшин by rule
// 1001 has a block named by the code after institution 11, and the total
// of all takes him in.
TEST_F(DopCostMesTest, AnInstitutionMissingFromTheBookHasItsBlock) {
    // Added on top of the rows from SetUp, so the blocks of institutions 3 and 11 keep their rows
    // and the new one can only come after them.
    year.run(QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (4, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER) VALUES (7, 4, '401', 'Яшин', 'Ян', 'Янович');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KOD_MES, STAC_DIAG, STAN_OBSL, STAN_LECEN, STARTD, FINISH) VALUES (7, 7, 4, 1, 1, '1001', 'K35.1', 1, 1, '05.02.2025', '09.02.2025');
)"));
    GeneratorRun r = run(2);
    auto book = MakeDopCostMes(r);
    ASSERT_TRUE(book);
    Worksheet& patients = book->sheet(1);
    // Institution 11 ends at row 13 and two empty rows follow, which puts this block at row 16.
    EXPECT_EQ(patients.cell(16, 1).text(), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)"));
    EXPECT_EQ(line(patients, 17, 2), QStringLiteral("1|Яшин"));
    Worksheet& totals = book->sheet(2);
    EXPECT_EQ(line(totals, 13, 1), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)"));
    // Яшин joins Иванов and Петров: 3 * 1000 = 3000, and with Орлов's 500 the grand total below is
    // 3500. The extra block of four rows has moved the summary's heading from row 13 to 17.
    EXPECT_EQ(line(totals, 18, 4), QStringLiteral("Доплата А|1000|3|3000"));
    EXPECT_EQ(line(totals, 20, 4), QStringLiteral("Итого:|||3500"));
}

TEST_F(DopCostMesTest, MissingTemplateStopsTheRun) {
    GeneratorRun r = run(2);
    // The same run makes a workbook in the tests above, so the path alone causes the exception. A
    // missing template throws, unlike a period without cases, which returns nothing.
    r.excelPath = dir.file(QStringLiteral("nowhere"));
    EXPECT_THROW(MakeDopCostMes(r), TemplateMissing);
}

} // namespace
