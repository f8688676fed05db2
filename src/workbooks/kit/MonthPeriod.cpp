/*
 * Formats a period for titles; equal months still give both names: "Март-Март 2024".
 */
#include "workbooks/kit/MonthPeriod.h"

namespace workbooks {

QString MonthPeriod::title() const {
    return fromTitle.trimmed() + u'-' + toTitle.trimmed() + u' ' + QString::number(workYear);
}

} // namespace workbooks
