// ЭКОН2, ЭКОН 3/4/5 and ЭКОН6 on the two-institution fixture, with every
// expected figure worked out from the fixture's sheets (AnalysisFixture.h).
#include "analysis/AnalysisFixture.h"

#include "analysis/econ/Econ2.h"
#include "analysis/econ/Econ3.h"
#include "analysis/econ/Econ6.h"
#include "analysis/grid/TemplateBlocks.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Runs the length-of-stay, cost, plan and cost-level reports (CalcTS2, CalcTS3, CalcTS4) and
// GetPeopleCount against the fixture database and compares the results with exact strings. A test
// fills PassOptions, hands the report a PassOutput from output(), then reads the TextGrid and memo
// that the run filled. Workbook tests go through throughWorkbook(), which runs the same report on
// a template and returns the saved file, reopened. Grid cells are addressed column first from 0
// and sheet cells row first from 1; in these workbooks grid column c, row r is expected at sheet
// row r + 2, column c + 1.
class EconTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;
    // GoogleTest builds a new EconTest for each test, so this list starts empty, which the exact
    // comparison of memo lines relies on.
    QStringList memo;
    testsupport::TempDir dir;

    // The result writes through to the caller's grid and to this object's memo, so both must
    // outlive it. Grid-only tests leave book null.
    PassOutput output(TextGrid& grid, platform::sheet::Workbook* book = nullptr, int startRow = 1) {
        PassOutput out{grid, [this](const QString& line) { memo << line; }, book, {}, {}};
        // Start row and paste row begin equal: 1 for the grid-only runs, and 6, 8 or 9 for the
        // templates used here.
        out.cursor.startRow = out.cursor.pasteRow = startRow;
        return out;
    }

    // Opens the template as the window does, runs, finishes, saves and reads
    // the file back.
    std::unique_ptr<platform::sheet::Workbook>
    throughWorkbook(const QString& name, int startRow, const std::function<void(PassOutput&)>& run,
                    TextGrid& grid) {
        auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(), name);
        PassOutput out = output(grid, book.get(), startRow);
        PasteEmpty(*book, QStringLiteral("A1:A1"), out.cursor, 'R');
        run(out);
        // Takes the start row the run was given. The lines are not expected to stay there: the t2
        // run starts at 6, yet its institution heading is looked for at sheet row 3.
        FinishTemplateWorkbook(*book, 1, startRow);
        // The template's extension stays in the name, so t2.xlt is saved as t2.xlt.xlsx. Opening
        // the path that saveAs returns makes the assertions read the written file, not the book in
        // memory.
        const QString saved = book->saveAs(dir.file(name + QStringLiteral(".xlsx")));
        return platform::sheet::Workbook::open(saved);
    }
};

TEST_F(EconTest, Econ2ByProfileWithGroupTotals) {
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.groups.talmir = true;
    options.groups.wholeRegion = true;
    TextGrid grid(5, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS2(fixture.db(), fixture.lpus(), options, out);

    // Institution 1: registers 100 and 102 (101 is out-of-region); sheets of
    // source 1 only, so the budget sheet of 100 stays out. Therapy: 10 + 7
    // days on 2 sheets; rehabilitation (code 120) 4 days on 1.
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("ЦРБ Первая, январь - март 2025, местные"));
    EXPECT_EQ(rowText(grid, 2), QStringLiteral("1|Терапевтические|17|2|8.50"));
    EXPECT_EQ(rowText(grid, 3), QStringLiteral("2|Реабилитационные|4|1|4.00"));
    // The average is worked out again from the totals, 21 / 3 = 7.00; the mean of the two profile
    // averages, 8.50 and 4.00, would be 6.25.
    EXPECT_EQ(rowText(grid, 4), QStringLiteral("|ВСЕГО|21|3|7.00"));
    // The blank line ends the block. A block here is a heading, two profiles, the total and this
    // line, five rows, so the headings fall on rows 1, 6, 11, 16 and 21.
    EXPECT_EQ(rowText(grid, 5), QStringLiteral("||||"));
    // Institution 2: register 200 only; therapy 8 + 1 days on 2 sheets.
    EXPECT_EQ(rowText(grid, 7), QStringLiteral("1|Терапевтические|9|2|4.50"));
    EXPECT_EQ(rowText(grid, 8), QStringLiteral("2|Реабилитационные|2|1|2.00"));
    EXPECT_EQ(rowText(grid, 9), QStringLiteral("|ВСЕГО|11|3|3.67"));
    // Groups: each holds its one institution; the region both.
    EXPECT_EQ(grid.cell(1, 11), QStringLiteral("ЦРБ,  январь - март 2025, местные"));
    EXPECT_EQ(rowText(grid, 14), QStringLiteral("|ВСЕГО|21|3|7.00"));
    // Group headings have two spaces after the name where the institution's has one, and the
    // comparison is exact.
    EXPECT_EQ(grid.cell(1, 16), QStringLiteral("г. Тальмир,  январь - март 2025, местные"));
    EXPECT_EQ(rowText(grid, 19), QStringLiteral("|ВСЕГО|11|3|3.67"));
    EXPECT_EQ(grid.cell(1, 21), QStringLiteral("Вся область,  январь - март 2025, местные"));
    // Days and sheets are added across institutions before dividing: 17 + 9 = 26 days on 2 + 2 = 4
    // sheets gives 6.50. The total line follows the same rule, 32 / 6 = 5.33.
    EXPECT_EQ(rowText(grid, 22), QStringLiteral("1|Терапевтические|26|4|6.50"));
    EXPECT_EQ(rowText(grid, 23), QStringLiteral("2|Реабилитационные|6|2|3.00"));
    EXPECT_EQ(rowText(grid, 24), QStringLiteral("|ВСЕГО|32|6|5.33"));
}

TEST_F(EconTest, Econ2CountsEveryPaymentSourceWithoutTheSplitAndBothOrigins) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    // Lets in the budget sheet of register 100, 6 days more; Origin::Both below adds the 3 days of
    // the out-of-region register 101. Together they raise therapy from 17 days to 26.
    options.mtlPaySplit = 0;
    options.origin = Origin::Both;
    // Starts with two rows, so one five-row block brings the count to the 7 checked at the end,
    // and a stray group block would show there.
    TextGrid grid(5, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS2(fixture.db(), fixture.lpus(), options, out);
    // Therapy: 10 + 6 (budget sheet) + 3 (out-of-region) + 7 on 4 sheets.
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("ЦРБ Первая, январь - март 2025, мест + иног"));
    EXPECT_EQ(rowText(grid, 2), QStringLiteral("1|Терапевтические|26|4|6.50"));
    // Rehabilitation still adds 4 days on 1 sheet: 30 / 5 = 6.00.
    EXPECT_EQ(rowText(grid, 4), QStringLiteral("|ВСЕГО|30|5|6.00"));
    // No group box: no group block.
    EXPECT_EQ(grid.rowCount(), 7);
}

TEST_F(EconTest, Econ2Workbook) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    TextGrid grid(5, 2, 2, 1);
    auto book = throughWorkbook(
        QStringLiteral("t2.xlt"), 6,
        [&](PassOutput& out) { CalcTS2(fixture.db(), fixture.lpus(), options, out); }, grid);
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(1, 1).text(),
              QStringLiteral("Средняя длительность пребывания больного в стационаре (ЭКОН2)"));
    EXPECT_EQ(sheetRow(sheet, 2, 1, 5), QStringLiteral("№ п/п|Профиль отделений (коек)|К-д ф.|"
                                                       "Кол-во бол. ф.|Ср. длит. госпит. ф."));
    EXPECT_EQ(sheet.cell(3, 1).text(), QStringLiteral("ЦРБ Первая, январь - март 2025, местные"));
    // The grid's 8.50 reads back as 8.5 and the total's 7.00 as 7, so the expected text differs
    // from the grid test although the values are the same.
    EXPECT_EQ(sheetRow(sheet, 4, 1, 5), QStringLiteral("1|Терапевтические|17|2|8.5"));
    EXPECT_EQ(sheetRow(sheet, 6, 1, 5), QStringLiteral("|ВСЕГО|21|3|7"));
    // The block's closing blank line, grid row 5, still counts as the last row of the sheet.
    EXPECT_EQ(sheet.lastRow(), 7);
    EXPECT_EQ(book->author(), QStringLiteral("Trellant"));
}

TEST_F(EconTest, Econ3CostOfABedDay) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    // typeCalc picks the table CalcTS3 builds: 0 the cost of a bed-day, 1 the financial plan, 2
    // the bed-day plan.
    options.typeCalc = 0;
    // Columns 2 to 17 hold the year: three months, then a running total, four times over. The
    // totals stand in columns 5, 9, 13 and 17.
    TextGrid grid(18, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS3(fixture.db(), fixture.lpus(), options, out);
    // January (column 2): 10 + 4 paid days; 1000 + 200 + 400 (the empty
    // accompanying cost counts as nothing). March (column 4): 7, 800.
    EXPECT_EQ(rowText(grid, 1, 0, 1), QStringLiteral("1|ЦРБ Первая, январь - март 2025, местные"));
    // February has no paid days and stays blank instead of showing 0; the same holds for its cost
    // and its average, so nothing is divided by zero there.
    EXPECT_EQ(rowText(grid, 2, 1, 5), QStringLiteral("койко-дней ф.|14||7|21"));
    EXPECT_EQ(rowText(grid, 3, 1, 5),
              QStringLiteral("предъявлено, руб ф.|1600.00||800.00|2400.00"));
    // 1600 / 14, 800 / 7 and 2400 / 21 all round to 114.29. The quarter's figure is again a
    // quotient of totals.
    EXPECT_EQ(rowText(grid, 4, 1, 5),
              QStringLiteral("ср. стоимость 1 к-д, руб|114.29||114.29|114.29"));
    // Totals run from the start of the year, so the 21 days of the first quarter repeat at each
    // later total while the months between stay blank.
    EXPECT_EQ(rowText(grid, 2, 9, 17), QStringLiteral("21||||21||||21"));
    EXPECT_EQ(grid.cell(17, 3), QStringLiteral("2400.00"));
}

TEST_F(EconTest, Econ4FinancialPlanInThousands) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.typeCalc = 1;
    TextGrid grid(18, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS3(fixture.db(), fixture.lpus(), options, out);
    // Plan 1200 (the empty second part counts as nothing): 100 a month.
    EXPECT_EQ(rowText(grid, 2, 1, 9),
              QStringLiteral("фин. план, тыс. руб.|100.00|100.00|100.00|300.00|100.00|100.00|"
                             "100.00|600.00"));
    // The plan also accumulates: 300, 600, 900 and 1200 in the four total columns.
    EXPECT_EQ(grid.cell(13, 2), QStringLiteral("900.00"));
    EXPECT_EQ(grid.cell(17, 2), QStringLiteral("1200.00"));
    // Fact: 1600 and 800 roubles in thousands.
    EXPECT_EQ(rowText(grid, 3, 1, 5), QStringLiteral("факт, тыс. руб.|1.60||0.80|2.40"));
    // Fact over plan in percent: 1.60 of 100 is 1.60, and the quarter's 2.40 of 300 is 0.80.
    // Against the year's 1200 the same fact gives 0.20.
    EXPECT_EQ(rowText(grid, 4, 1, 5), QStringLiteral("% исп.|1.60||0.80|0.80"));
    EXPECT_EQ(grid.cell(17, 4), QStringLiteral("0.20"));
}

TEST_F(EconTest, Econ5BedDayPlanWithGroupBlocks) {
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.groups.wholeRegion = true;
    options.typeCalc = 2;
    TextGrid grid(18, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS3(fixture.db(), fixture.lpus(), options, out);
    // A month is 100 / 12 rounded to 8, but a total is taken from the yearly plan, 100 * 3 / 12 =
    // 25, so three months shown as 8 do not add up to it.
    const QString plan100 = QStringLiteral("8|8|8|25|8|8|8|50|8|8|8|75|8|8|8|100");
    // Institution 1: plan 100; fact 14 in January, 7 in March.
    EXPECT_EQ(rowText(grid, 2, 2), plan100);
    EXPECT_EQ(rowText(grid, 3, 2), QStringLiteral("14||7|21||||21||||21||||21"));
    // Percentages use the rounded plan that is shown: 14 / 8 = 175.00, where the unrounded 8.33
    // would give 168. The totals are 21 over 25, 50, 75 and 100.
    EXPECT_EQ(rowText(grid, 4, 2),
              QStringLiteral("175.00||87.50|84.00||||42.00||||28.00||||21.00"));
    // Institution 2: plan 240 (its high-tech plan row is of another
    // source); fact 8 + 2 + 1 in February.
    EXPECT_EQ(rowText(grid, 7, 2),
              QStringLiteral("20|20|20|60|20|20|20|120|20|20|20|180|20|20|20|240"));
    EXPECT_EQ(rowText(grid, 8, 2, 5), QStringLiteral("|11||11"));
    // 11 of 20 in the month is 55.00, and 11 of 60 in the quarter is 18.33.
    EXPECT_EQ(rowText(grid, 9, 2, 5), QStringLiteral("|55.00||18.33"));
    // The ЦРБ block, one more blank row down: its plan is computed as the
    // institution's (25, 50, 75, 100), not as sums of the months.
    EXPECT_EQ(rowText(grid, 12, 0, 1), QStringLiteral("3|ЦРБ, январь - март 2025, местные"));
    EXPECT_EQ(grid.cell(1, 13), QStringLiteral("койко-дней п."));
    EXPECT_EQ(rowText(grid, 13, 2), plan100);
    EXPECT_EQ(rowText(grid, 14, 2), QStringLiteral("14||7|21||||21||||21||||21"));
    // The region: plan 340, fact 32.
    EXPECT_EQ(rowText(grid, 18, 0, 1),
              QStringLiteral("4|Вся область, январь - март 2025, местные"));
    // 340 / 12 = 28.33 is shown as 28, and the quarter is 340 / 4 = 85.
    EXPECT_EQ(rowText(grid, 19, 2, 5), QStringLiteral("28|28|28|85"));
    EXPECT_EQ(grid.cell(17, 19), QStringLiteral("340"));
    EXPECT_EQ(rowText(grid, 20, 2, 5), QStringLiteral("14|11|7|32"));
    // 14, 11 and 7 are each taken over 28, and 32 over 85 gives 37.65. The year's 9.41 is 32 over
    // 340.
    EXPECT_EQ(rowText(grid, 21, 2, 5), QStringLiteral("50.00|39.29|25.00|37.65"));
    EXPECT_EQ(grid.cell(17, 21), QStringLiteral("9.41"));
}

TEST_F(EconTest, Econ3NoRegisterIsAMemoLineAndNoBlock) {
    PassOptions options = AnalysisFixture::quarter();
    // April to June lies past the fixture's registers used above, so the search for institution 1
    // finds none.
    options.fromMonth = 4;
    options.toMonth = 6;
    options.marked = {1};
    TextGrid grid(18, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS3(fixture.db(), fixture.lpus(), options, out);
    // The whole list is compared, so an additional memo line fails the test as surely as a missing
    // one.
    EXPECT_EQ(memo, QStringList({QStringLiteral("Поиск отчетов по ЛПУ (1) ..."),
                                 QStringLiteral("- по ЛПУ (1) не найден ни один отчет")}));
    // The grid keeps the two rows it was built with: no heading is written for an institution
    // without registers.
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(EconTest, Econ5Workbook) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.typeCalc = 2;
    TextGrid grid(18, 2, 2, 1);
    auto book = throughWorkbook(
        QStringLiteral("t5.xlt"), 8,
        [&](PassOutput& out) { CalcTS3(fixture.db(), fixture.lpus(), options, out); }, grid);
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(2, 3).text(), QStringLiteral("январь"));
    EXPECT_EQ(sheetRow(sheet, 3, 1, 2),
              QStringLiteral("1|ЦРБ Первая, январь - март 2025, местные"));
    EXPECT_EQ(sheet.cell(4, 2).text(), QStringLiteral("койко-дней п."));
    EXPECT_EQ(sheetRow(sheet, 4, 1, 6), QStringLiteral("|койко-дней п.|8|8|8|25"));
    EXPECT_EQ(sheetRow(sheet, 5, 1, 6), QStringLiteral("|койко-дней ф.|14||7|21"));
    EXPECT_EQ(sheetRow(sheet, 6, 1, 6), QStringLiteral("|% исп.|175||87.5|84"));
    // number() checks the stored values too: column 3 is January, 14 of 8, and column 18 is the
    // year, 21 of 100.
    EXPECT_EQ(sheet.cell(6, 3).number(), 175.0);
    EXPECT_EQ(sheet.cell(6, 18).number(), 21.0);
    EXPECT_EQ(sheet.lastRow(), 7);
}

TEST_F(EconTest, Econ6ByLevelAndMonth) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.groups.talmir = true;
    // After three label columns come 48 for days and 48 for cost: 16 periods of three levels each.
    // Period p starts at column 3 * p, and its cost lies 48 further on, so February is at 6 and
    // 54.
    TextGrid grid(99, 4, 3, 3);
    PassOutput out = output(grid);
    CalcTS4(fixture.db(), fixture.lpus(), options, out);
    // Institution 1, level Р: January (period 1, columns 3 and 51) 10 + 4
    // days, 1200 + 400 of which 1400 main and 200 accompanying; March
    // (period 3, columns 9 and 57) 7 days, 700 + 100.
    EXPECT_EQ(rowText(grid, 3, 0, 3),
              QStringLiteral("1|ЦРБ Первая, январь - март, 2025, местные|ВСЕГО|14"));
    EXPECT_EQ(grid.cell(9, 3), QStringLiteral("7"));
    // These are the running totals at periods 4, 8, 12 and 16. Days stand in the total and main
    // rows but not in the accompanying row, while the cost splits: 2400 = 2100 + 300.
    for (int col : {12, 24, 36, 48}) {
        EXPECT_EQ(grid.cell(col, 3), QStringLiteral("21")) << col;
        EXPECT_EQ(grid.cell(col, 4), QStringLiteral("21")) << col;
        EXPECT_EQ(grid.cell(col, 5), QString()) << col;
        EXPECT_EQ(grid.cell(col + 48, 3), QStringLiteral("2400.00")) << col;
        EXPECT_EQ(grid.cell(col + 48, 4), QStringLiteral("2100.00")) << col;
        EXPECT_EQ(grid.cell(col + 48, 5), QStringLiteral("300.00")) << col;
    }
    EXPECT_EQ(rowText(grid, 3, 51, 57), QStringLiteral("1600.00||||||800.00"));
    EXPECT_EQ(rowText(grid, 4, 51, 57), QStringLiteral("1400.00||||||700.00"));
    EXPECT_EQ(rowText(grid, 5, 51, 57), QStringLiteral("200.00||||||100.00"));
    EXPECT_EQ(rowText(grid, 5, 2, 3), QStringLiteral("СОПУТ|"));
    // Institution 2, February (period 2): its Г sheet in column 7, its К
    // sheet in column 8; the С sheet has no level code and is left out.
    EXPECT_EQ(rowText(grid, 7, 6, 8), QStringLiteral("|8|2"));
    EXPECT_EQ(rowText(grid, 7, 12, 14), QStringLiteral("|8|2"));
    EXPECT_EQ(rowText(grid, 7, 54, 56), QStringLiteral("|1600.00|500.00"));
    // The sheet that is left out is reported in the memo, so 10 of institution 2's 11 bed-days
    // appear in the grid.
    EXPECT_TRUE(memo.contains(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (С)")));
    // The г. Тальмир block, one more blank row down, equals institution 2.
    EXPECT_EQ(rowText(grid, 12, 0, 1), QStringLiteral("3|г. Тальмир, январь - март 2025, местные"));
    // The comparison starts at column 3 because the number and the heading before it differ
    // between the two blocks.
    EXPECT_EQ(rowText(grid, 12, 3, 98), rowText(grid, 7, 3, 98));
    EXPECT_EQ(rowText(grid, 14, 3, 98), rowText(grid, 9, 3, 98));
}

TEST_F(EconTest, Econ6Workbook) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    TextGrid grid(99, 4, 3, 3);
    auto book = throughWorkbook(
        QStringLiteral("t6.xlt"), 9,
        [&](PassOutput& out) { CalcTS4(fixture.db(), fixture.lpus(), options, out); }, grid);
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(2, 4).text(), QStringLiteral("факт. количество койко-дней"));
    EXPECT_EQ(sheet.cell(4, 4).text(), QStringLiteral("РУ"));
    EXPECT_EQ(sheetRow(sheet, 5, 1, 4),
              QStringLiteral("1|ЦРБ Первая, январь - март, 2025, местные|ВСЕГО|14"));
    EXPECT_EQ(sheet.cell(5, 52).number(), 1600.0);
    EXPECT_EQ(sheet.cell(6, 52).number(), 1400.0);
    EXPECT_EQ(sheet.cell(7, 52).number(), 200.0);
    EXPECT_EQ(sheet.cell(7, 3).text(), QString()); // the labels stay in the grid
    // Sheet column 97 is grid column 96: period 16 starts at 48, plus 48 for cost.
    EXPECT_EQ(sheet.cell(5, 97).number(), 2400.0); // "год", РУ
    EXPECT_EQ(sheet.lastRow(), 8);
}

TEST_F(EconTest, PopulationOfAnInstitutionOrAGroup) {
    platform::fb::Query(fixture.db(), "update LPU set PPLWORK = 1.5, PPLNWORK = 0.5 where ID = 1")
        .exec();
    // This row fills PPLALL alone, so the 3.00 expected below shows that one filled column is
    // enough for a count.
    platform::fb::Query(
        fixture.db(), "insert into LPU (ID, NAME, LPU_GRPS, PPLALL) values (25, 'Областная', 4, 3)")
        .exec();
    // Institution 1 has one empty column: it still counts.
    EXPECT_EQ(GetPeopleCount(fixture.db(), 1), QStringLiteral("2.00"));
    // A negative argument asks for a group: -1 finds institution 1 and gives the same 1.5 + 0.5.
    EXPECT_EQ(GetPeopleCount(fixture.db(), -1), QStringLiteral("2.00"));
    // All empty: "0", not "0.00"; an unknown code too.
    EXPECT_EQ(GetPeopleCount(fixture.db(), 2), QStringLiteral("0"));
    EXPECT_EQ(GetPeopleCount(fixture.db(), -9), QStringLiteral("0"));
    EXPECT_EQ(GetPeopleCount(fixture.db(), -4), QStringLiteral("3.00"));
    // -5 also gives the 3.00 of the inserted row, whose LPU_GRPS is 4, so it is not a plain match
    // on that column. Institution 1's 2.00 is not added.
    EXPECT_EQ(GetPeopleCount(fixture.db(), -5), QStringLiteral("3.00"));
}

} // namespace
