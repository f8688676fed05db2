#pragma once

// Oms: ОМС, the insurance-volume analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

namespace analysis {

// The monthly tables of an indicator by institution and bed profile, with
// the 3-, 6-, 9-month and year columns, the profiles' mean and the same for
// the ticked groups:
// ОМС3 average length of stay against its norm (grid SGOMS3, "t11.xlt"),
void CalcTS9(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out);
// ОМС4 bed turnover (SGOMS4, "t12.xlt"),
void CalcTS10(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out);
// ОМС5 bed occupancy against its plan (SGOMS5, "t13.xlt").
void CalcTS11(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out);

// The institutions' sheets by profile and register start, and the plan of
// their profiles.
extern const char* const OMSByMSQL;
extern const char* const OMSByMPlanSQL;

} // namespace analysis
