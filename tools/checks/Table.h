#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace analysis {
class TextGrid;
}
namespace platform::sheet {
class Worksheet;
}

// The checks read every produced table the same way, whether the program
// wrote it into a workbook or into a grid of the analysis window.
namespace checks {

// A produced table as the user reads it: rows and columns from 1, each cell
// a number, a text or nothing; formulas hold the value they compute.
class Table {
public:
    // `book` and `sheet` name the table in what the checks print.
    Table(QString book, QString sheet) : book_(std::move(book)), sheet_(std::move(sheet)) {}

    static Table fromSheet(const QString& book, platform::sheet::Worksheet& sheet);
    // Grid column c and row r become column c + 1 and row r + 1; a cell
    // whose text reads as a number is that number.
    static Table fromGrid(const QString& book, const QString& sheet,
                          const analysis::TextGrid& grid);

    const QString& book() const { return book_; }
    const QString& sheet() const { return sheet_; }
    int rowCount() const { return static_cast<int>(cells_.size()); }
    int columnCount() const { return columns_; }

    // The trimmed text of a cell; a number as the shortest text that gives it.
    QString text(int row, int column) const;
    // The number of a cell; nothing for an empty or text cell.
    std::optional<double> number(int row, int column) const;
    double value(int row, int column) const { return number(row, column).value_or(0); }

    // A cell as the user reads it; a text that reads as a number is one.
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double number);

private:
    struct Cell {
        QString text;
        std::optional<double> number;
    };
    const Cell& at(int row, int column) const;
    Cell& touch(int row, int column);

    QString book_;
    QString sheet_;
    int columns_ = 0;
    std::vector<std::vector<Cell>> cells_;
};

// "A" .. "Z", "AA" ...
QString ColumnLetters(int column);

} // namespace checks
