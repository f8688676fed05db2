#pragma once

// DopTariff: the additional (дополнительный) tariff.

#include "workbooks/kit/GeneratorRun.h"

// Cases and sums of the additional tariff of the accepted registers per
// institution, for the first local insurer apart from everyone else
// (analysis 55).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeDopTarifSvod(GeneratorRun& run);

// "СМП+ВМП" of the ticked payment sources.
QString DopTariffPaymentText(const AnalysisOptions& options);

extern const char* const DopTariffSql;

} // namespace workbooks
