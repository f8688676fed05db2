#pragma once

// Mpp: the statutory form Ф-МПП of medical care by bed profile.

#include "workbooks/kit/GeneratorRun.h"

#include <vector>

// The statutory form of medical care by bed profile for the marked
// institutions: cases, paid bed-days and money, for everyone and for
// children, round-the-clock and day care apart (analysis 52); the yearly
// form with the planned hospitalisations and money beside them (58).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeFmpp(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeFmpp2017(GeneratorRun& run);

// The payment sources and reserve-fund filters of the two forms.
struct FmppPayment {
    int oplat1 = 0;
    int oplat2 = 0;
    int oplat3 = 0;
    int dopFond = 0; // 52: one filter for every source
    int dfOms = 0;   // 58: per source
    int dfVmp = 0;
};
FmppPayment FmppPaymentOf(const AnalysisOptions& options, bool yearly);

// "(3,9,27)"; the list of institutions the query reads.
QString LpuListText(const std::vector<int>& ids);

extern const char* const FmppFact;
extern const char* const FmppPlan;

} // namespace workbooks
