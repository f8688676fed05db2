#pragma once

// Exp: ЭКСП, the expertise analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// The sheet indicators per institution (ЭКСП2): one table per ticked group
// box with a column per institution of the group and a total column, the
// counts as shares of the treated patients, into the grid SGExpLPU and, with
// a workbook, from the template "t8.xlt".
void CalcTS6(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

} // namespace analysis
