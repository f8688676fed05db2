#pragma once

#include "platform/print/Layout.h"

class QPainter;

// Internal to the report: draws laid-out pages.
namespace platform::print {

class ReportDefinition;

namespace layout {

// Draws one page with the painter, whose device is the one the layout was
// measured for, its origin at the corner of the paper.
void paintPage(QPainter& painter, const ReportDefinition& report, const Layout& layout,
               int pageIndex);

} // namespace layout
} // namespace platform::print
