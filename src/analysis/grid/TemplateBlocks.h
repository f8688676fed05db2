#pragma once

#include "analysis/grid/TextGrid.h"

#include <QString>

namespace platform::sheet {
class Workbook;
}

// The workbooks of the analysis window are built block by block: a template
// sheet keeps its block patterns (header, title, data, total and separator
// rows) above the output area; each block is copied with its formats to a
// moving cursor and filled from the grid rows just computed; at the end the
// pattern area is removed so that the output starts at the top of the sheet.
namespace analysis {

// Where the output begins on the template sheet, and where the next block
// goes. Cells(row, column) from 1.
struct TemplateCursor {
    int startCol = 1;
    int startRow = 1;
    int pasteCol = 1;
    int pasteRow = 1;
    int markedBlocks = 0; // blocks marked by MarkBlockAtCursor
};

// The mark written as the workbook's author.
inline constexpr const char* kGeneratorMark = "Trellant";

// Copies the range (an A1 address of the active sheet, "A5:H5") to
// Cells(row, col), then advances the cursor: mode 'A' or 'C' by the range's
// columns, 'A' or 'R' by its rows. Unless c1 is -1, each non-empty grid
// cell (c - 1, r - 1), r = r1..r2, c = c1..c2 (counted from 1), is written
// into Cells(rowOff + r - r1, colOff + c - c1), typed as if entered.
void PasteTemplateBlock(platform::sheet::Workbook& book, const TextGrid* grid, const QString& range,
                        int& col, int& row, int c1, int r1, int c2, int r2, int colOff, int rowOff,
                        char mode);
// The common call: the block at the cursor, filled from grid rows r1..r2
// and columns c1..c2 (counted from 0 here) into the block just pasted.
void PasteFilled(platform::sheet::Workbook& book, const TextGrid& grid, const QString& range,
                 TemplateCursor& cursor, int c1, int r1, int c2, int r2, char mode);
// A block without values (headers, separators).
void PasteEmpty(platform::sheet::Workbook& book, const QString& range, TemplateCursor& cursor,
                char mode);
// The block about to be pasted at the cursor carries heads of its own: it is
// printed whole on a page where it fits one, a page beginning before it
// rather than within it, so that each page shows the heads of the blocks
// printed on it. The first block stays with the titles kept above it.
void MarkBlockAtCursor(platform::sheet::Workbook& book, TemplateCursor& cursor);
// The block at the cursor with `text` written into its first cell.
void PasteTemplateTitle(platform::sheet::Workbook& book, const QString& range, int& col, int& row,
                        char mode, const QString& text);
// Deletes column A startCol - 1 times and row 1 startRow - 1 times, then
// marks the workbook's author.
void FinishTemplateWorkbook(platform::sheet::Workbook& book, int startCol, int startRow);

} // namespace analysis
