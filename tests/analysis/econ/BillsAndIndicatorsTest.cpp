// The structure of the billed amounts (ЭКОН7) and the care indicators
// (ЭКОН 8, 9) on the two-institution fixture (AnalysisFixture.h).
#include "analysis/AnalysisFixture.h"

#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/grid/TemplateBlocks.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// GoogleTest builds a new object for each test, so rows changed through exec, collected memo lines
// and saved files do not carry over to the next one.
class BillsAndIndicatorsTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;
    QStringList memo;
    testsupport::TempDir dir;

    void exec(const QString& sql) { platform::fb::Query(fixture.db(), sql).exec(); }
    // The progress callback captures this and appends to memo, so the output must not outlive the
    // test object. Leaving out the book gives a run that fills just the grid.
    PassOutput output(TextGrid& grid, platform::sheet::Workbook* book = nullptr, int startRow = 1) {
        PassOutput out{grid, [this](const QString& line) { memo << line; }, book, {}, {}};
        // Both cursor rows begin at the same place; a test with a template passes the row where
        // its output is to start.
        out.cursor.startRow = out.cursor.pasteRow = startRow;
        return out;
    }
};

// Follows amounts and percentages from single sheets through an institution's block to the whole
// region, then checks the same figures in a saved workbook.
TEST_F(BillsAndIndicatorsTest, Econ7AmountsSharesTotalsAndGroups) {
    // Gives one sheet an intensive-care amount. It is a part of the January total and does not
    // raise it: 2200 stays 2200.
    exec("update MTL set COSTINTENSIV = 150 where ID = 1");
    PassOptions options = AnalysisFixture::quarter();
    options.groups.wholeRegion = true;
    TextGrid grid(5, 1, 2, 1);
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t15.xlt"));
    PassOutput out = output(grid, book.get(), 17);
    PasteEmpty(*book, QStringLiteral("A1:A1"), out.cursor, 'R');
    CalcTS13(fixture.db(), fixture.lpus(), options, out);

    EXPECT_TRUE(grid.cell(0, 0).startsWith(
        QStringLiteral("ЦРБ Первая, январь - март, 2025, по состоянию базы на ")));
    EXPECT_TRUE(grid.cell(0, 0).endsWith(QStringLiteral(", местные")));
    EXPECT_EQ(rowText(grid, 1, 0, 8),
              QStringLiteral("Показатели|январь||февраль||март||Итого за январь - март|"));
    // January: every sheet of register 100 (1200, a sheet without its
    // extra amount that still bills its 400, and 600); March: 800. No part
    // exceeds the whole.
    EXPECT_EQ(rowText(grid, 3, 0, 8),
              QStringLiteral("Всего по реестру|2200.00|100.00|||800.00|100.00|3000.00|100.00"));
    // The main amounts of January, 1000 + 400 + 600 = 2000, are 90.91 percent of 2200.
    EXPECT_EQ(rowText(grid, 6, 1, 2), QStringLiteral("2000.00|90.91"));
    // For the whole quarter the main amounts are 2000 + 700 = 2700, or 90 percent of 3000.
    EXPECT_EQ(rowText(grid, 7, 7, 8), QStringLiteral("2700.00|90.00"));
    EXPECT_EQ(grid.cell(0, 13), QStringLiteral("По случаям с интенсив. терапией"));
    // 150 of 2200 is 6.82 percent.
    EXPECT_EQ(rowText(grid, 13, 1, 2), QStringLiteral("150.00|6.82"));
    // Institution 2: no sheet has an extra amount; the total is its main
    // costs.
    EXPECT_TRUE(grid.cell(0, 15).startsWith(QStringLiteral("Больница Вторая, ")));
    // Columns 3 and 4 are February: 1600 + 500 + 100 = 2200. Registers 201 and 202 fall in the
    // same month, so counting either one would show here.
    EXPECT_EQ(rowText(grid, 18, 3, 4), QStringLiteral("2200.00|100.00"));
    EXPECT_EQ(grid.cell(3, 22), QStringLiteral("2200.00"));
    // The whole region after one separating row.
    EXPECT_TRUE(grid.cell(0, 31).startsWith(QStringLiteral("Вся область, ")));
    // The region adds both institutions, 3000 + 2200; the main amounts below are 2700 + 2200 =
    // 4900.
    EXPECT_EQ(rowText(grid, 34, 7, 8), QStringLiteral("5200.00|100.00"));
    EXPECT_EQ(grid.cell(7, 38), QStringLiteral("4900.00"));

    FinishTemplateWorkbook(*book, 1, 16);
    // The book is saved and opened again, so the checks that follow see what reached the file. In
    // it a grid row lies three rows lower and a column one further right: grid row 3, column 1 is
    // sheet cell (6, 2).
    const QString saved = book->saveAs(dir.file(QStringLiteral("t15.xlsx")));
    auto back = platform::sheet::Workbook::open(saved);
    platform::sheet::Worksheet& s = back->activeSheet();
    EXPECT_EQ(s.cell(4, 2).text(), QStringLiteral("январь"));
    EXPECT_EQ(s.cell(6, 1).text(), QStringLiteral("Всего по реестру"));
    EXPECT_EQ(s.cell(6, 2).number(), 2200.0);
    // The intensive-care row reaches the workbook.
    EXPECT_EQ(s.cell(16, 1).text(), QStringLiteral("По случаям с интенсив. терапией"));
    EXPECT_EQ(s.cell(16, 2).number(), 150.0);
    EXPECT_EQ(s.cell(6, 8).number(), 3000.0);
}

TEST_F(BillsAndIndicatorsTest, Econ7InstitutionWithoutRegistersGetsNoBlock) {
    PassOptions options = AnalysisFixture::quarter();
    options.origin = Origin::OutOfRegion;
    // The accepted registers of institution 2 all have origin code "0", so a search for
    // out-of-region patients finds none.
    options.marked = {2};
    TextGrid grid(5, 1, 2, 1);
    PassOutput out = output(grid);
    CalcTS13(fixture.db(), fixture.lpus(), options, out);
    // The whole list is compared, so an extra progress line or a different order fails the test as
    // well.
    EXPECT_EQ(memo, (QStringList{QStringLiteral("Поиск отчетов по ЛПУ (2) ..."),
                                 QStringLiteral(" - отчет не найден")}));
    // A written block reaches at least row 13, as the test above shows; two rows mean that none
    // was added.
    EXPECT_EQ(grid.rowCount(), 2);
}

// Covers the lines per profile, their totals and a group block in one run. The averages are the
// amount per day and the days per case: 2000 / 17 = 117.65 and 17 / 2 = 8.5.
TEST_F(BillsAndIndicatorsTest, Econ8ByProfileWithGroupBlock) {
    Econ8Options options;
    options.pass = AnalysisFixture::quarter();
    options.pass.marked = {1, 2};
    options.pass.groups.crb = true;
    options.payments.oms = true;
    // A later stage of a staged group counts no case of its own.
    exec("update MTL set KSG_ID = 7 where ID = 7");
    // The operation and the stage row belong together: both name service A16, the operation sits
    // on sheet 2 of case 2000, and the stage row ties the service to group 7 as stage 2. That
    // makes MTL row 7 the later stage.
    exec("insert into OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) values (1, 2000, 200, "
         "2, 'A16', '10.02.2025')");
    exec("insert into STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG) values (1, 7, 'A16', 2, "
         "'01.01.2025')");
    TextGrid grid(7, 2, 2, 1);
    PassOutput out = output(grid);
    CalcTS14(fixture.db(), fixture.lpus(), options, out);

    EXPECT_EQ(rowText(grid, 1, 0, 6), QStringLiteral("1|ЦРБ Первая|||||"));
    // Profile 5: 1200 + 800, 10 + 7 paid bed-days, two cases; the budget
    // sheet and the out-of-region register stay out.
    EXPECT_EQ(rowText(grid, 2, 0, 6), QStringLiteral("|Терапевтические|2000.00|17|117.65|2|8.5"));
    // A sheet without its extra amount still costs its main amount.
    EXPECT_EQ(rowText(grid, 3, 0, 6), QStringLiteral("|Реабилитационные|400.00|4|100.00|1|4"));
    // The total is computed from the sums, not from the averages above it: 2400 / 21 = 114.29 and
    // 21 / 3 = 7.
    EXPECT_EQ(rowText(grid, 4, 0, 6), QStringLiteral("|ИТОГО|2400.00|21|114.29|3|7"));
    EXPECT_EQ(rowText(grid, 6, 0, 1), QStringLiteral("2|Больница Вторая"));
    // Two sheets of case 2000 with different levels meet in this profile: 1600 + 100 over 8 + 1
    // days. They count as two cases, hence 4.5 days each.
    EXPECT_EQ(rowText(grid, 7, 1, 6), QStringLiteral("Терапевтические|1700.00|9|188.89|2|4.5"));
    // No case counted: no average stay, rather than the bed-days again.
    EXPECT_EQ(rowText(grid, 8, 1, 6), QStringLiteral("Реабилитационные|500.00|2|250.00||"));
    EXPECT_EQ(rowText(grid, 11, 0, 1), QStringLiteral("3|ЦРБ"));
    // The group's figures equal those of institution 1, which shows that institution 2 is not part
    // of this group.
    EXPECT_EQ(rowText(grid, 12, 1, 6), QStringLiteral("Терапевтические|2000.00|17|117.65|2|8.5"));
    EXPECT_EQ(rowText(grid, 14, 1, 6), QStringLiteral("ИТОГО|2400.00|21|114.29|3|7"));
}

// Without profiles the three sheets of case 2000 count as one case with a stay of 11 days, unlike
// the count per profile in the previous test.
TEST_F(BillsAndIndicatorsTest, Econ8OneLinePerInstitutionAndPaymentLists) {
    Econ8Options options;
    options.pass = AnalysisFixture::quarter();
    options.pass.marked = {2};
    options.payments.oms = true;
    options.byProfile = false;
    TextGrid grid(7, 2, 2, 1);
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t16.xlt"));
    PassOutput out = output(grid, book.get(), 8);
    PasteEmpty(*book, QStringLiteral("A1:A1"), out.cursor, 'R');
    CalcTS14(fixture.db(), fixture.lpus(), options, out);
    EXPECT_EQ(rowText(grid, 1, 0, 6), QStringLiteral("1|Больница Вторая|2200.00|11|200.00|1|11"));
    FinishTemplateWorkbook(*book, 1, 8);
    EXPECT_EQ(book->activeSheet().cell(2, 1).text(), QStringLiteral("№ п/п"));
    // Grid row 1 lands in sheet row 3 here, one row higher than in the other template, because
    // this sheet starts with different heading rows.
    EXPECT_EQ(book->activeSheet().cell(3, 2).text(), QStringLiteral("Больница Вторая"));
    EXPECT_EQ(book->activeSheet().cell(3, 3).number(), 2200.0);
    EXPECT_EQ(book->activeSheet().cell(3, 4).number(), 11.0);

    // The boxes are set by position, so reordering the fields of PlanPayments would silently
    // change what is tested. The first and the fifth box both lead to source 1, and the combined
    // case expects its codes in ascending order.
    const std::pair<PlanPayments, const char*> lists[] = {
        {PlanPayments{true, false, false, false, false, false}, "(1)"},
        {PlanPayments{false, false, false, false, true, false}, "(1)"},
        {PlanPayments{false, true, false, false, false, false}, "(2)"},
        {PlanPayments{true, false, false, true, false, true}, "(1,6,7)"},
        {PlanPayments{}, ""}};
    for (const auto& [boxes, list] : lists) {
        EXPECT_EQ(Econ8PaymentList(boxes), QString::fromLatin1(list));
    }
}

} // namespace
