#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// Billed bed-days and amounts by care level (РУ, ГУ, КУ) and month with
// quarter columns (ЭКОН6), in three rows per block: everything, the main
// disease, the accompanying diseases. Grid SGLevel; template "t6.xlt".
void CalcTS4(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);

extern const char* const SQLLevel;

} // namespace analysis
