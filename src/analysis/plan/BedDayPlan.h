#pragma once

#include "analysis/grid/CommonPass.h"

#include <map>
#include <vector>

// Bed-day plan execution by care level РУ, ГУ, КУ and bed profile for the
// years before 2010 (grid SGKDProfile, template "t1.xlt"): the plan of the
// period against the claimed and the paid bed-days of the accepted
// registers, per institution and per group.
namespace analysis {

struct BedDayPlanOptions {
    PassOptions pass;
    // The plan figures are monthly figures ("плановые показатели за месяц").
    bool monthlyPlan = false;
    // Payment source 1 only ("(1)"), else the run's source with the level
    // of the licence falling back to the basic one.
    bool sourceOne = true;
    // By the profile inside the code of the standard of care instead of the
    // bed profile ("по шифру профиля в коде МЭС").
    bool byStandard = false;
};

// Where a block's rows landed on the sheet, with the planned beds of each,
// so that the bed-count column can be added afterwards.
struct BedCountRows {
    struct Row {
        int sheetRow = 0;
        qint64 beds = 0;
    };
    std::vector<Row> rows;
};

// The plan of a period of n months from a yearly figure, with the
// exceptions of 2009 for institutions that worked part of that year.
qint64 PlanOfPeriod(qint64 yearly, int months, int workYear, int lpu, int profile);

// One pass; appends the blocks to the workbook when out.book is set and
// records the bed counts of the written rows in `beds`.
void CalcTS1(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const BedDayPlanOptions& options, PassOutput& out, BedCountRows* beds);

// Inserts column C "Количество коек" and fills it from `beds`, whose rows
// are those of the sheet before `removedAbove` rows above them were deleted.
void AddBedCountColumn(platform::sheet::Workbook& book, const BedCountRows& beds, int removedAbove);

extern const char* const SQLKDByLev;
extern const char* const SQLKDByLevMes;
extern const char* const GetPISQLMes;
extern const char* const getUr;

} // namespace analysis
