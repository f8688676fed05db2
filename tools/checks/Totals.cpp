/*
 * Compares the totals printed in a table with sums recomputed from its own cells, down the rows
 * and across the columns. Both checks pass each pair of figures through one comparison, whose
 * tolerance grows with the number of figures added. What disagrees is collected as findings, so a
 * check goes on after the first one.
 */
#include "checks/Totals.h"

#include <algorithm>
#include <cmath>

namespace checks {

QString Disagreement::text() const {
    return QStringLiteral("%1 / %2, row %3, %4: expected %5, got %6")
        .arg(book, sheet)
        .arg(row)
        .arg(what)
        .arg(QString::number(expected, 'f', 2), QString::number(got, 'f', 2));
}

bool SameSum(double expected, double got, int terms) {
    // Three terms and an expected 1000000 allow 0.015 + 0.001 = 0.016. The relative part covers
    // floating-point error in large sums, and an empty span, with 0 terms, still gets the
    // allowance of one.
    const double tolerance = 0.005 * std::max(1, terms) + 1e-9 * std::abs(expected);
    return std::abs(expected - got) <= tolerance;
}

void ExpectSum(Findings& out, const Table& table, int row, const QString& what, double expected,
               double got, int terms) {
    if (!SameSum(expected, got, terms)) {
        out.push_back({table.book(), table.sheet(), row, what, expected, got});
    }
}

namespace {

// The running sums of the data rows of one span of a table.
struct Span {
    std::vector<double> sums;
    // Their count sets the tolerance, and the numbers themselves are needed to name rows that no
    // subtotal covers.
    std::vector<int> rows;

    explicit Span(std::size_t columns) : sums(columns, 0.0) {}
    void add(const Table& table, int row, const std::vector<int>& columns) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sums[i] += table.value(row, columns[i]);
        }
        rows.push_back(row);
    }
    void clear() {
        // The sums are zeroed, not removed, because add() indexes them by column position.
        std::fill(sums.begin(), sums.end(), 0.0);
        rows.clear();
    }
};

QString columnCaption(const Table& table, int row, int column, int captionColumn) {
    return ColumnLetters(column) + u' ' + table.text(row, captionColumn);
}

} // namespace

// One pass down the table feeds each data row to two spans. With rows 10 and 20, a subtotal must
// show 30; after a further row 5 and its subtotal 5, the grand total must show 35, since subtotal
// rows are never added themselves.
Findings CheckRowTotals(const Table& table, const RowTotals& layout) {
    Findings out;
    const int last = layout.lastRow > 0 ? layout.lastRow : table.rowCount();
    const std::vector<int>& columns = layout.columns;
    Span block(columns.size()); // since the previous subtotal or total
    Span whole(columns.size()); // since the previous grand total
    bool anySubtotal = false;
    bool anyTotal = false;
    auto compare = [&](int row, const Span& span) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ExpectSum(out, table, row, columnCaption(table, row, columns[i], layout.captionColumn),
                      span.sums[i], table.value(row, columns[i]),
                      static_cast<int>(span.rows.size()));
        }
    };
    // Zero figures are passed over, as leaving them out of a subtotal changes nothing.
    auto outside = [&](int row) {
        if (layout.outsideAllowed && layout.outsideAllowed(row)) {
            return;
        }
        for (int column : columns) {
            const double value = table.value(row, column);
            if (value != 0) {
                out.push_back(
                    {table.book(), table.sheet(), row,
                     QStringLiteral("%1 %2 lies outside every subtotal")
                         .arg(ColumnLetters(column), table.text(row, layout.captionColumn)),
                     0, value});
            }
        }
    };
    for (int row = layout.firstRow; row <= last; ++row) {
        const QString caption = table.text(row, layout.captionColumn);
        // An empty pattern would match every caption, so it is taken as "no such row". The total
        // is tested first, so a caption that fits both patterns counts as the grand total. A match
        // may lie anywhere in the caption unless the pattern is anchored.
        if (!layout.total.pattern().isEmpty() && layout.total.match(caption).hasMatch()) {
            anyTotal = true;
            compare(row, whole);
            // Rows still open here missed a subtotal. In a table that has shown none so far, the
            // grand total alone covers them.
            if (anySubtotal) {
                for (int open : block.rows) {
                    outside(open);
                }
            }
            block.clear();
            whole.clear();
            continue;
        }
        if (!layout.subtotal.pattern().isEmpty() && layout.subtotal.match(caption).hasMatch()) {
            anySubtotal = true;
            compare(row, block);
            block.clear();
            continue;
        }
        // Headings and blank rows have no number here; counting them would widen the tolerance.
        const bool data = std::any_of(columns.begin(), columns.end(), [&](int column) {
            return table.number(row, column).has_value();
        });
        if (data) {
            block.add(table, row, columns);
            whole.add(table, row, columns);
        }
    }
    if (!anyTotal && !anySubtotal) {
        out.push_back({table.book(), table.sheet(), 0, QStringLiteral("no total row"), 0, 0});
        return out;
    }
    // Whatever is left stands below the last total or subtotal, so it is reported even in a table
    // without subtotals.
    for (int open : block.rows) {
        outside(open);
    }
    return out;
}

// The groups are found once from the head row, then tested in every row. If columns 3 to 7 are
// headed total, a, b, total, c, then column 3 must equal 4 + 5 and column 6 must equal 7.
Findings CheckColumnGroups(const Table& table, const ColumnGroups& layout) {
    Findings out;
    const int last = layout.lastRow > 0 ? layout.lastRow : table.rowCount();
    struct Group {
        int total;
        std::vector<int> parts;
    };
    std::vector<Group> groups;
    const QString head = layout.totalHead.toLower();
    for (int c = 1; c <= table.columnCount(); ++c) {
        if (table.text(layout.headRow, c).toLower() != head) {
            continue;
        }
        Group group{c, {}};
        for (int p = c + 1; p <= table.columnCount(); ++p) {
            const QString partHead = table.text(layout.headRow, p);
            if (partHead.isEmpty() || partHead.toLower() == head) {
                break;
            }
            group.parts.push_back(p);
        }
        // A total head with no parts after it has nothing to be compared with; kept, it would be
        // expected to be 0.
        if (!group.parts.empty()) {
            groups.push_back(std::move(group));
        }
    }
    for (int row = layout.firstRow; row <= last; ++row) {
        for (const Group& group : groups) {
            double parts = 0;
            // A row blank across the whole group is skipped, but an empty total beside filled
            // parts is compared as 0.
            bool any = table.number(row, group.total).has_value();
            for (int p : group.parts) {
                parts += table.value(row, p);
                any = any || table.number(row, p).has_value();
            }
            if (any) {
                ExpectSum(
                    out, table, row,
                    QStringLiteral("%1 (%2 of %3..%4)")
                        .arg(ColumnLetters(group.total), layout.totalHead,
                             ColumnLetters(group.parts.front()), ColumnLetters(group.parts.back())),
                    parts, table.value(row, group.total), static_cast<int>(group.parts.size()));
            }
        }
    }
    return out;
}

} // namespace checks
