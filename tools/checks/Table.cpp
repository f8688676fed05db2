/*
 * Turns a worksheet or a text grid into one table with rows and columns counted from 1, so that
 * the checks can read either alike. The two builders write through the setters, which grow the
 * storage as far as the written cell. Reads go through a lookup that answers with an empty cell
 * outside that storage.
 */
#include "checks/Table.h"

#include "analysis/grid/TextGrid.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Worksheet.h"

#include <QDate>

namespace checks {

namespace {

// "1 234,50" reads as a number too.
std::optional<double> numberIn(const QString& text) {
    // Spaces and no-break spaces go and a comma becomes a point, so "1 234,50" is 1234.5.
    // "1,234.50" ends up with two points and stays text.
    QString plain = text.trimmed();
    plain.remove(u' ');
    plain.remove(QChar(0x00A0));
    plain.replace(u',', u'.');
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (ok && !plain.isEmpty()) {
        return number;
    }
    return std::nullopt;
}

} // namespace

Table Table::fromSheet(const QString& book, platform::sheet::Worksheet& sheet) {
    Table table(book, sheet.name());
    const int rows = sheet.lastRow();
    const int columns = sheet.lastColumn();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QVariant value = sheet.cell(r, c).value();
            if (!value.isValid()) {
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Double:
                table.setNumber(r, c, value.toDouble());
                break;
            case QMetaType::QDate:
                // The two points keep a date from reading as a number, so it is never added to a
                // sum.
                table.setText(r, c, value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
                break;
            default:
                table.setText(r, c, value.toString());
                break;
            }
        }
    }
    return table;
}

Table Table::fromGrid(const QString& book, const QString& sheet, const analysis::TextGrid& grid) {
    Table table(book, sheet);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            // The grid takes the column first, the table the row first.
            const QString& text = grid.cell(c, r);
            if (!text.trimmed().isEmpty()) {
                table.setText(r + 1, c + 1, text);
            }
        }
    }
    return table;
}

const Table::Cell& Table::at(int row, int column) const {
    static const Cell empty;
    if (row < 1 || row > rowCount()) {
        return empty;
    }
    const std::vector<Cell>& line = cells_[row - 1];
    return column >= 1 && column <= static_cast<int>(line.size()) ? line[column - 1] : empty;
}

// Row and column must be at least 1, which the setters check. Lines differ in length, and a later
// call may move the cells, so the reference is for immediate use.
Table::Cell& Table::touch(int row, int column) {
    if (static_cast<int>(cells_.size()) < row) {
        cells_.resize(row);
    }
    std::vector<Cell>& line = cells_[row - 1];
    if (static_cast<int>(line.size()) < column) {
        line.resize(column);
    }
    columns_ = std::max(columns_, column);
    return line[column - 1];
}

QString Table::text(int row, int column) const {
    return at(row, column).text;
}

std::optional<double> Table::number(int row, int column) const {
    return at(row, column).number;
}

void Table::setText(int row, int column, const QString& text) {
    if (row < 1 || column < 1) {
        return;
    }
    Cell& cell = touch(row, column);
    cell.text = text.trimmed();
    cell.number = numberIn(text);
}

void Table::setNumber(int row, int column, double number) {
    if (row < 1 || column < 1) {
        return;
    }
    Cell& cell = touch(row, column);
    // Fifteen digits hide binary noise: 0.1 + 0.2 has the text "0.3", while the number keeps its
    // full value.
    cell.text = QString::number(number, 'g', 15);
    cell.number = number;
}

QString ColumnLetters(int column) {
    QString letters;
    // Letters come out last first, with no zero digit, hence the c - 1: 28 gives B, then 1 gives
    // A, making "AB". A column of 0 gives an empty text.
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    }
    return letters;
}

} // namespace checks
