#pragma once

// Econ: ЭКОН, the economic analyses of the analysis window.

#include "analysis/grid/CommonPass.h"
#include "analysis/plan/PlanExecution.h"

namespace analysis {

struct Econ8Options {
    PassOptions pass;
    PlanPayments payments;
    // "разворачивать по профилям": a line per bed profile and a total.
    bool byProfile = true;
};

// The payment list of the boxes: "(1,6)"; empty when no box is ticked.
QString Econ8PaymentList(const PlanPayments& payments);

// Cost, paid bed-days, cost of a bed-day, cases and average stay per
// institution (optionally by profile) and per ticked group (ЭКОН 8, 9).
// Grid SGEcon8; template "t16.xlt".
void CalcTS14(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const Econ8Options& options, PassOutput& out);

extern const char* const SQLEcon8;

} // namespace analysis
