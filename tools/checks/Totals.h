#pragma once

#include "checks/Table.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <vector>

namespace checks {

// One figure that is not what the rows it stands for make it: where it is,
// what it should be and what the table shows.
struct Disagreement {
    QString book;
    QString sheet;
    int row = 0;
    QString what;
    double expected = 0;
    double got = 0;

    // "t48 / СП, row 58, E Всего по ...: expected 174583, got 111735"
    QString text() const;
};
using Findings = std::vector<Disagreement>;

// Two sums of money agree when they differ by less than half a kopeck for
// each figure added (each may have been rounded to kopecks on its own).
bool SameSum(double expected, double got, int terms = 1);

// Adds a disagreement to `out` unless the two agree.
void ExpectSum(Findings& out, const Table& table, int row, const QString& what, double expected,
               double got, int terms = 1);

// Where a table keeps its total rows: the column of their captions, the
// rows and columns to add, and how a subtotal's and the grand total's
// captions begin.
struct RowTotals {
    int captionColumn = 1;
    int firstRow = 1;
    int lastRow = 0; // 0: the table's last row
    std::vector<int> columns;
    QRegularExpression subtotal;
    QRegularExpression total;
    // A data row that may stand outside every subtotal, below the grand
    // total (a row the total's caption does not cover); none when empty.
    std::function<bool(int row)> outsideAllowed;
};

// Every subtotal equals the data rows since the previous subtotal, every
// grand total equals the data rows since the previous grand total, and
// every data row (one with a number in the columns) lies inside a
// subtotal when the table has any, or above a grand total otherwise. A
// table without any total row is a disagreement too.
Findings CheckRowTotals(const Table& table, const RowTotals& layout);

// The column heads of a "total and its parts" layout: in `headRow`, a
// column headed `totalHead` adds the columns after it up to the next such
// head or an empty head.
struct ColumnGroups {
    int headRow = 1;
    int firstRow = 2;
    int lastRow = 0; // 0: the table's last row
    QString totalHead = QStringLiteral("всего");
};

// In every row, each total column equals the sum of its part columns.
Findings CheckColumnGroups(const Table& table, const ColumnGroups& layout);

} // namespace checks
