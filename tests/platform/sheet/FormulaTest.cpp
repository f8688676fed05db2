/*
 * Checks the formula translator and the cell address parser on plain strings, without a workbook.
 * Formulas come in as callers write them, in R1C1 or A1 form with English or Russian function
 * names, and are stored in A1 form with English names, comma separators and no leading equals
 * sign. Further tests take such stored text and follow it through inserted and deleted rows,
 * pasting and sheet renaming. Rows and columns count from 1, and a reference that loses its target
 * turns into #REF!.
 */
#include "platform/sheet/Formula.h"
#include "platform/sheet/CellRef.h"

#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

// One translation case: the formula as given, the cell that holds it, and the text expected in the
// file. The cell matters because relative references are resolved against it.
struct Written {
    const char* given;
    int row;
    int column;
    const char* stored;
};

TEST(SheetFormula, R1C1FormulasBecomeA1ForTheirCell) {
    // An offset is added to the cell's own row or column: R[-5]C in row 10, column 3 is C5, and
    // RC[-84] in column 88 is column 4, D. Ranges written bottom to top are put in order, R[-1]
    // alone is a whole row, and text inside quotes is left as it is.
    const Written cases[] = {
        {"=SUM(R[-5]C:R[-1]C)", 10, 3, "SUM(C5:C9)"},
        {"=SUM(R[-1]C:R[-5]C)", 10, 3, "SUM(C5:C9)"},
        {"=RC[-2]/RC[-1]*100", 4, 7, "E4/F4*100"},
        {"=IF(RC[-6]=0,\"\",RC[-1]*100/RC[-6])", 9, 14, "IF(H9=0,\"\",M9*100/H9)"},
        {"=SUM(RC[-84],RC[-77])", 5, 88, "SUM(D5,K5)"},
        {"=R1C1+R[1]C[1]", 3, 3, "$A$1+D4"},
        {"=R[-2]C:R[-2]C", 10, 3, "C8:C8"},
        {"=ROUND(RC[-1],2)", 2, 2, "ROUND(A2,2)"},
        {"=sum(R[-3]C:R[-1]C)", 4, 1, "SUM(A1:A3)"},
        {"=\"RC[-1]\"&RC[-1]", 2, 2, "\"RC[-1]\"&A2"},
        {"=Итоги!R1C2+'Лист 2'!RC", 5, 5, "Итоги!$B$1+'Лист 2'!E5"},
        {"=SUM(R[-1])", 3, 1, "SUM(2:2)"},
        // Localized names and separators, as the local-language callers write them.
        {"=СУММ(R[-3]C:R[-1]C)", 5, 2, "SUM(B2:B4)"},
        {"=ЕСЛИ(RC[-1]>0;RC[-1];0)", 1, 2, "IF(A1>0,A1,0)"},
        // Pointing off the sheet.
        {"=RC[-1]", 1, 1, "#REF!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formula::fromR1C1(QString::fromUtf8(c.given), c.row, c.column),
                  QString::fromUtf8(c.stored))
            << c.given;
    }
}

// In row 8, column 4, R[-0]C:R[-1]C covers D7:D8 and so includes the total itself. Such a sum is
// stored as SUM(0), which yields 0 instead of a circular reference.
TEST(SheetFormula, TotalOverZeroRowsIsNoCircularReference) {
    // "=SUM(R[-n]C:R[-1]C)" and "=SUM(R[-1]C:R[-n]C)" with n = 0 both name
    // the total's own cell.
    EXPECT_EQ(formula::fromR1C1(QStringLiteral("=SUM(R[-0]C:R[-1]C)"), 8, 4),
              QStringLiteral("SUM(0)"));
    EXPECT_EQ(formula::fromR1C1(QStringLiteral("=SUM(R[-1]C:R[-0]C)"), 8, 4),
              QStringLiteral("SUM(0)"));
    // The same case in A1 form: C6:C5 is written into C6, row 6 of column 3.
    EXPECT_EQ(formula::fromA1(QStringLiteral("=СУММ(C6:C5)"), 6, 3), QStringLiteral("SUM(0)"));
    // Only the own sheet's cell counts.
    EXPECT_EQ(formula::fromA1(QStringLiteral("=SUM(Итоги!C5:C6)"), 6, 3),
              QStringLiteral("SUM(Итоги!C5:C6)"));
}

TEST(SheetFormula, A1FormulasKeepTheirReferences) {
    // LOG10 also reads as an address, column LOG and row 10, so the bracket after it has to mark
    // it as a function. The semicolon inside quotes is text and must not become a comma.
    const Written cases[] = {
        {"=СУММ(C5:C9)", 10, 3, "SUM(C5:C9)"},
        {"=SUM($A$1:B2)", 10, 3, "SUM($A$1:B2)"},
        {"=LOG10(A1)+a2", 3, 3, "LOG10(A1)+A2"},
        {"=A:A", 3, 3, "A:A"},
        {"=5:7", 3, 3, "5:7"},
        {"=\"A1;B2\"", 1, 2, "\"A1;B2\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formula::fromA1(QString::fromUtf8(c.given), c.row, c.column),
                  QString::fromUtf8(c.stored))
            << c.given;
    }
}

TEST(SheetFormula, TellsR1C1FromA1) {
    // A bare RC counts as R1C1 since it has no row number and cannot be an A1 address.
    for (const char* r1c1 : {"=SUM(R[-5]C:R[-1]C)", "=RC[-2]/RC[-1]", "=R1C1", "=RC", "=R2C[1]"}) {
        EXPECT_TRUE(formula::looksLikeR1C1(QString::fromUtf8(r1c1))) << r1c1;
    }
    // RC1 and R1 are real A1 addresses, row 1 of columns RC and R, so doubtful forms are decided
    // for A1. Quoted text does not count.
    for (const char* a1 : {"=SUM(C5:C9)", "=RC1", "=ROUND(A1,2)", "=\"R[1]C\"", "=R1"}) {
        EXPECT_FALSE(formula::looksLikeR1C1(QString::fromUtf8(a1))) << a1;
    }
}

TEST(SheetFormula, ReadsBackInR1C1) {
    for (const char* text :
         {"=SUM(R[-5]C:R[-1]C)", "=RC[-2]/RC[-1]*100", "=$A$1+R[1]C[1]", "=R1C1+Итоги!R[-1]C"}) {
        // The input has to be wholly in R1C1 form to come back unchanged, so the absolute A1
        // reference is rewritten first.
        const QString given =
            QString::fromUtf8(text).replace(QStringLiteral("$A$1"), QStringLiteral("R1C1"));
        EXPECT_EQ(formula::toR1C1(formula::fromR1C1(given, 10, 5), 10, 5), given);
    }
}

TEST(SheetFormula, FollowsInsertedAndDeletedRows) {
    using formula::Axis;
    // A positive count inserts that many rows before row at; a negative one deletes rows starting
    // with at. Thus 6 and -2 remove rows 6 and 7, and C5:C9 shrinks to C5:C7.
    const struct {
        const char* before;
        int at;
        int count;
        const char* after;
    } cases[] = {
        {"SUM(C5:C9)", 7, 2, "SUM(C5:C11)"}, // inside: the range grows
        {"SUM(C5:C9)", 5, 2, "SUM(C7:C11)"}, // at its top: it moves
        {"SUM(C5:C9)", 10, 2, "SUM(C5:C9)"}, // below: unchanged
        {"SUM($C$5:C9)+D3", 4, 1, "SUM($C$6:C10)+D3"},
        {"SUM(C5:C9)", 6, -2, "SUM(C5:C7)"}, // part deleted: it shrinks
        {"SUM(C5:C9)", 5, -5, "SUM(#REF!)"}, // all deleted
        {"C7*2", 7, -1, "#REF!*2"},
        {"C8", 3, -2, "C6"},
        {"SUM(4:6)+A:A", 5, 1, "SUM(4:7)+A:A"},
    };
    // The first sheet name is the one the formula stands on, which references without a sheet
    // belong to; the second is the one being edited.
    for (const auto& c : cases) {
        EXPECT_EQ(formula::shifted(QString::fromUtf8(c.before), QStringLiteral("Лист1"),
                                   QStringLiteral("Лист1"), Axis::Rows, c.at, c.count),
                  QString::fromUtf8(c.after))
            << c.before << " at " << c.at << " by " << c.count;
    }
    // Only references into the edited sheet move.
    EXPECT_EQ(formula::shifted(QStringLiteral("A5+Итоги!A5+'лист1'!A5"), QStringLiteral("Лист1"),
                               QStringLiteral("Итоги"), Axis::Rows, 2, 1),
              QStringLiteral("A5+Итоги!A6+'лист1'!A5"));
    // Columns follow the same rule: one inserted at C, inside B to D, widens the range to E.
    EXPECT_EQ(formula::shifted(QStringLiteral("SUM(B2:D2)"), QStringLiteral("Лист1"),
                               QStringLiteral("Лист1"), Axis::Columns, 3, 1),
              QStringLiteral("SUM(B2:E2)"));
}

TEST(SheetFormula, MovesRelativePartsWhenPasted) {
    // The offsets are rows, then columns: 2 and 1 turn A1 into B3, while parts marked with $ stay.
    EXPECT_EQ(formula::moved(QStringLiteral("A1+$B$2+C$3+$D4"), 2, 1),
              QStringLiteral("B3+$B$2+D$3+$D6"));
    // One row up would put A1 into row 0, so the whole range is lost and not just its first
    // corner.
    EXPECT_EQ(formula::moved(QStringLiteral("SUM(A1:A3)"), -1, 0), QStringLiteral("SUM(#REF!)"));
}

TEST(SheetFormula, FollowsRenamedAndDeletedSheets) {
    // Sheet names match regardless of case and quotes, and the new name gets quotes because it
    // contains spaces.
    EXPECT_EQ(formula::renamedSheet(QStringLiteral("Лист1!A1+'лист1'!B2+C3"),
                                    QStringLiteral("ЛИСТ1"), QStringLiteral("Итоги за год")),
              QStringLiteral("'Итоги за год'!A1+'Итоги за год'!B2+C3"));
    // An empty new name stands for a deleted sheet.
    EXPECT_EQ(formula::renamedSheet(QStringLiteral("Лист1!A1+1"), QStringLiteral("Лист1"), {}),
              QStringLiteral("#REF!+1"));
}

// The rectangle lists top row, left column, bottom row, right column. Corners given in reverse are
// sorted, and whole columns or rows extend to the sheet's limits.
TEST(SheetCellRef, ParsesAddresses) {
    EXPECT_EQ(parseAddress(u"B3"), (CellRect{3, 2, 3, 2}));
    EXPECT_EQ(parseAddress(u"$c$5:a1"), (CellRect{1, 1, 5, 3}));
    EXPECT_EQ(parseAddress(u"A:C"), (CellRect{1, 1, kMaxRows, 3}));
    EXPECT_EQ(parseAddress(u"5:7"), (CellRect{5, 1, 7, kMaxColumns}));
    // XFE1 and A1048577 lie one step past the last column and the last row. A lone letter or
    // number is no address, though A:C and 5:7 are.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1:B", "Лист1"}) {
        EXPECT_FALSE(parseAddress(QString::fromUtf8(bad))) << bad;
    }
    // 28 is 1 * 26 + 2, hence A followed by B.
    EXPECT_EQ(columnName(28), QStringLiteral("AB"));
    EXPECT_EQ(columnNumber(u"xfd"), kMaxColumns);
}

} // namespace
