#pragma once

#include "platform/print/DataSource.h"
#include "platform/print/Elements.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace platform::print {

// A horizontal strip of the page with its elements, printed whole: a band
// that does not fit the rest of a page goes to the next one.
class Band {
public:
    explicit Band(double heightMm) : height_(heightMm) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    double height() const { return height_; }

    TextElement& addLabel(const QRectF& mm, const QString& text);
    TextElement& addField(const QRectF& mm, const QString& field);
    // Wrapped text that makes its band as tall as it needs.
    TextElement& addMemoField(const QRectF& mm, const QString& field);
    TextElement& addExpression(const QRectF& mm, TextElement::Expression expression);
    TextElement& addSystem(const QRectF& mm, SystemField field, const QString& prefix = {});
    ShapeElement& addLine(const QPointF& fromMm, const QPointF& toMm);
    ShapeElement& addRectangle(const QRectF& mm);

    // The band is left out for records where the predicate says no.
    Band& setPrintWhen(Predicate predicate);
    // The band always begins a page (unless the page holds nothing yet).
    Band& setStartsNewPage(bool on = true);

    bool printsFor(const Record& record) const { return !printWhen_ || printWhen_(record); }
    bool startsNewPage() const { return startsNewPage_; }
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

private:
    TextElement& addText(const QRectF& mm, TextElement::Content content);

    double height_;
    std::vector<std::unique_ptr<Element>> elements_;
    Predicate printWhen_;
    bool startsNewPage_ = false;
};

class SubDetail;

// Bands repeated once per record of a source, with the sub-details that
// follow each record.
class Section {
public:
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    virtual ~Section();

    // Bands printed for every record, in the order they are added.
    Band& addDetail(double heightMm);
    // Rows of another source printed after each record of this one.
    SubDetail& addSubDetail(const DataSource& child);
    // Records the predicate refuses are skipped with their sub-details.
    void setFilter(Predicate predicate) { filter_ = std::move(predicate); }

    const DataSource* source() const { return source_; }
    const std::vector<std::unique_ptr<Band>>& details() const { return details_; }
    const std::vector<std::unique_ptr<SubDetail>>& subDetails() const { return subDetails_; }
    bool accepts(const Record& record) const { return !filter_ || filter_(record); }

protected:
    explicit Section(const DataSource* source) : source_(source) {}
    void setSourcePointer(const DataSource* source) { source_ = source; }

private:
    const DataSource* source_;
    std::vector<std::unique_ptr<Band>> details_;
    std::vector<std::unique_ptr<SubDetail>> subDetails_;
    Predicate filter_;
};

// The child rows of a master record: those whose link fields equal the
// master's, or those a match function accepts, or, with neither, every row
// of the child source (a source already read for the one master).
class SubDetail final : public Section {
public:
    using Match = std::function<bool(const Record& master, const Record& child)>;

    explicit SubDetail(const DataSource& child) : Section(&child) {}

    // May be called for several fields; all must be equal. Values compare as text.
    SubDetail& link(const QString& masterField, const QString& childField);
    SubDetail& setMatch(Match match);
    // Printed before and after the child rows of a master, reading the master's
    // record. A header is kept on the page of the first child row.
    Band& addHeader(double heightMm);
    Band& addFooter(double heightMm);
    // Print the header and footer also for a master without child rows.
    SubDetail& setPrintIfEmpty(bool on = true);

    const QStringList& masterFields() const { return masterFields_; }
    const QStringList& childFields() const { return childFields_; }
    const Match& match() const { return match_; }
    const std::vector<std::unique_ptr<Band>>& headers() const { return headers_; }
    const std::vector<std::unique_ptr<Band>>& footers() const { return footers_; }
    bool printsIfEmpty() const { return printIfEmpty_; }

private:
    QStringList masterFields_;
    QStringList childFields_;
    Match match_;
    std::vector<std::unique_ptr<Band>> headers_;
    std::vector<std::unique_ptr<Band>> footers_;
    bool printIfEmpty_ = false;
};

} // namespace platform::print
