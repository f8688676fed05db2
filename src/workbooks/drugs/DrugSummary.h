#pragma once

#include "workbooks/form/GeneratorRun.h"

#include <vector>

namespace platform::fb {
class ResultTable;
}

// The cases of accepted registers whose sheets carry drug records: counts
// per institution and kind of care, and every drug record (analysis 81).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeLekSvod(GeneratorRun& run);

// "Период: март - май 2025 (Мест.+Иног.); Типы стац: КС, Дн.ПриСтац."
QString DrugSummaryTitle(const AnalysisOptions& options, int workYear);

// The rows of the detail statement in the order of the list (institution,
// kind, admission, case, sheet, first day of the drug), each distinct row
// once.
std::vector<int> DistinctDetailOrder(const platform::fb::ResultTable& rows);

extern const char* const LekSvodSummary;
extern const char* const LekSvodDetail;

} // namespace workbooks
