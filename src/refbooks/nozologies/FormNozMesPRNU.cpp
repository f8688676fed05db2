#include "refbooks/nozologies/FormNozMesPRNU.h"

#include "platform/print/Report.h"
#include "platform/print/TableSource.h"

#include <QLocale>

namespace refbooks {

using platform::print::Report;
using platform::print::SystemField;
using platform::print::TableSource;

struct TFormNozMesPRN::Sources {
    Sources(const platform::fb::ResultTable& n, const platform::fb::ResultTable& m)
        : nozologies(n), matches(m) {}
    TableSource nozologies;
    TableSource matches;
};

TFormNozMesPRN::TFormNozMesPRN() = default;
TFormNozMesPRN::~TFormNozMesPRN() = default;

std::unique_ptr<Report> TFormNozMesPRN::build(const platform::fb::ResultTable& nozologies,
                                              const platform::fb::ResultTable& matches,
                                              const QSet<int>& marked,
                                              const QDateTime& stateTime) const {
    sources_ = std::make_unique<Sources>(nozologies, matches);
    auto report = std::make_unique<Report>(QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10"));
    report->setPage(QPageSize::A4, QPageLayout::Portrait);
    report->setSource(sources_->nozologies);
    report->setFilter(
        [marked](const platform::print::Record& record) { return marked.contains(record.row()); });
    const double width = report->printableWidth();

    auto& title = report->addTitle(16);
    title.addLabel({0, 0, width, 7}, QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10"))
        .bold()
        .align(Qt::AlignHCenter);
    title.addLabel({0, 8, 40, 6}, QStringLiteral("По состоянию базы на :"));
    title.addLabel({40, 8, 60, 6}, QLocale().toString(stateTime, QLocale::ShortFormat));
    title.addSystem({width - 40, 8, 40, 6}, SystemField::Date, QStringLiteral("от "))
        .align(Qt::AlignRight);

    // Columns: code, name, five flags, then the standards' three.
    const QList<std::pair<double, QString>> heads{{18, "МКБ-10"},  {62, "Расшифровка"},
                                                  {10, "ОМС"},     {11, "ОМС В"},
                                                  {11, "ОМС Д"},   {7, "М"},
                                                  {7, "Ж"},        {22, "МЭСы"},
                                                  {16, "Курация"}, {14, "Срок"}};
    auto& header = report->addColumnHeader(6);
    double left = 0;
    QList<double> lefts;
    for (const auto& [w, caption] : heads) {
        lefts.append(left);
        header.addLabel({left, 0, w, 6}, caption).frame().align(Qt::AlignHCenter);
        left += w;
    }
    auto& line = report->addDetail(5);
    const QStringList fields{"CODE", "NAIM", "OMS", "OMS_VZ", "OMS_D", "M", "F"};
    for (int column = 0; column < fields.size(); ++column) {
        line.addField({lefts.at(column), 0, heads.at(column).first, 5}, fields.at(column));
    }
    auto& standards = report->addSubDetail(sources_->matches);
    standards.link(QStringLiteral("CODE"), QStringLiteral("CODE"));
    auto& standard = standards.addDetail(5);
    standard.addField({lefts.at(7), 0, heads.at(7).first, 5}, QStringLiteral("MES"));
    standard.addField({lefts.at(8), 0, heads.at(8).first, 5}, QStringLiteral("KURACIA"));
    standard.addField({lefts.at(9), 0, heads.at(9).first, 5}, QStringLiteral("SROK"));

    auto& footer = report->addPageFooter(6);
    footer.addSystem({0, 0, width, 5}, SystemField::PageNumber, QStringLiteral("Страница "))
        .align(Qt::AlignRight);
    return report;
}

} // namespace refbooks
