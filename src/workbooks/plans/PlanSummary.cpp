/*
 * Builds a one-sheet workbook that sets planned hospital care against the care in accepted
 * registers, for a fixed list of institutions. The plan, the fact and, for 2014, the staged
 * services are queried first; their rows are then looked up by institution id while the sheet is
 * written. The list fixes the rows, so an institution without data still gets one, filled with
 * zeros. Column aliases starting with ks cover type 1 and those starting with ds the other types.
 * Aliases in the SQL, names read in MakePlanSvod and column offsets in the formulas depend on one
 * another and must change together.
 */
#include "workbooks/plans/PlanSummary.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/LpuSheets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QHash>

namespace workbooks {

// Expands to three sums, g_pkd, g_pg and g_cost, over the rows that meet cond. Both arguments must
// be string literals, because the pieces are joined at compile time. A null operand would turn the
// whole addition into null and lose the other three amounts of that row, hence the coalesce around
// each.
#define PLAN_GROUP(g, cond)                                                                        \
    "sum(iif(" cond ", coalesce(p2.sy_m, 0) + coalesce(p2.gy_m, 0) + coalesce(p2.ry_m, 0) + "      \
    "coalesce(p2.ky_m, 0), 0)) as " g "_pkd, "                                                     \
    "sum(iif(" cond ", coalesce(p2.pgr_m, 0) + coalesce(p2.pgs_m, 0) + coalesce(p2.pgg_m, 0) + "   \
    "coalesce(p2.pgk_m, 0), 0)) as " g "_pg, "                                                     \
    "sum(iif(" cond ", coalesce(p2.sum_r, 0) + coalesce(p2.sum_s, 0) + coalesce(p2.sum_g, 0) + "   \
    "coalesce(p2.sum_k, 0), 0)) as " g "_cost"

// The inner join gives one row per plan and month, so the sums cover the whole period. An
// institution with no plan month in the period is absent from the result, and the reader has to
// supply the zeros.
const char* const PlanSummaryPlan = "select p.lpu, " PLAN_GROUP("ks", "p.ts = 1") ", " PLAN_GROUP(
    "ds", "p.ts <> 1") " "
                       "from planindex p join plan2month p2 on p2.plan_idx = p.id "
                       "where p.oplat in (:oplat1, :oplat2, :oplat3) and p2.n_month between :begM "
                       "and :endM "
                       "group by p.lpu";

// The fact statement yields a row per sheet of a case, so days and costs add up over sheets while
// cases are counted by distinct id_ill. A case with sheets of 5, 3 and 2 kdoms gives 10 days and a
// count of 1. The null branch keeps rows outside cond out of the count.
#define FACT_GROUP(g, cond)                                                                        \
    "sum(iif(" cond ", m.kdoms, 0)) as " g "_kdoms, "                                              \
    "sum(iif(" cond ", m.ocncost, 0)) as " g "_ocn, "                                              \
    "sum(iif(" cond ", m.onech_cost, 0)) as " g "_onech, "                                         \
    "count(distinct iif(" cond ", s.id_ill, null)) as " g "_cnt"

// The МЭЭ and ЭКМП sums of a case are taken on its first sheet of the
// source alone, so that a case of three sheets subtracts them once.
#define SANCTION_GROUP(g, cond)                                                                    \
    "sum(iif(" cond " and t.nom is not null, coalesce(s.sum_mee, 0), 0)) as " g "_mee, "           \
    "sum(iif(" cond " and t.nom is not null, coalesce(s.sum_ekmp, 0), 0)) as " g "_ekmp"

// A fund mode of 2 switches off its dopfond test, and each of the two tests applies to its own
// payment source alone. Cases in vmp_cnt are also part of ks_cnt, so the two must not be added.
// The %sanctions and %first_sheets macros are filled together or not at all.
const char* const PlanSummaryFact =
    "select r.lpu, " FACT_GROUP("ks", "r.tip_stac = 1") ", " FACT_GROUP(
        "ds",
        "r.tip_stac <> 1") ", "
                           "count(distinct iif(r.tip_stac = 1 and m.oplat = 6 and "
                           "coalesce(m.vidmtl, 0) = 0, s.id_ill, null)) as vmp_cnt "
                           "%sanctions "
                           "from mtl m join stacion s on s.id_ill = m.id_ill "
                           "join reports r on r.repn = s.repn "
                           "%first_sheets "
                           "where " SQL_ACCEPTED_REGISTER(
                               "r.") " "
                                     "and r.oplat in (:oplat1, :oplat2, :oplat3) "
                                     "and m.oplat = r.oplat "
                                     "and (coalesce(s.dopfond, 0) = :df_oms or :df_oms = 2 or "
                                     "r.oplat <> 1) "
                                     "and (coalesce(s.dopfond, 0) = :df_vmp or :df_vmp = 2 or "
                                     "r.oplat <> 6) "
                                     "and extract(month from r.date_beg) >= :begM "
                                     "and extract(month from r.date_end) <= :endM "
                                     "%filter group by r.lpu";

// Starts with a comma because it is appended after vmp_cnt in the select list. It reads t.nom,
// which exists only when PlanSummaryFirstSheets is joined.
const char* const PlanSummarySanctions =
    ", " SANCTION_GROUP("ks", "r.tip_stac = 1") ", " SANCTION_GROUP("ds", "r.tip_stac <> 1");

// Finding each case's first sheet groups every sheet of the database: it is
// joined only when a sanction is subtracted.
const char* const PlanSummaryFirstSheets =
    "left join (select m2.id_ill, m2.oplat, min(m2.nom_mtl) as nom from mtl m2 "
    "group by m2.id_ill, m2.oplat) t "
    "on t.id_ill = m.id_ill and t.oplat = r.oplat and t.nom = m.nom_mtl";

// Services of the staged list on the day-care sheets of source 1 (the
// column is filled in 2014 only).
const char* const PlanSummaryStaged =
    "select r.lpu, s.family || ' ' || s.name || ' ' || coalesce(s.father, '') || ' ' || "
    "coalesce(cast(s.dr as varchar(24)), '') as patient, u.uslug, coalesce(u.stage, 0) as stage "
    "from mtlusl u join stacion s on s.id_ill = u.id_ill "
    "join reports r on r.repn = s.repn "
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat = 1 and r.tip_stac <> 1 "
              "and extract(month from r.date_beg) >= :begM and extract(month from r.date_end) <= "
              ":endM "
              "and exists (select 1 from lst_usl l where l.kod = u.uslug and l.date_beg <= "
              "r.date_beg "
              "and (l.date_end >= r.date_beg or l.date_end is null)) "
              "order by r.lpu, s.family, s.name, s.father, s.dr, u.uslug, u.dokaz, 4";

#undef SANCTION_GROUP
#undef FACT_GROUP
#undef PLAN_GROUP

namespace {

using platform::fb::ResultTable;
using platform::sheet::Worksheet;

// With the 58 ids of the list, institutions fill rows 11 to 68 and the total stands in row 69.
constexpr int kFirstRow = 11;
// The offsets count from the cell that holds the formula: in column 19 this divides column 16 by
// column 13. A zero plan shows a text instead of a division error.
const char* const kRatioCases = "=IF(RC[-6]=0,\"нет плана\",RC[-3]/RC[-6])";
// Serves both groups because their cost columns lie at equal distances: 18 over 14 when placed in
// column 20, and 27 over 23 in column 29.
const char* const kRatioCost = "=IF(RC[-6]=0,\"нет плана\",RC[-2]/RC[-6])";
// Placed in column 28 it divides column 24 by column 21, that is ds_kdoms by ds_pkd.
const char* const kRatioDayCases = "=IF(RC[-7]=0,\"нет плана\",RC[-4]/RC[-7])";

// Sets the parameters shared by the plan and fact statements; the fund modes are left to the
// caller because the plan statement has none. Either box of a source, with or without the fund,
// selects its code, and an unticked source puts 0 in its slot of the list.
void setParams(platform::fb::Query& query, const GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    query.setParam(QStringLiteral("oplat1"), o.cbOplat[0] || o.cbOplat[3] ? 1 : 0);
    query.setParam(QStringLiteral("oplat2"), o.cbOplat[1] || o.cbOplat[4] ? 6 : 0);
    query.setParam(QStringLiteral("oplat3"), o.cbOplat[2] ? 7 : 0);
    query.setParam(QStringLiteral("begM"), o.fromMonth);
    query.setParam(QStringLiteral("endM"), o.toMonth);
}

// Expects the institution id in column 0 and maps it to the row number. Should an id repeat, the
// later row replaces the earlier one; the plan and fact statements group by institution, so there
// it cannot.
QHash<qint64, int> byLpu(const ResultTable& rows) {
    QHash<qint64, int> index;
    for (int r = 0; r < rows.rowCount(); ++r) {
        index.insert(rows.integer(r, 0), r);
    }
    return index;
}

// Used for institution rows and the total row alike, since the formulas refer to cells of their
// own row. The total therefore shows the ratio of the sums, not a sum of ratios.
void writeRatios(Worksheet& sheet, int row) {
    sheet.cell(row, 19).setFormulaR1C1(QString::fromUtf8(kRatioCases));
    sheet.cell(row, 20).setFormulaR1C1(QString::fromUtf8(kRatioCost));
    sheet.cell(row, 28).setFormulaR1C1(QString::fromUtf8(kRatioDayCases));
    sheet.cell(row, 29).setFormulaR1C1(QString::fromUtf8(kRatioCost));
}

} // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<int>& PlanSummaryLpus() {
    static const std::vector<int> ids = [] {
        std::vector<int> list;
        for (int id = 1; id <= 30; ++id) {
            list.push_back(id);
        }
        // The order is deliberate data, not a sorted set: the position of an id decides its row
        // and its number in column 1.
        for (int id : {55, 70, 85, 78, 77,  34,  35, 36, 37,  38, 40, 43, 44, 75,
                       48, 45, 56, 57, 117, 115, 31, 72, 116, 51, 52, 53, 76, 69}) {
            list.push_back(id);
        }
        return list;
    }();
    return ids;
}

// With rgTip 1 and cbMEE alone the note becomes " (без повторных; с учётом МЭЭ)"; with another
// rgTip and neither box it is " (с учётом МЭК)".
QString PlanSummaryPeriodLabel(const AnalysisOptions& o, int workYear) {
    QString note = QStringLiteral(" (");
    if (o.rgTip == 1) {
        note += QStringLiteral("без повторных");
        if (o.cbMEE || o.cbEKMP) {
            note += QStringLiteral("; с учётом ");
        }
    } else {
        note += QStringLiteral("с учётом МЭК,");
    }
    if (o.cbMEE) {
        note += QStringLiteral("МЭЭ,");
    }
    if (o.cbEKMP) {
        note += QStringLiteral("ЭКМП");
    }
    // Each part but the last possible one brings its own comma, so one is left over whenever ЭКМП
    // does not follow.
    if (note.endsWith(u',')) {
        note.chop(1);
    }
    note += u')';
    return QStringLiteral("за период ") + o.fromText + QStringLiteral(" - ") + o.toText + u' ' +
           QString::number(workYear) + note;
}

QString PlanSummaryPaymentLabel(const AnalysisOptions& o) {
    // Each source says which of its cases are counted.
    auto source = [](bool outside, bool inside, const QString& name) -> QString {
        // The order of the tests matters: both boxes must be checked before the fund box alone, or
        // a full selection would be labelled as fund cases only.
        if (outside && inside) {
            return name + QStringLiteral("(в т.ч. НСЗ), ");
        }
        if (inside) {
            return QStringLiteral("НСЗ(") + name + QStringLiteral("), ");
        }
        return outside ? name + QStringLiteral("(кроме НСЗ), ") : QString();
    };
    QString text = QStringLiteral("Виды оплат: ") +
                   source(o.cbOplat[0], o.cbOplat[3], QStringLiteral("ОМС")) +
                   source(o.cbOplat[1], o.cbOplat[4], QStringLiteral("ВМП")) +
                   (o.cbOplat[2] ? QStringLiteral("Реабилитация, ") : QString());
    // Drops the separator after the last source. With no box ticked the text ends in a colon and a
    // space and is left as it is.
    if (text.endsWith(QStringLiteral(", "))) {
        text.chop(2);
    }
    return text;
}

// Compares each row with the one before it, so rows must arrive sorted by patient and service, as
// PlanSummaryStaged delivers them. For one patient and service, stages 1, 2, 3 count once and 1,
// 2, 1, 2 count twice. An empty list gives 0.
int CountStagedServices(const std::vector<StagedService>& rows) {
    int count = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const StagedService& row = rows[i];
        // A repeated or lower stage starts a new service. So does stage 0, which the statement
        // gives for a null stage: two such rows count as two.
        const bool continues = i > 0 && rows[i - 1].patient == row.patient &&
                               rows[i - 1].service == row.service && row.stage != 0 &&
                               row.stage > rows[i - 1].stage;
        if (!continues) {
            ++count;
        }
    }
    return count;
}

// Returns null when no payment source is chosen or the template does not open; both are checked
// before any query runs.
std::unique_ptr<platform::sheet::Workbook> MakePlanSvod(GeneratorRun& run) {
    if (!PaymentSourceChosen(run)) {
        return nullptr;
    }
    const AnalysisOptions& o = run.options;
    auto book = OpenTemplateOrTell(run, QStringLiteral("t42F.xlt"));
    if (!book) {
        return nullptr;
    }
    Worksheet& sheet = book->sheet(1);
    sheet.range(QStringLiteral("B4")).setText(PlanSummaryPeriodLabel(o, run.workYear));
    sheet.range(QStringLiteral("B5")).setText(PlanSummaryPaymentLabel(o));

    QStringList ids;
    for (int id : PlanSummaryLpus()) {
        ids << QString::number(id);
    }
    const ResultTable names =
        platform::fb::Query(run.db, QStringLiteral("select id, name from lpu where id in (") +
                                        ids.join(u',') + u')')
            .open();
    platform::fb::Query planQuery(run.db, QString::fromLatin1(PlanSummaryPlan));
    setParams(planQuery, run);
    const ResultTable plan = planQuery.open();
    platform::fb::Query factQuery(run.db, QString::fromLatin1(PlanSummaryFact));
    setParams(factQuery, run);
    // Each mode is derived from the pair of boxes of its source, without and with the fund.
    factQuery.setParam(QStringLiteral("df_oms"), ReserveFundMode(o.cbOplat[0], o.cbOplat[3]));
    factQuery.setParam(QStringLiteral("df_vmp"), ReserveFundMode(o.cbOplat[1], o.cbOplat[4]));
    factQuery.setMacro(QStringLiteral("filter"), SampleFilter(o.rgTip));
    // One ticked box brings in the sum columns of both sanctions; the cost calculation below then
    // subtracts just the ticked ones.
    if (o.cbMEE || o.cbEKMP) {
        factQuery.setMacro(QStringLiteral("sanctions"), QString::fromLatin1(PlanSummarySanctions));
        factQuery.setMacro(QStringLiteral("first_sheets"),
                           QString::fromLatin1(PlanSummaryFirstSheets));
    }
    const ResultTable fact = factQuery.open();

    // Stays empty for other years, and column 26 then gets 0 from the empty list.
    QHash<qint64, std::vector<StagedService>> staged;
    if (run.workYear == 2014) {
        platform::fb::Query stagedQuery(run.db, QString::fromLatin1(PlanSummaryStaged));
        stagedQuery.setParam(QStringLiteral("begM"), o.fromMonth);
        stagedQuery.setParam(QStringLiteral("endM"), o.toMonth);
        const ResultTable rows = stagedQuery.open();
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The service code is trimmed because CountStagedServices compares codes for equality.
            staged[rows.integer(r, 0)].push_back(
                {rows.text(r, 1), rows.text(r, 2).trimmed(), static_cast<int>(rows.integer(r, 3))});
        }
    }

    const QHash<qint64, int> nameRows = byLpu(names);
    const QHash<qint64, int> planRows = byLpu(plan);
    const QHash<qint64, int> factRows = byLpu(fact);
    const std::vector<int>& lpus = PlanSummaryLpus();
    for (size_t i = 0; i < lpus.size(); ++i) {
        const int row = kFirstRow + static_cast<int>(i);
        const qint64 id = lpus[i];
        sheet.cell(row, 1).setNumber(static_cast<double>(i + 1));
        if (const auto n = nameRows.constFind(id); n != nameRows.constEnd()) {
            sheet.cell(row, 2).setText(names.text(*n, 1).trimmed());
        }
        const auto p = planRows.constFind(id);
        // A missing institution reads as 0, so the cells hold numbers the sum and ratio formulas
        // can use.
        auto planned = [&](const char* column) {
            return p == planRows.constEnd() ? 0.0 : plan.number(*p, QString::fromLatin1(column));
        };
        const auto f = factRows.constFind(id);
        auto done = [&](const char* column) {
            return f == factRows.constEnd() ? 0.0 : fact.number(*f, QString::fromLatin1(column));
        };
        // With 1000 in _ocn, 200 in _onech and 50 in _mee, ticking cbMEE alone gives 750. The _mee
        // and _ekmp columns are in the result only if a sanction box is ticked, so they must not
        // be read outside these conditions.
        auto cost = [&](const char* g) {
            const QString prefix = QString::fromLatin1(g);
            double value = done(qPrintable(prefix + QStringLiteral("_ocn"))) -
                           done(qPrintable(prefix + QStringLiteral("_onech")));
            if (o.cbMEE) {
                value -= done(qPrintable(prefix + QStringLiteral("_mee")));
            }
            if (o.cbEKMP) {
                value -= done(qPrintable(prefix + QStringLiteral("_ekmp")));
            }
            return value;
        };
        // Pairs of sheet column and value. The column is stored as a double to share the array,
        // hence the cast back when writing; 19, 20, 28 and 29 are missing because they take
        // formulas.
        const double values[][2] = {
            {12, planned("ks_pkd")},
            {13, planned("ks_pg")},
            {14, planned("ks_cost")},
            {15, done("ks_kdoms")},
            {16, done("ks_cnt")},
            {17, done("vmp_cnt")},
            {18, cost("ks")},
            {21, planned("ds_pkd")},
            {22, planned("ds_pg")},
            {23, planned("ds_cost")},
            {24, done("ds_kdoms")},
            {25, done("ds_cnt")},
            {26, static_cast<double>(CountStagedServices(staged.value(id)))},
            {27, cost("ds")}};
        for (const auto& [col, value] : values) {
            sheet.cell(row, static_cast<int>(col)).setNumber(value);
        }
        writeRatios(sheet, row);
        run.step(static_cast<int>(i) + 1, static_cast<int>(lpus.size()));
    }
    const int total = kFirstRow + static_cast<int>(lpus.size());
    // Sums the 58 rows above, R[-58] to R[-1]. Ratio columns are skipped here, as adding
    // percentages would mean nothing.
    for (int c = 3; c <= 29; ++c) {
        if (c != 19 && c != 20 && c != 28 && c != 29) {
            sheet.cell(total, c).setFormulaR1C1(
                QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(lpus.size()));
        }
    }
    writeRatios(sheet, total);
    // The ranges run to the total row, so sums and ratios there are formatted like the rows above.
    for (int c : {14, 18, 23, 27}) {
        sheet.range(kFirstRow, c, total, c).setNumberFormat(QStringLiteral("#,##0.00"));
    }
    for (int c : {19, 20, 28, 29}) {
        sheet.range(kFirstRow, c, total, c).setNumberFormat(QStringLiteral("0.0%"));
    }
    return book;
}

} // namespace workbooks
