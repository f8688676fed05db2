#pragma once

#include "analysis/grid/CommonPass.h"

namespace analysis {

// How the institutions of each ticked group treat the concomitant diseases
// on their sheets (ЭКСП3): a block of 20 rows per group, a column per
// institution with sheets in the period. Grid SGEXP3; template "t14.xlt".
void CalcTS12(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out);

// The row heads of a block whose first indicator row is `row`.
void OutHeaderExp3(TextGrid& grid, int row);

} // namespace analysis
