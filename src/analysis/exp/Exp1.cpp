/*
 * Builds the grid of sheet indicators by bed profile: a block for each accepted institution with
 * sheets, then one for each ticked group. The pass has the accepted institutions read together,
 * gathers the hits of each into a Band, prints it and adds it to the sums of its group and of the
 * region. The group blocks are printed from those sums, so they must come after the institutions.
 * The row counter cur_ places the blocks in the grid, and the same cells are pasted into the
 * workbook when there is one.
 */
#include "analysis/exp/Exp1.h"

#include "analysis/exp/SheetIndicators.h"
#include "analysis/grid/GridArithmetic.h"
#include "analysis/oms/OmsCommon.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>

namespace analysis {

namespace {

constexpr int kFirstProfileCol = 5;

// The counts of one profile on the indicator rows 1..48.
struct ProfileIndicators {
    QString heading; // the profile's name with " (абс.)"
    // Index 0 is unused, so an index is also the offset from the block's heading row. Index 48
    // stays zero, as its row is worked out in block().
    std::array<qint64, 49> rows{};
};
using Band = std::map<int, ProfileIndicators>;

void addInto(Band& target, const Band& source) {
    for (const auto& [profile, p] : source) {
        ProfileIndicators& t = target[profile];
        if (t.heading.isEmpty()) {
            t.heading = p.heading;
        }
        for (int k = 1; k <= 48; ++k) {
            t.rows[k] += p.rows[k];
        }
    }
}

// Good for a single run(): groups_ and region_ are not emptied at its start, so a second run() on
// the same object would add to the old sums.
class Exp1Pass {
public:
    Exp1Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : db_(db), options_(options), out_(out), grid_(out.grid), queries_(db, options, true) {}

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, 0, QString());
        grid_.setRowCount(1);
        cur_ = 1;
        std::vector<int> taken;
        for (const Institution& lpu : lpus) {
            if (TakesInstitution(lpu, options_, false)) {
                taken.push_back(lpu.id);
            }
        }
        queries_.read(taken, taken.size() == lpus.size());
        for (const Institution& lpu : lpus) {
            if (TakesInstitution(lpu, options_, false)) {
                institution(lpu);
            }
            out_.yield();
        }
        for (GroupBox box : TickedGroups(options_.groups, kGroupBlockOrder)) {
            // The caption row at cur_ - 1 stays empty here: a group title goes one row lower and
            // needs a longer grid. A group therefore takes 55 rows where an institution takes 54.
            grid_.setRowCount(cur_ + 1);
            const QString title = GroupName(box, GroupWording::CitiesSpaced) +
                                  CareCaptionPart(options_) + QStringLiteral(", ") +
                                  options_.fromName() + QStringLiteral(" - ") + options_.toName() +
                                  QStringLiteral(", ") + QString::number(options_.workYear) +
                                  QStringLiteral(", ") + DatabaseStateStamp();
            grid_.setCell(0, cur_, title);
            exportTitle(cur_);
            ++cur_;
            // A ticked group that gathered nothing gets an empty band from operator[] and is
            // printed without profile columns. The population of a group is asked for by its
            // negated block number, that of an institution by its id.
            block(box == GroupBox::WholeRegion ? region_ : groups_[GroupCode(box)],
                  GetPeopleCount(db_, -BlockNumber(box), options_.population), 52);
        }
    }

private:
    void exportTitle(int row) {
        if (out_.book != nullptr) {
            MarkBlockAtCursor(*out_.book, out_.cursor);
            PasteFilled(*out_.book, grid_, QStringLiteral("A2:A2"), out_.cursor, 0, row, 0, row,
                        'R');
        }
    }

    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        Band band;
        for (int run = 0; run < kIndicatorRunCount; ++run) {
            const std::vector<IndicatorHit> hits = queries_.fetch(run, lpu.id);
            // Run 0 brings the treated and their bed days, on which the ratios rest. Leaving
            // before cur_ moves means no gap in the grid.
            if (run == 0 && hits.empty()) {
                out_.line(QStringLiteral("- по ЛПУ (%1) не найден ни один отчет").arg(lpu.id));
                return;
            }
            for (const IndicatorHit& hit : hits) {
                QString problem;
                const std::optional<int> row = IndicatorQueries::rowOf(run, hit, problem);
                if (!problem.isEmpty()) {
                    out_.line(problem);
                }
                // Emergency admissions are the treated less the planned ones.
                if (!row || *row > 47) {
                    continue;
                }
                // Only run 0 sets the heading, so a profile first met in a later run has none and
                // block() prints no column for it. Counts are assigned, not added: a second hit
                // for the same profile and row would replace the first.
                ProfileIndicators& p = band[hit.profile];
                if (run == 0) {
                    p.heading = hit.profileName + QStringLiteral(" (абс.)");
                    p.rows[1] = hit.count;
                    p.rows[2] = hit.sum;
                } else if (run == kIntensiveRun) {
                    p.rows[18] = hit.sum;
                } else {
                    p.rows[*row] = hit.count;
                }
            }
        }
        grid_.setCell(0, cur_ - 1,
                      lpu.name + QStringLiteral(", ") + options_.fromName() +
                          QStringLiteral(" - ") + options_.toName() + QStringLiteral(", ") +
                          QString::number(options_.workYear) + CareCaptionPart(options_) +
                          QStringLiteral(", ") + DatabaseStateStamp());
        exportTitle(cur_ - 1);
        block(band, GetPeopleCount(db_, lpu.id, options_.population), 54);
        const int group = AccumulatorGroup(lpu, options_.workYear);
        if (group >= 1 && group <= 5) {
            addInto(groups_[group], band);
        }
        // The region is the institutions printed above it, those of no
        // group included.
        addInto(region_, band);
    }

    // The indicator block with its heading row at cur_.
    void block(const Band& band, const QString& population, int exportedRows) {
        // Rows h to h + 51 hold the block, h + 52 stays blank and h + 53 is the next institution's
        // caption. With h = 1 that caption is on row 54 and its heading on row 55.
        const int h = cur_;
        grid_.setRowCount(h + 54);
        OutHeader5(grid_, h);
        int col = kFirstProfileCol;
        for (const auto& [profile, p] : band) {
            if (p.heading.isEmpty()) {
                continue;
            }
            if (grid_.colCount() <= col) {
                grid_.setColCount(col + 1);
            }
            grid_.setCell(col, h, p.heading);
            for (int k = 1; k <= 48; ++k) {
                grid_.setCell(col, h + k, IntegerOrEmpty(p.rows[k]));
            }
            if (population != QStringLiteral("0")) {
                grid_.setCell(col, h + 49, population);
            }
            ++col;
        }
        const int last = std::max(col - 1, 4);
        CalcGridBack(grid_, 4, h + 1, last, h + 47, 'R');
        // The first row is taken from the second and the result goes to the third: row 20 is row 1
        // less row 21.
        CalcColC(grid_, h + 21, h + 1, h + 20, 4, last, '-');
        if (population != QStringLiteral("0")) {
            grid_.setCell(4, h + 49, population);
        }
        CalcColR(grid_, h + 49, h + 1, h + 50, 4, last, '/', 'C');
        CalcColR(grid_, h + 49, h + 2, h + 51, 4, last, '/', 'C');
        CalcColR(grid_, h + 1, h + 2, h + 3, 4, last, '/', 'C');
        CalcColC(grid_, h + 4, h + 1, h + 5, 4, last, '-');
        CalcColC(grid_, h + 47, h + 1, h + 48, 4, last, '-');
        const qint64 treated = CellInteger(grid_, 4, h + 1);
        if (treated != 0) {
            // Column 3 is the share of the treated of all profiles together: 50 of 200 gives 25.
            // Row 18 is a sum of days, not of patients, so it has no such share.
            for (int k = 4; k <= 48; ++k) {
                if (k != 18 && !grid_.cell(4, h + k).isEmpty()) {
                    grid_.setCell(3, h + k, CentsText(CellReal(grid_, 4, h + k) * 100.0 / treated));
                }
            }
        }
        // Must follow the loop above, which skips row 18 but not row 19: a percentage already
        // standing in column 4 would be taken for a count.
        CalcColR(grid_, h + 2, h + 18, h + 19, 4, last, '%', 'C');

        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A3:B54"), out_.cursor, 'C');
            for (int c = 3; c <= std::max(col - 1, 4); ++c) {
                PasteFilled(*out_.book, grid_, QStringLiteral("D3:D54"), out_.cursor, c, h, c,
                            h + 51, 'C');
            }
            out_.cursor.pasteCol = 1;
            out_.cursor.pasteRow += exportedRows;
            PasteEmpty(*out_.book, QStringLiteral("A55:A55"), out_.cursor, 'R');
        }
        cur_ += 54;
    }

    platform::fb::Database& db_;
    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    IndicatorQueries queries_;
    std::map<int, Band> groups_;
    Band region_;
    int cur_ = 1;
};

} // namespace

void CalcTS5(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    Exp1Pass(db, options, out).run(lpus);
}

} // namespace analysis
