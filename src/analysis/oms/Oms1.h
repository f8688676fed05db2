#pragma once

// Oms: ОМС, the insurance-volume analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// Execution of the bed-day plan by profile and care level (ОМС1): per
// institution and ticked group, each profile's annual plan of the levels Р,
// Г, К and the bed-days performed from January to each month with their
// share of the plan, into the grid SGOMS1 and, with a workbook, from the
// template "t9.xlt".
void CalcTS7(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

// Performed bed-days of an institution by month, profile and level.
extern const char* const GetKDByMSQL;
// The institution's annual plan by profile and level.
extern const char* const GetPISql;

} // namespace analysis
