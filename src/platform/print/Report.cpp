#include "platform/print/Report.h"

#include "platform/print/ReportPreview.h"
#include "platform/print/ReportRendering.h"

#include <QPrinter>

namespace platform::print {

int Report::writePdf(const QString& path) const {
    return writeReportPdf(*this, path);
}

void Report::preview(QWidget* parent) const {
    ReportPreview dialog(*this, parent);
    // Faults of the report reach the caller rather than a blank preview.
    checkLayout(*this, *dialog.printer());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace platform::print
