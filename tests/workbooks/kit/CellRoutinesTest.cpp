// The cell arithmetic of the generators on a sheet of its own.
#include "workbooks/kit/CellRoutines.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <gtest/gtest.h>

using namespace workbooks;

TEST(CellRoutinesTest, FindSumsAndPercentages) {
    auto book = platform::sheet::Workbook::create();
    platform::sheet::Worksheet& s = book->sheet(1);
    s.cell(2, 2).setText(QStringLiteral("Хирургические"));
    s.cell(3, 2).setText(QStringLiteral("Хирургические "));
    EXPECT_EQ(FindRowByText(s, QStringLiteral("Хирургические "), 2, 1, 5), 3); // spaces count
    EXPECT_EQ(FindRowByText(s, QStringLiteral("хирургические"), 2, 1, 5), 0);  // case counts
    EXPECT_EQ(FindRowByText(s, QStringLiteral("Хирургические"), 2, 3, 2), 0);  // to < from

    // Empty cells take no part; an all-empty row writes nothing.
    s.cell(4, 1).setNumber(2.5);
    s.cell(4, 3).setText(QStringLiteral("4"));
    EXPECT_EQ(SumRowCells(s, 4, 5, {1, 2, 3}), 6.5);
    EXPECT_EQ(s.cell(4, 5).number(), 6.5);
    EXPECT_EQ(SumRowCells(s, 6, 5, {1, 2, 3}), 0);
    EXPECT_TRUE(CellEmpty(s, 6, 5));

    SumColumnCells(s, 7, {1, 2, 3}, {4, 6});
    EXPECT_EQ(s.cell(7, 1).number(), 2.5);
    EXPECT_TRUE(CellEmpty(s, 7, 2));

    const struct {
        const char* value; // empty: the cell stays empty
        const char* base;
        double percent;
    } cases[] = {{"30", "120", 25}, {"", "120", 0}, {"0", "120", 0},
                 {"30", "0", 0},    {"30", "", 0},  {"30", "нет", 0}};
    for (const auto& c : cases) {
        s.range(QStringLiteral("A10:C10")).clear();
        if (*c.value) {
            s.cell(10, 1).setValue(QString::fromUtf8(c.value));
        }
        if (*c.base) {
            s.cell(10, 2).setValue(QString::fromUtf8(c.base));
        }
        EXPECT_EQ(PercentOfCells(s, 10, 1, 10, 2, 10, 3), c.percent) << c.value << "/" << c.base;
        EXPECT_EQ(CellEmpty(s, 10, 3), c.percent == 0) << c.value << "/" << c.base;
    }

    // A copied block keeps its values where its corner lands.
    CopyRangeTo(s, QStringLiteral("A4:C4"), 12, 2);
    EXPECT_EQ(s.cell(12, 2).number(), 2.5);
    EXPECT_EQ(s.cell(12, 4).text(), QStringLiteral("4"));
}
