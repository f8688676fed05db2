/*
 * Fills a template with planned and actual case numbers for the institutions listed in
 * sort_lpu_tpgg, in two groups: type 1 and the other types. Both statements run over a connection
 * opened for this report, which is closed before the sheet is written. Each starts from the same
 * list in the same order, and the rows are paired by position. Planned numbers are also summed in
 * memory, to decide whether the total row gets a ratio.
 */
#include "workbooks/plans/TerritorialProgramme.h"
#include "core/data/CodeSets.h"
#include "platform/fb/EngineErrorText.h"

#include "workbooks/kit/LpuSheets.h"

#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

namespace workbooks {

// Treats a null amount as 0, so one empty column does not void the sum. The text has no
// parentheses of its own; it fits between the commas of iif but would need them inside a larger
// expression.
#define TPGG_PLANNED                                                                               \
    "coalesce(p2.pgr_m, 0) + coalesce(p2.pgs_m, 0) + coalesce(p2.pgg_m, 0) + coalesce(p2.pgk_m, "  \
    "0)"

// The left join keeps listed institutions that have no plan, with null sums. Results are read by
// position: 1 is the name, 3 and 4 the planned numbers, so columns must not be reordered. In the
// source test, "and" binds tighter than "or", which ties each fund mode to its own payment source.
const char* const TpggPlan =
    "select sl.row_no as num, sl.lpu_name, sl.lpu as lpu_id, pl.pg1, pl.pg2 "
    "from sort_lpu_tpgg sl left join "
    "(select p.lpu, sum(iif(p.ts = 1, " TPGG_PLANNED ", 0)) as pg1, "
    "sum(iif(p.ts <> 1, " TPGG_PLANNED ", 0)) as pg2 "
    "from planindex p join plan2month p2 on p2.plan_idx = p.id "
    "where p.ts in (:ts1, :ts2, :ts3, :ts4) and p2.n_month between :m1 and :m2 "
    "and ((coalesce(p.nsz, 0) = :dfOMS or :dfOMS = 2) and p.oplat = :opl1 "
    "or (coalesce(p.nsz, 0) = :dfVMP or :dfVMP = 2) and p.oplat = :opl2 or p.oplat = :opl3) "
    "group by p.lpu) pl on pl.lpu = sl.lpu "
    "order by sl.row_no";

// A day-care case counts through its sheets whose staged operations (of a
// group valid on the discharge day) start at stage 1, or that have none.
const char* const TpggFact =
    "select sl.row_no as num, f.cnt1, f.cnt2 from sort_lpu_tpgg sl left join "
    "(select c.lpu, count(distinct iif(c.tip_stac = 1, c.id_ill, null)) as cnt1, "
    "count(distinct iif(c.tip_stac <> 1 and c.stage = 1, c.id_ill, null)) as cnt2 from "
    "(select r.lpu, r.tip_stac, s.id_ill, "
    "coalesce((select min(sk.stage) from operat o "
    "join stage_ksg sk on sk.uslug = o.uslug "
    "join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = sk.uslug "
    "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
    "and g.dbeg <= s.out_stac and (g.dend >= s.out_stac or g.dend is null)), 1) as stage "
    "from stacion s join mtl m on m.id_ill = s.id_ill "
    "join reports r on r.repn = s.repn "
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and m.oplat = r.oplat "
              "and ((coalesce(s.dopfond, 0) = :dfOMS or :dfOMS = 2) and r.oplat = :opl1 "
              "or (coalesce(s.dopfond, 0) = :dfVMP or :dfVMP = 2) and r.oplat = :opl2 "
              "or r.oplat = :opl3) "
              "and extract(month from r.date_beg) >= :m1 and extract(month from r.date_end) <= :m2 "
              "and r.tip_stac in (:ts1, :ts2, :ts3, :ts4) "
              "%inog and s.sum_mek is null) c "
              "group by c.lpu) f on f.lpu = sl.lpu "
              "order by sl.row_no";

#undef TPGG_PLANNED

namespace {

using platform::fb::ResultTable;
using platform::sheet::Worksheet;

// First institution row; the total follows directly after the last one.
constexpr int kFirstRow = 8;

// Both statements use this full set of names. Care types go by box position, with 0 for an
// unticked one: boxes 0 and 2 give 1, 0, 3, 0.
void setParams(platform::fb::Query& query, const AnalysisOptions& o) {
    for (int k = 0; k < 4; ++k) {
        query.setParam(QStringLiteral("ts%1").arg(k + 1), o.cbTS[k] ? k + 1 : 0);
    }
    query.setParam(QStringLiteral("m1"), o.fromMonth);
    query.setParam(QStringLiteral("m2"), o.toMonth);
    query.setParam(QStringLiteral("opl1"), o.cbOplat[0] || o.cbOplat[3] ? 1 : 0);
    query.setParam(QStringLiteral("opl2"), o.cbOplat[1] || o.cbOplat[4] ? 6 : 0);
    query.setParam(QStringLiteral("opl3"), o.cbOplat[2] ? 7 : 0);
    query.setParam(QStringLiteral("dfOMS"), ReserveFundMode(o.cbOplat[0], o.cbOplat[3]));
    query.setParam(QStringLiteral("dfVMP"), ReserveFundMode(o.cbOplat[1], o.cbOplat[4]));
}

} // namespace

// Names follow the box order, so boxes 0 and 3 give "Спец.+НСЗ(Спец.)". With nothing ticked the
// text is empty.
QString TpggPaymentLabel(const AnalysisOptions& o) {
    QString text;
    const std::pair<int, const char*> boxes[] = {
        {0, "Спец.+"}, {1, "ВМП+"}, {2, "Реабил.+"}, {3, "НСЗ(Спец.)+"}, {4, "НСЗ(ВМП)+"}};
    for (const auto& [box, name] : boxes) {
        if (o.cbOplat[box]) {
            text += QString::fromUtf8(name);
        }
    }
    if (text.endsWith(u'+')) {
        text.chop(1);
    }
    return text;
}

// Both boxes give "мест.+иногор."; with neither, the text is empty and the heading keeps its two
// semicolons.
QString TpggOriginLabel(const AnalysisOptions& o) {
    QStringList parts;
    if (o.cbMest) {
        parts << QStringLiteral("мест.");
    }
    if (o.cbInog) {
        parts << QStringLiteral("иногор.");
    }
    return parts.join(u'+');
}

// Works on a copy of the current connection's parameters, so filling in the role does not alter
// that connection. A role already present wins over the one in the run state.
platform::fb::ConnectParams TpggConnection(const GeneratorRun& run) {
    platform::fb::ConnectParams params = run.db.params();
    if (params.role.isEmpty()) {
        params.role = core::runState().role();
    }
    return params;
}

std::unique_ptr<platform::sheet::Workbook> MakeTpgg(GeneratorRun& run) {
    return MakeTpggThrough(run, TpggConnection(run));
}

// Takes the connection parameters from the caller, which lets the report run over another
// connection than the default one. Returns null if no source is chosen, the template does not open
// or the connection fails.
std::unique_ptr<platform::sheet::Workbook>
MakeTpggThrough(GeneratorRun& run, const platform::fb::ConnectParams& params) {
    if (!PaymentSourceChosen(run)) {
        return nullptr;
    }
    const AnalysisOptions& o = run.options;
    auto book = OpenTemplateOrTell(run, QStringLiteral("TPGG_.xlt"));
    if (!book) {
        return nullptr;
    }
    platform::fb::Database direct;
    // Covers the attach alone: an exception from the queries below passes to the caller.
    try {
        direct.attach(params);
    } catch (const std::exception& error) {
        run.talk.tell(QStringLiteral("Не удалось подключиться к базе данных:\n") +
                          platform::fb::failureText(error),
                      QStringLiteral("Ошибка подключения"), NoticeKind::Error);
        return nullptr;
    }
    Worksheet& sheet = book->sheet(1);
    sheet.range(QStringLiteral("A3"))
        .setText(QStringLiteral("за период ") + PlanPeriodText(o, run.workYear) +
                 QStringLiteral("; ") + TpggOriginLabel(o) + QStringLiteral("; ") +
                 TpggPaymentLabel(o));

    platform::fb::Query planQuery(direct, QString::fromLatin1(TpggPlan));
    setParams(planQuery, o);
    const ResultTable plan = planQuery.open();
    platform::fb::Query factQuery(direct, QString::fromLatin1(TpggFact));
    setParams(factQuery, o);
    // The origin choice narrows the fact only; the plan statement has no such macro.
    factQuery.setMacro(QStringLiteral("inog"), OriginFilter(o, QStringLiteral("r.inogor")));
    const ResultTable fact = factQuery.open();
    // The rows are still read from the two result tables below, so both queries must be opened
    // before this point.
    direct.detach();

    const int n = plan.rowCount();
    double planned[2] = {0, 0};
    for (int r = 0; r < n; ++r) {
        const int row = kFirstRow + r;
        sheet.cell(row, 1).setNumber(plan.number(r, 0));
        sheet.cell(row, 2).setText(plan.text(r, 1).trimmed());
        const double pg[2] = {plan.number(r, 3), plan.number(r, 4)};
        // Row r of the fact belongs to row r of the plan because both statements list
        // sort_lpu_tpgg by row_no; a change to either order would put counts beside the wrong
        // institution. If the fact is shorter, the rest count as 0.
        const double cnt[2] = {r < fact.rowCount() ? fact.number(r, 1) : 0,
                               r < fact.rowCount() ? fact.number(r, 2) : 0};
        for (int g = 0; g < 2; ++g) {
            // Each group takes three columns, plan, fact and ratio: 9 to 11 for the first, 12 to
            // 14 for the second.
            const int col = 9 + 3 * g;
            // A ratio is written only beside a positive plan, which rules out division by zero:
            // 150 cases against 200 planned show 75.0%.
            if (pg[g] > 0) {
                sheet.cell(row, col).setNumber(pg[g]);
                sheet.cell(row, col + 2).setFormulaR1C1(QStringLiteral("=RC[-1]/RC[-2]"));
                planned[g] += pg[g];
            }
            // Does not depend on the plan: cases without one are shown, with no ratio.
            if (cnt[g] > 0) {
                sheet.cell(row, col + 1).setNumber(cnt[g]);
            }
        }
    }
    const int total = kFirstRow + n;
    sheet.cell(total, 2).setText(QStringLiteral("ВСЕГО:"));
    for (int first = 3; first <= 12; first += 3) {
        for (int c = first; c <= first + 1; ++c) {
            // With no rows the range would begin at the total cell itself, making the formula
            // circular, so a plain 0 is written.
            if (n == 0) {
                sheet.cell(total, c).setNumber(0);
            } else {
                sheet.cell(total, c).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
            }
        }
        // The programme's own columns (3 to 8) are not filled here: their
        // sums are 0 and get no ratio.
        const double base = first == 9 ? planned[0] : first == 12 ? planned[1] : 0;
        // Tests the sum kept in memory, because the cell holds a formula rather than a number.
        if (base != 0) {
            sheet.cell(total, first + 2).setFormulaR1C1(QStringLiteral("=RC[-1]/RC[-2]"));
        }
    }
    sheet.range(total, 1, total, 14).setBold(true);
    sheet.range(kFirstRow, 1, total, 14).frame();
    // These are the third columns of the four triples that start at 3, 6, 9 and 12.
    for (int c : {5, 8, 11, 14}) {
        sheet.range(kFirstRow, c, total, c).setNumberFormat(QStringLiteral("0.0%"));
    }
    return book;
}

} // namespace workbooks
