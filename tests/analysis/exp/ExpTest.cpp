// ЭКСП1 and ЭКСП2 on the two-institution fixture (AnalysisFixture.h) with
// coded fields on the sheets of institution 1, out-of-range codes and the
// bands of the standard stay included.
#include "analysis/AnalysisFixture.h"

#include "analysis/exp/Exp1.h"
#include "analysis/exp/Exp2.h"
#include "analysis/grid/TemplateBlocks.h"
#include "analysis/grid/UnplacedRegisters.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Indicator rows 1..51 of one column of a block whose heading row is `h`,
// as "row=value" for the non-empty ones.
QString column(const TextGrid& grid, int col, int h) {
    QStringList cells;
    for (int k = 1; k <= 51; ++k) {
        if (!grid.cell(col, h + k).isEmpty()) {
            cells << QStringLiteral("%1=%2").arg(k).arg(grid.cell(col, h + k));
        }
    }
    return cells.join(u' ');
}

class ExpTest : public ::testing::Test {
protected:
    ExpTest() {
        // Institution 1, profile 5: sheets 1 (10 days), 5 (7 days) and 11
        // (9 days) against the standard of 10 days valid in 2025 (the one of
        // 7 days expired in 2024); profile 120: sheet 2 without codes; a
        // service sheet 12 that only ЭКСП2 counts.
        run(R"(
INSERT INTO MES (ID, KOD, SROK, DATEFROM, DATETO) VALUES (1, 'M1', 10, '01.01.2025', NULL);
INSERT INTO MES (ID, KOD, SROK, DATEFROM, DATETO) VALUES (2, 'M1', 7, '01.01.2020', '31.12.2024');
UPDATE MTL SET KOD_MES = 'M1', KURACIA = 2, INTENSIV = 3, INTERRUPT = 1, RES_LECHEN = 1,
  ISHOD_LECE = 8, STAN_OBSL = 1, STAN_LECEN = 2, KASH_MES = 1, EXTREN = 0, ACCOMP1 = 'I10'
  WHERE ID = 1;
UPDATE MTL SET KOD_MES = 'M1', KURACIA = 1, INTENSIV = 0, INTERRUPT = 0, RES_LECHEN = 2,
  ISHOD_LECE = 1, STAN_OBSL = 2, STAN_LECEN = 1, KASH_MES = 2, EXTREN = 1 WHERE ID = 5;
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, KOD_MES, KURACIA, INTENSIV,
  INTERRUPT, RES_LECHEN, ISHOD_LECE, STAN_OBSL, STAN_LECEN, KASH_MES, EXTREN, ACCOMP1, ACCOMP2)
  VALUES (11, 1020, 102, 2, 1, 5, 9, 9, 'M1', 5, 0, NULL, 7, 1, 4, 5, 3, 2, 'A1', 'B2');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PR_OMS, KD, KDOMS)
  VALUES (12, 1000, 100, 4, 1, 1, 5, 0, 0);
UPDATE LPU SET PPLWORK = 1.5, PPLNWORK = 0.5 WHERE ID = 1;
)");
    }

    void run(const QString& script) {
        for (const QString& statement : script.split(u';', Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty()) {
                platform::fb::Query(fixture.db(), statement).exec();
            }
        }
    }

    PassOutput output(TextGrid& grid, platform::sheet::Workbook* book = nullptr) {
        PassOutput out{grid, [this](const QString& line) { memo << line; }, book, {}, {}};
        out.cursor.startRow = out.cursor.pasteRow = 56;
        return out;
    }

    AnalysisFixture fixture;
    QStringList memo;
    testsupport::TempDir dir;
};

TEST_F(ExpTest, Exp1IndicatorsByProfile) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.groups.crb = true;
    TextGrid grid(5, 1, 3, 0);
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t7.xlt"));
    PassOutput out = output(grid, book.get());
    PasteEmpty(*book, QStringLiteral("A1:A1"), out.cursor, 'R');
    CalcTS5(fixture.db(), fixture.lpus(), options, out);

    EXPECT_TRUE(grid.cell(0, 0).startsWith(QStringLiteral(
        "ЦРБ Первая, январь - март, 2025, стационар круглосуточный, по состоянию базы на ")));
    const int h = 1;
    EXPECT_EQ(grid.cell(5, h), QStringLiteral("Терапевтические (абс.)"));
    EXPECT_EQ(grid.cell(6, h), QStringLiteral("Реабилитационные (абс.)"));
    // Therapy: 3 sheets, 26 days, all with a standard: one under 90 % of it
    // (7 days), one between 90 and 100 % (9), one at 100 % (10). The
    // out-of-range curation, completion, result, outcome, treatment and
    // criterion codes count nowhere; planned is code 0 only.
    EXPECT_EQ(column(grid, 5, h),
              QStringLiteral("1=3 2=26 3=8.67 4=3 6=1 7=1 8=1 11=1 12=1 13=1 15=1 16=1 18=3 "
                             "19=11.54 20=1 21=2 22=1 23=1 24=1 25=1 30=2 37=1 38=1 40=1 41=1 "
                             "42=1 45=1 46=1 47=1 48=2 49=2.00 50=1.50 51=13.00"));
    EXPECT_EQ(column(grid, 6, h),
              QStringLiteral("1=1 2=4 3=4.00 5=1 11=1 20=1 48=1 49=2.00 50=0.50 51=2.00"));
    EXPECT_EQ(column(grid, 4, h),
              QStringLiteral("1=4 2=30 3=7.50 4=3 5=1 6=1 7=1 8=1 11=2 12=1 13=1 15=1 16=1 18=3 "
                             "19=10.00 20=2 21=2 22=1 23=1 24=1 25=1 30=2 37=1 38=1 40=1 41=1 "
                             "42=1 45=1 46=1 47=1 48=3 49=2.00 50=2.00 51=15.00"));
    EXPECT_EQ(grid.cell(3, h + 4), QStringLiteral("75.00"));
    EXPECT_EQ(grid.cell(3, h + 5), QStringLiteral("25.00"));
    EXPECT_EQ(grid.cell(3, h + 48), QStringLiteral("75.00"));
    EXPECT_EQ(grid.cell(3, h + 18), QString()); // bed-days have no share
    for (const char* line : {"- обнаружена не существующая степень курации (5)",
                             "- обнаружено не установленное значение законченности случая ()",
                             "- обнаружено не установленное значение результата лечения (7)",
                             "- обнаружено не установленное значение исхода лечения (8)",
                             "- обнаружен не существующий стандарт лечения (5)",
                             "- обнаружен не существующий критерий качества МЭС (3)"}) {
        EXPECT_TRUE(memo.contains(QString::fromUtf8(line))) << line;
    }

    // The "ЦРБ" block repeats the institution's figures with the group's
    // population.
    const int g = 56;
    EXPECT_TRUE(grid.cell(0, g - 1).startsWith(
        QStringLiteral("ЦРБ, стационар круглосуточный, январь - март, 2025, ")));
    EXPECT_EQ(column(grid, 4, g), column(grid, 4, h));

    FinishTemplateWorkbook(*book, 1, 56);
    auto saved = platform::sheet::Workbook::open(book->saveAs(dir.file(QStringLiteral("e1.xlsx"))));
    platform::sheet::Worksheet& sheet = saved->sheet(1);
    // Title, heads, 51 indicators; C the share, D the total, E and F the
    // profiles.
    EXPECT_EQ(sheet.cell(3, 5).text(), QStringLiteral("Терапевтические (абс.)"));
    EXPECT_EQ(sheet.cell(4, 4).text(), QStringLiteral("4"));
    EXPECT_EQ(sheet.cell(7, 3).text(), QStringLiteral("75"));
    EXPECT_EQ(sheet.cell(54, 1).text(), QStringLiteral("51"));
    EXPECT_TRUE(sheet.cell(58, 1).text().startsWith(QStringLiteral("ЦРБ, ")));
}

TEST_F(ExpTest, Exp1RegionIsTheSumOfTheInstitutionBlocksAboveIt) {
    // Institution 3 has no group: its block is printed, so the region
    // counts its sheet too.
    run("INSERT INTO LPU (ID, NAME, UROV) VALUES (3, 'Госпиталь', 'Г');"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (300, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);"
        "INSERT INTO STACION (ID_ILL, REPN) VALUES (3000, 300);"
        "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST) "
        "VALUES (13, 3000, 300, 1, 1, 5, 3, 6, 6, 600)");
    PassOptions options = AnalysisFixture::quarter();
    options.groups.wholeRegion = true;
    TextGrid grid(5, 1, 3, 0);
    PassOutput out = output(grid);
    CalcTS5(fixture.db(), fixture.lpus(), options, out);

    // Blocks of institutions 1, 2 and 3 under their titles, then the
    // region's.
    const int blocks[] = {1, 55, 109};
    const int region = 164;
    EXPECT_TRUE(grid.cell(0, 108).startsWith(QStringLiteral("Госпиталь, ")));
    EXPECT_EQ(grid.cell(4, 109 + 1), QStringLiteral("1"));
    ASSERT_TRUE(grid.cell(0, region - 1).startsWith(QStringLiteral("Вся область, ")));
    // Sheets, bed-days, intensive-care days and the planned ones.
    for (int k : {1, 2, 18, 48}) {
        qint64 sum = 0;
        for (int h : blocks) {
            sum += grid.cell(4, h + k).toLongLong();
        }
        EXPECT_EQ(grid.cell(4, region + k).toLongLong(), sum) << "row " << k;
    }
}

TEST_F(ExpTest, RegistersOfInstitutionsMissingFromTheBookAreNamed) {
    // Institutions 98 and 99 are not in the book. Of their registers the
    // local, accepted, round-the-clock insurance ones of the quarter are
    // those a pass would have read: 990 and 994.
    run("INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (990, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (991, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 0);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (992, 99, 1, 2, '0', '01.02.2025', '28.02.2025', 1, 1);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (993, 98, 1, 1, '1', '01.03.2025', '31.03.2025', 1, 1);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (994, 98, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (995, 98, 2, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (996, 98, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1)");
    TextGrid grid(5, 1, 3, 0);
    PassOutput out = output(grid);
    EXPECT_EQ(NoteUnplacedRegisters(fixture.db(), AnalysisFixture::quarter(), out), 2);
    EXPECT_EQ(memo, (QStringList{QStringLiteral("- реестр 990 (ЛПУ 99) не учтён: ЛПУ нет в "
                                                "справочнике ЛПУ"),
                                 UnplacedRegisterLine(994, 98)}));
}

TEST_F(ExpTest, Exp2SharesPerInstitutionAndGrowsPastTheGrid) {
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.groups.wholeRegion = true;
    TextGrid grid(5, 1, 3, 0);
    PassOutput out = output(grid);
    CalcTS6(fixture.db(), fixture.lpus(), options, out);

    const int h = 2;
    EXPECT_EQ(grid.cell(0, h - 1),
              QStringLiteral("ЦРБ, стационар круглосуточный, январь - март, 2025"));
    EXPECT_EQ(grid.cell(3, h), QStringLiteral("ЦРБ Первая"));
    EXPECT_EQ(grid.cell(4, h), QStringLiteral("Итого"));
    // 5 sheets with the service one, 30 days; shares of 5. Emergency code 2
    // lands nowhere.
    EXPECT_EQ(column(grid, 3, h),
              QStringLiteral("1=5 2=30 3=6.00 4=60.00 5=40.00 6=20.00 7=20.00 8=20.00 11=60.00 "
                             "12=20.00 13=20.00 15=20.00 16=20.00 18=3 19=10.00 20=60.00 21=40.00 "
                             "22=20.00 23=20.00 24=20.00 25=20.00 30=40.00 37=20.00 38=20.00 "
                             "40=20.00 41=20.00 42=20.00 45=20.00 46=20.00 47=20.00 48=20.00 "
                             "49=2.00 50=2.50 51=15.00"));
    EXPECT_EQ(column(grid, 4, h), column(grid, 3, h));

    // "Вся область": both institutions and the total in a column the grid
    // did not have.
    const int r = h + 54;
    EXPECT_EQ(grid.cell(4, r), QStringLiteral("Больница Вторая"));
    EXPECT_EQ(grid.cell(5, r), QStringLiteral("Итого"));
    EXPECT_EQ(grid.cell(5, r + 1), QStringLiteral("8"));
    EXPECT_EQ(grid.cell(5, r + 2), QStringLiteral("41"));
}

TEST_F(ExpTest, GroupPopulationFromItsRowOrItsInstitutions) {
    // Institution 1 (group 1) has 2.00; institution 2 (group 2) 4.00.
    run("UPDATE LPU SET PPLALL = 4 WHERE ID = 2");
    PopulationRows rows;
    rows.talmir = 1; // a setting that names another institution's row
    EXPECT_EQ(GetPeopleCount(fixture.db(), -2, rows), QStringLiteral("2.00"));
    // No institution 69 in the book: group 3 has none either.
    EXPECT_EQ(GetPeopleCount(fixture.db(), -3, rows), QStringLiteral("0"));
    // No institution 25: the region sums every institution, the regional
    // group its own (none).
    EXPECT_EQ(GetPeopleCount(fixture.db(), -5, rows), QStringLiteral("6.00"));
    EXPECT_EQ(GetPeopleCount(fixture.db(), -4, rows), QStringLiteral("0"));
    rows.talmir = 34;
    EXPECT_EQ(GetPeopleCount(fixture.db(), -2, rows), QStringLiteral("4.00"));
}

} // namespace
