#pragma once

// DopCostMes: the extra (доп.) cost for compliance with a МЭС, a standard of care.

#include "workbooks/kit/GeneratorRun.h"

#include <vector>

// The treated patients whose sheets earn the extra payment for compliance
// with a standard of care, institution by institution, with the cases and
// money by extra-financing group (analysis 51).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeDopCostMes(GeneratorRun& run);

// The institutions marked in the grid (ids that are no number are
// dropped), or, with none marked, every institution code of an accepted
// register, whether or not the institution book has it.
std::vector<int> MarkedOrAcceptedLpus(GeneratorRun& run);

extern const char* const SvodDCost_MES;

} // namespace workbooks
