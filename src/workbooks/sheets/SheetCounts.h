#pragma once

#include "workbooks/kit/MonthPeriod.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// How the cases of a period spread over the number of their sheets: cases
// with exactly one, two and three sheets and with four or more, per
// institution.
namespace workbooks {

// The payment sources of the sheets counted.
enum class SheetPayment { None = -1, Oms = 0, Budget = 1, OmsAndBudget = 2 };

struct SheetCountOptions : MonthPeriod {
    int payMode = 1; // the registers' payment source
    std::array<bool, 4> careKinds{true, false, false, false};
    SheetPayment payment = SheetPayment::Oms;
};

// The message for options a calculation cannot run with; nothing when fine.
std::optional<QString> SheetCountProblem(const SheetCountOptions& options);

struct SheetCountRow {
    int lpu = 0;
    QString name;
    // Cases with exactly 1, 2, 3 and with 4 or more sheets of the payment set.
    std::array<qint64, 4> cases{};
};

// One row per institution with cases, in the order of the institution ids.
QList<SheetCountRow> CountCasesBySheets(platform::fb::Database& db,
                                        const SheetCountOptions& options);

// A value's share of a sum in percent, rounded to hundredths (halves to the
// even one), as the grid shows it ("33.33", "50", "100"); "0" for a zero sum.
QString ShareText(qint64 value, qint64 sum);

// The grid below its header: per institution its name, then each count and
// its share of the row; last the row "Итого:" of the column sums.
QList<QStringList> SheetCountGrid(const QList<SheetCountRow>& rows);

// The grid into the workbook of "t28.xlt": the payment set in B1, the
// period in B2, from row 6 a running number and the grid's columns.
void WriteSheetCountWorkbook(platform::sheet::Workbook& book, const QList<QStringList>& grid,
                             const SheetCountOptions& options);

} // namespace workbooks
