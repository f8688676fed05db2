/*
 * Plain arithmetic, gates and date checks behind the plan pages; nothing here touches a database
 * or keeps state, so each result depends on the arguments alone. Row totals first pass a gate on
 * payment source and year and stay unset when it refuses. PlanStore.cpp uses the clamp, the
 * rounding and the period verdict while writing, and turns a verdict into the user's message by a
 * second call that needs the matching date.
 */
#include "refbooks/plans/PlanRules.h"

#include <algorithm>
#include <cmath>

namespace refbooks {

bool planTotalsShown(int payMode, int workYear) {
    return (payMode == 1 || payMode == 6 || payMode == 7) && workYear >= 2010;
}

bool monthSplitAllowed(int workYear) {
    return workYear >= 2011;
}

// Halves round away from zero; 12.346 becomes 1234.6, then 1235, and returns 12.35.
double toKopecks(double value) {
    return std::round(value * 100.0) / 100.0;
}

PlanTotals planTotals(const QVariantMap& row, int payMode, int workYear) {
    PlanTotals totals;
    if (!planTotalsShown(payMode, workYear)) {
        return totals;
    }
    auto whole = [&row](const char* name) {
        return row.value(QString::fromLatin1(name)).toLongLong();
    };
    auto money = [&row](const char* name) {
        return toKopecks(row.value(QString::fromLatin1(name)).toDouble());
    };
    totals.kdAll = whole("RY") + whole("GY") + whole("KY") + whole("SY");
    totals.pgAll = whole("PG_RY") + whole("PG_SY") + whole("PG_GY") + whole("PG_KY");
    // Rounded once more after adding, because doubles already cut to kopecks can still add up to
    // 0.30000000000000004.
    totals.sumAll =
        toKopecks(money("SUM_RY") + money("SUM_GY") + money("SUM_KY") + money("SUM_SY"));
    return totals;
}

// For a month of 10, entering 12 gives {10, 0} and entering -3 gives {0, 10}. A negative month
// counts as 0, since std::clamp needs a lower bound not above the upper one.
SplitPair clampSplit(int entered, int monthValue) {
    const int month = std::max(monthValue, 0);
    const int kept = std::clamp(entered, 0, month);
    return {kept, month - kept};
}

BedPeriodVerdict checkBedPeriod(const QDateTime& start, const QDateTime& now,
                                const QDate& latestStart, const QDate& end) {
    if (!start.isValid()) {
        return BedPeriodVerdict::NoStart;
    }
    if (start > now) {
        return BedPeriodVerdict::StartsInFuture;
    }
    // The same day is refused too: the previous period is closed the day before the new start,
    // which would put its end before its own beginning.
    if (latestStart.isValid() && start.date() <= latestStart) {
        return BedPeriodVerdict::NotAfterLatest;
    }
    if (end.isValid() && start.date() > end) {
        return BedPeriodVerdict::AfterItsEnd;
    }
    return BedPeriodVerdict::Accepted;
}

QString bedPeriodRefusal(BedPeriodVerdict verdict, const QDate& date) {
    switch (verdict) {
    case BedPeriodVerdict::NoStart:
        return QStringLiteral("Период не записан: не указана дата начала");
    case BedPeriodVerdict::StartsInFuture:
        return QStringLiteral("Период не записан: дата начала позже текущей даты");
    case BedPeriodVerdict::NotAfterLatest:
        return QStringLiteral("Период не записан: дата начала должна быть позже %1, даты начала "
                              "последнего периода")
            .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    case BedPeriodVerdict::AfterItsEnd:
        return QStringLiteral("Период не записан: дата начала позже %1, даты окончания периода")
            .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    case BedPeriodVerdict::Accepted:
        break;
    }
    return {};
}

double averageCost(double money, double count) {
    return count < 1 ? 0.0 : toKopecks(money / count);
}

QString planProfileName(const QString& profile, int reserve) {
    return reserve == 1 ? profile + QStringLiteral(" (НСЗ)") : profile;
}

} // namespace refbooks
