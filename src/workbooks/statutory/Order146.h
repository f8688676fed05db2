#pragma once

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

// The statements of the form (one institution, all of them) and of the
// summary; the benchmarks run them too.
extern const char* const ORDER146;
extern const char* const ORDER146_ALL;
extern const char* const ORDER146_SVOD;

} // namespace workbooks
