// Reading and writing the worksheet part. The cells live in the sheet's own
// storage; the rest of the part stays in a document that is written back
// around the streamed cell rows.
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/ValueText.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/WorksheetOrder.h"
#include "platform/sheet/XmlUtil.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace platform::sheet {
namespace {

// Order in which the children of a sheetView must appear; head() passes it to ensureChild() when
// it creates a pane.
const char* const kSheetViewOrder[] = {"pane", "selection", "pivotSelection", "extLst"};

void appendNumber(std::string& out, std::uint64_t value) {
    // 24 bytes are enough: the largest 64-bit value has 20 digits.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendDouble(std::string& out, double value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal separator is a point, and it writes the shortest
    // digits that read back as the same double: 0.1 stays "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Column number of a cell reference such as "AB12"; 0 when there is none.
int columnOfReference(const char* ref) {
    int column = 0;
    for (const char* p = ref; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z') {
            // Base 26 with digits 1 to 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and the
            // digit 1 ends the loop. Dollar signs are skipped, so "$AB$12" gives 28 too.
            column = column * 26 + (c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + (c - 'a' + 1);
        } else if (c != '$') {
            break;
        }
    }
    return column;
}

} // namespace

// Splits the part in two. Columns, merges and cell rows move into the sheet's own fields and their
// elements are taken out of the document; everything else stays in doc_ untouched. head() and
// writeRows() later put the two halves together again, so an element removed here has to be
// rebuilt there.
void Worksheet::load(const QByteArray& bytes, const QString& partName) {
    xml::parse(doc_, bytes, partName);
    pugi::xml_node root = doc_.document_element();
    if (xml::localName(root) != "worksheet") {
        throw SheetError(
            QStringLiteral("файл повреждён: часть %1 не является листом книги").arg(partName));
    }
    prefix_ = xml::prefixOf(root);
    auto q = [&](const char* name) { return prefix_ + name; };

    // Goes stale with the first edit; head() writes a new one from the cells actually stored.
    root.remove_child(q("dimension").c_str());
    if (auto format = root.child(q("sheetFormatPr").c_str())) {
        defaultRowHeight_ = format.attribute("defaultRowHeight").as_double();
        defaultColumnWidth_ = format.attribute("defaultColWidth").as_double();
    }
    if (auto cols = root.child(q("cols").c_str())) {
        const std::string colName = q("col");
        for (auto col : cols.children(colName.c_str())) {
            // Bounds are 1-based and inclusive and are clamped to the sheet. An entry with min 3
            // and max 5 grows columns_ to at least 5 and fills indexes 2 to 4.
            const int first = std::max(1, col.attribute("min").as_int());
            const int last = std::min(kMaxColumns, col.attribute("max").as_int());
            ColumnData data;
            data.width = col.attribute("width").as_double();
            data.style = col.attribute("style").as_uint();
            data.customWidth = col.attribute("customWidth").as_bool();
            data.hidden = col.attribute("hidden").as_bool();
            data.bestFit = col.attribute("bestFit").as_bool();
            data.outlineLevel = static_cast<std::uint8_t>(col.attribute("outlineLevel").as_uint());
            // Entries that carry nothing are dropped, and so are ranges that are empty after
            // clamping; for those the fill below would run backwards.
            if (data.isBare() || last < first) {
                continue;
            }
            if (last > static_cast<int>(columns_.size())) {
                columns_.resize(last);
            }
            std::fill(columns_.begin() + (first - 1), columns_.begin() + last, data);
        }
        root.remove_child(cols);
    }
    if (auto mergeCells = root.child(q("mergeCells").c_str())) {
        const std::string mergeName = q("mergeCell");
        for (auto mergeCell : mergeCells.children(mergeName.c_str())) {
            // Addresses that do not parse and merges of a single cell are skipped, so merges_
            // holds only real areas after loading.
            if (const auto rect =
                    parseAddress(QString::fromUtf8(mergeCell.attribute("ref").value()));
                rect && !rect->isSingleCell()) {
                merges_.push_back(*rect);
            }
        }
        root.remove_child(mergeCells);
    }
    if (auto view = root.child(q("sheetViews").c_str()).child(q("sheetView").c_str())) {
        // Only frozen panes are taken into fields. A pane that is merely split stays in the
        // document and is written back as it was, unless viewChanged_ makes head() rebuild the
        // view.
        if (auto pane = view.child(q("pane").c_str());
            pane && std::strcmp(pane.attribute("state").value(), "frozen") == 0) {
            frozenColumns_ = pane.attribute("xSplit").as_int();
            frozenRows_ = pane.attribute("ySplit").as_int();
        }
        if (auto selection = view.child(q("selection").c_str())) {
            const QString sqref = QString::fromUtf8(selection.attribute("sqref").value());
            // sqref may list several areas separated by spaces; just the first is kept, so "B2:C3
            // E5" selects B2:C3.
            if (const auto rect = parseAddress(sqref.section(u' ', 0, 0))) {
                selection_ = *rect;
            }
        }
    }

    pugi::xml_node data = root.child(q("sheetData").c_str());
    // A part without cell data gets an empty element at its proper place, because head() later
    // cuts the document at this element.
    if (!data) {
        data = xml::ensureChild(root, prefix_, "sheetData", std::begin(kWorksheetOrder),
                                std::end(kWorksheetOrder));
    }
    struct SharedFormula {
        int row;
        int column;
        QString text;
    };
    // Formulas shared by a group of cells, keyed by the si number. The first cell of the group
    // carries the text, the others only the number.
    std::unordered_map<int, SharedFormula> shared;
    const std::string rowName = q("row"), cellName = q("c"), valueName = q("v"),
                      formulaName = q("f"), inlineName = q("is"), textName = q("t"),
                      runName = q("r");
    int rowNumber = 0;
    for (auto row : data.children(rowName.c_str())) {
        // The row number is optional in the format; a row without one follows the previous row.
        // The check below also protects rowAt() from a number outside the sheet.
        rowNumber = row.attribute("r") ? row.attribute("r").as_int() : rowNumber + 1;
        if (rowNumber < 1 || rowNumber > kMaxRows) {
            throw SheetError(
                QStringLiteral("файл повреждён: в части %1 есть строка за пределами листа")
                    .arg(partName));
        }
        RowData& rowData = rowAt(rowNumber);
        rowData.height = row.attribute("ht").as_float();
        rowData.customHeight = row.attribute("customHeight").as_bool();
        rowData.hidden = row.attribute("hidden").as_bool();
        rowData.outlineLevel = static_cast<std::uint8_t>(row.attribute("outlineLevel").as_uint());
        if (row.attribute("customFormat").as_bool()) {
            rowData.customFormat = true;
            rowData.style = row.attribute("s").as_uint();
        }
        int columnNumber = 0;
        bool ordered = true;
        for (auto c : row.children(cellName.c_str())) {
            const int given = columnOfReference(c.attribute("r").value());
            const int previous = columnNumber;
            // Cells without a reference are placed right after the previous cell: after C comes D,
            // and at the start of a row comes A.
            columnNumber = given > 0 ? given : columnNumber + 1;
            if (columnNumber < 1 || columnNumber > kMaxColumns) {
                throw SheetError(
                    QStringLiteral("файл повреждён: в части %1 есть ячейка за пределами листа")
                        .arg(partName));
            }
            // Requires strictly growing columns, so a repeated column counts as disorder too and
            // leads to the clean-up after the row.
            ordered &= columnNumber > previous;
            Cell cell;
            cell.column = static_cast<std::uint16_t>(columnNumber - 1);
            cell.style = c.attribute("s").as_uint();
            const std::string_view type = c.attribute("t").value();
            const auto v = c.child(valueName.c_str());
            QString formulaText;
            if (const auto f = c.child(formulaName.c_str())) {
                formulaText = QString::fromUtf8(f.text().get());
                if (std::strcmp(f.attribute("t").value(), "shared") == 0) {
                    const int si = f.attribute("si").as_int();
                    // A cell with text becomes the master of its group. A later cell without text
                    // gets the master's formula moved by the distance between them: from a master
                    // in C2 to C5 that is 3 rows and 0 columns, turning A2*2 into A5*2. If no
                    // master has been seen, the text stays empty and the cell is read by its
                    // stored value below.
                    if (!formulaText.isEmpty()) {
                        shared[si] = {rowNumber, columnNumber, formulaText};
                    } else if (const auto master = shared.find(si); master != shared.end()) {
                        formulaText =
                            formula::moved(master->second.text, rowNumber - master->second.row,
                                           columnNumber - master->second.column);
                    }
                }
            }
            // A formula wins over the type attribute, and the result stored beside it is not kept;
            // computeResults() provides a new one for writing. The cell's index points into
            // formulas_.
            if (!formulaText.isEmpty()) {
                cell.kind = CellKind::Formula;
                cell.index = addFormula(formulaText);
            } else if (type == "s") {
                // The number is taken over as it is, which works because SharedStrings keeps the
                // order of the file.
                cell.kind = CellKind::Text;
                cell.index = v.text().as_uint();
            } else if (type == "inlineStr" || type == "str") {
                // Texts written inside the cell move to the workbook's shared table, so
                // writeRows() has one form for all text cells. For inlineStr a plain text child is
                // preferred, otherwise the runs are joined and their formatting is lost. An empty
                // text makes the cell Empty and adds nothing to the table.
                QString text;
                if (type == "str") {
                    text = QString::fromUtf8(v.text().get());
                } else if (const auto is = c.child(inlineName.c_str());
                           is.child(textName.c_str())) {
                    text = QString::fromUtf8(is.child(textName.c_str()).text().get());
                } else {
                    for (auto run : is.children(runName.c_str())) {
                        text += QString::fromUtf8(run.child(textName.c_str()).text().get());
                    }
                }
                cell.kind = text.isEmpty() ? CellKind::Empty : CellKind::Text;
                cell.index = text.isEmpty() ? 0 : book_->strings().add(text);
            } else if (type == "b") {
                cell.kind = CellKind::Bool;
                cell.index = v.text().as_int() ? 1 : 0;
            } else if (type == "e") {
                cell.kind = CellKind::Error;
                cell.index = errorCode(v.text().get());
            } else if (type == "d") {
                // ISO dates become serial numbers like any other date. One that does not parse
                // leaves an empty cell that keeps its style.
                const auto when =
                    QDateTime::fromString(QString::fromUtf8(v.text().get()), Qt::ISODate);
                cell.kind = when.isValid() ? CellKind::Number : CellKind::Empty;
                cell.number = when.isValid() ? value::serialOf(when) : 0;
            } else if (v) {
                cell.kind = CellKind::Number;
                cell.number = v.text().as_double();
            }
            // Cells without a value are stored too, since they may carry a style such as a border.
            rowData.cells.push_back(cell);
        }
        if (!ordered) {
            auto& cells = rowData.cells;
            // Later code relies on sorted columns: writeRows() takes the last cell as the
            // rightmost. The sort is stable and unique() keeps the first of equals, so with
            // duplicates the cell that came first in the file wins: C, A, C becomes A and the
            // first C.
            std::stable_sort(cells.begin(), cells.end(),
                             [](const Cell& a, const Cell& b) { return a.column < b.column; });
            cells.erase(
                std::unique(cells.begin(), cells.end(),
                            [](const Cell& a, const Cell& b) { return a.column == b.column; }),
                cells.end());
        }
    }
    // The cells now live in rows_. If the old elements stayed, head() would serialise all of them
    // only to cut them off again.
    data.remove_children();
}

// Copies content but not identity: name_ and book_ stay this sheet's own. rows_ and formulas_ must
// travel together, as formula cells hold indexes into formulas_. Text and style indexes are copied
// unchanged and refer to the workbook's tables, so they keep their meaning within one workbook.
// results_ and tail_ are not copied; computeResults() and head() produce them before writing.
void Worksheet::copyFrom(const Worksheet& other) {
    doc_.reset(other.doc_);
    prefix_ = other.prefix_;
    rows_ = other.rows_;
    columns_ = other.columns_;
    merges_ = other.merges_;
    formulas_ = other.formulas_;
    selection_ = other.selection_;
    viewChanged_ = other.viewChanged_;
    frozenRows_ = other.frozenRows_;
    frozenColumns_ = other.frozenColumns_;
    titles_ = other.titles_;
    blockStarts_ = other.blockStarts_;
    titleRowsSet_ = other.titleRowsSet_;
    titleColumnsSet_ = other.titleColumnsSet_;
    defaultRowHeight_ = other.defaultRowHeight_;
    defaultColumnWidth_ = other.defaultColumnWidth_;
}

void Worksheet::shiftSheetReferences(formula::Axis axis, int at, int count) {
    // Areas that other elements of the part name by address.
    const std::pair<const char*, const char*> holders[] = {{"conditionalFormatting", "sqref"},
                                                           {"dataValidation", "sqref"},
                                                           {"hyperlink", "ref"},
                                                           {"autoFilter", "ref"},
                                                           {"ignoredError", "sqref"}};
    auto shiftList = [&](const QString& list) {
        // Moves each area of the list on its own and drops those that turn into #REF!. If B2 is
        // deleted and D4 moves to D3, "B2 D4" becomes "D3".
        QStringList kept;
        for (const QString& ref : list.split(u' ', Qt::SkipEmptyParts)) {
            const QString moved = formula::shifted(ref, name_, name_, axis, at, count);
            if (!moved.contains(QStringLiteral("#REF!"))) {
                kept << moved;
            }
        }
        return kept.join(u' ');
    };
    // Elements that lose all their areas are collected and removed after the loop, so no node is
    // destroyed while the node set is still being walked.
    std::vector<pugi::xml_node> emptied;
    // Searches the whole tree, because some of these elements sit inside containers and not
    // directly under the root. Names are compared without the prefix.
    for (auto node : doc_.select_nodes("//*")) {
        const pugi::xml_node element = node.node();
        for (const auto& [name, attribute] : holders) {
            if (xml::localName(element) != name) {
                continue;
            }
            auto attr = element.attribute(attribute);
            if (!attr) {
                continue;
            }
            const QString moved = shiftList(QString::fromUtf8(attr.value()));
            if (moved.isEmpty()) {
                emptied.push_back(element);
            } else {
                attr.set_value(moved.toUtf8().constData());
            }
        }
    }
    for (pugi::xml_node element : emptied) {
        element.parent().remove_child(element);
    }
}

void Worksheet::setLandscape(bool landscape) {
    auto root = doc_.document_element();
    // Makes sure the margins element exists before the page setup is looked up; both are placed by
    // the same order table.
    xml::ensureChild(root, prefix_, "pageMargins", std::begin(kWorksheetOrder),
                     std::end(kWorksheetOrder));
    auto setup = root.child((prefix_ + "pageSetup").c_str());
    // The paper size is set only on a new element, so a template that already has a page setup
    // keeps its own paper and changes only its orientation.
    if (!setup) {
        setup = xml::ensureChild(root, prefix_, "pageSetup", std::begin(kWorksheetOrder),
                                 std::end(kWorksheetOrder));
        setup.append_attribute("paperSize") = "9"; // A4
    }
    xml::setAttribute(setup, "orientation", landscape ? "landscape" : "portrait");
}

// Builds everything around the cell rows: returns the text up to and including the opening
// sheetData tag and leaves the rest in tail_. It has to run before tail_ is used, and the output
// of writeRows() belongs between the two. Rebuilt elements are first removed from the document, so
// a second call does not double them.
std::string Worksheet::head(bool selectedTab) {
    pugi::xml_node root = doc_.document_element();
    auto ensure = [&](pugi::xml_node parent, const char* name) {
        return xml::ensureChild(parent, prefix_, name, std::begin(kWorksheetOrder),
                                std::end(kWorksheetOrder));
    };
    auto q = [&](const char* name) { return prefix_ + name; };

    const int lastR = lastRow();
    const int lastC = lastColumn();
    // The area starts at A1 wherever the first cell is: last row 12 and last column 4 give A1:D12.
    // An empty sheet is written as A1.
    const QString dimension =
        lastR && lastC ? rectAddress({1, 1, lastR, lastC}) : QStringLiteral("A1");
    xml::setAttribute(ensure(root, "dimension"), "ref", dimension.toStdString());

    auto views = ensure(root, "sheetViews");
    auto view = views.child(q("sheetView").c_str());
    if (!view) {
        view = views.append_child(q("sheetView").c_str());
        view.append_attribute("workbookViewId") = "0";
    }
    // The flag may come from the template or from a copied sheet, so it is cleared first and set
    // again only for the sheet that is to open.
    view.remove_attribute("tabSelected");
    if (selectedTab) {
        view.prepend_attribute("tabSelected") = "1";
    }
    // An untouched view is left as the template has it. Once changed, the old pane and all
    // selections go, because a selection names the pane it belongs to and would no longer fit.
    if (viewChanged_) {
        view.remove_child(q("pane").c_str());
        while (view.child(q("selection").c_str())) {
            view.remove_child(q("selection").c_str());
        }
        const QString active = cellAddress(selection_.row1, selection_.col1);
        const QString sqref = rectAddress(selection_);
        const char* paneName = nullptr;
        if (frozenRows_ > 0 || frozenColumns_ > 0) {
            auto pane = xml::ensureChild(view, prefix_, "pane", std::begin(kSheetViewOrder),
                                         std::end(kSheetViewOrder));
            // The active pane is the scrolling one. One frozen row gives bottomLeft with A2 as its
            // first cell; one row and two columns give bottomRight with C2.
            paneName = frozenRows_ > 0 && frozenColumns_ > 0 ? "bottomRight"
                       : frozenRows_ > 0                     ? "bottomLeft"
                                                             : "topRight";
            if (frozenColumns_ > 0) {
                pane.append_attribute("xSplit") = frozenColumns_;
            }
            if (frozenRows_ > 0) {
                pane.append_attribute("ySplit") = frozenRows_;
            }
            pane.append_attribute("topLeftCell") =
                cellAddress(frozenRows_ + 1, frozenColumns_ + 1).toUtf8().constData();
            pane.append_attribute("activePane") = paneName;
            pane.append_attribute("state") = "frozen";
        }
        auto selection = view.append_child(q("selection").c_str());
        if (paneName) {
            selection.append_attribute("pane") = paneName;
        }
        selection.append_attribute("activeCell") = active.toUtf8().constData();
        selection.append_attribute("sqref") = sqref.toUtf8().constData();
    }

    root.remove_child(q("cols").c_str());
    if (!columns_.empty()) {
        pugi::xml_node cols;
        int c = 0;
        const auto count = static_cast<int>(columns_.size());
        while (c < count) {
            int end = c;
            // Joins neighbours with equal data into one entry: widths 10, 10, 20 become columns 1
            // to 2 and column 3. Comparing with the first of the run is enough, since all its
            // members equal it.
            while (end + 1 < count && columns_[end + 1] == columns_[c]) {
                ++end;
            }
            const ColumnData& data = columns_[c];
            if (!data.isBare()) {
                // Created on the first column that has something to say, so a sheet of bare
                // columns gets no empty cols element.
                if (!cols) {
                    cols = ensure(root, "cols");
                }
                auto col = cols.append_child(q("col").c_str());
                col.append_attribute("min") = c + 1;
                col.append_attribute("max") = end + 1;
                // A width is written for each entry, also when only the style or the hidden flag
                // was set: the column's own, else the sheet's default, else a fixed fallback.
                col.append_attribute("width") =
                    data.width > 0 ? data.width
                                   : (defaultColumnWidth_ > 0 ? defaultColumnWidth_ : 9.140625);
                if (data.style) {
                    col.append_attribute("style") = data.style;
                }
                if (data.hidden) {
                    col.append_attribute("hidden") = "1";
                }
                if (data.bestFit) {
                    col.append_attribute("bestFit") = "1";
                }
                if (data.customWidth) {
                    col.append_attribute("customWidth") = "1";
                }
                if (data.outlineLevel) {
                    col.append_attribute("outlineLevel") = data.outlineLevel;
                }
            }
            c = end + 1;
        }
    }

    // The cut below searches for this element in the serialised text, so it must be there.
    ensure(root, "sheetData");
    root.remove_child(q("mergeCells").c_str());
    if (!merges_.empty()) {
        auto mergeCells = ensure(root, "mergeCells");
        mergeCells.append_attribute("count") = static_cast<unsigned>(merges_.size());
        for (const CellRect& m : merges_) {
            mergeCells.append_child(q("mergeCell").c_str()).append_attribute("ref") =
                rectAddress(m).toUtf8().constData();
        }
    }

    // The document is serialised whole and then cut at the sheetData element. pugixml writes an
    // element without children as self-closing, in which case the tail starts right after its
    // bracket; otherwise it starts after the closing tag. The opening and closing tags are written
    // anew on either side, so rows can be streamed between them in both cases.
    const QByteArray whole = xml::documentBytes(doc_);
    const std::string text(whole.constData(), whole.size());
    const std::string open = "<" + prefix_ + "sheetData";
    const auto start = text.find(open);
    const auto end = text.find('>', start);
    const bool selfClosing = end != std::string::npos && text[end - 1] == '/';
    std::string headText = text.substr(0, start) + "<" + prefix_ + "sheetData>";
    tail_ =
        "</" + prefix_ + "sheetData>" +
        text.substr(selfClosing ? end + 1
                                : text.find('>', text.find("</" + prefix_ + "sheetData", end)) + 1);
    return headText;
}

// Changes the stored numbers themselves, not just their output, so the digits dropped are gone
// afterwards. Formula cells are skipped; their results are rounded in computeResults().
void Worksheet::settleNumbers(bool toShown) {
    const StyleSheet& styles = book_->styles();
    for (RowData& row : rows_) {
        for (Cell& cell : row.cells) {
            if (cell.kind != CellKind::Number) {
                continue;
            }
            // Without toShown, or when the style gives no number of decimals, the cell falls back
            // to value::significant(). A style that shows two decimals passes 2 to value::shown().
            const std::optional<int> decimals =
                toShown ? styles.shownDecimals(cell.style) : std::nullopt;
            cell.number =
                decimals ? value::shown(cell.number, *decimals) : value::significant(cell.number);
        }
    }
}

void Worksheet::computeResults(const std::vector<Worksheet*>& sheets) {
    // One evaluator object serves all the sheets passed in, and each sheet keeps its own results
    // in results_.
    FormulaResults results;
    for (Worksheet* sheet : sheets) {
        sheet->computeResults(results);
    }
}

void Worksheet::computeResults(FormulaResults& results) {
    // Results of an earlier run are dropped, since cells may have moved or changed in the
    // meantime.
    results_.clear();
    for (size_t r = 0; r < rows_.size(); ++r) {
        for (const Cell& cell : rows_[r].cells) {
            if (cell.kind != CellKind::Formula) {
                continue;
            }
            const int row = static_cast<int>(r) + 1;
            const FormulaResults::Result result = results.value(*this, row, cell.column + 1);
            if (result.kind == FormulaResults::Result::Kind::Error &&
                result.text == QLatin1String("#NAME?")) {
                continue; // a function the layer does not compute: left to the spreadsheet
            }
            StoredResult stored;
            switch (result.kind) {
            case FormulaResults::Result::Kind::Number:
                // The number goes into text once, here; writeRows() copies the string as it
                // stands. kind stays at its default, for which no type attribute is written.
                appendDouble(stored.value, value::significant(result.number));
                break;
            case FormulaResults::Result::Kind::Text: {
                stored.kind = CellKind::Text;
                const QByteArray utf8 = result.text.toUtf8();
                // Escaped here because writeRows() appends the value without looking at it again.
                xml::appendEscaped(stored.value, std::string_view(utf8.constData(), utf8.size()));
                break;
            }
            case FormulaResults::Result::Kind::Bool:
                stored.kind = CellKind::Bool;
                stored.value = result.number != 0 ? "1" : "0";
                break;
            case FormulaResults::Result::Kind::Error:
                stored.kind = CellKind::Error;
                stored.value = result.text.toStdString();
                break;
            }
            // Packs row and column into one key: the column is 0-based and 16 bits wide, so it
            // never reaches the row bits. B3 gives (3 << 16) | 1 = 196609. writeRows() must build
            // the key the same way, with the 1-based row.
            results_.emplace((static_cast<std::uint64_t>(row) << 16) | cell.column,
                             std::move(stored));
        }
    }
}

// Writes rows until out reaches about 256 KB or the sheet ends, and keeps its place in nextRow, a
// 0-based index. The caller repeats the call until nextRow reaches the row count and has to empty
// out in between, because a full buffer makes the loop stop at once. A row is never split, so a
// chunk may exceed the limit.
void Worksheet::writeRows(std::string& out, int& nextRow) const {
    constexpr size_t kChunk = 1 << 18;
    const std::string rowOpen = "<" + prefix_ + "row r=\"";
    const std::string rowClose = "</" + prefix_ + "row>";
    const std::string cellOpen = "<" + prefix_ + "c r=\"";
    const std::string valueOpen = "<" + prefix_ + "v>";
    // Closes the value and the cell together, as formulaClose does for a formula without a result.
    // formulaEnd closes the formula alone, for when a value follows.
    const std::string valueClose = "</" + prefix_ + "v></" + prefix_ + "c>";
    const std::string formulaOpen = "<" + prefix_ + "f>";
    const std::string formulaClose = "</" + prefix_ + "f></" + prefix_ + "c>";
    const std::string formulaEnd = "</" + prefix_ + "f>";
    const auto count = static_cast<int>(rows_.size());
    while (nextRow < count && out.size() < kChunk) {
        const RowData& row = rows_[nextRow];
        // Advanced before the bare check, so skipped rows still count; the incremented index is
        // also the 1-based row number.
        const int number = ++nextRow;
        if (row.isBare()) {
            continue;
        }
        out += rowOpen;
        appendNumber(out, number);
        out += '"';
        if (row.height > 0) {
            out += " ht=\"";
            appendDouble(out, row.height);
            out += '"';
            if (row.customHeight) {
                out += " customHeight=\"1\"";
            }
        }
        if (row.hidden) {
            out += " hidden=\"1\"";
        }
        if (row.customFormat) {
            out += " s=\"";
            appendNumber(out, row.style);
            out += "\" customFormat=\"1\"";
        }
        if (row.outlineLevel) {
            out += " outlineLevel=\"";
            appendNumber(out, row.outlineLevel);
            out += '"';
        }
        if (row.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        char rowText[16];
        // The row number is converted once and appended to each cell's column letters, which
        // avoids repeating the conversion for every cell.
        const auto rowEnd = std::to_chars(rowText, rowText + sizeof rowText, number).ptr;
        // Column names are cached across rows and calls and grow only as far as needed. Cells are
        // sorted, so the last one has the highest column: with 3 names cached and a last column
        // index of 5, D, E and F are added.
        if (!row.cells.empty() && row.cells.back().column >= columnNames_.size()) {
            for (size_t c = columnNames_.size(); c <= row.cells.back().column; ++c) {
                columnNames_.push_back(columnName(static_cast<int>(c) + 1).toStdString());
            }
        }
        for (const Cell& cell : row.cells) {
            out += cellOpen;
            out += columnNames_[cell.column];
            out.append(rowText, rowEnd);
            out += '"';
            if (cell.style) {
                out += " s=\"";
                appendNumber(out, cell.style);
                out += '"';
            }
            switch (cell.kind) {
            // Still written, because the cell may hold a style.
            case CellKind::Empty:
                out += "/>";
                break;
            case CellKind::Number:
                out += '>';
                out += valueOpen;
                appendDouble(out, cell.number);
                out += valueClose;
                break;
            case CellKind::Text:
                out += " t=\"s\">";
                out += valueOpen;
                appendNumber(out, cell.index);
                out += valueClose;
                break;
            case CellKind::Bool:
                out += " t=\"b\">";
                out += valueOpen;
                out += cell.index ? '1' : '0';
                out += valueClose;
                break;
            case CellKind::Error:
                out += " t=\"e\">";
                out += valueOpen;
                out += errorText(cell.index);
                out += valueClose;
                break;
            case CellKind::Formula: {
                // A formula for which computeResults() stored nothing is written without a value,
                // which leaves the calculation to the program that opens the file.
                const auto found =
                    results_.find((static_cast<std::uint64_t>(number) << 16) | cell.column);
                const StoredResult* result = found != results_.end() ? &found->second : nullptr;
                // The type attribute describes the result, not the formula. Text uses "str" and
                // not "s", as it stands in the cell itself and not in the shared table; a number
                // needs no type.
                if (result != nullptr && result->kind == CellKind::Text) {
                    out += " t=\"str\"";
                } else if (result != nullptr && result->kind == CellKind::Bool) {
                    out += " t=\"b\"";
                } else if (result != nullptr && result->kind == CellKind::Error) {
                    out += " t=\"e\"";
                }
                out += '>';
                out += formulaOpen;
                const QByteArray utf8 = formulas_[cell.index].toUtf8();
                xml::appendEscaped(out, std::string_view(utf8.constData(), utf8.size()));
                if (result == nullptr) {
                    out += formulaClose;
                    break;
                }
                out += formulaEnd;
                out += valueOpen;
                out += result->value;
                out += valueClose;
                break;
            }
            }
        }
        out += rowClose;
    }
}

} // namespace platform::sheet
