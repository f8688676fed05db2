#pragma once

#include "analysis/grid/CommonPass.h"
#include "core/data/LpuSql.h"

namespace analysis {

// The passes walk the institution book, so a register whose institution code
// the book lacks has no block to go into. Each such register that the run
// would otherwise read (accepted, first day in the period, the run's care
// kind, origin and payment sources) is named on a line of the output, so
// that the totals are not taken for the whole. Returns how many there were.
int NoteUnplacedRegisters(platform::fb::Database& db, const PassOptions& options, PassOutput& out);

// The line that names one of them; the workbooks name theirs the same way.
using core::UnplacedRegisterLine;

} // namespace analysis
