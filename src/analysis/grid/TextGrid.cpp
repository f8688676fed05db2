/*
 * Stores the grid as one vector, with cell (col, row) at row * cols_ + col; negative sizes are
 * clamped to 0, and the constructor and both size setters go through reshape, which keeps the
 * overlapping cells.
 */
#include "analysis/grid/TextGrid.h"

#include <algorithm>

namespace analysis {

namespace {
// Lives as long as the program, since cell returns a reference to it for positions outside the
// grid.
const QString kEmpty;
}

TextGrid::TextGrid(int colCount, int rowCount, int fixedCols, int fixedRows)
    : fixedCols_(fixedCols), fixedRows_(fixedRows) {
    reshape(std::max(colCount, 0), std::max(rowCount, 0));
}

void TextGrid::setColCount(int count) {
    reshape(std::max(count, 0), rows_);
}

void TextGrid::setRowCount(int count) {
    reshape(cols_, std::max(count, 0));
}

void TextGrid::reshape(int cols, int rows) {
    // With the width unchanged no index moves, so resizing the vector just adds or drops rows at
    // the end.
    if (cols == cols_) {
        cells_.resize(static_cast<size_t>(cols) * rows);
        rows_ = rows;
        return;
    }
    std::vector<QString> cells(static_cast<size_t>(cols) * rows);
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        for (int c = 0; c < std::min(cols, cols_); ++c) {
            cells[static_cast<size_t>(r) * cols + c] =
                std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
        }
    }
    cells_ = std::move(cells);
    cols_ = cols;
    rows_ = rows;
}

const QString& TextGrid::cell(int col, int row) const {
    if (!contains(col, row)) {
        return kEmpty;
    }
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

void TextGrid::setCell(int col, int row, const QString& text) {
    if (contains(col, row)) {
        cells_[static_cast<size_t>(row) * cols_ + col] = text;
    }
}

} // namespace analysis
