/*
 * Summarises cases by method group, first for all institutions together and then on one sheet for
 * each. The same grouped statement runs twice, the second time split by institution, and both
 * results are written through one map from group to row. The order of steps matters: the summary
 * gets its group codes, total line and formats, the institution sheets are copied from that
 * skeleton, and only then are figures filled in.
 */
#include "workbooks/services/VmpSummary.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/LpuSheets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QHash>

namespace workbooks {

// Shared by both statements, so the institutions that get a sheet are chosen by the same case
// conditions as the figures. It begins and ends with a blank because it is pasted directly between
// SQL keywords. With :nsz at 2 the dopfond test is dropped; otherwise a null dopfond counts as 0.
#define VMP_CASES                                                                                  \
    " " SQL_ACCEPTED_REGISTER("r.") " and r.oplat = :oplat2 and r.tip_stac = 1 "                   \
                                    "and r.date_beg >= :dbeg and r.date_end <= :dend "             \
                                    "%inog "                                                       \
                                    "and (coalesce(s.dopfond, 0) = :nsz or :nsz = 2) %filters "

// The join yields a row per case, hence the distinct. Methods aren't looked at here, so an
// institution whose cases fall in no group still gets a sheet, with its figures left empty.
const char* const VmpLpus = "select distinct l.id, l.name from lpu l "
                            "join reports r on l.id = r.lpu "
                            "join stacion s on s.repn = r.repn "
                            "where" VMP_CASES "order by l.id";

// A sheet counts in the group of its method valid on the discharge day; a
// method without such a row counts nowhere.
const char* const VmpGroups =
    "select v.grp %lpu_col, count(distinct s.id_ill) as cnt, sum(m.kdoms) as kdoms, "
    "sum(m.ocncost) as cost "
    "from reports r join stacion s on s.repn = r.repn "
    "join mtl m on m.id_ill = s.id_ill "
    "join vmp v on v.met_kod = m.vmp_met "
    "and (v.datefrom <= s.out_stac or v.datefrom is null) "
    "and (v.dateto >= s.out_stac or v.dateto is null) "
    "where m.oplat = r.oplat and" VMP_CASES "group by v.grp %lpu_col order by v.grp %lpu_col";

#undef VMP_CASES

namespace {

using platform::sheet::Worksheet;

// Shared by the summary and its copies, so one row number is valid on all of them.
constexpr int kFirstRow = 6;

// Leaves lpu_col alone, since only the run split by institution needs it.
void setParams(platform::fb::Query& query, const GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    query.setParam(QStringLiteral("oplat2"), o.cbOplat[1] || o.cbOplat[4] ? 6 : 0);
    query.setParam(QStringLiteral("nsz"), ReserveFundMode(o.cbOplat[1], o.cbOplat[4]));
    query.setMacro(QStringLiteral("inog"), OriginFilter(o, QStringLiteral("r.inogor")));
    query.setParam(QStringLiteral("dbeg"), PlanPeriodStart(run));
    query.setParam(QStringLiteral("dend"), PlanPeriodEnd(run));
    query.setMacro(QStringLiteral("filters"),
                   SampleFilter(o.rgTip) + LpuInFilter(run.selectedLpus));
}

// Reads by name because the added institution column shifts the positions of the figures. The
// columns 3, 6 and 9 must match those totalled in MakeVmpSvod.
void writeFigures(Worksheet& sheet, int row, const platform::fb::ResultTable& rows, int r) {
    sheet.cell(row, 3).setNumber(rows.number(r, QStringLiteral("kdoms")));
    sheet.cell(row, 6).setNumber(rows.number(r, QStringLiteral("cnt")));
    sheet.cell(row, 9).setNumber(rows.number(r, QStringLiteral("cost")));
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeVmpSvod(GeneratorRun& run) {
    auto book = OpenCheckedTemplate(run, QStringLiteral("\\tVMP_pf.xlt"));
    if (!book) {
        return nullptr;
    }
    Worksheet& summary = book->sheet(1);
    summary.setName(QStringLiteral("Все ЛПУ"));
    summary.range(QStringLiteral("A3"))
        .setText(QStringLiteral("ПЕРИОД: ") + PlanPeriodText(run.options, run.workYear));

    platform::fb::Query groupQuery(run.db, QString::fromLatin1(VmpGroups));
    setParams(groupQuery, run);
    const platform::fb::ResultTable groups = groupQuery.open();
    const int n = groups.rowCount();
    // Built from the overall run, which has the same filters as the split one, so it fixes the row
    // of each group for every sheet.
    QHash<qint64, int> rowOfGroup;
    for (int i = 0; i < n; ++i) {
        summary.cell(kFirstRow + i, 1).setNumber(static_cast<double>(groups.integer(i, 0)));
        rowOfGroup.insert(groups.integer(i, 0), kFirstRow + i);
    }
    // With 4 groups the codes fill rows 6 to 9 and the total stands in row 10, adding R[-4] to
    // R[-1].
    const int total = kFirstRow + n;
    summary.cell(total, 1).setText(QStringLiteral("Итого:"));
    summary.range(kFirstRow, 1, total, 10).frame();
    summary.range(kFirstRow, 9, total, 9).setNumberFormat(QStringLiteral("#,##0.00"));
    for (int c : {3, 6, 9}) {
        // Without groups the range would start at R[-0], the total's own cell, and refer to
        // itself, so a plain 0 is written.
        if (n == 0) {
            summary.cell(total, c).setNumber(0);
        } else {
            summary.cell(total, c).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
        }
    }
    run.yield();

    // Every institution's sheet starts as a copy of the summary's skeleton.
    platform::fb::Query lpuQuery(run.db, QString::fromLatin1(VmpLpus));
    setParams(lpuQuery, run);
    const platform::fb::ResultTable lpus = lpuQuery.open();
    LpuSheets sheets;
    for (int k = 0; k < lpus.rowCount(); ++k) {
        sheets.add(*book, static_cast<int>(lpus.integer(k, 0)), lpus.text(k, 1));
    }
    // Held back until the copies exist; otherwise an institution without cases in some group would
    // keep the overall figures in that row.
    for (int i = 0; i < n; ++i) {
        writeFigures(summary, kFirstRow + i, groups, i);
    }

    platform::fb::Query perLpu(run.db, QString::fromLatin1(VmpGroups));
    // Adds the institution to the select list, the grouping and the order at once, which makes
    // column 0 the group and column 1 the institution.
    perLpu.setMacro(QStringLiteral("lpu_col"), QStringLiteral(", r.lpu"));
    setParams(perLpu, run);
    const platform::fb::ResultTable figures = perLpu.open();
    run.step(0, figures.rowCount());
    for (int r = 0; r < figures.rowCount(); ++r) {
        const LpuSheet* lpu = sheets.find(static_cast<int>(figures.integer(r, 1)));
        const auto row = rowOfGroup.constFind(figures.integer(r, 0));
        // Figures without a sheet or a group row are passed over. A group the institution lacks
        // stays blank on its sheet, and the copied sum ignores blank cells.
        if (lpu && row != rowOfGroup.constEnd()) {
            writeFigures(book->sheet(lpu->sheet), *row, figures, r);
        }
        run.step(r + 1, figures.rowCount());
    }
    book->activate(summary);
    return book;
}

} // namespace workbooks
