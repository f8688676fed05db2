#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// Average length of stay by bed profile (ЭКОН2): per institution and per
// ticked group the bed-days, the number of sheets and their quotient, into
// the grid SGKD and, with a workbook, from the template "t2.xlt".
void CalcTS2(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

// The sheets of the registers of one institution by profile.
extern const char* const SQLKD;

} // namespace analysis
