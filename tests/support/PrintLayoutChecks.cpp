#include "support/PrintLayoutChecks.h"

#include "support/PackageXml.h"

#include "platform/sheet/CellRef.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace testsupport {

namespace {

using platform::sheet::CellKind;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

// The file's measures: a column's stored width counts digits of the default
// font, 7 pixels each at 96 pixels an inch.
constexpr double kDigitPixels = 7.0;
constexpr double kPixelsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;
// A4 in inches; other paper sizes are not printed by the fund.
constexpr double kA4Width = 8.27;
constexpr double kA4Height = 11.69;
// LibreOffice, through which the fund's prints are checked, lays a column
// of the books' default font (Arial 10) out at 8.45 pixels a character,
// where Excel takes 7: a table's width on paper, the scale of a fit to the
// page width and the slices across go by its measure.
constexpr double kCalcWidening = 8.45 / 7.0;
// Of a slice's room, what columns surely fit in either program.
constexpr double kSureFit = 0.95;
// A table "wider than its page" overruns it by more than rounding.
constexpr double kWidthTolerance = 1.01;

struct SheetEntry {
    QString name;
    QString part;
    bool hidden = false;
    QString printTitles;
    QString printArea;
};

// The sheets in their order, with their parts and print names.
std::vector<SheetEntry> sheetEntries(const QMap<QString, QByteArray>& parts) {
    pugi::xml_document book;
    pugi::xml_document rels;
    std::vector<SheetEntry> entries;
    if (!parse(book, parts.value(QStringLiteral("xl/workbook.xml"))) ||
        !parse(rels, parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")))) {
        return entries;
    }
    QMap<QString, QString> targets;
    for (const pugi::xml_node& rel : children(rels.document_element(), "Relationship")) {
        QString target = QString::fromUtf8(rel.attribute("Target").value());
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(QString::fromUtf8(rel.attribute("Id").value()), target);
    }
    const pugi::xml_node root = book.document_element();
    for (const pugi::xml_node& sheet : children(child(root, "sheets"), "sheet")) {
        SheetEntry entry;
        entry.name = QString::fromUtf8(sheet.attribute("name").value());
        entry.part = targets.value(QString::fromUtf8(sheet.attribute("r:id").value()));
        const QLatin1String state(sheet.attribute("state").value());
        entry.hidden = state == QLatin1String("hidden") || state == QLatin1String("veryHidden");
        entries.push_back(entry);
    }
    for (const pugi::xml_node& name : children(child(root, "definedNames"), "definedName")) {
        const pugi::xml_attribute local = name.attribute("localSheetId");
        if (!local || local.as_int() < 0 || local.as_int() >= int(entries.size())) {
            continue;
        }
        const QLatin1String what(name.attribute("name").value());
        SheetEntry& entry = entries[size_t(local.as_int())];
        if (what == QLatin1String("_xlnm.Print_Titles")) {
            entry.printTitles = QString::fromUtf8(name.text().get());
        } else if (what == QLatin1String("_xlnm.Print_Area")) {
            entry.printArea = QString::fromUtf8(name.text().get());
        }
    }
    return entries;
}

// The rows and columns a sheet prints: its print area, else what holds values.
struct Extent {
    int row1 = 1, column1 = 1, row2 = 0, column2 = 0;
};

Extent printedExtent(const Worksheet& sheet, const QString& printArea) {
    Extent extent;
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        const platform::sheet::RowData* data = sheet.rowData(r);
        if (!data) {
            continue;
        }
        for (const platform::sheet::Cell& cell : data->cells) {
            if (cell.kind != CellKind::Empty) {
                extent.row2 = r;
                extent.column2 = std::max(extent.column2, cell.column + 1);
            }
        }
    }
    static const QRegularExpression area(
        QStringLiteral("\\$?([A-Z]+)\\$?(\\d+):\\$?([A-Z]+)\\$?(\\d+)"));
    const QRegularExpressionMatch m = area.match(printArea);
    if (m.hasMatch()) {
        extent.column1 = platform::sheet::columnNumber(m.captured(1));
        extent.row1 = m.captured(2).toInt();
        extent.column2 = platform::sheet::columnNumber(m.captured(3));
        extent.row2 = m.captured(4).toInt();
    }
    return extent;
}

// Whether the sheet is fitted to a number of pages rather than printed at
// a scale of its own.
bool fittedToPages(const pugi::xml_node& root) {
    return child(child(root, "sheetPr"), "pageSetUpPr").attribute("fitToPage").as_bool();
}

// The width of a sheet's A4 page between its margins, in pixels.
double printableWidth(const pugi::xml_node& root) {
    const pugi::xml_node setup = child(root, "pageSetup");
    const pugi::xml_node margins = child(root, "pageMargins");
    const bool landscape =
        QLatin1String(setup.attribute("orientation").value()) == QLatin1String("landscape");
    return ((landscape ? kA4Height : kA4Width) - margins.attribute("left").as_double(0.7) -
            margins.attribute("right").as_double(0.7)) *
           kPixelsPerInch;
}

// The scale a sheet prints at by its width: its own, or that of its fit to
// pages across for a table `tableWidth` pixels wide (as printed).
double widthScale(const pugi::xml_node& root, double tableWidth) {
    const pugi::xml_node setup = child(root, "pageSetup");
    if (!fittedToPages(root)) {
        return setup.attribute("scale").as_int(100) / 100.0;
    }
    const int wide = setup.attribute("fitToWidth").as_int(1);
    return wide > 0 ? std::min(1.0, wide * printableWidth(root) / std::max(tableWidth, 1.0)) : 1.0;
}

// Widths of the columns in pixels, as the file stores them.
class ColumnPixels {
public:
    explicit ColumnPixels(const pugi::xml_node& root) {
        const pugi::xml_node format = child(root, "sheetFormatPr");
        if (const auto width = format.attribute("defaultColWidth")) {
            default_ = pixels(width.as_double());
        } else if (const auto base = format.attribute("baseColWidth")) {
            default_ = std::ceil((base.as_double() * kDigitPixels + 5) / 8) * 8;
        }
        for (const pugi::xml_node& col : children(child(root, "cols"), "col")) {
            columns_.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(),
                                col.attribute("width").as_double(-1),
                                col.attribute("hidden").as_bool()});
        }
    }

    // As LibreOffice prints the columns `first` to `last`.
    double printed(int first, int last) const {
        double pixels = 0;
        for (int c = first; c <= last; ++c) {
            pixels += width(c) * kCalcWidening;
        }
        return pixels;
    }

    double width(int column) const {
        for (const Col& col : columns_) {
            if (column >= col.min && column <= col.max) {
                return col.hidden ? 0.0 : col.width >= 0 ? pixels(col.width) : default_;
            }
        }
        return default_;
    }

private:
    static double pixels(double stored) {
        return std::trunc((256 * stored + std::trunc(128 / kDigitPixels)) / 256 * kDigitPixels);
    }
    struct Col {
        int min, max;
        double width;
        bool hidden;
    };
    std::vector<Col> columns_;
    double default_ = 64; // 8 digits and the cell's padding
};

QString shown(QString text) {
    text = text.simplified();
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// A bold caption in the first two columns over a row of figures:
// "5 Травматологические" over the rows of its department.
std::optional<QString> blockTitle(Workbook& book, const Worksheet& sheet, int row, int lastRow) {
    const platform::sheet::RowData* data = sheet.rowData(row);
    if (!data || data->hidden) {
        return std::nullopt;
    }
    QStringList texts;
    bool bold = false;
    for (const platform::sheet::Cell& cell : data->cells) {
        if (cell.kind == CellKind::Empty) {
            continue;
        }
        if (cell.column >= 2) {
            return std::nullopt;
        }
        if (cell.kind == CellKind::Text) {
            texts << book.strings().text(cell.index);
            bold = bold || book.styles().format(cell.style).font.bold;
        }
    }
    if (texts.isEmpty() || !bold) {
        return std::nullopt;
    }
    for (int r = row + 1; r <= lastRow; ++r) {
        const platform::sheet::RowData* next = sheet.rowData(r);
        if (!next || next->hidden ||
            std::none_of(next->cells.begin(), next->cells.end(),
                         [](const auto& cell) { return cell.kind != CellKind::Empty; })) {
            continue;
        }
        const bool figures = std::any_of(next->cells.begin(), next->cells.end(), [](auto& cell) {
            return cell.column >= 2 &&
                   (cell.kind == CellKind::Number || cell.kind == CellKind::Formula);
        });
        return figures ? std::optional<QString>(texts.join(u' ').simplified()) : std::nullopt;
    }
    return std::nullopt;
}

// A table head: a row near the top with captions in three columns or more,
// over a row of figures further down; its row, 0 when the sheet has none.
// Such a sheet needs its heads on every page it fills. A title of a label
// and its value ("ЛПУ:" and the name) has fewer captions.
int tableHeadRow(const Worksheet& sheet, const Extent& extent) {
    constexpr int kSearchedRows = 30;
    const auto count = [&sheet](int row, auto kind) {
        const platform::sheet::RowData* data = sheet.rowData(row);
        return data ? std::count_if(data->cells.begin(), data->cells.end(), kind) : 0;
    };
    for (int r = extent.row1; r <= std::min(extent.row2, extent.row1 + kSearchedRows); ++r) {
        if (count(r, [](const auto& cell) { return cell.kind == CellKind::Text; }) < 3) {
            continue;
        }
        for (int below = r + 1; below <= extent.row2; ++below) {
            if (count(below, [](const auto& cell) {
                    return cell.kind == CellKind::Number || cell.kind == CellKind::Formula;
                }) >= 2) {
                return r;
            }
        }
        return 0;
    }
    return 0;
}

QFont cellFont(const platform::sheet::CellFormat& format) {
    QFont font(format.font.name.isEmpty() ? QStringLiteral("Calibri") : format.font.name);
    font.setPointSizeF(format.font.size > 0 ? format.font.size : 11.0);
    font.setBold(format.font.bold);
    return font;
}

// Texts are measured at 96 pixels an inch, as the column widths count.
const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(kPixelsPerInch / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(kPixelsPerInch / 0.0254)));
        return image;
    }();
    return device;
}

// The points a wrapped line of the cell's font takes in a row, as Excel
// gives it. The books' fonts (Arial, Times New Roman) space their lines at
// 1.15 of their size, and Excel rounds that to a pixel and adds two (17
// pixels for Arial 10, its rows' 12.75 points): measured here, where they
// print in their stand-ins (Nimbus), their lines came out taller than the
// fonts' own. Other fonts go by the stand-in's spacing.
double lineHeight(const platform::sheet::CellFormat& format, const QFontMetricsF& metrics) {
    static const QRegularExpression booksFonts(QStringLiteral("^(Arial|Times New Roman)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    double pixels = metrics.lineSpacing();
    if (booksFonts.match(format.font.name).hasMatch()) {
        const double size = format.font.size > 0 ? format.font.size : 11.0;
        pixels = std::round(size * kPixelsPerInch / kPointsPerInch * 1.15) + 2;
    }
    return pixels * kPointsPerInch / kPixelsPerInch;
}

// A cell's padding, in pixels, that its text does not take.
constexpr double kPadding = 4.0;

// The first word of a wrapped text wider than `width` pixels: the program
// breaks it inside, its last letters on a line of their own. A hyphen is a
// break of its own ("Корвет-" over "Медицина").
std::optional<QString> wordWiderThan(const QFontMetricsF& metrics, const QString& text,
                                     double width) {
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)"));
    for (const QString& word : text.split(breaks, Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width) {
            return word;
        }
    }
    return std::nullopt;
}

// The first cell of each column whose wrapped text (merged areas aside) has
// a word wider than the column, "G7: АЛЕКСАНДРОВИЧ". Columns are measured as
// Excel lays them out, narrower than LibreOffice does: a word whole there is
// whole in either.
QStringList wordsWiderThanColumns(Workbook& book, Worksheet& sheet, const Extent& extent,
                                  const ColumnPixels& columns) {
    QStringList found;
    std::vector<bool> seen(size_t(extent.column2) + 1, false);
    for (int r = extent.row1; r <= extent.row2; ++r) {
        const platform::sheet::RowData* data = sheet.rowData(r);
        if (!data || data->hidden) {
            continue;
        }
        for (const platform::sheet::Cell& cell : data->cells) {
            const int c = cell.column + 1;
            if (cell.kind != CellKind::Text || c < extent.column1 || c > extent.column2 ||
                seen[size_t(c)] || columns.width(c) <= 0 || sheet.range(r, c, r, c).isMerged()) {
                continue;
            }
            const platform::sheet::CellFormat format = book.styles().format(cell.style);
            if (!format.wrap) {
                continue;
            }
            const QFontMetricsF metrics(cellFont(format), &measuringDevice());
            if (const auto word = wordWiderThan(metrics, book.strings().text(cell.index),
                                                columns.width(c) - kPadding)) {
                seen[size_t(c)] = true;
                found << QStringLiteral("%1%2: %3")
                             .arg(platform::sheet::columnName(c))
                             .arg(r)
                             .arg(*word);
            }
        }
    }
    return found;
}

// The lines a text wraps into within `width` pixels, broken between words.
int wrappedLines(const QFontMetricsF& metrics, const QString& text, double width) {
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
        }
    }
    return lines;
}

// A page of a block that begins with its title and heads: captions in three
// columns or more among its first rows.
bool beginsWithHeads(const Worksheet& sheet, int first, int last) {
    constexpr int kRowsBeforeHeads = 3;
    for (int r = first; r <= std::min(last, first + kRowsBeforeHeads); ++r) {
        const platform::sheet::RowData* data = sheet.rowData(r);
        if (data && std::count_if(data->cells.begin(), data->cells.end(), [](const auto& cell) {
                        return cell.kind == CellKind::Text;
                    }) >= 3) {
            return true;
        }
    }
    return false;
}

// The titles over and among a table's head rows (a lone text in its first
// column) wider on paper than the columns repeated on every slice of the table:
// each slice after the first shows them cut at those columns' edge.
QStringList cutTitles(Workbook& book, const Worksheet& sheet, int lastHeadRow,
                      double repeatedPixels) {
    QStringList cut;
    for (int r = 1; r <= lastHeadRow; ++r) {
        const platform::sheet::RowData* data = sheet.rowData(r);
        if (!data || data->hidden) {
            continue;
        }
        const auto filled =
            std::count_if(data->cells.begin(), data->cells.end(),
                          [](const auto& cell) { return cell.kind != CellKind::Empty; });
        const auto first =
            std::find_if(data->cells.begin(), data->cells.end(),
                         [](const auto& cell) { return cell.kind != CellKind::Empty; });
        if (filled != 1 || first->kind != CellKind::Text || first->column != 0) {
            continue;
        }
        const platform::sheet::CellFormat format = book.styles().format(first->style);
        if (format.wrap) {
            continue;
        }
        const QString text = book.strings().text(first->index).simplified();
        const double pixels =
            QFontMetricsF(cellFont(format), &measuringDevice()).horizontalAdvance(text);
        if (pixels > repeatedPixels * kWidthTolerance) {
            cut << text;
        }
    }
    return cut;
}

// A merged caption among a table's head rows.
struct HeadGroup {
    int column1, column2;
    QString text;
};

std::vector<HeadGroup> headGroups(Workbook& book, const Worksheet& sheet,
                                  const pugi::xml_node& root, int firstRow, int lastRow) {
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+):([A-Z]+)(\\d+)$"));
    std::vector<HeadGroup> groups;
    for (const pugi::xml_node& merged : children(child(root, "mergeCells"), "mergeCell")) {
        const QRegularExpressionMatch m =
            ref.match(QString::fromUtf8(merged.attribute("ref").value()));
        if (!m.hasMatch() || m.captured(2).toInt() < firstRow || m.captured(4).toInt() > lastRow) {
            continue;
        }
        HeadGroup group{platform::sheet::columnNumber(m.captured(1)),
                        platform::sheet::columnNumber(m.captured(3)), QString()};
        const platform::sheet::Cell* cell = sheet.findCell(m.captured(2).toInt(), group.column1);
        if (group.column2 > group.column1 && cell && cell->kind == CellKind::Text) {
            group.text = book.strings().text(cell->index).simplified();
            groups.push_back(group);
        }
    }
    return groups;
}

// The first columns of the slices after the first of a table printed in
// slices across pages `room` pixels wide beside the repeated columns (at
// the print scale): each slice takes as many whole columns as it holds, as
// the printer cuts a table with no breaks of its own.
std::vector<int> printerSlices(const ColumnPixels& columns, int firstColumn, int lastColumn,
                               double room) {
    std::vector<int> starts;
    double used = 0;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const double width = columns.printed(c, c);
        if (used > 0 && used + width > room) {
            starts.push_back(c);
            used = 0;
        }
        used += width;
    }
    return starts;
}

bool holdsValues(const Worksheet& sheet, int row) {
    const platform::sheet::RowData* data = sheet.rowData(row);
    return data && !data->hidden &&
           std::any_of(data->cells.begin(), data->cells.end(),
                       [](const auto& cell) { return cell.kind != CellKind::Empty; });
}

// A row whose first value is bold: a total's.
bool boldRow(Workbook& book, const Worksheet& sheet, int row) {
    const platform::sheet::RowData* data = sheet.rowData(row);
    const auto first = std::find_if(data->cells.begin(), data->cells.end(),
                                    [](const auto& cell) { return cell.kind != CellKind::Empty; });
    return first != data->cells.end() && book.styles().format(first->style).font.bold;
}

// The faults of one sheet; its block titles go to `titles` for the PDF.
void checkSheet(Workbook& book, const SheetEntry& entry, const QByteArray& part,
                QStringList& faults, QStringList& titles) {
    Worksheet* sheet = book.findSheet(entry.name);
    pugi::xml_document doc;
    if (!sheet || !parse(doc, part)) {
        faults << QStringLiteral("sheet \"%1\": its part cannot be read").arg(entry.name);
        return;
    }
    const Extent extent = printedExtent(*sheet, entry.printArea);
    if (extent.row2 < extent.row1 || extent.column2 < extent.column1) {
        return; // prints nothing
    }
    const QString named = QStringLiteral("sheet \"%1\": ").arg(entry.name);
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node setup = child(root, "pageSetup");
    const pugi::xml_node margins = child(root, "pageMargins");
    const bool landscape =
        QLatin1String(setup.attribute("orientation").value()) == QLatin1String("landscape");
    const double paperHeight = landscape ? kA4Width : kA4Height;
    const double pageWidth = printableWidth(root);
    const double pageHeight = (paperHeight - margins.attribute("top").as_double(0.75) -
                               margins.attribute("bottom").as_double(0.75)) *
                              kPointsPerInch;

    const ColumnPixels columns(root);
    const double tableWidth = columns.printed(extent.column1, extent.column2);
    double tableHeight = 0;
    for (int r = extent.row1; r <= extent.row2; ++r) {
        tableHeight += sheet->isRowHidden(r) ? 0.0 : sheet->rowHeight(r);
    }

    // The scale the printer will use.
    const bool fitted = fittedToPages(root);
    double scale = widthScale(root, tableWidth);
    QString how;
    if (fitted) {
        const int wide = setup.attribute("fitToWidth").as_int(1);
        const int tall = setup.attribute("fitToHeight").as_int(1);
        if (tall > 0) {
            scale = std::min(scale, tall * pageHeight / std::max(tableHeight, 1.0));
        }
        how = QStringLiteral("fitted to %1 page(s) wide and %2 tall").arg(wide).arg(tall);
    } else {
        how = QStringLiteral("its own scale");
    }

    static const QRegularExpression titleColumns(QStringLiteral("\\$[A-Z]+:\\$[A-Z]+"));
    static const QRegularExpression titleRows(QStringLiteral("\\$(\\d+):\\$(\\d+)"));
    const QRegularExpressionMatch headRows = titleRows.match(entry.printTitles);
    // Under its head rows a table of no rows has none to name.
    const bool bodyRows = !headRows.hasMatch() || extent.row2 > headRows.captured(2).toInt();
    static const QRegularExpression repeated(QStringLiteral("\\$([A-Z]+):\\$([A-Z]+)"));
    const QRegularExpressionMatch repeatedColumns = repeated.match(entry.printTitles);
    double repeatedPixels = 0;
    int lastTitleColumn = 0;
    if (repeatedColumns.hasMatch()) {
        lastTitleColumn = platform::sheet::columnNumber(repeatedColumns.captured(2));
        repeatedPixels = columns.printed(platform::sheet::columnNumber(repeatedColumns.captured(1)),
                                         lastTitleColumn);
    }
    // Fitted to several pages across, a table repeating columns on each is
    // printed as small as its slices need to number no more than the pages.
    const auto slicesAt = [&](double at) {
        return printerSlices(columns, std::max(extent.column1, lastTitleColumn + 1), extent.column2,
                             pageWidth / at - repeatedPixels);
    };
    const int fittedWide = fitted ? setup.attribute("fitToWidth").as_int(1) : 0;
    if (fittedWide > 1 && repeatedPixels > 0) {
        while (scale > 0.1 && int(slicesAt(scale).size()) + 1 > fittedWide) {
            scale -= 0.005;
        }
    }
    if (scale * 100 < kLeastPrintScale - 0.5) {
        faults << named + QStringLiteral("prints at %1 % (%2), below %3 %")
                              .arg(std::lround(scale * 100))
                              .arg(how)
                              .arg(kLeastPrintScale);
    }
    if (tableWidth * scale > pageWidth * kWidthTolerance && repeatedColumns.hasMatch() &&
        headRows.hasMatch()) {
        for (const QString& title :
             cutTitles(book, *sheet, headRows.captured(2).toInt(), repeatedPixels)) {
            faults << named + QStringLiteral("the title \"%1\" is cut on the pages after the "
                                             "first across")
                                  .arg(shown(title));
        }
    }
    if (tableWidth * scale > pageWidth * kWidthTolerance && headRows.hasMatch()) {
        // The slices as the sheet's own breaks cut them (a fit to pages
        // ignores those), else as the printer does.
        const double room = pageWidth / scale - repeatedPixels;
        std::vector<int> starts;
        for (const pugi::xml_node& brk : children(child(root, "colBreaks"), "brk")) {
            starts.push_back(brk.attribute("id").as_int() + 1);
        }
        if (fitted || starts.empty()) {
            starts = slicesAt(scale);
        }
        for (size_t i = 0; i <= starts.size(); ++i) {
            const int first =
                i == 0 ? std::max(extent.column1, lastTitleColumn + 1) : starts[i - 1];
            const int last = i < starts.size() ? starts[i] - 1 : extent.column2;
            if (columns.printed(first, last) > room * kWidthTolerance && last > first) {
                faults << named + QStringLiteral("the slice of columns %1 to %2 is wider than its "
                                                 "page")
                                      .arg(platform::sheet::columnName(first),
                                           platform::sheet::columnName(last));
            }
        }
        // A caption over columns that fit one slice stays whole on one; at
        // the edge of fitting the programs' measures may disagree.
        for (const HeadGroup& group : headGroups(book, *sheet, root, headRows.captured(1).toInt(),
                                                 headRows.captured(2).toInt())) {
            const double width = columns.printed(group.column1, group.column2);
            const auto cut = std::find_if(starts.begin(), starts.end(), [&group](int start) {
                return group.column1 < start && start <= group.column2;
            });
            // One wider than a slice is captioned on each slice it spans.
            const bool fits = width <= room * kSureFit;
            if (group.column1 > lastTitleColumn && (fits || width > room) && cut != starts.end()) {
                faults << named + QStringLiteral("the head \"%1\" is split between pages across "
                                                 "at column %2")
                                      .arg(shown(group.text), platform::sheet::columnName(*cut));
            }
        }
    }
    if (bodyRows && tableWidth * scale > pageWidth * kWidthTolerance &&
        !entry.printTitles.contains(titleColumns)) {
        faults << named + QStringLiteral("is %1 pages wide and repeats no columns naming its rows")
                              .arg(std::ceil(tableWidth * scale / pageWidth));
    }

    // Pages as the breaks cut them; without breaks, one page or the
    // printer's own.
    std::vector<int> pageStarts{extent.row1};
    for (const pugi::xml_node& brk : children(child(root, "rowBreaks"), "brk")) {
        pageStarts.push_back(brk.attribute("id").as_int() + 1);
    }
    const int headRow = tableHeadRow(*sheet, extent);
    if (headRows.hasMatch() && headRow > 0 &&
        (headRow < headRows.captured(1).toInt() || headRow > headRows.captured(2).toInt())) {
        // Rows above the head (the sheet's title) or below it repeat in
        // its place: any page after the first shows no column heads.
        faults << named + QStringLiteral("repeats rows %1 to %2 on every page but not the column "
                                         "heads of row %3")
                              .arg(headRows.captured(1), headRows.captured(2))
                              .arg(headRow);
    }
    if (!headRows.hasMatch() && headRow > 0) {
        // A sheet of blocks each with heads of its own repeats none: each
        // block begins a page with its heads, and fits on it.
        for (size_t i = 0; i < pageStarts.size(); ++i) {
            const int last = i + 1 < pageStarts.size() ? pageStarts[i + 1] - 1 : extent.row2;
            double height = 0;
            for (int r = pageStarts[i]; r <= last; ++r) {
                height += sheet->isRowHidden(r) ? 0.0 : sheet->rowHeight(r);
            }
            if (height * scale > pageHeight) {
                faults << named + QStringLiteral("is longer than a page and repeats no head rows");
                break;
            }
            if (i > 0 && !beginsWithHeads(*sheet, pageStarts[i], last)) {
                faults << named + QStringLiteral("the page from row %1 shows no column heads")
                                      .arg(pageStarts[i]);
                break;
            }
        }
    }
    // Breaks below the printed rows begin no page.
    const auto lastPage = std::find_if(pageStarts.rbegin(), pageStarts.rend(),
                                       [&](int r) { return r <= extent.row2; });
    if (lastPage != pageStarts.rend() && *lastPage > extent.row1) {
        // The closing totals: the last row, and a bold row over it (a
        // block's total over the grand total).
        int lastRow = extent.row2;
        while (lastRow > *lastPage && !holdsValues(*sheet, lastRow)) {
            --lastRow;
        }
        int totals = lastRow;
        for (int r = lastRow - 1; r >= *lastPage; --r) {
            if (holdsValues(*sheet, r)) {
                if (boldRow(book, *sheet, r)) {
                    totals = r;
                }
                break;
            }
        }
        int onLastPage = 0;
        for (int r = *lastPage; r < totals; ++r) {
            onLastPage += holdsValues(*sheet, r) ? 1 : 0;
        }
        if (onLastPage == 0) {
            faults << named + QStringLiteral("the last page, from row %1, holds only the closing "
                                             "row(s) %2 to %3")
                                  .arg(*lastPage)
                                  .arg(totals)
                                  .arg(lastRow);
        }
    }

    for (int r = extent.row1; r <= extent.row2; ++r) {
        if (const auto title = blockTitle(book, *sheet, r, extent.row2)) {
            titles << *title;
        }
    }
    int pageStart = 1;
    for (const pugi::xml_node& brk : children(child(root, "rowBreaks"), "brk")) {
        const int last = brk.attribute("id").as_int(); // the last row of its page
        int r = last;
        while (r >= pageStart && !holdsValues(*sheet, r)) {
            --r;
        }
        if (r >= pageStart) {
            if (const auto title = blockTitle(book, *sheet, r, extent.row2)) {
                faults << named + QStringLiteral("the page ending at row %1 ends on the block "
                                                 "title \"%2\"")
                                      .arg(last)
                                      .arg(shown(*title));
            }
        }
        pageStart = last + 1;
    }

    for (const QString& word : wordsWiderThanColumns(book, *sheet, extent, columns)) {
        faults << named + QStringLiteral("%1 is a word wider than its column, broken inside "
                                         "where it wraps")
                              .arg(word);
    }
}

// The printed pages' texts, as laid out on paper.
std::optional<QStringList> pdfPages(const QString& pdfPath) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!text.waitForFinished(120000) || text.exitStatus() != QProcess::NormalExit ||
        text.exitCode() != 0) {
        return std::nullopt;
    }
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast(); // after the last page's form feed
    }
    return pages;
}

void checkPdf(const QString& pdfPath, const QStringList& titles, QStringList& faults) {
    const QString named = QStringLiteral("%1: ").arg(QFileInfo(pdfPath).fileName());
    const std::optional<QStringList> pages = pdfPages(pdfPath);
    if (!pages) {
        faults << named + QStringLiteral("cannot be read by pdftotext");
        return;
    }
    for (int i = 0; i < pages->size(); ++i) {
        const QString& page = pages->at(i);
        if (page.contains(QStringLiteral("###"))) {
            faults << named + QStringLiteral("page %1 shows \"###\" for a number wider than its "
                                             "column")
                                  .arg(i + 1);
        }
        const QStringList lines = page.split(u'\n', Qt::SkipEmptyParts);
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QString last = line->simplified();
            if (last.isEmpty()) {
                continue;
            }
            if (titles.contains(last)) {
                faults << named + QStringLiteral("page %1 ends on the block title \"%2\"")
                                      .arg(i + 1)
                                      .arg(shown(last));
            }
            break;
        }
    }
}

} // namespace

QStringList cutCellTexts(const QString& xlsxPath) {
    // Columns are measured as Excel lays them out, narrower than
    // LibreOffice does: a text whole there is whole in either.
    QStringList cut;
    auto book = Workbook::open(xlsxPath);
    const QMap<QString, QByteArray> parts = platform::sheet::package::readAll(xlsxPath);
    for (const SheetEntry& entry : sheetEntries(parts)) {
        Worksheet* sheet = book->findSheet(entry.name);
        pugi::xml_document doc;
        if (entry.hidden || !sheet || !parse(doc, parts.value(entry.part))) {
            continue;
        }
        const ColumnPixels columns(doc.document_element());
        const Extent extent = printedExtent(*sheet, entry.printArea);
        // What the page holds of the sheet's columns, with the rounding a
        // table's width is allowed. A sheet fitted to pages across is fitted
        // with the texts its last column runs on into: LibreOffice prints
        // them whole, however small.
        const pugi::xml_node root = doc.document_element();
        const bool fittedAcross =
            fittedToPages(root) && child(root, "pageSetup").attribute("fitToWidth").as_int(1) > 0;
        const double pageWidth =
            fittedAcross ? std::numeric_limits<double>::infinity()
                         : printableWidth(root) * kWidthTolerance /
                               widthScale(root, columns.printed(extent.column1, extent.column2));
        const auto merged = [sheet](int r, int c) { return sheet->range(r, c, r, c).isMerged(); };
        // Columns repeated on every slice across have other columns beside
        // them on the slices after the first: a text in them runs on no
        // further than they reach.
        static const QRegularExpression repeated(QStringLiteral("\\$([A-Z]+):\\$([A-Z]+)"));
        const QRegularExpressionMatch titles = repeated.match(entry.printTitles);
        const int lastTitleColumn =
            titles.hasMatch() ? platform::sheet::columnNumber(titles.captured(2)) : 0;
        for (int r = extent.row1; r <= extent.row2; ++r) {
            const platform::sheet::RowData* data = sheet->rowData(r);
            if (!data || data->hidden) {
                continue;
            }
            for (const platform::sheet::Cell& cell : data->cells) {
                const int c = cell.column + 1;
                if (cell.kind != CellKind::Text || merged(r, c)) {
                    continue;
                }
                const platform::sheet::CellFormat format = book->styles().format(cell.style);
                const QString text = book->strings().text(cell.index).trimmed();
                const QFontMetricsF metrics(cellFont(format), &measuringDevice());
                bool fits = true;
                if (format.wrap) {
                    const double room = columns.width(c) - kPadding;
                    const int lines = wrappedLines(metrics, text, room);
                    fits = lines * lineHeight(format, metrics) <= sheet->rowHeight(r) + 0.5 &&
                           !wordWiderThan(metrics, text, room);
                } else {
                    const double width = metrics.horizontalAdvance(text);
                    double room = columns.width(c) - kPadding;
                    // A sheet without a print area of its own prints what its
                    // last column's texts run on over too, as far as its page
                    // reaches.
                    const bool pastLast = c > lastTitleColumn && entry.printArea.isEmpty();
                    const int reach = c <= lastTitleColumn ? lastTitleColumn
                                      : pastLast           ? platform::sheet::kMaxColumns
                                                           : extent.column2;
                    double left = columns.printed(extent.column1, c - 1) / kCalcWidening;
                    for (int next = c + 1; next <= reach && width > room; ++next) {
                        const platform::sheet::Cell* neighbour = sheet->findCell(r, next);
                        if (neighbour && neighbour->kind != CellKind::Empty) {
                            break;
                        }
                        if (next > extent.column2 &&
                            left + kPadding + room + columns.width(next) > pageWidth) {
                            room = pageWidth - left - kPadding;
                            break;
                        }
                        room += columns.width(next);
                    }
                    fits = width <= room;
                }
                if (!fits) {
                    cut << QStringLiteral("%1!%2: %3")
                               .arg(entry.name, platform::sheet::columnName(c) + QString::number(r),
                                    shown(text));
                }
            }
        }
    }
    return cut;
}

QStringList printLayoutFaults(const QString& xlsxPath, const QString& pdfPath) {
    QStringList faults;
    QStringList titles;
    const QString named = QFileInfo(xlsxPath).fileName();
    try {
        const QMap<QString, QByteArray> parts = platform::sheet::package::readAll(xlsxPath);
        const std::vector<SheetEntry> entries = sheetEntries(parts);
        if (entries.empty()) {
            return {named + QStringLiteral(": no sheets found in the workbook")};
        }
        auto book = Workbook::open(xlsxPath);
        for (const SheetEntry& entry : entries) {
            if (!entry.hidden) {
                QStringList own;
                checkSheet(*book, entry, parts.value(entry.part), own, titles);
                for (const QString& fault : own) {
                    faults << named + QStringLiteral(", ") + fault;
                }
            }
        }
    } catch (const std::exception& e) {
        return {named + QStringLiteral(": cannot be read: ") + QString::fromUtf8(e.what())};
    }
    if (!pdfPath.isEmpty()) {
        if (!QFileInfo::exists(pdfPath)) {
            faults << QStringLiteral("%1: no such PDF").arg(pdfPath);
        } else {
            checkPdf(pdfPath, titles, faults);
        }
    }
    return faults;
}

} // namespace testsupport
