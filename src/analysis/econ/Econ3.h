#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// Month by month with quarter columns, per institution and per ticked group
// (ЭКОН 3, 4, 5 by options.typeCalc): 0 the cost of one bed-day, 1 the
// execution of the financial plan in thousands of roubles, 2 the execution
// of the bed-day plan. Grid SGOneKD; templates "t3.xlt", "t4.xlt", "t5.xlt".
void CalcTS3(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

extern const char* const SQLOneKD;
extern const char* const SQLPIStac;
extern const char* const SQLPlanKD;

} // namespace analysis
