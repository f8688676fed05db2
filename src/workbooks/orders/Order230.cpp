/*
 * Builds a sheet of case counts with one row per institution and four insurer columns for each
 * month. MakeOrder230 lists the institutions with accepted registers in the period, runs the count
 * query once for each, gathers its rows in a 12 by 4 table in memory and writes the cells from
 * that. Captions, counts and totals share one insurer order, so a change to it must be made in all
 * three.
 */
#include "core/data/CodeSets.h"
#include "workbooks/orders/Orders.h"

#include "workbooks/orders/Insurers.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QDate>

#include <array>

namespace workbooks {

// The left join keeps an institution that the lpu table lacks; its name then comes back null and
// is replaced by a caption when the row is written.
const char* const list_lpu =
    "select r.lpu, l.name from reports r left join lpu l on r.lpu = l.id "
    "where r.tip_stac = :ts and r.date_beg between :pDB and :pDE and r.oplat = :oplat "
    "and " SQL_ACCEPTED_REGISTER("r.") " group by r.lpu, l.name order by r.lpu";

// A case counts once per month and insurer code, when it has a sheet paid
// from compulsory insurance.
const char* const q230 =
    "select extract(month from r.date_beg) as months, s.polis, count(distinct s.id_ill) as cnt "
    "from reports r join stacion s on s.repn = r.repn "
    "join mtl m on m.id_ill = s.id_ill "
    "where r.lpu = :lpu and r.tip_stac = :ts and r.date_beg between :pDB and :pDE "
    "and " SQL_ACCEPTED_REGISTER("r.") " and r.oplat = 1 and m.oplat = 1 "
                                       "group by 1, 2 order by 1";

namespace {

using platform::sheet::Worksheet;

constexpr int kTotalColumn = 50; // AX
constexpr int kLastColumn = 53;  // BA

QString careTypeText(int careType) {
    return core::careKindShortCaption(careType);
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeOrder230(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t49.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2"))
        .setText(QStringLiteral("За период: ") + run.options.fromText + QStringLiteral(" - ") +
                 run.options.toText + u' ' + QString::number(run.workYear) +
                 QStringLiteral(". Тип стационара: ") + careTypeText(run.context.analysisCareType));
    sheet.range(QStringLiteral("A3"))
        .setText(QStringLiteral("По состоянию на: ") +
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    // The insurers' captions over each month and over the totals.
    const std::array<QString, 3> names = RegionalInsurerNames(run.db);
    // Blocks 0 to 11 are the months and block 12 the totals: January takes columns 2 to 5, and
    // block 12 starts at 2 + 48 = 50, which is kTotalColumn.
    for (int block = 0; block < 13; ++block) {
        for (int k = 0; k < 4; ++k) {
            sheet.cell(6, 2 + 4 * block + k)
                .setText(k < 3 ? names[static_cast<size_t>(k)] : QStringLiteral("Прочие"));
        }
    }

    platform::fb::Query lpus(run.db, QString::fromLatin1(list_lpu));
    lpus.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    lpus.setParam(QStringLiteral("pDB"), run.context.periodStart);
    lpus.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    lpus.setParam(QStringLiteral("oplat"), run.payMode);
    const platform::fb::ResultTable institutions = lpus.open();
    platform::fb::Query cases(run.db, QString::fromLatin1(q230));
    run.step(0, institutions.rowCount());
    int row = 7;
    for (int i = 0; i < institutions.rowCount(); ++i, ++row) {
        // Starts from zeros for each institution, or the counts of the one before would carry
        // over.
        std::array<std::array<int, 4>, 12> counts{};
        cases.setParam(QStringLiteral("ts"), run.context.analysisCareType);
        cases.setParam(QStringLiteral("pDB"), run.context.periodStart);
        cases.setParam(QStringLiteral("pDE"), run.context.periodEnd);
        cases.setParam(QStringLiteral("lpu"), institutions.integer(i, 0));
        const platform::fb::ResultTable rows = cases.open();
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The query gives the month number without the year, so equal months of different
            // years would be added together. The range check keeps the array index within 0 to 11.
            const int month = static_cast<int>(rows.integer(r, 0));
            if (month >= 1 && month <= 12) {
                // Added, not stored: codes written apart ("2778", "2778 ")
                // are one insurer.
                counts[month - 1][core::byRegionalInsurer(rows.text(r, 1), {0, 1, 2}, 3)] +=
                    static_cast<int>(rows.integer(r, 2));
            }
        }
        // An institution the book lacks is named by its code.
        sheet.cell(row, 1).setText(institutions.isNull(i, 1)
                                       ? core::MissingLpuCaption(institutions.integer(i, 0))
                                       : institutions.text(i, 1).trimmed());
        std::array<int, 4> totals{};
        for (int m = 0; m < 12; ++m) {
            for (int k = 0; k < 4; ++k) {
                // A zero count leaves its cell unwritten. With m counted from 0, March is m = 2
                // and starts at column 4 * 3 - 2 = 10.
                if (counts[m][k] > 0) {
                    sheet.cell(row, 4 * (m + 1) - 2 + k).setNumber(counts[m][k]);
                    totals[k] += counts[m][k];
                }
            }
        }
        // The year's figures per insurer are written as plain numbers, added up from the table
        // above, not as formulas over the months.
        for (int k = 0; k < 4; ++k) {
            if (totals[k] > 0) {
                sheet.cell(row, kTotalColumn + k).setNumber(totals[k]);
            }
        }
        run.step(i + 1, institutions.rowCount());
        run.yield();
    }
    // The loop has moved row past the last institution, so the total goes right below: with three
    // institutions on rows 7 to 9 it is row 10, and its formulas reach 3 rows up.
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    sheet.range(row, 1, row, kLastColumn).setBold(true);
    const int n = institutions.rowCount();
    for (int c = 2; c <= kLastColumn; ++c) {
        if (n > 0) {
            sheet.cell(row, c).setFormula(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
        } else {
            // Nothing listed: 0, not a sum that takes in its own row.
            sheet.cell(row, c).setNumber(0);
        }
    }
    sheet.range(7, 1, row, kLastColumn).frame();
    run.step(0, 0);
    return book;
}

} // namespace workbooks
