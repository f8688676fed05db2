#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace platform::sheet {
class Worksheet;
}

// The cell arithmetic the generators do on the sheet they fill: rows and
// columns count from 1; empty cells take no part in sums.
namespace workbooks {

// Copies a block ("A4:P6") with its values, formats and borders so that its
// top-left cell lands on (row, col).
void CopyRangeTo(platform::sheet::Worksheet& sheet, const QString& range, int row, int col);

// The first row from `fromRow` to `toRow` whose cell in `col` reads exactly
// `text`; 0 when there is none (also when toRow < fromRow).
int FindRowByText(platform::sheet::Worksheet& sheet, const QString& text, int col, int fromRow,
                  int toRow);

// Adds the cells of `row` in `cols`; writes the sum into `targetCol` when it
// is not 0 and returns it.
double SumRowCells(platform::sheet::Worksheet& sheet, int row, int targetCol,
                   const std::vector<int>& cols);

// For every column of `cols`, the sum over `rows` written into `targetRow`
// when it is not 0.
void SumColumnCells(platform::sheet::Worksheet& sheet, int targetRow, const std::vector<int>& cols,
                    const std::vector<int>& rows);

// (row, col) × 100 / (baseRow, baseCol) written into (targetRow, targetCol)
// and returned; 0, and nothing written, when the value is empty or 0, the
// base is 0 or either is no number.
double PercentOfCells(platform::sheet::Worksheet& sheet, int row, int col, int baseRow, int baseCol,
                      int targetRow, int targetCol);

// The cell as a number; nothing when it is empty or holds no number.
std::optional<double> CellNumber(platform::sheet::Worksheet& sheet, int row, int col);
// The cell's number, 0 when empty or no number.
double CellValue(platform::sheet::Worksheet& sheet, int row, int col);
bool CellEmpty(platform::sheet::Worksheet& sheet, int row, int col);
// Adds to what a cell holds (an empty cell takes the value).
void AddToCell(platform::sheet::Worksheet& sheet, int row, int col, double value);

// Columns from `first` to `last`.
std::vector<int> ColumnSpan(int first, int last);

} // namespace workbooks
