#pragma once

#include "workbooks/kit/GeneratorRun.h"

namespace workbooks {

// The cases of accepted registers whose sheets carry drug records: counts
// per institution and kind of care, and every drug record (analysis 81).
std::unique_ptr<platform::sheet::Workbook> MakeLekSvod(GeneratorRun& run);

// "Период: март - май 2025 (Мест.+Иног.); Типы стац: КС, Дн.ПриСтац."
QString DrugSummaryTitle(const AnalysisOptions& options, int workYear);

// The two statements the workbook reads: the names of the books it shows
// (book number, key, name), and the drug records of the period with the
// keys of those books.
extern const char* const LekSvodBooks;
extern const char* const LekSvodRecords;

} // namespace workbooks
