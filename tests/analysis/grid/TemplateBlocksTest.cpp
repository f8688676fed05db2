// Template blocks copied to a moving cursor and filled from a grid.
#include "analysis/grid/TemplateBlocks.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace analysis;
using platform::sheet::Workbook;

namespace {

// A sheet whose rows 1..3 are a three-row pattern, bold in A1.
std::unique_ptr<Workbook> patternBook() {
    auto book = Workbook::create();
    auto& sheet = book->activeSheet();
    sheet.cell(1, 1).setValue(QStringLiteral("шапка"));
    sheet.cell(1, 1).setBold(true);
    sheet.cell(2, 2).setValue(QStringLiteral("метка"));
    return book;
}

} // namespace

// Each mode moves the cursor by the size of the A1:B3 block: R adds its three rows (10 to 13), C
// its two columns (1 to 3), A both.
TEST(TemplateBlocksTest, CursorAdvancesByMode) {
    struct Case {
        char mode;
        int col;
        int row;
    } cases[] = {{'R', 1, 13}, {'C', 3, 10}, {'A', 3, 13}};
    for (const Case& c : cases) {
        // A fresh book per mode, so cells pasted for the previous mode cannot satisfy the checks
        // below.
        auto book = patternBook();
        int col = 1;
        int row = 10;
        PasteTemplateBlock(*book, nullptr, QStringLiteral("A1:B3"), col, row, -1, 0, 0, 0, 0, 0,
                           c.mode);
        EXPECT_EQ(col, c.col) << c.mode;
        EXPECT_EQ(row, c.row) << c.mode;
        auto& sheet = book->activeSheet();
        EXPECT_EQ(sheet.cell(10, 1).text(), QStringLiteral("шапка"));
        EXPECT_TRUE(sheet.cell(10, 1).format().font.bold);
        // B2 sits one row and one column into the block, so from row 10, column 1 it lands in row
        // 11, column 2.
        EXPECT_EQ(sheet.cell(11, 2).text(), QStringLiteral("метка"));
    }
}

TEST(TemplateBlocksTest, FillsThePastedBlockFromNonEmptyGridCells) {
    auto book = patternBook();
    TextGrid grid(3, 2);
    // Grid cells are addressed column first, then row: both values belong to grid row 1 and end up
    // side by side in sheet row 10.
    grid.setCell(0, 1, QStringLiteral("ВСЕГО"));
    grid.setCell(1, 1, QStringLiteral("12.50"));
    TemplateCursor cursor{1, 10, 2, 10};
    PasteFilled(*book, grid, QStringLiteral("A2:C2"), cursor, 0, 1, 2, 1, 'R');
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(10, 2).text(), QStringLiteral("ВСЕГО"));
    // The copied pattern puts the text of B2 here first; the grid value replaces it.
    EXPECT_EQ(sheet.cell(10, 3).number(), 12.5); // typed as entered
    EXPECT_EQ(sheet.cell(10, 4).text(), QString());
    EXPECT_EQ(cursor.pasteRow, 11);
    EXPECT_EQ(cursor.pasteCol, 2);
}

TEST(TemplateBlocksTest, FinishRemovesThePatternAreaAndMarksTheAuthor) {
    auto book = patternBook();
    book->activeSheet().cell(5, 3).setValue(QStringLiteral("вывод"));
    FinishTemplateWorkbook(*book, 2, 5);
    // Output starting at column 2, row 5 loses one column and four rows before it, so row 5,
    // column 3 becomes row 1, column 2.
    EXPECT_EQ(book->activeSheet().cell(1, 2).text(), QStringLiteral("вывод"));
    EXPECT_EQ(book->author(), QStringLiteral("Trellant"));

    auto untouched = patternBook();
    // With output starting at row 1, column 1 nothing precedes it, so no cells go, yet the author
    // is still set.
    FinishTemplateWorkbook(*untouched, 1, 1);
    EXPECT_EQ(untouched->activeSheet().cell(1, 1).text(), QStringLiteral("шапка"));
    EXPECT_EQ(untouched->author(), QStringLiteral("Trellant"));
}
