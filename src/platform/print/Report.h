#pragma once

#include "platform/print/ReportDefinition.h"

class QWidget;

namespace platform::print {

// A banded report. A form builds one by adding bands and their elements
// (see ReportDefinition), then shows the preview or writes a PDF.
class Report final : public ReportDefinition {
public:
    using ReportDefinition::ReportDefinition;

    // Writes the report as a PDF and returns the number of pages. Throws
    // PrintError before anything is printed when a band names a field its
    // data lacks, or when the file cannot be written.
    int writePdf(const QString& path) const;
    // The print preview, modal, with printing and PDF export.
    void preview(QWidget* parent = nullptr) const;
};

} // namespace platform::print
