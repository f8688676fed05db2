// The district plan-fulfilment workbook on a hand-made year.
#include "workbooks/district/DistrictPlan.h"
#include "workbooks/district/AdrsRegZ2.h"

#include "../WorkbookFixture.h"
#include "core/data/RunState.h"
#include "platform/fb/ResultTable.h"
#include "platform/os/IniFile.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// Districts 1 "Березовский" (hospital 1, population 10 + 5 + 5 = 20
// thousand) and 2 "Васильевский" (hospital 2, population unknown), and the
// town 3 "г. Заречинск". January 2025, round-the-clock care, ОМС:
//   10 hospital 1, local:
//     101 Березовский, 12 bed-days: sheets of profiles 5, 5 and 30
//     102 "березовский " (spelt otherwise), 5 bed-days: profiles 11
//         (not a bed of this care) and 40 (no column of its own)
//     105 of day care (register 13): not counted
//   11 institution 25, local:
//     103 Березовский, 7 bed-days: profile 5, and a budget sheet
//     106 Васильевский, 4 bed-days: profile 30
//     107 г. Заречинск, 3 bed-days: profile 5
//   12 institution 25, out-of-region: 104 Березовский, never counted
const char* const kRows = R"(
insert into LPU (ID, NAME, PPLWORK, PPLALL, PPLNWORK) values (1, 'Березовская ЦРБ', 10, 5, 5);
insert into LPU (ID, NAME) values (2, 'Васильевская ЦРБ');
insert into LPU (ID, NAME, PPLWORK) values (25, 'Областная больница', 1000);
insert into RAYON (ID, NAME) values (1, 'Березовский');
insert into RAYON (ID, NAME) values (2, 'Васильевский');
insert into RAYON (ID, NAME) values (3, 'г. Заречинск');
insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапевтические');
insert into PROFIL (TIP_PROF, NAME) values (11, 'Реанимационные');
insert into PROFIL (TIP_PROF, NAME) values (30, 'Хирургические');
insert into PROFIL (TIP_PROF, NAME) values (40, 'Прочие');
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (10, 1, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (11, 25, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (12, 25, 1, 1, '1', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (13, 1, 2, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (101, 10, 'Березовский', 12);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (102, 10, 'березовский ', 5);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (103, 11, 'Березовский', 7);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (104, 12, 'Березовский', 9);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (105, 13, 'Березовский', 2);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (106, 11, 'Васильевский', 4);
insert into STACION (ID_ILL, REPN, RAION, KDMTL) values (107, 11, 'г. Заречинск', 3);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (1, 101, 10, 1, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (2, 101, 10, 2, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (3, 101, 10, 3, 1, 30);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (4, 102, 10, 1, 1, 11);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (5, 102, 10, 2, 1, 40);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (6, 103, 11, 1, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (7, 103, 11, 2, 2, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (8, 104, 12, 1, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (9, 105, 13, 1, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (10, 106, 11, 1, 1, 30);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (11, 107, 11, 1, 1, 5);
)";

// Columns: B the total, G profile 5, AB profile 30.
constexpr int B = 2, G = 7, AB = 28;

// Builds the district workbook from the rows above and compares its cells with counts worked out
// by hand. The path is the same in nearly every test: options() describes the run, run() fills the
// template and reopens the saved file, and cells() condenses a row into one string. The district
// list combines the settings, the district table and the hospitals known for the districts, so
// tests change one of these before calling run(). The last test goes through the form instead, and
// reads its result from the shared list of shown files.
class DistrictPlanTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        // The run state is shared by the whole process, so it is reset before this test's year,
        // pay mode and template folder are set.
        core::ResetRunState();
        core::runState().setWorkYear(2025);
        core::runState().switchPayMode(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        openDataModule(QString::fromUtf8(kRows));
        // The shared tables are opened once the rows are in place; run() takes the districts from
        // RAYON.
        zr->OpenSharedTables();
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
    }

    // January alone, with a fixed clock so that the heading's time can be compared exactly. The
    // district number matters when all is false; with all districts it stays 0.
    DistrictPlanOptions options(bool all, int rayon = 0) {
        DistrictPlanOptions o;
        o.fromMonth = o.toMonth = 1;
        o.fromTitle = o.toTitle = QStringLiteral("Январь");
        o.workYear = 2025;
        o.payMode = 1;
        o.allDistricts = all;
        o.rayonId = rayon;
        o.excelPath = core::runState().excelPath();
        o.now = QDateTime(QDate(2025, 2, 3), QTime(10, 0));
        return o;
    }

    // The book is saved and opened again, so the tests read what reached the file and not what was
    // held in memory. The file name is the same for each run: a test that runs twice finishes with
    // its first book before it asks for the second.
    std::unique_ptr<platform::sheet::Workbook> run(const DistrictPlanOptions& o) {
        auto book =
            platform::sheet::Workbook::openTemplate(core::runState().excelPath(), "t27.xlt");
        // The list is built anew on each call, so settings and institutions changed by a test take
        // effect in its next run.
        const auto list =
            DistrictListFrom(zr->IniFile(), zr->RAYON()->table(), DistrictHospitals(*zr));
        FillDistrictPlan(*zr, *book, DistrictsOfRun(list, o), o);
        return platform::sheet::Workbook::open(book->saveAs(folder.file("district.xlsx")));
    }

    // Joins columns B, G, AB and C with bars. C is the column of profile 1, which no sheet here
    // has, so its part stays empty in the counts and shows a value where a row is filled right
    // across, as the population row is.
    static QString cells(platform::sheet::Worksheet& s, int row) {
        return sheetRow(s, row, B, B) + u'|' + sheetRow(s, row, G, G) + u'|' +
               sheetRow(s, row, AB, AB) + u'|' + sheetRow(s, row, 3, 3);
    }
};

TEST(DistrictPlanRules, ProfileColumnsAndRates) {
    // A profile without a column gives 0 and moves the later ones a place to the left. Profiles 1
    // to 10 sit two columns further than their number; after 11 drops out, 12 goes to 13; after
    // 20, 21 goes to 21; after 22 and 23, 24 goes to 22 and 34 to 32. Numbers outside the range,
    // such as 35 or 120, give 0 too.
    const QList<std::pair<int, int>> columns{{1, 3},   {10, 12}, {11, 0}, {12, 13}, {19, 20},
                                             {20, 0},  {21, 21}, {22, 0}, {23, 0},  {24, 22},
                                             {34, 32}, {35, 0},  {0, 0},  {120, 0}};
    for (const auto& [profile, column] : columns) {
        EXPECT_EQ(ProfileColumn(profile), column) << profile;
    }
    // 6 / 20 = 0.3, with the population already in thousands. A population of 0 yields no value in
    // place of a division.
    EXPECT_EQ(RatePer1000(6, 20), 0.3);
    EXPECT_FALSE(RatePer1000(6, 0));
}

// A district's block takes seven rows: from row 12 the name, the population, sheets in its own
// hospital and elsewhere, then bed-days in its own hospital and elsewhere. The second block
// therefore starts at row 19, with its sheets in 21 and 22, and a third would start at row 26.
TEST_F(DistrictPlanTest, AllDistrictsCountSheetsOnceAndBedDaysOncePerCase) {
    auto book = run(options(true));
    auto& s = book->sheet(1);
    EXPECT_EQ(s.cell(4, 1).text(), "Вся область, стационар круглосуточный Январь-Январь 2025, по "
                                   "состоянию базы на 03.02.2025 10:00:00");
    EXPECT_EQ(s.cell(12, 1).text(), "Березовский район");
    EXPECT_EQ(s.cell(13, B).text(), "20");
    // In the district's hospital: 101 (5, 5, 30) and 102 (40; 11 is left
    // out) give 4 sheets; bed-days 12 + 5 once per case, 12 under each of
    // 101's profiles.
    EXPECT_EQ(cells(s, 14), "4|2|1|");
    EXPECT_EQ(cells(s, 16), "17|12|12|");
    // Elsewhere: 103's ОМС sheet; its budget sheet and 104 do not count.
    EXPECT_EQ(cells(s, 15), "1|1||");
    EXPECT_EQ(cells(s, 17), "7|7||");
    EXPECT_EQ(s.cell(19, 1).text(), "Васильевский район");
    // Hospital 2 has no cases. The total is written as 0 while the profile columns are left empty,
    // so the two must not be confused when the expected strings are changed.
    EXPECT_EQ(cells(s, 21), "0|||");
    EXPECT_EQ(cells(s, 22), "1||1|");
    EXPECT_EQ(cells(s, 24), "4||4|");
    EXPECT_TRUE(s.cell(26, 1).text().isEmpty()) << "the town is not a district";
    // Totals and rates against 20 thousand (district 2's population is unknown).
    EXPECT_EQ(cells(s, 6), "20|20|20|20");
    // Sheets over both districts: 4 + 1 + 0 + 1 = 6 in all, 2 + 1 = 3 of profile 5 and 1 + 1 = 2
    // of profile 30. The town's sheet is not among them.
    EXPECT_EQ(cells(s, 7), "6|3|2|");
    // Bed-days: 17 + 7 + 4 = 28 in all, 12 + 7 = 19 for profile 5 and 12 + 4 = 16 for profile 30.
    // The profiles add up to more than the total, because case 101 counts under both.
    EXPECT_EQ(cells(s, 8), "28|19|16|");
    // The sums of rows 7 and 8 divided by 20: 6 / 20 = 0.3 here and 28 / 20 = 1.4 in the next row.
    EXPECT_EQ(cells(s, 9), "0.3|0.15|0.1|");
    EXPECT_EQ(cells(s, 10), "1.4|0.95|0.8|");
    // Each row shows its measure alike in every column: the rates' fractions
    // give no count two decimals.
    for (const int column : {B, B + 1}) {
        for (const auto& [row, format] : std::vector<std::pair<int, QString>>{{6, "#,##0.000"},
                                                                              {7, "#,##0"},
                                                                              {8, "#,##0"},
                                                                              {9, "0.00"},
                                                                              {10, "0.00"},
                                                                              {13, "#,##0.000"},
                                                                              {14, "#,##0"},
                                                                              {17, "#,##0"},
                                                                              {21, "#,##0"}}) {
            EXPECT_EQ(s.cell(row, column).format().numberFormat, format) << row;
        }
    }
}

TEST_F(DistrictPlanTest, OneDistrictUsesItsOwnPopulation) {
    // District 2: its hospital's population is unknown, so no rate.
    auto book = run(options(false, 2));
    auto& s = book->sheet(1);
    EXPECT_TRUE(s.cell(4, 1).text().startsWith("Васильевский район, стационар круглосуточный "));
    // Case 106 is the district's single case, so the totals repeat its one sheet of profile 30.
    EXPECT_EQ(cells(s, 7), "1||1|");
    // Without a population the rates and the population row stay empty; a 0 here would read as a
    // real rate.
    EXPECT_EQ(cells(s, 9), "|||");
    EXPECT_EQ(cells(s, 6), "|||");
    EXPECT_TRUE(s.cell(19, 1).text().isEmpty());

    // The town alone, as the grid allows.
    auto town = run(options(false, 3));
    EXPECT_EQ(town->sheet(1).cell(12, 1).text(), "г. Заречинск");
    // Case 107 was treated in institution 25, which is not the town's own, so its sheet falls in
    // the row for other hospitals.
    EXPECT_EQ(cells(town->sheet(1), 15), "1|1||");
}

TEST_F(DistrictPlanTest, SpellingsComeFromTheSettingsAsData) {
    // The key is the district's number. The first part of the value is the title and the parts
    // after it are the spellings looked for in the cases, which is why variants holds two entries
    // and not three.
    zr->setSetting("Districts", "1", "Березовский район;БЕРЕЗОВСКИЙ;X' OR '1'='1");
    zr->setSetting("Districts", "2", "Васильевский район;ВАСИЛЬЕВСКИЙ");
    // Naming district 1 under All limits a run over all districts to it; district 2 can still be
    // run alone.
    zr->setSetting("Districts", "All", "1");
    zr->setSetting("DistrictHospitals", "2", "25");
    const auto list = DistrictListFrom(zr->IniFile(), zr->RAYON()->table());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).variants, (QStringList{"БЕРЕЗОВСКИЙ", "X' OR '1'='1"}));
    EXPECT_TRUE(list.at(0).inAllDistricts);
    EXPECT_FALSE(list.at(1).inAllDistricts);
    EXPECT_EQ(list.at(1).hospital, 25);

    // The quote is a spelling like any other: it matches no case.
    auto book = run(options(true));
    auto& s = book->sheet(1);
    // Case 102 is still counted, although it is written in small letters with a trailing space and
    // the setting is in capitals: the comparison disregards both.
    EXPECT_EQ(cells(s, 14), "4|2|1|");
    EXPECT_EQ(cells(s, 15), "1|1||");
    EXPECT_TRUE(s.cell(19, 1).text().isEmpty());
    // District 2 now has the regional hospital as its own.
    auto second = run(options(false, 2));
    // Case 106 lay in institution 25. With that set as the district's hospital, its sheet moves
    // from the row for other hospitals to the district's own.
    EXPECT_EQ(cells(second->sheet(1), 14), "1||1|");
    EXPECT_EQ(cells(second->sheet(1), 15), "0|||");
}

// No hospital is set in the settings here, so the one found through the institutions' own fields
// must decide. Institution 25 takes the place of hospital 2, and case 106 moves to the district's
// own row.
TEST_F(DistrictPlanTest, TheBookOfInstitutionsNamesADistrictsHospital) {
    // Institution 25 entered as the central hospital of district 2.
    year.run("update LPU set RAYON = 2, LPU_GRPS = 1 where ID = 25;");
    auto book = run(options(false, 2));
    EXPECT_EQ(cells(book->sheet(1), 14), "1||1|");
    EXPECT_EQ(cells(book->sheet(1), 15), "0|||");
}

// The steps share one form and build on each other: no month chosen, then February to January,
// then January to January. The two refused attempts must leave no workbook behind, since exactly
// one is expected after the third.
TEST_F(DistrictPlanTest, TheFormChecksAndCloses) {
    TfAdrRegZ2 form(*zr);
    form.show();
    form.BitBtn2->click();
    EXPECT_EQ(dialogs.lastText(), "Выберите период формирования данных");
    form.DBLCBFrom->setCurrentIndex(1);
    form.DBLCBTo->setCurrentIndex(0);
    form.BitBtn2->click();
    EXPECT_EQ(dialogs.lastText(), "Проверьте порядок заданных месяцев");
    form.DBLCBFrom->setCurrentIndex(0);
    form.AllLPU->setChecked(true);
    form.BitBtn2->click();
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    EXPECT_EQ(book->sheet(1).cell(12, 1).text(), "Березовский район");
    // Keeps a picture of the form for viewing; the test does not depend on it.
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/fAdrRegZ2.png"));
    form.BitBtn1->click();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
