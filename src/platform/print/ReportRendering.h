#pragma once

#include <QString>

class QPagedPaintDevice;
class QPaintDevice;

namespace platform::print {

class ReportDefinition;

// Prints a report on any paged device (a printer or a PDF writer) and
// returns the number of pages. Throws PrintError before anything is printed
// when a band names a field its data lacks, or when the device cannot be
// opened.
int renderReport(const ReportDefinition& report, QPagedPaintDevice& device);
int writeReportPdf(const ReportDefinition& report, const QString& path);
// Lays the report out for the device without printing, so that its faults
// show before a window opens. Throws PrintError as renderReport does.
void checkLayout(const ReportDefinition& report, const QPaintDevice& device);

} // namespace platform::print
