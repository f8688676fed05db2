#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace platform::sheet {
class Worksheet;
}

namespace analysis {

// Billed bed-days and amounts by care level (РУ, ГУ, КУ) and month with
// quarter columns (ЭКОН6), in three rows per block: everything, the main
// disease, the accompanying diseases. Grid SGLevel; template "t6.xlt".
// Returns how many institutions had registers in the period.
int CalcTS4(platform::fb::Database& db, const std::vector<Institution>& lpus,
            const PassOptions& options, PassOutput& out);

// The finished sheet: its column heads (rows 2 to 4, under the title)
// repeat on every page of the long list of blocks.
void FinishEcon6Sheet(platform::sheet::Worksheet& sheet);

extern const char* const SQLLevel;

} // namespace analysis
