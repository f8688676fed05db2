#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Number and cost of abortions (analysis 128): compulsory-insurance cases
// without a МЭК sanction with an abortion diagnosis, per diagnosis group,
// for local or out-of-region patients or both, of the institutions chosen
// (all when none is).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeAbortSvod(GeneratorRun& run);

// One diagnosis group (:DS the prefix).
extern const char* const AbortSql;
// Every group at once (%columns and %groups filled by the generator).
extern const char* const AbortGroupsSql;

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
