/*
 * Fills one of three month-by-month sheets, picked by options.typeCalc, in a grid and, when a
 * workbook is given, from its template. CalcTS3 builds one pass object and runs it once: an
 * institution with registers gets a five-row block, and its figures go at the same time into
 * running sums for the region and for its group. The group blocks come last, because they read
 * those sums. Within a block the order is fixed: title and labels, plan, monthly figures, quarter
 * columns and derived third row, then the copy to the workbook, which reads the finished grid
 * cells.
 */
#include "analysis/econ/Econ3.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>

namespace analysis {

// The costs and plan parts may be empty one by one; an empty part counts as
// nothing rather than dropping the whole sheet or plan row from the sum.
const char* const SQLOneKD =
    "select sum(MT.KDOMS) SUMKD,\r\n"
    "cast(sum(coalesce(MT.OCNCOST, 0) + coalesce(MT.DOPCOST, 0)) as NUMERIC(15,2)) SUMCOST\r\n"
    "from MTL MT\r\n"
    "where MT.REPN = :p_REPN and MT.oplat in %opl";
// The financial plan is asked for by institution and care type with no split by payment, so this
// text has no %opl macro, unlike the two queries around it.
const char* const SQLPIStac =
    "select SUM(coalesce(STFIN1, 0) + coalesce(STFIN2, 0) + coalesce(STFIN3, 0) +\r\n"
    "coalesce(STFIN4, 0) + coalesce(STFIN5, 0)) SUMFIN\r\n"
    "from PISTAC where LPU = :p_LPU and TS = :p_TS";
const char* const SQLPlanKD =
    "select SUM(coalesce(pi.RY, 0) + coalesce(pi.GY, 0) + coalesce(pi.KY, 0)) SUMKD\r\n"
    "from reports r\r\n"
    "left join planindex pi on r.lpu = pi.lpu and pi.ts = :p_TS and pi.oplat in %opl\r\n"
    "where r.REPN = :p_REPN";

namespace {

constexpr int kFirstRow = 1;
constexpr int kColumns = 18; // 0, 1 and the sixteen period columns 2..17
// Months fill columns 2..4, 6..8, 10..12 and 14..16; the column after each three holds the figure
// since the start of the year. isQuarterColumn and the spans in derive repeat these numbers, so a
// change of layout has to touch all three.
constexpr std::array<int, 4> kQuarterColumns{5, 9, 13, 17};

bool isQuarterColumn(int col) {
    return col == 5 || col == 9 || col == 13 || col == 17;
}

// Sums of one block's two figure rows, by grid column.
struct Rows {
    std::array<double, kColumns> first{};
    std::array<double, kColumns> second{};
    std::array<bool, kColumns> seen{}; // a register of that month was found
    // Gathered only in the region and group sums. An institution's own Rows leaves it at 0, as its
    // plan goes straight to writePlan.
    double annualPlan = 0;
};

class Econ3Pass {
public:
    Econ3Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), finder_(db, options),
          fact_(db, QString::fromUtf8(SQLOneKD)), finPlan_(db, QString::fromUtf8(SQLPIStac)),
          bedPlan_(db, QString::fromUtf8(SQLPlanKD)), item_(options.typeCalc) {
        const QString list = PaymentList(options.payments);
        fact_.setMacro(QStringLiteral("opl"), list);
        bedPlan_.setMacro(QStringLiteral("opl"), list);
        finPlan_.setParam(QStringLiteral("p_TS"), options.careType);
        bedPlan_.setParam(QStringLiteral("p_TS"), options.careType);
    }

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, kFirstRow, QString());
        grid_.setRowCount(kFirstRow + 1);
        row_ = kFirstRow;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A2:R2"), out_.cursor, 'R');
        }
        ForEachReportingInstitution(lpus, options_, finder_, out_, true,
                                    [this](const Institution& lpu, const auto& registers) {
                                        institutionBlock(lpu, registers);
                                    });
        for (const GroupBlock& block : GroupBlocks(options_, true)) {
            ++row_; // one more blank row before each group block
            groupBlock(block);
        }
        grid_.setRowCount(std::max(grid_.rowCount(), row_));
    }

private:
    // Item 1 has roubles in both rows, item 0 bed-days above roubles, item 2 bed-days in both.
    // These two helpers choose the number format and the adding routine for each row.
    bool moneyFirstRow() const { return item_ == 1; }
    bool moneySecondRow() const { return item_ != 2; }

    void labels(bool groupBlock) {
        static const char* const kLabels[3][3] = {
            {"койко-дней ф.", "предъявлено, руб ф.", "ср. стоимость 1 к-д, руб"},
            {"фин. план, тыс. руб.", "факт, тыс. руб.", "% исп."},
            {"койко-дней п.", "койко-дней ф.", "% исп."},
        };
        // item_ indexes the table directly, so typeCalc has to be 0, 1 or 2.
        for (int k = 0; k < 3; ++k) {
            QString label = QString::fromUtf8(kLabels[item_][k]);
            if (groupBlock && item_ == 1 && k < 2) {
                label = k == 0 ? QStringLiteral("фин. план") : QStringLiteral("факт");
            }
            grid_.setCell(1, row_ + 1 + k, label);
        }
    }

    // The plan row: a twelfth of the annual plan in each month, and a
    // quarter, half, three quarters and the whole in the quarter columns.
    void writePlan(double annual) {
        const int r = row_ + 1;
        // Each column is cut from the annual figure by itself, not added up from the months. A
        // bed-day plan of 1000 gives 1000 / 12 = 83 a month and 1000 * 1 / 4 = 250 for the first
        // quarter, although three months of 83 make 249. The last quarter column therefore equals
        // the annual plan.
        for (int col = 2; col < kColumns; ++col) {
            if (isQuarterColumn(col)) {
                continue;
            }
            grid_.setCell(col, r,
                          item_ == 1 ? CentsText(annual / 12)
                                     : QString::number(static_cast<qint64>(annual) / 12));
        }
        for (int k = 0; k < 4; ++k) {
            if (item_ == 1) {
                grid_.setCell(kQuarterColumns[k], r, CentsText(annual * (k + 1) / 4));
            } else {
                grid_.setCell(kQuarterColumns[k], r,
                              QString::number(static_cast<qint64>(annual) * (k + 1) / 4));
            }
        }
    }

    QString figure(double value, bool money, bool keepZero) const {
        if (money) {
            return keepZero ? CentsText(value) : CentsOrEmpty(value);
        }
        const qint64 whole = static_cast<qint64>(std::llround(value));
        return keepZero ? QString::number(whole) : IntegerOrEmpty(whole);
    }

    // Quarter columns of a figure row and the derived third row.
    void derive(bool firstRowToo) {
        auto quarters = [this](int r, bool money) {
            // Each span begins at the preceding quarter column, so the figures run on through the
            // year: column 9 takes column 5 and the months in 6, 7 and 8. The spans must stay in
            // ascending order, as each one reads the result before it.
            const std::array<std::pair<int, int>, 4> spans{{{2, 5}, {5, 9}, {9, 13}, {13, 17}}};
            for (const auto& [from, to] : spans) {
                if (money) {
                    CalcGridR(grid_, from, r, to, r, 'R');
                } else {
                    CalcGrid(grid_, from, r, to, r, 'R');
                }
            }
        };
        // For the plan reports writePlan has already set the quarter columns; adding up the cut
        // monthly shares would turn 250 into 249.
        if (firstRowToo) {
            quarters(row_ + 1, moneyFirstRow());
        }
        quarters(row_ + 2, moneySecondRow());
        // Comes last because it covers the quarter columns too, whose ratio is taken from the
        // cumulative figures and not averaged over the months.
        CalcColR(grid_, row_ + 1, row_ + 2, row_ + 3, 2, 17, item_ == 0 ? '/' : '%', 'C');
    }

    void exportBlock() {
        if (out_.book == nullptr) {
            return;
        }
        platform::sheet::Workbook& book = *out_.book;
        // Grid columns count from 0, so 2..17 land in C..R. The captions in A4:B6 are pasted
        // without the grid, so a change in labels() does not reach the workbook.
        PasteFilled(book, grid_, QStringLiteral("A3:B3"), out_.cursor, 0, row_, 1, row_, 'R');
        PasteEmpty(book, QStringLiteral("A4:B6"), out_.cursor, 'C');
        PasteFilled(book, grid_, QStringLiteral("C4:R6"), out_.cursor, 2, row_ + 1, 17, row_ + 3,
                    'R');
        out_.cursor.pasteCol = 1;
        PasteEmpty(book, QStringLiteral("A7:A7"), out_.cursor, 'R');
    }

    void startBlock(const QString& title, bool groupBlock) {
        grid_.setRowCount(std::max(grid_.rowCount(), row_ + 5));
        grid_.setCell(0, row_, QString::number(rowNo_));
        grid_.setCell(1, row_, title);
        labels(groupBlock);
    }

    void endBlock() {
        exportBlock();
        row_ += 5;
        ++rowNo_;
    }

    // One register is enough for the bed-day plan, since the query goes from the register to the
    // plan rows of its institution; asking for each register would count the same plan again. Item
    // 2 needs a non-empty list because of front().
    double annualPlan(const Institution& lpu, const std::vector<AcceptedRegister>& registers) {
        if (item_ == 1) {
            finPlan_.setParam(QStringLiteral("p_LPU"), lpu.id);
            const platform::fb::ResultTable t = finPlan_.open();
            return t.rowCount() > 0 ? RoundCents(t.number(0, 0)) : 0.0;
        }
        if (item_ == 2) {
            bedPlan_.setParam(QStringLiteral("p_REPN"), registers.front().repn);
            const platform::fb::ResultTable t = bedPlan_.open();
            return t.rowCount() > 0 ? static_cast<double>(t.integer(0, 0)) : 0.0;
        }
        return 0;
    }

    void institutionBlock(const Institution& lpu, const std::vector<AcceptedRegister>& registers) {
        startBlock(PeriodTitle(lpu.name, options_), false);
        const int group = AccumulatorGroup(lpu, options_.workYear);
        // Pointers to std::map values stay valid when other keys are inserted, so they can be held
        // through the loops. A group outside 1..5 counts for the region alone.
        std::vector<Rows*> totals{&totals_[kRegionGroup]};
        if (group >= 1 && group <= 5) {
            totals.push_back(&totals_[group]);
        }

        const double plan = annualPlan(lpu, registers);
        // A plan of 0 leaves the row blank. Item 0 gets 0 here, which keeps row_ + 1 free for its
        // bed-days.
        if (plan != 0) {
            writePlan(plan);
            for (Rows* t : totals) {
                t->annualPlan += plan;
            }
        }

        Rows block;
        for (const AcceptedRegister& reg : registers) {
            fact_.setParam(QStringLiteral("p_REPN"), reg.repn);
            const platform::fb::ResultTable t = fact_.open();
            const double bedDays = t.rowCount() > 0 ? static_cast<double>(t.integer(0, 0)) : 0.0;
            const double cost = t.rowCount() > 0 ? RoundCents(t.number(0, 1)) : 0.0;
            const int col = PeriodIndexOfMonth(reg.dateBeg.month()) + 1;
            double first = 0;
            double second = 0;
            switch (item_) {
            case 0:
                first = bedDays;
                second = cost;
                break;
            case 1:
                // Brings the fact to thousands of roubles like the plan row. It is not rounded
                // here: 1234567.89 adds 1234.56789 to the sums, and rounding waits for the cell
                // text.
                second = cost / 1000;
                break;
            default:
                second = bedDays;
                break;
            }
            block.seen[col] = true;
            block.first[col] += first;
            block.second[col] += second;
            for (Rows* total : totals) {
                total->first[col] += first;
                total->second[col] += second;
            }
        }
        for (int col = 2; col < kColumns; ++col) {
            // A month without a register stays empty, while one whose registers sum to nothing
            // shows a zero. Group blocks do not look at seen and leave zeros blank.
            if (!block.seen[col]) {
                continue;
            }
            if (item_ == 0) {
                grid_.setCell(col, row_ + 1, figure(block.first[col], false, true));
            }
            grid_.setCell(col, row_ + 2, figure(block.second[col], moneySecondRow(), true));
        }
        derive(item_ == 0);
        endBlock();
    }

    void groupBlock(const GroupBlock& blockDef) {
        startBlock(blockDef.prefix + QStringLiteral(" ") + PeriodSuffix(options_), true);
        // A group that no institution fed gets a zeroed entry from operator[], so its block still
        // appears, with title and labels.
        const Rows& totals = totals_[blockDef.group];
        if (item_ != 0 && totals.annualPlan != 0) {
            writePlan(totals.annualPlan);
        }
        for (int col = 2; col < kColumns; ++col) {
            if (isQuarterColumn(col)) {
                continue;
            }
            if (item_ == 0) {
                grid_.setCell(col, row_ + 1, figure(totals.first[col], false, false));
            }
            grid_.setCell(col, row_ + 2, figure(totals.second[col], moneySecondRow(), false));
        }
        derive(item_ == 0);
        endBlock();
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    RegisterFinder finder_;
    platform::fb::Query fact_;
    platform::fb::Query finPlan_;
    platform::fb::Query bedPlan_;
    int item_;
    std::map<int, Rows> totals_;
    int row_ = kFirstRow;
    int rowNo_ = 1;
};

} // namespace

void CalcTS3(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    Econ3Pass(db, options, out).run(lpus);
}

} // namespace analysis
