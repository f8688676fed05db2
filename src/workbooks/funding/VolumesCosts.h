#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Paid bed-days, cases and money per institution, split into local and
// out-of-region patients and, for local patients, into the two regional
// insurers; six sheets that differ by the МЭК filter (analyses 24 and 50).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeVolCost(GeneratorRun& run);

// The payment sources and reserve-fund filters the five payment boxes
// select: 0 for a source stands for "not selected".
struct VolCostPayment {
    int oplat1 = 0;
    int oplat2 = 0;
    int oplat3 = 0;
    int dopFondOms = 0; // 0 unflagged, 1 flagged, 2 all
    int dopFondVmp = 0;
};
VolCostPayment VolCostPaymentOf(const AnalysisOptions& options);

// " (НСЗ+СМП)": the ticked sources in a fixed order; " )" when none is.
QString VolCostSuffix(const AnalysisOptions& options);

// The caption of the sheet's care line (A5) and whether the bed-days are
// patient-days (day care).
QString VolCostCareCaption(int analysis, int careItem, const AnalysisOptions& options);
bool VolCostPatientDays(int analysis, int careItem);

extern const char* const VolCost;

} // namespace workbooks
