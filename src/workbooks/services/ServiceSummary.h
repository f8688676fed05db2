#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Every patient's rows of one service on the sheets for a service of one
// institution: phacoemulsification (analysis 39) and chemotherapy (41).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeFacoSvod(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeHimSvod(GeneratorRun& run);

// The service rows of a code; each row joins the sheet it belongs to.
extern const char* const SvodUslug;
// The accepted registers of the institution and the period.
extern const char* const SvodRegisters;

// The condition on the register origin of the origin choice.
QString OriginCondition(int rgIng);

inline constexpr const char* kNoAcceptedRegisters =
    "За выбранный период не принято ни одного отчета";

} // namespace workbooks
