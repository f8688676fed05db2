#pragma once

// Vmp: ВМП, high-tech medical care (высокотехнологичная медицинская помощь).

#include "workbooks/kit/GeneratorRun.h"

// Round-the-clock high-tech care of the accepted registers per group of
// high-tech methods: cases, bed-days and cost on a summary sheet and one
// sheet per institution (analysis 80).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeVmpSvod(GeneratorRun& run);

extern const char* const VmpLpus;
extern const char* const VmpGroups; // %lpu_col: ", r.lpu" for the per-institution figures

} // namespace workbooks
