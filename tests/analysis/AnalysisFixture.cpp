/*
 * Fills a year database with a small set of registers whose sums can be checked by hand, and
 * supplies the options and text helpers the analysis tests share. The constructor runs one insert
 * script, after which tests may change the data through db(). The two helpers turn a row of a grid
 * or of a sheet into one string, so that a whole row is compared in one expectation.
 */
#include "AnalysisFixture.h"

#include <QStringList>

AnalysisFixture::AnalysisFixture() {
    // Case numbers are the register number times ten, so case 1000 lies on register 100. Register
    // 201 differs from 200 just in its payment source 6, and 202 just in SEE2 = 0; their large
    // amounts, 90000 and 4000, make a wrongly counted register obvious in a total. Tests that add
    // sheets need MTL identifiers above 10. The NULL amounts are deliberate input: sums must treat
    // a missing DOPCOST as nothing and still count OCNCOST.
    year_.run(QStringLiteral(R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS, OLD_GRPS, LPU_SELO) VALUES (1, 'ЦРБ Первая', 'Р', 1, 1, 1);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS, OLD_GRPS, LPU_SELO) VALUES (2, 'Больница Вторая', 'Г', 2, 2, 0);
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (5, 'Терапевтические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (120, 'Реабилитационные');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (100, 1, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (101, 1, 1, 1, '1', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (102, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (200, 2, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (201, 2, 1, 6, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (202, 2, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 0);
INSERT INTO STACION (ID_ILL, REPN) VALUES (1000, 100);
INSERT INTO STACION (ID_ILL, REPN) VALUES (1010, 101);
INSERT INTO STACION (ID_ILL, REPN) VALUES (1020, 102);
INSERT INTO STACION (ID_ILL, REPN) VALUES (2000, 200);
INSERT INTO STACION (ID_ILL, REPN) VALUES (2010, 201);
INSERT INTO STACION (ID_ILL, REPN) VALUES (2020, 202);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (1, 1000, 100, 1, 1, 5, 1, 10, 10, 1000, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (2, 1000, 100, 2, 1, 120, 1, 4, 4, 400, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (3, 1000, 100, 3, 2, 5, 1, 6, 5, 600, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (4, 1010, 101, 1, 1, 5, 1, 3, 3, 300.50, 0);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (5, 1020, 102, 1, 1, 5, 1, 7, 7, 700, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (6, 2000, 200, 1, 1, 5, 3, 8, 8, 1600, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (7, 2000, 200, 2, 1, 120, 4, 2, 2, 500, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (8, 2000, 200, 3, 1, 5, 2, 1, 1, 100, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (9, 2010, 201, 1, 6, 5, 3, 50, 50, 90000, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, OCNCOST, DOPCOST) VALUES (10, 2020, 202, 1, 1, 5, 3, 40, 40, 4000, NULL);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, GY, KY) VALUES (1, 1, 1, 1, 5, 60, 30, 10);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, GY, KY) VALUES (2, 2, 1, 1, 5, 0, 240, NULL);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, GY, KY) VALUES (3, 2, 6, 1, 5, 0, 999, 0);
INSERT INTO PISTAC (ID, LPU, TS, STFIN1, STFIN2) VALUES (1, 1, 1, 1200, NULL);
)"));
}

std::vector<analysis::Institution> AnalysisFixture::lpus() {
    return analysis::LoadInstitutions(db());
}

// Returns a new value on each call, so a test can adjust its copy freely. The marked institutions
// stay at their default; tests that want particular ones set them.
analysis::PassOptions AnalysisFixture::quarter() {
    analysis::PassOptions options;
    options.workYear = 2025;
    options.careType = 1;
    options.payments = {1};
    options.mtlPaySplit = 1;
    options.fromMonth = 1;
    options.toMonth = 3;
    options.origin = analysis::Origin::Local;
    return options;
}

// Empty cells keep their separators, so "a||b" shows an empty middle column. The range includes
// both ends, and a start beyond the last column gives an empty string.
QString rowText(const analysis::TextGrid& grid, int row, int from, int to) {
    QStringList cells;
    const int last = to < 0 ? grid.colCount() - 1 : to;
    for (int c = from; c <= last; ++c) {
        // A grid cell is addressed by column first, then row, the reverse of a sheet cell in
        // sheetRow.
        cells << grid.cell(c, row);
    }
    return cells.join(u'|');
}

// Unlike rowText, this has no shorthand for the last column: a `to` below `from` gives an empty
// string.
QString sheetRow(platform::sheet::Worksheet& sheet, int row, int from, int to) {
    QStringList cells;
    for (int c = from; c <= to; ++c) {
        cells << sheet.cell(row, c).text();
    }
    return cells.join(u'|');
}
