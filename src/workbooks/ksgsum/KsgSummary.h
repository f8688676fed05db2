#pragma once

// Ksg: КСГ, the clinical-statistical (diagnosis-related) group.

#include "workbooks/kit/GeneratorRun.h"

// Ordinary sheets of accepted round-the-clock registers counted by the
// diagnosis-related group whose code list covers the main diagnosis, moved
// to the group's surgical twin when the case was operated (analysis 40).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeKsgSvod(GeneratorRun& run);

// True when the ICD-10 `code` is covered by the comma-separated code
// `list`: categories ("A00"), sub-codes ("A00.1"), and ranges ("A00-A09",
// "A00.1-A05", "A00-A05.3", "A00.1-A05.3", "A00.10-A00.15"). Items are
// taken as they stand (a blank after a comma belongs to the item) and
// compared case-sensitively; an item of another shape covers nothing.
bool MkbListMatch(const QString& code, const QString& list);

extern const char* const qSvodKSG;
extern const char* const qSvodKsgMtl;

} // namespace workbooks
