#include "platform/print/Report.h"

#include "platform/print/Layout.h"
#include "platform/print/PagePainter.h"
#include "platform/print/PrintError.h"
#include "platform/print/ReportPreview.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace platform::print {

namespace {

QFont standardFont() {
    // The forms were drawn for Arial; where it is missing a sans face of the
    // same metrics class stands in.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

Band& append(std::vector<std::unique_ptr<Band>>& bands, double heightMm) {
    bands.push_back(std::make_unique<Band>(heightMm));
    return *bands.back();
}

} // namespace

Report::Report(QString title) : title_(std::move(title)), font_(standardFont()) {}

Report::~Report() = default;

void Report::setPage(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    pageSize_ = size;
    orientation_ = orientation;
}

Band& Report::addTitle(double heightMm) {
    return append(titles_, heightMm);
}

Band& Report::addPageHeader(double heightMm) {
    return append(pageHeaders_, heightMm);
}

Band& Report::addColumnHeader(double heightMm) {
    return append(columnHeaders_, heightMm);
}

Band& Report::addSummary(double heightMm) {
    return append(summaries_, heightMm);
}

Band& Report::addPageFooter(double heightMm) {
    return append(pageFooters_, heightMm);
}

QPageLayout Report::pageLayout() const {
    // The margins are the report's own business: the device gets the whole sheet.
    return QPageLayout(QPageSize(pageSize_), orientation_, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QSizeF Report::paperSize() const {
    return pageLayout().fullRect(QPageLayout::Millimeter).size();
}

double Report::printableWidth() const {
    return paperSize().width() - margins_.left() - margins_.right();
}

int Report::render(QPagedPaintDevice& device) const {
    return renderOn(device, QStringLiteral("Не удалось начать печать отчёта \"%1\"").arg(title_));
}

int Report::renderOn(QPagedPaintDevice& device, const QString& openFailure) const {
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
    }
    if (!device.pageLayout().isEquivalentTo(pageLayout())) {
        device.setPageLayout(pageLayout());
    }
    // All of the report is laid out before the device opens, so a fault in it
    // leaves no half-written file behind.
    const layout::Layout laidOut = layout::layOut(*this, device);
    QPainter painter;
    if (!painter.begin(&device)) {
        throw PrintError(openFailure);
    }
    const int pages = static_cast<int>(laidOut.pages.size());
    for (int index = 0; index < pages; ++index) {
        if (index > 0) {
            device.newPage();
        }
        layout::paintPage(painter, *this, laidOut, index);
    }
    painter.end();
    return pages;
}

int Report::writePdf(const QString& path) const {
    QPdfWriter writer(path);
    writer.setTitle(title_);
    writer.setCreator(QStringLiteral("Trellant"));
    return renderOn(writer, QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
}

void Report::preview(QWidget* parent) const {
    ReportPreview dialog(*this, parent);
    // Faults of the report reach the caller rather than a blank preview.
    layout::layOut(*this, *dialog.printer());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace platform::print
