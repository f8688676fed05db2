/*
 * Builds one table of sheet indicators per ticked group, with a column for each of its
 * institutions that has sheets and a total column at the end. A table is first filled with plain
 * counts, read through the queries or copied from columns_ when an earlier table already had the
 * institution. Then totals() sums the columns, works out the derived rows and turns counts into
 * shares of the treated. Only after that are the columns pasted into the workbook, if there is
 * one.
 */
#include "analysis/exp/Exp2.h"

#include "analysis/exp/SheetIndicators.h"
#include "analysis/grid/GridArithmetic.h"
#include "platform/sheet/Workbook.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

namespace analysis {

namespace {

class Exp2Pass {
public:
    Exp2Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : db_(db), options_(options), out_(out), grid_(out.grid), queries_(db, options, false) {}

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, 0, QString());
        grid_.setRowCount(1);
        cur_ = 2;
        const std::vector<GroupBox> parts =
            TickedGroups(options_.groups, kGroupBlockOrderWithDepartmental);
        std::vector<int> read;
        for (const Institution& lpu : lpus) {
            if (std::any_of(parts.begin(), parts.end(),
                            [&lpu](GroupBox box) { return InGroup(lpu, box); })) {
                read.push_back(lpu.id);
            }
        }
        queries_.read(read, read.size() == lpus.size());
        for (GroupBox box : parts) {
            // The departmental table's title has always been written without
            // the space.
            const QString separator =
                box == GroupBox::Departmental ? QStringLiteral(",") : QStringLiteral(", ");
            table(box, GroupName(box, GroupWording::TalmirClose) + separator, lpus);
        }
    }

private:
    // Widens the grid when the column is new. The plain setCell() calls on an institution's or the
    // total column rely on this having been called for that column first.
    void setColumn(int col, int row, const QString& text) {
        if (grid_.colCount() <= col) {
            grid_.setColCount(col + 1);
        }
        grid_.setCell(col, row, text);
    }

    // One institution's column; false when it has no sheets in the period.
    // An institution stands in its group's table and in the region's: its
    // figures are read once.
    bool institution(const Institution& lpu, int col, int h) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        const auto known = columns_.find(lpu.id);
        if (known != columns_.end()) {
            if (known->second.isEmpty()) {
                out_.line(QStringLiteral("- по ЛПУ (%1) не найден ни один отчет").arg(lpu.id));
                return false;
            }
            for (int k = 0; k <= 49; ++k) {
                setColumn(col, h + k, known->second[k]);
            }
            return true;
        }
        // The figures are copied before totals() turns this table's counts into shares: the next
        // table divides its copy again, so it must hold counts. Rows 50 and 51 are not kept, since
        // totals() works them out for each table.
        const bool found = readInstitution(lpu, col, h);
        QStringList& cells = columns_[lpu.id];
        if (found) {
            for (int k = 0; k <= 49; ++k) {
                cells << grid_.cell(col, h + k);
            }
        }
        return found;
    }

    // Nothing is written before run 0 has shown sheets, so on false the column is still free for
    // the next institution. A first hit with a zero count means no sheets, just as no hits do.
    bool readInstitution(const Institution& lpu, int col, int h) {
        for (int run = 0; run < kIndicatorRunCount; ++run) {
            const std::vector<IndicatorHit> hits = queries_.fetch(run, lpu.id);
            if (run == 0) {
                if (hits.empty() || hits.front().count == 0) {
                    out_.line(QStringLiteral("- по ЛПУ (%1) не найден ни один отчет").arg(lpu.id));
                    return false;
                }
                setColumn(col, h, lpu.name);
                grid_.setCell(col, h + 1, QString::number(hits.front().count));
                grid_.setCell(col, h + 2, QString::number(hits.front().sum));
                continue;
            }
            for (const IndicatorHit& hit : hits) {
                QString problem;
                const std::optional<int> row = IndicatorQueries::rowOf(run, hit, problem);
                if (!problem.isEmpty()) {
                    out_.line(problem);
                }
                if (!row) {
                    continue;
                }
                // These rows are kept as text with cents, which totals() reads back as reals,
                // while rows 1 and 2 are whole numbers. A hit for row 48 is stored as fetched,
                // whereas Exp1Pass gets that row by subtraction.
                if (run == kIntensiveRun) {
                    grid_.setCell(col, h + 18, CentsOrEmpty(static_cast<double>(hit.sum)));
                } else if (hit.count != 0) {
                    grid_.setCell(col, h + *row, CentsText(static_cast<double>(hit.count)));
                }
            }
        }
        const QString population = GetPeopleCount(db_, lpu.id, options_.population);
        if (population != QStringLiteral("0")) {
            grid_.setCell(col, h + 49, population);
        }
        return true;
    }

    void table(GroupBox part, const QString& prefix, const std::vector<Institution>& lpus) {
        const int h = cur_;
        grid_.setRowCount(h + 54);
        OutHeader5(grid_, h);
        // Columns 3 and 4 are the fixed share and total columns of Exp1Pass. Here they belong to
        // institutions or the total, so their heads are blanked before the columns are filled.
        grid_.setCell(3, h, QString());
        grid_.setCell(4, h, QString());
        grid_.setCell(0, h - 1,
                      prefix + careCaption() + QStringLiteral(", ") + options_.fromName() +
                          QStringLiteral(" - ") + options_.toName() + QStringLiteral(", ") +
                          QString::number(options_.workYear));
        if (out_.book != nullptr) {
            MarkBlockAtCursor(*out_.book, out_.cursor);
            PasteFilled(*out_.book, grid_, QStringLiteral("A2:A2"), out_.cursor, 0, h - 1, 0, h - 1,
                        'R');
        }
        // The last column in use; it moves on only when an institution had sheets. Of three
        // institutions, the second without sheets, the others stand in columns 3 and 4 and the
        // total in column 5.
        int rowNo = 2;
        for (const Institution& lpu : lpus) {
            if (InGroup(lpu, part) && institution(lpu, rowNo + 1, h)) {
                ++rowNo;
            }
            out_.yield();
        }
        const int t = rowNo + 1;
        setColumn(t, h, QStringLiteral("Итого"));
        totals(part, h, t);
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A3:B54"), out_.cursor, 'C');
            for (int c = 3; c <= t; ++c) {
                PasteFilled(*out_.book, grid_, QStringLiteral("D3:D54"), out_.cursor, c, h, c,
                            h + 51, 'C');
            }
            out_.cursor.pasteCol = 1;
            out_.cursor.pasteRow += 54;
            PasteEmpty(*out_.book, QStringLiteral("A55:A55"), out_.cursor, 'R');
        }
        // With h = 2 the title is on row 1 and the last indicator on row 53; row 54 stays blank
        // and the next title goes on row 55.
        cur_ += 54;
    }

    QString careCaption() const {
        const QString part = CareCaptionPart(options_);
        return part.isEmpty() ? part : part.mid(2);
    }

    // Sums and differences are taken while the cells still hold counts, and the shares come last.
    // The total's share thus rests on summed counts: 10 of 100 and 90 of 300 make 100 of 400,
    // which is 25 and not the mean of 10 and 30.
    void totals(GroupBox part, int h, int t) {
        // Without a standard: the treated less those with one.
        for (int c = 3; c < t; ++c) {
            const double without = CellReal(grid_, c, h + 1) - CellReal(grid_, c, h + 4);
            if (without != 0) {
                grid_.setCell(c, h + 5, CentsText(without));
            }
        }
        for (int k : {1, 2}) {
            qint64 sum = 0;
            for (int c = 3; c < t; ++c) {
                sum += CellInteger(grid_, c, h + k);
            }
            grid_.setCell(t, h + k, IntegerOrEmpty(sum));
        }
        for (int k = 3; k <= 49; ++k) {
            double sum = 0;
            for (int c = 3; c < t; ++c) {
                sum += CellReal(grid_, c, h + k);
            }
            grid_.setCell(t, h + k, CentsOrEmpty(sum));
        }
        CalcColR(grid_, h + 1, h + 2, h + 3, 3, t, '/', 'C');
        // The group's own population replaces the sum of its institutions' figures in row 49. When
        // it comes as "0", that sum stays and the two ratios below use it.
        const QString population = GetPeopleCount(db_, -BlockNumber(part), options_.population);
        if (population != QStringLiteral("0")) {
            grid_.setCell(t, h + 49, population);
        }
        CalcColR(grid_, h + 49, h + 1, h + 50, 3, t, '/', 'C');
        CalcColR(grid_, h + 49, h + 2, h + 51, 3, t, '/', 'C');
        // Row 20 is worked out from rows 1 and 21 in the total column too, and has to be done
        // before the next loop makes row 21 a share.
        for (int c = 3; c <= t; ++c) {
            const double treated = CellReal(grid_, c, h + 1);
            const double intensive = CellReal(grid_, c, h + 21);
            const double x = treated - intensive;
            grid_.setCell(c, h + 20, treated == 0 ? QString() : CentsOrEmpty(x));
        }
        // Counts become shares of the treated patients.
        for (int c = 3; c <= t; ++c) {
            if (grid_.cell(c, h + 1).isEmpty()) {
                continue;
            }
            const double treated = CellReal(grid_, c, h + 1);
            if (treated == 0) {
                continue;
            }
            // Row 1, the divisor, lies outside this range and keeps its count: 30 of 120 treated
            // becomes 25. Rows 18 and 19 concern days, not patients, and are handled below.
            for (int k = 4; k <= 48; ++k) {
                if (k == 18 || k == 19 || grid_.cell(c, h + k).isEmpty()) {
                    continue;
                }
                grid_.setCell(c, h + k, CentsText(CellReal(grid_, c, h + k) * 100.0 / treated));
            }
            const double bedDays = CellReal(grid_, c, h + 2);
            if (!grid_.cell(c, h + 18).isEmpty() && bedDays != 0) {
                const double intensive = CellReal(grid_, c, h + 18);
                // Intensive days as a percentage of all bed days: 40 of 1600 gives 2.5, and row 18
                // is then rewritten as a whole number, 40.
                const double share = RoundCents(intensive * 100.0 / bedDays);
                if (share != 0) {
                    grid_.setCell(c, h + 18, QString::number(qRound64(intensive)));
                }
                grid_.setCell(c, h + 19, CentsText(share));
            } else {
                grid_.setCell(c, h + 19, QString());
            }
        }
    }

    platform::fb::Database& db_;
    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    IndicatorQueries queries_;
    // Figures of the institutions already read (rows 0..49 of their
    // column); an empty list for one without sheets.
    std::map<int, QStringList> columns_;
    int cur_ = 2;
};

} // namespace

void CalcTS6(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    Exp2Pass(db, options, out).run(lpus);
}

} // namespace analysis
