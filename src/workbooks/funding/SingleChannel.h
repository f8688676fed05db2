#pragma once

#include "workbooks/kit/GeneratorRun.h"

#include <utility>

// Single-channel financing per institution: round-the-clock and day care on
// the general sheet, the three kinds of day care on the second (analysis 36).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeOnechSvod(GeneratorRun& run);

// The two admitted register origins of the origin choice ("мест.+иног.",
// "местные", "иногородние").
std::pair<QString, QString> OriginPair(int rgIng);

inline constexpr const char* kNoOnechData = "За выбранный период данные отсутствуют";

// The statements of the general and the day-care sheet; the benchmarks run
// them too.
extern const char* const SVOD_ONECH;
extern const char* const SVOD_ONECH2;

} // namespace workbooks
