#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// The structure of the billed amounts month by month (ЭКОН7): the main
// disease within, beyond and without the standard, the accompanying
// diseases, unfinished cases and intensive care, each with its share of the
// month's total, and the period total; per institution and per ticked
// group. Grid SGEcon7; template "t15.xlt".
void CalcTS13(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out);

// The row and column heads of a block whose first head row is `row`.
void OutHeaderEcon7(TextGrid& grid, int row, int months, int firstMonth);

extern const char* const SQLEcon7;

} // namespace analysis
