#pragma once

#include "platform/fb/ResultTable.h"
#include "workbooks/kit/GeneratorRun.h"

// Number and cost of abortions (analysis 128): compulsory-insurance cases
// without a МЭК sanction with an abortion diagnosis, per diagnosis group,
// for local or out-of-region patients or both, of the institutions chosen
// (all when none is).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeAbortSvod(GeneratorRun& run);

// The counts and costs of every diagnosis group of kAbortRows in one row:
// CNT<i>, COST<i> for group i (no row when nothing matched). The run's
// options choose the patients (at least one kind ticked) and months.
platform::fb::ResultTable ReadAbortGroups(GeneratorRun& run);

// The diagnosis prefixes and the sheet rows they fill.
struct AbortRow {
    const char* prefix;
    int row;
};
inline constexpr AbortRow kAbortRows[] = {
    {"O02", 9}, {"O04", 10}, {"O06", 11}, {"O05", 12}, {"O07", 14}};

inline constexpr const char* kNoPatientsChosen =
    "Не выбраны пациенты: отметьте \"Местные\", \"Иногор.\" или оба.";

} // namespace workbooks
