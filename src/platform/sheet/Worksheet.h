#pragma once

#include "platform/sheet/Cell.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Styles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace platform::sheet {

class Workbook;

// One worksheet of a workbook: its cells, rows, columns, merged areas and
// view. Rows and columns count from 1. Everything of the sheet part that the
// layer does not model (print settings, conditional formats, drawings) is
// kept as the template had it.
class Worksheet {
public:
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Workbook& workbook() const { return *book_; }
    QString name() const { return name_; }
    // Cut to 31 characters; throws when another sheet has the name (in any
    // case) or it holds one of : \ / ? * [ ].
    void setName(const QString& name);
    int index() const; // 1-based position among the worksheets
    void activate();

    Range cell(int row, int column);
    // Writing many cells from few texts: `index` is the text's place in the
    // workbook's table (workbook().strings().add, once per text), so each
    // cell skips looking the text up. An empty text is no cell text: write
    // it with setText, which empties the cell.
    void setSharedText(int row, int column, std::uint32_t index);
    Range range(const QString& address); // "A1", "A1:C5", "A:C", "5:7"
    Range range(const QString& cell1, const QString& cell2);
    Range range(int row1, int column1, int row2, int column2);
    Range rows(int first, int last);
    Range columns(int first, int last);
    // From A1 to the last row and column that hold a cell.
    Range usedRange();
    int lastRow() const;
    int lastColumn() const;

    // Whole rows and columns. Inserted rows take the formats of the row
    // above, inserted columns those of the column to the left. Formulas,
    // merged areas, conditional formats and defined names follow the cells.
    void insertRows(int row, int count = 1);
    void deleteRows(int row, int count = 1);
    void insertColumns(int column, int count = 1);
    void deleteColumns(int column, int count = 1);

    // Width in characters of the default font, as the automation interface counts.
    void setColumnWidth(int first, int last, double width);
    double columnWidth(int column) const;
    // Height in points; 0 gives the default height back.
    void setRowHeight(int first, int last, double height);
    double rowHeight(int row) const;
    void setRowsHidden(int first, int last, bool hidden);
    bool isRowHidden(int row) const;
    void setColumnsHidden(int first, int last, bool hidden);
    bool isColumnHidden(int column) const;
    // Widths from the longest text of each column.
    void autoFitColumns(int first, int last);

    // Rows above `row` and columns left of `column` stay in view; (1, 1)
    // unfreezes.
    void freezePanes(int row, int column);
    int frozenRows() const { return frozenRows_; }
    int frozenColumns() const { return frozenColumns_; }

    // Page orientation of the printout.
    void setLandscape(bool landscape);
    // Printed `wide` pages across and `tall` pages down; 0 leaves that
    // direction to the content.
    void setFitToPage(int wide, int tall);
    // Printed at a fixed scale in per cent: a wider table goes on to further
    // pages across.
    void setPrintScale(int percent);
    // Rows and columns printed on every page; (0, 0) prints none. Unset, the
    // frozen head rows repeat, and on a table wider than its page the frozen
    // columns or else the leading columns that name the rows.
    void setPrintTitleRows(int first, int last);
    void setPrintTitleColumns(int first, int last);
    // A row that heads the rows below it: a page never ends on it, a break
    // goes before it instead. A row with texts in its first two columns only
    // over a row of figures is taken for such a title without being marked.
    // Mark after the rows are in place.
    void markBlockTitle(int row);
    struct PrintTitles {
        int row1 = 0, row2 = 0;       // 0 when no rows repeat
        int column1 = 0, column2 = 0; // 0 when no columns repeat
    };
    // What preparePrint settled on, for the workbook's print-titles name.
    PrintTitles printTitles() const { return titles_; }
    // Done for every sheet as the workbook is written (PrintSetup.cpp):
    // A4 fitted to the page width unless the sheet has a fit or scale of its
    // own, but never below a legible scale (a wider table is split across
    // pages with its row-naming columns repeated), landscape when wider than
    // a portrait page unless oriented, general fractions shown with two
    // decimals, columns widened for the numbers they show and for texts cut
    // by their neighbour, rows heightened for their wrapped texts, page breaks
    // that keep block titles with their rows.
    void preparePrint();

    void select(const CellRect& rect);
    CellRect selection() const { return selection_; }

    QList<CellRect> mergedAreas() const;

    // ---- used by Range, Workbook and the formula evaluator ----
    const Cell* findCell(int row, int column) const;
    const RowData* rowData(int row) const;
    const QString& formulaText(const Cell& cell) const { return formulas_[cell.index]; }

private:
    friend class Workbook;
    friend class Range;

    Worksheet(Workbook& book, const QString& name);

    // Cells
    Cell& touch(int row, int column);
    std::uint32_t defaultStyle(int row, int column) const;
    RowData& rowAt(int row);
    ColumnData& columnAt(int column);
    void clearCell(int row, int column);
    void setNumberAt(int row, int column, double number);
    void setTextAt(int row, int column, const QString& text);
    void setFormulaAt(int row, int column, const QString& storedFormula);
    void setBoolAt(int row, int column, bool value);
    void setErrorAt(int row, int column, std::uint32_t code);
    // A text as typed: a number, a date or text (formulas are the range's job).
    void setTypedAt(int row, int column, const QString& text);
    std::uint32_t addFormula(const QString& text);

    // Formats
    CellRect usedPart(const CellRect& rect) const;
    void patchStyles(const CellRect& rect, const StylePatch& patch);
    void setBorders(const CellRect& rect, std::uint8_t edges, LineStyle style);

    // Structure
    void copyCells(const CellRect& source, Worksheet& target, int row, int column) const;
    void merge(const CellRect& rect);
    void unmerge(const CellRect& rect);
    void shiftMerges(formula::Axis axis, int at, int count);
    void shiftFormulas(const QString& editedSheet, formula::Axis axis, int at, int count);
    void shiftSheetReferences(formula::Axis axis, int at, int count);
    void renameInFormulas(const QString& oldName, const QString& newName);
    void insertRowsRaw(int row, int count);
    void deleteRowsRaw(int row, int count);
    void insertColumnsRaw(int column, int count);
    void deleteColumnsRaw(int column, int count);
    void checkRow(int row) const;
    void checkColumn(int column) const;

    // The part (SheetXml.cpp)
    void load(const QByteArray& xml, const QString& partName);
    void copyFrom(const Worksheet& other);
    std::string head(bool selectedTab); // the part up to the cell rows
    std::string tail() const { return tail_; }
    void writeRows(std::string& out, int& nextRow) const;

    Workbook* book_;
    QString name_;
    pugi::xml_document doc_;
    std::string prefix_;
    std::string tail_;
    std::vector<RowData> rows_;
    std::vector<ColumnData> columns_;
    std::vector<CellRect> merges_;
    std::vector<QString> formulas_;
    mutable std::vector<std::string> columnNames_;
    CellRect selection_;
    // Print layout (PrintSetup.cpp)
    void widenCutTexts(int lastR, int lastC);
    int rowTitleColumns(int firstBodyRow, double pageWidth) const;
    bool isBlockTitle(int row) const;
    void breakBeforeBlocks(int firstBodyRow, double pageHeight);

    PrintTitles titles_;
    bool titleRowsSet_ = false;
    bool titleColumnsSet_ = false;
    std::vector<int> blockTitles_;
    bool viewChanged_ = false;
    int frozenRows_ = 0;
    int frozenColumns_ = 0;
    double defaultRowHeight_ = 0;
    double defaultColumnWidth_ = 0;
};

} // namespace platform::sheet
