/*
 * Converts between numeric cell positions and spreadsheet addresses. Column letters act as base-26
 * digits that run from 1 to 26 with no zero, which both directions allow for. parseAddress() cuts
 * the text at the colon, has parsePart() read each side and accepts two sides only if they have
 * the same shape. Rows and columns count from 1, which leaves 0 free to mean absent or invalid.
 */
#include "platform/sheet/CellRef.h"

#include <algorithm>

namespace platform::sheet {

CellRect CellRect::spanning(int rowA, int colA, int rowB, int colB) {
    return {std::min(rowA, rowB), std::min(colA, colB), std::max(rowA, rowB), std::max(colA, colB)};
}

QString columnName(int column) {
    QString name;
    while (column > 0) {
        // Taking 1 off first maps A to Z onto 0 to 25. For 28 the rest is 1, "B", and 27 / 26
        // leaves 1, "A"; for 26 the rest is 25, "Z", and the loop ends.
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

int columnNumber(QStringView letters) {
    // Three letters reach 18278, already past kMaxColumns, so longer texts cannot be valid and the
    // sum below cannot overflow.
    if (letters.isEmpty() || letters.size() > 3) {
        return 0;
    }
    int number = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') {
            return 0;
        }
        number = number * 26 + (u - u'A' + 1);
    }
    return number <= kMaxColumns ? number : 0;
}

QString cellAddress(int row, int column) {
    return columnName(column) + QString::number(row);
}

QString rectAddress(const CellRect& rect) {
    const QString first = cellAddress(rect.row1, rect.col1);
    return rect.isSingleCell() ? first : first + u':' + cellAddress(rect.row2, rect.col2);
}

namespace {

struct Part {
    int row = 0;    // 0 when absent
    int column = 0; // 0 when absent
};

// One side of an address: "$A$1", "A1", "A", "1".
std::optional<Part> parsePart(QStringView text) {
    Part part;
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$') {
        ++i;
    }
    const qsizetype lettersFrom = i;
    while (i < text.size() && text[i].isLetter()) {
        ++i;
    }
    if (i > lettersFrom) {
        part.column = columnNumber(text.mid(lettersFrom, i - lettersFrom));
        if (part.column == 0) {
            return std::nullopt;
        }
    }
    if (i < text.size() && text[i] == u'$') {
        ++i;
    }
    if (i < text.size()) {
        bool ok = false;
        const int row = text.mid(i).toInt(&ok);
        // toInt() would accept a sign, so the digit test is what refuses "A+5".
        if (!ok || row < 1 || row > kMaxRows || !text[i].isDigit()) {
            return std::nullopt;
        }
        part.row = row;
    }
    if (part.row == 0 && part.column == 0) {
        return std::nullopt;
    }
    return part;
}

} // namespace

std::optional<CellRect> parseAddress(QStringView text) {
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    const auto first = parsePart(colon < 0 ? text : text.left(colon));
    if (!first) {
        return std::nullopt;
    }
    if (colon < 0) {
        if (first->row == 0 || first->column == 0) {
            return std::nullopt;
        }
        return CellRect{first->row, first->column, first->row, first->column};
    }
    const auto second = parsePart(text.mid(colon + 1));
    if (!second) {
        return std::nullopt;
    }
    // Mixed shapes such as "A1:C" match none of the three and give nothing.
    const bool cells = first->row && first->column && second->row && second->column;
    const bool columns = !first->row && !second->row && first->column && second->column;
    const bool rows = first->row && second->row && !first->column && !second->column;
    if (cells) {
        return CellRect::spanning(first->row, first->column, second->row, second->column);
    }
    if (columns) {
        return CellRect::spanning(1, first->column, kMaxRows, second->column);
    }
    if (rows) {
        return CellRect::spanning(first->row, 1, second->row, kMaxColumns);
    }
    return std::nullopt;
}

} // namespace platform::sheet
