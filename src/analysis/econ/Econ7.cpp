/*
 * Breaks the billed amounts of each institution into eleven rows, with an amount and a percent
 * column per month and a total pair at the right. One query text serves three runs per
 * institution, narrowed by the m_cond macro: all sheets, those without a standard, and unfinished
 * cases. The results go into the grid and into region and group sums through the same helper, and
 * finishBlock then adds percentages and totals and pastes the columns into the workbook. The group
 * blocks are written from the sums once the institutions are done.
 */
#include "analysis/econ/Econ7.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <map>

namespace analysis {

// A sheet without its extra amount still bills its main cost.
const char* const SQLEcon7 =
    "select r.date_beg, count(*) CNT, sum(coalesce(OCNCOST, 0) + coalesce(DOPCOST, 0)) R1, "
    "sum(OCNCOSTPOMES) R2, "
    "sum(OCNCOSTSVMES) R3,\r\n"
    "sum(OCNCOST) R5, sum(COP1COST) R6, sum(COP2COST) R7, sum(COP3COST) R8,\r\n"
    "sum(COSTINTENSIV) R11 from reports r\r\n"
    "left join mtl m on m.repn = r.repn\r\n"
    "where\r\n"
    "r.lpu = :p_LPU and\r\n"
    "r.date_beg >= :p_DB and\r\n"
    "r.date_end <= :p_DE and\r\n"
    "r.tip_stac = :p_TS and\r\n" SQL_ACCEPTED_REGISTER("r.") " and\r\n"
                                                             "%inog\r\n"
                                                             "%m_cond\r\n"
                                                             "%vid_op\r\n"
                                                             "%mtlopl\r\n"
                                                             "group by r.date_beg";

namespace {

// Title, two heading rows, eleven amounts and a blank row: 1 + 2 + 11 + 1 = 15.
constexpr int kBlockRows = 15;
// Amount rows of a block, from its row B + 3: the billed total, within
// and beyond the standard, without it, the main disease, the three
// accompanying diseases, their sum, unfinished cases, intensive care.
constexpr int kAmountRows = 11;
constexpr int kAccompanyingSum = 8; // index of row B + 11

// Per month (0..11) the eleven amounts.
using MonthAmounts = std::array<std::array<double, kAmountRows>, 12>;

class Econ7Pass {
public:
    Econ7Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), query_(db, QString::fromUtf8(SQLEcon7)) {
        query_.setMacro(QStringLiteral("inog"), OriginBefore(options.origin));
        query_.setMacro(QStringLiteral("vid_op"),
                        PaymentCondition(QStringLiteral("r.OPLAT"), options.payments));
        // Left empty, so payments are filtered on the register alone, through the vid_op
        // condition.
        query_.setMacro(QStringLiteral("mtlopl"), QString());
        query_.setParam(QStringLiteral("p_TS"), options.careType);
        query_.setParam(QStringLiteral("p_DB"), options.periodStart());
        query_.setParam(QStringLiteral("p_DE"), options.periodEnd());
        months_ = options.toMonth - options.fromMonth + 1;
    }

    void run(const std::vector<Institution>& lpus) {
        // One caption column, a pair for each month and a pair for the total: three months need 2
        // * 3 + 3 = 9 columns.
        grid_.setColCount(std::max(grid_.colCount(), 2 * months_ + 3));
        ClearGrid(grid_, 0, 0, QString());
        grid_.setRowCount(1);
        row_ = 0;
        for (const Institution& lpu : lpus) {
            if (!TakesInstitution(lpu, options_, true)) {
                continue;
            }
            institution(lpu);
            out_.yield();
        }
        // A blank row before the group blocks. The row count and row_ have to move together,
        // because startBlock enlarges the count by a fixed 15 and does not derive it from row_.
        grid_.setRowCount(grid_.rowCount() + 1);
        ++row_;
        for (const GroupBlock& block : BillGroupBlocks(options_)) {
            const MonthAmounts& sums = totals_[block.group];
            startBlock(block.prefix);
            for (int m = 0; m < months_; ++m) {
                for (int k = 0; k < kAmountRows; ++k) {
                    // This index is never added to in the sums; accompanyingSum works it out below
                    // from the three rows just written.
                    if (k != kAccompanyingSum) {
                        grid_.setCell(2 * m + 1, row_ + 3 + k, CentsOrEmpty(sums[m][k]));
                    }
                }
                accompanyingSum(m);
            }
            finishBlock();
        }
    }

private:
    QString title(const QString& name) const {
        // Taken once per title, so that the date and the time belong to the same moment even
        // around midnight. Blocks of one run can show different times.
        const QDateTime now = QDateTime::currentDateTime();
        return name + QStringLiteral(", ") + options_.fromName() + QStringLiteral(" - ") +
               options_.toName() + QStringLiteral(", ") + QString::number(options_.workYear) +
               QStringLiteral(", по состоянию базы на ") +
               now.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
               now.time().toString(QStringLiteral("H:mm:ss")) + QStringLiteral(", ") +
               OriginText(options_.origin);
    }

    void startBlock(const QString& name) {
        grid_.setRowCount(grid_.rowCount() + kBlockRows);
        grid_.setCell(0, row_, title(name));
        OutHeaderEcon7(grid_, row_ + 1, months_ - 1, options_.fromMonth);
        if (out_.book != nullptr) {
            // Kept before the pastes move the cursor; finishBlock counts from it to find the next
            // block.
            blockTop_ = out_.cursor.pasteRow;
            MarkBlockAtCursor(*out_.book, out_.cursor);
            PasteFilled(*out_.book, grid_, QStringLiteral("A2:A2"), out_.cursor, 0, row_, 0, row_,
                        'R');
            PasteFilled(*out_.book, grid_, QStringLiteral("A3:A15"), out_.cursor, 0, row_ + 1, 0,
                        row_ + 13, 'C');
        }
    }

    void accompanyingSum(int m) {
        const int c = 2 * m + 1;
        double sum = 0;
        // Rows 5 to 7 are the three accompanying diseases. They are read from the grid, so they
        // have to be written before this call.
        for (int k = 5; k < 8; ++k) {
            sum += CellReal(grid_, c, row_ + 3 + k);
        }
        grid_.setCell(c, row_ + 3 + kAccompanyingSum, CentsOrEmpty(sum));
    }

    void finishBlock() {
        const int first = row_ + 3;
        const int last = row_ + 3 + kAmountRows - 1;
        const int totalCol = 2 * months_ + 1;
        for (int m = 0; m < months_; ++m) {
            const int c = 2 * m + 1;
            // Sets each amount against the first row of its column, the billed total, with the
            // percentage in the column beside it.
            CalcColCellR(grid_, c, first, c, first, c + 1, first, kAmountRows, 'C');
        }
        for (int m = 0; m < months_; ++m) {
            const int c = 2 * m + 1;
            // Adds month after month into the total column, so the percentages of the total have
            // to wait until this loop ends. The paste needs the month's percentages from the loop
            // above, as it copies the pair at once.
            CalcColR(grid_, c, totalCol, totalCol, first, last, '+', 'R');
            paste(c);
        }
        CalcColCellR(grid_, totalCol, first, totalCol, first, totalCol + 1, first, kAmountRows,
                     'C');
        paste(totalCol);
        if (out_.book != nullptr) {
            // The month pairs were pasted side by side, so the cursor is set by hand to the first
            // column, 15 rows below the top of this block.
            out_.cursor.pasteCol = 1;
            out_.cursor.pasteRow = blockTop_ + kBlockRows;
        }
        row_ += kBlockRows;
    }

    // A month's pair of columns, heads and every amount row with it.
    void paste(int col) {
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("B3:C15"), out_.cursor, col, row_ + 1,
                        col + 1, row_ + 13, 'C');
        }
    }

    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        query_.setParam(QStringLiteral("p_LPU"), lpu.id);
        // The last query of the previous institution left its own condition in this macro; without
        // the reset the full query would see only unfinished cases.
        query_.setMacro(QStringLiteral("m_cond"), QString());
        const platform::fb::ResultTable all = query_.open();
        // Returns before startBlock, so an institution with nothing found takes no rows in the
        // grid or the workbook.
        if (all.rowCount() == 0 || all.integer(0, 1) == 0) {
            out_.line(QStringLiteral(" - отчет не найден"));
            return;
        }
        startBlock(lpu.name);
        const int group = AccumulatorGroup(lpu, options_.workYear);
        auto put = [&](int month, int k, double value) {
            // Months count from the start of the period: with fromMonth 3, April is month 1 and
            // goes to column 3. An index outside the period would reach the total columns or leave
            // the array, so it is dropped.
            if (month < 0 || month >= months_) {
                return;
            }
            grid_.setCell(2 * month + 1, row_ + 3 + k, CentsOrEmpty(value));
            if (group >= 1 && group <= 5) {
                totals_[group][month][k] += RoundCents(value);
            }
            totals_[kRegionGroup][month][k] += RoundCents(value);
        };
        for (int r = 0; r < all.rowCount(); ++r) {
            const int month = all.date(r, 0).month() - options_.fromMonth;
            put(month, 0, all.number(r, QStringLiteral("R1")));
            put(month, 1, all.number(r, QStringLiteral("R2")));
            put(month, 2, all.number(r, QStringLiteral("R3")));
            // k is the row of the block, not the R number: R5 fills row 4 here, while the two
            // narrowed queries below put their R5 into rows 3 and 9.
            put(month, 4, all.number(r, QStringLiteral("R5")));
            put(month, 5, all.number(r, QStringLiteral("R6")));
            put(month, 6, all.number(r, QStringLiteral("R7")));
            put(month, 7, all.number(r, QStringLiteral("R8")));
            put(month, 10, all.number(r, QStringLiteral("R11")));
        }
        // Sheets without a standard: an empty code or the code "0"; the
        // codes are text, lettered ones included.
        query_.setMacro(QStringLiteral("m_cond"),
                        QStringLiteral("(m.kod_mes is null or m.kod_mes in ('', '0')) and"));
        const platform::fb::ResultTable noStandard = query_.open();
        for (int r = 0; r < noStandard.rowCount(); ++r) {
            put(noStandard.date(r, 0).month() - options_.fromMonth, 3,
                noStandard.number(r, QStringLiteral("R5")));
        }
        // Like the condition before it, this ends in "and", because the payment condition follows
        // it in the query text.
        query_.setMacro(QStringLiteral("m_cond"), QStringLiteral("m.interrupt = 0 and"));
        const platform::fb::ResultTable unfinished = query_.open();
        for (int r = 0; r < unfinished.rowCount(); ++r) {
            put(unfinished.date(r, 0).month() - options_.fromMonth, 9,
                unfinished.number(r, QStringLiteral("R5")));
        }
        for (int m = 0; m < months_; ++m) {
            accompanyingSum(m);
        }
        finishBlock();
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    platform::fb::Query query_;
    int months_ = 1;
    int row_ = 0;
    int blockTop_ = 0;
    // A new entry made by operator[] is value-initialized, so its amounts start at zero and a
    // group without institutions prints blank cells.
    std::map<int, MonthAmounts> totals_;
};

} // namespace

// months is the offset of the last month, not their number; startBlock passes months_ - 1. For
// March to May it is 2: the pairs start at columns 1, 3 and 5, and the total at 2 * 2 + 3 = 7, the
// same column as totalCol = 2 * 3 + 1 in finishBlock.
void OutHeaderEcon7(TextGrid& grid, int row, int months, int firstMonth) {
    // The order is that of the index k in MonthAmounts, and the loop below reads kAmountRows
    // entries, so captions, index and constant change together.
    static const char* const kCaptions[] = {"Всего по реестру",
                                            "По осн. заб. (по МЭС)",
                                            "По осн. заб. (сверх МЭС)",
                                            "По осн. заб. (без МЭС)",
                                            "Всего по осн. заб.",
                                            "По соп. заб. №1",
                                            "По соп. заб. №2",
                                            "По соп. заб. №3",
                                            "Всего по сопутствующим",
                                            "По незаконченным случаям",
                                            "По случаям с интенсив. терапией"};
    grid.setCell(0, row, QStringLiteral("Показатели"));
    grid.setCell(0, row + 1, QString());
    for (int k = 0; k < kAmountRows; ++k) {
        grid.setCell(0, row + 2 + k, QString::fromUtf8(kCaptions[k]));
    }
    for (int c = 0; c <= months; ++c) {
        grid.setCell(2 * c + 1, row, core::MonthName(firstMonth + c));
        grid.setCell(2 * c + 1, row + 1, QStringLiteral("руб."));
        grid.setCell(2 * c + 2, row + 1, QStringLiteral("%"));
    }
    grid.setCell(2 * months + 3, row,
                 QStringLiteral("Итого за ") + core::MonthName(firstMonth) + QStringLiteral(" - ") +
                     core::MonthName(firstMonth + months));
    grid.setCell(2 * months + 3, row + 1, QStringLiteral("руб."));
    grid.setCell(2 * months + 4, row + 1, QStringLiteral("%"));
}

void CalcTS13(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out) {
    Econ7Pass(db, options, out).run(lpus);
}

} // namespace analysis
