// The patient origin of the registers in the analyses: "0" is local and
// every other code out-of-region, so a register of code 2, or of no code at
// all, counts with the out-of-region patients, and local plus out-of-region
// gives both.
#include "AnalysisFixture.h"

#include "analysis/econ/Econ2.h"
#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/exp/Exp1.h"
#include "analysis/exp/OverlappingStays.h"
#include "analysis/oms/Oms1.h"
#include "analysis/oms/OmsMonthly.h"
#include "analysis/oms/OmsStructure.h"
#include "platform/fb/Query.h"

#include <functional>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// The first row whose cell in `labelCol` is `label` (the last one with
// `last`), its cell in `valueCol` as a number; 0 when there is none.
double figure(const TextGrid& grid, int labelCol, const QString& label, int valueCol,
              bool last = false) {
    // Zero also results from a cell whose text is not a number, so the cases that use this helper
    // expect figures other than zero.
    double value = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.cell(labelCol, row) == label) {
            value = grid.cell(valueCol, row).toDouble();
            // With `last` the scan goes on and each later match overwrites the value, which picks
            // the bottom row among several with the same label.
            if (!last) {
                break;
            }
        }
    }
    return value;
}

// The progress lines are dropped and no workbook is attached, so the result is read from the grid
// alone. The grid has to outlive the returned output, because the tests look into it after the
// calculation.
PassOutput output(TextGrid& grid) {
    return PassOutput{grid, [](const QString&) {}, nullptr, {}, {}};
}

// Marking institution 1 keeps out register 200 of institution 2, which would add 8 + 2 + 1 = 11
// local days.
PassOptions institutionOne(Origin origin) {
    PassOptions options = AnalysisFixture::quarter();
    options.marked = {1};
    options.origin = origin;
    return options;
}

using Figure = std::function<double(AnalysisFixture&, Origin)>;

// One analysis with the figure expected for each origin. The function runs the complete
// calculation anew on each call and picks a single number from its grid.
struct OriginCase {
    const char* analysis;
    Figure figure;
    double local;
    double outOfRegion;
    double both;
};

// Adds a register of code 2 and one without a code, then runs eight analyses for three origins.
// The out-of-region days are 3 + 5 + 2 = 10, so losing either new register shows up as 5 or 8.
TEST(OriginTest, RegistersOfEveryOtherCodeAreOutOfRegion) {
    // One database serves all 24 calculations, so the expected figures hold only while the
    // analyses leave the registers unchanged.
    AnalysisFixture fixture;
    // Institution 1 in January: register 101 (code 1, therapy 3 days,
    // 300.50), register 103 (code 2, therapy 5 days, 500) and register 104
    // (no code, therapy 2 days, 200) of patients of other regions; locally
    // 10 + 4 + 7 days on registers 100 and 102. Cases 1010 and 1030 are one
    // person's overlapping stays; 1040 is another person's.
    for (const char* sql :
         {"insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) values (103, 1, 1, 1, '2', '01.01.2025', '31.01.2025', 1, 1)",
          "insert into STACION (ID_ILL, REPN) values (1030, 103)",
          "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, "
          "OCNCOST, DOPCOST) values (11, 1030, 103, 1, 1, 5, 1, 5, 5, 500, 0)",
          "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) values (104, 1, 1, 1, null, '01.01.2025', '31.01.2025', 1, 1)",
          "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, SERIA, NUMBER, POL_OBL, NOMIB, "
          "IN_STAC, OUT_STAC) values (1040, 104, 'Ковалёв', 'Пётр', '01.01.1980', 'В', '88', "
          "'1137', 'И1040', '20.01.2025', '22.01.2025')",
          "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KD, KDOMS, "
          "OCNCOST, DOPCOST) values (12, 1040, 104, 1, 1, 5, 1, 2, 2, 200, 0)",
          "update STACION set FAMILY = 'Сидоров', NAME = 'Олег', DR = '01.01.1960', SERIA = 'А', "
          "NUMBER = '77', POL_OBL = '1137', NOMIB = 'И' || ID_ILL where ID_ILL in (1010, 1030)",
          "update STACION set IN_STAC = '05.01.2025', OUT_STAC = '08.01.2025' where ID_ILL = 1010",
          "update STACION set IN_STAC = '07.01.2025', OUT_STAC = '12.01.2025' "
          "where ID_ILL = 1030",
          "update STACION set FAMILY = 'Петров' || ID_ILL, NAME = 'Иван', DR = '01.01.1970', "
          "SERIA = 'Б', NUMBER = ID_ILL, IN_STAC = '01.01.2025', OUT_STAC = '02.01.2025' "
          "where ID_ILL in (1000, 1020)"}) {
        // The statements run in the order listed: the updates at the end need the inserted case
        // 1030 to exist. Cases 1000 and 1020 get surnames with their own number appended, which
        // keeps them two different persons although their dates are equal. Cases 1010 and 1030
        // share a person and overlap on 7 and 8 January.
        platform::fb::Query(fixture.db(), QString::fromUtf8(sql)).exec();
    }

    const OriginCase cases[] = {
        {"ЭКОН2: bed-days",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(5, 2, 2, 1);
             PassOutput out = output(grid);
             CalcTS2(f.db(), f.lpus(), institutionOne(origin), out);
             // Local days are 10 + 4 + 7 = 21; the 6 days of the sheet with source 2 are not among
             // them.
             return figure(grid, 1, QStringLiteral("ВСЕГО"), 2);
         },
         21, 10, 31},
        {"ЭКОН7: amount of the register",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(5, 1, 2, 1);
             PassOutput out = output(grid);
             CalcTS13(f.db(), f.lpus(), institutionOne(origin), out);
             // Column 7 holds the amount for the whole period. Locally that is 2200 for January
             // plus 800 for March, and here the 600 of the sheet with source 2 is included. Out of
             // the region it is 300.50 + 500 + 200.
             return figure(grid, 0, QStringLiteral("Всего по реестру"), 7);
         },
         3000, 1000.50, 4000.50},
        {"ЭКОН8: bed-days",
         [](AnalysisFixture& f, Origin origin) {
             Econ8Options options;
             options.pass = institutionOne(origin);
             options.payments.oms = true;
             // Without the split by profile an institution has a single line, found by its name,
             // with its bed-days in column 3.
             options.byProfile = false;
             TextGrid grid(7, 2, 2, 1);
             PassOutput out = output(grid);
             CalcTS14(f.db(), f.lpus(), options, out);
             return figure(grid, 1, QStringLiteral("ЦРБ Первая"), 3);
         },
         21, 10, 31},
        {"ОМС1: bed-days to March",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(28, 4, 3, 3);
             PassOutput out = output(grid);
             CalcTS7(f.db(), f.lpus(), institutionOne(origin), out);
             // The bottom row labelled "ВСЕГО" is wanted here, hence the last argument.
             return figure(grid, 2, QStringLiteral("ВСЕГО"), 8, true);
         },
         21, 10, 31},
        {"ОМС2: bed-days of therapy",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(8, 2, 2, 1);
             PassOutput out = output(grid);
             CalcTS8(f.db(), institutionOne(origin), out);
             // Therapy alone gives 10 + 7 = 17 local days; the 4 days of profile 120 are left out.
             return figure(grid, 1, QStringLiteral("ЦРБ Первая"), 4);
         },
         17, 10, 27},
        // A mean: (3 + 5 + 2) / 3 out of the region, (10 + 3 + 5 + 2) / 4 for
        // both.
        {"ОМС3: January stay of therapy",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(18, 4, 1, 3);
             PassOutput out = output(grid);
             CalcTS9(f.db(), f.lpus(), institutionOne(origin), out);
             // January has one local therapy stay of 10 days; the 7 days of March do not enter.
             // The exact comparison with 3.33 works because the cell holds a rounded text.
             return figure(grid, 0, QStringLiteral("Терапевтические"), 2);
         },
         10, 3.33, 5},
        {"ЭКСП1: bed-days of the sheets",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(5, 1, 3, 0);
             PassOutput out = output(grid);
             CalcTS5(f.db(), f.lpus(), institutionOne(origin), out);
             // This figure is taken from a fixed place, column 4 of row 3, so a change of the
             // grid's header rows would move it.
             return grid.cell(4, 3).toDouble();
         },
         21, 10, 31},
        {"overlapping stays: persons",
         [](AnalysisFixture& f, Origin origin) {
             TextGrid grid(12, 2, 1, 1);
             PassOutput out = output(grid);
             CalcTS16(f.db(), institutionOne(origin), out);
             // The local result is 0 because cases 1000 and 1020 belong to different persons. Out
             // of the region, the one person is found only if registers 101 and 103 are both read:
             // dropping code 2 would lose case 1030 and with it the overlap.
             return grid.cell(0, 1).toDouble();
         },
         0, 1, 1},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(c.analysis);
        // EXPECT lets the remaining origins and analyses run after a mismatch, and the trace names
        // the analysis concerned. The third figure is stated separately because a mean is not the
        // sum of the other two.
        EXPECT_DOUBLE_EQ(c.figure(fixture, Origin::Local), c.local);
        EXPECT_DOUBLE_EQ(c.figure(fixture, Origin::OutOfRegion), c.outOfRegion);
        EXPECT_DOUBLE_EQ(c.figure(fixture, Origin::Both), c.both);
    }
}

} // namespace
