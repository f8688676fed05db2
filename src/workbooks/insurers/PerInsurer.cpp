/*
 * Counts paid sheets of local patients by institution and insurer and lays them out as two
 * worksheets, one in percent and one in numbers. ReadPerInsurer runs three queries into
 * PerInsurerData: the insurers give the columns, the institutions the rows, and the counts are
 * looked up by institution id and insurer code. WritePerInsurerWorkbook takes that data without
 * touching the database and writes both sheets side by side, so a cell address means the same
 * institution and insurer in each. Row totals, shares and the total row are mostly formulas and
 * depend on this layout.
 */
#include "workbooks/insurers/PerInsurer.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;

// Rows 1 to 3 hold the titles and row 5 the column heads; the SUM formulas of the total row start
// here.
constexpr int kFirstRow = 6;

// One column per insurer code: a code entered twice in the book of
// insurers must not count its sheets twice.
const char* const kInsurers = "select trim(comp_code) code, min(comp_name) name from company\r\n"
                              "where terr_code = " SQL_HOME_TERRITORY "\r\n"
                              "group by 1\r\n"
                              "order by min(id)";

const char* const kInstitutions = "select id, name from lpu order by id";

// Both period limits are tested, so a register counts only when it lies wholly inside the period;
// one that starts before it or ends after it is left out.
const char* const kSheets =
    "select r.lpu, trim(s.polis) polis, count(*) cnt\r\n"
    "from stacion s\r\n"
    "join reports r on r.repn = s.repn\r\n"
    "join mtl m on m.id_ill = s.id_ill\r\n"
    "where m.oplat = 1 and " SQL_LOCAL_ORIGIN("r.inogor") " and " SQL_ACCEPTED_REGISTER(
        "r.") "\r\n"
              "and r.date_beg >= :p_b and r.date_end <= :p_e\r\n"
              "group by 1, 2";

// Formulas and range addresses need letters: column 4 gives "D".
QString col(int column) {
    return platform::sheet::columnName(column);
}

} // namespace

PerInsurerData ReadPerInsurer(platform::fb::Database& db, const PerInsurerOptions& options) {
    PerInsurerData data;
    const ResultTable insurers = Query(db, QString::fromLatin1(kInsurers)).open();
    for (int r = 0; r < insurers.rowCount(); ++r) {
        data.insurers.append({insurers.text(r, 0).trimmed(), insurers.text(r, 1).trimmed()});
    }
    const ResultTable lpus = Query(db, QString::fromLatin1(kInstitutions)).open();
    for (int r = 0; r < lpus.rowCount(); ++r) {
        data.institutions.append({static_cast<int>(lpus.integer(r, 0)), lpus.text(r, 1).trimmed()});
    }
    Query sheets(db, QString::fromLatin1(kSheets));
    const MonthRange period = MonthRangeOf(options.fromMonth, options.toMonth, options.workYear);
    sheets.setParam(QStringLiteral("p_b"), period.first);
    sheets.setParam(QStringLiteral("p_e"), period.last);
    const ResultTable t = sheets.open();
    for (int r = 0; r < t.rowCount(); ++r) {
        // Adds rather than assigns, so codes that become equal once trimmed share one count. A
        // code missing from the insurers list is stored too, but the writer never asks for it, so
        // it enters neither a column nor a total.
        data.sheets[static_cast<int>(t.integer(r, 0))][t.text(r, 1).trimmed()] += t.integer(r, 2);
    }
    return data;
}

void WritePerInsurerWorkbook(platform::sheet::Workbook& book, const PerInsurerData& data,
                             const PerInsurerOptions& options) {
    platform::sheet::Worksheet& shares = book.sheet(1);
    shares.cell(1, 2).setText(QStringLiteral("Анализ застрахованных по ОМС граждан"));
    shares.cell(2, 2).setText(
        QStringLiteral("по реестрам пролеченных больных (по всем типам стационаров)"));
    shares.cell(3, 2).setText(QStringLiteral("за период: ") + options.fromTitle +
                              QStringLiteral(" - ") + options.toTitle + u' ' +
                              QString::number(options.workYear) + QStringLiteral(" г."));
    // Copied only after the titles are written, so both sheets carry them; the names are set
    // afterwards because they differ.
    platform::sheet::Worksheet& counts = book.copySheetAfter(1, 1);
    shares.setName(QStringLiteral("Стат. в %"));
    counts.setName(QStringLiteral("Стат. в абс"));

    const int insurerCount = static_cast<int>(data.insurers.size());
    // Column A holds the number, B the name, C the total, and the insurers start at D. With two
    // insurers the last column is 5, "E".
    const int lastColumn = 3 + insurerCount;
    const QString last = col(lastColumn);
    // Must come before the loop below, which copies this head cell for every insurer.
    for (platform::sheet::Worksheet* sheet : {&shares, &counts}) {
        sheet->cell(5, 3).setText(QStringLiteral("Всего пролечено (абс.)"));
    }
    for (int i = 0; i < insurerCount; ++i) {
        // Each insurer's head looks like the head of the total.
        shares.cell(5, 3).copyTo(shares.cell(5, 4 + i));
        counts.cell(5, 3).copyTo(counts.cell(5, 4 + i));
        // The copy brought the total's text along with its look, so the text is replaced only now.
        shares.cell(5, 4 + i).setText(data.insurers.at(i).name + QStringLiteral(" (%)"));
        counts.cell(5, 4 + i).setText(data.insurers.at(i).name + QStringLiteral(" (абс)"));
    }

    int r = kFirstRow;
    for (int k = 0; k < data.institutions.size(); ++k, ++r) {
        const PerInsurerData::Institution& lpu = data.institutions.at(k);
        // An institution without sheets gets an empty map here, so it still has its row, filled
        // with zeros.
        const QMap<QString, qint64> byInsurer = data.sheets.value(lpu.id);
        qint64 sum = 0;
        for (platform::sheet::Worksheet* sheet : {&shares, &counts}) {
            sheet->cell(r, 1).setNumber(k + 1);
            sheet->cell(r, 2).setText(lpu.name);
        }
        for (int i = 0; i < insurerCount; ++i) {
            const qint64 n = byInsurer.value(data.insurers.at(i).code);
            sum += n;
            // On the shares sheet this number is provisional: the formula below replaces it when
            // the row has a total, and otherwise the zero stays.
            shares.cell(r, 4 + i).setNumber(static_cast<double>(n));
            counts.cell(r, 4 + i).setNumber(static_cast<double>(n));
        }
        // A plain number on the shares sheet, because the share formulas divide by this cell and a
        // sum over them would refer back to itself. The counts sheet can use a formula: in row 6
        // with two insurers it is "=SUM(D6:E6)".
        shares.cell(r, 3).setNumber(static_cast<double>(sum));
        counts.cell(r, 3).setFormula(
            QStringLiteral("=SUM(D%1:%2%1)").arg(QString::number(r), last));
        // Without this test an institution with no sheets would divide by a zero in column C.
        if (sum > 0) {
            for (int i = 0; i < insurerCount; ++i) {
                const qint64 n = byInsurer.value(data.insurers.at(i).code);
                // With 30 sheets out of 120, row 6 gets "=30*100/C6", which shows 25.
                shares.cell(r, 4 + i).setFormula(QStringLiteral("=%1*100/C%2").arg(n).arg(r));
            }
        }
    }
    // The loop leaves r on the first free row. Three institutions fill rows 6 to 8, so lastRow is
    // 8 and the total goes to row 9.
    const int lastRow = r - 1;
    const int total = r;
    const QString lastCell = last + QString::number(lastRow);
    const QString totalCell = last + QString::number(total);

    core::FrameRange(shares, QStringLiteral("A4"), lastCell);
    shares.cell(total, 2).setText(QStringLiteral("Всего:"));
    // Only column C is totalled on this sheet; the percentages of different institutions do not
    // add up to anything meaningful.
    shares.cell(total, 3).setFormula(QStringLiteral("=SUM(C%1:C%2)").arg(kFirstRow).arg(lastRow));
    shares.range(total, 1, total, lastColumn).setBold(true);
    core::FrameRange(shares, QStringLiteral("A%1").arg(kFirstRow), totalCell);
    shares.range(total, 1, total, lastColumn).setNumberFormat(QStringLiteral("0.00"));
    // Follows the format of the whole total row on purpose: the total is a count, and the other
    // order would give it decimals again.
    shares.cell(total, 3).setNumberFormat(QStringLiteral("0"));
    // With no institutions lastRow is 5, above kFirstRow; the max keeps the range from running
    // backwards.
    shares.range(kFirstRow, 4, std::max(lastRow, kFirstRow), lastColumn)
        .setNumberFormat(QStringLiteral("0.00"));

    core::FrameRange(counts, QStringLiteral("A4"), lastCell);
    // Two rows below the total row, which leaves one empty row between them.
    counts.cell(lastRow + 3, 1).setText(QStringLiteral("Начальник отдела _______________ "));
    core::SetRangeFont(counts, QStringLiteral("A%1").arg(lastRow + 3),
                       QStringLiteral("A%1").arg(lastRow + 3), QStringLiteral("Times New Roman"),
                       10, true, true);
    counts.cell(total, 2).setText(QStringLiteral("Всего:"));
    // Here every column from C on is a count, so each gets its own total: for column D and three
    // institutions, "=SUM(D6:D8)".
    for (int c = 3; c <= lastColumn; ++c) {
        counts.cell(total, c).setFormula(
            QStringLiteral("=SUM(%1%2:%1%3)").arg(col(c)).arg(kFirstRow).arg(lastRow));
    }
    counts.range(total, 1, total, lastColumn).setBold(true);
    counts.range(kFirstRow, 3, total, lastColumn).setNumberFormat(QStringLiteral("0"));
    core::FrameRange(counts, QStringLiteral("A%1").arg(kFirstRow), totalCell);

    book.activate(shares);
    shares.cell(1, 1).select();
}

} // namespace workbooks
