#pragma once

#include <QVariant>

namespace platform::sheet {

class Worksheet;

// The value of a formula cell, computed the way the spreadsheet program
// would for the functions the reports use (SUM, AVERAGE, MIN, MAX, COUNT,
// COUNTA, IF, IFERROR, ROUND, ABS, AND, OR, NOT) and the arithmetic,
// comparison and "&" operators: a double, QString, bool, or the error text
// ("#DIV/0!", "#NAME?" for other functions, "#REF!").
QVariant evaluateCell(const Worksheet& sheet, int row, int column);

} // namespace platform::sheet
