#include "workbooks/address/AddressList.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

namespace {

constexpr int kModelRow = 7;

// Every sheet of every case of one institution's accepted local registers
// in the period; a case without sheets still gives one row. Reached through
// the institution's registers: from the cases' side every case of the year
// is read to find the institution's few. A patient's cases and sheets
// follow each other by number: the engine's sort leaves rows of equal names
// in whatever order the reading gave them.
constexpr const char* kAddressRows =
    "select s.seria, s.number, s.family, s.name, s.father, s.dr, s.kdmtl, s.raion, l.id,\r\n"
    "m.oplat, m.pr_oms, p.tip_prof, p.name pname, r.date_end, s.punct, s.strit, s.house,\r\n"
    "s.courp, s.flat, l.fname, st.name stname, s.stac_diags, s.vozrast\r\n"
    "from reports r\r\n"
    "join stacion s on s.repn=r.repn\r\n"
    "left join mtl m on m.id_ill=s.id_ill\r\n"
    "left join profil p on p.tip_prof=m.pr_oms\r\n"
    "left join lpu l on l.id=r.lpu\r\n"
    "left join stacionar st on st.id=r.tip_stac\r\n"
    "where r.lpu=:lpu and " SQL_LOCAL_ORIGIN("r.inogor") " and " SQL_ACCEPTED_REGISTER(
        "r.") "\r\n"
              "and r.date_beg>=:p_b and r.date_end<=:p_e\r\n"
              "order by s.family, s.name, s.father, s.dr, s.id_ill, m.nom_mtl";
constexpr int kLastColumn = 17; // Q

} // namespace

int FillAddressList(core::ReportQueries& zr, platform::sheet::Workbook& book,
                    const AddressListOptions& options,
                    const std::function<void(int, int)>& progress) {
    platform::sheet::Worksheet& sheet = book.sheet(1);
    sheet.cell(1, 1).setText(
        QStringLiteral("Выборка для анализа МЗ по адресу регистрации застрахованного ") +
        options.title() + QStringLiteral(" года"));
    sheet.cell(3, 3).setDate(options.now.date());
    sheet.cell(4, 3).setText(RunTimeText(options.now.time()));

    const MonthRange period = MonthRangeOf(options.fromMonth, options.toMonth, options.workYear);
    platform::fb::Query rows(zr.MainSDB(), QString::fromLatin1(kAddressRows));
    rows.setParam(QStringLiteral("lpu"), options.lpuId);
    rows.setParam(QStringLiteral("p_b"), period.first);
    rows.setParam(QStringLiteral("p_e"), period.last);
    const platform::fb::ResultTable t = rows.open();
    if (t.rowCount() > 0) {
        sheet.cell(2, 1).setText(QStringLiteral("по ") + t.text(0, QStringLiteral("FNAME")));
    }
    const platform::sheet::Range model = sheet.range(kModelRow, 1, kModelRow, kLastColumn);
    // The columns by name once: a lookup per cell cost as much as the cell.
    const auto column = [&t](const char* field) { return t.requireColumn(QLatin1String(field)); };
    const int seria = column("SERIA"), number = column("NUMBER"), family = column("FAMILY"),
              name = column("NAME"), father = column("FATHER"), dr = column("DR"),
              age = column("VOZRAST"), dateEnd = column("DATE_END"), oplat = column("OPLAT"),
              raion = column("RAION"), punct = column("PUNCT"), strit = column("STRIT"),
              house = column("HOUSE"), courp = column("COURP"), flat = column("FLAT"),
              fname = column("FNAME"), stname = column("STNAME"), diags = column("STAC_DIAGS"),
              kdmtl = column("KDMTL"), pname = column("PNAME");
    for (int i = 0; i < t.rowCount(); ++i) {
        const int r = kModelRow + 1 + i;
        model.copyTo(sheet.cell(r, 1));
        const auto text = [&t, i](int field) { return t.text(i, field); };
        sheet.cell(r, 1).setNumber(i + 1);
        sheet.cell(r, 2).setText(text(seria).trimmed());
        sheet.cell(r, 3).setText(text(number).trimmed());
        sheet.cell(r, 4).setText(text(family));
        sheet.cell(r, 5).setText(text(name));
        sheet.cell(r, 6).setText(text(father));
        sheet.cell(r, 7).setDate(t.date(i, dr));
        // Age and bed-days are figures a reader adds up, not texts.
        if (!t.isNull(i, age)) {
            sheet.cell(r, 8).setNumber(static_cast<double>(t.integer(i, age)));
        }
        const QDate end = t.date(i, dateEnd);
        if (end.isValid()) {
            sheet.cell(r, 9).setNumber(end.month());
        }
        // A case without sheets has no payment source of its own to show.
        if (!t.isNull(i, oplat)) {
            sheet.cell(r, 10).setText(PaymentText(static_cast<int>(t.integer(i, oplat))));
        }
        sheet.cell(r, 11).setText(text(raion));
        sheet.cell(r, 12).setText(
            JoinAddress(text(punct), text(strit), text(house), text(courp), text(flat)));
        sheet.cell(r, 13).setText(text(fname));
        sheet.cell(r, 14).setText(text(stname));
        sheet.cell(r, 15).setText(text(diags));
        if (!t.isNull(i, kdmtl)) {
            sheet.cell(r, 16).setNumber(static_cast<double>(t.integer(i, kdmtl)));
        }
        sheet.cell(r, 17).setText(text(pname));
        if (progress) {
            progress(i + 1, t.rowCount());
        }
    }
    if (t.rowCount() > 0) {
        sheet.range(QStringLiteral("K:K")).autoFitColumns();
        sheet.range(QStringLiteral("Q:Q")).autoFitColumns();
        sheet.range(kModelRow + 1, 15, kModelRow + t.rowCount(), 16)
            .setHorizontalAlignment(platform::sheet::HAlign::Center);
    }
    sheet.deleteRows(kModelRow);
    return t.rowCount();
}

} // namespace workbooks
