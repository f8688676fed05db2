/*
 * Copies a table into a sheet, as a row of titles followed by one row per record, and selects cell
 * ranges or makes them bold. The two GridToCells versions recognise numbers differently: one looks
 * at each value of a Qt model, the other at the column type of a query result. The bold helpers
 * act on the active sheet's current selection, so the range must be selected first.
 */
#include "core/exports/FunctionOLEObject.h"

#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/text/VariantKind.h"

#include <QAbstractItemModel>

namespace core {

void GridToCells(platform::sheet::Worksheet& sheet, const QAbstractItemModel& grid, int row,
                 int col, const QList<int>& columns) {
    // With columns {2, 0}, model column 2 goes to col and model column 0 to col + 1.
    QList<int> shown = columns;
    if (shown.isEmpty()) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            shown << c;
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        sheet.cell(row, col + i)
            .setValue(grid.headerData(shown[i], Qt::Horizontal, Qt::DisplayRole).toString());
    }
    for (int n = 0; n < grid.rowCount(); ++n) {
        for (int j = 0; j < shown.size(); ++j) {
            const QModelIndex index = grid.index(n, shown[j]);
            // The extra 1 skips the title row: with row 5, record 0 lands in row 6.
            const auto target = sheet.cell(row + n + 1, col + j);
            // The edit value decides whether the cell is a number; for other cells the display
            // text is written, which may be formatted differently.
            const QVariant value = grid.data(index, Qt::EditRole);
            if (platform::text::isNumberValue(value)) {
                target.setNumber(value.toDouble());
            } else {
                // Also an empty value of a numeric column: an empty cell.
                target.setValue(grid.data(index, Qt::DisplayRole).toString());
            }
        }
    }
}

void GridToCells(platform::sheet::Worksheet& sheet, const platform::fb::ResultTable& grid, int row,
                 int col) {
    using platform::fb::ColumnType;
    for (int j = 0; j < grid.columnCount(); ++j) {
        sheet.cell(row, col + j).setValue(grid.column(j).name);
    }
    for (int n = 0; n < grid.rowCount(); ++n) {
        for (int j = 0; j < grid.columnCount(); ++j) {
            const auto target = sheet.cell(row + n + 1, col + j);
            const ColumnType type = grid.column(j).type;
            if (type == ColumnType::Integer || type == ColumnType::Number) {
                if (grid.isNull(n, j)) {
                    // Clearing also removes whatever the cell held before the copy.
                    target.clearContents(); // the copy goes on past an empty number
                } else {
                    target.setNumber(grid.number(n, j));
                }
            } else {
                target.setValue(grid.text(n, j));
            }
        }
    }
}

void SelectCells(platform::sheet::Worksheet& sheet, int row1, int col1, int row2, int col2) {
    sheet.range(row1, col1, row2, col2).select();
}

void SelectCells(platform::sheet::Workbook& excel, int row1, int col1, int row2, int col2) {
    SelectCells(excel.activeSheet(), row1, col1, row2, col2);
}

void SetSelectionBold(platform::sheet::Workbook& excel, bool bold) {
    auto& sheet = excel.activeSheet();
    platform::sheet::Range(sheet, sheet.selection()).setBold(bold);
}

// The range stays selected afterwards, replacing the user's earlier selection.
void SelectCellsBold(platform::sheet::Workbook& excel, int row1, int col1, int row2, int col2,
                     bool bold) {
    SelectCells(excel, row1, col1, row2, col2);
    SetSelectionBold(excel, bold);
}

} // namespace core
