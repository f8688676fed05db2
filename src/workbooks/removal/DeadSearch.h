#pragma once

#include "workbooks/form/GeneratorRun.h"

// Persons removed from the insured-persons register because of death whose
// stay in hospital ended after the removal: every sheet of such a stay of
// the accepted local registers of the period (analysis 54).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeDeadSearch(GeneratorRun& run);

extern const char* const DeadSearchCases;

} // namespace workbooks
