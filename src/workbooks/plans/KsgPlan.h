#pragma once

// Ksg: КСГ, the clinical-statistical (diagnosis-related) group.

#include "workbooks/kit/GeneratorRun.h"

// Plan execution by clinical-statistical group: paid bed-days, sheets and
// cost per group of the period, by cost level and by adults and children, on
// a summary sheet and one sheet per institution (analysis 53).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeKsgPlan(GeneratorRun& run);

// The statements, for benchmarks: groups valid for the period, institutions,
// facts per group, institution and age group, and bed profiles.
extern const char* const KsgPlanGroups;
extern const char* const KsgPlanLpus;
extern const char* const KsgPlanFacts;
extern const char* const KsgPlanProfiles;

} // namespace workbooks
