/*
 * Holds a sheet's cells as sparse rows and carries out the edits on them. Row r sits at rows_[r -
 * 1] and keeps its cells sorted by a column number counted from 0, while callers count rows and
 * columns from 1. Writes reach a cell through touch, which creates it in its sorted place; reads
 * use findCell and create nothing. A cell holds a number or an index, into the workbook's shared
 * texts or into the sheet's own formulas_. Inserting or deleting rows or columns first moves the
 * stored cells, then the merged areas and the frozen split, and last has the workbook adjust the
 * references to this sheet.
 */
#include "platform/sheet/Worksheet.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/ValueText.h"
#include "platform/sheet/Workbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform::sheet {
namespace {

// Maximum digit width in pixels of the default fonts (Arial 10, Calibri 11):
// the unit in which the file stores column widths.
constexpr double kDigitWidth = 7.0;

// Adds 5 pixels of padding to the digits and cuts to 1/256 of a character: 10 characters give 75 /
// 7 = 10.714, stored as 10.7109375.
double storedWidth(double characters) {
    if (characters <= 0) {
        return 0;
    }
    return std::trunc((characters * kDigitWidth + 5) / kDigitWidth * 256) / 256;
}

// Undoes storedWidth, rounding to hundredths to hide the 1/256 cut: 10.7109375 gives 9.9967, which
// reads as 10 again.
double characterWidth(double stored) {
    return std::trunc(((stored * kDigitWidth - 5) / kDigitWidth) * 100 + 0.5) / 100;
}

// The rows or columns frozen in view after `count` of them are inserted at
// `at` (deleted when negative): the split moves with the cells, as in the
// spreadsheet program.
int shiftedSplit(int frozen, int at, int count) {
    // Only a change at or above the split moves it. With 3 rows frozen, inserting 2 at row 2
    // freezes 5, and inserting at row 4 leaves 3.
    if (at > frozen) {
        return frozen;
    }
    if (count > 0) {
        return frozen + count;
    }
    // Only the deleted rows that were frozen count: with 3 frozen, deleting 2 from row 3 takes
    // away one frozen row and leaves 2.
    return frozen - std::min(-count, frozen - at + 1);
}

// True for a block of whole columns. Such blocks are handled apart from bounded ones, since
// visiting each of their cells would run to the sheet's limits.
bool spansAllRows(const CellRect& r) {
    return r.row1 == 1 && r.row2 == kMaxRows;
}

bool spansAllColumns(const CellRect& r) {
    return r.col1 == 1 && r.col2 == kMaxColumns;
}

} // namespace

// The sheet keeps a plain pointer to its workbook, so the workbook must outlive it.
Worksheet::Worksheet(Workbook& book, const QString& name) : book_(&book), name_(name) {}

// The checks come before the name is changed, so a rejected name leaves the sheet as it was. The
// cut to 31 characters comes first, so two long names that differ only after that point count as
// the same.
void Worksheet::setName(const QString& requested) {
    const QString name = requested.left(31);
    static const QRegularExpression forbidden(QStringLiteral("[:\\\\/?*\\[\\]]"));
    if (name.trimmed().isEmpty()) {
        throw SheetError(QStringLiteral("Имя листа не может быть пустым"));
    }
    if (forbidden.match(name).hasMatch() || name.startsWith(u'\'') || name.endsWith(u'\'')) {
        throw SheetError(
            QStringLiteral("В имени листа \"%1\" есть знак, недопустимый в именах листов")
                .arg(name));
    }
    if (book_->nameTaken(name, this)) {
        throw SheetError(QStringLiteral("В книге уже есть лист \"%1\"").arg(name));
    }
    const QString old = name_;
    name_ = name;
    // Formulas mention sheets by name and must follow the change. A sheet that had no name yet has
    // nothing referring to it.
    if (!old.isEmpty() && old != name) {
        book_->renameReferences(old, name);
    }
}

// Found by comparing addresses, so the position follows any reordering of the sheets; 0 means the
// workbook does not list this sheet.
int Worksheet::index() const {
    for (int i = 1; i <= book_->sheetCount(); ++i) {
        if (&book_->sheet(i) == this) {
            return i;
        }
    }
    return 0;
}

void Worksheet::activate() {
    book_->activate(*this);
}

// ---- addressing -------------------------------------------------------------

void Worksheet::checkRow(int row) const {
    if (row < 1 || row > kMaxRows) {
        throw SheetError(QStringLiteral("Строка %1 за пределами листа").arg(row));
    }
}

void Worksheet::checkColumn(int column) const {
    if (column < 1 || column > kMaxColumns) {
        throw SheetError(QStringLiteral("Столбец %1 за пределами листа").arg(column));
    }
}

Range Worksheet::cell(int row, int column) {
    return range(row, column, row, column);
}

Range Worksheet::range(const QString& address) {
    const auto rect = parseAddress(address);
    if (!rect) {
        throw SheetError(QStringLiteral("\"%1\" не является адресом ячейки").arg(address));
    }
    return Range(*this, *rect);
}

Range Worksheet::range(const QString& cell1, const QString& cell2) {
    const auto a = parseAddress(cell1);
    const auto b = parseAddress(cell2);
    if (!a || !b) {
        throw SheetError(
            QStringLiteral("\"%1\", \"%2\" не являются адресами ячеек").arg(cell1, cell2));
    }
    // The smallest block holding both addresses, whichever comes first and even when they are
    // blocks themselves: "B5" with "A1:C2" gives A1:C5.
    return Range(*this, CellRect{std::min(a->row1, b->row1), std::min(a->col1, b->col1),
                                 std::max(a->row2, b->row2), std::max(a->col2, b->col2)});
}

Range Worksheet::range(int row1, int column1, int row2, int column2) {
    checkRow(row1);
    checkRow(row2);
    checkColumn(column1);
    checkColumn(column2);
    return Range(*this, CellRect::spanning(row1, column1, row2, column2));
}

Range Worksheet::rows(int first, int last) {
    checkRow(first);
    checkRow(last);
    return Range(*this, CellRect::spanning(first, 1, last, kMaxColumns));
}

// A row counts when it holds a cell, even one with only a format or one emptied by clearCell. Rows
// stored just for their height or style do not count.
int Worksheet::lastRow() const {
    for (auto i = static_cast<int>(rows_.size()); i > 0; --i) {
        if (!rows_[i - 1].cells.empty()) {
            return i;
        }
    }
    return 0;
}

int Worksheet::lastColumn() const {
    int last = 0;
    for (const RowData& row : rows_) {
        if (!row.cells.empty()) {
            // Cells are sorted by column, so the last one is the rightmost; + 1 turns its 0-based
            // column into the 1-based one.
            last = std::max(last, row.cells.back().column + 1);
        }
    }
    return last;
}

// ---- cells --------------------------------------------------------------------

const RowData* Worksheet::rowData(int row) const {
    // Null means nothing is stored for the row, which readers take as default height, visible and
    // empty.
    return row >= 1 && row <= static_cast<int>(rows_.size()) ? &rows_[row - 1] : nullptr;
}

// Grows the row list up to the row asked for. Growing can move the rows in memory, so a RowData
// reference taken earlier must not be used after a call for a further row.
RowData& Worksheet::rowAt(int row) {
    checkRow(row);
    if (row > static_cast<int>(rows_.size())) {
        rows_.resize(row);
    }
    return rows_[row - 1];
}

ColumnData& Worksheet::columnAt(int column) {
    checkColumn(column);
    if (column > static_cast<int>(columns_.size())) {
        columns_.resize(column);
    }
    return columns_[column - 1];
}

const Cell* Worksheet::findCell(int row, int column) const {
    const RowData* data = rowData(row);
    if (!data || data->cells.empty()) {
        return nullptr;
    }
    const auto col = static_cast<std::uint16_t>(column - 1);
    const auto& cells = data->cells;
    // Looks at the last cell before searching, which makes repeated access to the cell just
    // appended cheap.
    if (cells.back().column == col) {
        return &cells.back();
    }
    const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const Cell& c, std::uint16_t v) { return c.column < v; });
    return it != cells.end() && it->column == col ? &*it : nullptr;
}

// The style a cell has while it is not stored: the row's own format wins over the column's, and 0
// is used when neither is set. The row's style counts only with customFormat set.
std::uint32_t Worksheet::defaultStyle(int row, int column) const {
    const RowData* data = rowData(row);
    if (data && data->customFormat) {
        return data->style;
    }
    return column <= static_cast<int>(columns_.size()) ? columns_[column - 1].style : 0;
}

// Returns the cell, creating it with its default style when absent. The reference holds only until
// another cell is inserted in the same row or the rows are rearranged, so don't keep it across
// such calls.
Cell& Worksheet::touch(int row, int column) {
    // Checked before rowAt, so a bad column throws without growing the sheet.
    checkColumn(column);
    RowData& data = rowAt(row);
    const auto col = static_cast<std::uint16_t>(column - 1);
    auto& cells = data.cells;
    if (cells.empty() && row > 1 && row - 2 < static_cast<int>(rows_.size())) {
        // Rows tend to be as wide as the row above: one allocation, not several.
        cells.reserve(rows_[row - 2].cells.size());
    }
    // Filling a row from left to right ends up here each time and needs neither a search nor a
    // shift of later cells.
    if (cells.empty() || cells.back().column < col) {
        Cell cell;
        cell.column = col;
        cell.style = defaultStyle(row, column);
        cells.push_back(cell);
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell& c, std::uint16_t v) { return c.column < v; });
    if (it != cells.end() && it->column == col) {
        return *it;
    }
    Cell cell;
    cell.column = col;
    cell.style = defaultStyle(row, column);
    return *cells.insert(it, cell);
}

// The returned index is kept in the cell, so entries must not be removed or reordered while cells
// refer to them.
std::uint32_t Worksheet::addFormula(const QString& text) {
    formulas_.push_back(text);
    return static_cast<std::uint32_t>(formulas_.size() - 1);
}

// Only the contents go: the cell stays stored with its style. The lookup first keeps clearing from
// creating cells that never existed.
void Worksheet::clearCell(int row, int column) {
    if (findCell(row, column)) {
        touch(row, column).kind = CellKind::Empty;
    }
}

void Worksheet::setNumberAt(int row, int column, double number) {
    Cell& cell = touch(row, column);
    // NaN and infinities have no form as a cell number, so they become the error value #NUM!.
    if (!std::isfinite(number)) {
        cell.kind = CellKind::Error;
        cell.index = errorCode("#NUM!");
        return;
    }
    cell.kind = CellKind::Number;
    cell.number = number;
}

void Worksheet::setTextAt(int row, int column, const QString& text) {
    // A cell without text is an empty cell, not one holding an empty string, so nothing is added
    // to the shared texts.
    if (text.isEmpty()) {
        clearCell(row, column);
        return;
    }
    const std::uint32_t index = book_->strings().add(text);
    Cell& cell = touch(row, column);
    cell.kind = CellKind::Text;
    cell.index = index;
}

void Worksheet::setSharedText(int row, int column, std::uint32_t index) {
    // An index past the table would leave a cell pointing at no text, so it is refused before the
    // cell is touched.
    if (index >= book_->strings().size()) {
        throw SheetError(QStringLiteral("В таблице текстов книги нет текста %1").arg(index));
    }
    Cell& cell = touch(row, column);
    cell.kind = CellKind::Text;
    cell.index = index;
}

void Worksheet::setFormulaAt(int row, int column, const QString& storedFormula) {
    Cell& cell = touch(row, column);
    // A formula cell owns its entry in formulas_, so the text is replaced in place and the list
    // does not grow when a formula is rewritten.
    if (cell.kind == CellKind::Formula) {
        formulas_[cell.index] = storedFormula;
        return;
    }
    const std::uint32_t index = addFormula(storedFormula);
    Cell& again = touch(row, column);
    again.kind = CellKind::Formula;
    again.index = index;
}

void Worksheet::setBoolAt(int row, int column, bool value) {
    Cell& cell = touch(row, column);
    cell.kind = CellKind::Bool;
    cell.index = value ? 1 : 0;
}

void Worksheet::setTypedAt(int row, int column, const QString& text) {
    if (text.isEmpty()) {
        clearCell(row, column);
        return;
    }
    const Cell* existing = findCell(row, column);
    // The style the cell has, or would get on being created. It decides how the text is read: in a
    // cell formatted as text, "12.5" stays text.
    const std::uint32_t style = existing ? existing->style : defaultStyle(row, column);
    if (book_->styles().isText(style)) {
        setTextAt(row, column, text);
        return;
    }
    const auto typed = value::parseTyped(text);
    switch (typed.kind) {
    case value::Typed::Kind::Text:
        setTextAt(row, column, text);
        return;
    case value::Typed::Kind::Number:
        setNumberAt(row, column, typed.number);
        return;
    case value::Typed::Kind::Date:
    case value::Typed::Kind::DateTime: {
        setNumberAt(row, column, typed.number);
        // The date is stored as a number, so the format is what makes it read as a date. The
        // number is set first, which also creates the cell whose style is changed here.
        Cell& cell = touch(row, column);
        cell.style =
            book_->styles().withDateFormat(cell.style, typed.kind == value::Typed::Kind::DateTime);
        return;
    }
    }
}

// ---- formats ----------------------------------------------------------------

CellRect Worksheet::usedPart(const CellRect& rect) const {
    CellRect part = rect;
    part.row2 = std::min(part.row2, std::max(part.row1, static_cast<int>(rows_.size())));
    part.col2 = std::min(part.col2, std::max(part.col1, lastColumn()));
    return part;
}

void Worksheet::patchStyles(const CellRect& rect, const StylePatch& patch) {
    StylePatcher patcher(book_->styles(), patch);
    const bool allRows = spansAllRows(rect);
    const bool allColumns = spansAllColumns(rect);
    if (!allRows && !allColumns) {
        // A bounded block gets every cell created, so that empty cells carry the format too.
        for (int r = rect.row1; r <= rect.row2; ++r) {
            for (int c = rect.col1; c <= rect.col2; ++c) {
                Cell& cell = touch(r, c);
                cell.style = patcher(cell.style);
            }
        }
        return;
    }
    // Whole rows or columns: their own formats, and the cells that exist.
    if (allRows && !allColumns) {
        for (int c = rect.col1; c <= rect.col2; ++c) {
            ColumnData& column = columnAt(c);
            column.style = patcher(column.style);
        }
    }
    if (allColumns && !allRows) {
        // Rows far below the used ones are left to their defaults.
        const int lastRowToFormat =
            rect.rowCount() <= 10000
                ? rect.row2
                : std::min(rect.row2, std::max(rect.row1, static_cast<int>(rows_.size())));
        // Up to 10000 rows are formatted to the end of the block, even below the stored rows. A
        // taller block stops at the last stored row but formats at least its first.
        for (int r = rect.row1; r <= lastRowToFormat; ++r) {
            RowData& row = rowAt(r);
            // Without customFormat the row's style means nothing, so the patch starts from style
            // 0. The flag then makes defaultStyle use the result for cells created later.
            row.style = patcher(row.customFormat ? row.style : 0);
            row.customFormat = true;
        }
    }
    // Stored cells carry a style of their own and do not look at the row's or column's, so they
    // are patched one by one.
    const int lastRowToVisit = std::min(rect.row2, static_cast<int>(rows_.size()));
    for (int r = rect.row1; r <= lastRowToVisit; ++r) {
        for (Cell& cell : rows_[r - 1].cells) {
            if (cell.column + 1 >= rect.col1 && cell.column + 1 <= rect.col2) {
                cell.style = patcher(cell.style);
            }
        }
    }
}

void Worksheet::setBorders(const CellRect& requested, std::uint8_t edges, LineStyle style) {
    const CellRect rect =
        spansAllRows(requested) || spansAllColumns(requested) ? usedPart(requested) : requested;
    // One patcher for each combination of the four sides, built when first needed: a large grid
    // uses only a handful, however many cells it has.
    std::array<std::optional<StylePatcher>, 16> patchers;
    for (int r = rect.row1; r <= rect.row2; ++r) {
        for (int c = rect.col1; c <= rect.col2; ++c) {
            std::uint8_t sides = 0;
            // An inside line is set on both cells that share it, as the right side of one and the
            // left side of the next. With OutlineEdges on B2:C3, B2 gets only left and top; with
            // AllEdges it gets all four sides.
            if (((edges & EdgeLeft) && c == rect.col1) ||
                ((edges & InsideVertical) && c > rect.col1)) {
                sides |= LeftSide;
            }
            if (((edges & EdgeRight) && c == rect.col2) ||
                ((edges & InsideVertical) && c < rect.col2)) {
                sides |= RightSide;
            }
            if (((edges & EdgeTop) && r == rect.row1) ||
                ((edges & InsideHorizontal) && r > rect.row1)) {
                sides |= TopSide;
            }
            if (((edges & EdgeBottom) && r == rect.row2) ||
                ((edges & InsideHorizontal) && r < rect.row2)) {
                sides |= BottomSide;
            }
            // Cells without a line are not touched and so not created: an outline around 100 by
            // 100 cells touches 396 of them.
            if (!sides) {
                continue;
            }
            if (!patchers[sides]) {
                StylePatch patch;
                patch.borderSides = sides;
                patch.borderStyle = style;
                patchers[sides].emplace(book_->styles(), patch);
            }
            Cell& cell = touch(r, c);
            cell.style = (*patchers[sides])(cell.style);
        }
    }
}

// ---- rows and columns ---------------------------------------------------------

void Worksheet::setColumnWidth(int first, int last, double width) {
    for (int c = std::min(first, last); c <= std::max(first, last); ++c) {
        ColumnData& column = columnAt(c);
        column.width = storedWidth(width);
        column.customWidth = width > 0;
        column.bestFit = false;
    }
}

double Worksheet::columnWidth(int column) const {
    if (column >= 1 && column <= static_cast<int>(columns_.size()) &&
        columns_[column - 1].width > 0) {
        return characterWidth(columns_[column - 1].width);
    }
    return defaultColumnWidth_ > 0 ? defaultColumnWidth_ : 8.43;
}

void Worksheet::setRowHeight(int first, int last, double height) {
    for (int r = std::min(first, last); r <= std::max(first, last); ++r) {
        RowData& row = rowAt(r);
        // Zero or a negative height is stored as 0, which rowHeight reads as "use the default".
        row.height = static_cast<float>(std::max(0.0, height));
        row.customHeight = height > 0;
    }
}

double Worksheet::rowHeight(int row) const {
    const RowData* data = rowData(row);
    if (data && data->height > 0) {
        return data->height;
    }
    return defaultRowHeight_ > 0 ? defaultRowHeight_ : 12.75;
}

void Worksheet::setRowsHidden(int first, int last, bool hidden) {
    for (int r = std::min(first, last); r <= std::max(first, last); ++r) {
        rowAt(r).hidden = hidden;
    }
}

bool Worksheet::isRowHidden(int row) const {
    const RowData* data = rowData(row);
    return data && data->hidden;
}

void Worksheet::setColumnsHidden(int first, int last, bool hidden) {
    for (int c = std::min(first, last); c <= std::max(first, last); ++c) {
        columnAt(c).hidden = hidden;
    }
}

bool Worksheet::isColumnHidden(int column) const {
    return column >= 1 && column <= static_cast<int>(columns_.size()) &&
           columns_[column - 1].hidden;
}

void Worksheet::autoFitColumns(int first, int last) {
    const int from = std::max(1, std::min(first, last));
    // Columns past the last used one have no text to measure and are left out: asking for 2 to 50
    // on a sheet used up to column 5 fits 2 to 5.
    const int to = std::min(std::max(first, last), std::max(from, lastColumn()));
    std::vector<double> widest(to - from + 1, 0.0);
    for (int r = 1; r <= static_cast<int>(rows_.size()); ++r) {
        for (const Cell& cell : rows_[r - 1].cells) {
            const int c = cell.column + 1;
            if (c < from || c > to || cell.kind == CellKind::Empty) {
                continue;
            }
            const bool merged = std::any_of(merges_.begin(), merges_.end(), [&](const CellRect& m) {
                return m.contains(r, c) && !m.isSingleCell();
            });
            // The text of a merged area spreads over several cells, so it must not widen the one
            // column it is stored in.
            if (merged) {
                continue;
            }
            const QString text = Range(*const_cast<Worksheet*>(this), {r, c, r, c}).text();
            const CellFormat format = book_->styles().format(cell.style);
            // Widths are counted in characters at 10 points, and bold adds a tenth. A line of 10
            // characters in 12 point bold needs 10 * 1.32 + 1 = 14.2.
            const double scale = (format.font.size > 0 ? format.font.size : 10.0) / 10.0 *
                                 (format.font.bold ? 1.1 : 1.0);
            double longest = 0;
            for (const QString& line : text.split(u'\n')) {
                longest = std::max(longest, static_cast<double>(line.size()));
            }
            widest[c - from] = std::max(widest[c - from], longest * scale + 1.0);
        }
    }
    for (int c = from; c <= to; ++c) {
        // A column where nothing was measured keeps the width it had.
        if (widest[c - from] > 0) {
            setColumnWidth(c, c, std::min(255.0, widest[c - from]));
            // Set after setColumnWidth, which clears the flag.
            columnAt(c).bestFit = true;
        }
    }
}

void Worksheet::freezePanes(int row, int column) {
    checkRow(row);
    checkColumn(column);
    // The arguments name the first cell that scrolls: (3, 2) freezes two rows and one column.
    frozenRows_ = row - 1;
    frozenColumns_ = column - 1;
    viewChanged_ = true;
}

void Worksheet::select(const CellRect& rect) {
    selection_ = rect;
    viewChanged_ = true;
}

// ---- structure ------------------------------------------------------------------

void Worksheet::merge(const CellRect& rect) {
    // Areas that overlap the new one are dissolved first, so merged areas never overlap. Merging a
    // single cell therefore only unmerges.
    unmerge(rect);
    if (!rect.isSingleCell()) {
        merges_.push_back(rect);
    }
}

void Worksheet::unmerge(const CellRect& rect) {
    // An area that rect touches even in part is removed whole, since a merged area cannot be cut.
    merges_.erase(std::remove_if(merges_.begin(), merges_.end(),
                                 [&](const CellRect& m) { return m.intersects(rect); }),
                  merges_.end());
}

void Worksheet::shiftMerges(formula::Axis axis, int at, int count) {
    std::vector<CellRect> kept;
    for (CellRect m : merges_) {
        const bool ok = axis == formula::Axis::Rows ? formula::shiftSpan(m.row1, m.row2, at, count)
                                                    : formula::shiftSpan(m.col1, m.col2, at, count);
        const bool inside = m.row2 <= kMaxRows && m.col2 <= kMaxColumns;
        // Areas that were deleted, pushed past the sheet's edge or shrunk to one cell are dropped.
        if (ok && inside && !m.isSingleCell()) {
            kept.push_back(m);
        }
    }
    merges_ = std::move(kept);
}

void Worksheet::shiftFormulas(const QString& editedSheet, formula::Axis axis, int at, int count) {
    for (QString& text : formulas_) {
        // Both sheet names are needed, because a formula here may refer to the edited sheet by
        // name while its plain references mean this sheet.
        text = formula::shifted(text, name_, editedSheet, axis, at, count);
    }
}

void Worksheet::renameInFormulas(const QString& oldName, const QString& newName) {
    for (QString& text : formulas_) {
        text = formula::renamedSheet(text, oldName, newName);
    }
}

void Worksheet::insertRowsRaw(int row, int count) {
    // Nothing is stored at or below this row, so there is nothing to move. Past this check the row
    // above is known to be stored.
    if (row - 1 >= static_cast<int>(rows_.size())) {
        return;
    }
    // The pattern for the new rows: the row format and the cell styles of the row above, without
    // its contents or height.
    RowData proto;
    if (row >= 2) {
        const RowData& above = rows_[row - 2];
        proto.style = above.style;
        proto.customFormat = above.customFormat;
        for (const Cell& cell : above.cells) {
            if (cell.style != 0) {
                Cell copy;
                copy.column = cell.column;
                copy.style = cell.style;
                proto.cells.push_back(copy);
            }
        }
    }
    rows_.insert(rows_.begin() + (row - 1), count, proto);
    // Rows pushed past the sheet's last row are lost.
    if (rows_.size() > static_cast<size_t>(kMaxRows)) {
        rows_.resize(kMaxRows);
    }
}

void Worksheet::deleteRowsRaw(int row, int count) {
    const auto size = static_cast<int>(rows_.size());
    if (row - 1 >= size) {
        return;
    }
    rows_.erase(rows_.begin() + (row - 1), rows_.begin() + std::min(size, row - 1 + count));
}

void Worksheet::insertColumnsRaw(int column, int count) {
    const int at = column - 1;
    for (RowData& row : rows_) {
        std::optional<std::uint32_t> leftStyle;
        for (const Cell& cell : row.cells) {
            if (cell.column == at - 1 && cell.style != 0) {
                leftStyle = cell.style;
            }
        }
        std::vector<Cell> cells;
        cells.reserve(row.cells.size() + (leftStyle ? count : 0));
        bool added = false;
        // Puts the formatted blanks in once, before the first cell that moves or else at the row's
        // end, which keeps the cells sorted. Inserting 2 columns at column 3 gives 0-based columns
        // 2 and 3 the style of column 1, and the old column 2 becomes 4.
        auto addCopies = [&] {
            if (leftStyle && !added) {
                for (int i = 0; i < count && at + i < kMaxColumns; ++i) {
                    Cell copy;
                    copy.column = static_cast<std::uint16_t>(at + i);
                    copy.style = *leftStyle;
                    cells.push_back(copy);
                }
            }
            added = true;
        };
        for (Cell cell : row.cells) {
            if (cell.column >= at) {
                addCopies();
                // Tested before the cast to 16 bits; cells that would land past the last column
                // are dropped.
                if (cell.column + count >= kMaxColumns) {
                    continue;
                }
                cell.column = static_cast<std::uint16_t>(cell.column + count);
            }
            cells.push_back(cell);
        }
        addCopies();
        row.cells = std::move(cells);
    }
    if (at < static_cast<int>(columns_.size())) {
        // The whole record of the column to the left is copied, so new columns take its width and
        // hidden state along with its style.
        const ColumnData proto = at > 0 ? columns_[at - 1] : ColumnData{};
        columns_.insert(columns_.begin() + at, count, proto);
        if (columns_.size() > static_cast<size_t>(kMaxColumns)) {
            columns_.resize(kMaxColumns);
        }
    }
}

void Worksheet::deleteColumnsRaw(int column, int count) {
    const int at = column - 1;
    for (RowData& row : rows_) {
        auto& cells = row.cells;
        // Removing comes before renumbering, so no two cells can share a column. Deleting 2
        // columns from column 3 drops 0-based 2 and 3, and 4 becomes 2.
        cells.erase(
            std::remove_if(cells.begin(), cells.end(),
                           [&](const Cell& c) { return c.column >= at && c.column < at + count; }),
            cells.end());
        for (Cell& cell : cells) {
            if (cell.column >= at + count) {
                cell.column = static_cast<std::uint16_t>(cell.column - count);
            }
        }
    }
    const auto size = static_cast<int>(columns_.size());
    if (at < size) {
        columns_.erase(columns_.begin() + at, columns_.begin() + std::min(size, at + count));
    }
}

void Worksheet::insertRows(int row, int count) {
    checkRow(row);
    if (count <= 0) {
        return;
    }
    // insertRowsRaw moves only the stored rows. The steps after it must get the same row and
    // count, or merged areas, block marks, the split and formulas would point at the wrong cells.
    insertRowsRaw(row, count);
    shiftMerges(formula::Axis::Rows, row, count);
    shiftBlockStarts(row, count);
    frozenRows_ = shiftedSplit(frozenRows_, row, count);
    book_->shiftReferences(*this, formula::Axis::Rows, row, count);
}

void Worksheet::deleteRows(int row, int count) {
    checkRow(row);
    // Cut to the rows left on the sheet, since the negated count goes on to the merged areas and
    // formulas as well.
    count = std::min(count, kMaxRows - row + 1);
    if (count <= 0) {
        return;
    }
    deleteRowsRaw(row, count);
    shiftMerges(formula::Axis::Rows, row, -count);
    shiftBlockStarts(row, -count);
    frozenRows_ = shiftedSplit(frozenRows_, row, -count);
    book_->shiftReferences(*this, formula::Axis::Rows, row, -count);
}

void Worksheet::insertColumns(int column, int count) {
    checkColumn(column);
    if (count <= 0) {
        return;
    }
    // The same sequence as for rows, except that block marks are row numbers and stay put.
    insertColumnsRaw(column, count);
    shiftMerges(formula::Axis::Columns, column, count);
    frozenColumns_ = shiftedSplit(frozenColumns_, column, count);
    book_->shiftReferences(*this, formula::Axis::Columns, column, count);
}

void Worksheet::deleteColumns(int column, int count) {
    checkColumn(column);
    count = std::min(count, kMaxColumns - column + 1);
    if (count <= 0) {
        return;
    }
    deleteColumnsRaw(column, count);
    shiftMerges(formula::Axis::Columns, column, -count);
    frozenColumns_ = shiftedSplit(frozenColumns_, column, -count);
    book_->shiftReferences(*this, formula::Axis::Columns, column, -count);
}

// Reads the whole source before writing anything, so source and destination may overlap on the
// same sheet.
void Worksheet::copyCells(const CellRect& requested, Worksheet& target, int row, int column) const {
    // Text and style indexes have meaning only within one workbook's tables.
    if (target.book_ != book_) {
        throw SheetError(QStringLiteral("Ячейки можно копировать только в пределах одной книги"));
    }
    const CellRect source =
        spansAllRows(requested) || spansAllColumns(requested) ? usedPart(requested) : requested;
    // The distance everything moves: B2:C3 copied to row 5, column 4 moves by 3 and 2 and lands on
    // D5:E6.
    const int dRow = row - source.row1;
    const int dColumn = column - source.col1;
    // The far corner is checked before writing, so a copy that would run off the sheet's end
    // changes nothing.
    target.checkRow(source.row2 + dRow);
    target.checkColumn(source.col2 + dColumn);

    struct Item {
        int row;
        int column;
        Cell cell;
        QString formula;
    };
    std::vector<Item> items;
    for (int r = source.row1; r <= source.row2; ++r) {
        for (int c = source.col1; c <= source.col2; ++c) {
            Item item{r + dRow, c + dColumn, {}, {}};
            if (const Cell* cell = findCell(r, c)) {
                item.cell = *cell;
                if (cell->kind == CellKind::Formula) {
                    item.formula = formula::moved(formulas_[cell->index], dRow, dColumn);
                }
            } else {
                // A cell that is not stored still shows its row's or column's format, and the copy
                // has to carry that.
                item.cell.style = defaultStyle(r, c);
            }
            items.push_back(std::move(item));
        }
    }
    std::vector<CellRect> merges;
    for (const CellRect& m : merges_) {
        // Only areas lying wholly inside the source are copied.
        if (source.contains(m)) {
            merges.push_back({m.row1 + dRow, m.col1 + dColumn, m.row2 + dRow, m.col2 + dColumn});
        }
    }
    std::vector<std::pair<int, float>> heights;
    for (int r = source.row1; r <= std::min(source.row2, static_cast<int>(rows_.size())); ++r) {
        if (rows_[r - 1].customHeight && rows_[r - 1].height > 0) {
            heights.emplace_back(r + dRow, rows_[r - 1].height);
        }
    }

    for (const Item& item : items) {
        // Goes through setFormulaAt so that the copy gets its own entry in formulas_. Sharing the
        // source's index would make a later change to one cell alter both.
        if (item.cell.kind == CellKind::Formula) {
            target.setFormulaAt(item.row, item.column, item.formula);
        } else if (item.cell.kind == CellKind::Empty && !target.findCell(item.row, item.column) &&
                   item.cell.style == target.defaultStyle(item.row, item.column)) {
            continue;
        } else {
            Cell& cell = target.touch(item.row, item.column);
            // The assignment brings the source's column number along; the cell's own is put back,
            // or the row would no longer be sorted.
            const std::uint16_t col = cell.column;
            cell = item.cell;
            cell.column = col;
        }
        // setFormulaAt leaves the style alone, so the formula's format is set here.
        target.touch(item.row, item.column).style = item.cell.style;
    }
    // Clears old merged areas from the destination before the copied ones go in, so that none
    // overlap. The copied ones were gathered earlier, as this call may remove their originals on
    // the same sheet.
    target.unmerge(
        {source.row1 + dRow, source.col1 + dColumn, source.row2 + dRow, source.col2 + dColumn});
    target.merges_.insert(target.merges_.end(), merges.begin(), merges.end());
    for (const auto& [r, height] : heights) {
        RowData& data = target.rowAt(r);
        data.height = height;
        data.customHeight = true;
    }
}

} // namespace platform::sheet
