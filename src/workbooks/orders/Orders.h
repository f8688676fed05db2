#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Municipal orders (analysis 26): per institution and month the planned
// bed-days and money against those billed, the plan of the months after the
// period and the plan comments; and the selection for order 230 (analysis
// 29): cases per institution, month and insurer.
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeMunOrder(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeOrder230(GeneratorRun& run);

// The letters of a month's per-cent columns: kind 1 the money share, any
// other kind the bed-day share; month 13 is the year block. Empty for any
// other month.
QString MunOrderMonthColumn(int month, int kind);

inline constexpr const char* mun_order =
    "select * from mun_order(:ts,:mon1,:mon2) m order by m.lpu, m.mon";
extern const char* const detail_blobs;
extern const char* const detail_blobs2;
extern const char* const dop_plan;
extern const char* const list_lpu;
extern const char* const q230;

} // namespace workbooks
