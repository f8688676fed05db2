// Each generator on the fixture of WorkbookFixture.h, its workbook saved and
// read back; every expected figure is worked out from the fixture's rows.
#include "WorkbookFixture.h"

#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/kit/CellRoutines.h"
#include "workbooks/services/DrugSummary.h"
#include "workbooks/sheets/Departments.h"
#include "workbooks/statutory/ArchiveForms.h"
#include "workbooks/statutory/Form14.h"

#include "support/RunScript.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

using GeneratorsTest = GeneratorTest;

double at(Worksheet& sheet, int row, int col) {
    return CellValue(sheet, row, col);
}

// A share as the book stores it: rounded to the two decimals it shows.
double printed(double share) {
    return std::round(share * 100) / 100;
}

TEST_F(GeneratorsTest, PlanKDThreeBlocks) {
    // Institution 3, January to March (3 months), registers 300 and 301.
    auto book = generate(MakePlanKD, fixture.run(1, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(),
              QStringLiteral("ЦРБ Третья за Январь - Март 2025"));
    // Plan 1000/10/30 a year: 250, 2.5 -> 2 (to even), 7.5 -> 8; total 260.
    // Bed-days: sheets A, B and G (level 3) 10 + 5 + 1 = 16, C (level 4) 4;
    // paid 9 + 5 + 1 = 15 (C has none). Profile 120 has no insurance plan
    // row: its sheet D is left out.
    EXPECT_EQ(sheetRow(s, 7, 1, 10), QStringLiteral("1|Терапевтические|250|2|8|260|16|4||20"));
    EXPECT_NEAR(at(s, 7, 11), printed(20 * 100.0 / 260), 1e-9);
    EXPECT_EQ(sheetRow(s, 7, 12, 15), QStringLiteral("15|||15"));
    EXPECT_NEAR(at(s, 7, 16), printed(15 * 100.0 / 260), 1e-9);
    EXPECT_EQ(FindRowByText(s, QStringLiteral("Реабилитационные"), 2, 1, 40), 0);

    // Budget block: header copied to row 10, rows from 13. Plan 120 a year
    // for surgery: 30; sheet F (level 5) 20 bed-days, 20 paid. Sheet E
    // (level 2: the institution's Р) has no budget plan row: appended.
    EXPECT_EQ(s.cell(10, 3).text(), QStringLiteral("Бюджет"));
    EXPECT_EQ(s.cell(11, 2).text(), QStringLiteral("Профиль коек"));
    EXPECT_EQ(sheetRow(s, 13, 1, 10), QStringLiteral("1|Хирургические|30|||30|||20|20"));
    EXPECT_NEAR(at(s, 13, 11), printed(20 * 100.0 / 30), 1e-9);
    EXPECT_EQ(sheetRow(s, 14, 1, 16), QStringLiteral("2|Терапевтические|||||6|||6||6|||6|"));

    // Both sources: block 1 copied from row 17, its rows from 20; the
    // budget's therapy row is added into it, surgery appended below.
    EXPECT_EQ(s.cell(17, 3).text(), QStringLiteral("ОМС+Бюджет"));
    EXPECT_EQ(sheetRow(s, 20, 1, 16),
              QStringLiteral("1|Терапевтические|250|2|8|260|22|4||26|10|21|||21|") +
                  s.cell(20, 16).text());
    EXPECT_NEAR(at(s, 20, 16), printed(21 * 100.0 / 260), 1e-9);
    EXPECT_EQ(sheetRow(s, 21, 1, 6), QStringLiteral("2|Хирургические|30|||30"));
    EXPECT_EQ(s.cell(22, 2).text(), QString());
}

TEST_F(GeneratorsTest, PlanKDWithoutAcceptedRegistersSaysSoAndMakesNoWorkbook) {
    GeneratorRun run = fixture.run(1, 10, 1, 3);
    EXPECT_FALSE(MakePlanKD(run));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromUtf8(kNoRegisters));
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Внимание"));
}

TEST_F(GeneratorsTest, AvgStayBothSources) {
    auto book = generate(MakeAvgStay, fixture.run(2, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(),
              QStringLiteral("ЦРБ Третья за Январь - Март 2025г."));
    // Source 1: therapy A, B, C, G 10 + 5 + 4 + 1 days on 4 sheets; rehab D
    // 7 on 1. Source 2: therapy E 6 on 1; surgery F only in the budget.
    EXPECT_EQ(sheetRow(s, 6, 1, 11), QStringLiteral("1|Терапевтические|20|4|5|6|1|6|26|5|5.2"));
    EXPECT_EQ(sheetRow(s, 7, 1, 11), QStringLiteral("2|Реабилитационные|7|1|7||||7|1|7"));
    EXPECT_EQ(sheetRow(s, 8, 1, 11), QStringLiteral("3|Хирургические||||20|1|20|20|1|20"));
    EXPECT_EQ(s.cell(9, 2).text(), QString());
}

TEST_F(GeneratorsTest, Oms10SharesAreWeightedBySheets) {
    auto book = generate(MakeOms10, fixture.run(20, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(), QStringLiteral("за период Январь-Март 2025"));
    // Institution 3: sheets A, B (2778), C, D (2779), G (other): 5, 40 %,
    // 40 %; 9: two sheets of 2778; 27: m1, m2 of 2778, m3..m5 of 2779.
    EXPECT_EQ(sheetRow(s, 5, 1, 5), QStringLiteral("1|ЦРБ Третья|5|40|40"));
    EXPECT_EQ(sheetRow(s, 6, 1, 5), QStringLiteral("2|Больница Девятая|2|100|0"));
    EXPECT_EQ(sheetRow(s, 7, 1, 5), QStringLiteral("3|Госпиталь ветеранов|5|40|60"));
    // The region's shares are those of its 12 sheets: 6 and 5 of them, not
    // the plain means 60 and 33.3.
    EXPECT_EQ(sheetRow(s, 8, 2, 3), QStringLiteral("Итого по всем ЛПУ|12"));
    EXPECT_NEAR(at(s, 8, 4), 50, 1e-9);
    EXPECT_NEAR(at(s, 8, 5), printed(5 * 100.0 / 12), 1e-9);

    // No sheets at all: no total row.
    auto empty = generate(MakeOms10, fixture.run(20, 3, 11, 12));
    EXPECT_EQ(empty->sheet(1).cell(5, 2).text(), QString());
}

TEST_F(GeneratorsTest, Econ10PatientsByOrigin) {
    auto book = generate(MakeEcon10, fixture.run(21, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A1")).text(),
              QStringLiteral("Количество счетов (количество пролеченных больных).  стационарная "
                             "медицинская помощь"));
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(),
              QStringLiteral("за период с Январь по Март 2025г."));
    // 3: cases 3001, 3002 (local) and 3011 (out-of-region); 27: five local
    // cases; 9 is day care; 3021's register is not accepted.
    EXPECT_EQ(sheetRow(s, 6, 1, 5), QStringLiteral("1|ЦРБ Третья|3|2|1"));
    EXPECT_EQ(sheetRow(s, 7, 1, 5), QStringLiteral("2|Госпиталь ветеранов|5|5|"));
    EXPECT_EQ(sheetRow(s, 8, 1, 5), QStringLiteral("|Итого|8|7|1"));
    EXPECT_TRUE(s.cell(8, 2).format().font.bold);
    EXPECT_EQ(s.cell(10, 1).text(),
              QStringLiteral("Дата формирования ") +
                  QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(GeneratorsTest, Econ12OneInstitutionOrAll) {
    auto book = generate(MakeEcon12, fixture.run(22, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(), QStringLiteral("Период: Январь - Март 2025"));
    // Paid bed-days 9 + 5 + 7 + 1 (C has none), cases 3001, 3002, 3011, and
    // two persons: 3011 is the patient of 3001 again.
    EXPECT_EQ(sheetRow(s, 6, 4, 4) + sheetRow(s, 7, 4, 4) + sheetRow(s, 8, 4, 4),
              QStringLiteral("2232"));
    EXPECT_EQ(at(s, 24, 4), 0);

    GeneratorRun all = fixture.run(22, 3, 1, 3);
    all.options.cbAllLpu = true;
    auto region = generate(MakeEcon12, all);
    Worksheet& r = region->sheet(1);
    // Institution 27 adds 10 + 4 + 8 + 6 + 4 bed-days, 5 cases, 5 persons.
    EXPECT_EQ(at(r, 6, 4), 54);
    EXPECT_EQ(at(r, 7, 4), 8);
    EXPECT_EQ(at(r, 8, 4), 7);
    // Day care of 9 at the polyclinic: 6 days, 2 cases, 2 persons.
    for (int row : {24, 32}) {
        EXPECT_EQ(at(r, row, 4), 6);
        EXPECT_EQ(at(r, row + 1, 4), 2);
        EXPECT_EQ(at(r, row + 2, 4), 2);
    }
    EXPECT_EQ(at(r, 35, 4), 0);
}

// Register 990 of institution code 99, which the institution book lacks:
// round the clock, local, January, case 9901 of 4 bed-days. Books 20, 21,
// 22 and 25 count the same cases, so each takes it in, all but 22 on a row
// of its own named by the code.
TEST_F(GeneratorsTest, ARegisterOfAnInstitutionMissingFromTheBookCountsInEveryBook) {
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (990, 99, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (9901, 990, 'Ясенев', 'Ян', '01.01.1985', 1, 40);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (9901, 9901, 990, 1, 1, 4, 4, 100);
)"));
    const QString caption = QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)");

    // The 12 sheets of Oms10SharesAreWeightedBySheets and its one, of no
    // regional insurer.
    auto oms10 = generate(MakeOms10, fixture.run(20, 3, 1, 3));
    Worksheet& o = oms10->sheet(1);
    EXPECT_EQ(sheetRow(o, 8, 1, 5), QStringLiteral("4|") + caption + QStringLiteral("|1|0|0"));
    EXPECT_EQ(sheetRow(o, 9, 2, 3), QStringLiteral("Итого по всем ЛПУ|13"));

    // 8 patients of the fixture (see Econ10PatientsByOrigin) and this one.
    auto econ10 = generate(MakeEcon10, fixture.run(21, 3, 1, 3));
    Worksheet& s = econ10->sheet(1);
    EXPECT_EQ(sheetRow(s, 8, 1, 5), QStringLiteral("3|") + caption + QStringLiteral("|1|1|"));
    EXPECT_EQ(sheetRow(s, 9, 1, 5), QStringLiteral("|Итого|9|8|1"));

    // The region of Econ12OneInstitutionOrAll with 4 bed-days, a case and a
    // person more.
    GeneratorRun all = fixture.run(22, 3, 1, 3);
    all.options.cbAllLpu = true;
    auto econ12 = generate(MakeEcon12, all);
    Worksheet& r = econ12->sheet(1);
    EXPECT_EQ(at(r, 6, 4), 58);
    EXPECT_EQ(at(r, 7, 4), 9);
    EXPECT_EQ(at(r, 8, 4), 8);

    GeneratorRun form14 = fixture.run(25, 3, 1, 3);
    Form14Books books = MakeForm14Books(form14, QStringLiteral("ZrUpd!_2014.06.01_0000333"));
    ASSERT_TRUE(books.first && books.second);
    auto first = fixture.readBack(*books.first);
    Worksheet& f1 = first->sheet(1);
    const int row = FindRowByText(f1, caption, 2, 7, 40);
    ASSERT_GT(row, 0);
    EXPECT_EQ(sheetRow(f1, row, 3, 3), QStringLiteral("1"));
    // Round the clock in the part totals: the eight cases with insurance
    // sheets, and this one.
    auto second = fixture.readBack(*books.second);
    EXPECT_EQ(at(second->sheet(1), 16, 4), 9);
}

TEST_F(GeneratorsTest, Econ13ByDiagnosisRange) {
    auto book = generate(MakeEcon13, fixture.run(23, 3, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(), QStringLiteral("Период: Январь - Март 2025"));
    // K35 alone: A (900 after the federal part), B 500, m1 700 round the
    // clock; 91 (300) in day care. Without the mended bounds the range
    // would have taken every code below "K359".
    EXPECT_EQ(s.cell(22, 2).text(), QStringLiteral("K35"));
    EXPECT_EQ(sheetRow(s, 22, 4, 7), QStringLiteral("4|3|2.1|700"));
    EXPECT_EQ(sheetRow(s, 22, 11, 13), QStringLiteral("1|0.7|700"));
    EXPECT_EQ(sheetRow(s, 22, 23, 25), QStringLiteral("1|0.3|300"));
    // Thousands are money: two decimals shown of the four kept.
    EXPECT_EQ(s.cell(22, 6).format().numberFormat, QStringLiteral("#,##0.00"));
    // K00-K93 adds G (1600) of institution 3.
    EXPECT_EQ(sheetRow(s, 21, 4, 7), QStringLiteral("5|4|3.7|925"));
    // I20-I25: C and D of institution 3, none at the regional hospitals.
    EXPECT_EQ(sheetRow(s, 19, 4, 7), QStringLiteral("2|2|5|2500"));
    EXPECT_EQ(s.cell(19, 11).text(), QString());
    // J00-J99: m2..m5 of 27 round the clock, 92 in day care.
    EXPECT_EQ(sheetRow(s, 20, 4, 7) + u'/' + sheetRow(s, 20, 11, 13) + u'/' +
                  sheetRow(s, 20, 23, 25),
              QStringLiteral("5|4|4|1000/4|4|1000/1|0.2|200"));
    EXPECT_EQ(sheetRow(s, 9, 4, 7), QStringLiteral("|||"));
}

TEST_F(GeneratorsTest, DiagnosisRangeBounds) {
    const struct {
        const char* text;
        const char* d1;
        const char* d2;
    } cases[] = {
        {"C00-C97", "C00", "C979"}, {" K35 ", "K35", "K359"}, {"S00 - T98", "S00", "T989"}};
    for (const auto& c : cases) {
        const DiagnosisBounds b = DiagnosisRange(QString::fromUtf8(c.text));
        EXPECT_EQ(b.d1, QString::fromUtf8(c.d1)) << c.text;
        EXPECT_EQ(b.d2, QString::fromUtf8(c.d2)) << c.text;
    }
}

TEST_F(GeneratorsTest, GosZadanieHandsTheMonthsToTheInvoiceRegister) {
    GeneratorRun run = fixture.run(77, 3, 3, 5);
    QList<int> months;
    run.exportInvoiceRegister = [&months](int from, int to) { months << from << to; };
    EXPECT_FALSE(MakeGosZadanie(run));
    EXPECT_EQ(months, (QList<int>{3, 5}));
}

TEST_F(GeneratorsTest, LekSvodLocalRoundTheClock) {
    GeneratorRun run = fixture.run(81, 3, 1, 3);
    run.options.cbMest = true;
    run.options.cbTS[0] = true;
    auto book = generate(MakeLekSvod, run);
    const QString title = QStringLiteral("Период: Январь - Март 2025 (Мест.); Типы стац: КС");
    Worksheet& summary = book->sheet(1);
    EXPECT_EQ(summary.range(QStringLiteral("A1")).text(), title);
    // Case 3001 has drug records on two sheets: counted once. The record of
    // the budget sheet E is never taken; 301 is out-of-region.
    EXPECT_EQ(sheetRow(summary, 3, 1, 4), QStringLiteral("3|ЦРБ Третья|КС,ОМС|1"));
    EXPECT_EQ(summary.cell(4, 1).text(), QString());

    Worksheet& detail = book->sheet(2);
    EXPECT_EQ(detail.range(QStringLiteral("A1")).text(), title);
    // The form's full name is longer than 50 characters: its short name.
    EXPECT_EQ(sheetRow(detail, 3, 1, 17),
              QStringLiteral("3|ЦРБ Третья|Терапевтические|11|03.01.2025 - 12.01.2025|КС,ОМС|"
                             "Первая СМО|Орлов|Иван|Петрович|01.02.1950|Гепарин натрия|Гепарин|"
                             "р-р д/ин|04.01.2025 - 06.01.2025|5000 ЕД|2.5 мл"));
    EXPECT_EQ(sheetRow(detail, 4, 14, 17), QStringLiteral("Таблетки|07.01.2025 - 08.01.2025|1|10"));
    EXPECT_EQ(detail.cell(5, 14).text(), QStringLiteral("Таблетки"));
    // The first insurer is listed twice in the book of companies: each
    // record is still listed once.
    EXPECT_EQ(detail.cell(6, 1).text(), QString());
}

TEST_F(GeneratorsTest, LekSvodTitleAndSelection) {
    GeneratorRun run = fixture.run(81, 3, 1, 3);
    run.options.cbMest = true;
    run.options.cbInog = true;
    run.options.cbTS[0] = true;
    run.options.cbTS[1] = true;
    auto book = generate(MakeLekSvod, run);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(
        s.range(QStringLiteral("A1")).text(),
        QStringLiteral("Период: Январь - Март 2025 (Мест.+Иног.); Типы стац: КС, Дн.ПриПол."));
    // The registers dated 1 March count: 301 (out-of-region) and 900.
    EXPECT_EQ(sheetRow(s, 3, 1, 4), QStringLiteral("3|ЦРБ Третья|КС,ОМС|2"));
    EXPECT_EQ(sheetRow(s, 4, 1, 4), QStringLiteral("9|Больница Девятая|ДС,ОМС|1"));

    AnalysisOptions none;
    none.fromText = QStringLiteral("Март");
    none.toText = QStringLiteral("Май");
    none.cbTS[1] = true;
    EXPECT_EQ(DrugSummaryTitle(none, 2025),
              QStringLiteral("Период: Март - Май 2025 (); Типы стац: Дн.ПриПол."));
    none.cbTS[1] = false;
    none.cbTS[0] = true;
    none.cbTS[3] = true;
    EXPECT_TRUE(
        DrugSummaryTitle(none, 2025).endsWith(QStringLiteral("Типы стац: КС, Дн.ПриСтац.")));
}

TEST_F(GeneratorsTest, OtdelPlanKDAddsLinesOfOneLevel) {
    auto book = generate(MakeOtdelPlanKD, fixture.run(11, 27, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(),
              QStringLiteral("Госпиталь ветеранов за Январь - Март 2025"));
    // Cardiology: m1 (level 4) 10 days and m2 (no level: the hospital's Г)
    // 5 days share column 4: 15; m3 (level 5) 8; intensive care 2 of 23.
    EXPECT_EQ(sheetRow(s, 6, 1, 7), QStringLiteral("1|Кардиология||15|8|23|2"));
    EXPECT_NEAR(at(s, 6, 8), printed(2 * 100.0 / 23), 1e-9);
    // Paid: 10 + 4 and 8 of 22.
    EXPECT_EQ(sheetRow(s, 6, 9, 13), QStringLiteral("|14|8|22|2"));
    EXPECT_NEAR(at(s, 6, 14), printed(2 * 100.0 / 22), 1e-9);
    // Surgery: m4 and m5 at level 3.
    EXPECT_EQ(sheetRow(s, 7, 1, 14), QStringLiteral("2|Хирургия|10|||10|1|10|10|||10|1|10"));
    EXPECT_EQ(s.cell(8, 2).text(), QString());
}

TEST_F(GeneratorsTest, OperCountByDoctor) {
    auto book = generate(MakeOperCount, fixture.run(12, 27, 1, 3));
    Worksheet& s = book->sheet(1);
    // Cardiology: Иванов's two cases (his name typed twice differently),
    // one planned; Петров one emergency case with no planned count at all.
    // One operation of Иванов, planned.
    EXPECT_EQ(sheetRow(s, 5, 1, 14),
              QStringLiteral("Кардиология|ИВАНОВ И.И.|1|1|2||||1||1|100||50"));
    EXPECT_TRUE(s.cell(5, 1).format().font.bold);
    EXPECT_EQ(sheetRow(s, 6, 2, 11), QStringLiteral("ПЕТРОВ П.П.||1|1||||||"));
    EXPECT_EQ(sheetRow(s, 7, 1, 13), QStringLiteral("ИТОГО ОТДЕЛЕНИЕ:||1|2|3||||1|0|1|100|0"));
    EXPECT_NEAR(at(s, 7, 14), printed(100.0 / 3), 1e-9);
    // Neurology has no cases; surgery starts two rows below. Сидоров: two
    // operations on his planned case (one without a service code, still an
    // operation) and one on the emergency case; the one on a sheet of no
    // department does not count.
    EXPECT_EQ(sheetRow(s, 9, 1, 14),
              QStringLiteral("Хирургия|СИДОРОВ С.С.|1|1|2||||2|1|3|200|100|150"));
    EXPECT_EQ(sheetRow(s, 10, 1, 11), QStringLiteral("ИТОГО ОТДЕЛЕНИЕ:||1|1|2||||2|1|3"));
    EXPECT_EQ(s.cell(11, 1).text(), QString());
}

TEST_F(GeneratorsTest, OtdelIndicatorsWithTheHospitalsNorms) {
    auto book = generate(MakeOtdelIndicators, fixture.run(13, 27, 1, 3));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(
        s.range(QStringLiteral("A1")).text(),
        QStringLiteral("Количественные показатели Госпиталь ветеранов за Январь-Март 2025г."));
    EXPECT_EQ(sheetRow(s, 4, 1, 8), QStringLiteral("Кардиология|ИВАНОВ И.И.|1|1|2|10|5|15"));
    EXPECT_EQ(sheetRow(s, 5, 2, 8), QStringLiteral("ПЕТРОВ П.П.||1|1||8|8"));
    EXPECT_EQ(sheetRow(s, 6, 1, 8), QStringLiteral("ИТОГО ОТДЕЛЕНИЕ:||1|2|3|10|13|23"));
    // Department 2 of institution 27: divisor 27.67, base 15, total base 29.
    EXPECT_NEAR(at(s, 4, 9), 27.67, 1e-9);
    EXPECT_NEAR(at(s, 4, 10), printed(10 / 27.67), 1e-9);
    EXPECT_NEAR(at(s, 4, 12), printed(15 / 27.67), 1e-9);
    EXPECT_EQ(at(s, 4, 13), 15);
    EXPECT_NEAR(at(s, 4, 14), printed(10 / 27.67 * 100 / 15), 1e-9);
    EXPECT_EQ(s.cell(5, 10).text(), QString());
    EXPECT_EQ(at(s, 6, 13), 29);
    EXPECT_NEAR(at(s, 6, 16), printed(23 / 27.67 * 100 / 29), 1e-9);
    // Surgery (5) is not in the table: its columns stay empty.
    EXPECT_EQ(sheetRow(s, 8, 1, 8), QStringLiteral("Хирургия|СИДОРОВ С.С.|1|1|2|6|4|10"));
    EXPECT_EQ(sheetRow(s, 8, 9, 16), QStringLiteral("|||||||"));
}

TEST_F(GeneratorsTest, OtdelIndicatorsWithoutDepartments) {
    GeneratorRun run = fixture.run(13, 3, 1, 3);
    EXPECT_FALSE(MakeOtdelIndicators(run));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Warning);
}

TEST_F(GeneratorsTest, MesLevelsAndProfMes) {
    auto levels = generate(MakeMesLevels, fixture.run(14, 27, 1, 3));
    Worksheet& l = levels->sheet(1);
    EXPECT_EQ(l.range(QStringLiteral("A2")).text(),
              QStringLiteral("Госпиталь ветеранов за период: Январь-Март 2025г."));
    EXPECT_EQ(sheetRow(l, 6, 3, 3) + sheetRow(l, 7, 3, 3) + sheetRow(l, 8, 3, 3),
              QStringLiteral("211"));
    EXPECT_EQ(l.cell(10, 3).text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    auto prof = generate(MakeProfMes, fixture.run(15, 27, 1, 3));
    Worksheet& p = prof->sheet(1);
    EXPECT_EQ(p.range(QStringLiteral("A3")).text(),
              QStringLiteral("Тип стационара: круглосуточный"));
    EXPECT_EQ(sheetRow(p, 6, 1, 5), QStringLiteral("Терапевтические|1001|2|14|7"));
    EXPECT_EQ(sheetRow(p, 7, 1, 5), QStringLiteral("|1002|1|8|8"));
    EXPECT_EQ(sheetRow(p, 8, 1, 5), QStringLiteral("Хирургические|2001|2|10|5"));
}

TEST_F(GeneratorsTest, AMissingTemplateIsNamedAndNothingIsBegun) {
    GeneratorRun run = fixture.run(20, 3, 1, 3);
    run.excelPath = QStringLiteral("/nonexistent/templates");
    try {
        MakeOms10(run);
        FAIL() << "no error";
    } catch (const TemplateMissing& missing) {
        EXPECT_TRUE(missing.text().contains(QStringLiteral("/nonexistent/templates/t31.xlt")))
            << missing.text().toStdString();
    }
}

} // namespace
