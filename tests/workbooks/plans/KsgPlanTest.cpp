// The plan by clinical-statistical group on a fixture of April and May 2025
// (the shared fixture's registers lie in January to March and stay out).
#include "../WorkbookFixture.h"

#include "support/PrintLayoutChecks.h"
#include "support/RunScript.h"
#include "support/TempDir.h"
#include "workbooks/kit/CellRoutines.h"
#include "workbooks/kit/LpuSheets.h"
#include "workbooks/plans/KsgPlan.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Groups 101 and 102 (round-the-clock, valid), 103 (expired in March), 104
// (day care), 105 (valid, no case). Institutions 3, 27 and 40 (a name too
// long for a sheet, with characters sheet names cannot hold).
//
//   500 (3, April, round-the-clock, source 1)
//     5001 adult, local: sheets 501 (101, level 1, 10 days, 1000, surgery)
//          and 502 (101, level 3, 5 days, 500, therapy)
//     5002 child, local, reserve fund: 503 (101, level 1, 4 days, 400)
//     5003 adult, out-of-region: 504 (102, level 4, 3 days, 300)
//     5004 adult, local, МЭК sum: 505 (101, level 1, 7 days, 700)
//   501 (27, May): 5005 adult: 506 (101, level 5, 6 days, 600), 507 (101,
//       level 2, not shown), 508 (101, level 5, 1 day, no cost)
//   502 (40, April, rehabilitation): 5006 adult: 509 (102, level 3, 8, 800)
//   503 (3, April, day care at the polyclinic): 5007: 510 (104, level 1, 9, 900)
//   504 (3, April, not accepted): 5008: 511 (101, level 1, 50, 5000)
const char* const kKsgRows = R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (40, 'Областная клиническая больница: корпус [2] / хирургия', 'К', 4);
INSERT INTO LST_KOIKI (TIP, PROFIL, OMS) VALUES (1, 'Хирургические', 30);
INSERT INTO LST_KOIKI (TIP, PROFIL, OMS) VALUES (2, 'Терапевтические', 5);
INSERT INTO KSG2016 (ID, KSG_ID, NAME, TS, DBEG, DEND) VALUES (1, 101, 'Роды', 1, '01.01.2025', NULL);
INSERT INTO KSG2016 (ID, KSG_ID, NAME, TS, DBEG, DEND) VALUES (2, 102, 'Аппендэктомия', 1, '01.01.2025', '31.12.2025');
INSERT INTO KSG2016 (ID, KSG_ID, NAME, TS, DBEG, DEND) VALUES (3, 103, 'Истекшая', 1, '01.01.2024', '31.03.2025');
INSERT INTO KSG2016 (ID, KSG_ID, NAME, TS, DBEG, DEND) VALUES (4, 104, 'Дневная', 5, '01.01.2025', NULL);
INSERT INTO KSG2016 (ID, KSG_ID, NAME, TS, DBEG, DEND) VALUES (5, 105, 'Без случаев', 1, '01.01.2025', NULL);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (500, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (501, 27, 1, 1, '0', '01.05.2025', '31.05.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (502, 40, 1, 7, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (503, 3, 2, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (504, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 0);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5001, 500, 'А', 'А', 40, '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5002, 500, 'Б', 'Б', 10, '1137', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5003, 500, 'В', 'В', 50, '5000', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5004, 500, 'Г', 'Г', 60, '1137', NULL, 100);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5005, 501, 'Д', 'Д', 30, '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5006, 502, 'Е', 'Е', 70, '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5007, 503, 'Ж', 'Ж', 45, '1137', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, VOZRAST, POL_OBL, DOPFOND, SUM_MEK) VALUES (5008, 504, 'З', 'З', 45, '1137', NULL, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (501, 5001, 500, 1, 1, 30, 101, 1, 10, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (502, 5001, 500, 2, 1, 5, 101, 3, 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (503, 5002, 500, 1, 1, 5, 101, 1, 4, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (504, 5003, 500, 1, 1, 5, 102, 4, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (505, 5004, 500, 1, 1, 5, 101, 1, 7, 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (506, 5005, 501, 1, 1, 5, 101, 5, 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (507, 5005, 501, 2, 1, 5, 101, 2, 2, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (508, 5005, 501, 3, 1, 5, 101, 5, 1, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (509, 5006, 502, 1, 7, 5, 102, 3, 8, 800);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (510, 5007, 503, 1, 1, 5, 104, 1, 9, 900);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KSG_ID, UR_COST, KDOMS, OCNCOST) VALUES (511, 5008, 504, 1, 1, 5, 101, 1, 50, 5000);
)";

// Each test gets a new fixture with the rows of kKsgRows added to it. A test takes the options
// from run(), changes the few it is about, and reads the book that generate() returns.
class KsgPlanTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the database of fixture is there to take the
    // script.
    KsgPlanTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kKsgRows)); }

    // April to May, round-the-clock, every payment box of the preset ticked.
    GeneratorRun run() {
        // The last two numbers are the months, April and May, which hold all the registers of
        // kKsgRows.
        GeneratorRun r = fixture.run(53, 3, 4, 5);
        // Index 0 is round-the-clock care. The day care test clears it and sets index 1 for day
        // care at the polyclinic.
        r.options.cbTS[0] = true;
        // Index 0 admits cases outside the reserve fund and index 3 those paid from it, as the
        // option table below shows by clearing one at a time.
        r.options.cbOplat[0] = r.options.cbOplat[2] = r.options.cbOplat[3] = true;
        r.options.cbMest = r.options.cbInog = true;
        // With 0 a case that has a МЭК sum is left out, here 5004 with its 7 days; with 1 it is
        // counted.
        r.options.rgTip = 0;
        return r;
    }
    // The run is taken by value, so a test can use its own again after a book has been made from
    // it.
    std::unique_ptr<Workbook> generate(GeneratorRun r) { return fixture.generate(MakeKsgPlan, r); }

    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    // Refers to dialogs and therefore has to be declared after it: members are destroyed in
    // reverse order, so the responder outlives the scope that uses it.
    platform::ui::ScopedResponder scope{dialogs};
};

// On the summary every column from D on stands one further left.
constexpr int kSummaryDays = 13;
// First column of the bed-days. Ten columns follow one another from here: adults and children for
// levels 1, 3, 4 and 5, then the two totals. The ratio to the plan stands 10 further right, the
// sheets begin at +22 and the costs at +44, with the same ten columns each. On an institution
// sheet column C holds the departments, hence the difference of one.
constexpr int kLpuDays = 14;

// Sheets are counted from 1. The names come in book order, so a comparison with the result checks
// the order as well.
QStringList sheetNames(Workbook& book) {
    QStringList names;
    for (int i = 1; i <= book.sheetCount(); ++i) {
        names << book.sheet(i).name();
    }
    return names;
}

TEST_F(KsgPlanTest, SummaryAndInstitutionSheets) {
    auto book = generate(run());
    ASSERT_TRUE(book);
    // The summary comes first, then the institutions by number. The name of 40 is cut at 31
    // characters, the most a sheet name can have: 5 for the number in brackets with its space and
    // 26 of the name. The colon and the brackets of the full name lie behind the cut; their
    // removal is checked in ValidAndUnique.
    EXPECT_EQ(sheetNames(*book),
              QStringList({"Все ЛПУ", "(3) ЦРБ Третья", "(27) Госпиталь ветеранов",
                           "(40) Областная клиническая боль"}));
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.range("B2").text(), "ВИД ПОМОЩИ: Круглосуточный стационар");
    EXPECT_EQ(all.range("B3").text(), "ПЕРИОД: Апрель - Май 2025");
    EXPECT_EQ(all.range("C4").text(), "Все ЛПУ"); // D4 before column C went
    // Groups valid for the period, in number order: 103 expired, 104 is day care.
    EXPECT_EQ(sheetRow(all, 8, 1, 2), "101|Роды");
    EXPECT_EQ(sheetRow(all, 9, 1, 2), "102|Аппендэктомия");
    EXPECT_EQ(sheetRow(all, 10, 1, 2), "105|Без случаев");
    // The total row follows the last group directly: three groups in rows 8 to 10 put it in row
    // 11.
    EXPECT_EQ(all.range("A11").text(), "Итого:");

    // 101: level 1 adults 10 (МЭК case and unaccepted register out),
    // children 4; level 3 adults 5; level 5 adults 6 + 1 (level 2 not shown).
    EXPECT_EQ(sheetRow(all, 8, kSummaryDays, kSummaryDays + 9), "10|4|5|0|0|0|7|0|22|4");
    // Sheets: the level-5 sheet without cost is not counted.
    EXPECT_EQ(sheetRow(all, 8, kSummaryDays + 22, kSummaryDays + 31), "1|1|1|0|0|0|1|0|3|1");
    EXPECT_EQ(sheetRow(all, 8, kSummaryDays + 44, kSummaryDays + 53),
              "1000|400|500|0|0|0|600|0|2100|400");
    // 102: level 4 out-of-region 3 days and rehabilitation level 3 8 days.
    EXPECT_EQ(sheetRow(all, 9, kSummaryDays, kSummaryDays + 9), "0|0|8|0|3|0|0|0|11|0");
    // A group without a case shows zeros on the summary.
    EXPECT_EQ(sheetRow(all, 10, kSummaryDays, kSummaryDays + 9), "0|0|0|0|0|0|0|0|0|0");
    // The total row adds up the columns: level 3 has 5 + 8 = 13 days, and the adults 22 + 11 = 33.
    EXPECT_EQ(sheetRow(all, 11, kSummaryDays, kSummaryDays + 9), "10|4|13|0|3|0|7|0|33|4");
    // No plan in the template: the ratio stays empty.
    EXPECT_EQ(all.cell(8, kSummaryDays + 10).text(), "");

    Worksheet& third = book->sheet(2);
    EXPECT_EQ(third.range("D4").text(), "ЦРБ Третья");
    // Each department is named once, though two counted sheets, 502 and 503, belong to therapy.
    EXPECT_EQ(sheetRow(third, 8, 1, 3), "101|Роды|Терапевтические, Хирургические");
    // The same as the summary without the 7 days of level 5, which belong to institution 27.
    EXPECT_EQ(sheetRow(third, 8, kLpuDays, kLpuDays + 9), "10|4|5|0|0|0|0|0|15|4");
    // A group with no child case at the institution leaves the children's columns of the levels
    // empty and shows 0 only in the children's total. Group 101 above has a child at level 1 and
    // so has zeros at the other levels.
    EXPECT_EQ(sheetRow(third, 9, kLpuDays, kLpuDays + 9), "0||0||3||0||3|0");
    // A group without a case of the institution keeps only its number and name.
    EXPECT_EQ(sheetRow(third, 10, 1, kLpuDays + 9), "105|Без случаев" + QString("|").repeated(21));
    // Groups without a case keep their row, so the total stands in row 11 on this sheet too.
    EXPECT_EQ(sheetRow(third, 11, kLpuDays, kLpuDays + 1), "10|4");

    Worksheet& veterans = book->sheet(3);
    // The 7 days are 6 of sheet 506 and 1 of sheet 508. Sheet 507 of level 2 appears neither in a
    // level nor in the total.
    EXPECT_EQ(sheetRow(veterans, 8, kLpuDays, kLpuDays + 9), "0||0||0||7||7|0");
    EXPECT_EQ(sheetRow(veterans, 8, kLpuDays + 22, kLpuDays + 31), "0||0||0||1||1|0");
}

TEST_F(KsgPlanTest, OptionsFilterTheCases) {
    // One change to the options of run() and what the summary then shows. The setter is a plain
    // function pointer, which a lambda converts to only as long as it captures nothing.
    struct Case {
        const char* what;
        void (*set)(GeneratorRun&);
        const char* group101; // summary bed-days of 101, levels 1 to 5 and total
        const char* group102;
    };
    // Each row follows from the cases it lets through. The reserve fund alone leaves case 5002, a
    // child with 4 days. Out-of-region alone leaves 5003 with 3 days in group 102. With both
    // origin boxes clear 5003 is the one missing, so 102 falls from 11 days to 8. With МЭК cases
    // 5004 joins in, and level 1 of 101 rises from 10 to 17.
    const Case cases[] = {
        {"reserve fund alone", [](GeneratorRun& r) { r.options.cbOplat[0] = false; },
         "0|4|0|0|0|0|0|0|0|4", "0|0|0|0|0|0|0|0|0|0"},
        {"outside the reserve fund", [](GeneratorRun& r) { r.options.cbOplat[3] = false; },
         "10|0|5|0|0|0|7|0|22|0", "0|0|8|0|3|0|0|0|11|0"},
        {"out-of-region alone", [](GeneratorRun& r) { r.options.cbMest = false; },
         "0|0|0|0|0|0|0|0|0|0", "0|0|0|0|3|0|0|0|3|0"},
        {"neither origin: local alone",
         [](GeneratorRun& r) { r.options.cbMest = r.options.cbInog = false; },
         "10|4|5|0|0|0|7|0|22|4", "0|0|8|0|0|0|0|0|8|0"},
        {"cases not repeated, МЭК cases too", [](GeneratorRun& r) { r.options.rgTip = 1; },
         "17|4|5|0|0|0|7|0|29|4", "0|0|8|0|3|0|0|0|11|0"},
        {"chosen institution",
         [](GeneratorRun& r) {
             // The second entry is no institution number and must add nothing to the query. Taken
             // over as text it would let in every institution, and the 10, 4 and 5 days of
             // institution 3 would show up beside the 7 of institution 27.
             r.selectedLpus = {"27", "1) or (1=1"};
         },
         "0|0|0|0|0|0|7|0|7|0", "0|0|0|0|0|0|0|0|0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run for each case, so a box cleared by one does not stay cleared for the next.
        GeneratorRun r = run();
        c.set(r);
        auto book = generate(r);
        ASSERT_TRUE(book);
        Worksheet& all = book->sheet(1);
        // Rows 8 and 9 can be read in every case because the list of groups depends on period and
        // care type, not on the cases: a group that loses all its cases stays with zeros.
        EXPECT_EQ(sheetRow(all, 8, kSummaryDays, kSummaryDays + 9), c.group101);
        EXPECT_EQ(sheetRow(all, 9, kSummaryDays, kSummaryDays + 9), c.group102);
    }
    GeneratorRun chosen = run();
    chosen.selectedLpus = {"27"};
    auto book = generate(chosen);
    // Institutions that were not chosen get no sheet; the summary is there even for a single one.
    EXPECT_EQ(sheetNames(*book), QStringList({"Все ЛПУ", "(27) Госпиталь ветеранов"}));
}

TEST_F(KsgPlanTest, DayCareAndEmptyGroupList) {
    GeneratorRun day = run();
    day.options.cbTS[0] = false;
    day.options.cbTS[1] = true;
    auto book = generate(day);
    ASSERT_TRUE(book);
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.range("B2").text(), "ВИД ПОМОЩИ: Стац.при поликл.");
    EXPECT_EQ(sheetRow(all, 8, 1, 2), "104|Дневная");
    // Sheet 510 of register 503: one adult, level 1, 9 days.
    EXPECT_EQ(sheetRow(all, 8, kSummaryDays, kSummaryDays + 9), "9|0|0|0|0|0|0|0|9|0");

    // No care type: no group; the total row stands at row 8 with zeros, not
    // with a sum over itself.
    GeneratorRun none = run();
    // Index 0 is the only care type that run() ticks, so none is left.
    none.options.cbTS[0] = false;
    book = generate(none);
    ASSERT_TRUE(book);
    Worksheet& empty = book->sheet(1);
    EXPECT_EQ(empty.range("A8").text(), "Итого:");
    // The sum would normally span the rows from 8 down to the one above the total. With no group
    // there is no such row, so plain zeros are written.
    EXPECT_FALSE(empty.cell(8, kSummaryDays).hasFormula());
    EXPECT_EQ(sheetRow(empty, 8, kSummaryDays, kSummaryDays + 1), "0|0");
}

// The longest group names print whole on every sheet, on the slices across
// where other columns stand beside the repeated name column too.
TEST_F(KsgPlanTest, LongGroupNamePrintsWhole) {
    const QString name =
        QStringLiteral("Операции на органе слуха, придаточных пазухах носа и верхн");
    // Guards the length the test relies on, so that an edit of the text cannot quietly make it an
    // easier case.
    ASSERT_EQ(name.size(), 58);
    // The name is changed before the book is made, since the generator reads it from KSG2016.
    testsupport::runScript(
        fixture.db(),
        QStringLiteral("UPDATE KSG2016 SET NAME = '%1' WHERE KSG_ID = 101;").arg(name));
    auto book = generate(run());
    ASSERT_TRUE(book);
    // The cell must hold the full name first; if the generator had shortened it, the search for
    // cut texts below would prove nothing.
    ASSERT_EQ(book->sheet(1).range("B8").text(), name);
    testsupport::TempDir folder;
    // The check of the printed layout works on a file, so the book is saved and the path that
    // saveAs returns is passed on.
    const QString path = book->saveAs(folder.file(QStringLiteral("ksg.xlsx")));
    const QStringList cut = testsupport::cutCellTexts(path);
    // Searching for the first 40 characters picks out this name among the cut texts. Others do not
    // fail the test, but the message lists them all.
    EXPECT_TRUE(cut.filter(name.left(40)).isEmpty()) << cut.join(u'\n').toStdString();
}

TEST_F(KsgPlanTest, MissingTemplateIsTold) {
    GeneratorRun r = run();
    // A folder name made from the fixture's own path, under which no templates lie.
    r.excelPath = fixture.path() + "-no-templates";
    // Calls the generator directly, because a null result is what is expected here.
    EXPECT_FALSE(MakeKsgPlan(r));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front().title, "Не найден шаблон!");
    EXPECT_TRUE(dialogs.messages().front().text.startsWith("Не найден шаблон "));
    // The file name closes the message. What stands between the two checked ends depends on the
    // folder and is left open.
    EXPECT_TRUE(dialogs.messages().front().text.endsWith("tKSG16_pf.xlt"));
}

TEST(KsgSheetNames, ValidAndUnique) {
    auto book = Workbook::create(1);
    book->sheet(1).setName("(7) Больница");
    // The name is already taken by the only sheet of the book, so a number is added.
    EXPECT_EQ(UsableSheetName(*book, "(7) Больница"), "(7) Больница (2)");
    // The seven characters a sheet name cannot hold are dropped, not replaced by something else.
    EXPECT_EQ(UsableSheetName(*book, "a:b/c\\d?e*f[g]h"), "abcdefgh");
    const QString longName = "(12) " + QString("Ж").repeated(40);
    // The 5 characters of the prefix and 40 letters make 45, cut to 31. The name is still free at
    // this point.
    EXPECT_EQ(UsableSheetName(*book, longName), longName.left(31));
    book->addSheet(longName.left(31));
    // Now the cut name is taken. The suffix needs 4 characters, so the name gives up 4 more: 27 +
    // 4 = 31. Adding it after the cut at 31 would make the name too long.
    EXPECT_EQ(UsableSheetName(*book, longName), longName.left(27) + " (2)");
    // When nothing is left after the removal, a default name steps in, as a sheet name cannot be
    // empty.
    EXPECT_EQ(UsableSheetName(*book, "???"), "Лист");
}

TEST(KsgOptionTexts, PeriodCareAndFilters) {
    AnalysisOptions o;
    // Equal months give one month name and no dash, unlike the period of April to May above.
    o.fromMonth = o.toMonth = 3;
    o.fromText = o.toText = "Март";
    EXPECT_EQ(PlanPeriodText(o, 2025), "Март 2025");
    for (bool& box : o.cbTS) {
        box = true;
    }
    EXPECT_EQ(PlanCareTypeText(o), "Все типы стационаров");
    o.cbTS[0] = false;
    // With round-the-clock care off and all the others on, the day care types are summed up in one
    // phrase. As soon as one of them is missing too, those left are listed by name.
    EXPECT_EQ(PlanCareTypeText(o), "Дневные стационары");
    o.cbTS[2] = false;
    EXPECT_EQ(PlanCareTypeText(o), "Стац.при поликл., Стац.при стационаре");
    // A list without any usable number gives an empty filter text.
    EXPECT_EQ(LpuInFilter({"x"}), "");
    // Both boxes give 2, the second alone 1 and the first alone 0.
    EXPECT_EQ(ReserveFundMode(true, true), 2);
    EXPECT_EQ(ReserveFundMode(false, true), 1);
    EXPECT_EQ(ReserveFundMode(true, false), 0);
}

TEST(KsgOptionTexts, PeriodEndsOnTheCalendarsLastDay) {
    // GeneratorRun needs a database to refer to, but the end of the period is worked out from year
    // and month alone, so it is never opened.
    platform::fb::Database unopened;
    GeneratorRun run(unopened);
    run.options.fromMonth = 1;
    // 2100 is divisible by 4 but is no leap year; 2000 is one.
    const std::vector<std::tuple<int, int, QDate>> cases{{2100, 2, QDate(2100, 2, 28)},
                                                         {2000, 2, QDate(2000, 2, 29)},
                                                         {2025, 4, QDate(2025, 4, 30)}};
    for (const auto& [year, month, last] : cases) {
        run.workYear = year;
        run.options.toMonth = month;
        EXPECT_EQ(PlanPeriodEnd(run), last) << year << "-" << month;
    }
}

} // namespace
