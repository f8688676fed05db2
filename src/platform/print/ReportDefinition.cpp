#include "platform/print/ReportDefinition.h"

#include <QPageLayout>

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

ReportDefinition::ReportDefinition(QString title)
    : title_(std::move(title)), font_(standardFont()) {}

ReportDefinition::~ReportDefinition() = default;

void ReportDefinition::setPage(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    pageSize_ = size;
    orientation_ = orientation;
}

Band& ReportDefinition::addTitle(double heightMm) {
    return append(titles_, heightMm);
}

Band& ReportDefinition::addPageHeader(double heightMm) {
    return append(pageHeaders_, heightMm);
}

Band& ReportDefinition::addColumnHeader(double heightMm) {
    return append(columnHeaders_, heightMm);
}

Band& ReportDefinition::addSummary(double heightMm) {
    return append(summaries_, heightMm);
}

Band& ReportDefinition::addPageFooter(double heightMm) {
    return append(pageFooters_, heightMm);
}

QPageLayout ReportDefinition::pageLayout() const {
    // The margins are the report's own business: the device gets the whole sheet.
    return QPageLayout(QPageSize(pageSize_), orientation_, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QSizeF ReportDefinition::paperSize() const {
    return pageLayout().fullRect(QPageLayout::Millimeter).size();
}

double ReportDefinition::printableWidth() const {
    return paperSize().width() - margins_.left() - margins_.right();
}

} // namespace platform::print
