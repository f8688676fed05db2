/*
 * Spreads billed bed-days and money over three care levels and the months of the year, in blocks
 * of three figure rows. For each institution the pass settles a default level, asks the level
 * query once per register and payment, and adds every accepted row to the block and to the region
 * and group sums together. finishBlock then writes the cells, builds the quarter columns from them
 * and copies the rows to the workbook. The group blocks follow the institutions because they only
 * print the sums gathered by then.
 */
#include "analysis/econ/Econ6.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>

namespace analysis {

// The total treats an empty part as 0 row by row. Without coalesce a row with a main cost of 1000
// and an empty extra cost would give an empty sum, and its 1000 would drop out of SUMCOST.
const char* const SQLLevel =
    "select rurov, sum(RKD) SUMKD, sum(ROCNCOST) SUMOSN, sum(RDOPCOST) SUMDOP,\r\n"
    "cast(sum(coalesce(ROCNCOST, 0) + coalesce(RDOPCOST, 0)) as NUMERIC(15,2)) SUMCOST\r\n"
    "from SP_GetCOPByLevel(:p_REPN, :p_DefLev, :p_date, :op1, :op2)\r\n"
    "group by rurov\r\n"
    "order by rurov";

namespace {

constexpr int kFirstRow = 3;
constexpr int kColumns = 99;
// Sixteen periods (twelve months and four quarter columns) of three levels make 48 columns:
// bed-days in 3..50, money in 51..98. January at level 4 is column 3 * 1 + 1 = 4, and its money is
// in column 52.
constexpr int kMoney = 48; // money columns lie this far right of the bed-days

// Rows of a block: everything, main disease, accompanying diseases; by grid
// column 3..98.
struct Rows {
    std::array<std::array<double, kColumns>, 3> cells{};
};

// The institution's level letter as a level code 3, 4 or 5; 0 for none.
int levelOfLetter(const QString& letter) {
    // The code is a digit character, so '4' becomes 4; a 0 stands for no level and must not have
    // '0' taken from it.
    const int code = core::UrovLetterToCode(letter);
    return code == 0 ? 0 : code - '0';
}

int levelCode(const QString& text) {
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    // Text that is not a number becomes 0, which lies outside 3..5 and so ends up in the
    // unknown-level message.
    return ok ? code : 0;
}

class Econ6Pass {
public:
    Econ6Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), finder_(db, options),
          level_(db, QString::fromUtf8(SQLLevel)) {
        level_.setParam(QStringLiteral("p_date"), options.periodEnd());
    }

    int run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, kFirstRow, QString());
        grid_.setRowCount(kFirstRow + 1);
        row_ = kFirstRow;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A2:CU4"), out_.cursor, 'R');
        }
        const int reporting =
            ForEachReportingInstitution(lpus, options_, finder_, out_, true,
                                        [this](const Institution& lpu, const auto& registers) {
                                            institutionBlock(lpu, registers);
                                        });
        for (const GroupBlock& block : GroupBlocks(options_, true)) {
            ++row_;
            groupBlock(block);
        }
        grid_.setRowCount(std::max(grid_.rowCount(), row_));
        return reporting;
    }

private:
    void startBlock(const QString& title) {
        grid_.setRowCount(std::max(grid_.rowCount(), row_ + 4));
        grid_.setCell(0, row_, QString::number(rowNo_));
        grid_.setCell(1, row_, title);
        grid_.setCell(2, row_, QStringLiteral("ВСЕГО"));
        grid_.setCell(2, row_ + 1, QStringLiteral("ОСН"));
        grid_.setCell(2, row_ + 2, QStringLiteral("СОПУТ"));
        if (out_.book != nullptr) {
            // The next paste continues to the right at column D, so finishBlock has to follow
            // before anything else is pasted.
            PasteFilled(*out_.book, grid_, QStringLiteral("A5:C5"), out_.cursor, 0, row_, 2, row_,
                        'C');
        }
    }

    // Figures, quarter columns, the workbook rows, the next block.
    void finishBlock(const Rows& rows, bool written) {
        // Without a level the block keeps its title and blank figures, yet it still goes through
        // the paste and the step below, so numbering and sheet rows stay in line with the grid.
        if (written) {
            for (int k = 0; k < 3; ++k) {
                for (int col = 3; col < kColumns; ++col) {
                    const double v = rows.cells[k][col];
                    grid_.setCell(col, row_ + k,
                                  col < 3 + kMoney ? IntegerOrEmpty(std::llround(v))
                                                   : CentsOrEmpty(v));
                }
            }
            // Has to follow the loop above, which also writes the quarter columns, blank because
            // their cells are never added to.
            cumulate();
        }
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("D5:CU7"), out_.cursor, 3, row_, 98,
                        row_ + 2, 'R');
            out_.cursor.pasteCol = 1;
            PasteEmpty(*out_.book, QStringLiteral("A8:A8"), out_.cursor, 'R');
        }
        row_ += 4;
        ++rowNo_;
    }

    // "3 мес.", "6 мес.", "9 мес." and "год" of each level, for bed-days and
    // money: each quarter column adds the previous cumulative one and the
    // three months after it.
    void cumulate() {
        for (int k = 0; k < 3; ++k) {
            const int r = row_ + k;
            for (int i = 0; i < 3; ++i) {
                for (int base : {0, kMoney}) {
                    const bool money = base != 0;
                    // Reads the cells back from the grid, so a quarter adds up the rounded figures
                    // that the reader sees in the months.
                    auto value = [&](int col) {
                        return money ? CellReal(grid_, col, r)
                                     : static_cast<double>(CellInteger(grid_, col, r));
                    };
                    for (int quarter = 1; quarter <= 4; ++quarter) {
                        // For bed-days at the lowest level (i = 0) the first quarter goes to
                        // column 12 from 3, 6 and 9; the second goes to 24 from column 12 and the
                        // months in 15, 18 and 21. Quarters must run in ascending order, as each
                        // reads the one before.
                        const int target = base + 12 * quarter + i;
                        double sum = quarter == 1 ? 0 : value(target - 12);
                        for (int m = 0; m < 3; ++m) {
                            sum += value(target - 9 + 3 * m);
                        }
                        grid_.setCell(target, r,
                                      money ? CentsOrEmpty(sum)
                                            : IntegerOrEmpty(std::llround(sum)));
                    }
                }
            }
        }
    }

    void institutionBlock(const Institution& lpu, const std::vector<AcceptedRegister>& registers) {
        startBlock(lpu.name + QStringLiteral(", ") + options_.fromName() + QStringLiteral(" - ") +
                   options_.toName() + QStringLiteral(", ") + QString::number(options_.workYear) +
                   QStringLiteral(", ") + OriginText(options_.origin));
        const int ownLevel = levelOfLetter(lpu.urov);
        // Around-the-clock care takes each sheet's level; the other kinds put
        // everything at the institution's level.
        const bool sheetLevels = options_.careType == 1;
        // With sheet levels the default comes from the first register, otherwise from the
        // institution itself. It is passed to the query in both cases, but the columns are chosen
        // by it only when sheetLevels is false.
        const int defLevel =
            sheetLevels && !registers.empty() ? levelOfLetter(registers.front().urov) : ownLevel;
        if (defLevel < 3 || defLevel > 5) {
            out_.line(QStringLiteral("- по ЛПУ (%1) не установлен уровень ЛПУ, расчет не будет "
                                     "выполнен")
                          .arg(lpu.id));
            finishBlock(Rows{}, false);
            return;
        }
        const int group = AccumulatorGroup(lpu, options_.workYear);
        std::vector<Rows*> totals{&totals_[kRegionGroup]};
        if (group >= 1 && group <= 5) {
            totals.push_back(&totals_[group]);
        }
        level_.setParam(QStringLiteral("p_DefLev"), QString::number(defLevel));
        Rows block;
        for (const AcceptedRegister& reg : registers) {
            level_.setParam(QStringLiteral("p_REPN"), reg.repn);
            const int q = PeriodIndexOfMonth(reg.dateBeg.month());
            for (int payment : options_.payments) {
                // Both arguments get the same payment, so each call covers one payment, and the
                // results add up in the same cells.
                level_.setParam(QStringLiteral("op1"), payment);
                level_.setParam(QStringLiteral("op2"), payment);
                const platform::fb::ResultTable t = level_.open();
                for (int r = 0; r < t.rowCount(); ++r) {
                    const QString rowLevel = t.text(r, 0).trimmed();
                    const int l = sheetLevels ? levelCode(rowLevel) : defLevel;
                    if (l < 3 || l > 5) {
                        out_.line(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (%1)")
                                      .arg(rowLevel));
                        // The skipped row is left out of the block and of the region and group
                        // sums alike, the overall row included.
                        continue;
                    }
                    const int col = 3 * q + (l - 3);
                    const double bedDays = static_cast<double>(t.integer(r, 1));
                    const double main = RoundCents(t.number(r, 2));
                    const double extra = RoundCents(t.number(r, 3));
                    const double cost = RoundCents(t.number(r, 4));
                    auto add = [&](Rows& rows) {
                        // Bed-days count in full for the main disease, so the accompanying row
                        // carries money only. The overall cost is the query's own total, not main
                        // plus extra added here.
                        rows.cells[0][col] += bedDays;
                        rows.cells[1][col] += bedDays;
                        rows.cells[0][col + kMoney] += cost;
                        rows.cells[1][col + kMoney] += main;
                        rows.cells[2][col + kMoney] += extra;
                    };
                    add(block);
                    for (Rows* total : totals) {
                        add(*total);
                    }
                }
            }
        }
        finishBlock(block, true);
    }

    void groupBlock(const GroupBlock& blockDef) {
        startBlock(blockDef.prefix + QStringLiteral(" ") + PeriodSuffix(options_));
        finishBlock(totals_[blockDef.group], true);
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    RegisterFinder finder_;
    platform::fb::Query level_;
    std::map<int, Rows> totals_;
    int row_ = kFirstRow;
    int rowNo_ = 1;
};

} // namespace

void FinishEcon6Sheet(platform::sheet::Worksheet& sheet) {
    // These are the rows that run() pastes from A2:CU4; if the heading grows, both places change.
    sheet.setPrintTitleRows(2, 4);
}

int CalcTS4(platform::fb::Database& db, const std::vector<Institution>& lpus,
            const PassOptions& options, PassOutput& out) {
    return Econ6Pass(db, options, out).run(lpus);
}

} // namespace analysis
