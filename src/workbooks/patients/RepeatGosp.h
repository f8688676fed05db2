#pragma once

// RepeatGosp: repeated hospitalisations (госпитализации).

#include "workbooks/kit/GeneratorRun.h"

#include <QDate>

// Repeated hospitalisations within 30 days (analysis 28): patients treated
// more than once for one diagnosis in the period, each later stay that began
// at most 30 days after the one before ended, round-the-clock care on the
// first sheet and day care on the second. After asking, the later cases get
// a selection mark for expertise: 21 for a gap of up to 28 days, 20 for 29
// or 30.
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeRepeatGosp(GeneratorRun& run);

// The mark a later stay gets for its gap in days after the earlier one:
// 21, 20, or 0 when it is no repeat (more than 30 days, or the stays
// overlap).
int RepeatMark(int gapDays);

// "Орлов И.П." from the three name parts.
QString PatientShortName(const QString& family, const QString& name, const QString& father);

// The texts of one run: the sort by insurer changes only the order.
QString RepeatGroupsSql(bool sortByInsurer);
extern const char* const RepeatStaysSql;
// The "where" part both share (the stays take it through %conditions).
extern const char* const RepeatConditionsSql;

} // namespace workbooks
