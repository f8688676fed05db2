/*
 * Implements a rectangle of cells on one sheet, held as a sheet pointer and 1-based inclusive
 * bounds. Writers reduce a value to a number, text, flag or formula and send it to the sheet cell
 * by cell, after a size check. Readers look only at the top-left cell: value() turns the stored
 * kind into a QVariant, and number() and text() convert that result. Format setters fill one field
 * of a patch and hand it to the sheet, which does the styling. The methods are const because they
 * change the sheet, not the rectangle.
 */
#include "platform/sheet/Range.h"

#include "platform/sheet/Evaluator.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/ValueText.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

namespace platform::sheet {

Range::Range(Worksheet& sheet, const CellRect& rect) : sheet_(&sheet), rect_(rect) {}

// Whole columns are tested first, so a range covering the entire sheet reads as columns. Columns 2
// to 4 at full height give "B:D", rows 3 to 5 at full width give "3:5".
QString Range::address() const {
    if (wholeColumns()) {
        return columnName(rect_.col1) + u':' + columnName(rect_.col2);
    }
    if (wholeRows()) {
        return QString::number(rect_.row1) + u':' + QString::number(rect_.row2);
    }
    return rectAddress(rect_);
}

bool Range::wholeRows() const {
    return rect_.col1 == 1 && rect_.col2 == kMaxColumns;
}

bool Range::wholeColumns() const {
    return rect_.row1 == 1 && rect_.row2 == kMaxRows;
}

Range Range::entireRow() const {
    return sheet_->rows(rect_.row1, rect_.row2);
}

// ---- contents ---------------------------------------------------------------------

namespace {

// Visits cells row by row, left to right within a row, and passes 1-based sheet coordinates, not
// offsets inside the rectangle.
template <typename Each> void forEachCell(const CellRect& rect, Each&& each) {
    for (int r = rect.row1; r <= rect.row2; ++r) {
        for (int c = rect.col1; c <= rect.col2; ++c) {
            each(r, c);
        }
    }
}

void refuseWholeSheetWrite(const CellRect& rect) {
    // The product is widened before multiplying so that a huge rectangle cannot overflow int. The
    // limit itself passes: 2000 by 2000 cells is accepted, 2001 by 2000 (4,002,000) throws.
    if (static_cast<long long>(rect.rowCount()) * rect.columnCount() > 4'000'000) {
        throw SheetError(QStringLiteral("Нельзя записать значения сразу в %1 ячеек")
                             .arg(static_cast<long long>(rect.rowCount()) * rect.columnCount()));
    }
}

} // namespace

// Picks the writer from the type held by the variant. The size check comes before the switch, so
// even an empty variant, which only clears, is refused on an oversized range, while
// clearContents() called directly has no such limit.
void Range::setValue(const QVariant& value) const {
    refuseWholeSheetWrite(rect_);
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        clearContents();
        return;
    case QMetaType::Bool:
        setBool(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        setNumber(value.toDouble());
        return;
    case QMetaType::QDate:
        setDate(value.toDate());
        return;
    case QMetaType::QDateTime:
        setDateTime(value.toDateTime());
        return;
    default: {
        const QString text = value.toString();
        // A lone "=" is not a formula and goes on as ordinary input.
        if (text.size() > 1 && text.startsWith(u'=')) {
            setFormula(text); // typed into each cell, relative parts moving
            return;
        }
        forEachCell(rect_, [&](int r, int c) { sheet_->setTypedAt(r, c, text); });
    }
    }
}

void Range::setText(const QString& text) const {
    refuseWholeSheetWrite(rect_);
    forEachCell(rect_, [&](int r, int c) { sheet_->setTextAt(r, c, text); });
}

void Range::setNumber(double number) const {
    refuseWholeSheetWrite(rect_);
    forEachCell(rect_, [&](int r, int c) { sheet_->setNumberAt(r, c, number); });
}

void Range::setDate(const QDate& date) const {
    // An invalid date clears the contents and leaves the styles, just as an empty variant does in
    // setValue().
    if (!date.isValid()) {
        clearContents();
        return;
    }
    // Straight from the day number: a QDateTime would consult the time zone.
    refuseWholeSheetWrite(rect_);
    const double serial = value::serialOf(date);
    StyleSheet& styles = sheet_->workbook().styles();
    forEachCell(rect_, [&](int r, int c) {
        sheet_->setNumberAt(r, c, serial);
        Cell& cell = sheet_->touch(r, c);
        // A date is stored as a plain number, and value() recognises it by the style alone;
        // without a date format it would come back as a double. The new style is derived from the
        // cell's own, so cells with different formatting are handled separately.
        cell.style = styles.withDateFormat(cell.style, false);
    });
}

void Range::setDateTime(const QDateTime& dateTime) const {
    if (!dateTime.isValid()) {
        clearContents();
        return;
    }
    refuseWholeSheetWrite(rect_);
    // Midnight counts as "no time", matching value(), which returns a QDate for a number cell
    // whose time part is 00:00.
    const bool withTime = dateTime.time() != QTime(0, 0);
    const double serial = value::serialOf(dateTime);
    StyleSheet& styles = sheet_->workbook().styles();
    forEachCell(rect_, [&](int r, int c) {
        sheet_->setNumberAt(r, c, serial);
        Cell& cell = sheet_->touch(r, c);
        cell.style = styles.withDateFormat(cell.style, withTime);
    });
}

void Range::setBool(bool value) const {
    refuseWholeSheetWrite(rect_);
    forEachCell(rect_, [&](int r, int c) { sheet_->setBoolAt(r, c, value); });
}

// Accepts both notations. R1C1 text is detected first and handed over, since it must be resolved
// for each cell and not moved from the first one.
void Range::setFormula(const QString& text) const {
    refuseWholeSheetWrite(rect_);
    if (formula::looksLikeR1C1(text)) {
        setFormulaR1C1(text);
        return;
    }
    // An A1 formula is written for the top-left cell and moves with the others.
    const QString first = formula::fromA1(text, rect_.row1, rect_.col1);
    forEachCell(rect_, [&](int r, int c) {
        // The offset is counted from the top-left cell: for a formula written to B2:C3, B2 gets it
        // moved by (0, 0) and C3 by (1, 1).
        sheet_->setFormulaAt(r, c, formula::moved(first, r - rect_.row1, c - rect_.col1));
    });
}

void Range::setFormulaR1C1(const QString& text) const {
    refuseWholeSheetWrite(rect_);
    // R1C1 references are relative to the cell that holds them, so the same text is converted anew
    // with each cell's own position.
    forEachCell(rect_,
                [&](int r, int c) { sheet_->setFormulaAt(r, c, formula::fromR1C1(text, r, c)); });
}

// Only the kind is reset. The cells stay in their rows with their styles, so formatting survives;
// clear() is the one that drops both.
void Range::clearContents() const {
    // rows_ may end above the range. With 20 stored rows and a range of rows 1 to 1000 the loop
    // stops at 20, which keeps the index r - 1 inside the vector and makes clearing whole columns
    // cheap.
    const int lastRow = std::min(rect_.row2, static_cast<int>(sheet_->rows_.size()));
    for (int r = rect_.row1; r <= lastRow; ++r) {
        for (Cell& cell : sheet_->rows_[r - 1].cells) {
            if (cell.column + 1 >= rect_.col1 && cell.column + 1 <= rect_.col2) {
                cell.kind = CellKind::Empty;
            }
        }
    }
}

// Removes the cell records themselves, styles included. remove_if keeps the order of those that
// remain, so a row sorted by column stays sorted.
void Range::clear() const {
    const int lastRow = std::min(rect_.row2, static_cast<int>(sheet_->rows_.size()));
    for (int r = rect_.row1; r <= lastRow; ++r) {
        auto& cells = sheet_->rows_[r - 1].cells;
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [&](const Cell& cell) {
                                       return cell.column + 1 >= rect_.col1 &&
                                              cell.column + 1 <= rect_.col2;
                                   }),
                    cells.end());
    }
}

// A cell that is not stored and one of kind Empty both give an invalid QVariant, so callers cannot
// tell them apart here. Errors come back as their text.
QVariant Range::value() const {
    const Cell* cell = sheet_->findCell(rect_.row1, rect_.col1);
    if (!cell) {
        return {};
    }
    const Workbook& book = sheet_->workbook();
    switch (cell->kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        if (book.styles().isDate(cell->style)) {
            const QDateTime when = value::dateTimeOf(cell->number);
            return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
        }
        return cell->number;
    case CellKind::Text:
        return book.strings().text(cell->index);
    case CellKind::Bool:
        return cell->index != 0;
    case CellKind::Error:
        return QString::fromLatin1(errorText(cell->index));
    case CellKind::Formula: {
        // Formulas are evaluated on request; the result is not read from the cell.
        const QVariant result = evaluateCell(*sheet_, rect_.row1, rect_.col1);
        if (result.typeId() == QMetaType::Double && book.styles().isDate(cell->style)) {
            return value::dateTimeOf(result.toDouble());
        }
        return result;
    }
    }
    return {};
}

// Never reports a failure: empty cells and text that does not parse as a typed value count as 0,
// TRUE counts as 1, and dates return to their serial number.
double Range::number() const {
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return value::serialOf(v.toDate());
    case QMetaType::QDateTime:
        return value::serialOf(v.toDateTime());
    case QMetaType::QString: {
        const auto typed = value::parseTyped(v.toString());
        return typed.kind == value::Typed::Kind::Text ? 0 : typed.number;
    }
    default:
        return 0;
    }
}

// Uses fixed forms and not the cell's number format, so a number shown as a percentage still reads
// as the bare number.
QString Range::text() const {
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::Double:
        return value::numberText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

bool Range::hasFormula() const {
    const Cell* cell = sheet_->findCell(rect_.row1, rect_.col1);
    return cell && cell->kind == CellKind::Formula;
}

QString Range::formula() const {
    // hasFormula() has already found this cell, so the second lookup may be dereferenced. The
    // stored text has no leading "=", which is added here.
    return hasFormula() ? u'=' + sheet_->formulaText(*sheet_->findCell(rect_.row1, rect_.col1))
                        : QString();
}

QString Range::formulaR1C1() const {
    return hasFormula()
               ? formula::toR1C1(sheet_->formulaText(*sheet_->findCell(rect_.row1, rect_.col1)),
                                 rect_.row1, rect_.col1)
               : QString();
}

CellFormat Range::format() const {
    const Cell* cell = sheet_->findCell(rect_.row1, rect_.col1);
    // A cell that is not stored still has a look, taken from the sheet's default style for that
    // position.
    return sheet_->workbook().styles().format(cell ? cell->style
                                                   : sheet_->defaultStyle(rect_.row1, rect_.col1));
}

// ---- formats ------------------------------------------------------------------------

void Range::applyStyle(const StylePatch& patch) const {
    // The font, fill, number format, alignment and wrap setters all end here; borders take their
    // own path through Worksheet::setBorders().
    sheet_->patchStyles(rect_, patch);
}

void Range::setFont(const FontPatch& font) const {
    StylePatch patch;
    patch.font = font;
    applyStyle(patch);
}

void Range::setBold(bool bold) const {
    FontPatch font;
    font.bold = bold;
    setFont(font);
}

void Range::setItalic(bool italic) const {
    FontPatch font;
    font.italic = italic;
    setFont(font);
}

void Range::setFontSize(double size) const {
    FontPatch font;
    font.size = size;
    setFont(font);
}

void Range::setBorders(std::uint8_t edges, LineStyle style) const {
    sheet_->setBorders(rect_, edges, style);
}

void Range::frame() const {
    setBorders(AllEdges, LineStyle::Thin);
}

void Range::setFillColor(const QColor& color) const {
    StylePatch patch;
    patch.fill = color;
    applyStyle(patch);
}

void Range::setFillColorIndex(int colorIndex) const {
    setFillColor(paletteColor(colorIndex));
}

void Range::setNumberFormat(const QString& code) const {
    StylePatch patch;
    patch.numberFormat = code;
    applyStyle(patch);
}

void Range::setHorizontalAlignment(HAlign align) const {
    StylePatch patch;
    patch.horizontal = align;
    applyStyle(patch);
}

void Range::setVerticalAlignment(VAlign align) const {
    StylePatch patch;
    patch.vertical = align;
    applyStyle(patch);
}

void Range::setWrapText(bool wrap) const {
    StylePatch patch;
    patch.wrap = wrap;
    applyStyle(patch);
}

// ---- structure ----------------------------------------------------------------------

void Range::merge(bool across) const {
    if (!across) {
        sheet_->merge(rect_);
        return;
    }
    // Across means one merge per row: B2:D4 becomes B2:D2, B3:D3 and B4:D4.
    for (int r = rect_.row1; r <= rect_.row2; ++r) {
        sheet_->merge({r, rect_.col1, r, rect_.col2});
    }
}

bool Range::isMerged() const {
    // mergeArea() falls back to the single top-left cell, so any other rectangle means that cell
    // lies in a merge. The rest of the range is not examined.
    return mergeArea().rect() != CellRect{rect_.row1, rect_.col1, rect_.row1, rect_.col1};
}

Range Range::mergeArea() const {
    for (const CellRect& m : sheet_->merges_) {
        if (m.contains(rect_.row1, rect_.col1)) {
            return Range(*sheet_, m);
        }
    }
    return Range(*sheet_, {rect_.row1, rect_.col1, rect_.row1, rect_.col1});
}

void Range::copyTo(const Range& topLeft) const {
    copyTo(topLeft.sheet(), topLeft.row(), topLeft.column());
}

void Range::copyTo(Worksheet& target, int row, int column) const {
    sheet_->copyCells(rect_, target, row, column);
}

void Range::autoFill(const Range& destination) const {
    const CellRect& d = destination.rect();
    // The destination must be on the same sheet, share the top-left cell and contain the source.
    // The tiling below starts from that corner and depends on all three.
    if (&destination.sheet() != sheet_ || d.row1 != rect_.row1 || d.col1 != rect_.col1 ||
        !d.contains(rect_)) {
        throw SheetError(QStringLiteral("Область заполнения %1 должна начинаться с области %2")
                             .arg(destination.address(), address()));
    }
    // Repeats the source as tiles and continues no series. Filling A1:A5 from A1:A2 skips the tile
    // at row 1, which is the source itself, copies both cells to row 3, and at row 5 copies only
    // A1, because min(2, 5 - 5 + 1) leaves one row.
    for (int r = d.row1; r <= d.row2; r += rect_.rowCount()) {
        for (int c = d.col1; c <= d.col2; c += rect_.columnCount()) {
            if (r == rect_.row1 && c == rect_.col1) {
                continue;
            }
            const int rows = std::min(rect_.rowCount(), d.row2 - r + 1);
            const int columns = std::min(rect_.columnCount(), d.col2 - c + 1);
            sheet_->copyCells(
                {rect_.row1, rect_.col1, rect_.row1 + rows - 1, rect_.col1 + columns - 1}, *sheet_,
                r, c);
        }
    }
}

void Range::insert() const {
    // Rows are tested first, so a range covering the whole sheet inserts rows. The count inserted
    // equals the height or width of the range.
    if (wholeRows()) {
        sheet_->insertRows(rect_.row1, rect_.rowCount());
    } else if (wholeColumns()) {
        sheet_->insertColumns(rect_.col1, rect_.columnCount());
    } else {
        throw SheetError(
            QStringLiteral("Вставить можно только целые строки или столбцы (%1)").arg(address()));
    }
}

void Range::autoFitColumns() const {
    sheet_->autoFitColumns(rect_.col1, rect_.col2);
}

void Range::select() const {
    // The sheet is made active before the selection is set on it.
    sheet_->activate();
    sheet_->select(rect_);
}

} // namespace platform::sheet
