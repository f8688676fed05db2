// The modernisation summaries on the rows of WorkbookFixture.h and these
// additions, their workbooks saved and read back; every expected figure is
// worked out from the rows in the comments.
#include "../WorkbookFixture.h"

#include "workbooks/funding/Modernisation.h"
#include "workbooks/kit/CellRoutines.h"

#include "core/data/LpuSql.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/RunScript.h"

#include <gtest/gtest.h>

using namespace workbooks;
using core::UnplacedRegisterLine;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// April 2025, institution 3 (round-the-clock register 500, day care 501),
// 31 (503) and 120 (502), all accepted and local:
//   5001 other insurer 1111, adult: sheets 501 (standard '100', group 2),
//        508 ('250', group 25), 509 ('000', group 0), 510 ('440', group 44)
//   5002 other insurer 2222, 10 years: 502 ('101', group 1)
//   5003 insurer 2989, 8 years: 503 ('190', group 19), territorial money only
//   5004 insurer 2779, adult, day care: 504
//   5005 (institution 120) and 5006 (31) insurer 2778: 505, 506
// Sheet 3 of the fixture (case 3002, insurer 2779, January) gets 5 of
// territorial money and no bed-days; case 3001 (sheet 1: 9 bed-days, 100 of
// federal money, insurer 2778) is 74 years old.
const char* const kModernRows = R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS, IN_TRAINIG) VALUES (31, 'Больница 31', 'Г', 4, 1);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS, IN_TRAINIG) VALUES (120, 'Больница 120', 'Г', 4, 0);
UPDATE LPU SET IN_TRAINIG = 1 WHERE ID = 3;
UPDATE STACION SET VOZRAST = 74 WHERE ID_ILL = 3001;
UPDATE MTL SET MOD_ZIZAD_COST = 5 WHERE ID = 3;
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (1, '100', 2, '01.01.2025', NULL);
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (2, '101', 1, '01.01.2025', '31.12.2025');
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (3, '190', 19, '01.01.2025', NULL);
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (4, '250', 25, '01.01.2025', NULL);
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (5, '000', 0, '01.01.2025', NULL);
INSERT INTO FMES (ID, KOD, MGROUP, DATEFROM, DATETO) VALUES (6, '440', 44, '01.01.2025', NULL);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (500, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (501, 3, 2, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (502, 120, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (503, 31, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5001, 500, 'Абрамов', 'Олег', '1111', 40);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5002, 500, 'Борисов', 'Петр', '2222', 10);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5003, 500, 'Волков', 'Иван', '2989', 8);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5004, 501, 'Глебов', 'Ян', '2779', 30);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5005, 502, 'Денисов', 'Лев', '2778', 50);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5006, 503, 'Егоров', 'Марк', '2778', 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (501, 5001, 500, 1, 1, 5, 5, 5, 5, '100', 1000, 900, 10.25, 0, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (502, 5002, 500, 1, 1, 5, 3, 3, 3, '101', 500, 400, 20.5, 4, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (503, 5003, 500, 1, 1, 30, 7, 7, 0, '190', 700, 0, 0, 6, 2);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (504, 5004, 501, 1, 1, 5, 2, 2, 2, NULL, 300, 0, 30, 0, 3);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (505, 5005, 502, 1, 1, 5, 1, 1, 1, '100', 100, 0, 99, 0, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (506, 5006, 503, 1, 1, 5, 1, 1, 1, '100', 100, 0, 88, 0, 4);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (508, 5001, 500, 2, 1, 30, 4, 4, 4, '250', 400, 100, 1, 2, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (509, 5001, 500, 3, 1, 30, 6, 6, 0, '000', 600, 0, 3, 0, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PROFILE, KD, KDOMS, MOD_KD, KOD_MES, OCNCOST, COST_TRP, MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (510, 5001, 500, 4, 1, 30, 2, 2, 2, '440', 200, 0, 7, 0, 0);
)";

class ModernisationTest : public GeneratorTest {
protected:
    ModernisationTest() : GeneratorTest({kModernRows}) {}
};

TEST(ModernisationMaps, RowsAndColumnsOfTheFixedLayouts) {
    struct Case {
        int lpu, svod, groups, svod2;
    };
    for (const Case& c : {Case{1, 7, 7, 6}, Case{26, 157, 57, 56}, Case{27, 163, 0, 58},
                          Case{30, 181, 0, 64}, Case{31, 0, 0, 108}, Case{48, 0, 0, 110},
                          Case{78, 289, 79, 106}, Case{85, 0, 0, 112}, Case{120, 0, 0, 0}}) {
        EXPECT_EQ(ModernSvodRow(c.lpu), c.svod) << c.lpu;
        EXPECT_EQ(ModernGroupsRow(c.lpu), c.groups) << c.lpu;
        EXPECT_EQ(ModernSvod2Row(c.lpu), c.svod2) << c.lpu;
    }
    // The insurers in the general summary: 2779 first, then 2778, 2989 and
    // any other code, per kind of care.
    EXPECT_EQ(ModernSvodColumn(1, "2779"), 4);
    EXPECT_EQ(ModernSvodColumn(1, "2778"), 7);
    EXPECT_EQ(ModernSvodColumn(2, "2989"), 25);
    EXPECT_EQ(ModernSvodColumn(4, ""), 58);
    EXPECT_EQ(ModernSvodColumn(5, "2778"), 0);
    EXPECT_EQ(ModernGroupColumn(2), 3);
    EXPECT_EQ(ModernGroupColumn(19), 71);
    EXPECT_EQ(ModernGroupColumn(33), 127);
    EXPECT_EQ(ModernGroupColumn(35), 131);
    EXPECT_EQ(ModernGroupColumn(44), 0);
    EXPECT_EQ(ModernGroupPairs().size(), 29u);
}

TEST_F(ModernisationTest, SvodAddsOtherInsurersAndChildrenBelow) {
    auto book = generate(MakeModernSvod, fixture.run(30, 3, 1, 4));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(), QStringLiteral("За период: Январь - Апрель 2025. "));
    // Only the blocks of the year's institutions stay, in the template's
    // order of ids: 3, 9, 10, 25 and 27 (31 and 120 have none), six rows
    // each from row 7. Institution 3's block is the first.
    QStringList blocks;
    for (int r = 7; r <= s.lastRow(); r += 6) {
        blocks << s.cell(r, 1).text() + u' ' + s.cell(r, 2).text();
    }
    EXPECT_EQ(blocks, (QStringList{"3 ЦРБ Третья", "9 Больница Девятая", "10 Больница Десятая",
                                   "25 Областная больница", "27 Госпиталь ветеранов"}));
    EXPECT_EQ(s.lastRow(), 7 + 5 * 6 - 1);
    // 2779 (columns 4-6): sheet 3, no bed-days, territorial 5 only: row 7
    // keeps the count, row 8 the count and the 5.
    EXPECT_EQ(sheetRow(s, 7, 4, 6), QStringLiteral("1||"));
    EXPECT_EQ(sheetRow(s, 8, 4, 6), QStringLiteral("1||5"));
    // 2778 (7-9): sheet 1; no territorial money, so row 8 stays empty.
    EXPECT_EQ(sheetRow(s, 7, 7, 9), QStringLiteral("1|9|100"));
    EXPECT_EQ(sheetRow(s, 8, 7, 9), QStringLiteral("||"));
    // 2989 (10-12): sheet 503, federal 0 emptied.
    EXPECT_EQ(sheetRow(s, 7, 10, 12), QStringLiteral("1|7|"));
    EXPECT_EQ(sheetRow(s, 8, 10, 12), QStringLiteral("1|7|6"));
    // Others (13-15): 1111 (501, 508, 509, 510: 4 sheets, 17 bed-days,
    // 21.25 federal, 2 territorial) and 2222 (502: 3, 20.5, 4) add up.
    EXPECT_EQ(sheetRow(s, 7, 13, 15), QStringLiteral("5|20|41.75"));
    EXPECT_EQ(sheetRow(s, 8, 13, 15), QStringLiteral("5|20|6"));
    // Children (502 and 503) two rows further down in the same columns.
    EXPECT_EQ(sheetRow(s, 9, 10, 15), QStringLiteral("1|7||1|3|20.5"));
    EXPECT_EQ(sheetRow(s, 10, 10, 15), QStringLiteral("1|7|6|1|3|4"));
    EXPECT_EQ(sheetRow(s, 9, 4, 9), QStringLiteral("|||||"));
    // Day care at the polyclinic, 2779 (columns 19-21): sheet 504.
    EXPECT_EQ(sheetRow(s, 7, 19, 21), QStringLiteral("1|2|30"));
    // The template's totals: care 1 sheets 1 + 1 + 1 + 5, money 141.75;
    // all money of the institution's adults and children's rows.
    EXPECT_EQ(sheetRow(s, 7, 16, 18), QStringLiteral("8|36|141.75"));
    EXPECT_DOUBLE_EQ(CellValue(s, 11, 18), 141.75 + 17);
    // Institutions 31 (no row) and 120 (beyond 78) leave no trace.
    for (int r = 7; r <= 303; ++r) {
        for (int c = 4; c <= 78; ++c) {
            const double v = CellValue(s, r, c);
            ASSERT_TRUE(v != 88 && v != 99) << r << ":" << c;
        }
    }
}

TEST_F(ModernisationTest, GroupsPairsAndSingleGroups) {
    auto book = generate(MakeModernGroups, fixture.run(31, 3, 1, 4));
    Worksheet& s = book->sheet(1);
    // Only the pairs of rows of the year's institutions stay, in the
    // template's order of ids: 3, 9, 10 and 25 (27, 31 and 120 have none).
    QStringList blocks;
    for (int r = 7; r <= s.lastRow(); r += 2) {
        blocks << s.cell(r, 1).text() + u' ' + s.cell(r, 2).text();
    }
    EXPECT_EQ(blocks, (QStringList{"3 ЦРБ Третья", "9 Больница Девятая", "10 Больница Десятая",
                                   "25 Областная больница"}));
    // Institution 3's pair of rows comes first. Pair (2, 1): 501 and 502
    // together, then group 1 (502) alone.
    EXPECT_EQ(sheetRow(s, 7, 3, 6), QStringLiteral("2|8|30.75|4"));
    EXPECT_EQ(sheetRow(s, 8, 3, 6), QStringLiteral("1|3|20.5|4"));
    // Pair (19, 19): 503 in both rows; its federal 0 emptied.
    EXPECT_EQ(sheetRow(s, 7, 71, 74), QStringLiteral("1|7||6"));
    EXPECT_EQ(sheetRow(s, 8, 71, 74), QStringLiteral("1|7||6"));
    // Group 25 fills the first row only (508).
    EXPECT_EQ(sheetRow(s, 7, 95, 98), QStringLiteral("1|4|1|2"));
    EXPECT_EQ(sheetRow(s, 8, 95, 98), QStringLiteral("|||"));
    // Group 20 has no sheet: the standard of group 0 (509) is not taken in.
    EXPECT_EQ(sheetRow(s, 7, 75, 78), QStringLiteral("|||"));
    // The first class's total adds groups 1 to 6, 36 and 37.
    EXPECT_EQ(sheetRow(s, 7, 19, 22), QStringLiteral("2|8|30.75|4"));
    // The whole row: groups 2 and 1, 19 and 25; neither group 0 (509) nor
    // group 44 (510), which has no columns, is in it.
    EXPECT_EQ(sheetRow(s, 7, 135, 138), QStringLiteral("4|19|31.75|12"));
}

TEST_F(ModernisationTest, VolumesByMonthAndKindOfCare) {
    auto book = generate(MakeModernVolumes, fixture.run(32, 3, 1, 4));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(4, 1).text(), QStringLiteral("ЦРБ Третья"));
    // January (columns 3, 4): sheets 1 and 3; federal 100, territorial 5;
    // no child.
    EXPECT_EQ(sheetRow(s, 9, 3, 4), QStringLiteral("9|100"));
    EXPECT_EQ(sheetRow(s, 10, 3, 4), QStringLiteral("|"));
    EXPECT_EQ(sheetRow(s, 11, 3, 4), QStringLiteral("9|5"));
    // April (columns 9, 10): 501..503, 508..510: 27 bed-days, 41.75 federal,
    // 12 territorial; children 502, 503: 10 bed-days, 20.5 and 10.
    EXPECT_EQ(sheetRow(s, 9, 9, 10), QStringLiteral("27|41.75"));
    EXPECT_EQ(sheetRow(s, 10, 9, 10), QStringLiteral("10|20.5"));
    EXPECT_EQ(sheetRow(s, 11, 9, 10), QStringLiteral("27|12"));
    EXPECT_EQ(sheetRow(s, 12, 9, 10), QStringLiteral("10|10"));
    // Day care at the polyclinic: rows 15, 16.
    EXPECT_EQ(sheetRow(s, 15, 9, 10), QStringLiteral("2|30"));
    EXPECT_EQ(sheetRow(s, 16, 9, 10), QStringLiteral("|"));
    EXPECT_EQ(sheetRow(s, 9, 27, 28), QStringLiteral("36|141.75"));
}

TEST_F(ModernisationTest, ProfilesWithTheirTotal) {
    GeneratorRun run = fixture.run(33, 3, 4, 4);
    auto book = generate(MakeModernProfiles, run);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(sheetRow(s, 4, 2, 2), QStringLiteral("ЦРБ Третья"));
    EXPECT_EQ(s.cell(5, 2).text(), QStringLiteral("Круглосуточный"));
    // Profile 5: 501 (adult) and 502 (child); 30: 503 (child), 508..510.
    EXPECT_EQ(sheetRow(s, 11, 1, 15),
              QStringLiteral("Терапевтические|2|8|8|1500|1300|30.75|10.25|20.5|4||4|1|1|"));
    EXPECT_EQ(sheetRow(s, 12, 1, 15),
              QStringLiteral("Хирургические|4|19|6|1900|100|11|11||8|2|6|2||2"));
    EXPECT_EQ(sheetRow(s, 13, 1, 15),
              QStringLiteral("ИТОГО|6|27|14|3400|1400|41.75|21.25|20.5|12|2|10|3|1|2"));
    EXPECT_EQ(s.cell(13, 2).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    EXPECT_TRUE(s.cell(13, 1).format().font.bold);

    // No profile: the total row stands at row 11 with zeros, not a sum over
    // itself.
    auto empty = generate(MakeModernProfiles, fixture.run(33, 3, 11, 12));
    EXPECT_EQ(sheetRow(empty->sheet(1), 11, 1, 3), QStringLiteral("ИТОГО|0|0"));
    EXPECT_FALSE(empty->sheet(1).cell(11, 2).hasFormula());
}

TEST_F(ModernisationTest, RetrainingPerInsurerAndTotals) {
    auto book = generate(MakeModernRetraining, fixture.run(34, 3, 4, 4));
    Worksheet& s = book->sheet(1);
    // Institution 3: 1111 (501) writes nothing; 2779 (504) columns 6, 7;
    // 2989 (503) 10, 11 and, a child, 12, 13.
    EXPECT_EQ(sheetRow(s, 7, 1, 17), QStringLiteral("ЦРБ Третья|||||2|3|||7|2|7|2|9|5|7|2"));
    // Institution 31: 2778 (506) in columns 2, 3.
    EXPECT_EQ(sheetRow(s, 8, 1, 17), QStringLiteral("Больница 31|1|4|||||||||||1|4|0|0"));
    EXPECT_EQ(sheetRow(s, 9, 1, 17), QStringLiteral("ИТОГО|1|4|0|0|2|3|0|0|7|2|7|2|10|9|7|2"));
    EXPECT_EQ(s.cell(9, 17).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
}

TEST_F(ModernisationTest, Svod2SheetsByKindOfCare) {
    auto book = generate(MakeModernSvod2, fixture.run(35, 3, 1, 4));
    Worksheet& smp = book->sheet(QStringLiteral("СМП"));
    EXPECT_EQ(smp.cell(2, 1).text(),
              QStringLiteral("Предъявлено счетов по дополнительному тарифу в рамках реализации "
                             "программы модернизации здравоохранения Тальмирской области за "
                             "Январь - Апрель, стационарная медицинская помощь"));
    // The pairs of rows of the year's institutions alone, in the template's
    // order: 3, 9, 10, 25, 27, then 31 (120 has none).
    QStringList pairs;
    for (int r = 6; r <= smp.lastRow(); r += 2) {
        pairs << smp.cell(r, 1).text();
    }
    EXPECT_EQ(pairs, (QStringList{"ЦРБ Третья", "Больница Девятая", "Больница Десятая",
                                  "Областная больница", "Госпиталь ветеранов", "Больница 31"}));
    // Institution 3 (row 6): 2778 adult sheet 1; 2989 child sheet 503.
    EXPECT_EQ(sheetRow(smp, 6, 2, 4), QStringLiteral("9|100|"));
    EXPECT_EQ(sheetRow(smp, 7, 10, 12), QStringLiteral("7||6"));
    EXPECT_EQ(sheetRow(smp, 16, 1, 3), QStringLiteral("Больница 31|1|88"));
    // Day care at the polyclinic from column 12: 2779 in 14, 15.
    Worksheet& szp = book->sheet(QStringLiteral("СЗП"));
    EXPECT_EQ(sheetRow(szp, 6, 14, 15), QStringLiteral("2|30"));
    EXPECT_EQ(szp.lastRow(), smp.lastRow());
    EXPECT_TRUE(szp.cell(2, 1).text().endsWith(
        QStringLiteral("Январь - Апрель, помощь в условиях дневных стационаров всех типов")));
}

// Registers 598 (day care) and 599 (round the clock) of April are of codes
// the book lacks: 99, which has no block, and 5, whose block the template
// has but the year does not. The sheets with a block per institution leave
// them out and say so; the disease groups read round-the-clock care alone.
TEST_F(ModernisationTest, FixedRowSheetsNameTheRegistersOfCodesTheBookLacks) {
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (598, 99, 2, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (599, 5, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5980, 598, 'Жуков', 'Ян', '2778', 40);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, VOZRAST) VALUES (5990, 599, 'Зуев', 'Ян', '2778', 40);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, KOD_MES, MOD_FFOMS_COST) VALUES (598, 5980, 598, 1, 1, 2, '100', 20);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, KOD_MES, MOD_FFOMS_COST) VALUES (599, 5990, 599, 1, 1, 3, '100', 50);
)"));
    const QString heading = QStringLiteral("Не учтены реестры:\n");
    const QString both =
        heading + UnplacedRegisterLine(598, 99) + u'\n' + UnplacedRegisterLine(599, 5);
    const struct {
        Generator make;
        int number;
        QString told;
    } cases[] = {{MakeModernSvod, 30, both},
                 {MakeModernGroups, 31, heading + UnplacedRegisterLine(599, 5)},
                 {MakeModernSvod2, 35, both}};
    for (const auto& c : cases) {
        GeneratorRun run = fixture.run(c.number, 3, 1, 4);
        ASSERT_TRUE(c.make(run)) << c.number;
        EXPECT_EQ(run.talk.lastText(), c.told) << c.number;
    }
}

} // namespace
