/*
 * Lays out the printed list of marked nozologies with the standards matched to each. Two table
 * sources feed it: the nozologies drive the detail lines, and the matches hang below them as a
 * sub-detail linked by CODE. One list of column widths serves the header, the nozology line and
 * the standard line, so all three stay aligned. The sources belong to this object and not to the
 * returned report, so the object has to stay alive while the report is used.
 */
#include "refbooks/nozologies/FormNozMesPRNU.h"

#include "platform/print/Report.h"
#include "platform/print/TableSource.h"

namespace refbooks {

using platform::print::Report;
using platform::print::SystemField;
using platform::print::TableSource;

// Keeps the two table sources together, so that they are created and released as one.
struct TFormNozMesPRN::Sources {
    Sources(const platform::fb::ResultTable& n, const platform::fb::ResultTable& m)
        : nozologies(n), matches(m) {}
    TableSource nozologies;
    TableSource matches;
};

// Defined here, where Sources is complete; the unique_ptr in the header could not destroy a type
// that is only declared there.
TFormNozMesPRN::TFormNozMesPRN() = default;
TFormNozMesPRN::~TFormNozMesPRN() = default;

std::unique_ptr<Report> TFormNozMesPRN::build(const platform::fb::ResultTable& nozologies,
                                              const platform::fb::ResultTable& matches,
                                              const QSet<int>& marked,
                                              const QDateTime& stateTime) const {
    // A further build destroys the sources of the previous one, so finish with the earlier report
    // first. The member is mutable because build is const.
    sources_ = std::make_unique<Sources>(nozologies, matches);
    auto report = std::make_unique<Report>(QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10"));
    report->setPage(QPageSize::A4, QPageLayout::Portrait);
    report->setSource(sources_->nozologies);
    // The set is captured by value, so the filter still works after the caller's set is gone. It
    // tests row numbers, not codes; an empty set lets no nozology through.
    report->setFilter(
        [marked](const platform::print::Record& record) { return marked.contains(record.row()); });
    const double width = report->printableWidth();

    auto& title = report->addTitle(16);
    title.addLabel({0, 0, width, 7}, QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10"))
        .bold()
        .align(Qt::AlignHCenter);
    // The moment follows its caption in one text, so the two never run
    // into each other whatever the font.
    title.addLabel({0, 8, width - 45, 6},
                   QStringLiteral("По состоянию базы на : ") +
                       stateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    // Takes the 45 units at the right that the label on the same line leaves free.
    title.addSystem({width - 45, 8, 45, 6}, SystemField::Date, QStringLiteral("от "))
        .align(Qt::AlignRight);

    // Columns: code, name, five flags, then the standards' three; together
    // the portrait page's width. A name too long for its column wraps; a
    // standard's code ("ST.053.007.00.01") shows whole, since standards of
    // one prefix differ only in its last digits.
    const QList<std::pair<double, QString>> heads{{20, "МКБ-10"},  {53, "Расшифровка"},
                                                  {11, "ОМС"},     {14, "ОМС В"},
                                                  {14, "ОМС Д"},   {7, "М"},
                                                  {7, "Ж"},        {33, "МЭСы"},
                                                  {18, "Курация"}, {13, "Срок"}};
    constexpr double padding = 0.6;
    auto& header = report->addColumnHeader(6);
    double left = 0;
    QList<double> lefts;
    // Each column starts where the one before it ends: 0, 20, 73, 84, 98, 112, 119, 126, 159 and
    // 177, and the last one ends at 190. A changed width shifts all columns to its right.
    for (const auto& [w, caption] : heads) {
        lefts.append(left);
        header.addLabel({left, 0, w, 6}, caption).padding(padding).frame().align(Qt::AlignCenter);
        left += w;
    }
    auto& line = report->addDetail(5);
    // The order must follow the first seven entries of `heads`, since a field takes its place and
    // width by index.
    const QStringList fields{"CODE", "NAIM", "OMS", "OMS_VZ", "OMS_D", "M", "F"};
    for (int column = 0; column < fields.size(); ++column) {
        line.addField({lefts.at(column), 0, heads.at(column).first, 5}, fields.at(column))
            .padding(padding)
            .growDown(column == 1);
    }
    // For each nozology printed, only the matches with the same CODE follow.
    auto& standards = report->addSubDetail(sources_->matches);
    standards.link(QStringLiteral("CODE"), QStringLiteral("CODE"));
    auto& standard = standards.addDetail(5);
    // Columns 7 to 9 are the standards' own, so 7 is taken off to index the field names: column 7
    // prints MES at 126, right of the flags.
    for (int column = 7; column < heads.size(); ++column) {
        static const QStringList standardFields{"MES", "KURACIA", "SROK"};
        standard
            .addField({lefts.at(column), 0, heads.at(column).first, 5},
                      standardFields.at(column - 7))
            .padding(padding);
    }

    auto& footer = report->addPageFooter(6);
    footer.addSystem({0, 0, width, 5}, SystemField::PageNumber, QStringLiteral("Страница "))
        .align(Qt::AlignRight);
    return report;
}

} // namespace refbooks
