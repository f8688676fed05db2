#pragma once

#include "platform/fb/ResultTable.h"
#include "workbooks/kit/GeneratorRun.h"

#include <QStringList>

// The reporting form of order 146 (one institution or all of them, a sheet
// per section and insurer) and its general summary per institution
// (analyses 37 and 38).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeOrder146Form(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeOrder146Svod(GeneratorRun& run);

// The short names of the region's three insurers: the names of their
// sheets in the reporting form's template.
const QStringList& InsurerSheetNames();

// The form's figures of the run's institution (all of them with
// cbAllLpu) for its month, a row per origin (ORIGIN 0 local, 1 from
// elsewhere) and insurer (POLIS); the benchmarks read them too.
platform::fb::ResultTable ReadOrder146Groups(GeneratorRun& run);

// The statement of the summary; the benchmarks run it too.
extern const char* const ORDER146_SVOD;

} // namespace workbooks
