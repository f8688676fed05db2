#pragma once

#include <QString>

#include <vector>

namespace analysis {

// The text table behind every grid of the analysis window: cells addressed
// (column, row) from 0, header rows and columns included, every figure kept
// as the text the user sees. Cells outside the table read as empty; writing
// outside it is ignored, as the arithmetic never grows a grid by itself.
class TextGrid {
public:
    TextGrid(int colCount = 0, int rowCount = 0, int fixedCols = 0, int fixedRows = 0);

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    // Growing keeps the cells; new ones are empty.
    void setColCount(int count);
    void setRowCount(int count);

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    bool contains(int col, int row) const {
        return col >= 0 && row >= 0 && col < cols_ && row < rows_;
    }

private:
    void reshape(int cols, int rows);

    int cols_ = 0;
    int rows_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    std::vector<QString> cells_; // row after row
};

} // namespace analysis
