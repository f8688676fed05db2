#pragma once

#include "platform/print/Band.h"
#include "platform/print/Report.h"

#include <QString>

namespace reg {

// What every printed sheet and card of a case is built from.

// Sets the report on its data and in the small type of the printed forms;
// returns the printed width in mm.
double startForm(platform::print::Report& report, const platform::print::DataSource& source);

// What a graph shows of the form's data.
using GraphValue = platform::print::TextElement::Expression;

// Where the graphs of a form stand, in mm: the caption from the left edge,
// the value from there to the right edge of the printed width.
struct GraphColumns {
    double caption;
    double width;
};

// A graph of a form: its caption and its underlined value. A long value wraps
// and its graph grows.
platform::print::TextElement& addGraph(platform::print::Band& band, const GraphColumns& columns,
                                       double top, const QString& caption, GraphValue value);

// Styles the heading of a framed table of a form.
platform::print::TextElement& asTableHeading(platform::print::TextElement& heading);
// Styles a cell of a framed table's rows: a long value wraps and its row
// grows as a whole, frames and all.
platform::print::TextElement& asTableCell(platform::print::TextElement& cell);

} // namespace reg
