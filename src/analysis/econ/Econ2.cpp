/*
 * Builds a bed-day report: for each reporting institution it counts sheets and sums their days per
 * profile, then writes a title, numbered rows and a total line. The same query rows are also added
 * to in-memory group totals, from which the closing group blocks are written without another
 * query. The institutions must therefore all be handled before the first group block. Output goes
 * to the text grid and, when a workbook is supplied, is copied from there to template-formatted
 * rows; one running grid row is shared by all the writing steps.
 */
#include "analysis/econ/Econ2.h"

#include "analysis/grid/GridArithmetic.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <QStringList>

#include <map>

namespace analysis {

// The profile's name is joined to the grouped rows, not to every sheet: a
// profile has one name (TIP_PROF is the key), so the groups are the same.
const char* const SQLKD = "select g.rprf, p.NAME, g.CNT, g.SUMKD from\r\n"
                          "(select mt.PR_OMS rprf, count(*) CNT, sum(mt.KD) SUMKD\r\n"
                          "from MTL mt\r\n"
                          "where mt.REPN in %repn %oplat\r\n"
                          "group by mt.PR_OMS) g\r\n"
                          "left join PROFIL p on p.TIP_PROF = g.rprf\r\n"
                          "order by g.rprf";

namespace {

// Grid row 0 is never written by this pass; the first title lands on row 1.
constexpr int kFirstRow = 1;

struct ProfileTotals {
    QString name;
    qint64 bedDays = 0;
    qint64 sheets = 0;
};
// Profile code -> totals; a map, since profile codes of 100 and more exist.
using GroupTotals = std::map<int, ProfileTotals>;

// The first use of a profile creates a zeroed entry, so no separate initialisation is needed.
// Counts accumulate, while the name is simply overwritten.
void addTo(GroupTotals& totals, int profile, const QString& name, qint64 bedDays, qint64 sheets) {
    ProfileTotals& t = totals[profile];
    t.name = name;
    t.bedDays += bedDays;
    t.sheets += sheets;
}

class Econ2Pass {
public:
    Econ2Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), finder_(db, options),
          sheets_(db, QString::fromUtf8(SQLKD)) {
        // The payment filter is the same for the whole pass, so it is set once here, while repn
        // changes per institution. The macro carries its own leading "and" because with no split
        // it expands to nothing and the where clause must still parse.
        sheets_.setMacro(QStringLiteral("oplat"),
                         options.mtlPaySplit != 0
                             ? QStringLiteral("and ") +
                                   PaymentCondition(QStringLiteral("mt.oplat"), options.payments)
                             : QString());
    }

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, kFirstRow, QString());
        grid_.setRowCount(kFirstRow + 1);
        row_ = kFirstRow;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A2:E2"), out_.cursor, 'R');
        }
        ForEachReportingInstitution(lpus, options_, finder_, out_, false,
                                    [this](const Institution& lpu, const auto& registers) {
                                        institutionBlock(lpu, registers);
                                    });
        for (const GroupBlock& block : GroupBlocks(options_, true)) {
            groupBlock(block);
        }
    }

private:
    // Only ever grows the grid, so rows already written are never cut off.
    void ensureRows(int rows) {
        if (grid_.rowCount() < rows) {
            grid_.setRowCount(rows);
        }
    }

    void title(const QString& text) {
        ensureRows(row_ + 1);
        grid_.setCell(1, row_, text);
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("A3:A3"), out_.cursor, 1, row_, 1, row_,
                        'R');
        }
        ++row_;
    }

    // Fills the grid only; the workbook copy waits for totalAndExport. Column 4 is derived from
    // columns 2 and 3, so it is calculated after both are set.
    void dataRow(int number, const QString& name, qint64 bedDays, qint64 sheets) {
        ensureRows(row_ + 1);
        grid_.setCell(0, row_, QString::number(number));
        grid_.setCell(1, row_, name);
        grid_.setCell(2, row_, IntegerOrEmpty(bedDays));
        grid_.setCell(3, row_, IntegerOrEmpty(sheets));
        CalcColR(grid_, 3, 2, 4, row_, row_, '/', 'R');
        ++row_;
    }

    // The total of the rows from `first`, then the block's workbook rows.
    void totalAndExport(int first) {
        ensureRows(row_ + 1);
        grid_.setCell(1, row_, QStringLiteral("ВСЕГО"));
        // An empty block has no rows to sum. Otherwise, with a title on row 1 and three data rows
        // on 2 to 4, first is 2 and the total is on row 5.
        if (row_ > first) {
            CalcGrid(grid_, 2, first, 3, row_, 'C');
        }
        // The ratio is worked out from the summed columns, since adding up the rows' ratios would
        // give a wrong figure.
        CalcColR(grid_, 3, 2, 4, row_, row_, '/', 'R');
        if (out_.book != nullptr) {
            for (int r = first; r <= row_; ++r) {
                PasteFilled(*out_.book, grid_, QStringLiteral("A4:E4"), out_.cursor, 0, r, 4, r,
                            'R');
            }
            PasteEmpty(*out_.book, QStringLiteral("A5:A5"), out_.cursor, 'R');
        }
        // Skips the total and leaves one blank grid row before the next title, matching the empty
        // A5 row pasted into the workbook.
        row_ += 2;
        ensureRows(row_ + 1);
    }

    void institutionBlock(const Institution& lpu, const std::vector<AcceptedRegister>& registers) {
        sheets_.setMacro(QStringLiteral("repn"), RegisterNumberList(registers));
        const platform::fb::ResultTable table = sheets_.open();

        title(PeriodTitle(lpu.name, options_));
        const int first = row_;
        const int group = AccumulatorGroup(lpu, options_.workYear);
        for (int r = 0; r < table.rowCount(); ++r) {
            const int profile = static_cast<int>(table.integer(r, 0));
            const QString name = table.text(r, 1).trimmed();
            // The query returns the count before the day sum, the reverse of the argument order of
            // dataRow and addTo.
            const qint64 sheets = table.integer(r, 2);
            const qint64 bedDays = table.integer(r, 3);
            dataRow(r + 1, name, bedDays, sheets);
            // Institutions outside groups 1 to 5 count only towards the region. kRegionGroup must
            // stay outside that range, or sheets would be added twice.
            if (group >= 1 && group <= 5) {
                addTo(totals_[group], profile, name, bedDays, sheets);
            }
            addTo(totals_[kRegionGroup], profile, name, bedDays, sheets);
        }
        totalAndExport(first);
    }

    void groupBlock(const GroupBlock& block) {
        // The prefixes of this table carry two blanks after the comma.
        title(block.prefix + QStringLiteral("  ") + PeriodSuffix(options_));
        const int first = row_;
        int number = 1;
        // A group without any institution gets an empty map here, so its block still shows a title
        // and a total line. The map's key order keeps profiles ascending, as in the query.
        for (const auto& [profile, t] : totals_[block.group]) {
            if (t.bedDays == 0 && t.sheets == 0) {
                continue;
            }
            // The number advances only for printed rows, so skipped profiles leave no gaps.
            dataRow(number++, t.name, t.bedDays, t.sheets);
        }
        totalAndExport(first);
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    RegisterFinder finder_;
    platform::fb::Query sheets_;
    std::map<int, GroupTotals> totals_;
    int row_ = kFirstRow;
};

} // namespace

void CalcTS2(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    Econ2Pass(db, options, out).run(lpus);
}

} // namespace analysis
