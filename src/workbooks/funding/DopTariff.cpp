/*
 * Fills a template with cases and sums by institution, split into two pairs of columns by insurer.
 * The ticked payment boxes decide both the statement's parameters and the wording of the title.
 * The statement's sorting lets one loop open a line per institution, add figures into it and leave
 * the row sums to formulas.
 */
#include "workbooks/funding/DopTariff.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/CellRoutines.h"
#include "workbooks/kit/LpuSheets.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

namespace workbooks {

// Rows are grouped and sorted by institution first, which MakeDopTarifSvod needs to see where one
// ends. A patient whose territory differs from the home one gets '10000' for a policy, so such
// patients merge into one row. The dopfond conditions bind oplat 1 and 6 to their own parameters,
// the value 2 switches a condition off, and oplat 7 passes both.
const char* const DopTariffSql =
    "select r.lpu, l.name, iif(s.pol_obl <> '" SQL_HOME_TERRITORY "', '10000', s.polis) as polis, "
    "count(distinct s.id_ill) as cnt, sum(m.dopcost) as cost "
    "from stacion s join mtl m on m.id_ill = s.id_ill "
    "join reports r on r.repn = s.repn "
    "left join lpu l on l.id = r.lpu "
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat in (:oplat1, :oplat2, :oplat3) "
              "and m.oplat = r.oplat and coalesce(m.ocncost, 0) > 0 "
              "and (coalesce(s.dopfond, 0) = :df_oms or :df_oms = 2 or r.oplat <> 1) "
              "and (coalesce(s.dopfond, 0) = :df_vmp or :df_vmp = 2 or r.oplat <> 6) "
              "and s.sum_mek is null and coalesce(m.dopcost, 0) > 0 "
              "group by 1, 2, 3 order by 1, 2, 3";

namespace {

using platform::sheet::Worksheet;

constexpr int kFirstRow = 5;

} // namespace

// A ticked box adds its name with a trailing plus, and the last plus is cut: boxes 0 and 2 give
// "СМП+Реабил.".
QString DopTariffPaymentText(const AnalysisOptions& o) {
    QString text;
    if (o.cbOplat[0]) {
        text += QStringLiteral("СМП+");
    }
    if (o.cbOplat[1]) {
        text += QStringLiteral("ВМП+");
    }
    if (o.cbOplat[2]) {
        text += QStringLiteral("Реабил.+");
    }
    if (text.endsWith(u'+')) {
        text.chop(1);
    }
    return text;
}

std::unique_ptr<platform::sheet::Workbook> MakeDopTarifSvod(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    auto book = OpenTemplateOrTell(run, QStringLiteral("tDC15.xlt"));
    if (!book) {
        return nullptr;
    }
    Worksheet& sheet = book->sheet(1);
    platform::fb::Query query(run.db, QString::fromLatin1(DopTariffSql));
    // An unticked source sends 0 in place of its code, so the statement keeps its three-member
    // list.
    query.setParam(QStringLiteral("oplat1"), o.cbOplat[0] ? 1 : 0);
    query.setParam(QStringLiteral("oplat2"), o.cbOplat[1] ? 6 : 0);
    query.setParam(QStringLiteral("oplat3"), o.cbOplat[2] ? 7 : 0);
    // Reserve-fund cases stay out of this summary.
    query.setParam(QStringLiteral("df_oms"), 0);
    query.setParam(QStringLiteral("df_vmp"), 0);
    const platform::fb::ResultTable rows = query.open();

    sheet.range(QStringLiteral("A1"))
        .setText(QStringLiteral("Стоимость медицинской помощи по \"Дополнительному тарифу\", "
                                "специализированная медицинская помощь (") +
                 DopTariffPaymentText(o) + u')');

    int row = kFirstRow - 1;
    qint64 lpu = -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A changed code starts a new line; row begins one above the first line because it is
        // advanced before use.
        if (rows.integer(r, 0) != lpu) {
            lpu = rows.integer(r, 0);
            ++row;
            // An institution the book lacks is named by its code.
            sheet.cell(row, 1).setText(rows.isNull(r, 1) ? core::MissingLpuCaption(lpu)
                                                         : rows.text(r, 1).trimmed());
            // Column 2 becomes D + F and column 3 becomes E + G, the cases and sums of both
            // insurer groups.
            sheet.range(row, 2, row, 3).setFormulaR1C1(QStringLiteral("=RC[2]+RC[4]"));
        }
        // The second local insurer and the out-of-region patients share one
        // pair of columns: their figures are added there.
        const int col =
            core::regionalInsurerOf(rows.text(r, 2)) == core::RegionalInsurer::First ? 4 : 6;
        AddToCell(sheet, row, col, rows.number(r, 3));
        AddToCell(sheet, row, col + 1, rows.number(r, 4));
    }
    const int total = row + 1;
    // k is the number of institution rows. With three, total is row 8 and the sum spans rows 5 to
    // 7; with none, the formula would refer to its own cell, so zeros are written.
    const int k = total - kFirstRow;
    sheet.cell(total, 1).setText(QStringLiteral("ИТОГО:"));
    sheet.range(total, 1, total, 7).setBold(true);
    for (int c = 2; c <= 7; ++c) {
        if (k == 0) {
            sheet.cell(total, c).setNumber(0);
        } else {
            sheet.cell(total, c).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(k));
        }
    }
    sheet.range(kFirstRow, 1, total, 7).frame();
    for (int c : {3, 5, 7}) {
        sheet.range(kFirstRow, c, total, c).setNumberFormat(QStringLiteral("#,##0.00"));
    }
    return book;
}

} // namespace workbooks
