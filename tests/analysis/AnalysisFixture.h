#pragma once

#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"
#include "platform/sheet/Worksheet.h"
#include "support/TemplateDatabase.h"

// Two institutions of year 2025 with hand-made registers:
//
//   1 "ЦРБ Первая", group 1, level Р, rural
//     100 January, local:  sheet 5/Терапевтические 10 days (paid 10)
//                          1000 + 200; sheet 120/Реабилитационные 4 days
//                          400 + empty; a budget sheet (source 2) of 6 days
//     101 January, out-of-region: sheet 5, 3 days, 300.50
//     102 March, local:    sheet 5, 7 days, 700 + 100
//   2 "Больница Вторая", group 2, level Г
//     200 February, local: sheet 5 (level Г) 8 days 1600; sheet 120
//                          (level К) 2 days 500; sheet 5 (level С) 1 day 100
//     201 February, high-tech care (source 6): not counted for source 1
//     202 February, not accepted: never counted
//
// Plans: bed-days 60 + 30 + 10 = 100 for institution 1 and 240 (one part
// empty) for 2; financial plan 1200 (thousands) for institution 1.
class AnalysisFixture {
public:
    AnalysisFixture();
    platform::fb::Database& db() { return year_.db(); }
    QString path() const { return year_.path(); }
    std::vector<analysis::Institution> lpus();
    // January to March 2025, local patients, source 1, round-the-clock care.
    static analysis::PassOptions quarter();

private:
    testsupport::YearDatabase year_;
};

// Cells from..to of a grid row, "|"-joined; to < 0 runs to the last column.
QString rowText(const analysis::TextGrid& grid, int row, int from = 0, int to = -1);
// Cells from..to of a sheet row (columns count from 1), "|"-joined.
QString sheetRow(platform::sheet::Worksheet& sheet, int row, int from, int to);
