// The per-insurer statistics on a hand-made year.
#include "workbooks/insurers/PerInsurer.h"
#include "workbooks/insurers/CMOU.h"

#include "../WorkbookFixture.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// Insurers of the region 2778 (entered twice), 2779 and 2989; 3000 is of
// another region. Institutions 25, 3 and 9 (listed by id). January 2025:
//   100 institution 3, local, accepted: case 1 of 2778 with two ОМС sheets
//       and a budget sheet, case 2 of 2779 and case 3 of 2989, one sheet each
//   101 institution 3, out-of-region: never counted
//   102 institution 25, local, accepted, March: counted only with March
const char* const kRows = R"(
insert into LPU (ID, NAME) values (25, 'Областная больница');
insert into LPU (ID, NAME) values (3, 'ЦРБ Третья');
insert into LPU (ID, NAME) values (9, 'Больница Девятая');
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (1, '2778', 'Первая', 1137);
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (2, '2779', 'Вторая', 1137);
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (3, '2778', 'Первая', 1137);
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (4, '2989', 'Третья', 1137);
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (5, '3000', 'Чужая', 1200);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (100, 3, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (101, 3, 1, 1, '1', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (102, 25, 2, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
insert into STACION (ID_ILL, REPN, POLIS) values (1, 100, '2778');
insert into STACION (ID_ILL, REPN, POLIS) values (2, 100, '2779');
insert into STACION (ID_ILL, REPN, POLIS) values (3, 100, '2989');
insert into STACION (ID_ILL, REPN, POLIS) values (4, 101, '2778');
insert into STACION (ID_ILL, REPN, POLIS) values (5, 102, '2779');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 1, 100, 1, 1);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (2, 1, 100, 2, 1);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 1, 100, 3, 2);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (4, 2, 100, 1, 1);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (5, 3, 100, 1, 1);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (6, 4, 101, 1, 1);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (7, 5, 102, 1, 1);
)";

// Each test starts from the same fresh rows, because SetUp runs before every test body; the data
// module, the dialog responder and the output folder used below come from the base fixture.
class PerInsurerTest : public ReportFormTest {
protected:
    void SetUp() override { openYear2025(QString::fromUtf8(kRows)); }
};

// Runs the reader and the writer directly, without the form, then checks the saved file for
// January alone. Only register 100 is in the period and local, so every non-zero figure comes from
// its four sheets with OPLAT 1.
TEST_F(PerInsurerTest, CountsSharesAndFormulasPerInstitution) {
    PerInsurerOptions o;
    o.fromMonth = o.toMonth = 1;
    // The titles are plain text for the heading and are set apart from the month numbers, so a
    // caller has to keep the two in step.
    o.fromTitle = o.toTitle = QStringLiteral("январь");
    o.workYear = 2025;
    const PerInsurerData data = ReadPerInsurer(zr->MainSDB(), o);
    // Four company rows belong to region 1137, but 2778 is there twice, so three codes remain. The
    // column checks below rest on this number, hence the assertion that stops the test.
    ASSERT_EQ(data.insurers.size(), 3) << "one column per insurer code";
    auto book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(), "t23.xlt");
    WritePerInsurerWorkbook(*book, data, o);
    // Saving and reopening makes the checks read what the file holds rather than the cells still
    // in memory.
    auto back = platform::sheet::Workbook::open(book->saveAs(folder.file("cmo.xlsx")));
    ASSERT_EQ(back->sheetCount(), 2);
    auto& shares = back->sheet(1);
    auto& counts = back->sheet(2);
    EXPECT_EQ(shares.name(), "Стат. в %");
    EXPECT_EQ(counts.name(), "Стат. в абс");
    EXPECT_EQ(shares.cell(3, 2).text(), "за период: январь - январь 2025 г.");
    EXPECT_EQ(sheetRow(shares, 5, 3, 6), "Всего пролечено (абс.)|Первая (%)|Вторая (%)|Третья (%)");
    EXPECT_EQ(sheetRow(counts, 5, 4, 4), "Первая (абс)");
    // Institutions by id; 3 has the two ОМС sheets of 2778 and one sheet
    // each of 2779 and 2989 (the budget and out-of-region sheets left out).
    EXPECT_EQ(sheetRow(shares, 6, 1, 6), "1|ЦРБ Третья|4|50|25|25");
    // The insurer's own count is written into the formula as a number and the total is taken from
    // column C: 2*100/4 gives 50, and 1*100/4 gives 25 for each of the other two.
    EXPECT_EQ(shares.cell(6, 4).formula(), "=2*100/C6");
    EXPECT_EQ(sheetRow(shares, 7, 1, 6), "2|Больница Девятая|0|0|0|0");
    // A formula here would divide by C7, which is 0 for an institution without sheets, so the cell
    // holds a plain 0.
    EXPECT_FALSE(shares.cell(7, 4).hasFormula()) << "no share of nothing";
    // The order is numeric: 3, 9, 25. Sorting the ids as text, or keeping the order of insertion,
    // would put 25 first.
    EXPECT_EQ(sheetRow(shares, 8, 1, 2), "3|Областная больница");
    EXPECT_EQ(sheetRow(counts, 6, 1, 6), "1|ЦРБ Третья|4|2|1|1");
    // The row total spans D to F because there are three insurers; it adds 2+1+1.
    EXPECT_EQ(counts.cell(6, 3).formula(), "=SUM(D6:F6)");
    // Totals below the last institution (row 8).
    EXPECT_EQ(sheetRow(shares, 9, 2, 3), "Всего:|4");
    EXPECT_EQ(shares.cell(9, 3).formula(), "=SUM(C6:C8)");
    EXPECT_EQ(sheetRow(counts, 9, 2, 6), "Всего:|4|2|1|1");
    EXPECT_EQ(counts.cell(9, 6).formula(), "=SUM(F6:F8)");
    EXPECT_EQ(counts.cell(11, 1).text(), "Начальник отдела _______________ ");

    // The file holds the function's own name, which every spreadsheet
    // program reads, not a local one.
    QProcess unzip;
    // No shell is involved, so the asterisk reaches unzip as it stands and unzip itself matches it
    // against the archive's entries; -p sends their contents to standard output.
    unzip.start("unzip", {"-p", folder.file("cmo.xlsx"), "xl/worksheets/*.xml"});
    // This also fails when unzip can't be started, so the test needs it on the PATH.
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("SUM(D6:F6)"));
    EXPECT_FALSE(xml.contains(QStringLiteral("СУММ")));
}

TEST_F(PerInsurerTest, TheFormAsksForThePeriodAndShowsTheWorkbook) {
    TFCMO form(zr->MainSDB());
    form.show();
    // No month is chosen yet, so the click must end in the message and show no workbook.
    form.Button1->click();
    EXPECT_EQ(dialogs.lastText(), "Выберите период формирования данных");
    EXPECT_TRUE(platform::sheet::Workbook::shownFiles().isEmpty());
    form.ComboBox3->setCurrentIndex(0);
    // Indexes count from 0, so 0 and 2 select January to March.
    form.ComboBox4->setCurrentIndex(2);
    form.Button1->click();
    // The assertion guards first() on the next line, which must not be called on an empty list.
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    // March adds institution 25's sheet of 2779.
    EXPECT_EQ(sheetRow(book->sheet(2), 8, 2, 6), "Областная больница|1|0|1|0");
    // The picture is for looking at only: the result of save isn't checked, so a failed write
    // doesn't fail the test.
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/FCMO.png"));
}

} // namespace
