/*
 * Small helpers for reading, finding, adding and comparing worksheet cells. CellNumber decides
 * what counts as a number; CellValue turns the rest into 0, and the adding routines build on that,
 * while PercentOfCells asks CellNumber directly.
 */
#include "workbooks/kit/CellRoutines.h"

#include "platform/sheet/Worksheet.h"

namespace workbooks {

void CopyRangeTo(platform::sheet::Worksheet& sheet, const QString& range, int row, int col) {
    sheet.range(range).copyTo(sheet, row, col);
}

// Both end rows are searched and the first exact match wins. 0 means not found, since sheet rows
// are numbered from 1.
int FindRowByText(platform::sheet::Worksheet& sheet, const QString& text, int col, int fromRow,
                  int toRow) {
    for (int row = fromRow; row <= toRow; ++row) {
        if (sheet.cell(row, col).text() == text) {
            return row;
        }
    }
    return 0;
}

// Nothing is returned for an empty cell or for text that is no number, which keeps these apart
// from a real 0.
std::optional<double> CellNumber(platform::sheet::Worksheet& sheet, int row, int col) {
    const QVariant value = sheet.cell(row, col).value();
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.metaType().id() == QMetaType::Double) {
        return value.toDouble();
    }
    bool ok = false;
    // Numbers kept as text may have a decimal comma: " 12,5 " is read as 12.5.
    const double number = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

double CellValue(platform::sheet::Worksheet& sheet, int row, int col) {
    return CellNumber(sheet, row, col).value_or(0.0);
}

bool CellEmpty(platform::sheet::Worksheet& sheet, int row, int col) {
    return sheet.cell(row, col).text().isEmpty();
}

// An empty cell or one with other text counts as 0, so that text is replaced by the value.
void AddToCell(platform::sheet::Worksheet& sheet, int row, int col, double value) {
    sheet.cell(row, col).setNumber(CellValue(sheet, row, col) + value);
}

double SumRowCells(platform::sheet::Worksheet& sheet, int row, int targetCol,
                   const std::vector<int>& cols) {
    double sum = 0;
    for (int col : cols) {
        sum += CellValue(sheet, row, col);
    }
    // A zero sum is returned but not written, so the target cell keeps what it held.
    if (sum != 0) {
        sheet.cell(row, targetCol).setNumber(sum);
    }
    return sum;
}

void SumColumnCells(platform::sheet::Worksheet& sheet, int targetRow, const std::vector<int>& cols,
                    const std::vector<int>& rows) {
    for (int col : cols) {
        double sum = 0;
        for (int row : rows) {
            sum += CellValue(sheet, row, col);
        }
        // As in SumRowCells, a zero sum leaves the target cell alone.
        if (sum != 0) {
            sheet.cell(targetRow, col).setNumber(sum);
        }
    }
}

double PercentOfCells(platform::sheet::Worksheet& sheet, int row, int col, int baseRow, int baseCol,
                      int targetRow, int targetCol) {
    const std::optional<double> value = CellNumber(sheet, row, col);
    const std::optional<double> base = CellNumber(sheet, baseRow, baseCol);
    // A missing or zero value or base gives 0 and leaves the target untouched, which also rules
    // out a division by zero. Otherwise 30 against a base of 120 writes 25.
    if (!value || *value == 0 || !base || *base == 0) {
        return 0;
    }
    const double percent = *value * 100 / *base;
    sheet.cell(targetRow, targetCol).setNumber(percent);
    return percent;
}

// Both ends are included: 4 and 6 give 4, 5, 6. The list is empty when last is below first.
std::vector<int> ColumnSpan(int first, int last) {
    std::vector<int> cols;
    for (int c = first; c <= last; ++c) {
        cols.push_back(c);
    }
    return cols;
}

} // namespace workbooks
