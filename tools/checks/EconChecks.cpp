// The bill analyses of the analysis window: the billed-amount structure
// (ЭКОН7) and the cost of a bed-day (ЭКОН3), against each other and against
// the register.
#include "checks/BookChecks.h"
#include "checks/BookRuns.h"

#include "analysis/econ/Econ3.h"
#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <algorithm>
#include <map>

namespace checks {

namespace {

// Per institution and month of the local accepted round-the-clock
// compulsory-insurance registers: every sheet's billed amount, the part of
// the sheets paid from the register's own source, and the sheets' own cost
// and paid bed-days. An empty part of a sum counts as nothing.
const char* const kBilledByMonth =
    "select r.lpu, extract(month from r.date_beg) mon,\n"
    "sum(coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0)) billed,\n"
    "sum(iif(m.oplat = r.oplat, coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0), 0)) own,\n"
    "sum(coalesce(m.ocncost, 0)) main_cost,\n"
    "sum(iif(m.oplat = r.oplat, m.kdoms, 0)) own_kd\n"
    "from reports r join mtl m on m.repn = r.repn\n"
    "where r.see1 = 1 and r.see2 = 1 and r.inogor = '0' and r.tip_stac = 1 and r.oplat = 1\n"
    "and r.date_beg >= :db and r.date_end <= :de\n"
    "group by 1, 2";

// One row of the query above, in the same field order. With a sheet of 100 + 20 from the
// register's own source and one of 50 + 0 from another, billed is 170, own is 120 and mainCost is
// 150. The zero defaults stand for an institution and month without a register.
struct Billed {
    double billed = 0;
    double own = 0;
    double mainCost = 0;
    double ownKd = 0;
};
using BilledKey = std::pair<int, int>; // institution, month

// The institution a block's title begins with; 0 for a group block.
class TitleNames {
public:
    explicit TitleNames(const std::vector<analysis::Institution>& lpus) : lpus_(lpus) {
        // Longer names are tried first because a name may itself contain a comma. With "ЦРБ" and
        // "ЦРБ, филиал", the title "ЦРБ, филиал, ..." begins with both names and a comma, and only
        // this order finds the second.
        std::sort(lpus_.begin(), lpus_.end(), [](const auto& a, const auto& b) {
            return a.name.trimmed().size() > b.name.trimmed().size();
        });
    }
    // The comma after the name is required, so a name that is merely the beginning of another word
    // does not match. The result 0 means that no institution fits, and callers treat it as such.
    int institutionOf(const QString& title) const {
        for (const analysis::Institution& lpu : lpus_) {
            if (title.startsWith(lpu.name.trimmed() + QStringLiteral(","))) {
                return lpu.id;
            }
        }
        return 0;
    }

private:
    std::vector<analysis::Institution> lpus_;
};

// ---- ЭКОН7 ----

constexpr int kEcon7Amounts = 11;
// The position is the row's offset inside a block, and the checks use it as a number: 0 is the
// whole, 4 the main disease's total, 5 to 7 the accompanying diseases and 8 their total. The texts
// serve only to name a finding.
const char* const kEcon7Rows[kEcon7Amounts] = {"Всего по реестру",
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

struct Econ7Block {
    int titleRow = 0;
    int institution = 0; // 0 for the region's block
    bool region = false;
    // The "Показатели" row follows the title and one more row comes before the amounts. A block
    // titled in row 1 has that header in row 2 and its eleven amounts in rows 4 to 14.
    int amountRow(int k) const { return titleRow + 3 + k; }
};

// Money columns of the month m (0 = the first month) and of the period.
int econ7MonthColumn(int m) {
    // Each month takes two columns and the first holds the money: month 0 is in column 2, month 1
    // in column 4 and month 11 in column 24. Passing the number of months gives the period's
    // column, 26 for a full year.
    return 2 * m + 2;
}

// First finds the blocks, then checks each one while adding up the institutions. The region's
// block is compared with the sums gathered so far, so it has to come after the institutions'
// blocks. The monthly totals left in byMonth are needed later by checkEcon3.
void checkEcon7(Findings& out, const Table& t, int months, const TitleNames& names,
                const std::map<BilledKey, Billed>& billed, std::map<BilledKey, double>& byMonth) {
    const int totalColumn = econ7MonthColumn(months);
    std::vector<Econ7Block> blocks;
    // Begins at row 2 because a block's title is read from the row above its header.
    for (int row = 2; row <= t.rowCount(); ++row) {
        if (t.text(row, 1) == QStringLiteral("Показатели")) {
            Econ7Block block;
            block.titleRow = row - 1;
            const QString title = t.text(block.titleRow, 1);
            block.region = title.startsWith(QStringLiteral("Вся область"));
            block.institution = block.region ? 0 : names.institutionOf(title);
            blocks.push_back(block);
        }
    }
    // Without this finding an empty table would produce no differences and look like a correct
    // one.
    if (blocks.empty()) {
        out.push_back({t.book(), t.sheet(), 0, QStringLiteral("no block"), 0, 0});
        return;
    }
    auto caption = [&](int k, int column) {
        return QStringLiteral("%1 %2").arg(ColumnLetters(column), QString::fromUtf8(kEcon7Rows[k]));
    };
    // Indexed by amount and month, with one extra element for the period column, so that column is
    // compared like the months.
    std::vector<std::vector<double>> institutions(kEcon7Amounts,
                                                  std::vector<double>(months + 1, 0.0));
    int institutionBlocks = 0;
    for (const Econ7Block& b : blocks) {
        for (int k = 0; k < kEcon7Amounts; ++k) {
            double monthsSum = 0;
            for (int m = 0; m < months; ++m) {
                monthsSum += t.value(b.amountRow(k), econ7MonthColumn(m));
            }
            // The last argument is the number of printed amounts added up, here one for each
            // month.
            ExpectSum(out, t, b.amountRow(k), caption(k, totalColumn) + QStringLiteral(" (period)"),
                      monthsSum, t.value(b.amountRow(k), totalColumn), months);
        }
        for (int m = 0; m <= months; ++m) {
            const int c = econ7MonthColumn(m);
            ExpectSum(out, t, b.amountRow(8), caption(8, c),
                      t.value(b.amountRow(5), c) + t.value(b.amountRow(6), c) +
                          t.value(b.amountRow(7), c),
                      t.value(b.amountRow(8), c), 3);
            // The billed total holds the main disease's cost and more.
            const double whole = t.value(b.amountRow(0), c);
            const double main = t.value(b.amountRow(4), c);
            // The test goes one way, since the whole may well exceed this part. The margin is half
            // of a hundredth: 100.00 against 100.00 passes, while 100.01 against 100.00 is
            // reported.
            if (main > whole + 0.005) {
                out.push_back({t.book(), t.sheet(), b.amountRow(0),
                               caption(0, c) + QStringLiteral(" below its part ") +
                                   QString::fromUtf8(kEcon7Rows[4]),
                               main, whole});
            }
        }
        // The region's block ends here, so its amounts are not added to the institutions' sums.
        if (b.region) {
            for (int k = 0; k < kEcon7Amounts; ++k) {
                for (int m = 0; m <= months; ++m) {
                    ExpectSum(out, t, b.amountRow(k),
                              caption(k, econ7MonthColumn(m)) +
                                  QStringLiteral(" against the institutions' blocks"),
                              institutions[k][m], t.value(b.amountRow(k), econ7MonthColumn(m)),
                              institutionBlocks);
                }
            }
            continue;
        }
        // Counted and added before the title is looked up, so a block with an unknown title still
        // takes part in the region's sum and causes one finding instead of a series of them.
        ++institutionBlocks;
        for (int k = 0; k < kEcon7Amounts; ++k) {
            for (int m = 0; m <= months; ++m) {
                institutions[k][m] += t.value(b.amountRow(k), econ7MonthColumn(m));
            }
        }
        if (b.institution == 0) {
            out.push_back({t.book(), t.sheet(), b.titleRow,
                           QStringLiteral("no institution titled ") + t.text(b.titleRow, 1), 0, 0});
            continue;
        }
        for (int m = 0; m < months; ++m) {
            const int c = econ7MonthColumn(m);
            // A missing key gives zeros, so an amount printed for a month without a register is
            // reported as a difference.
            const Billed expected = [&] {
                // The table's months count from 0 and the register's from 1. Adding 1 is enough
                // only because the checked period begins in January.
                const auto it = billed.find({b.institution, m + 1});
                return it == billed.end() ? Billed{} : it->second;
            }();
            ExpectSum(out, t, b.amountRow(0),
                      caption(0, c) + QStringLiteral(" against the register"), expected.billed,
                      t.value(b.amountRow(0), c), 2);
            ExpectSum(out, t, b.amountRow(4),
                      caption(4, c) + QStringLiteral(" against the register"), expected.mainCost,
                      t.value(b.amountRow(4), c), 2);
            byMonth[{b.institution, m + 1}] = t.value(b.amountRow(0), c);
        }
    }
}

// ---- ЭКОН3 ----

// Table column of a month (1..12) and of the quarter ends.
int econ3MonthColumn(int month) {
    return analysis::PeriodIndexOfMonth(month) + 2;
}
// Columns 3 to 18 hold sixteen periods: these four quarter ends and the twelve months in 3 to 5, 7
// to 9, 11 to 13 and 15 to 17.
constexpr int kEcon3Quarters[4] = {6, 10, 14, 18};

void checkEcon3(Findings& out, const Table& t, const TitleNames& names,
                const std::map<BilledKey, Billed>& billed,
                const std::map<BilledKey, double>& econ7) {
    // The size is 19 so that the table's own column number, up to 18, can be the index; the first
    // three elements stay unused.
    std::vector<double> institutionsKd(19, 0.0);
    std::vector<double> institutionsCost(19, 0.0);
    int institutionBlocks = 0;
    bool any = false;
    for (int row = 2; row <= t.rowCount(); ++row) {
        if (t.text(row, 2) != QStringLiteral("предъявлено, руб ф.")) {
            continue;
        }
        any = true;
        // The billed row is the anchor of a block: bed-days stand one row above it and the title
        // two rows above.
        const int kdRow = row - 1;
        const QString title = t.text(row - 2, 2);
        for (int r : {kdRow, row}) {
            // The sum is not reset between quarters, because a quarter's column runs from the
            // start of the year. With 10 in each month the four columns must show 30, 60, 90 and
            // 120, made of 3, 6, 9 and 12 amounts.
            double running = 0;
            for (int q = 0; q < 4; ++q) {
                for (int month = 3 * q + 1; month <= 3 * q + 3; ++month) {
                    running += t.value(r, econ3MonthColumn(month));
                }
                ExpectSum(out, t, r,
                          QStringLiteral("%1 %2 (months to its quarter's end)")
                              .arg(ColumnLetters(kEcon3Quarters[q]), t.text(r, 2)),
                          running, t.value(r, kEcon3Quarters[q]), 3 * (q + 1));
            }
        }
        // As in ЭКОН7, the region is compared with what the blocks before it added up, and it is
        // kept out of those sums.
        if (title.startsWith(QStringLiteral("Вся область"))) {
            for (int c = 3; c <= 18; ++c) {
                ExpectSum(out, t, kdRow,
                          ColumnLetters(c) + QStringLiteral(" койко-дней against the institutions"),
                          institutionsKd[c], t.value(kdRow, c));
                ExpectSum(out, t, row,
                          ColumnLetters(c) +
                              QStringLiteral(" предъявлено against the institutions"),
                          institutionsCost[c], t.value(row, c), institutionBlocks);
            }
            continue;
        }
        ++institutionBlocks;
        // Quarter columns are added along with the months, so the region's quarters are compared
        // directly and not only through their months.
        for (int c = 3; c <= 18; ++c) {
            institutionsKd[c] += t.value(kdRow, c);
            institutionsCost[c] += t.value(row, c);
        }
        const int lpu = names.institutionOf(title);
        if (lpu == 0) {
            out.push_back({t.book(), t.sheet(), row - 2,
                           QStringLiteral("no institution titled ") + title, 0, 0});
            continue;
        }
        for (int month = 1; month <= 12; ++month) {
            const int c = econ3MonthColumn(month);
            const auto it = billed.find({lpu, month});
            const Billed expected = it == billed.end() ? Billed{} : it->second;
            // This table covers sheets paid from the register's own source, so it is held against
            // ownKd and own, not against the full billed amount.
            ExpectSum(out, t, kdRow,
                      ColumnLetters(c) + QStringLiteral(" койко-дней against the register"),
                      expected.ownKd, t.value(kdRow, c));
            ExpectSum(out, t, row,
                      ColumnLetters(c) + QStringLiteral(" предъявлено against the register"),
                      expected.own, t.value(row, c), 2);
            // ЭКОН7 bills every sheet of a register, ЭКОН3 those of the
            // register's own source: they differ by the other sources' sheets.
            const auto seven = econ7.find({lpu, month});
            // With 120 printed here, 170 billed and 120 own in the register, 120 + (170 - 120) =
            // 170 must be the ЭКОН7 total. A month that ЭКОН7 did not record counts as 0, so a
            // billed month missing there is reported.
            ExpectSum(out, t, row,
                      ColumnLetters(c) +
                          QStringLiteral(" ЭКОН7 Всего по реестру against предъявлено and the "
                                         "sheets of other sources"),
                      t.value(row, c) + (expected.billed - expected.own),
                      seven == econ7.end() ? 0.0 : seven->second, 3);
        }
    }
    if (!any) {
        out.push_back({t.book(), t.sheet(), 0, QStringLiteral("no block"), 0, 0});
    }
}

} // namespace

// The order matters: the register is read first because both checks use it, and ЭКОН7 goes before
// ЭКОН3 because the latter compares itself with the monthly totals the former collects. Findings
// of both go into one list.
Findings CheckBillAnalyses(platform::fb::Database& db, int workYear) {
    Findings out;
    const analysis::PassOptions options = LocalCareYearOptions(workYear);
    const std::vector<analysis::Institution> lpus = analysis::LoadInstitutions(db);
    const TitleNames names(lpus);

    std::map<BilledKey, Billed> billed;
    platform::fb::Query query(db, QString::fromLatin1(kBilledByMonth));
    // The limits come from the same options as the calculations, so register and tables cover the
    // same period.
    query.setParam(QStringLiteral("db"), options.periodStart());
    query.setParam(QStringLiteral("de"), options.periodEnd());
    const platform::fb::ResultTable rows = query.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Columns are taken by position: institution and month form the key, and the other four
        // follow the field order of Billed. A change to the select list must be repeated here.
        billed[{static_cast<int>(rows.integer(r, 0)), static_cast<int>(rows.integer(r, 1))}] = {
            rows.number(r, 2), rows.number(r, 3), rows.number(r, 4), rows.number(r, 5)};
    }

    // The same starting shape that MakeWindowBook gives ЭКОН7: 5 columns, 2 rows, 2 fixed columns
    // and 1 fixed row. No workbook is passed in the output, so the result is read back from the
    // grid itself.
    analysis::TextGrid econ7(5, 2, 2, 1);
    analysis::PassOutput out7{econ7, {}, nullptr, {}, {}};
    analysis::CalcTS13(db, lpus, options, out7);
    std::map<BilledKey, double> econ7ByMonth;
    checkEcon7(out, Table::fromGrid(QStringLiteral("ЭКОН7"), QStringLiteral("SGEcon7"), econ7),
               options.toMonth - options.fromMonth + 1, names, billed, econ7ByMonth);

    analysis::TextGrid econ3(18, 2, 2, 1);
    analysis::PassOutput out3{econ3, {}, nullptr, {}, {}};
    analysis::CalcTS3(db, lpus, options, out3);
    checkEcon3(out, Table::fromGrid(QStringLiteral("ЭКОН3"), QStringLiteral("SGOneKD"), econ3),
               names, billed, econ7ByMonth);
    return out;
}

// Checks ЭКОН8 twice over: the rows inside each block against its total, then the region's total
// against those of the institutions. Only columns 3, 4 and 6 take part, as a sum of ratios would
// mean nothing.
Findings CheckCareIndicators(platform::fb::Database& db, int workYear) {
    Findings out;
    analysis::Econ8Options options;
    options.pass = LocalCareYearOptions(workYear);
    options.payments.oms = true;
    options.byProfile = true;
    analysis::TextGrid grid(7, 2, 2, 1);
    analysis::PassOutput pass{grid, {}, nullptr, {}, {}};
    analysis::CalcTS14(db, analysis::LoadInstitutions(db), options, pass);
    const Table t = Table::fromGrid(QStringLiteral("ЭКОН8"), QStringLiteral("SGEcon8"), grid);

    // Cost, paid bed-days and cases add up; the ratios between them do not.
    const std::vector<int> columns{3, 4, 6};
    RowTotals layout;
    layout.captionColumn = 2;
    layout.firstRow = 2;
    layout.columns = columns;
    // Anchored at both ends so that only a caption of exactly this word counts as a total, the
    // same rule as the comparison in the loop below.
    layout.total = QRegularExpression(QStringLiteral("^ИТОГО$"));
    const Findings totals = CheckRowTotals(t, layout);
    out.insert(out.end(), totals.begin(), totals.end());

    // The region's block adds the institutions' blocks.
    std::vector<double> institutions(columns.size(), 0.0);
    int blocks = 0;
    bool region = false;
    for (int row = 2; row <= t.rowCount(); ++row) {
        // A number in the first column with a text in the second marks a block's title. The flag
        // set here holds until the next title and tells which kind of block the following total
        // belongs to.
        if (t.number(row, 1).has_value() && !t.text(row, 2).isEmpty()) {
            region = t.text(row, 2).startsWith(QStringLiteral("Вся область"));
            continue;
        }
        if (t.text(row, 2) != QStringLiteral("ИТОГО")) {
            continue;
        }
        // An institution's total is added and the region's is compared, so this too relies on the
        // region's block coming last.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (region) {
                ExpectSum(out, t, row,
                          QStringLiteral("%1 ИТОГО against the institutions' blocks")
                              .arg(ColumnLetters(columns[i])),
                          institutions[i], t.value(row, columns[i]), blocks);
            } else {
                institutions[i] += t.value(row, columns[i]);
            }
        }
        blocks += region ? 0 : 1;
    }
    // Only institutions are counted, so a table with nothing but the region's block is reported as
    // well as an empty one.
    if (blocks == 0) {
        out.push_back({t.book(), t.sheet(), 0, QStringLiteral("no block"), 0, 0});
    }
    return out;
}

} // namespace checks
