#pragma once

#include <cstdint>
#include <vector>

namespace platform::sheet {

enum class CellKind : std::uint8_t { Empty, Number, Text, Bool, Error, Formula };

// One stored cell: 16 bytes, so that large sheets stay small in memory.
// `index` points into the workbook's texts (Text), the sheet's formulas
// (Formula) or the error codes (Error); Bool keeps 0 or 1 in `index`.
struct Cell {
    union {
        double number = 0;
        std::uint32_t index;
    };
    std::uint32_t style = 0;
    std::uint16_t column = 0; // 0-based
    CellKind kind = CellKind::Empty;
};

struct RowData {
    std::vector<Cell> cells; // ordered by column
    float height = 0;        // points; 0: the sheet's default
    std::uint32_t style = 0;
    bool customHeight = false;
    bool customFormat = false; // `style` applies to the row's empty cells
    bool hidden = false;
    std::uint8_t outlineLevel = 0;

    bool isBare() const {
        return cells.empty() && height == 0 && !customFormat && !hidden && outlineLevel == 0;
    }
};

struct ColumnData {
    double width = 0; // as stored in the file; 0: the sheet's default
    std::uint32_t style = 0;
    bool customWidth = false;
    bool hidden = false;
    bool bestFit = false;
    std::uint8_t outlineLevel = 0;

    bool isBare() const { return width == 0 && style == 0 && !hidden && outlineLevel == 0; }
    bool operator==(const ColumnData&) const = default;
};

// The spreadsheet error values a cell may hold.
const char* errorText(std::uint32_t code);
std::uint32_t errorCode(const char* text); // #VALUE! for unknown texts

} // namespace platform::sheet
