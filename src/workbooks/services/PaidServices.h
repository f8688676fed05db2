#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Separately paid services (operations with a tariff of their own) of the
// accepted registers of a period: one block per institution, and on request
// a sheet per institution with the patients behind them (analysis 57).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeUslPlan(GeneratorRun& run);

// " (НСЗ(ОМС)+СМП)" of the ticked payment boxes.
QString PaidPaymentLabel(const AnalysisOptions& options);

extern const char* const PaidServiceTotals;
extern const char* const PaidServicePatients;

} // namespace workbooks
