// The books of the register window: the register of invoices and the
// profile breakdown of one register.
#include "checks/BookChecks.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "register/books/InvoiceRegister.h"
#include "register/breakdowns/BreakdownRules.h"

#include <QHash>

#include <array>
#include <map>

namespace checks {

namespace {

// The register's figures of every institution code, the way the register of
// invoices selects them, but read from the sheets alone.
const char* const kInvoiceFigures =
    "select l.id2, sum(m.kdoms) kd,\n"
    "sum(m.ocncost - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) -\n"
    "coalesce(m.mod_train_cost, 0) - coalesce(m.onech_cost, 0)) cost\n"
    "from reports r join mtl m on m.repn = r.repn join lpu l on l.id = r.lpu\n"
    "where r.tip_stac %EQ :ts and r.oplat = 1 and r.see1 = 1 and r.see2 = 1 and m.oplat = 1\n"
    "and extract(month from r.date_beg) >= :m1 and extract(month from r.date_end) <= :m2\n"
    "group by l.id2";

// The institution codes the register of invoices lists, with their group
// and the name their row shows.
const char* const kInvoiceInstitutions =
    "select l.id2, min(l.name) name, min(l.lpu_grps) grp from lpu l\n"
    "join reports r on r.lpu = l.id group by l.id2";

// The template's blocks, in the order of their subtotals: groups 1 to 4.
constexpr int kBlocks = 4;

// Group 0, which lookups give for an unknown name or code, has no block, and neither has a group
// above 4.
bool hasBlock(int group) {
    return group >= 1 && group <= kBlocks;
}

// Running sums of bed-days and money. The terms count how many amounts were added and go to
// ExpectSum along with the money.
struct Figures {
    double kd = 0;
    double cost = 0;
    int terms = 0;
    void add(double k, double c) {
        kd += k;
        cost += c;
        ++terms;
    }
};

// Checks one filled sheet in three ways: its own subtotals, the place of each institution, and the
// figures against the register by block and as a whole. The walk goes down the rows once and
// relies on the subtotals standing in group order.
void checkInvoiceSheet(Findings& out, const Table& table, const reg::InvoiceColumns& columns,
                       const QHash<QString, int>& groupOfName,
                       const std::map<int, Figures>& registerByGroup) {
    // The sheet shows no group, so it is found from the name in column 1. A name not in the map
    // gives 0, a group without a block.
    auto groupOf = [&](int row) { return groupOfName.value(table.text(row, 1), 0); };
    std::vector<int> figureColumns;
    for (int c : {columns.planKd, columns.planRub, columns.kdoms, columns.ocncost}) {
        // Only figures with a column number above zero take part in the row sums.
        if (c > 0) {
            figureColumns.push_back(c);
        }
    }
    RowTotals layout;
    layout.captionColumn = 1;
    layout.firstRow = reg::kInvoiceFirstRow;
    layout.columns = figureColumns;
    layout.subtotal = QRegularExpression(QStringLiteral("^Итого"));
    layout.total = QRegularExpression(QStringLiteral("^Всего"));
    // The grand total covers the municipal and regional institutions its
    // caption names; the others follow it on their own.
    layout.outsideAllowed = [&](int row) { return !hasBlock(groupOf(row)); };
    const Findings totals = CheckRowTotals(table, layout);
    out.insert(out.end(), totals.begin(), totals.end());

    // Each institution of a group with a block stands in its group's block;
    // the book's figures equal the register's, block by block.
    int block = 0;
    // Sums the institution rows of the whole sheet, those without a block included, for the last
    // two comparisons.
    Figures all;
    // Institution rows met since the last total row. Their block is known only when the subtotal
    // beneath them is reached.
    std::vector<int> pending;
    for (int row = reg::kInvoiceFirstRow; row <= table.rowCount(); ++row) {
        const QString caption = table.text(row, 1);
        const bool subtotal = caption.startsWith(QStringLiteral("Итого"));
        const bool total = caption.startsWith(QStringLiteral("Всего"));
        if (subtotal || total) {
            // The block's number is simply the count of total rows so far, so the first "Итого"
            // closes group 1 and the second group 2.
            ++block;
            for (int waiting : pending) {
                const int group = groupOf(waiting);
                // A group 3 institution above the second subtotal is reported, as the block there
                // is 2. Above the grand total any group with a block is out of place, since its
                // own subtotal should have closed it. Institutions without a block may stand
                // anywhere.
                if (hasBlock(group) && (total || group != block)) {
                    out.push_back({table.book(), table.sheet(), waiting,
                                   QStringLiteral("%1 of group %2 stands in the block of %3")
                                       .arg(table.text(waiting, 1))
                                       .arg(group)
                                       .arg(total ? QStringLiteral("the grand total")
                                                  : QStringLiteral("group %1").arg(block)),
                                   double(group), double(block)});
                }
            }
            // Each row is judged once, by the nearest total row below it.
            pending.clear();
            Figures expected;
            for (const auto& [group, figures] : registerByGroup) {
                // A subtotal expects its own group, the grand total groups 1 to 4. With 100
                // bed-days in group 1, 50 in group 2 and 30 in group 5, the first subtotal expects
                // 100 and the grand total 150; the 30 count only in the comparison after the loop.
                if (total ? hasBlock(group) : group == block) {
                    expected.kd += figures.kd;
                    expected.cost += figures.cost;
                    expected.terms += figures.terms;
                }
            }
            const QString against = QStringLiteral(" against the register");
            ExpectSum(out, table, row, ColumnLetters(columns.kdoms) + u' ' + caption + against,
                      expected.kd, table.value(row, columns.kdoms));
            ExpectSum(out, table, row, ColumnLetters(columns.ocncost) + u' ' + caption + against,
                      expected.cost, table.value(row, columns.ocncost), expected.terms);
            // Total rows must not reach the sums below, or their figures would be counted twice.
            continue;
        }
        if (caption.isEmpty()) {
            continue;
        }
        // Any other row with a caption is taken for an institution.
        pending.push_back(row);
        all.add(table.value(row, columns.kdoms), table.value(row, columns.ocncost));
    }
    // What is left has no total row beneath it. That is the right place for institutions without a
    // block, and for no others.
    for (int waiting : pending) {
        if (hasBlock(groupOf(waiting))) {
            out.push_back({table.book(), table.sheet(), waiting,
                           QStringLiteral("%1 of group %2 stands below the grand total")
                               .arg(table.text(waiting, 1))
                               .arg(groupOf(waiting)),
                           double(groupOf(waiting)), 0});
        }
    }
    // Takes in every group, 0 included, so figures of an institution that could not be placed
    // still have to appear on the sheet.
    Figures expected;
    for (const auto& [group, figures] : registerByGroup) {
        expected.kd += figures.kd;
        expected.cost += figures.cost;
        expected.terms += figures.terms;
    }
    // Row 0 marks a finding about the sheet as a whole.
    ExpectSum(out, table, 0, QStringLiteral("bed-days of every institution against the register"),
              expected.kd, all.kd);
    ExpectSum(out, table, 0, QStringLiteral("amount of every institution against the register"),
              expected.cost, all.cost, expected.terms);
}

} // namespace

// Fills every sheet of the invoice register from its template and checks each one against figures
// read by a separate query. Findings of all the sheets are returned together.
Findings CheckInvoiceRegister(platform::fb::Database& db, const QString& templates, int workYear,
                              int monthFrom, int monthTo, bool planned) {
    Findings out;
    // Names both the template file and the findings' book, so the planned form opens its own
    // template.
    const QString name = planned ? QStringLiteral("t48M") : QStringLiteral("t48");
    const QString bookName =
        QStringLiteral("%1 months %2-%3").arg(name).arg(monthFrom).arg(monthTo);
    auto book = platform::sheet::Workbook::openTemplate(templates, name + QStringLiteral(".xlt"));

    // Two ways to the same group: by name for the rows of the sheet, by code for the rows of the
    // register. Both are filled from one result, so they agree.
    QHash<QString, int> groupOfName;
    QHash<qint64, int> groupOfCode;
    const platform::fb::ResultTable institutions =
        platform::fb::Query(db, QString::fromLatin1(kInvoiceInstitutions)).open();
    for (int r = 0; r < institutions.rowCount(); ++r) {
        const int group = static_cast<int>(institutions.integer(r, 2));
        // Trimmed, as the name has to equal the caption read back from the sheet.
        groupOfName.insert(institutions.text(r, 1).trimmed(), group);
        groupOfCode.insert(institutions.integer(r, 0), group);
    }

    platform::fb::Query figures(db, QString::fromLatin1(kInvoiceFigures));
    for (const reg::InvoiceSheet& kind : reg::InvoiceSheets()) {
        const QString sheetName = QString::fromUtf8(kind.name);
        reg::FillInvoiceSheet(*book, db, sheetName, monthFrom, monthTo, false, planned, workYear);

        // The comparison sign differs between sheets. It goes in as a macro because an SQL
        // parameter can carry a value but not an operator, and it must be set before the query is
        // opened.
        figures.setMacro(QStringLiteral("EQ"), QString::fromLatin1(kind.eq));
        figures.setParam(QStringLiteral("ts"), kind.ts);
        figures.setParam(QStringLiteral("m1"), monthFrom);
        figures.setParam(QStringLiteral("m2"), monthTo);
        const platform::fb::ResultTable rows = figures.open();
        std::map<int, Figures> byGroup;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // A code without a known group falls under 0 and is kept for the whole-sheet
            // comparison. The first use of a group starts it from zero.
            byGroup[groupOfCode.value(rows.integer(r, 0), 0)].add(rows.number(r, 1),
                                                                  rows.number(r, 2));
        }
        // Taken only after the sheet has been filled, as the check is meant to see the finished
        // cells.
        const Table table = Table::fromSheet(bookName, book->sheet(sheetName));
        checkInvoiceSheet(out, table, reg::InvoiceColumnsFor(sheetName, planned), groupOfName,
                          byGroup);
    }
    return out;
}

// Writes one register's profile breakdown to its template, checks that the rows add up to the
// total, then compares four figures of the total row with sums taken straight from the register's
// sheets.
Findings CheckProfileBreakdown(platform::fb::Database& db, const QString& templates, qint64 repn) {
    Findings out;
    const platform::fb::ResultTable head =
        platform::fb::Query(db,
                            QStringLiteral("select oplat from reports where repn = %1").arg(repn))
            .open();
    // A register that isn't found is treated as payment source 1. The breakdown and the comparing
    // query both use this value, so they select by the same source.
    const int oplat = head.rowCount() > 0 ? static_cast<int>(head.integer(0, 0)) : 1;
    // The register's own payment source, as the breakdown shows it when the
    // sheets carry their own.
    const reg::ProfileBreakdown breakdown = reg::LoadProfileBreakdown(db, repn, 1, oplat);
    auto book = platform::sheet::Workbook::openTemplate(templates, QStringLiteral("t38.xlt"));
    // The writer returns the row of the total, which moves with the number of profiles. Both
    // checks below depend on it.
    const int totalRow = reg::WriteProfileSheet(*book, {}, breakdown.rows);
    const Table table =
        Table::fromSheet(QStringLiteral("t38 register %1").arg(repn), book->activeSheet());

    RowTotals layout;
    layout.captionColumn = 1;
    layout.firstRow = 11;
    layout.lastRow = totalRow;
    layout.columns = {2, 3, 4, 5, 6, 7, 8, 9};
    layout.total = QRegularExpression(QStringLiteral("^Итого"));
    const Findings totals = CheckRowTotals(table, layout);
    out.insert(out.end(), totals.begin(), totals.end());

    platform::fb::Query sheets(
        db, QStringLiteral(
                "select count(*), sum(m.kd), sum(m.kdoms),\n"
                "sum(m.ocncost - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) -\n"
                "coalesce(m.mod_train_cost, 0))\n"
                "from mtl m join stacion s on s.id_ill = m.id_ill\n"
                "where s.repn = :repn and m.oplat = :oplat"));
    sheets.setParam(QStringLiteral("repn"), repn);
    sheets.setParam(QStringLiteral("oplat"), oplat);
    const platform::fb::ResultTable expected = sheets.open();
    // The aggregate gives one row even for an empty register, so the count can be read without
    // asking for the number of rows.
    const int count = static_cast<int>(expected.integer(0, 0));
    // The order must follow the query's select list: entry i is compared with result column i, and
    // the number is the sheet's column. Entry 3 sets the fourth expression, the money, against
    // column F. Column 5 is not compared here.
    static const std::array<std::pair<int, const char*>, 4> compared{
        {{2, "sheets"}, {3, "bed-days"}, {4, "paid bed-days"}, {6, "territorial programme"}}};
    for (int i = 0; i < 4; ++i) {
        const auto& [column, what] = compared[i];
        // Only the money is a sum of many separate amounts, so it alone passes the number of
        // sheets; the counts and bed-days pass 1.
        ExpectSum(out, table, totalRow,
                  QStringLiteral("%1 %2 against the register").arg(ColumnLetters(column), what),
                  expected.number(0, i), table.value(totalRow, column), i == 3 ? count : 1);
    }
    return out;
}

} // namespace checks
