// The checks that every total of a table equals the rows it covers, on
// small hand-made tables: what they accept, and each fault they must name.
#include "checks/Totals.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <gtest/gtest.h>

using checks::CheckColumnGroups;
using checks::CheckRowTotals;
using checks::ColumnGroups;
using checks::Findings;
using checks::RowTotals;
using checks::Table;

namespace {

// Caption in A, figures in B and C; rows as "caption|b|c".
Table table(const std::vector<const char*>& rows) {
    Table t(QStringLiteral("book"), QStringLiteral("sheet"));
    int row = 0;
    for (const char* line : rows) {
        // Table rows count from 1, so the first line is row 1; the "row 3" of an expected message
        // is the third line given.
        ++row;
        const QStringList cells = QString::fromUtf8(line).split(u'|');
        for (int c = 0; c < cells.size(); ++c) {
            // An empty piece leaves its cell unset instead of storing an empty text: "ЦРБ 2|5|"
            // has a caption and a figure in B, and nothing in C.
            if (!cells[c].isEmpty()) {
                t.setText(row, c + 1, cells[c]);
            }
        }
    }
    return t;
}

// Both patterns are anchored at the start, so a caption that merely contains one of the words
// further on stays an ordinary row.
RowTotals groupedLayout() {
    RowTotals layout;
    layout.captionColumn = 1;
    layout.firstRow = 1;
    layout.columns = {2, 3};
    layout.subtotal = QRegularExpression(QStringLiteral("^Итого"));
    layout.total = QRegularExpression(QStringLiteral("^Всего"));
    return layout;
}

// The lists are compared in order, so the tests fix the sequence of the findings as well as their
// wording; an empty list means that nothing disagreed.
QStringList texts(const Findings& found) {
    QStringList lines;
    for (const checks::Disagreement& d : found) {
        lines << d.text();
    }
    return lines;
}

} // namespace

// In B the blocks give 10 + 5 = 15 and 1, and the total 16. In C the unset cell of ЦРБ 2 adds
// nothing: 100.50 and 0.25 make 100.75.
TEST(RowTotals, AcceptSubtotalsAndATotalThatAddTheirRows) {
    const Table t = table({"ЦРБ 1|10|100.50", "ЦРБ 2|5|", "Итого по ЦРБ|15|100.50", "Город|1|0.25",
                           "Итого по городу|1|0.25", "Всего|16|100.75"});
    EXPECT_EQ(texts(CheckRowTotals(t, groupedLayout())), QStringList());
}

TEST(RowTotals, NameEachFigureThatDisagrees) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        QStringList expected;
    };
    // In the first case Всего 15 draws no finding although the subtotal above it says 10, since
    // the rows themselves add up to 15. In the fourth the total 13 is right, yet Город is named
    // because no subtotal takes it in; C is empty throughout and stays silent. A table without a
    // total has no row to point at, hence row 0 and two zeros.
    const std::vector<Case> cases{
        {"a subtotal short of its rows",
         {"ЦРБ 1|10|100", "ЦРБ 2|5|50", "Итого по ЦРБ|10|150", "Всего|15|150"},
         {"book / sheet, row 3, B Итого по ЦРБ: expected 15.00, got 10.00"}},
        {"a total that misses a block",
         {"ЦРБ 1|10|100", "Итого по ЦРБ|10|100", "Город|2|20", "Итого по городу|2|20",
          "Всего|10|100"},
         {"book / sheet, row 5, B Всего: expected 12.00, got 10.00",
          "book / sheet, row 5, C Всего: expected 120.00, got 100.00"}},
        {"a row spilled below the grand total",
         {"ЦРБ 1|10|100", "Итого по ЦРБ|10|100", "Всего|10|100", "ЦРБ 25|7|70"},
         {"book / sheet, row 4, B ЦРБ 25 lies outside every subtotal: expected 0.00, got 7.00",
          "book / sheet, row 4, C ЦРБ 25 lies outside every subtotal: expected 0.00, got 70.00"}},
        {"a row between the last subtotal and the total",
         {"ЦРБ 1|10|", "Итого по ЦРБ|10|", "Город|3|", "Всего|13|"},
         {"book / sheet, row 3, B Город lies outside every subtotal: expected 0.00, got 3.00"}},
        {"no total at all",
         {"ЦРБ 1|10|100", "ЦРБ 2|5|50"},
         {"book / sheet, row 0, no total row: expected 0.00, got 0.00"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(CheckRowTotals(table(c.rows), groupedLayout())), c.expected) << c.name;
    }
}

TEST(RowTotals, LeaveAloneRowsTheTotalDoesNotCover) {
    RowTotals layout = groupedLayout();
    // The predicate gets the table's row number. Row 4 is let through with its 7 and 70, while row
    // 5, just as far below the total, is still reported once for each column.
    layout.outsideAllowed = [](int row) { return row == 4; };
    const Table t = table({"ЦРБ 1|10|100", "Итого по ЦРБ|10|100", "Всего|10|100",
                           "Ведомственная|7|70", "ЦРБ 25|1|1"});
    EXPECT_EQ(texts(CheckRowTotals(t, layout)),
              QStringList({"book / sheet, row 5, B ЦРБ 25 lies outside every subtotal: expected "
                           "0.00, got 1.00",
                           "book / sheet, row 5, C ЦРБ 25 lies outside every subtotal: expected "
                           "0.00, got 1.00"}));
}

// Two added figures allow 2 * 0.005 = 0.01, so 100.01 passes for 100.00 and 100.02 does not. The
// last call gives no count, and a difference of 76 must fail there.
TEST(RowTotals, ForgiveHalfAKopeckPerFigureAdded) {
    EXPECT_TRUE(checks::SameSum(100.0, 100.01, 2));
    EXPECT_FALSE(checks::SameSum(100.0, 100.02, 2));
    EXPECT_FALSE(checks::SameSum(891, 967));
}

TEST(ColumnGroups, AddThePartsUpToTheNextTotalOrAnEmptyHead) {
    // всего | polyclinic | hospital | home || всего | hospital | (none)
    Table t = table({"|всего|при поликлинике|при стационаре|на дому|всего|при стационаре|",
                     "|83|10|60|13|5|5|9", "|71|10|60|13|5|5|", "||||||"});
    ColumnGroups layout;
    layout.headRow = 1;
    layout.firstRow = 2;
    // Row 2 holds in both groups: 10 + 60 + 13 = 83 and 5 = 5, the 9 under the empty head being
    // left out. Row 3 has the same parts but says 71, and the second group, still right, is not
    // named. The blank row 4 yields no finding.
    EXPECT_EQ(texts(CheckColumnGroups(t, layout)),
              QStringList({"book / sheet, row 3, B (всего of C..E): expected 83.00, got 71.00"}));
}

TEST(SheetTable, ReadsWhatFormulasComputeAndNumbersWrittenAsText) {
    auto book = platform::sheet::Workbook::create();
    platform::sheet::Worksheet& sheet = book->sheet(1);
    sheet.cell(1, 1).setNumber(2.5);
    sheet.cell(2, 1).setText(QStringLiteral("7"));
    sheet.cell(3, 1).setFormula(QStringLiteral("=SUM(A1:A2)"));
    sheet.cell(3, 2).setText(QStringLiteral("Итого"));
    const Table t = Table::fromSheet(QStringLiteral("b"), sheet);
    // The table itself does read the text "7" as a number, unlike the SUM over the same cell
    // below.
    EXPECT_EQ(t.number(2, 1), 7.0);
    // A text is no number to the spreadsheet program's SUM: the total the
    // user sees leaves it out, and the check must see that total.
    EXPECT_EQ(t.number(3, 1), 2.5);
    EXPECT_EQ(t.text(3, 2), QStringLiteral("Итого"));
    // A caption gives no number at all, not zero, so a caller can tell it from a figure of 0.
    EXPECT_FALSE(t.number(3, 2).has_value());
}
