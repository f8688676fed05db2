#pragma once

// Exp: ЭКСП, the expertise analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// Work of the hospitals by their sheets (ЭКСП1): per institution and ticked
// group the 51 indicators of the sheets broken down by bed profile, into the
// grid SGExp and, with a workbook, from the template "t7.xlt".
void CalcTS5(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

} // namespace analysis
