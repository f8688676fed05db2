/*
 * Shared styling for the printed forms: startForm prepares the report and returns the width the
 * forms lay out against, and the other helpers add or style elements and return them for further
 * chaining.
 */
#include "register/sheets/PrintedForm.h"

namespace reg {

namespace {

constexpr double kFormPoints = 8;
constexpr double kGraphLine = 5.5;
constexpr double kHeadingPoints = 7;
// Keeps the text of a framed cell off its frame.
constexpr double kCellPadding = 0.5;

} // namespace

double startForm(platform::print::Report& report, const platform::print::DataSource& source) {
    report.setSource(source);
    // The report's font is copied and only its size changed, so the family stays.
    QFont font = report.font();
    font.setPointSizeF(kFormPoints);
    report.setFont(font);
    return report.printableWidth();
}

platform::print::TextElement& addGraph(platform::print::Band& band, const GraphColumns& columns,
                                       double top, const QString& caption, GraphValue value) {
    using platform::print::Side;
    using platform::print::Sides;
    band.addLabel({0, top, columns.caption, kGraphLine}, caption);
    // The value can grow downwards for long text, but the caption keeps its one-line height.
    return band
        .addExpression({columns.caption, top, columns.width - columns.caption, kGraphLine},
                       std::move(value))
        .growDown()
        .frame(Sides(Side::Bottom), 0.1);
}

platform::print::TextElement& asTableHeading(platform::print::TextElement& heading) {
    return heading.frame().wordWrap().fontSize(kHeadingPoints).padding(kCellPadding);
}

// Cells grow with their text, whereas headings wrap inside the height they were given.
platform::print::TextElement& asTableCell(platform::print::TextElement& cell) {
    return cell.frame().growDown().padding(kCellPadding);
}

} // namespace reg
