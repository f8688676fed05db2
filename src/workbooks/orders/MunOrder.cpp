/*
 * Fills the municipal order sheet, one row per institution, from a stored procedure's rows sorted
 * by institution and month. MakeMunOrder starts a new row when the institution changes, writes
 * each returned month into its block of seven columns, and has writePlanTail add the plan and
 * comments of the months after the last one returned. Shares and year sums are relative R1C1
 * formulas, so they depend on the column layout. The total row and the number formats come last,
 * once the number of rows is known.
 */
#include "workbooks/orders/Orders.h"

#include "core/data/LpuSql.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <cmath>

namespace workbooks {

// The care type is a parameter of the text itself: every run states its
// own, and no run leaves a condition behind for the next.
const char* const detail_blobs =
    "select p.comments from plan2month p join planindex pl on pl.id = p.plan_idx "
    "where pl.lpu = :lpu and p.n_month = :mon and pl.oplat = 1 and pl.ts = :ts "
    "and p.comments is not null order by p.id";

// Sorted by month first, because writePlanTail gathers the comments of a month from neighbouring
// rows.
const char* const detail_blobs2 =
    "select p.n_month, p.comments from plan2month p join planindex pl on pl.id = p.plan_idx "
    "where pl.lpu = :lpu and p.n_month > :max_mon and pl.ts = :ts and pl.oplat = 1 "
    "and p.comments is not null order by p.n_month, p.id";

// Each sum has its own coalesce: a sum over nulls alone is null and would make the whole addition
// null. Money is turned into thousands, so 1250000 becomes 1250.
const char* const dop_plan =
    "select p.n_month, "
    "coalesce(sum(p.ry_m), 0) + coalesce(sum(p.gy_m), 0) + coalesce(sum(p.ky_m), 0) as plankd, "
    "(coalesce(sum(p.sum_r), 0) + coalesce(sum(p.sum_g), 0) + coalesce(sum(p.sum_k), 0)) / 1000 "
    "as planfin "
    "from plan2month p join planindex pl on pl.id = p.plan_idx "
    "where pl.lpu = :lpu and p.n_month > :max_mon and pl.ts = :ts and pl.oplat = 1 "
    "group by p.n_month order by p.n_month";

// The letters are columns month * 7 + 1 and month * 7 + 2: month 3 gives V (22) and W (23), and
// entry 13 gives CN and CO of the year block. They must move together with the numeric columns
// used below.
QString MunOrderMonthColumn(int month, int kind) {
    static const char* const first[] = {"H",  "O",  "V",  "AC", "AJ", "AQ", "AX",
                                        "BE", "BL", "BS", "BZ", "CG", "CN"};
    static const char* const second[] = {"I",  "P",  "W",  "AD", "AK", "AR", "AY",
                                         "BF", "BM", "BT", "CA", "CH", "CO"};
    if (month < 1 || month > 13) {
        return {};
    }
    return QString::fromLatin1(kind == 1 ? first[month - 1] : second[month - 1]);
}

namespace {

using platform::sheet::Worksheet;

constexpr int kYearBlock = 88;  // CJ
constexpr int kLastColumn = 93; // CO
// A month without a plan has no share: an empty cell, not a division error.
const QString kMoneyShare = QStringLiteral("=IF(RC[-3]=0,\"\",RC[-1]*100/RC[-3])");
// Seen from the second share column of a block, five back is the planned bed-days and three back
// the billed ones. The money share stands one column earlier and finds its pair at three and one
// back.
const QString kDaysShare = QStringLiteral("=IF(RC[-5]=0,\"\",RC[-3]*100/RC[-5])");

// Comments each followed by "; ".
QString joined(const platform::fb::ResultTable& rows, int column) {
    QString text;
    for (int r = 0; r < rows.rowCount(); ++r) {
        text += rows.text(r, column) + QStringLiteral("; ");
    }
    return text;
}

// The plan of the months after the last month the procedure gave.
void writePlanTail(Worksheet& sheet, const GeneratorRun& run, int row, int lpu, int lastMonth) {
    platform::fb::Query comments(run.db, QString::fromLatin1(detail_blobs2));
    comments.setParam(QStringLiteral("lpu"), lpu);
    comments.setParam(QStringLiteral("max_mon"), lastMonth);
    comments.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    const platform::fb::ResultTable notes = comments.open();
    QString text;
    for (int r = 0; r < notes.rowCount(); ++r) {
        const int month = static_cast<int>(notes.integer(r, 0));
        text += notes.text(r, 1) + QStringLiteral("; ");
        // The text is written when the next row has another month or there is none, so comments A
        // and B of one month share a cell as "A; B; ". The column is the last of the month's
        // block: month 5 goes to 38.
        if (r + 1 == notes.rowCount() || notes.integer(r + 1, 0) != month) {
            sheet.cell(row, month * 7 + 3).setText(text);
            text.clear();
        }
    }
    platform::fb::Query plan(run.db, QString::fromLatin1(dop_plan));
    plan.setParam(QStringLiteral("lpu"), lpu);
    plan.setParam(QStringLiteral("max_mon"), lastMonth);
    plan.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    const platform::fb::ResultTable months = plan.open();
    for (int r = 0; r < months.rowCount(); ++r) {
        // Month 5 starts at column 32. Only the two plan columns are filled here; the billed
        // columns and the shares are not touched.
        const int column = static_cast<int>(months.integer(r, 0)) * 7 - 3;
        const double days = months.number(r, 1);
        const double money = months.number(r, 2);
        if (days != 0) {
            sheet.cell(row, column).setNumber(days);
        }
        // Money that rounds to 0 thousands, such as 0.4, leaves the cell unwritten; other amounts
        // go in unrounded.
        if (std::nearbyint(money) != 0) {
            sheet.cell(row, column + 1).setNumber(money);
        }
    }
}

// One format per column from the first institution to the total: bed-days
// whole, money (thousands of roubles) with kopecks, shares with two
// decimals, whatever the procedure or the plan gave.
void formatColumns(Worksheet& sheet, int lastRow) {
    const QString days = QStringLiteral("#,##0");
    const QString money = QStringLiteral("#,##0.00");
    const QString share = QStringLiteral("0.00");
    const auto format = [&](int column, const QString& code) {
        sheet.range(7, column, lastRow, column).setNumberFormat(code);
    };
    format(2, days);
    format(3, money);
    // Twelve blocks start at columns 4, 11 and so on to 81. The seventh column of each holds
    // comments and gets no number format.
    for (int first = 4; first < kYearBlock; first += 7) {
        format(first, days);
        format(first + 1, money);
        format(first + 2, days);
        format(first + 3, money);
        format(first + 4, share);
        format(first + 5, share);
    }
    format(kYearBlock, days);
    format(kYearBlock + 1, money);
    format(kYearBlock + 2, days);
    format(kYearBlock + 3, money);
    format(kYearBlock + 4, share);
    format(kYearBlock + 5, share);
}

void writeYearBlock(Worksheet& sheet, int row) {
    QStringList months;
    // From column 88 the twelve offsets reach 4, 11 and so on to 81, the planned bed-days of the
    // months. The same text in the next three columns lands on the matching field, so one formula
    // serves all four. Months filled by writePlanTail count here too.
    for (int back = 84; back >= 7; back -= 7) {
        months << QStringLiteral("RC[-%1]").arg(back);
    }
    const QString sum = QStringLiteral("=SUM(") + months.join(u',') + u')';
    for (int c = kYearBlock; c < kYearBlock + 4; ++c) {
        sheet.cell(row, c).setFormula(sum);
    }
    sheet.cell(row, kYearBlock + 4).setFormula(kMoneyShare);
    sheet.cell(row, kYearBlock + 5).setFormula(kDaysShare);
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeMunOrder(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t44.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2"))
        .setText(QStringLiteral("за ") + run.options.fromText + QStringLiteral(" - ") +
                 run.options.toText + u' ' + QString::number(run.workYear) + QStringLiteral("г."));

    platform::fb::Query orders(run.db, QString::fromLatin1(mun_order));
    orders.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    orders.setParam(QStringLiteral("mon1"), run.options.fromMonth);
    orders.setParam(QStringLiteral("mon2"), run.options.toMonth);
    const platform::fb::ResultTable rows = orders.open();
    platform::fb::Query comments(run.db, QString::fromLatin1(detail_blobs));

    // The query selects *, so the columns are found by name rather than by position.
    const int lpuCol = rows.requireColumn(QStringLiteral("LPU"));
    const int nameCol = rows.requireColumn(QStringLiteral("LPU_NAME"));
    const int monCol = rows.requireColumn(QStringLiteral("MON"));
    const int fields[] = {
        rows.requireColumn(QStringLiteral("PLANKD")), rows.requireColumn(QStringLiteral("PLANFIN")),
        rows.requireColumn(QStringLiteral("KD")), rows.requireColumn(QStringLiteral("FIN"))};
    run.step(0, rows.rowCount());
    int row = 6;
    qint64 currentLpu = -1;
    int lastMonth = -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Relies on the rows being sorted by institution: one that came back later would get a
        // second row. The plan tail of the previous institution is written first, while row,
        // currentLpu and lastMonth still describe it.
        if (rows.integer(r, lpuCol) != currentLpu) {
            if (currentLpu != -1 && lastMonth < 12) {
                writePlanTail(sheet, run, row, static_cast<int>(currentLpu), lastMonth);
            }
            ++row;
            sheet.cell(row, 1).setText(rows.isNull(r, nameCol)
                                           ? core::MissingLpuCaption(rows.integer(r, lpuCol))
                                           : rows.text(r, nameCol).trimmed());
            sheet.cell(row, 2).setNumber(rows.number(r, QStringLiteral("PIMEDHELP")));
            sheet.cell(row, 3).setNumber(rows.number(r, QStringLiteral("PIMONEYOUT")));
            writeYearBlock(sheet, row);
            currentLpu = rows.integer(r, lpuCol);
        }
        const int month = static_cast<int>(rows.integer(r, monCol));
        comments.setParam(QStringLiteral("lpu"), currentLpu);
        comments.setParam(QStringLiteral("mon"), month);
        comments.setParam(QStringLiteral("ts"), run.context.analysisCareType);
        const QString text = joined(comments.open(), 0);
        lastMonth = month;
        // Month 3 takes columns 18 to 21 for the four fields, 22 and 23 for the shares and 24 for
        // the comments.
        const int column = month * 7 - 3;
        for (int f = 0; f < 4; ++f) {
            sheet.cell(row, column + f).setNumber(rows.number(r, fields[f]));
        }
        sheet.range(MunOrderMonthColumn(month, 1) + QString::number(row)).setFormula(kMoneyShare);
        sheet.range(MunOrderMonthColumn(month, 2) + QString::number(row)).setFormula(kDaysShare);
        if (!text.isEmpty()) {
            sheet.cell(row, column + 6).setText(text);
        }
        run.step(r + 1, rows.rowCount());
        run.yield();
    }
    // No change of institution follows the last one, so its tail is written here; -1 means that
    // there were no rows at all.
    if (currentLpu != -1 && lastMonth < 12) {
        writePlanTail(sheet, run, row, static_cast<int>(currentLpu), lastMonth);
    }

    ++row;
    // Institutions start at row 7: with three of them the total stands on row 10 and sums the 3
    // rows above it.
    const int above = row - 7;
    // With no institution the totals are 0, not sums that take in their own row.
    auto total = [&](int column) {
        if (above > 0) {
            sheet.cell(row, column).setFormula(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(above));
        } else {
            sheet.cell(row, column).setNumber(0);
        }
    };
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО:"));
    total(2);
    total(3);
    // Monthly totals cover the chosen period only, clamped to 1 to 12. Plan figures of later
    // months get no total of their own but enter the year totals through each row's year sums.
    for (int m = std::max(run.options.fromMonth, 1); m <= std::min(run.options.toMonth, 12); ++m) {
        for (int f = 0; f < 4; ++f) {
            total(m * 7 - 3 + f);
        }
        if (above > 0) {
            sheet.cell(row, m * 7 + 1).setFormula(kMoneyShare);
            sheet.cell(row, m * 7 + 2).setFormula(kDaysShare);
        }
    }
    for (int c = kYearBlock; c < kYearBlock + 4; ++c) {
        total(c);
    }
    if (above > 0) {
        sheet.cell(row, kYearBlock + 4).setFormula(kMoneyShare);
        sheet.cell(row, kYearBlock + 5).setFormula(kDaysShare);
    }
    sheet.range(7, 1, row, kLastColumn).frame();
    formatColumns(sheet, row);
    sheet.range(row, 1, row, kLastColumn).setBold(true);
    sheet.range(QStringLiteral("A1:A1")).select();
    run.step(0, 0);
    return book;
}

} // namespace workbooks
