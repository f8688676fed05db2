// What every workbook gets before it is written, so that it prints like a
// document without each report arranging it: an A4 page setup that fits the
// table to the page width (landscape when the table is wider than a portrait
// page), its head rows on every page, numbers in a readable form, columns
// wide enough for the numbers they show, and rows tall enough for their
// wrapped texts. A template or a
// report that set any of these itself keeps its own choice.
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/WorksheetOrder.h"
#include "platform/sheet/XmlUtil.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::sheet {

namespace {

// Character widths of the default font (Arial 10) that a portrait A4 page
// holds between its margins. Counted as LibreOffice lays columns out (8.45
// pixels a character, where Excel takes 7), so that a table fitted to the
// page width is printed no smaller than the scale reckoned here and a slice
// across fits the page in either program.
constexpr double kPortraitWidth = 78.0;
// The same for a landscape page.
constexpr double kLandscapeWidth = 117.0;
// Points of rows that a page holds between its margins, kept a little short
// of the truth: a break placed too early costs a few lines, one placed too
// late follows the printer's own break and leaves a page of one line.
constexpr double kPortraitHeight = 680.0;
constexpr double kLandscapeHeight = 450.0;
// Below this scale the figures are too small to read: the table goes on to
// further pages across instead.
constexpr int kMinScale = 60;
// Row-naming columns take no more of a page than this.
constexpr double kTitleColumnsShare = 0.4;
// A text cut by its neighbour widens its column up to this many characters
// and wraps beyond.
constexpr double kTextWidthCap = 50.0;
// Letters of a text are wider than the digits a column width counts:
// capitals and the broad Cyrillic letters more than make up for the narrow
// ones.
constexpr double kLetterWidth = 1.15;
// What a text's length leaves a column besides: the cell's padding and a
// margin for the printer's rounding, in characters.
constexpr double kCellMargin = 1.5;
// The digit a column width counts (7 pixels at 96 an inch), in points.
constexpr double kDigitPoints = 5.25;
// Each column adds its cell padding (5 pixels of a 7-pixel digit) to the
// width on paper.
constexpr double kColumnPadding = 5.0 / 7.0;
// Of a page's width, what a slice of a wide table fills: the printer's
// measure of a column differs from ours by a little, and a slice it finds
// too wide it cuts again.
constexpr double kSliceFill = 0.98;
// Rows a block title keeps with it on its page.
constexpr int kRowsKeptWithTitle = 2;
// Rows before them that a sheet's closing totals take to the last page.
constexpr int kRowsKeptWithTotal = 2;
// A sheet closes on its last block's total and its grand total at most.
constexpr int kClosingTotalRows = 2;
// Sheets larger than this are data dumps, not documents: measuring every
// cell would slow their writing for nothing.
constexpr int kMeasuredRows = 5000;
// Points per line of wrapped text, per point of font size.
constexpr double kLineHeight = 1.3;
// A table's head begins within this many rows of the sheet's top and is
// no taller than this many rows.
constexpr int kHeadSearchRows = 30;
constexpr int kHeadMaxRows = 8;

const char* const kSheetPrOrder[] = {"tabColor", "outlinePr", "pageSetUpPr"};

// Decimals a number format shows: the zeros after its point.
int decimalsOf(const QString& format) {
    const QString first = format.section(u';', 0, 0);
    const int point = first.indexOf(u'.');
    if (point < 0) {
        return 0;
    }
    int count = 0;
    for (int i = point + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i) {
        ++count;
    }
    return count;
}

bool isGeneral(const QString& format) {
    return format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

// The length of the text a number shows in the format.
int shownLength(double number, const QString& format, bool date) {
    if (date) {
        return 10;
    }
    const bool percent = format.contains(u'%');
    const double value = percent ? number * 100 : number;
    const int decimals = isGeneral(format) ? 0 : decimalsOf(format);
    QString text = QString::number(std::fabs(value), 'f', decimals);
    if (isGeneral(format)) {
        text = QString::number(std::fabs(value), 'g', 10);
    }
    int length = int(text.size()) + (value < 0 ? 1 : 0) + (percent ? 1 : 0);
    if (format.contains(u',')) {
        const int point = text.indexOf(u'.');
        const int whole = point < 0 ? int(text.size()) : point;
        length += (whole - 1) / 3;
    }
    return length;
}

double fontScale(const CellFormat& format) {
    const double size = format.font.size > 0 ? format.font.size : 11.0;
    return size / 11.0 * (format.font.bold ? 1.1 : 1.0);
}

// A letter's width in ems as the books' fonts print it: Times New Roman, or
// Arial for the sans fonts (the widest of them). A capital takes a quarter
// more than a digit, the broad letters nearly twice as much: a word in
// capitals ("АЛЕКСАНДРОВИЧ") needs a column far wider than its count of
// letters. Taken from the fonts' metrics once, not from a font database:
// templates are laid out by a tool without one, and every machine writes
// the same widths.
double letterEms(QChar letter, bool serif) {
    static const QString broadCapitals = QStringLiteral("ЖШЩЫЮМMW№%@");
    static const QString broadSmall = QStringLiteral("жшщыюмфmw");
    static const QString stops = QStringLiteral(".,:;!'|");
    static const QString narrow = QStringLiteral("ijlftrI()[]-/");
    if (broadCapitals.contains(letter)) {
        return 1.0;
    }
    if (broadSmall.contains(letter)) {
        return 0.8;
    }
    if (stops.contains(letter) || letter.isSpace()) {
        return 0.28;
    }
    if (narrow.contains(letter)) {
        return 0.34;
    }
    if (letter.isUpper()) {
        return 0.7;
    }
    return serif ? 0.5 : 0.556; // a digit's width, and a small letter's
}

// The width a line of text prints at, in characters of the column width,
// each letter measured as the cell's font prints it.
double printedWidth(const QString& line, const CellFormat& format) {
    const bool serif = format.font.name.startsWith(QLatin1String("Times"), Qt::CaseInsensitive);
    const double size = format.font.size > 0 ? format.font.size : 11.0;
    // Points of a bold letter for each of a plain one.
    const double bold = format.font.bold ? 1.05 : 1.0;
    double ems = 0;
    for (const QChar letter : line) {
        ems += letterEms(letter, serif);
    }
    return ems * size * bold / kDigitPoints;
}

// The lines a paragraph wraps into within `room` characters, broken
// between words as the program breaks them, its letters measured as they
// print: a line ends where the next word does not fit, so a count of
// letters alone finds too few.
int printedLines(const QString& paragraph, const CellFormat& format, double room) {
    const double space = printedWidth(QStringLiteral(" "), format);
    int lines = 1;
    double used = 0;
    for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        const double width = printedWidth(word, format);
        if (used > 0 && used + space + width > room) {
            ++lines;
            used = 0;
        }
        used += (used > 0 ? space : 0.0) + width;
    }
    return lines;
}

// The points a row needs for a wrapped text in a column `width` characters
// wide: its lines counted a character a letter, and no fewer than its
// letters fill as they print.
double wrappedHeight(const QString& text, const CellFormat& format, double width) {
    int lines = 0;
    for (const QString& line : text.split(u'\n')) {
        lines += std::max(
            int(std::ceil(double(line.size()) * fontScale(format) / std::max(1.0, width - 1.0))),
            printedLines(line, format, width));
    }
    const double size = format.font.size > 0 ? format.font.size : 11.0;
    return lines * size * kLineHeight + 2.0;
}

// The width a column needs, in characters, to hold the longest word of a
// wrapped text whole: the program breaks a word wider than its column
// inside, and a hyphenated one after its hyphens. Measured against the
// column as Excel lays it out, narrower than LibreOffice does. No less than
// a character a letter with the cell's margin, as wrapped words have always
// been given; more where the letters print wider than that.
double longestWordWidth(const QString& text, const CellFormat& format) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression hyphens(QStringLiteral("(?<=-)"));
    double widest = 0;
    for (const QString& word : text.split(spaces, Qt::SkipEmptyParts)) {
        widest = std::max(widest, double(word.size()) * fontScale(format) + kCellMargin);
        for (const QString& piece : word.split(hyphens, Qt::SkipEmptyParts)) {
            widest = std::max(widest, printedWidth(piece, format));
        }
    }
    return widest;
}

// The width an unwrapped text needs, in characters of the column width:
// counted a character a letter with the cell's margin, and no less than its
// letters print (a name in capitals is wider than its count).
double unwrappedWidth(const QString& text, const CellFormat& format) {
    return std::max(text.size() * fontScale(format) * kLetterWidth + kCellMargin,
                    printedWidth(text, format));
}

// A text of digits only, such as a policy number kept as text: shown whole,
// never wrapped.
bool isDigitCode(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d{9,}$"));
    return digits.match(text.trimmed()).hasMatch();
}

// A column's width on paper, in characters, with its cell padding.
double paperWidth(const Worksheet& sheet, int column) {
    return sheet.isColumnHidden(column) ? 0.0 : sheet.columnWidth(column) + kColumnPadding;
}

// The same of the columns `first` to `last` (none when `first` is 0).
double paperWidth(const Worksheet& sheet, int first, int last) {
    double width = 0;
    for (int c = std::max(first, 1); first > 0 && c <= last; ++c) {
        width += paperWidth(sheet, c);
    }
    return width;
}

// The groups that a slice beginning at column `start` cuts in two.
std::ptrdiff_t groupsCut(const std::vector<CellRect>& groups, int start) {
    return std::count_if(groups.begin(), groups.end(),
                         [start](const CellRect& m) { return m.col1 < start && start <= m.col2; });
}

std::ptrdiff_t groupsCut(const std::vector<CellRect>& groups, const std::vector<int>& starts) {
    std::ptrdiff_t cut = 0;
    for (const int start : starts) {
        cut += groupsCut(groups, start);
    }
    return cut;
}

bool holdsValues(const Worksheet& sheet, int row) {
    const RowData* data = sheet.rowData(row);
    return data && !data->hidden &&
           std::any_of(data->cells.begin(), data->cells.end(),
                       [](const Cell& cell) { return cell.kind != CellKind::Empty; });
}

} // namespace

void Worksheet::setFitToPage(int wide, int tall) {
    auto root = doc_.document_element();
    auto properties = xml::ensureChild(root, prefix_, "sheetPr", std::begin(kWorksheetOrder),
                                       std::end(kWorksheetOrder));
    auto setupProperties = xml::ensureChild(properties, prefix_, "pageSetUpPr",
                                            std::begin(kSheetPrOrder), std::end(kSheetPrOrder));
    xml::setAttribute(setupProperties, "fitToPage", "1");
    xml::ensureChild(root, prefix_, "pageMargins", std::begin(kWorksheetOrder),
                     std::end(kWorksheetOrder));
    auto setup = xml::ensureChild(root, prefix_, "pageSetup", std::begin(kWorksheetOrder),
                                  std::end(kWorksheetOrder));
    if (!setup.attribute("paperSize")) {
        setup.append_attribute("paperSize") = "9"; // A4
    }
    xml::setAttribute(setup, "fitToWidth", std::to_string(wide));
    xml::setAttribute(setup, "fitToHeight", std::to_string(tall));
}

void Worksheet::setPrintScale(int percent) {
    auto root = doc_.document_element();
    if (auto properties = root.child((prefix_ + "sheetPr").c_str())) {
        if (auto setupProperties = properties.child((prefix_ + "pageSetUpPr").c_str())) {
            setupProperties.remove_attribute("fitToPage");
        }
    }
    xml::ensureChild(root, prefix_, "pageMargins", std::begin(kWorksheetOrder),
                     std::end(kWorksheetOrder));
    auto setup = xml::ensureChild(root, prefix_, "pageSetup", std::begin(kWorksheetOrder),
                                  std::end(kWorksheetOrder));
    if (!setup.attribute("paperSize")) {
        setup.append_attribute("paperSize") = "9"; // A4
    }
    setup.remove_attribute("fitToWidth");
    setup.remove_attribute("fitToHeight");
    xml::setAttribute(setup, "scale", std::to_string(std::clamp(percent, 10, 400)));
}

void Worksheet::setPrintTitleRows(int first, int last) {
    titleRowsSet_ = true;
    titles_.row1 = first > 0 ? std::min(first, last) : 0;
    titles_.row2 = first > 0 ? std::max(first, last) : 0;
}

void Worksheet::setPrintTitleColumns(int first, int last) {
    titleColumnsSet_ = true;
    titles_.column1 = first > 0 ? std::min(first, last) : 0;
    titles_.column2 = first > 0 ? std::max(first, last) : 0;
}

void Worksheet::setBlockStart(int row) {
    checkRow(row);
    const auto at = std::lower_bound(blockStarts_.begin(), blockStarts_.end(), row);
    if (row > 1 && (at == blockStarts_.end() || *at != row)) {
        blockStarts_.insert(at, row);
    }
}

// A block whose first row is deleted runs on as part of the one above.
void Worksheet::shiftBlockStarts(int at, int count) {
    std::vector<int> kept;
    for (const int row : blockStarts_) {
        if (row < at) {
            kept.push_back(row);
        } else if (count > 0 || row >= at - count) {
            kept.push_back(row + count);
        }
    }
    std::erase_if(kept, [](int row) { return row <= 1 || row > kMaxRows; });
    blockStarts_ = std::move(kept);
}

// A text that runs into a filled neighbour is cut on paper: its column grows
// to hold it, and a text longer than a reasonable column wraps instead.
void Worksheet::widenCutTexts(int lastR, int lastC) {
    StyleSheet& styles = book_->styles();
    std::vector<double> wanted(static_cast<size_t>(lastC) + 1, 0.0);
    std::vector<std::pair<int, int>> toWrap;
    // The last column holding a value: styled cells beyond it print nothing.
    int lastUsed = 0;
    for (int r = 1; r <= lastR; ++r) {
        for (const Cell& cell : rows_[r - 1].cells) {
            if (cell.kind != CellKind::Empty) {
                lastUsed = std::max(lastUsed, cell.column + 1);
            }
        }
    }
    const auto merged = [this](int r, int c) {
        return std::any_of(merges_.begin(), merges_.end(), [&](const CellRect& m) {
            return m.contains(r, c) && !m.isSingleCell();
        });
    };
    for (int r = 1; r <= lastR; ++r) {
        for (const Cell& cell : rows_[r - 1].cells) {
            if (cell.kind != CellKind::Text) {
                continue;
            }
            const int c = cell.column + 1;
            const CellFormat format = styles.format(cell.style);
            if (format.wrap || isColumnHidden(c) || merged(r, c)) {
                continue;
            }
            // In the table's last column a text of a row of the table runs
            // on past its border, on a page the printer may end there.
            const Cell* next = c < lastC ? findCell(r, c + 1) : nullptr;
            const bool lastOfRow =
                c == lastUsed &&
                std::count_if(rows_[r - 1].cells.begin(), rows_[r - 1].cells.end(),
                              [](const Cell& other) { return other.kind != CellKind::Empty; }) > 1;
            if (!lastOfRow && (!next || next->kind == CellKind::Empty)) {
                continue; // runs on over an empty cell, as it should
            }
            const double length =
                unwrappedWidth(book_->strings().text(cell.index).trimmed(), format);
            if (length <= columnWidth(c)) {
                continue;
            }
            wanted[c] = std::max(wanted[c], std::min(length, kTextWidthCap));
            if (length > kTextWidthCap) {
                toWrap.emplace_back(r, c);
            }
        }
    }
    for (int c = 1; c <= lastC; ++c) {
        if (wanted[c] > columnWidth(c)) {
            setColumnWidth(c, c, std::ceil(wanted[c]));
        }
    }
    StylePatch wrap;
    wrap.wrap = true;
    for (const auto& [r, c] : toWrap) {
        Cell& cell = touch(r, c);
        cell.style = styles.patched(cell.style, wrap);
    }
}

// The leading columns that name the rows: those holding mostly texts in the
// body, with the narrow number columns before them (the row's number or
// code). A column empty in every body row (a policy series where every
// policy is a single number) names nothing but ends nothing either: the
// names after it still belong to the block, and it repeats with them. None
// when no text column leads or they would fill the page.
int Worksheet::rowTitleColumns(int firstBodyRow, double pageWidth) const {
    const int lastR = std::min(lastRow(), kMeasuredRows);
    const int lastC = std::min(lastColumn(), 6);
    int titled = 0;
    double width = 0;
    for (int c = 1; c <= lastC; ++c) {
        int texts = 0;
        int numbers = 0;
        for (int r = firstBodyRow; r <= lastR; ++r) {
            const Cell* cell = findCell(r, c);
            if (!cell) {
                continue;
            }
            if (cell->kind == CellKind::Text) {
                ++texts;
            } else if (cell->kind == CellKind::Number || cell->kind == CellKind::Formula) {
                ++numbers;
            }
        }
        const double columnShown = isColumnHidden(c) ? 0.0 : columnWidth(c);
        if (texts == 0 && numbers == 0) {
            width += columnShown;
        } else if (texts > numbers) {
            if (width + columnShown > pageWidth * kTitleColumnsShare) {
                break;
            }
            width += columnShown;
            titled = c;
        } else if (titled == 0 && columnShown <= 8.5) {
            width += columnShown; // a row number or code before the names
        } else {
            break;
        }
    }
    return titled;
}

// A row of column heads: two captions or more, most of them set off as
// heads are (bold or centred), and no figure but the columns' numbers under
// the captions ("1", "2", ... in bold). A row led by a caption ending in a
// colon ("ЛПУ:", "Месяц:") is the sheet's title, a label with its value
// beside it, however bold: it heads no column.
bool Worksheet::isHeadRow(int row) const {
    const RowData* data = rowData(row);
    if (!data) {
        return false;
    }
    const StyleSheet& styles = book_->styles();
    int marked = 0;
    int cells = 0;
    for (const Cell& cell : data->cells) {
        if (cell.kind == CellKind::Empty) {
            continue;
        }
        if (cells == 0 && cell.kind == CellKind::Text &&
            book_->strings().text(cell.index).trimmed().endsWith(u':')) {
            return false;
        }
        const CellFormat format = styles.format(cell.style);
        const bool asHead = format.font.bold || format.horizontal == HAlign::Center ||
                            format.horizontal == HAlign::CenterAcrossSelection;
        if (cell.kind != CellKind::Text && !(cell.kind == CellKind::Number && format.font.bold)) {
            return false;
        }
        ++cells;
        marked += asHead ? 1 : 0;
    }
    return cells >= 2 && 2 * marked >= cells;
}

// The rows of the table's head: from the first row of column heads down
// through the rows of heads under it and the rows its merged captions
// cover. None when the sheet has no such row near its top or nothing
// below it.
Worksheet::PrintTitles Worksheet::tableHead() const {
    PrintTitles head;
    const auto texts = [this](int row) {
        QStringList found;
        if (const RowData* data = rowData(row)) {
            for (const Cell& cell : data->cells) {
                if (cell.kind == CellKind::Text) {
                    found << book_->strings().text(cell.index).simplified();
                }
            }
        }
        return found;
    };
    const int lastR = lastRow();
    const int searched = std::min(lastR, kHeadSearchRows);
    int first = 0;
    for (int r = 1; r <= searched && first == 0; ++r) {
        if (isHeadRow(r) && texts(r).size() >= 2) {
            first = r;
        }
    }
    if (first == 0) {
        return head;
    }
    int last = first;
    for (int r = first; r <= last && r < first + kHeadMaxRows; ++r) {
        for (const CellRect& m : merges_) {
            if (m.row1 == r && m.row2 > last) {
                last = std::min(m.row2, first + kHeadMaxRows - 1);
            }
        }
        if (r == last && r + 1 < first + kHeadMaxRows && isHeadRow(r + 1)) {
            ++last;
        }
    }
    if (last >= lastR) {
        return head;
    }
    // A sheet of blocks, each under heads of its own (the same leading
    // captions over other columns), has no one head for every page.
    const QStringList heads = texts(first);
    for (int r = last + 1; r <= std::min(lastR, kMeasuredRows); ++r) {
        if (!isHeadRow(r)) {
            continue;
        }
        const QStringList again = texts(r);
        if (std::count_if(again.begin(), again.end(),
                          [&heads](const QString& text) { return heads.contains(text); }) >= 2) {
            return head;
        }
    }
    head.row1 = first;
    head.row2 = last;
    return head;
}

// A table printed in slices across pages repeats its row-naming columns on
// each slice; a text in them that runs on over empty cells past them (a
// title over the head or over a block, a name in the last of them) would
// be cut at their edge on every slice but the first. It wraps within them
// instead.
void Worksheet::wrapTitlesInTitleColumns() {
    StyleSheet& styles = book_->styles();
    StylePatch wrap;
    wrap.wrap = true;
    wrap.vertical = VAlign::Top;
    const int lastR = std::min(lastRow(), kMeasuredRows);
    for (int r = 1; r <= lastR; ++r) {
        const RowData* data = rowData(r);
        if (!data) {
            continue;
        }
        // The last filled cell of the title columns, and whether it is the
        // row's only one.
        const Cell* title = nullptr;
        int filled = 0;
        for (const Cell& cell : data->cells) {
            if (cell.kind != CellKind::Empty) {
                ++filled;
                if (cell.column < titles_.column2) {
                    title = &cell;
                }
            }
        }
        if (!title || title->kind != CellKind::Text) {
            continue;
        }
        const int c = title->column + 1;
        if (const Cell* next = findCell(r, titles_.column2 + 1);
            next && next->kind != CellKind::Empty) {
            continue; // cut by its neighbour on every slice: widened already
        }
        const CellFormat format = styles.format(title->style);
        const QString text = book_->strings().text(title->index).trimmed();
        // The last of the columns, naming the rows in a word wider than it
        // ("Травматологические"), grows to hold the word.
        const double longestWord = longestWordWidth(text, format);
        if (c == titles_.column2 && !isColumnHidden(c) && longestWord > columnWidth(c)) {
            setColumnWidth(c, c, std::ceil(longestWord));
        }
        double room = 0;
        for (int k = c; k <= titles_.column2; ++k) {
            room += isColumnHidden(k) ? 0.0 : columnWidth(k);
        }
        const double length = unwrappedWidth(text, format);
        // A row's only text merged along it spans columns the later slices
        // do not repeat; one merged otherwise is laid out already.
        const auto merged = std::find_if(merges_.begin(), merges_.end(), [r, c](const CellRect& m) {
            return m.contains(r, c) && !m.isSingleCell();
        });
        const bool alongRow =
            merged != merges_.end() && merged->row2 == r && merged->row1 == r && filled == 1;
        // Columns narrower than a word would break the title inside its
        // words into a row taller than a page.
        const bool roomForWords = longestWord <= room;
        if (format.wrap || (merged != merges_.end() && !alongRow) || length <= room ||
            !roomForWords) {
            continue;
        }
        if (alongRow) {
            const CellRect area = *merged;
            unmerge(area);
        }
        Cell& cell = touch(r, c);
        cell.style = styles.patched(cell.style, wrap);
        if (titles_.column2 > c) {
            merge({r, c, r, titles_.column2});
        }
        if (const double tall = wrappedHeight(text, format, room); tall > rowHeight(r)) {
            setRowHeight(r, r, std::ceil(tall));
        }
    }
}

// A caption over rows of figures: texts in the first two columns only
// ("5 Травматологические") with a row of figures under it.
bool Worksheet::isBlockTitle(int row) const {
    const RowData* data = rowData(row);
    const RowData* next = rowData(row + 1);
    if (!data || !next) {
        return false;
    }
    bool text = false;
    for (const Cell& cell : data->cells) {
        if (cell.kind == CellKind::Empty) {
            continue;
        }
        if (cell.column >= 2) {
            return false;
        }
        text = text || cell.kind == CellKind::Text;
    }
    return text && std::any_of(next->cells.begin(), next->cells.end(), [](const Cell& cell) {
               return cell.column >= 2 && cell.kind != CellKind::Empty;
           });
}

// The sheet's closing totals: the last row holding values, and a bold row
// just above it ("Итого:" of the last block over the grand total). Its
// first row.
int Worksheet::closingTotals(int lastR) const {
    const StyleSheet& styles = book_->styles();
    const auto bold = [&](int r) {
        const RowData* data = rowData(r);
        const auto first =
            std::find_if(data->cells.begin(), data->cells.end(),
                         [](const Cell& cell) { return cell.kind != CellKind::Empty; });
        return first != data->cells.end() && styles.format(first->style).font.bold;
    };
    int from = lastR;
    for (int r = lastR - 1, totals = 1; r > 1 && totals < kClosingTotalRows; --r) {
        if (!holdsValues(*this, r)) {
            continue;
        }
        if (!bold(r)) {
            break;
        }
        from = r;
        ++totals;
    }
    return from;
}

// A last page holding a sheet's closing totals with fewer than their rows
// before them (one total alone, or a block's last row with the totals
// under it) takes those rows along, and the block title over them if they
// begin a block. Pages of the empty rows a template formats below the table
// print nothing and lose their breaks.
void Worksheet::keepLastRowsTogether(std::vector<int>& breaks, int lastR) const {
    while (lastR > 1 && !holdsValues(*this, lastR)) {
        --lastR;
    }
    while (!breaks.empty() && breaks.back() > lastR) {
        breaks.pop_back();
    }
    if (breaks.empty()) {
        return;
    }
    const int pageStart = breaks.back();
    if (std::binary_search(blockStarts_.begin(), blockStarts_.end(), pageStart)) {
        return; // a block begins there
    }
    const int totals = closingTotals(lastR);
    int before = 0;
    for (int r = pageStart; r < totals && before < kRowsKeptWithTotal; ++r) {
        before += holdsValues(*this, r) ? 1 : 0;
    }
    const int previousStart = breaks.size() > 1 ? breaks[breaks.size() - 2] : 1;
    if (before >= kRowsKeptWithTotal || totals <= previousStart + 1) {
        return;
    }
    int start = totals;
    for (int kept = 0, r = totals - 1; r > previousStart && kept < kRowsKeptWithTotal; --r) {
        if (holdsValues(*this, r)) {
            start = r;
            ++kept;
        }
    }
    while (start - 1 > previousStart && isBlockTitle(start - 1)) {
        --start;
    }
    breaks.back() = std::min(start, pageStart);
}

// Breaks every page where it would end, so that the printer follows the
// same pages, keeps marked blocks whole, and moves a break up before a block
// title that would end a page with fewer than its first rows after it.
void Worksheet::breakBeforeBlocks(int firstBodyRow, double pageHeight) {
    const int lastR = lastRow();
    const auto heightOf = [this](int r) {
        return isRowHidden(r) ? 0.0 : std::max(rowHeight(r), 15.0);
    };
    bool anyTitle = false;
    for (int r = firstBodyRow; r <= lastR && !anyTitle; ++r) {
        anyTitle = isBlockTitle(r);
    }
    if (!anyTitle && blockStarts_.empty()) {
        return;
    }
    double repeated = 0;
    for (int r = titles_.row1; r >= 1 && r <= titles_.row2; ++r) {
        repeated += heightOf(r);
    }
    const double body = pageHeight - repeated;
    std::vector<int> breaks; // rows that start a new page
    // A block stays whole on a page when its rows, but the empty ones
    // closing it, fit at their own heights: the margin kept in the page
    // height covers rows printed a little taller. Whole blocks share a page
    // while they fit; one longer than a page begins a page of its own.
    const auto blockEnd = [&](int start) {
        const auto next = std::upper_bound(blockStarts_.begin(), blockStarts_.end(), start);
        return next == blockStarts_.end() ? lastR : *next - 1;
    };
    const auto ownHeight = [&](int from, int to) {
        while (to > from && !holdsValues(*this, to)) {
            --to;
        }
        double height = 0;
        for (int k = from; k <= to; ++k) {
            height += isRowHidden(k) ? 0.0 : rowHeight(k);
        }
        return height;
    };
    int keptUntil = 0;
    if (!blockStarts_.empty() && ownHeight(1, blockStarts_.front() - 1) <= pageHeight) {
        keptUntil = blockStarts_.front() - 1;
    }
    double used = 0;
    double usedOwn = 0; // the same at the rows' own heights
    for (int r = 1; r <= lastR && body >= 100; ++r) {
        const bool first = breaks.empty() ? r == 1 : r == breaks.back();
        double need = heightOf(r);
        if (r >= firstBodyRow && isBlockTitle(r)) {
            for (int k = 1; k <= kRowsKeptWithTitle && r + k <= lastR; ++k) {
                need += heightOf(r + k);
            }
        }
        const double page = breaks.empty() ? pageHeight : body;
        bool breakHere = r > keptUntil && used + need > page;
        if (std::binary_search(blockStarts_.begin(), blockStarts_.end(), r)) {
            const int end = blockEnd(r);
            const double block = ownHeight(r, end);
            keptUntil = block <= body ? end : 0;
            breakHere = keptUntil == 0 || usedOwn + block > page;
        }
        if (!first && breakHere) {
            breaks.push_back(r);
            used = 0;
            usedOwn = 0;
        }
        used += heightOf(r);
        usedOwn += isRowHidden(r) ? 0.0 : rowHeight(r);
    }
    keepLastRowsTogether(breaks, lastR);
    if (breaks.empty()) {
        return;
    }
    writeBreaks("rowBreaks", breaks, kMaxColumns - 1);
}

// The merged captions among the head rows over columns beside the title
// columns, each with its width on paper.
std::vector<std::pair<CellRect, double>> Worksheet::headMerges() const {
    std::vector<std::pair<CellRect, double>> heads;
    for (const CellRect& m : merges_) {
        if (m.row1 < titles_.row1 || m.row2 > titles_.row2 || m.col1 <= titles_.column2 ||
            m.col2 == m.col1) {
            continue;
        }
        heads.emplace_back(m, paperWidth(*this, m.col1, m.col2));
    }
    return heads;
}

// A caption over more columns than a slice holds would print on one slice
// and leave the others under it without: it is cut at the slices' edges,
// each part captioned alike.
void Worksheet::repeatWideHeads(const std::vector<std::pair<CellRect, double>>& heads,
                                const std::vector<int>& starts, double room) {
    for (const auto& [head, width] : heads) {
        if (width <= room || groupsCut({head}, starts) == 0) {
            continue;
        }
        const Cell* first = findCell(head.row1, head.col1);
        if (!first || first->kind != CellKind::Text) {
            continue;
        }
        const QString caption = book_->strings().text(first->index);
        const std::uint32_t style = first->style;
        unmerge(head);
        const auto captioned = [&](int from, int to) {
            merge({head.row1, from, head.row2, to});
            setTextAt(head.row1, from, caption);
            touch(head.row1, from).style = style;
        };
        int from = head.col1;
        for (const int start : starts) {
            if (start > from && start <= head.col2) {
                captioned(from, start - 1);
                from = start;
            }
        }
        captioned(from, head.col2);
    }
}

// The first columns of the slices after the first, of a table printed in
// slices across pages with `room` characters (at the print scale) beside
// the title columns each slice repeats: each slice takes as many whole
// columns as it holds, as the printer does, but ends before a group of
// `kept` rather than inside it.
std::vector<int> Worksheet::sliceStarts(double room, const std::vector<CellRect>& kept) const {
    const int lastC = lastColumn();
    std::vector<int> starts;
    int start = titles_.column2 + 1;
    while (start <= lastC && room > 0) {
        double used = paperWidth(*this, start);
        int end = start; // a column wider than a page has a slice of its own
        while (end < lastC && used + paperWidth(*this, end + 1) <= room) {
            used += paperWidth(*this, ++end);
        }
        if (end >= lastC) {
            break;
        }
        int next = end + 1;
        auto fewest = groupsCut(kept, next);
        for (int b = end; b > start && fewest > 0; --b) {
            if (const auto cut = groupsCut(kept, b); cut < fewest) {
                fewest = cut;
                next = b;
            }
        }
        starts.push_back(next);
        start = next;
    }
    return starts;
}

// Manual breaks before the rows or columns `starts` (`element` "rowBreaks"
// or "colBreaks"), each across all of the other direction, so that the
// printer cuts where the layout does.
void Worksheet::writeBreaks(const char* element, const std::vector<int>& starts, int across) {
    if (starts.empty()) {
        return;
    }
    auto root = doc_.document_element();
    auto node = xml::ensureChild(root, prefix_, element, std::begin(kWorksheetOrder),
                                 std::end(kWorksheetOrder));
    xml::setAttribute(node, "count", std::to_string(starts.size()));
    xml::setAttribute(node, "manualBreakCount", std::to_string(starts.size()));
    for (const int start : starts) {
        auto brk = node.append_child((prefix_ + "brk").c_str());
        brk.append_attribute("id") = start - 1; // the last row or column before the break
        brk.append_attribute("max") = across;
        brk.append_attribute("man") = 1;
    }
}

void Worksheet::preparePrint(bool forTemplate) {
    const int lastR = lastRow();
    const int lastC = lastColumn();
    if (lastR == 0 || lastC == 0) {
        return;
    }
    StyleSheet& styles = book_->styles();

    if (lastR <= kMeasuredRows) {
        widenCutTexts(lastR, lastC);
        // Merged areas: their texts spread over several columns or rows.
        const auto mergedAt = [this](int r, int c) -> const CellRect* {
            for (const CellRect& m : merges_) {
                if (m.contains(r, c) && !m.isSingleCell()) {
                    return &m;
                }
            }
            return nullptr;
        };
        std::vector<double> wanted(static_cast<size_t>(lastC) + 1, 0.0);
        std::vector<double> tall(static_cast<size_t>(lastR) + 1, 0.0);
        StylePatch twoDecimals;
        twoDecimals.numberFormat = QStringLiteral("#,##0.00");
        // A column with an unrounded fraction in general form is a column of
        // money or averages: all its general numbers get two decimals, so
        // that "57816" does not stand under "28,928.54".
        const auto numberOf = [this](const Cell& cell, int r, double& number) {
            if (cell.kind == CellKind::Number) {
                number = cell.number;
                return true;
            }
            if (cell.kind == CellKind::Formula) {
                const QVariant v = evaluateCell(*this, r, cell.column + 1);
                number = v.toDouble();
                return v.typeId() == QMetaType::Double && std::isfinite(number);
            }
            return false;
        };
        std::vector<bool> fractional(static_cast<size_t>(lastC) + 1, false);
        for (int r = 1; r <= lastR; ++r) {
            for (const Cell& cell : rows_[r - 1].cells) {
                double number = 0;
                if (numberOf(cell, r, number) &&
                    isGeneral(styles.format(cell.style).numberFormat) &&
                    !styles.isDate(cell.style) && std::fabs(number - std::round(number)) > 1e-9) {
                    fractional[cell.column + 1] = true;
                }
            }
        }
        for (int r = 1; r <= lastR; ++r) {
            for (Cell& cell : rows_[r - 1].cells) {
                const int c = cell.column + 1;
                double number = 0;
                bool isNumber = false;
                QString text;
                if (cell.kind == CellKind::Number) {
                    number = cell.number;
                    isNumber = true;
                } else if (cell.kind == CellKind::Formula) {
                    const QVariant v = evaluateCell(*this, r, c);
                    if (v.typeId() == QMetaType::Double) {
                        number = v.toDouble();
                        isNumber = std::isfinite(number);
                    } else {
                        text = v.toString();
                    }
                } else if (cell.kind == CellKind::Text) {
                    text = book_->strings().text(cell.index);
                } else {
                    continue;
                }
                CellFormat format = styles.format(cell.style);
                if (isNumber && fractional[c] && isGeneral(format.numberFormat) &&
                    !styles.isDate(cell.style)) {
                    // An unrounded quotient shows with the decimals money has.
                    cell.style = styles.patched(cell.style, twoDecimals);
                    format = styles.format(cell.style);
                }
                const CellRect* merged = mergedAt(r, c);
                const double scale = fontScale(format);
                if (isNumber || isDigitCode(text)) {
                    if (merged) {
                        continue;
                    }
                    const int length = isNumber ? shownLength(number, format.numberFormat,
                                                              styles.isDate(cell.style))
                                                : int(text.trimmed().size());
                    wanted[c] = std::max(wanted[c], length * scale + kCellMargin);
                    continue;
                }
                if (!format.wrap || text.isEmpty()) {
                    continue;
                }
                if (!merged) {
                    // A wrapped caption breaks between words, never inside one.
                    wanted[c] = std::max(wanted[c], longestWordWidth(text, format));
                }
                if (merged && merged->row1 != merged->row2) {
                    continue;
                }
                double width = 0;
                for (int k = merged ? merged->col1 : c; k <= (merged ? merged->col2 : c); ++k) {
                    width += columnWidth(k);
                }
                tall[r] = std::max(tall[r], wrappedHeight(text, format, width));
            }
        }
        for (int c = 1; c <= lastC; ++c) {
            if (wanted[c] > columnWidth(c) && !isColumnHidden(c)) {
                setColumnWidth(c, c, std::ceil(wanted[c]));
            }
        }
        for (int r = 1; r <= lastR; ++r) {
            if (tall[r] > rowHeight(r)) {
                setRowHeight(r, r, std::ceil(tall[r]));
            }
        }
    }

    // Page: A4, as wide as the table while that stays legible, as many
    // pages down as it takes.
    auto root = doc_.document_element();
    auto setup = root.child((prefix_ + "pageSetup").c_str());
    const double width = paperWidth(*this, 1, lastC);
    if (!(setup && setup.attribute("orientation"))) {
        setLandscape(width > kPortraitWidth);
    }
    setup = root.child((prefix_ + "pageSetup").c_str());
    const bool landscape =
        QLatin1String(setup.attribute("orientation").value()) == QLatin1String("landscape");
    const double pageWidth = landscape ? kLandscapeWidth : kPortraitWidth;
    const double pageHeight = landscape ? kLandscapeHeight : kPortraitHeight;
    const auto fitsPage = [&] {
        auto properties = root.child((prefix_ + "sheetPr").c_str());
        const auto fit = properties.child((prefix_ + "pageSetUpPr").c_str()).attribute("fitToPage");
        return fit && fit.as_bool();
    };
    int wide = setup.attribute("fitToWidth") ? setup.attribute("fitToWidth").as_int(1) : 1;
    if (!setup.attribute("fitToWidth") && !setup.attribute("scale")) {
        setFitToPage(1, 0);
    }
    double scale = 1.0;
    if (fitsPage() && wide > 0) {
        scale = std::min(1.0, wide * pageWidth / std::max(width, 1.0));
        if (scale * 100 < kMinScale) {
            setPrintScale(kMinScale);
            scale = kMinScale / 100.0;
        }
    } else if (!fitsPage()) {
        scale = std::max(10, setup.attribute("scale").as_int(100)) / 100.0;
    }

    // Titles: the head rows, and on a table wider than its page the
    // columns that name the rows. A template has no rows to name yet: its
    // head would pass for them, and the book made from it finds its own.
    if (!titleRowsSet_ && !forTemplate) {
        if (frozenRows_ > 0) {
            titles_.row1 = 1;
            titles_.row2 = frozenRows_;
        } else {
            const PrintTitles head = tableHead();
            titles_.row1 = head.row1;
            titles_.row2 = head.row2;
        }
    }
    const int firstBody = titles_.row2 + 1;
    if (!titleColumnsSet_ && !forTemplate) {
        titles_.column1 = titles_.column2 = 0;
        if (width * scale > pageWidth * 1.01) {
            const int columns =
                frozenColumns_ > 0 ? frozenColumns_ : rowTitleColumns(firstBody, pageWidth / scale);
            titles_.column1 = columns > 0 ? 1 : 0;
            titles_.column2 = columns;
        }
    }
    if (titles_.column2 > 0 && lastR <= kMeasuredRows && width * scale > pageWidth * 1.01) {
        wrapTitlesInTitleColumns();
    }
    // A sheet fitted to a height as well keeps the fit; the printer decides
    // its slices.
    const auto tall = setup.attribute("fitToHeight");
    const bool pagedDown = !fitsPage() || !tall || tall.as_int() == 0;
    if (!forTemplate && pagedDown && wide > 0 && titles_.row2 > 0 && lastR <= kMeasuredRows &&
        width * scale > pageWidth * 1.01 && !root.child((prefix_ + "colBreaks").c_str())) {
        // A table with groups of columns under merged heads gets breaks of
        // its own, placed with a margin for the printer's measure, that keep
        // the groups whole, and its heads wider than a slice captioned on
        // each; the printer's own slices serve any other.
        const double repeated = paperWidth(*this, titles_.column1, titles_.column2);
        const std::vector<std::pair<CellRect, double>> heads = headMerges();
        const auto room = [&](int percent, double fill) {
            return pageWidth * 100.0 / percent * fill - repeated;
        };
        const auto slices = [&](int percent) {
            std::vector<CellRect> groups;
            for (const auto& [head, width] : heads) {
                if (width <= room(percent, kSliceFill)) {
                    groups.push_back(head);
                }
            }
            return heads.empty() ? sliceStarts(room(percent, 1.0), {})
                                 : sliceStarts(room(percent, kSliceFill), groups);
        };
        int percent = int(std::floor(scale * 100 + 1e-6));
        if (fitsPage()) {
            // Breaks of its own apply at a fixed scale only: the largest one
            // that keeps the pages across the sheet was fitted to.
            while (percent > kMinScale && int(slices(percent).size()) + 1 > wide) {
                --percent;
            }
            setPrintScale(percent);
            scale = percent / 100.0;
        }
        if (!heads.empty()) {
            const std::vector<int> starts = slices(percent);
            writeBreaks("colBreaks", starts, kMaxRows - 1);
            repeatWideHeads(heads, starts, room(percent, kSliceFill));
        }
    }
    if (pagedDown && lastR <= kMeasuredRows && !root.child((prefix_ + "rowBreaks").c_str())) {
        breakBeforeBlocks(firstBody, pageHeight / scale);
    }
}

} // namespace platform::sheet
