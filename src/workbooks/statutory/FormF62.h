#pragma once

// F62: the statutory form Ф-62 by territory of the patients' policies.

#include "workbooks/kit/GeneratorRun.h"

// Form 62 of the working year: bed-days, cases and cost per territory of the
// patients' policies (sheet 1) and per settlement type of their addresses
// (sheet 2), for day care and round-the-clock care with its high-tech and
// rehabilitation parts (analysis 56).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeF62(GeneratorRun& run);

// Both care types by territory and by settlement type at once (%cond "1 = 1"
// for every case; %lpu: the institution filter).
extern const char* const F62Figures;
extern const char* const F62Territories;

} // namespace workbooks
