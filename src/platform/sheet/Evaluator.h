#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace platform::sheet {

class Worksheet;

// The value of a formula cell, computed the way the spreadsheet program
// would for the functions the reports use (SUM, AVERAGE, MIN, MAX, COUNT,
// COUNTA, IF, IFERROR, ROUND, ABS, AND, OR, NOT) and the arithmetic,
// comparison and "&" operators: a double, QString, bool, or the error text
// ("#DIV/0!", "#NAME?" for other functions, "#REF!").
QVariant evaluateCell(const Worksheet& sheet, int row, int column);

// The computed values of many cells of one workbook, each formula computed
// once for as long as the object lives: the workbook must not change meanwhile.
class FormulaResults {
public:
    struct Result {
        enum class Kind { Number, Text, Bool, Error };
        Kind kind = Kind::Number;
        double number = 0; // Number; Bool as 0 or 1
        QString text;      // Text, or the error's text
    };

    FormulaResults();
    ~FormulaResults();
    FormulaResults(const FormulaResults&) = delete;
    FormulaResults& operator=(const FormulaResults&) = delete;

    // An empty cell reads as the number 0, as a formula pointing at it does.
    Result value(const Worksheet& sheet, int row, int column);

private:
    struct Memo;
    std::unique_ptr<Memo> memo_;
};

} // namespace platform::sheet
