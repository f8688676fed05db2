#pragma once

#include <QList>

class QAbstractItemModel;

namespace platform::fb {
class ResultTable;
}
namespace platform::sheet {
class Workbook;
class Worksheet;
} // namespace platform::sheet

// Copying a grid into cells, and selecting a range to make it bold. Rows
// and columns count from 1.
namespace core {

// The grid's column titles into row Row from column Col on, then one row per
// record below them. Numbers stay numbers; other values are written as
// their text the way typing them would (so a text that reads as a number or
// a date becomes one). An empty value of a numeric column leaves its cell
// empty and the copy goes on. `columns` chooses and orders the model's
// columns (all of them when empty).
void GridToCells(platform::sheet::Worksheet& sheet, const QAbstractItemModel& grid, int row,
                 int col, const QList<int>& columns = {});
void GridToCells(platform::sheet::Worksheet& sheet, const platform::fb::ResultTable& grid, int row,
                 int col);

// Selects the range from (Row1, Col1) to (Row2, Col2) of the sheet, or of the
// workbook's active sheet.
void SelectCells(platform::sheet::Worksheet& sheet, int row1, int col1, int row2, int col2);
void SelectCells(platform::sheet::Workbook& excel, int row1, int col1, int row2, int col2);
// Bold on or off for the selection of the active sheet.
void SetSelectionBold(platform::sheet::Workbook& excel, bool bold);
void SelectCellsBold(platform::sheet::Workbook& excel, int row1, int col1, int row2, int col2,
                     bool bold);

} // namespace core
