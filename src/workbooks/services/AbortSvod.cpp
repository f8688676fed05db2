/*
 * Fills the abortion template with a case count and a cost for each diagnosis group. MakeAbortSvod
 * checks the origin boxes, opens the template and writes the period, then calls ReadAbortGroups,
 * which builds one aggregate statement and returns its result. Both functions walk kAbortRows by
 * index, so its order ties together the parameters, the result columns and the sheet rows.
 */
#include "workbooks/services/AbortSvod.h"
#include "core/data/CodeSets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

namespace {

// Every diagnosis group in one pass over the period's sheets, a pair of
// columns per group (%columns, each its own :DS<n>): a statement per group
// would read them all once for each.
const char* const AbortGroupsSql =
    "select %columns from STACION S\r\n"
    "join MTL M on M.ID_ILL = S.ID_ILL\r\n"
    "join REPORTS R on R.REPN = M.REPN\r\n"
    "where " SQL_ACCEPTED_REGISTER("R.") " and R.OPLAT = 1 and M.OPLAT = R.OPLAT\r\n"
                                         "and S.SUM_MEK is null\r\n"
                                         "%origin\r\n"
                                         "and extract(month from R.DATE_BEG) >= :MN1 and "
                                         "extract(month from R.DATE_END) <= :MN2\r\n"
                                         "and (%groups)%lpus";

} // namespace

platform::fb::ResultTable ReadAbortGroups(GeneratorRun& run) {
    // The institutions chosen in the list; their ids come from the grid,
    // and only numbers go into the text.
    QStringList ids;
    for (const QString& id : run.selectedLpus) {
        bool ok = false;
        const int value = id.trimmed().toInt(&ok);
        if (ok) {
            ids << QString::number(value);
        }
    }
    QStringList columns;
    QStringList anyGroup;
    for (size_t i = 0; i < std::size(kAbortRows); ++i) {
        // One condition serves both the group's columns and the overall filter. For i = 1 it reads
        // M.STAC_DIAG like :DS1 || '%', and :DS1 is bound to O04 below, so O04.9 matches too.
        const QString when = QStringLiteral("M.STAC_DIAG like :DS%1 || '%'").arg(i);
        // A case joins to several sheets, so its ID_ILL is counted once per group, while the cost
        // adds up every matching sheet. Sheets outside the group give null, which both aggregates
        // skip. A case with sheets in two groups counts in both.
        columns << QStringLiteral("count(distinct iif(%1, S.ID_ILL, null)) CNT%2").arg(when).arg(i)
                << QStringLiteral("sum(iif(%1, M.OCNCOST, null)) COST%2").arg(when).arg(i);
        anyGroup << when;
    }
    platform::fb::Query query(run.db, QString::fromLatin1(AbortGroupsSql));
    query.setMacro(QStringLiteral("columns"), columns.join(QStringLiteral(", ")));
    query.setMacro(QStringLiteral("groups"), anyGroup.join(QStringLiteral(" or ")));
    // Ids 5 and 12 add "and R.LPU in (5,12)"; an empty list adds no condition.
    query.setMacro(QStringLiteral("lpus"),
                   ids.isEmpty() ? QString()
                                 : QStringLiteral("\r\nand R.LPU in (") + ids.join(u',') + u')');
    query.setMacro(QStringLiteral("origin"), OriginFilter(run.options, QStringLiteral("R.INOGOR")));
    query.setParam(QStringLiteral("MN1"), run.options.fromMonth);
    query.setParam(QStringLiteral("MN2"), run.options.toMonth);
    for (size_t i = 0; i < std::size(kAbortRows); ++i) {
        query.setParam(QStringLiteral("DS%1").arg(i), QString::fromLatin1(kAbortRows[i].prefix));
    }
    return query.open();
}

std::unique_ptr<platform::sheet::Workbook> MakeAbortSvod(GeneratorRun& run) {
    // Stops before the template is opened or the query run.
    if (!run.options.cbMest && !run.options.cbInog) {
        run.talk.tell(QString::fromUtf8(kNoPatientsChosen), QStringLiteral("Внимание"),
                      NoticeKind::Warning);
        return nullptr;
    }
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t128_abort.xlt"));
    platform::sheet::Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A4"))
        .setText(run.options.fromText + QStringLiteral(" - ") + run.options.toText + u' ' +
                 QString::number(run.workYear));
    const platform::fb::ResultTable rows = ReadAbortGroups(run);
    const bool any = rows.rowCount() > 0;
    for (size_t i = 0; i < std::size(kAbortRows); ++i) {
        // Result columns count from 0 and come in pairs: group 2 (O06) has its count in column 4
        // and its cost in column 5, and both go to sheet row 11.
        const int column = static_cast<int>(i) * 2;
        sheet.cell(kAbortRows[i].row, 4)
            .setNumber(any ? static_cast<double>(rows.integer(0, column)) : 0);
        sheet.cell(kAbortRows[i].row, 5).setNumber(any ? rows.number(0, column + 1) : 0);
    }
    run.yield();
    return book;
}

} // namespace workbooks
