/*
 * Builds the summary of inpatient sheets by diagnosis-related group. One query gives the groups,
 * the other the sheets, bed days and cost summed per diagnosis, operated or not. MakeKsgSvod gives
 * each diagnosis to the first group whose code list covers it, moves operated cases to the
 * surgical group of the same list, then writes one row per group and a total row into the
 * template. The order of the groups decides both the matching and the row numbers, so the sort of
 * the first query is part of the result.
 */
#include "workbooks/ksgsum/KsgSummary.h"
#include "core/data/CodeSets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>

#include <cmath>

#include <vector>

namespace workbooks {

// The groups with an open cost row. Groups of one code list are ordered
// therapeutic first, then by id, so that the order is the same every run
// and the surgical twin follows its group.
const char* const qSvodKSG = "select k.id, k.code, coalesce(k.operat, 0) as operat "
                             "from ksg k join ksg_cost c on c.ksg_id = k.id and c.dateto is null "
                             "order by k.code, 3, k.id";

// The sheets per diagnosis and whether the case was operated on: every
// sheet of a diagnosis falls into one group, so the groups are sums of
// these rows.
const char* const qSvodKsgMtl =
    "select x.stac_diag, x.operated, count(*) as sheets, sum(x.kd) as kd, "
    "sum(x.cost_trp) as cost "
    "from (select m.stac_diag, m.kd, m.cost_trp, "
    "iif(exists(select 1 from operat o where o.id_ill = m.id_ill), 1, 0) as operated "
    "from mtl m join reports r on r.repn = m.repn "
    "where r.oplat = 1 and " SQL_ACCEPTED_REGISTER(
        "r.") " "
              "and r.date_beg >= :db and r.date_end <= :de "
              "and m.stan_lecen in (1, 4) and m.stan_obsl in (1, 4) and m.vidmtl = 0 "
              "and r.tip_stac = 1 %lpu) x "
              "group by x.stac_diag, x.operated";

namespace {

// One row of the report. `twin` is an index into the vector of groups, -1 when the code list has
// no surgical group. `twinLabel` is set once an operated case arrives, and the row's name then
// gets the surgical note.
struct Group {
    QString code; // the code list as stored
    QString list; // trimmed, as the matcher reads it
    bool surgical;
    int twin = -1; // the surgical group of the same code list
    int sheets = 0;
    qint64 bedDays = 0;
    double cost = 0;
    bool twinLabel = false;
};

} // namespace

// Gives null, after a warning, when no sheet falls into the period; the template is not opened
// then.
std::unique_ptr<platform::sheet::Workbook> MakeKsgSvod(GeneratorRun& run) {
    run.step(0, 0);
    platform::fb::Query groupsQuery(run.db, QString::fromLatin1(qSvodKSG));
    const platform::fb::ResultTable groupRows = groupsQuery.open();
    platform::fb::Query sheetsQuery(run.db, QString::fromLatin1(qSvodKsgMtl));
    sheetsQuery.setParam(QStringLiteral("db"), run.context.periodStart);
    sheetsQuery.setParam(QStringLiteral("de"), run.context.periodEnd);
    // The macro puts a piece of query text in place of %lpu: nothing for all institutions, else
    // one more condition such as "and r.lpu=12".
    sheetsQuery.setMacro(QStringLiteral("lpu"),
                         run.options.cbAllLpu ? QString()
                                              : QStringLiteral("and r.lpu=%1").arg(run.lpuId));
    const platform::fb::ResultTable sheets = sheetsQuery.open();
    if (sheets.rowCount() == 0) {
        run.talk.tell(QStringLiteral("За выбранный период не принято ни одного отчета"),
                      QStringLiteral("Внимание"), NoticeKind::Warning);
        return nullptr;
    }

    std::vector<Group> groups;
    groups.reserve(static_cast<size_t>(groupRows.rowCount()));
    QHash<QString, int> surgicalOf;
    for (int r = 0; r < groupRows.rowCount(); ++r) {
        Group g;
        g.code = groupRows.text(r, 1);
        g.list = g.code.trimmed();
        g.surgical = groupRows.integer(r, 2) == 1;
        if (g.surgical && !surgicalOf.contains(g.code)) {
            surgicalOf.insert(g.code, static_cast<int>(groups.size()));
        }
        groups.push_back(std::move(g));
    }
    // A second pass, because the sort puts a therapeutic group before its surgical one, which is
    // not known yet while the first is read. The first surgical group of a list finds itself here.
    for (Group& g : groups) {
        g.twin = surgicalOf.value(g.code, -1);
    }

    const int total = sheets.rowCount();
    run.step(0, total);
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\T60.xlt"));
    platform::sheet::Worksheet& s = book->sheet(1);
    s.range(QStringLiteral("A2"))
        .setText(run.options.cbAllLpu ? QStringLiteral("Все ЛПУ") : run.lpuName.trimmed());
    s.range(QStringLiteral("A3"))
        .setText(QStringLiteral("За период: ") + run.options.fromText + QStringLiteral(" - ") +
                 run.options.toText + u' ' + QString::number(run.workYear) + QStringLiteral("г."));

    // One diagnosis finds the same group every time.
    QHash<QString, int> groupOfDiagnosis;
    for (int r = 0; r < total; ++r) {
        const QString diagnosis = sheets.text(r, 0).trimmed();
        auto found = groupOfDiagnosis.constFind(diagnosis);
        if (found == groupOfDiagnosis.constEnd()) {
            // A miss is stored as -1 too, so that a diagnosis outside all lists is searched once;
            // its sheets go into no row and so not into the total either.
            int match = -1;
            for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
                if (MkbListMatch(diagnosis, groups[static_cast<size_t>(i)].list)) {
                    match = i;
                    break;
                }
            }
            found = groupOfDiagnosis.insert(diagnosis, match);
        }
        int index = found.value();
        if (index >= 0) {
            const Group& matched = groups[static_cast<size_t>(index)];
            // With a therapeutic group at index 4 and its twin at 5, operated sheets go to 5 and
            // the others stay at 4.
            if (matched.twin >= 0 && sheets.integer(r, 1) == 1) {
                index = matched.twin;
                groups[static_cast<size_t>(index)].twinLabel = true;
            }
            Group& g = groups[static_cast<size_t>(index)];
            g.sheets += static_cast<int>(sheets.integer(r, 2));
            g.bedDays += sheets.integer(r, 3);
            g.cost += sheets.number(r, 4);
        }
        // Progress goes out at the first row, after every 256 more and at the last, so that it
        // ends at the total.
        if (r % 256 == 0 || r + 1 == total) {
            run.step(r + 1, total);
            run.yield();
        }
    }

    const int n = static_cast<int>(groups.size());
    for (int i = 0; i < n; ++i) {
        const Group& g = groups[static_cast<size_t>(i)];
        const int row = 7 + i;
        s.cell(row, 1).setNumber(i + 1);
        s.cell(row, 2).setText(
            g.twinLabel ? g.code + QStringLiteral(" (хирургическое вмешательство)") : g.code);
        // Groups without sheets keep these cells unwritten, which also keeps the average from
        // dividing by zero. 25 bed days on 4 sheets give 6.25.
        if (g.sheets > 0) {
            s.cell(row, 3).setNumber(g.sheets);
            s.cell(row, 4).setNumber(static_cast<double>(g.bedDays));
            // A sum of many kopeck amounts carries binary noise that depends
            // on the order it is added in; the cell holds whole kopecks.
            s.cell(row, 5).setNumber(std::round(g.cost * 100) / 100);
            s.cell(row, 6).setNumber(static_cast<double>(g.bedDays) / g.sheets);
        }
    }
    const int totalRow = 7 + n;
    s.range(6, 1, totalRow, 6).frame();
    s.cell(totalRow, 2).setText(QStringLiteral("Итого"));
    s.range(totalRow, 1, totalRow, 5).setBold(true);
    for (int column = 3; column <= 5; ++column) {
        // With 3 groups in rows 7 to 9 the total row is 10 and the formula adds R[-3] to R[-1].
        // Without groups the span would take in the total cell itself, so a plain 0 is written.
        if (n > 0) {
            s.cell(totalRow, column).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
        } else {
            s.cell(totalRow, column).setNumber(0);
        }
    }
    s.range(7, 5, totalRow, 5).setNumberFormat(QStringLiteral("#,##0.00"));
    s.range(7, 6, totalRow, 6).setNumberFormat(QStringLiteral("0.00"));
    s.range(7, 2, totalRow, 2).setWrapText(true);
    run.step(0, 0);
    run.talk.tell(QStringLiteral("Формирование завершено!"), QStringLiteral("Сообщение"));
    return book;
}

} // namespace workbooks
