#pragma once

#include "platform/sheet/CellRef.h"
#include "platform/sheet/Styles.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace platform::sheet {

class Worksheet;

// Border lines of a range, as the automation interface names them.
enum Edge : std::uint8_t {
    EdgeLeft = 1,
    EdgeTop = 2,
    EdgeBottom = 4,
    EdgeRight = 8,
    InsideVertical = 16,
    InsideHorizontal = 32,
    OutlineEdges = 15,
    AllEdges = 63,
};

// A block of cells of one sheet. Setters act on every cell of the block;
// getters read its top-left cell. A Range is a light handle: it stays valid
// as long as its sheet does.
class Range {
public:
    Range(Worksheet& sheet, const CellRect& rect);

    Worksheet& sheet() const { return *sheet_; }
    const CellRect& rect() const { return rect_; }
    int row() const { return rect_.row1; }
    int column() const { return rect_.col1; }
    int lastRow() const { return rect_.row2; }
    int lastColumn() const { return rect_.col2; }
    int rowCount() const { return rect_.rowCount(); }
    int columnCount() const { return rect_.columnCount(); }
    QString address() const;

    // Cell (row, column) counted from the block's top-left cell, from 1.
    Range cell(int row, int column) const;
    Range offset(int rows, int columns) const;
    Range entireRow() const;
    Range entireColumn() const;

    // Contents. setValue takes a value as the automation interface does:
    // numbers, dates and booleans as they are; a text as if typed, so "12.5"
    // becomes a number and "31.12.2024" a date (unless the cell shows text,
    // number format "@"), and a text beginning with "=" becomes a formula in
    // A1 or R1C1 notation. An invalid QVariant empties the cells.
    void setValue(const QVariant& value) const;
    void setText(const QString& text) const; // always text
    void setNumber(double number) const;
    void setDate(const QDate& date) const;
    void setDateTime(const QDateTime& dateTime) const;
    void setBool(bool value) const;
    // Formulas as the callers write them: "=SUM(R[-5]C:R[-1]C)" relative to
    // each cell of the block, localized names ("=СУММ(C5:C9)") included.
    void setFormula(const QString& formula) const;
    void setFormulaR1C1(const QString& formula) const;
    void clearContents() const;
    void clear() const; // contents and formats

    // The value of the top-left cell: double, QString, bool, QDate or
    // QDateTime (number formats showing dates), invalid when empty. Formulas
    // are computed; an error reads as its text ("#DIV/0!").
    QVariant value() const;
    double number() const; // 0 for empty cells and texts that are no number
    QString text() const;  // the value as text; numbers with "." as the point
    bool hasFormula() const;
    QString formula() const;     // "=SUM(B2:B4)"; empty without a formula
    QString formulaR1C1() const; // "=SUM(R[-3]C:R[-1]C)"
    CellFormat format() const;

    // Formats
    void applyStyle(const StylePatch& patch) const;
    void setFont(const FontPatch& font) const;
    void setBold(bool bold) const;
    void setItalic(bool italic) const;
    void setFontName(const QString& name) const;
    void setFontSize(double size) const;
    void setBorders(std::uint8_t edges, LineStyle style = LineStyle::Thin) const;
    void frame() const;                           // thin continuous lines on the edges and inside
    void setFillColor(const QColor& color) const; // invalid: no fill
    void setFillColorIndex(int colorIndex) const; // palette entry; 0 or less: no fill
    void setNumberFormat(const QString& code) const;
    void setHorizontalAlignment(HAlign align) const;
    void setVerticalAlignment(VAlign align) const;
    void setWrapText(bool wrap) const;

    // Structure
    void merge(bool across = false) const; // across: one merged area per row
    void unmerge() const;
    bool isMerged() const;
    Range mergeArea() const;
    // Values, formulas (relative parts moved), formats, merged areas and
    // custom row heights, to the block whose top-left cell is given.
    void copyTo(const Range& topLeft) const;
    void copyTo(Worksheet& target, int row, int column) const;
    // Repeats the block over `destination`, which starts with it.
    void autoFill(const Range& destination) const;
    // The rows (or columns) of a block spanning whole rows (or columns).
    void insert() const;
    void remove() const;
    void setRowHeight(double height) const;
    void setColumnWidth(double width) const;
    void setRowsHidden(bool hidden) const;
    void setColumnsHidden(bool hidden) const;
    void autoFitColumns() const;
    void select() const;

private:
    bool wholeRows() const;
    bool wholeColumns() const;

    Worksheet* sheet_;
    CellRect rect_;
};

} // namespace platform::sheet
