/*
 * Turns a report definition into pages of measured and positioned bands, in millimetres, without
 * drawing anything. Field names are checked first, so a missing one throws before a page exists.
 * Records then flow recursively: an accepted master row prints its detail bands and then its
 * sub-details, whose rows may have sub-details of their own. A band is first prepared, which fixes
 * its texts, heights and shifts, and then placed at a running vertical position, after a page
 * break if it does not fit. The current row per source is shared state that page headers and texts
 * bound to another source read.
 */
#include "platform/print/Layout.h"

#include "platform/print/PrintError.h"
#include "platform/print/ReportDefinition.h"

#include <QChar>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace platform::print::layout {

namespace {

constexpr double mmPerInch = 25.4;
// Rounding in millimetres must not push a band that fits exactly to the next page.
constexpr double tolerance = 1e-6;

PrintError missingField(const QString& field) {
    return PrintError(QStringLiteral("Field '%1' not found in the data of the report").arg(field));
}

// The height a text needs in its box on the target device.
class TextMeasure {
public:
    explicit TextMeasure(const QPaintDevice& device) : device_(device) {}

    // Measures in device pixels and converts back, because line breaks depend on the device's font
    // metrics. Width uses the horizontal resolution and height the vertical one, as the two may
    // differ. At 600 dpi a width of 40 mm becomes about 945 px, and a height of 200 px comes back
    // as about 8.47 mm.
    double heightMm(const QFont& font, const QString& text, double widthMm, bool wrap) const {
        if (text.isEmpty()) {
            return 0;
        }
        const QFontMetricsF metrics(font, &device_);
        const double widthPx = widthMm * device_.logicalDpiX() / mmPerInch;
        const int flags = wrap ? int(Qt::TextWordWrap) : 0;
        // The box is practically bottomless, so the height comes from the text alone. Without the
        // wrap flag the width breaks no lines, but line breaks in the text itself still count.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, widthPx, 1e9), flags, text);
        return bounds.height() * mmPerInch / device_.logicalDpiY();
    }

private:
    const QPaintDevice& device_;
};

// Link values compare as the database compares CHAR values: trailing blanks
// do not count.
QString linkText(const Record& record, const QStringList& fields) {
    QStringList parts;
    for (const QString& field : fields) {
        QString text = record.text(field);
        // Blanks are removed at the end only: "A1  " links to "A1", while " A1" does not.
        while (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
        }
        parts.append(text);
    }
    // The separator keeps keys of several fields apart: the values AB and C must not give the same
    // key as A and BC.
    return parts.join(QChar(0x1f));
}

// Lays out one report in one pass. The cursor y_ belongs to the last page of layout_; a page break
// appends a page and resets the cursor, and earlier pages are not touched again. The layout is
// moved out at the end, so an object serves for a single run.
class Paginator {
public:
    Paginator(const ReportDefinition& report, const QPaintDevice& device)
        : report_(report), measure_(device), paperHeight_(report.paperSize().height()) {
        // Room is reserved for the drawn height of each footer, whether or not it prints for the
        // current record, so the body ends at the same height on all pages. On paper 297 mm high
        // with a bottom margin of 10 and footers of 12 in total, it ends at 275.
        for (const auto& footer : report.pageFooters()) {
            footerHeight_ += footer->height();
        }
        // Fixed once, so that all pages show the same time however late they are painted.
        layout_.printTime =
            report.printTime().isValid() ? report.printTime() : QDateTime::currentDateTime();
    }

    Layout run() {
        validate();
        // No row has run yet, so with a master source this is its row 0, even if the section's
        // filter rejects that row later.
        const Record master = masterRecord();
        startPage();
        for (const auto& title : report_.titles()) {
            if (title->printsFor(master)) {
                put(prepare(*title, master, 0));
            }
        }
        // If the titles ran over to another page, startPage() has already placed the column
        // headers there. Otherwise they are still due here, below the titles.
        if (!columnHeadersPlaced_) {
            double needed = 0;
            for (const auto& header : report_.columnHeaders()) {
                needed += header->height();
            }
            if (!fits(needed) && pageHasBody()) {
                newPage(); // places them
            } else {
                placeColumnHeaders();
            }
        }
        const Section& section = report_.master();
        runRows(section, accepted(section, masterRows()));
        for (const auto& summary : report_.summaries()) {
            // With a master source this is now the last accepted row, or row 0 if none was
            // accepted.
            const Record last = masterRecord();
            if (summary->printsFor(last)) {
                put(prepare(*summary, last, 0));
            }
        }
        finishPage(true);
        // A member is not moved implicitly on return, so without the move all pages would be
        // copied.
        return std::move(layout_);
    }

private:
    // --- checks made before anything is laid out ---

    void validate() const {
        const DataSource* master = report_.master().source();
        for (const auto* bands :
             {&report_.titles(), &report_.pageHeaders(), &report_.columnHeaders(),
              &report_.summaries(), &report_.pageFooters()}) {
            for (const auto& band : *bands) {
                validateBand(*band, master);
            }
        }
        validateSection(report_.master());
    }

    // Headers and footers of a sub-detail print with the parent's record, so their fields are
    // looked up in the parent's source, as are the parent's link fields. The child's link fields
    // belong to the sub-detail's own source. The recursion then treats the sub-detail as the
    // parent of the next level.
    void validateSection(const Section& section) const {
        for (const auto& band : section.details()) {
            validateBand(*band, section.source());
        }
        for (const auto& sub : section.subDetails()) {
            for (const auto* bands : {&sub->headers(), &sub->footers()}) {
                for (const auto& band : *bands) {
                    validateBand(*band, section.source());
                }
            }
            requireFields(section.source(), sub->masterFields());
            requireFields(sub->source(), sub->childFields());
            validateSection(*sub);
        }
    }

    static void validateBand(const Band& band, const DataSource* source) {
        for (const auto& element : band.elements()) {
            const TextElement* text = element->asText();
            if (text == nullptr || text->content() != TextElement::Content::Field) {
                continue;
            }
            // A text's own source takes precedence over the band's, the same choice prepare()
            // makes when it reads the value.
            const DataSource* read = text->boundSource() ? text->boundSource() : source;
            requireFields(read, {text->field()});
        }
    }

    static void requireFields(const DataSource* source, const QStringList& fields) {
        if (source == nullptr) {
            return; // a report without data reads every field as empty
        }
        for (const QString& field : fields) {
            if (source->fieldIndex(field) < 0) {
                throw missingField(field);
            }
        }
    }

    // --- records ---

    Record currentOf(const DataSource* source) const {
        if (source == nullptr) {
            return {};
        }
        const auto found = current_.find(source);
        // A source for which no row has run yet is read at row 0, so titles and the first page's
        // headers have a record before runRows() starts.
        return Record(source, found == current_.end() ? 0 : found->second);
    }

    Record masterRecord() const { return currentOf(report_.master().source()); }

    std::vector<int> masterRows() const {
        const DataSource* source = report_.master().source();
        if (source == nullptr) {
            return {-1}; // the detail bands print once, over no data
        }
        std::vector<int> rows(static_cast<size_t>(source->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }

    // Picks the child rows of one parent record, in source order. With link fields they come from
    // the index, without them all rows qualify, and the match function, if set, narrows either
    // choice. The sub-detail must have a source.
    std::vector<int> childRows(const SubDetail& sub, const Record& master) {
        const DataSource& child = *sub.source();
        std::vector<int> rows;
        if (!sub.masterFields().isEmpty()) {
            // Without a parent record there are no link values to look up, so no child belongs to
            // it.
            if (!master.isValid()) {
                return {};
            }
            // value() gives a copy, or an empty list for an unknown key, so the filtering below
            // leaves the index as it is.
            rows = linkIndex(sub).value(linkText(master, sub.masterFields()));
        } else {
            rows.resize(static_cast<size_t>(child.rowCount()));
            std::iota(rows.begin(), rows.end(), 0);
        }
        if (sub.match()) {
            std::erase_if(rows, [&](int row) { return !sub.match()(master, Record(&child, row)); });
        }
        return rows;
    }

    // Child rows by their link values, built once per sub-detail so that long
    // lists of masters do not scan the children again for each one.
    const QHash<QString, std::vector<int>>& linkIndex(const SubDetail& sub) {
        auto found = linkIndexes_.find(&sub);
        if (found != linkIndexes_.end()) {
            return found->second;
        }
        QHash<QString, std::vector<int>> index;
        const DataSource& child = *sub.source();
        // Rows are added in ascending order, so each group keeps the order of the source. Children
        // linked to A, B and A give A the rows 0 and 2, and B the row 1.
        for (int row = 0; row < child.rowCount(); ++row) {
            index[linkText(Record(&child, row), sub.childFields())].push_back(row);
        }
        // A std::map keeps references to its entries valid when others are added, so a returned
        // index survives nested sub-details building theirs.
        return linkIndexes_.emplace(&sub, std::move(index)).first->second;
    }

    std::vector<int> accepted(const Section& section, std::vector<int> rows) const {
        std::erase_if(rows,
                      [&](int row) { return !section.accepts(Record(section.source(), row)); });
        return rows;
    }

    // --- the flow of records ---

    void runRows(const Section& section, const std::vector<int>& rows) {
        // Counts accepted rows and starts again with each call, hence for each parent's group:
        // accepted rows 0, 3 and 7 are numbered 1, 2 and 3.
        int number = 0;
        for (const int row : rows) {
            const Record record(section.source(), row);
            if (section.source() != nullptr) {
                // Must precede the bands: if one of them breaks the page, the page and column
                // headers read the current master row from here.
                current_[section.source()] = row;
            }
            ++number;
            for (const auto& band : section.details()) {
                if (band->printsFor(record)) {
                    put(prepare(*band, record, number));
                }
            }
            for (const auto& sub : section.subDetails()) {
                runSubDetail(*sub, record);
            }
        }
    }

    // Prints one parent's group. The headers are prepared first but held back until their total
    // height, together with that of the first row, shows whether the group can start on this page.
    void runSubDetail(const SubDetail& sub, const Record& master) {
        const std::vector<int> rows = accepted(sub, childRows(sub, master));
        // A group without rows leaves no trace unless the sub-detail asks for it; then its headers
        // and footers print with no details between them.
        if (rows.empty() && !sub.printsIfEmpty()) {
            return;
        }
        std::vector<PlacedBand> headers;
        double needed = 0;
        for (const auto& band : sub.headers()) {
            if (band->printsFor(master)) {
                headers.push_back(prepare(*band, master, 0));
                needed += headers.back().height;
            }
        }
        if (!headers.empty()) {
            // A header alone at the foot of a page reads as belonging to nothing.
            if (!rows.empty()) {
                // The first row's bands are measured ahead of time, and texts bound to this source
                // read its current row, so it has to point there already.
                current_[sub.source()] = rows.front();
                const Record first(sub.source(), rows.front());
                for (const auto& band : sub.details()) {
                    if (band->printsFor(first)) {
                        // Only the height is used; runRows() prepares the band again, with the
                        // same number 1. Headers of 8 mm and a first row of 6 mm need 14 mm, so
                        // with 10 mm left the group starts on the next page. The first row's own
                        // sub-details are not counted.
                        needed += prepare(*band, first, 1).height;
                    }
                }
            }
            if (!fits(needed) && pageHasBody()) {
                newPage();
            }
            for (PlacedBand& header : headers) {
                put(std::move(header));
            }
        }
        runRows(sub, rows);
        for (const auto& band : sub.footers()) {
            if (band->printsFor(master)) {
                put(prepare(*band, master, 0));
            }
        }
    }

    // --- bands and pages ---

    PlacedBand prepare(const Band& band, const Record& record, int recordNumber) const {
        // Settles what a band shows and how high it gets, but not where it goes, so the result
        // stays usable after a page break. Each element gets an entry, printed or not, because the
        // steps below and the painter match both lists by index.
        PlacedBand placed;
        // The layout points into the report, so the report must outlive it.
        placed.band = &band;
        placed.record = record;
        placed.recordNumber = recordNumber;
        placed.height = band.height();
        // Page number and page count are unknown at this point and stay 0. Texts that depend on
        // them keep their drawn height and get their content when painted.
        const PrintState state{0, 0, layout_.printTime, recordNumber};
        for (const auto& element : band.elements()) {
            PlacedElement& out = placed.elements.emplace_back();
            out.printed = element->printsFor(record);
            const TextElement* text = element->asText();
            if (text == nullptr || !out.printed) {
                continue;
            }
            const QRectF& box = text->geometry();
            out.height = box.height();
            if (text->dependsOnPage()) {
                continue;
            }
            const Record read = text->boundSource() ? currentOf(text->boundSource()) : record;
            out.text = text->text(read, state);
            if (text->stretches()) {
                // Padding narrows the width to measure and is added back to the height. A box of
                // 40 by 5 mm with 1 mm padding is measured at 38 mm; if the text takes 9 mm there,
                // the box becomes 11 mm high.
                const double inner = box.width() - 2 * text->paddingMm();
                const double needed =
                    measure_.heightMm(text->font(report_.font()), out.text, inner, text->wraps()) +
                    2 * text->paddingMm();
                out.height = std::max(out.height, needed);
            }
        }
        // Rows are evened first because pushDown() works from the final heights: a cell raised
        // with its row may push what lies below it too.
        evenFramedRows(placed);
        pushDown(placed);
        return placed;
    }

    // A framed cell beside a value that grew takes the grown height when it
    // stands in the same row (the same top and bottom as drawn): the row of a
    // table grows as a whole and its frames stay closed around the long value
    // instead of the short cells ending halfway down it.
    static void evenFramedRows(PlacedBand& placed) {
        const auto& elements = placed.band->elements();
        const auto drawn = [&](size_t i) -> const QRectF& {
            return elements[i]->asText()->geometry();
        };
        const auto sameRow = [&](size_t a, size_t b) {
            return std::abs(drawn(a).top() - drawn(b).top()) <= tolerance &&
                   std::abs(drawn(a).bottom() - drawn(b).bottom()) <= tolerance;
        };
        std::vector<size_t> texts;
        for (size_t i = 0; i < elements.size(); ++i) {
            if (elements[i]->asText() != nullptr && placed.elements[i].printed) {
                texts.push_back(i);
            }
        }
        // The largest height in a row wins, whatever the order. If two framed cells drawn 5 mm
        // high need 9 and 12 mm, the framed cells of that row all end at 12, while an unframed one
        // keeps its own height.
        for (const size_t grown : texts) {
            const double height = placed.elements[grown].height;
            if (height <= drawn(grown).height() + tolerance) {
                continue;
            }
            for (const size_t mate : texts) {
                PlacedElement& out = placed.elements[mate];
                if (elements[mate]->asText()->frameSides() && sameRow(grown, mate)) {
                    out.height = std::max(out.height, height);
                }
            }
        }
    }

    // The top as drawn, before any shift. A line may run in either direction, so its upper end
    // counts. An element that is not a text has to be a shape here.
    static double topOf(const Element& element) {
        if (const TextElement* text = element.asText()) {
            return text->geometry().top();
        }
        const ShapeElement& shape = *element.asShape();
        return shape.kind() == ShapeElement::Kind::Line
                   ? std::min(shape.line(0).p1().y(), shape.line(0).p2().y())
                   : shape.box(0).top();
    }

    // Moves what lies below a grown pushing text down by its growth, and sets
    // the band's height to hold every stretched text where it ends up. Elements
    // are taken from the top down so that a push carries on through the rows
    // it moved; side-by-side texts that both grow push by the larger growth.
    static void pushDown(PlacedBand& placed) {
        const auto& elements = placed.band->elements();
        std::vector<size_t> order(elements.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return topOf(*elements[a]) < topOf(*elements[b]);
        });
        struct Push {
            double from; // the pushing box's bottom as drawn
            // The box's own shift plus its growth, so pushes from above are already included.
            double by;
        };
        std::vector<Push> pushes;
        // Takes the largest push and not the sum, since a later push already contains the shift
        // its box received. A box moves only what starts at or below its drawn bottom, so its
        // neighbours in the row stay put.
        const auto shiftAt = [&](double top) {
            double shift = 0;
            for (const Push& push : pushes) {
                if (push.from <= top + tolerance) {
                    shift = std::max(shift, push.by);
                }
            }
            return shift;
        };
        for (const size_t i : order) {
            PlacedElement& out = placed.elements[i];
            out.shift = shiftAt(topOf(*elements[i]));
            const TextElement* text = elements[i]->asText();
            if (text == nullptr || !out.printed) {
                continue;
            }
            const QRectF& box = text->geometry();
            // A framed cell made as tall as its row counts as a stretched one.
            if (!text->stretches() && out.height <= box.height() + tolerance) {
                continue;
            }
            placed.height = std::max(placed.height, box.top() + out.shift + out.height);
            if (text->pushesBelow() && out.height > box.height() + tolerance) {
                // A box drawn from 5 to 10 mm that grows to 12 mm high pushes by 7. If the next
                // one, drawn from 10 to 15, grows to 9 mm, it pushes by 7 + 9 - 5 = 11.
                pushes.push_back({box.bottom(), out.shift + out.height - box.height()});
            }
        }
        // Keeps the drawn space under the last grown box: with those two boxes, a band drawn 20 mm
        // high becomes 31, although the lower box ends at 26.
        placed.height =
            std::max(placed.height, placed.band->height() + shiftAt(placed.band->height()));
    }

    Page& page() { return layout_.pages.back(); }
    bool fits(double height) const {
        return y_ + height <= layout_.pages.back().bodyBottom + tolerance;
    }
    // True once the cursor has passed the headers startPage() placed. Breaks are made only then,
    // as a fresh page would offer no more room.
    bool pageHasBody() const { return y_ > bodyTop_ + tolerance; }

    // A band that fits nowhere is printed on a page of its own and cut at the
    // footers, rather than pushed on from page to page for ever.
    void put(PlacedBand placed) {
        // A band that asks for a new page stays where it is if the page is still empty, which
        // avoids a blank page.
        if (pageHasBody() && (placed.band->startsNewPage() || !fits(placed.height))) {
            newPage();
        }
        place(std::move(placed));
    }

    // Puts a band at the cursor and does not break the page. startPage() needs this for its
    // headers, since a break from within it would start yet another page.
    void place(PlacedBand placed) {
        placed.top = y_;
        // Must be decided before the cursor moves, because fits() measures from it.
        placed.clipped = !fits(placed.height);
        y_ += placed.height;
        page().bands.push_back(std::move(placed));
    }

    void startPage() {
        layout_.pages.emplace_back();
        page().bodyBottom = paperHeight_ - report_.margins().bottom() - footerHeight_;
        y_ = report_.margins().top();
        const int number = static_cast<int>(layout_.pages.size());
        const Record master = masterRecord();
        if (number > 1 || report_.firstPageHeader()) {
            for (const auto& band : report_.pageHeaders()) {
                if (band->printsFor(master)) {
                    place(prepare(*band, master, 0));
                }
            }
        }
        columnHeadersPlaced_ = false;
        if (number > 1) {
            placeColumnHeaders();
        }
        // Taken after the headers, so that a page with nothing else on it counts as empty.
        bodyTop_ = y_;
    }

    void placeColumnHeaders() {
        const Record master = masterRecord();
        for (const auto& band : report_.columnHeaders()) {
            if (band->printsFor(master)) {
                place(prepare(*band, master, 0));
            }
        }
        columnHeadersPlaced_ = true;
    }

    // Footers are stacked from the bottom of the body and not from the cursor, so they stand
    // equally low on a short page. If the last page goes without them, their room stays blank, as
    // the body was already laid out around it.
    void finishPage(bool last) {
        if (last && !report_.lastPageFooter()) {
            return;
        }
        const Record master = masterRecord();
        double top = page().bodyBottom;
        for (const auto& band : report_.pageFooters()) {
            if (band->printsFor(master)) {
                PlacedBand placed = prepare(*band, master, 0);
                placed.top = top;
                top += placed.height;
                page().bands.push_back(std::move(placed));
            }
        }
    }

    void newPage() {
        // Footers come first, because startPage() makes another page the current one.
        finishPage(false);
        startPage();
    }

    const ReportDefinition& report_;
    TextMeasure measure_;
    double paperHeight_;
    double footerHeight_ = 0;
    Layout layout_;
    // Where the next band goes, in mm from the top of the paper.
    double y_ = 0;
    double bodyTop_ = 0;
    bool columnHeadersPlaced_ = false;
    // The row last run or looked at per source; a source without an entry is read at row 0.
    std::map<const DataSource*, int> current_;
    std::map<const SubDetail*, QHash<QString, std::vector<int>>> linkIndexes_;
};

} // namespace

Layout layOut(const ReportDefinition& report, const QPaintDevice& device) {
    return Paginator(report, device).run();
}

} // namespace platform::print::layout
