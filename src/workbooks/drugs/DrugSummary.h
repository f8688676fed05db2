#pragma once

#include "workbooks/form/GeneratorRun.h"

// The cases of accepted registers whose sheets carry drug records: counts
// per institution and kind of care, and every drug record (analysis 81).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeLekSvod(GeneratorRun& run);

// "Период: март - май 2025 (Мест.+Иног.); Типы стац: КС, Дн.ПриСтац."
QString DrugSummaryTitle(const AnalysisOptions& options, int workYear);

extern const char* const LekSvodSummary;
extern const char* const LekSvodDetail;

} // namespace workbooks
