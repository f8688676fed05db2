#pragma once

#include "workbooks/kit/GeneratorRun.h"

#include <vector>

// The plan of round-the-clock and day care beside the fact of the accepted
// registers for the region's fixed list of institutions (analysis 78).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakePlanSvod(GeneratorRun& run);

// The institutions of the summary, one row each in this order.
const std::vector<int>& PlanSummaryLpus();
// "за период ..." with the selection note, and "Виды оплат: ...".
QString PlanSummaryPeriodLabel(const AnalysisOptions& options, int workYear);
QString PlanSummaryPaymentLabel(const AnalysisOptions& options);
// Staged services counted once per run of rising stages of one service of
// one patient: `rows` hold patient, service and stage in order.
struct StagedService {
    QString patient;
    QString service;
    int stage = 0;
};
int CountStagedServices(const std::vector<StagedService>& rows);

extern const char* const PlanSummaryPlan;
extern const char* const PlanSummaryFact; // %filter: the sample filter

} // namespace workbooks
