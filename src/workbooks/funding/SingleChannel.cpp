/*
 * Fills a two-sheet workbook with figures per institution for the run's period, one row per query
 * record from row 7 down and a total row beneath. Two statements with the same four parameters
 * feed it: the first fills the general sheet and decides whether there is a book at all, the
 * second fills the day sheet. Both sheets share the helpers for names, non-zero cells and totals,
 * and the totals rely on the data rows being contiguous from row 7.
 */
#include "workbooks/funding/SingleChannel.h"

#include "core/data/LpuSql.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

// The parameter names here must match those bound in setParams, which serves both statements.
const char* const SVOD_ONECH = "select * from svod_onech(:pdb, :pde, :i1, :i2)";
const char* const SVOD_ONECH2 = "select * from svod_onech2(:pdb, :pde, :i1, :i2)";

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;
using platform::sheet::Worksheet;

// Every figure is written when it is not 0, so that a row's total always
// equals the parts the user sees beside it.
void writeNonZero(Worksheet& sheet, int row, int col, double value) {
    // A zero leaves the cell as the template has it; sums still work, since a blank counts as 0 in
    // them. Negative values are written.
    if (value != 0) {
        sheet.cell(row, col).setNumber(value);
    }
}

// An institution the book lacks comes without a name.
QString lpuName(const ResultTable& rows, int r) {
    const int name = rows.requireColumn(QStringLiteral("LPU_NAME"));
    return rows.isNull(r, name) ? core::MissingLpuCaption(rows.integer(r, QStringLiteral("LPU")))
                                : rows.text(r, name).trimmed();
}

// The total row below `count` rows; zeros when there is none, never a sum
// over the total's own row.
void writeTotalRow(Worksheet& sheet, int row, int lastCol, int count) {
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    sheet.range(row, 1, row, lastCol).setBold(true);
    if (count <= 0) {
        // With no data rows the relative range would start at R[0], the total's own row, and make
        // a circular reference, so plain zeros go in instead.
        for (int c = 2; c <= lastCol; ++c) {
            sheet.cell(row, c).setNumber(0);
        }
    } else {
        // Each cell keeps the number format of its column.
        sheet.range(row, 2, row, lastCol)
            .setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(count));
    }
    // The frame starts at row 7, the first data row, and takes in the total; with no data it
    // surrounds the total row alone.
    sheet.range(7, 1, row, lastCol).frame();
}

void setParams(Query& query, const GeneratorRun& run, const std::pair<QString, QString>& origin) {
    query.setParam(QStringLiteral("pdb"), run.context.periodStart);
    query.setParam(QStringLiteral("pde"), run.context.periodEnd);
    query.setParam(QStringLiteral("i1"), origin.first);
    query.setParam(QStringLiteral("i2"), origin.second);
}

} // namespace

// Turns the origin choice into the values for i1 and i2: 1 gives 0 and 0, 2 gives 1 and 1, and any
// other number falls to the pair 0 and 1.
std::pair<QString, QString> OriginPair(int rgIng) {
    switch (rgIng) {
    case 1:
        return {QStringLiteral("0"), QStringLiteral("0")};
    case 2:
        return {QStringLiteral("1"), QStringLiteral("1")};
    default:
        return {QStringLiteral("0"), QStringLiteral("1")};
    }
}

// Returns null, after telling the user, when the first statement yields no rows, so callers must
// check the result. An empty second statement does not stop the book: the day sheet then gets only
// a total row of zeros.
std::unique_ptr<platform::sheet::Workbook> MakeOnechSvod(GeneratorRun& run) {
    const auto origin = OriginPair(run.options.rgIng);
    Query general(run.db, QString::fromUtf8(SVOD_ONECH));
    setParams(general, run, origin);
    const ResultTable rows = general.open();
    if (rows.rowCount() == 0) {
        run.talk.tell(QString::fromUtf8(kNoOnechData), QStringLiteral("Внимание"),
                      NoticeKind::Warning);
        return nullptr;
    }

    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t56.xlt"));
    book->activeSheet().cell(2, 1).setText(QStringLiteral("За период: ") + run.options.fromText +
                                           QStringLiteral(" - ") + run.options.toText + u' ' +
                                           QString::number(run.workYear) + QStringLiteral(". "));

    Worksheet& all = book->sheet(QStringLiteral("ОБЩИЙ"));
    Worksheet& day = book->sheet(QStringLiteral("СЗП"));
    book->activate(all);
    int row = 7;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        auto field = [&](const char* name) { return rows.number(r, QString::fromLatin1(name)); };
        all.cell(row, 1).setText(lpuName(rows, r));
        // The order matters, because the columns and sums below go by index: 0 to 2 are ST, 3 to 5
        // SZP_ATT, 6 to 8 SZP_FOR, each as VOL, TP, ON. They land in columns 2 to 10.
        const double parts[] = {field("ST_VOL"),      field("ST_TP"),      field("ST_ON"),
                                field("SZP_ATT_VOL"), field("SZP_ATT_TP"), field("SZP_ATT_ON"),
                                field("SZP_FOR_VOL"), field("SZP_FOR_TP"), field("SZP_FOR_ON")};
        for (int p = 0; p < 9; ++p) {
            writeNonZero(all, row, 2 + p, parts[p]);
        }
        for (int p = 0; p < 3; ++p) {
            // Columns 11 to 13 add the ATT and FOR parts of the same measure; for p = 1 that is
            // parts[4] + parts[7], the two TP values, in column 12.
            writeNonZero(all, row, 11 + p, parts[3 + p] + parts[6 + p]);
        }
        // The sum of the three ON values is written even when it is 0, unlike the cells before it.
        all.cell(row, 14).setNumber(parts[2] + parts[5] + parts[8]);
        run.yield();
    }
    // After the loop, row is the first free one: 3 records leave it at 10, and the total sums rows
    // 7 to 9.
    writeTotalRow(all, row, 14, rows.rowCount());

    book->activate(day);
    Query kinds(run.db, QString::fromUtf8(SVOD_ONECH2));
    setParams(kinds, run, origin);
    const ResultTable dayRows = kinds.open();
    row = 7;
    for (int r = 0; r < dayRows.rowCount(); ++r, ++row) {
        day.cell(row, 1).setText(lpuName(dayRows, r));
        for (int k = 2; k <= 4; ++k) {
            // Each k owns nine columns, six values and three sums, so the blocks start at 2, 11
            // and 20 and the last ends at 28, the width given to the total row.
            const int b = 2 + 9 * (k - 2);
            int col = b;
            for (const char* group : {"ATT", "FOR"}) {
                for (const char* part : {"VOL", "TP", "ON"}) {
                    // The field name ends in k, for instance ATT_VOL2 for the first cell of the
                    // first block.
                    writeNonZero(day, row, col++,
                                 dayRows.number(r, QStringLiteral("%1_%2%3")
                                                       .arg(QString::fromLatin1(group),
                                                            QString::fromLatin1(part))
                                                       .arg(k)));
                }
            }
            // For k = 2 this fills columns 8 to 10, where column 8 adds columns 2 and 5, the ATT
            // and FOR volumes.
            day.range(row, b + 6, row, b + 8).setFormulaR1C1(QStringLiteral("=RC[-6]+RC[-3]"));
        }
        run.yield();
    }
    writeTotalRow(day, row, 28, dayRows.rowCount());

    book->activate(all);
    return book;
}

} // namespace workbooks
