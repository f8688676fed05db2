#pragma once

#include "platform/print/Band.h"
#include "platform/print/DataSource.h"

#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace platform::print {

// The records of the report's own source.
class MasterSection final : public Section {
public:
    MasterSection() : Section(nullptr) {}
    void setSource(const DataSource* source) { setSourcePointer(source); }
};

// What a banded report prints: its page, its sources and its bands. The
// layout and the painter read it; Report adds the printing. Sizes are
// millimetres:
//
//     TableSource licences(table);
//     Report report(QStringLiteral("Список лицензий"));
//     report.setSource(licences);
//     Band& title = report.addTitle(12);
//     title.addLabel({0, 0, report.printableWidth(), 8}, QStringLiteral("Список лицензий"))
//         .bold()
//         .align(Qt::AlignHCenter);
//     Band& heads = report.addColumnHeader(6);
//     heads.addLabel({0, 0, 50, 6}, QStringLiteral("Наименование ЛПУ")).frame();
//     Band& row = report.addDetail(5);
//     row.addField({0, 0, 50, 5}, QStringLiteral("LPUNAME")).frame();
//     Band& footer = report.addPageFooter(6);
//     footer.addSystem({0, 0, 40, 5}, SystemField::PageNumber, QStringLiteral("Страница "));
//     report.preview(this);
//
// Page by page it prints: the page headers; on the first page the titles;
// the column headers; for each record of the source its detail bands and
// sub-details; after the last record the summary; at the foot of every page
// the page footers. Without a source the detail bands print once. The report
// reads its sources only while it renders, so they must live until then.
class ReportDefinition {
public:
    explicit ReportDefinition(QString title = {});
    ~ReportDefinition();
    ReportDefinition(const ReportDefinition&) = delete;
    ReportDefinition& operator=(const ReportDefinition&) = delete;

    // The document's title: the preview's caption and the PDF's title.
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // A4 portrait, 10 mm margins and Arial 10 (or its stand-in) unless set.
    void setPage(QPageSize::PageSizeId size,
                 QPageLayout::Orientation orientation = QPageLayout::Portrait);
    void setMargins(const QMarginsF& mm) { margins_ = mm; }
    void setFont(const QFont& font) { font_ = font; }
    // The moment system dates show; the start of the rendering when not set.
    void setPrintTime(const QDateTime& time) { printTime_ = time; }
    // Whether the first page gets the page headers and the last the footers.
    void setFirstPageHeader(bool on) { firstPageHeader_ = on; }
    void setLastPageFooter(bool on) { lastPageFooter_ = on; }

    void setSource(const DataSource& source) { master_.setSource(&source); }
    void setFilter(Predicate predicate) { master_.setFilter(std::move(predicate)); }

    Band& addTitle(double heightMm);
    Band& addPageHeader(double heightMm);
    Band& addColumnHeader(double heightMm);
    Band& addDetail(double heightMm) { return master_.addDetail(heightMm); }
    SubDetail& addSubDetail(const DataSource& child) { return master_.addSubDetail(child); }
    Band& addSummary(double heightMm);
    Band& addPageFooter(double heightMm);

    // The paper in millimetres, as oriented.
    QSizeF paperSize() const;
    // The width between the left and right margins.
    double printableWidth() const;

    // Read by the layout.
    QPageLayout pageLayout() const;
    const QMarginsF& margins() const { return margins_; }
    const QFont& font() const { return font_; }
    const QDateTime& printTime() const { return printTime_; }
    bool firstPageHeader() const { return firstPageHeader_; }
    bool lastPageFooter() const { return lastPageFooter_; }
    const Section& master() const { return master_; }
    const std::vector<std::unique_ptr<Band>>& titles() const { return titles_; }
    const std::vector<std::unique_ptr<Band>>& pageHeaders() const { return pageHeaders_; }
    const std::vector<std::unique_ptr<Band>>& columnHeaders() const { return columnHeaders_; }
    const std::vector<std::unique_ptr<Band>>& summaries() const { return summaries_; }
    const std::vector<std::unique_ptr<Band>>& pageFooters() const { return pageFooters_; }

private:
    QString title_;
    QPageSize::PageSizeId pageSize_ = QPageSize::A4;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_{10, 10, 10, 10};
    QFont font_;
    QDateTime printTime_;
    bool firstPageHeader_ = true;
    bool lastPageFooter_ = true;
    MasterSection master_;
    std::vector<std::unique_ptr<Band>> titles_;
    std::vector<std::unique_ptr<Band>> pageHeaders_;
    std::vector<std::unique_ptr<Band>> columnHeaders_;
    std::vector<std::unique_ptr<Band>> summaries_;
    std::vector<std::unique_ptr<Band>> pageFooters_;
};

} // namespace platform::print
