// The arithmetic of the analysis grids on small tables of text cells.
#include "analysis/grid/GridArithmetic.h"

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// A grid whose rows are given as lists of cell texts.
TextGrid gridOf(std::initializer_list<std::initializer_list<const char*>> rows) {
    int cols = 0;
    for (const auto& row : rows) {
        cols = std::max(cols, static_cast<int>(row.size()));
    }
    TextGrid grid(cols, static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (const char* text : row) {
            grid.setCell(c++, r, QString::fromUtf8(text));
        }
        ++r;
    }
    return grid;
}

QString at(const TextGrid& grid, int col, int row) {
    return grid.cell(col, row);
}

} // namespace

TEST(GridArithmeticTest, CentsRoundHalvesToEvenAndZeroIsEmpty) {
    struct Case {
        double value;
        const char* cents;
        const char* orEmpty;
    } cases[] = {
        {12.5, "12.50", "12.50"},
        {0.125, "0.12", "0.12"},
        {0.375, "0.38", "0.38"},
        {0.004, "0.00", ""},
        {-0.004, "0.00", ""},
        {0, "0.00", ""},
        {1234.5678, "1234.57", "1234.57"},
        // Halves of the decimal value, though the double lies a hair below
        // (179 / 40, a mean stay of ОМС3) or above it.
        {179.0 / 40.0, "4.48", "4.48"},
        {-179.0 / 40.0, "-4.48", "-4.48"},
        {4.465, "4.46", "4.46"},
        {2.675, "2.68", "2.68"},
        {1.005, "1.00", "1.00"},
        {9.995, "10.00", "10.00"},
        {0.015, "0.02", "0.02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentsText(c.value), QString::fromUtf8(c.cents)) << c.value;
        EXPECT_EQ(CentsOrEmpty(c.value), QString::fromUtf8(c.orEmpty)) << c.value;
    }
}

TEST(GridArithmeticTest, IntegerTotalsOfRowsAndColumns) {
    // Rows 0..1 and columns 0..1 hold figures; column 2 and row 2 the totals.
    TextGrid g = gridOf({{"1", "2", ""}, {"", "4", ""}, {"", "", ""}});
    CalcGrid(g, 0, 0, 2, 2, 'A');
    EXPECT_EQ(at(g, 2, 0), "3");
    EXPECT_EQ(at(g, 2, 1), "4");
    EXPECT_EQ(at(g, 0, 2), "1");
    EXPECT_EQ(at(g, 1, 2), "6");
    // The grand total is the sum of the row totals.
    EXPECT_EQ(at(g, 2, 2), "7");

    // All empty: the totals stay empty, never "0".
    TextGrid empty(3, 3);
    CalcGrid(empty, 0, 0, 2, 2, 'A');
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(at(empty, c, 2), "");
        EXPECT_EQ(at(empty, 2, c), "");
    }

    TextGrid back = gridOf({{"", "2", "3"}, {"", "5", ""}});
    CalcGridBack(back, 0, 0, 2, 1, 'R');
    EXPECT_EQ(at(back, 0, 0), "5");
    EXPECT_EQ(at(back, 0, 1), "5");
}

TEST(GridArithmeticTest, RunningSumsWriteZeroAndCarryForward) {
    TextGrid g(12, 1);
    g.setCell(1, 0, "4");  // month 2
    g.setCell(4, 0, "10"); // month 5
    CalcGridGrow(g, 0, 0, 11, 0, 'R');
    EXPECT_EQ(at(g, 0, 0), "0");
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(at(g, c, 0), "4");
    }
    for (int c = 4; c <= 11; ++c) {
        EXPECT_EQ(at(g, c, 0), "14");
    }
    TextGrid untouched(3, 1);
    CalcGridGrow(untouched, 0, 0, 2, 0, 'C');
    EXPECT_EQ(at(untouched, 0, 0), "");
}

TEST(GridArithmeticTest, RealTotalsRoundToCents) {
    TextGrid g = gridOf({{"0.105", "0.02", ""}, {"-1.50", "1.50", ""}});
    CalcGridR(g, 0, 0, 2, 1, 'R');
    EXPECT_EQ(at(g, 2, 0), "0.12"); // 0.125 -> halves to even
    EXPECT_EQ(at(g, 2, 1), "");     // zero is empty
}

TEST(GridArithmeticTest, AveragesUseTheDivisorOfTheirOperation) {
    // 'M' over three rows, one empty: divides by 3.
    TextGrid m = gridOf({{"3"}, {""}, {"6"}, {""}});
    CalcAVGGridR(m, 0, 0, 0, 3, 'C', 'M');
    EXPECT_EQ(at(m, 0, 3), "3.00");

    // 'Y' over the 15 columns of a year with quarter columns: 12 months.
    struct Span {
        char op;
        int span;
        double divisor;
    } spans[] = {{'Y', 3, 3}, {'Y', 7, 6},  {'Y', 11, 9}, {'Y', 15, 12},
                 {'K', 6, 3}, {'K', 14, 6}, {'K', 22, 9}, {'K', 30, 12}};
    for (const Span& s : spans) {
        TextGrid g(s.span + 1, 1);
        for (int c = 0; c < s.span; ++c) {
            g.setCell(c, 0, "12");
        }
        CalcAVGGridR(g, 0, 0, s.span, 0, 'R', s.op);
        EXPECT_EQ(at(g, s.span, 0), CentsText(12.0 * s.span / s.divisor)) << s.op << s.span;
    }

    TextGrid sum = gridOf({{"1.25", "2.25", ""}});
    CalcAVGGridR(sum, 0, 0, 2, 0, 'R', '+');
    EXPECT_EQ(at(sum, 2, 0), "3.50");
    // C1 = C2 writes nothing.
    TextGrid same = gridOf({{"5"}});
    CalcAVGGridR(same, 0, 0, 0, 0, 'R', 'M');
    EXPECT_EQ(at(same, 0, 0), "5");
}

TEST(GridArithmeticTest, ColumnOperations) {
    // CalcCol: a zero sum leaves the destination as it was.
    TextGrid col = gridOf({{"-5", "5"}, {"2", "3"}, {"", ""}});
    CalcCol(col, 0, 1, 0, 2);
    EXPECT_EQ(at(col, 1, 0), "5");
    EXPECT_EQ(at(col, 1, 1), "5");
    EXPECT_EQ(at(col, 1, 2), "");

    // CalcColA: an empty or zero divisor leaves the source value.
    TextGrid a = gridOf({{"4", "10", ""}, {"", "7", ""}, {"0", "3", ""}, {"3", "3", ""}});
    CalcColA(a, 0, 1, 2, 0, 3, '/');
    EXPECT_EQ(at(a, 2, 0), "2.5");
    EXPECT_EQ(at(a, 2, 1), "7");
    EXPECT_EQ(at(a, 2, 2), "3");
    EXPECT_EQ(at(a, 2, 3), "1");

    TextGrid c = gridOf({{"5", "2"}, {"5", "2"}, {"", "x"}});
    CalcColC(c, 1, 0, 2, 0, 1, '-');
    EXPECT_EQ(at(c, 0, 2), "");  // 5 - 5 = 0: not written
    EXPECT_EQ(at(c, 1, 2), "x"); // 2 - 2 = 0: the old text stays
}

TEST(GridArithmeticTest, RatiosAndPercentages) {
    struct Case {
        const char* source;
        const char* operand;
        char op;
        const char* expected;
    } cases[] = {
        {"1", "3", '%', "33.33"},  {"10", "4", '/', "2.50"}, {"10", "0.004", '/', ""},
        {"10", "", '/', ""},       {"10", "0", '%', ""},     {"1.25", "", '+', "1.25"},
        {"1.25", "1.25", '-', ""}, {"0.001", "1", '/', ""},  {"2", "3", '/', "0.67"},
    };
    for (const Case& c : cases) {
        // Mode 'R': columns 0 (source), 1 (operand), 2 (target).
        TextGrid byRow = gridOf({{c.source, c.operand, "old"}});
        CalcColR(byRow, 1, 0, 2, 0, 0, c.op, 'R');
        EXPECT_EQ(at(byRow, 2, 0), QString::fromUtf8(c.expected)) << c.source << c.op << c.operand;
        // Mode 'C': the same along rows.
        TextGrid byCol = gridOf({{c.source}, {c.operand}, {"old"}});
        CalcColR(byCol, 1, 0, 2, 0, 0, c.op, 'C');
        EXPECT_EQ(at(byCol, 0, 2), QString::fromUtf8(c.expected));
    }
}

TEST(GridArithmeticTest, SharesOfABaseCell) {
    TextGrid g = gridOf({{"200", ""}, {"50", "keep"}, {"", "keep"}, {"0", "keep"}});
    CalcColCellR(g, 0, 0, 0, 1, 1, 1, 3, 'C');
    EXPECT_EQ(at(g, 1, 1), "25.00");
    EXPECT_EQ(at(g, 1, 2), "keep"); // empty source: left alone
    EXPECT_EQ(at(g, 1, 3), "");     // a zero share is empty
}

TEST(GridArithmeticTest, TextInASummedRangeStopsTheCalculation) {
    TextGrid g = gridOf({{"1", "abc", ""}});
    EXPECT_THROW(CalcGrid(g, 0, 0, 2, 0, 'R'), GridConversionError);
    TextGrid money = gridOf({{"12.50", ""}});
    EXPECT_THROW(CalcGrid(money, 0, 0, 1, 0, 'R'), GridConversionError);
}

TEST(GridArithmeticTest, SelectionTextEndsEachRowWithCrLf) {
    TextGrid g = gridOf({{"№", "Имя"}, {"1", ""}});
    EXPECT_EQ(SelectionText(g, 0, 0, 1, 1), QStringLiteral("№\tИмя\r\n1\t\r\n"));
    EXPECT_EQ(SelectionText(g, 1, 0, 1, 0), QStringLiteral("Имя\r\n"));
}
