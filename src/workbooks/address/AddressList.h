#pragma once

#include "workbooks/kit/MonthPeriod.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace core {
class ReportQueries;
}
namespace platform::sheet {
class Workbook;
}

// The local insured treated by one institution, one row per sheet of a case,
// with their registration address.
namespace workbooks {

struct AddressListOptions : MonthPeriod {
    int lpuId = 0;
};

// Fills the workbook of "t26.xlt"; `progress` hears (rows done, rows) after
// each row. Returns the number of rows listed. Database errors go to the
// caller.
int FillAddressList(core::ReportQueries& zr, platform::sheet::Workbook& book,
                    const AddressListOptions& options,
                    const std::function<void(int, int)>& progress = {});

} // namespace workbooks
