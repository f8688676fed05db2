#pragma once

#include <QStringList>

namespace platform::print {
class ReportDefinition;
}

namespace testsupport {

// The texts of a banded report that do not fit their boxes as it lays out at
// a printer's resolution, one line each ("'01.01.2025' needs 17.1 mm in a
// 16.0 mm box"): a single-line text wider than its box, or a word of a
// wrapped one wider than a line. Page numbers are not measured.
QStringList cutTexts(const platform::print::ReportDefinition& report);

} // namespace testsupport
