#pragma once

#include "platform/sheet/Cell.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/SharedStrings.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Styles.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The workbook, its worksheets and their ranges refer to one another (a
// range reads its sheet, a sheet its workbook's strings and styles), so they
// are declared together here.
namespace platform::sheet {

class Workbook;
class Worksheet;
class FormulaResults;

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

    Range entireRow() const;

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
    void autoFitColumns() const;
    void select() const;

private:
    bool wholeRows() const;
    bool wholeColumns() const;

    Worksheet* sheet_;
    CellRect rect_;
};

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
    // frozen head rows or else the rows of the table's column heads repeat,
    // and on a table wider than its page the frozen columns or else the
    // leading columns that name the rows.
    void setPrintTitleRows(int first, int last);
    void setPrintTitleColumns(int first, int last);
    // A block of rows that prints under heads of its own begins at `row` and
    // runs to the next block's beginning (the mark moves with the rows
    // inserted or deleted above it). The print layout keeps each block on
    // one page when it fits one, beginning a new page before a block that
    // would not fit on the rest of the page, so that every page opens with
    // the heads of the block printed on it.
    void setBlockStart(int row);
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
    // that keep block titles with their rows, and on a table wider than its
    // page breaks across that keep the groups under a merged head together.
    // A template gets no breaks across (`forTemplate`): its figures are not
    // there yet, and a book made from it is laid out when it is written.
    void preparePrint(bool forTemplate = false);

    void select(const CellRect& rect);
    CellRect selection() const { return selection_; }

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
    // Done for every sheet before the workbook is written: each number
    // rounded to what its format shows (`toShown`; a workbook whose layout
    // is kept holds the user's own figures and is not rounded) or else to
    // 15 significant digits, so that a reader adding the cells gets the
    // printed figures; then each formula's result computed, so that a
    // reader that does not calculate sees it.
    void settleNumbers(bool toShown);
    void computeResults(FormulaResults& results);
    // The results of every formula of `sheets`, one workbook's, each formula
    // computed once.
    static void computeResults(const std::vector<Worksheet*>& sheets);

    Workbook* book_;
    QString name_;
    pugi::xml_document doc_;
    std::string prefix_;
    std::string tail_;
    std::vector<RowData> rows_;
    std::vector<ColumnData> columns_;
    std::vector<CellRect> merges_;
    std::vector<QString> formulas_;
    struct StoredResult {
        CellKind kind = CellKind::Number; // Number, Text, Bool or Error
        std::string value;                // as the file writes it
    };
    std::unordered_map<std::uint64_t, StoredResult> results_; // by row << 16 | column
    mutable std::vector<std::string> columnNames_;
    CellRect selection_;
    // Print layout (PrintSetup.cpp)
    void widenCutTexts(int lastR, int lastC);
    int rowTitleColumns(int firstBodyRow, double pageWidth) const;
    bool isBlockTitle(int row) const;
    bool isHeadRow(int row) const;
    void wrapTitlesInTitleColumns();
    PrintTitles tableHead() const;
    void breakBeforeBlocks(int firstBodyRow, double pageHeight);
    int closingTotals(int lastR) const;
    void keepLastRowsTogether(std::vector<int>& breaks, int lastR) const;
    std::vector<std::pair<CellRect, double>> headMerges() const;
    void repeatWideHeads(const std::vector<std::pair<CellRect, double>>& heads,
                         const std::vector<int>& starts, double room);
    std::vector<int> sliceStarts(double room, const std::vector<CellRect>& kept) const;
    void writeBreaks(const char* element, const std::vector<int>& starts, int across);

    PrintTitles titles_;
    std::vector<int> blockStarts_; // first rows of the blocks marked, ascending
    void shiftBlockStarts(int at, int count);
    bool titleRowsSet_ = false;
    bool titleColumnsSet_ = false;
    bool viewChanged_ = false;
    int frozenRows_ = 0;
    int frozenColumns_ = 0;
    double defaultRowHeight_ = 0;
    double defaultColumnWidth_ = 0;
};

// A workbook in memory: opened from a template (.xltx/.xlsx) or made new,
// changed through its worksheets and ranges, then saved as .xlsx or shown
// to the user in the desktop's spreadsheet program. What the layer does not
// model of a template (drawings, print settings, themes, other parts) goes
// into the saved file as the template had it.
class Workbook {
public:
    // A new workbook with `sheetCount` empty sheets named "Лист1", "Лист2", ...
    static std::unique_ptr<Workbook> create(int sheetCount = 1);
    // A workbook or template file. Throws SheetError when it is missing or
    // is no workbook.
    static std::unique_ptr<Workbook> open(const QString& path);
    // A template by the name the settings and callers use ("t9.xlt",
    // "\GUZO\G1.xlt"), found under `folder` ignoring case, ".xlt" also
    // matching ".xltx".
    static std::unique_ptr<Workbook> openTemplate(const QString& folder, const QString& name);

    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString sourcePath() const { return sourcePath_; }

    // Worksheets by position (from 1) and by name (any case).
    int sheetCount() const;
    Worksheet& sheet(int index);
    Worksheet& sheet(const QString& name);
    Worksheet* findSheet(const QString& name);
    Worksheet& activeSheet();
    void activate(Worksheet& sheet);

    // New sheets; an empty name gives the next free "ЛистN". `before` and
    // `after` are positions from 1; 0 appends.
    Worksheet& addSheet(const QString& name = {}, int before = 0);
    // A copy of sheet `source` placed before (or after) a position; it is
    // named like the source with " (2)", " (3)", ... and becomes active.
    Worksheet& copySheetBefore(int source, int before);
    Worksheet& copySheetAfter(int source, int after);
    void deleteSheet(int index);
    void deleteSheet(Worksheet& sheet);

    QString author() const { return author_; }
    void setAuthor(const QString& author);

    // Writes the workbook as .xlsx (a name ending in .xls/.xlt/.xltx gets
    // ".xlsx", since that is what the file holds) and returns the path
    // written. The file appears under its name only when complete.
    QString saveAs(const QString& path);
    // Writes the workbook as a template (.xltx), the form the templates
    // folder holds.
    void saveAsTemplate(const QString& path);
    // A workbook the user keeps outside the program is written with its
    // layout as it is: no print preparation (Worksheet::preparePrint) and no
    // print titles added. Off by default.
    void setLayoutKept(bool kept) { layoutKept_ = kept; }
    bool layoutKept() const { return layoutKept_; }
    // "Makes the workbook visible": saves it under a unique name in the
    // program's temp folder and presents it (below), unless opening is
    // switched off. Returns the saved path.
    QString show();
    // Opens a finished workbook file in the desktop's spreadsheet program;
    // where none takes it, tells the user where the file was saved, so that
    // no workbook is left unseen. False when it was not opened.
    static bool present(const QString& path);

    // Opening in the desktop program: on by default; off when the
    // environment variable TRELLANT_SHEET_NO_OPEN is set or after
    // setDesktopOpening(false) (tests). The files shown stay listed.
    static void setDesktopOpening(bool on);
    static bool desktopOpening();
    static QStringList shownFiles();
    static void clearShownFiles();

    // ---- used by the worksheets ----
    SharedStrings& strings() { return *strings_; }
    const SharedStrings& strings() const { return *strings_; }
    StyleSheet& styles() { return *styles_; }
    const StyleSheet& styles() const { return *styles_; }
    const Worksheet* findSheet(const QString& name) const;
    bool nameTaken(const QString& name, const Worksheet* except) const;
    void shiftReferences(const Worksheet& edited, formula::Axis axis, int at, int count);
    void renameReferences(const QString& oldName, const QString& newName);

private:
    struct SheetEntry;
    struct DefinedName {
        std::vector<std::pair<std::string, std::string>> attributes; // but localSheetId
        int localSheet = -1; // key of the sheet entry it belongs to, or -1
        QString text;
    };

    Workbook();
    void loadPackage(const QString& path);
    void createParts(int sheetCount);
    int entryIndex(const Worksheet& sheet) const;
    SheetEntry& insertEntry(std::unique_ptr<Worksheet> sheet, int position);
    QString freeSheetName() const;
    QString copyName(const QString& source) const;
    Worksheet& copySheetAt(int source, int position);
    void duplicateRelatedParts(Worksheet& copy, const QString& sourcePart);
    QString freePartName(const QString& pattern) const;
    void writePackage(const QString& path, bool asTemplate);

    QString sourcePath_;
    QString author_;
    bool authorChanged_ = false;
    std::unique_ptr<SharedStrings> strings_;
    std::unique_ptr<StyleSheet> styles_;
    std::vector<SheetEntry> entries_;
    std::vector<DefinedName> names_;
    int active_ = 0; // index into entries_
    pugi::xml_document workbookDoc_;
    pugi::xml_document workbookRels_;
    pugi::xml_document rootRels_;
    pugi::xml_document coreProps_;
    QString workbookPart_;
    QMap<QString, QString> defaults_;  // extension -> content type
    QMap<QString, QString> overrides_; // part name -> content type
    QMap<QString, QByteArray> parts_;  // parts kept as they are
    QString stylesPart_;
    QString stringsPart_;
    int nextKey_ = 0;
    bool macroEnabled_ = false;
    bool layoutKept_ = false;
};

} // namespace platform::sheet
