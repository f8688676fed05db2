/*
 * Copies pattern blocks of the active sheet to a moving cursor and writes grid text into them.
 * Filled and empty blocks both go through PasteTemplateBlock, while titles copy and advance on
 * their own. One cursor has to be carried through a whole run, and FinishTemplateWorkbook has to
 * come last, because deleting the pattern area shifts the positions and range addresses used
 * before.
 */
#include "analysis/grid/TemplateBlocks.h"

#include "platform/sheet/Workbook.h"

namespace analysis {

namespace {

// Copies the range to the cursor and returns its size.
std::pair<int, int> pasteAt(platform::sheet::Workbook& book, const QString& range, int col,
                            int row) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    const platform::sheet::Range source = sheet.range(range);
    source.copyTo(sheet, row, col);
    return {source.columnCount(), source.rowCount()};
}

void advance(int& col, int& row, std::pair<int, int> size, char mode) {
    if (mode == 'A' || mode == 'C') {
        col += size.first;
    }
    if (mode == 'A' || mode == 'R') {
        row += size.second;
    }
}

} // namespace

void PasteTemplateBlock(platform::sheet::Workbook& book, const TextGrid* grid, const QString& range,
                        int& col, int& row, int c1, int r1, int c2, int r2, int colOff, int rowOff,
                        char mode) {
    const auto size = pasteAt(book, range, col, row);
    // The cursor moves before the values are written, so the fill relies on colOff and rowOff and
    // not on col and row, which may already point past the block.
    advance(col, row, size, mode);
    if (c1 == -1 || grid == nullptr) {
        return;
    }
    platform::sheet::Worksheet& sheet = book.activeSheet();
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            const QString& text = grid->cell(c - 1, r - 1);
            if (!text.isEmpty()) {
                sheet.cell(rowOff + r - r1, colOff + c - c1).setValue(text);
            }
        }
    }
}

void PasteFilled(platform::sheet::Workbook& book, const TextGrid& grid, const QString& range,
                 TemplateCursor& cursor, int c1, int r1, int c2, int r2, char mode) {
    // PasteTemplateBlock advances the cursor through references, so the block's own corner is
    // saved first. The + 1 below turns grid indices into counts from 1.
    const int col = cursor.pasteCol;
    const int row = cursor.pasteRow;
    PasteTemplateBlock(book, &grid, range, cursor.pasteCol, cursor.pasteRow, c1 + 1, r1 + 1, c2 + 1,
                       r2 + 1, col, row, mode);
}

void PasteEmpty(platform::sheet::Workbook& book, const QString& range, TemplateCursor& cursor,
                char mode) {
    PasteTemplateBlock(book, nullptr, range, cursor.pasteCol, cursor.pasteRow, -1, 0, 0, 0, 0, 0,
                       mode);
}

void MarkBlockAtCursor(platform::sheet::Workbook& book, TemplateCursor& cursor) {
    if (cursor.markedBlocks++ > 0) {
        book.activeSheet().setBlockStart(cursor.pasteRow);
    }
}

void PasteTemplateTitle(platform::sheet::Workbook& book, const QString& range, int& col, int& row,
                        char mode, const QString& text) {
    const auto size = pasteAt(book, range, col, row);
    // Has to come before advance, while row and col still name the first cell of the pasted block.
    book.activeSheet().cell(row, col).setValue(text);
    advance(col, row, size, mode);
}

void FinishTemplateWorkbook(platform::sheet::Workbook& book, int startCol, int startRow) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    // With startCol 4, columns 1 to 3 go and the output begins in column 1.
    if (startCol > 1) {
        sheet.deleteColumns(1, startCol - 1);
    }
    if (startRow > 1) {
        sheet.deleteRows(1, startRow - 1);
    }
    book.setAuthor(QString::fromLatin1(kGeneratorMark));
}

} // namespace analysis
