/*
 * Turns two month choices into a dated period and a care kind into a list position, without
 * keeping any state.
 */
#include "workbooks/kit/RunContext.h"

#include "core/data/CommonU.h"

#include <algorithm>

namespace workbooks {

std::optional<Period> CheckedPeriod(int fromMonth, int toMonth, int workYear) {
    if (fromMonth < 1 || fromMonth > 12 || toMonth < 1 || toMonth > 12 || fromMonth > toMonth) {
        return std::nullopt;
    }
    Period period;
    period.start = QDate(workYear, fromMonth, 1);
    period.end = core::LastDayOfMonth(toMonth, workYear);
    // Both end months count: March to May gives 5 - 3 + 1 = 3.
    period.months = toMonth - fromMonth + 1;
    return period;
}

int CareTypeItem(int mainCareKind, int itemCount, int currentItem) {
    if (mainCareKind < 1 || itemCount < 1) {
        return currentItem;
    }
    // Kinds count from 1 and items from 0: kind 4 in a group of 3 items gives min(3, 2) = 2.
    return std::min(mainCareKind - 1, itemCount - 1);
}

} // namespace workbooks
