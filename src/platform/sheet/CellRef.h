#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace platform::sheet {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A block of cells, 1-based and inclusive, like the automation interface counts.
struct CellRect {
    int row1 = 1;
    int col1 = 1;
    int row2 = 1;
    int col2 = 1;

    int rowCount() const { return row2 - row1 + 1; }
    int columnCount() const { return col2 - col1 + 1; }
    bool contains(int row, int col) const {
        return row >= row1 && row <= row2 && col >= col1 && col <= col2;
    }
    bool contains(const CellRect& other) const {
        return contains(other.row1, other.col1) && contains(other.row2, other.col2);
    }
    bool intersects(const CellRect& other) const {
        return row1 <= other.row2 && other.row1 <= row2 && col1 <= other.col2 && other.col1 <= col2;
    }
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
    bool operator==(const CellRect&) const = default;

    // Orders the corners, so that any two cells make a rectangle.
    static CellRect spanning(int rowA, int colA, int rowB, int colB);
};

// 1 -> "A", 28 -> "AB".
QString columnName(int column);
// "AB" -> 28 (any case); 0 when the text is no column name within the sheet.
int columnNumber(QStringView letters);
// (3, 2) -> "B3".
QString cellAddress(int row, int column);
// "A1:C5", or "A1" for one cell.
QString rectAddress(const CellRect& rect);
// Reads "A1", "a1", "$A$1", "A1:C5", "C5:A1", "A:C" (whole columns) and "5:7"
// (whole rows); nothing when the text is no address.
std::optional<CellRect> parseAddress(QStringView text);

} // namespace platform::sheet
