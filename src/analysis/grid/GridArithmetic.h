#pragma once

#include "analysis/grid/TextGrid.h"

#include <QString>

#include <stdexcept>

// The arithmetic of the analysis grids: totals, running sums, averages,
// ratios and shares computed on cells that hold numbers as text. An empty
// cell counts as 0 wherever a number is read; a zero result is written as
// the empty text where the rules say so, so that the tables stay readable.
//
// Mode characters: 'R' a total per row (written into a column), 'C' a total
// per column (written into a row), 'A' both, rows first. Cells are
// (column, row) from 0, header rows and columns included.
namespace analysis {

// A cell inside a summed range that holds no number of the kind expected.
class GridConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Money and means to cents: the value as the shortest decimal that reads
// back as it, rounded to two decimals, halves to even (4.475 gives 4.48,
// 4.465 gives 4.46), whatever the binary error of the double.
double RoundCents(double value);
// Exactly two decimals with "." ("12.50").
QString CentsText(double value);
// Rounded to cents and written with two decimals; empty when that is 0.00.
QString CentsOrEmpty(double value);
// An integer as decimal text; empty when 0.
QString IntegerOrEmpty(qint64 value);

// The number in a cell (empty: 0). Throws GridConversionError.
qint64 CellInteger(const TextGrid& grid, int col, int row);
double CellReal(const TextGrid& grid, int col, int row);

void ClearGrid(TextGrid& grid, int fromCol, int fromRow, const QString& value);

// Running sums along each row (modes 'R' and 'A'); "0" is written too.
void CalcGridGrow(TextGrid& grid, int c1, int r1, int c2, int r2, char mode);
// Integer totals into column C2 / row R2; a zero total leaves the cell empty.
void CalcGrid(TextGrid& grid, int c1, int r1, int c2, int r2, char mode);
// The same with the total in front: column C1 / row R1.
void CalcGridBack(TextGrid& grid, int c1, int r1, int c2, int r2, char mode);
// Real totals, rounded to cents, two decimals, empty when zero.
void CalcGridR(TextGrid& grid, int c1, int r1, int c2, int r2, char mode);
// Real aggregates: op 'M' mean over the span (empty cells counted), 'Y' and
// 'K' mean per month of a month table with quarter columns (one and two
// columns per month), '+' sum.
void CalcAVGGridR(TextGrid& grid, int c1, int r1, int c2, int r2, char mode, char op);

// DstCol += SrcCol as integers, written only when the sum is not 0.
void CalcCol(TextGrid& grid, int srcCol, int dstCol, int fromRow, int toRow);
// TargetCol := SourceCol op OperandCol ('+', '-' or '/'); an empty operand
// leaves the source value; written only when not 0.
void CalcColA(TextGrid& grid, int operandCol, int sourceCol, int targetCol, int fromRow, int toRow,
              char op);
// TargetRow := SourceRow op OperandRow over integers ('+' or '-').
void CalcColC(TextGrid& grid, int operandRow, int sourceRow, int targetRow, int fromCol, int toCol,
              char op);
// Target := Source op Operand over reals: '+', '-', '/' or '%' (Source x 100
// / Operand). Mode 'R': operand, source and target are columns and the
// routine runs over rows from..to; mode 'C' the other way round. A divisor
// that is empty or rounds to 0.00 gives an empty cell.
void CalcColR(TextGrid& grid, int operand, int source, int target, int from, int to, char op,
              char mode);
// Shares (percent) of one base cell for `count` cells down a column (mode 'C').
void CalcColCellR(TextGrid& grid, int baseCol, int baseRow, int srcCol, int srcRow, int dstCol,
                  int dstRow, int count, char mode);

// The text "Копировать" puts on the clipboard: the cells of the rectangle
// row by row, each followed by a TAB but the last of a row, which is
// followed by CR LF.
QString SelectionText(const TextGrid& grid, int leftCol, int topRow, int rightCol, int bottomRow);

} // namespace analysis
