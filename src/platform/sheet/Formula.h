#pragma once

#include <QString>

#include <vector>

// Formula texts as the workbook stores them (A1 notation, English function
// names, no leading "=") and the conversions that the callers and the
// structural edits of a sheet need.
namespace platform::sheet::formula {

struct Ref {
    enum class Kind { Cell, Area, Columns, Rows };
    Kind kind = Kind::Cell;
    QString sheetPrefix; // as written, "'Лист 1'!" or "Итоги!"; empty for the own sheet
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;

    QString sheetName() const; // the prefix without quotes and "!"
};

struct Token {
    enum class Kind { Text, String, Ref };
    Kind kind = Kind::Text;
    QString text; // Text and String tokens (a String keeps its quotes)
    Ref ref;
};

std::vector<Token> tokenize(const QString& a1);
QString render(const std::vector<Token>& tokens);
QString renderRef(const Ref& ref);

// Quotes a sheet name for a reference when it needs it ("'Лист 1'!").
QString sheetPrefix(const QString& sheetName);

// A formula as a caller hands it over, in A1 or R1C1 notation, with English
// or localized function names and ";" or "," between arguments, made into
// the stored form for the cell (row, column). A range that holds the cell
// itself can only come from a total over zero rows (R[0]C:R[-1]C): it becomes
// 0 instead of a circular reference.
QString fromR1C1(const QString& formula, int row, int column);
QString fromA1(const QString& formula, int row, int column);
// Whether a formula typed into a cell is written in R1C1 notation.
bool looksLikeR1C1(const QString& formula);

// The stored formula of cell (row, column) in R1C1 notation, with "=".
QString toR1C1(const QString& a1, int row, int column);

// Rows or columns inserted (count > 0) or deleted (count < 0) at `at` on
// sheet `editedSheet`; `ownSheet` is the sheet that holds the formula.
// References into deleted cells become #REF!.
enum class Axis { Rows, Columns };
QString shifted(const QString& a1, const QString& ownSheet, const QString& editedSheet, Axis axis,
                int at, int count);
// Moves the span first..last of rows or columns for an insertion (count > 0)
// or deletion (count < 0) at `at`; false when all of it is deleted.
bool shiftSpan(int& first, int& last, int at, int count);

// The formula pasted (dRow, dColumn) away from where it was: relative parts move.
QString moved(const QString& a1, int dRow, int dColumn);
// References to a renamed sheet follow it; to a deleted one (newName empty) they break.
QString renamedSheet(const QString& a1, const QString& oldName, const QString& newName);

} // namespace platform::sheet::formula
