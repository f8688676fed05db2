/*
 * Lays a report out and paints it page by page on a paged device. renderOn() does this for
 * printers and PDF files alike; its two callers differ in the device and in the message thrown
 * when the painter cannot begin. checkLayout() runs the layout step alone, for the PrintError it
 * may throw, and drops the result.
 */
#include "platform/print/ReportRendering.h"

#include "platform/print/Layout.h"
#include "platform/print/PagePainter.h"
#include "platform/print/PrintError.h"
#include "platform/print/ReportDefinition.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace platform::print {

namespace {

int renderOn(const ReportDefinition& report, QPagedPaintDevice& device,
             const QString& openFailure) {
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
    }
    // The page must be set before layOut() receives the device and before the painter begins on
    // it.
    if (!device.pageLayout().isEquivalentTo(report.pageLayout())) {
        device.setPageLayout(report.pageLayout());
    }
    // All of the report is laid out before the device opens, so a fault in it
    // leaves no half-written file behind.
    const layout::Layout laidOut = layout::layOut(report, device);
    QPainter painter;
    if (!painter.begin(&device)) {
        throw PrintError(openFailure);
    }
    const int pages = static_cast<int>(laidOut.pages.size());
    for (int index = 0; index < pages; ++index) {
        // The device opens with its first page ready, so three pages take two calls of newPage().
        if (index > 0) {
            device.newPage();
        }
        layout::paintPage(painter, report, laidOut, index);
    }
    painter.end();
    return pages;
}

} // namespace

int renderReport(const ReportDefinition& report, QPagedPaintDevice& device) {
    return renderOn(report, device,
                    QStringLiteral("Не удалось начать печать отчёта \"%1\"").arg(report.title()));
}

int writeReportPdf(const ReportDefinition& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(report.title());
    writer.setCreator(QStringLiteral("Trellant"));
    return renderOn(report, writer, QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
}

void checkLayout(const ReportDefinition& report, const QPaintDevice& device) {
    layout::layOut(report, device);
}

} // namespace platform::print
