#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The plan pages' rules that need no window or database: when the totals
// of a plan row are shown, the adults/children clamp, the acceptance of a
// bed-plan period and the averages of the plan print.
namespace refbooks {

// The totals of a plan row exist for compulsory insurance, high-tech care
// and rehabilitation from 2010 on; budget plans and older years leave them
// empty.
bool planTotalsShown(int payMode, int workYear);
// The adults/children split of a month exists from 2011 on.
bool monthSplitAllowed(int workYear);

struct PlanTotals {
    std::optional<qint64> kdAll;  // bed-days of the four levels
    std::optional<qint64> pgAll;  // hospitalisations of the four levels
    std::optional<double> sumAll; // money of the four levels, to the kopeck
};
// Values of RY, SY, GY, KY, PG_*, SUM_* by column name; nulls count as 0.
PlanTotals planTotals(const QVariantMap& row, int payMode, int workYear);

// One half of a level's adults/children pair as typed, with the month's
// value of the level: the half is kept within 0..month and the other half
// takes the rest, so the pair always adds up to the month.
struct SplitPair {
    int entered = 0;
    int other = 0;
};
SplitPair clampSplit(int entered, int monthValue);

// Why a bed-plan period is not stored; Accepted when it is.
enum class BedPeriodVerdict { Accepted, NoStart, StartsInFuture, NotAfterLatest, AfterItsEnd };
// `latestStart` is the latest start of the profile's periods, invalid when
// it has none or when a stored period is changed; `end` the end of a stored
// period, which its start may not pass.
BedPeriodVerdict checkBedPeriod(const QDateTime& start, const QDateTime& now,
                                const QDate& latestStart, const QDate& end = {});
// `date`: the latest start for NotAfterLatest, the period's end for AfterItsEnd.
QString bedPeriodRefusal(BedPeriodVerdict verdict, const QDate& date);

// A plan row's profile as the grids and the print name it: a profile's
// reserve-fund plan (NSZ 1) follows its ordinary one under the same name,
// and the mark tells the two apart.
QString planProfileName(const QString& profile, int reserve);

// Money per hospitalisation to the kopeck; 0 below one hospitalisation.
double averageCost(double money, double count);
// Currency arithmetic: rounded to the kopeck.
double toKopecks(double value);

} // namespace refbooks
