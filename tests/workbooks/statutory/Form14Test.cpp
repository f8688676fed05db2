// Form 14-МЕД on June 2025 of three institutions in groups 1, 1 and 2 (the
// registers of WorkbookFixture lie in January to March and take no part):
//
//   3 "ЦРБ Третья" (group 1)
//     500 round the clock: case 5001, a boy of 10, 5 bed-days, 1000.50
//     502 round the clock, high-tech (payment source 6), out-of-region
//         under origin code '2': case 5002, a woman of 40, 7 bed-days, 2000
//     501 day care at the hospital: case 5011, a man of 30, ECO, 3 days, 300
//     503 day care at home: case 5031, a girl of 12, 6 days, 600
//   4 "ЦРБ Четвёртая" (group 1)
//     510 round the clock, out-of-region: case 5101, a man of 70, 10 days, 5000
//   9 "Больница Девятая" (group 2)
//     520 day care at the polyclinic: case 5201, a woman of 50, 4 days, 400
#include "../WorkbookFixture.h"
#include "support/RunScript.h"

#include "workbooks/kit/CellRoutines.h"
#include "workbooks/statutory/Form14.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Generates the Form 14 workbooks from a handful of June registers and compares single cells and
// formulas with figures worked out by hand from those rows. The script below goes to the base
// fixture, a run names the period, MakeForm14Books turns run and version string into up to two
// workbooks, and back() reads each one back before any cell is looked at. The version string picks
// among three layouts, so the same cases are checked several times at different rows and columns.
// The tests share these rows: a case added here shifts totals in nearly all of them, which is why
// a test that needs further data inserts it itself before generating.
const char* const kJune = R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (4, 'ЦРБ Четвёртая', 'Р', 1);
INSERT INTO LST_USL (ID, KOD, NAME, COST, DATE_BEG) VALUES (1, 'A1120018', 'ЭКО', 300, '01.01.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (500, 3, 1, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (501, 3, 4, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (502, 3, 1, 6, '2', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (503, 3, 3, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (510, 4, 1, 1, '1', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (520, 9, 2, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5001, 500, 'Акимов', 'Петр', '01.01.2015', 1, 10);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5002, 502, 'Бурова', 'Анна', '01.01.1985', 2, 40);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5011, 501, 'Витин', 'Олег', '01.01.1995', 1, 30);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5031, 503, 'Ершова', 'Ольга', '01.01.2013', 2, 12);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5101, 510, 'Гущин', 'Иван', '01.01.1955', 1, 70);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5201, 520, 'Дронова', 'Вера', '01.01.1975', 2, 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (501, 5001, 500, 1, 1, 5, 1000.50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST, VMP_MET) VALUES (502, 5002, 502, 1, 6, 7, 2000, '12.1');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (511, 5011, 501, 1, 1, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (531, 5031, 503, 1, 1, 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (5101, 5101, 510, 1, 1, 10, 5000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (5201, 5201, 520, 1, 1, 4, 400);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (1, 5011, 501, 1, 'A1120018', 1);
)";

// The trailing number is what counts here: 333 gives the two-workbook layout, while 332, one less,
// already gives the grouped older one.
const QString kCurrent = QStringLiteral("ZrUpd!_2014.06.01_0000333");

// Adds the June rows to the base fixture, which supplies the database and the scripted dialogs
// that the tests read.
class Form14Test : public GeneratorTest {
protected:
    // Desktop opening is a static setting of Workbook, not of one book, so it is switched off here
    // before any test generates.
    Form14Test() : GeneratorTest({kJune}) { Workbook::setDesktopOpening(false); }
    // The last two arguments are the first and last month. Both are 6, hence the titles "Июнь -
    // Июнь"; the empty-period tests pass 11, 11 instead.
    GeneratorRun june() { return fixture.run(25, 3, 6, 6); }
    // Leaves the generated book with the caller and returns a separate one read back from it. A
    // missing book is recorded as a failure but does not stop the test, and null comes back, so
    // callers assert the result before they use it. Worksheet references taken from the result
    // last only as long as it does.
    std::unique_ptr<Workbook> back(std::unique_ptr<Workbook>& book) {
        EXPECT_TRUE(book);
        return book ? fixture.readBack(*book) : nullptr;
    }
};

TEST_F(Form14Test, GroupsGetSubtotalsAndTheTotalAddsThem) {
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, kCurrent);
    auto book = back(books.first);
    ASSERT_TRUE(book);
    Worksheet& s1 = book->sheet(1);
    // Only the end of the title is compared, so the text before the period is free to differ.
    EXPECT_TRUE(
        s1.range(QStringLiteral("A2")).text().endsWith(QStringLiteral("  за Июнь - Июнь 2025")));
    // Round the clock: 3 and 4 in group 1, then its subtotal, 9 in group 2.
    // The high-tech case (source 6) is one of the treated, and an
    // out-of-region one under origin code '2'.
    EXPECT_EQ(sheetRow(s1, 7, 1, 14),
              QStringLiteral("1|ЦРБ Третья|2|1|3000.5|2000|1||1000.5||1|1|2000|2000"));
    // S:V is the out-of-region block: case 5002 gives 1 and 2000, repeated in the second and
    // fourth columns because it is also the high-tech case. Then come the bed-days: 12 = 5 + 7 in
    // all, 7 of them high-tech, then the boy's 5, then the woman's 7. Blank cells show as nothing
    // between the bars.
    EXPECT_EQ(sheetRow(s1, 7, 19, 28), QStringLiteral("1|1|2000|2000|12|7|5||7|7"));
    EXPECT_EQ(sheetRow(s1, 7, 31, 32), QStringLiteral("7|7"));
    EXPECT_EQ(sheetRow(s1, 8, 1, 5), QStringLiteral("2|ЦРБ Четвёртая|1||5000"));
    // Case 5101 is out-of-region under origin code '1' and not high-tech, so it fills the count
    // and the money but leaves the high-tech columns beside them blank.
    EXPECT_EQ(sheetRow(s1, 8, 19, 23), QStringLiteral("1||5000||10"));
    EXPECT_EQ(s1.cell(8, 31).number(), 10);
    // The subtotal row carries no running number. It adds rows 7 and 8: 2 + 1 = 3 treated and
    // 3000.5 + 5000 = 8000.5.
    EXPECT_EQ(sheetRow(s1, 9, 2, 5), QStringLiteral("Итого по ЦРБ|3|1|8000.5"));
    EXPECT_EQ(sheetRow(s1, 9, 19, 22), QStringLiteral("2|1|7000|2000"));
    // The formula is compared as well as the value, in relative form: from row 9 it must span rows
    // 7 and 8, exactly the group's institutions.
    EXPECT_EQ(s1.cell(9, 3).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    EXPECT_TRUE(s1.cell(9, 1).format().font.bold);
    // Numbering runs on across groups, so this is 3 although it is the first of group 2. The
    // institution has day care only, yet it keeps a row here with blank figures.
    EXPECT_EQ(sheetRow(s1, 10, 1, 3), QStringLiteral("3|Больница Девятая|"));
    EXPECT_EQ(s1.cell(11, 2).text(), QStringLiteral("Итого по г.Тальмиру"));
    // A group of one still gets a subtotal, whose range starts and ends on the same row.
    EXPECT_EQ(s1.cell(11, 3).formulaR1C1(), QStringLiteral("=SUM(R[-1]C:R[-1]C)"));
    EXPECT_EQ(s1.cell(12, 2).text(), QStringLiteral("Итого:"));
    // The grand total adds the two subtotals, rows 9 and 11. A sum over the whole column would
    // count each institution twice.
    EXPECT_EQ(s1.cell(12, 3).formulaR1C1(), QStringLiteral("=R[-3]C+R[-1]C"));
    EXPECT_EQ(s1.cell(12, 5).number(), 8000.5);
    // Nothing may follow the grand total.
    EXPECT_EQ(s1.cell(13, 2).text(), QString());

    // Day care on the same rows: a group's first column adds its parts,
    // polyclinic, hospital and home alike, in every measure.
    Worksheet& s2 = book->sheet(2);
    // C is the sum, then D polyclinic, E hospital, F home. The register codes run in another
    // order: TIP_STAC 2, 4 and 3. Here 2 = 0 + 1 (case 5011) + 1 (case 5031).
    EXPECT_EQ(sheetRow(s2, 7, 1, 6), QStringLiteral("1|ЦРБ Третья|2||1|1"));
    EXPECT_EQ(s2.cell(7, 3).formulaR1C1(), QStringLiteral("=SUM(RC[1]:RC[3])"));
    EXPECT_EQ(sheetRow(s2, 7, 7, 10), QStringLiteral("1|||1"));   // children, at home
    EXPECT_EQ(sheetRow(s2, 7, 11, 14), QStringLiteral("1||1|"));  // working age, hospital
    EXPECT_EQ(sheetRow(s2, 7, 23, 26), QStringLiteral("9||3|6")); // patient-days
    EXPECT_EQ(sheetRow(s2, 7, 27, 30), QStringLiteral("6|||6"));
    EXPECT_EQ(sheetRow(s2, 7, 43, 46), QStringLiteral("900||300|600")); // money
    EXPECT_EQ(sheetRow(s2, 7, 47, 50), QStringLiteral("600|||600"));
    // ECO has a single part column, so its sum column just points at the neighbour. The case is
    // 5011, the one with service A1120018 in MTLUSL.
    EXPECT_EQ(sheetRow(s2, 7, 63, 64), QStringLiteral("1|1")); // ECO: =RC[1]
    EXPECT_EQ(s2.cell(7, 63).formulaR1C1(), QStringLiteral("=RC[1]"));
    EXPECT_EQ(sheetRow(s2, 7, 69, 70), QStringLiteral("300|300"));
    // Its row stays, blank, so that an institution has the same row number on both sheets.
    EXPECT_EQ(s2.cell(8, 3).text(), QString()); // 4 has no day care
    EXPECT_EQ(s2.cell(9, 2).text(), QStringLiteral("Итого по ЦРБ"));
    EXPECT_EQ(sheetRow(s2, 10, 1, 4), QStringLiteral("3|Больница Девятая|1|1"));
    // Subtotals 2 and 1 give 3 patients; the money below is 900 + 400 = 1300.
    EXPECT_EQ(s2.cell(12, 3).number(), 3);
    EXPECT_EQ(s2.cell(12, 43).number(), 1300);
    // Column 74 is BV, far to the right, to show that the total formulas reach that end of the
    // sheet too.
    EXPECT_EQ(s2.cell(12, 74).formulaR1C1(), QStringLiteral("=R[-3]C+R[-1]C"));
    // Borders from A7 to the total row on both sheets.
    for (Worksheet* s : {&s1, &s2}) {
        EXPECT_NE(s->cell(7, 1).format().left, platform::sheet::LineStyle::None);
        EXPECT_NE(s->cell(12, 1).format().bottom, platform::sheet::LineStyle::None);
    }
}

// The second workbook has no row per institution: its rows are categories, and its figures cover
// all the institutions of the run together.
TEST_F(Form14Test, SecondWorkbookHoldsThePartTotals) {
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, kCurrent);
    auto book = back(books.second);
    ASSERT_TRUE(book);
    Worksheet& s1 = book->sheet(1);
    EXPECT_EQ(s1.range(QStringLiteral("A2")).text(), QStringLiteral("Все ЛПУ"));
    EXPECT_EQ(s1.range(QStringLiteral("A3")).text(),
              QStringLiteral("за период с июня по июнь 2025г."));
    // Rows 16 to 20 are all cases, children, working age, rehabilitation and out-of-region. They
    // overlap and need not add up: the man of 70 is in neither age row, so 1 + 1 falls short of 3,
    // while the woman of 40 stands in both row 18 and row 20.
    EXPECT_EQ(sheetRow(s1, 16, 4, 9), QStringLiteral("3|3|1|8000.5|8000.5|2000"));
    EXPECT_EQ(sheetRow(s1, 17, 4, 9), QStringLiteral("1|1||1000.5|1000.5|"));
    EXPECT_EQ(sheetRow(s1, 18, 4, 9), QStringLiteral("1|1|1|2000|2000|2000"));
    EXPECT_EQ(sheetRow(s1, 19, 4, 9), QStringLiteral("|||||"));
    EXPECT_EQ(sheetRow(s1, 20, 4, 9), QStringLiteral("2|2|1|7000|7000|2000"));
    // Cases 5002 and 5101: 2000 + 5000 = 7000, of which 2000 is high-tech.
    EXPECT_EQ(sheetRow(s1, 21, 5, 6), QStringLiteral("22|7"));
    // Bed-days repeat the five categories from row 21, so row 25 is out-of-region again: 7 + 10 =
    // 17, against 5 + 7 + 10 = 22 in row 21.
    EXPECT_EQ(sheetRow(s1, 25, 5, 6), QStringLiteral("17|7"));
    Worksheet& s2 = book->sheet(2);
    // Polyclinic in F, hospital in G, home in H; E adds them.
    EXPECT_EQ(sheetRow(s2, 16, 5, 8), QStringLiteral("3|1|1|1"));
    // Working age: the woman of 50 at the polyclinic and the man of 30 at the hospital. The girl
    // of 12, treated at home, is missing here.
    EXPECT_EQ(sheetRow(s2, 18, 5, 8), QStringLiteral("2|1|1|"));
    EXPECT_EQ(sheetRow(s2, 21, 5, 8), QStringLiteral("13|4|3|6"));
    EXPECT_EQ(sheetRow(s2, 26, 5, 8), QStringLiteral("1300|400|300|600"));
    // The ECO rows follow the three blocks of five: one case in row 31 and its 300 in row 33, both
    // in the hospital column.
    EXPECT_EQ(s2.cell(31, 7).number(), 1);
    EXPECT_EQ(s2.cell(32, 7).text(), QString());
    EXPECT_EQ(s2.cell(33, 7).number(), 300);
}

// Rehabilitation in day care at the hospital: a case of 8 patient-days and
// 800.50 counts in the day-care sheet's rehabilitation columns (patients O to
// R, patient-days AI to AL, money BC to BF) as in the second workbook's.
TEST_F(Form14Test, DayCareRehabilitationIsCounted) {
    // Has to run before the books are made, as they are filled from the database. Register 504 is
    // set up like 501, day care at the hospital, but with payment source 7.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (504, 3, 4, 7, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POL, VOZRAST) VALUES (5041, 504, 'Жилин', 'Лев', '01.01.1960', 1, 65);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (541, 5041, 504, 1, 7, 8, 800.50);
)"));
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, kCurrent);
    auto first = back(books.first);
    auto second = back(books.second);
    ASSERT_TRUE(first && second);
    Worksheet& dayCare = first->sheet(2);
    // The sum comes first, then polyclinic, hospital and home, so the one case shows in the first
    // and third cells.
    EXPECT_EQ(sheetRow(dayCare, 7, 15, 18), QStringLiteral("1||1|"));
    EXPECT_EQ(sheetRow(dayCare, 7, 35, 38), QStringLiteral("8||8|"));
    EXPECT_EQ(sheetRow(dayCare, 7, 55, 58), QStringLiteral("800.5||800.5|"));
    Worksheet& summary = second->sheet(2);
    // Rehabilitation is the fourth row of each block of five: 19 for patients, 24 for
    // patient-days, 29 for money.
    EXPECT_EQ(sheetRow(summary, 19, 6, 8), QStringLiteral("|1|"));
    EXPECT_EQ(sheetRow(summary, 24, 6, 8), QStringLiteral("|8|"));
    EXPECT_EQ(sheetRow(summary, 29, 6, 8), QStringLiteral("|800.5|"));
}

TEST_F(Form14Test, ChosenInstitutionsNameTheSecondWorkbook) {
    GeneratorRun run = june();
    // One institution from 2015: only the second workbook, no message.
    run.selectedLpus = {QStringLiteral("4")};
    Form14Books one = MakeForm14Books(run, kCurrent);
    EXPECT_FALSE(one.first);
    auto book = back(one.second);
    EXPECT_EQ(book->sheet(1).range(QStringLiteral("A2")).text(), QStringLiteral("ЦРБ Четвёртая"));
    // Only case 5101 is left, so the figures are narrowed to the chosen institution along with the
    // name in A2.
    EXPECT_EQ(book->sheet(1).cell(16, 5).number(), 1);
    EXPECT_TRUE(run.talk.notices().empty());

    // The same run is used again with a new list. Two institutions are enough to bring the first
    // workbook back.
    run.selectedLpus = {QStringLiteral("3"), QStringLiteral("9")};
    Form14Books two = MakeForm14Books(run, kCurrent);
    auto first = back(two.first);
    // With institution 4 left out the group shrinks to one row, so its subtotal moves up to row 8
    // and the next group starts at row 9.
    EXPECT_EQ(first->sheet(1).cell(8, 2).text(), QStringLiteral("Итого по ЦРБ"));
    EXPECT_EQ(first->sheet(1).cell(9, 2).text(), QStringLiteral("Больница Девятая"));
    auto second = back(two.second);
    EXPECT_EQ(second->sheet(1).range(QStringLiteral("A2")).text(), QStringLiteral("Несколько ЛПУ"));
    // Cases 5001 and 5002; institution 9 has no round-the-clock register to add.
    EXPECT_EQ(second->sheet(1).cell(16, 5).number(), 2);

    // Before 2015 there is no second workbook, whatever the chosen ones.
    run.workYear = 2014;
    // The very choice that gave no first workbook above gives one for 2014. Only the presence of
    // the books is checked here, not their figures.
    run.selectedLpus = {QStringLiteral("4")};
    Form14Books old = MakeForm14Books(run, kCurrent);
    EXPECT_TRUE(old.first);
    EXPECT_FALSE(old.second);
}

TEST_F(Form14Test, EmptyPeriodSaysSo) {
    // None of the June registers reaches November, so nothing is found for the period.
    GeneratorRun run = fixture.run(25, 3, 11, 11);
    Form14Books books = MakeForm14Books(run, kCurrent);
    // Stops the test if there is no notice, since the next check reads the last one.
    ASSERT_EQ(run.talk.notices().size(), 1u);
    EXPECT_EQ(run.talk.lastText(),
              QStringLiteral("За выбранный период нет данных ни по одному ЛПУ"));
    // The analysis window's talk shows it as the box it always was.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().title, QStringLiteral("Информация"));
    EXPECT_EQ(dialogs.messages().front().icon, platform::ui::Icon::Information);
    // Both workbooks are still made: the first has no institution in its first data row, the
    // second has its period line but no institution name.
    auto first = back(books.first);
    EXPECT_EQ(first->sheet(1).cell(7, 2).text(), QString());
    auto second = back(books.second);
    EXPECT_EQ(second->sheet(1).range(QStringLiteral("A2")).text(), QString());
    EXPECT_EQ(second->sheet(1).range(QStringLiteral("A3")).text(),
              QStringLiteral("за период с ноября по ноябрь 2025г."));
}

TEST_F(Form14Test, VersionChoosesTheLayout) {
    struct Case {
        const char* version;
        std::optional<int> number;
    };
    // Leading zeros are dropped, and a tail that is not wholly digits, such as 12a, gives no
    // number at all rather than 12.
    const Case cases[] = {{"ZrUpd!_2014.01.01_0000332", 332},
                          {"ZrUpd!_2014.01.01_0000333", 333},
                          // the whole number: 1000 is no older than 333
                          {"ZrUpd!_2019.01.01_0001000", 1000},
                          {"ZrUpd!_2010.01.01_210", 210},
                          {"ZrUpd!_2010.01.01_12a", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        // The version is printed on failure because the loop carries on through the remaining
        // cases.
        EXPECT_EQ(VersionNumber(QString::fromLatin1(c.version)), c.number) << c.version;
    }
    // Row first, then column: 32 = 26 + 6 gives AF. Row 0 leaves the row number out, as in BV,
    // where 74 = 2 * 26 + 22. Column 26 is the edge case: it must stay Z and not carry into a
    // second letter.
    EXPECT_EQ(ColumnName(7, 32), QStringLiteral("AF7"));
    EXPECT_EQ(ColumnName(0, 74), QStringLiteral("BV"));
    EXPECT_EQ(ColumnName(1, 26), QStringLiteral("Z1"));
    EXPECT_EQ(MonthGenitive(1), QStringLiteral("января"));
    EXPECT_EQ(MonthGenitive(3), QStringLiteral("марта"));
    EXPECT_EQ(MonthGenitive(5), QStringLiteral("мая"));
    EXPECT_EQ(GroupCaption(0), QStringLiteral("Всего"));
    // A group number without a caption gets a fallback text instead of an empty one.
    EXPECT_EQ(GroupCaption(7), QStringLiteral("Неизвестная группа"));
    // Blanks around the number are ignored, and text that is no number counts as 0.
    EXPECT_EQ(CellTextToFloat(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(CellTextToFloat(QStringLiteral("x")), 0);
}

// One number below the current layout: a single workbook even for 2025, with other starting rows
// and columns.
TEST_F(Form14Test, GroupedOlderLayout) {
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, QStringLiteral("ZrUpd!_2012.01.01_0000332"));
    EXPECT_FALSE(books.second);
    auto book = back(books.first);
    ASSERT_TRUE(book);
    Worksheet& s1 = book->sheet(1);
    EXPECT_EQ(s1.range(QStringLiteral("A5")).text(), QStringLiteral("За Июнь - Июнь 2025"));
    // Round the clock from row 13: treated, children, working age, -,
    // out-of-region, bed-days, cost.
    EXPECT_EQ(sheetRow(s1, 13, 1, 9), QStringLiteral("1|ЦРБ Третья|2|1|1||1|12|3000.5"));
    // Origin code '1' counts as out-of-region in G just as code '2' does in the row above.
    EXPECT_EQ(sheetRow(s1, 14, 1, 9), QStringLiteral("2|ЦРБ Четвёртая|1||||1|10|5000"));
    EXPECT_EQ(s1.cell(15, 2).text(), QStringLiteral("Итого по ЦРБ"));
    EXPECT_EQ(s1.cell(15, 3).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    EXPECT_EQ(s1.cell(16, 2).text(), QStringLiteral("Всего"));
    // Institution 9 has no round-the-clock case and gets no row on this sheet, unlike in the
    // current layout. One group is left, so the total simply repeats its subtotal.
    EXPECT_EQ(s1.cell(16, 3).formulaR1C1(), QStringLiteral("=R[-1]C"));
    // All day care from row 12 of sheet 2, the ECO figures in R:U.
    Worksheet& s2 = book->sheet(2);
    EXPECT_EQ(sheetRow(s2, 12, 1, 3), QStringLiteral("1|ЦРБ Третья|2"));
    EXPECT_EQ(sheetRow(s2, 12, 18, 21), QStringLiteral("1||300|"));
    EXPECT_EQ(s2.cell(13, 2).text(), QStringLiteral("Итого по ЦРБ"));
    // Here institution 4 is the one left out, so this one is numbered 2. Each sheet has its own
    // rows and numbering.
    EXPECT_EQ(sheetRow(s2, 14, 1, 3), QStringLiteral("2|Больница Девятая|1"));
    EXPECT_EQ(s2.cell(15, 2).text(), QStringLiteral("Итого по г.Тальмиру"));
    // Rows 13 and 15 are the subtotals: 2 + 1 = 3.
    EXPECT_EQ(s2.cell(16, 3).formulaR1C1(), QStringLiteral("=R[-3]C+R[-1]C"));
    EXPECT_EQ(s2.cell(16, 3).number(), 3);
}

TEST_F(Form14Test, EcoOfEveryOtherOriginCodeIsOutOfRegion) {
    // Register 501 holds the ECO case alone. It gets code '2' rather than '1', so counting only
    // '1' as out-of-region would leave S and U blank.
    platform::fb::Query(fixture.db(),
                        QStringLiteral("update REPORTS set INOGOR = '2' where REPN = 501"))
        .exec();
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, QStringLiteral("ZrUpd!_2012.01.01_0000332"));
    auto book = back(books.first);
    ASSERT_TRUE(book);
    // With code '0' the same cells read 1, blank, 300, blank; now the out-of-region count and
    // money repeat the full ones.
    EXPECT_EQ(sheetRow(book->sheet(2), 12, 18, 21), QStringLiteral("1|1|300|300"));
}

TEST_F(Form14Test, OldestLayoutKeepsEachInstitutionOnOneRow) {
    GeneratorRun run = june();
    Form14Books books = MakeForm14Books(run, QStringLiteral("ZrUpd!_2008.01.01_0000210"));
    auto book = back(books.first);
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(), QStringLiteral("За Июнь - Июнь 2025"));
    // Parts side by side: round the clock B:M, polyclinic N:Y, home Z:AK,
    // hospital AL:AW.
    EXPECT_EQ(s.cell(6, 1).text(), QStringLiteral("ЦРБ Третья"));
    EXPECT_EQ(s.cell(6, 2).number(), 2);
    // Each part is 12 columns wide, so its first column, the patient count, falls at 2, 14, 26 and
    // 38. Column 26 is home and column 38 is hospital.
    EXPECT_EQ(s.cell(6, 26).number(), 1);
    EXPECT_EQ(s.cell(6, 38).number(), 1);
    EXPECT_EQ(s.cell(7, 1).text(), QStringLiteral("ЦРБ Четвёртая"));
    EXPECT_EQ(s.cell(8, 1).text(), QStringLiteral("Больница Девятая"));
    EXPECT_EQ(s.cell(8, 14).number(), 1);
    EXPECT_EQ(s.cell(8, 2).text(), QString());
    EXPECT_EQ(s.cell(9, 1).text(), QStringLiteral("Итого:"));
    // There are no group subtotals in this layout, so one plain sum over rows 6 to 8 counts each
    // institution once. Column 49 below is AW, the last of the hospital part.
    EXPECT_EQ(s.cell(9, 2).formulaR1C1(), QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    EXPECT_EQ(s.cell(9, 49).formulaR1C1(), QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    EXPECT_EQ(s.cell(9, 10).number(), 8000.5);
}

TEST_F(Form14Test, OldestLayoutOfAnEmptyPeriodTotalsZero) {
    GeneratorRun run = fixture.run(25, 3, 11, 11);
    Form14Books books = MakeForm14Books(run, QStringLiteral("ZrUpd!_2008.01.01_0000200"));
    auto book = back(books.first);
    Worksheet& s = book->sheet(1);
    // With no institutions the total row moves up to row 6, where the first institution would
    // stand.
    EXPECT_EQ(s.cell(6, 1).text(), QStringLiteral("Итого:"));
    // There are no rows to add, and a range reaching upward would run into the heading, so a plain
    // 0 is written instead of a formula.
    EXPECT_FALSE(s.cell(6, 2).hasFormula());
    EXPECT_EQ(s.cell(6, 2).text(), QStringLiteral("0"));
}

} // namespace
