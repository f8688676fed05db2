#pragma once

// Form14: the statutory form 14-МЕД of the work of medical organisations in ОМС.

#include "workbooks/kit/GeneratorRun.h"

#include <optional>

// The statutory form 14-МЕД (analysis 25): per institution the treated
// patients, bed-days and costs of round-the-clock care (sheet 1) and day
// care (sheet 2) with group subtotals, and from 2015 a second workbook with
// the totals per part. Databases before version 333 get the older layouts
// ("t41.xlt" up to version 210, "t41_new.xlt" after).
namespace workbooks {

// The generator: chooses the layout by the database version of the
// program run.
std::unique_ptr<platform::sheet::Workbook> MakeForm14(GeneratorRun& run);

// What one run of the form made: the first workbook (none when exactly one
// institution is chosen in 2015 or later, or the run stopped) and the
// second one (from 2015).
struct Form14Books {
    std::unique_ptr<platform::sheet::Workbook> first;
    std::unique_ptr<platform::sheet::Workbook> second;
};
Form14Books MakeForm14Books(GeneratorRun& run, const QString& dbVersion);

// The build number that ends a version text ("ZrUpd!_2014.01.01_0000333"
// gives 333, "…_1000" 1000); nothing when the text ends in no digit.
std::optional<int> VersionNumber(const QString& dbVersion);
inline constexpr int kForm14CurrentLayout = 333;
inline constexpr int kForm14GroupedLayout = 211;

// A column's letters ("A".."Z", "AA"...), followed by the row when the row
// is above 0 (32 and 7 give "AF7").
QString ColumnName(int row, int column);
// The trimmed text as a number; 0 when empty or no number.
double CellTextToFloat(const QString& text);
// The month's name after "с" ("с марта", "с мая").
QString MonthGenitive(int month);
// "Итого по ЦРБ" ... by the institution group code; "Неизвестная группа"
// for a code outside 0..6.
QString GroupCaption(int group);

inline constexpr const char* q14 = "select * from build_f14(:p_DB,:p_DE,:lpu_list)";
extern const char* const q14_eco;
extern const char* const q14_part;

} // namespace workbooks
