#pragma once

// guzo: ГУЗО, the regional health authority these workbooks are made for.

#include "workbooks/kit/GeneratorRun.h"

// The bed-day plan of one institution against the bed-days of its accepted
// registers (analysis 1) and the average length of stay by bed profile
// (analysis 2), from the templates "GUZO\G1" and "GUZO\G2".
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakePlanKD(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeAvgStay(GeneratorRun& run);

// A yearly plan figure for a period of `months` months, to the nearest
// whole number with halves to the even one.
double PlanForPeriod(double yearly, int months);

extern const char* const PLANSQL;
extern const char* const selKD;
extern const char* const AvgStac;

} // namespace workbooks
