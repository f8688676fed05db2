/*
 * Builds a workbook that sets actual bed-days, sheets and cost against planned ones per ksg_id
 * group, with one summary sheet and one sheet per institution. The group list fixes the rows: it
 * is written once as a skeleton on the summary, and the institution sheets are then added from
 * that. One facts query, sorted by the same group id, is walked in step with the list, filling
 * institution rows and adding up the summary row on the way. Only actual figures, totals and
 * ratios are written here; group rows of the plan columns get no values. The column constants hold
 * until the summary loses its third column at the very end.
 */
#include "workbooks/plans/KsgPlan.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/LpuSheets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QHash>

#include <array>

namespace workbooks {

// Three result columns for one cost level: x becomes the suffix of the column names, n the value
// of ur_cost compared. KSG_LEVEL(g, 3) gives cost_g, kdoms_g and cnt_g. The iif yields null for
// rows outside the level, which count(distinct) ignores, so a sheet of zero cost adds its bed-days
// but is not counted.
#define KSG_LEVEL(x, n)                                                                            \
    "sum(iif(m.ur_cost = " #n ", m.ocncost, 0)) as cost_" #x ", "                                  \
    "sum(iif(m.ur_cost = " #n ", m.kdoms, 0)) as kdoms_" #x ", "                                   \
    "count(distinct iif(m.ur_cost = " #n " and m.ocncost > 0, m.id, null)) as cnt_" #x

// The list knows only ts 1 and 5, so ticking any of care types 2, 3 or 4 brings in the groups of
// ts 5. A group must be valid over the whole period; a null dend means it has no end. The order by
// ksg_id is required, because the facts are matched to this list by a single forward walk.
const char* const KsgPlanGroups =
    "select distinct ksg_id, name from ksg2016 "
    "where (ts = :ts1 or (ts = 5 and (2 = :ts2 or 3 = :ts3 or 4 = :ts4))) "
    "and dbeg <= :dbeg and (dend >= :dend or dend is null) "
    "order by ksg_id";

// A register counts only when it lies wholly within the period. Care type is not tested here, so
// an institution can get a sheet that stays without figures.
const char* const KsgPlanLpus =
    "select l.id, l.name from lpu l join reports r on l.id = r.lpu "
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat in (:oplat1, :oplat2) "
                                         "and r.date_beg >= :dbeg and r.date_end <= :dend %lpu "
                                         "group by l.id, l.name order by l.id";

#define KSG_LEVELS                                                                                 \
    KSG_LEVEL(r, 1)                                                                                \
    ", " KSG_LEVEL(s, 2) ", " KSG_LEVEL(g, 3) ", " KSG_LEVEL(k, 4) ", " KSG_LEVEL(f, 5)

// One pass for every group: the rows come per group, institution and age
// group (1 children, 0 adults).
const char* const KsgPlanFacts = "select m.ksg_id, r.lpu, " SQL_CHILD_FLAG(
    "s.") " as vd, " KSG_LEVELS " from stacion s "
          "join mtl m on m.id_ill = s.id_ill "
          "join reports r on r.repn = s.repn "
          "where " SQL_ACCEPTED_REGISTER(
              "r.") " "
                    "and (coalesce(s.dopfond, 0) = :nsz or :nsz = 2) "
                    "and r.oplat in (:oplat1, :oplat2) and m.oplat = r.oplat "
                    "and r.tip_stac in (:ts1, :ts2, :ts3, :ts4) "
                    "and r.date_beg >= :dbeg and r.date_end <= :dend "
                    "and m.ksg_id is not null %filters "
                    "group by 1, 2, 3 order by 1, 2, 3";

// Sorted by group and institution so that the profiles of one cell arrive as adjacent rows.
// Institutions are not filtered by the selection here; the reader drops those that have no sheet.
const char* const KsgPlanProfiles =
    "select distinct m.ksg_id, r.lpu, l.profil from mtl m "
    "join reports r on r.repn = m.repn "
    "join lst_koiki l on l.oms = m.pr_oms "
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and m.ksg_id is not null "
              "and extract(month from r.date_beg) >= :m1 and extract(month from r.date_end) <= :m2 "
              "and r.tip_stac in (:ts1, :ts2, :ts3, :ts4) "
              "order by 1, 2, 3";

#undef KSG_LEVELS
#undef KSG_LEVEL

namespace {

using platform::sheet::Workbook;
using platform::sheet::Worksheet;

constexpr int kFirstRow = 8;
constexpr int kFramedColumns = 68;
// First columns of the three blocks written: bed-days, sheets, cost; each
// holds a pair (adults, children) per shown cost level, then the pair of
// totals and the pair of ratios.
constexpr int kBlocks[] = {14, 36, 58};
constexpr int kShownLevels = 4; // levels 1, 3, 4 and 5; level 2 is not shown
// Each block's plan columns before its facts: a pair per shown level and
// the pair of totals.
constexpr int kPlanColumns = 2 * kShownLevels + 2;
// Actual total over planned total of the same age: in column 24 it divides column 22 by column 12.
// A zero or blank plan gives an empty text instead of a division error.
const char* const kRatio = "=IF(RC[-12]=0,\"\",RC[-2]/RC[-12])";
// Steps of two stay within one age group: column 22 adds 20, 18, 16 and 14 (adults), column 23
// adds 21, 19, 17 and 15 (children).
const char* const kLevelTotal = "=RC[-2]+RC[-4]+RC[-6]+RC[-8]";

// Figures of one group, institution or summary, per age group.
struct Figures {
    // [block][level][age]; blocks: bed-days, sheets, cost
    std::array<std::array<std::array<double, 2>, kShownLevels>, 3> value{};
};

// The result columns of a shown level in block order: kdoms, cnt, cost.
struct LevelColumns {
    const char* kdoms;
    const char* cnt;
    const char* cost;
};
// The order must follow kBlocks (bed-days, sheets, cost), since the position here is used as the
// block index. The suffix s, level 2, is selected by the query but has no entry.
constexpr LevelColumns kLevelColumns[kShownLevels] = {{"kdoms_r", "cnt_r", "cost_r"},
                                                      {"kdoms_g", "cnt_g", "cost_g"},
                                                      {"kdoms_k", "cnt_k", "cost_k"},
                                                      {"kdoms_f", "cnt_f", "cost_f"}};

// Binds ts1 to ts4 to their own number when ticked and to 0 otherwise. With the first and third
// ticked the values are 1, 0, 3, 0. Each query that uses these parameters needs all four set.
void setCareTypes(platform::fb::Query& query, const AnalysisOptions& o) {
    for (int k = 0; k < 4; ++k) {
        query.setParam(QStringLiteral("ts%1").arg(k + 1), o.cbTS[k] ? k + 1 : 0);
    }
}

void writeTitles(Worksheet& sheet, const QString& care, const QString& period,
                 const QString& name) {
    sheet.range(QStringLiteral("B2")).setText(QStringLiteral("ВИД ПОМОЩИ: ") + care);
    sheet.range(QStringLiteral("B3")).setText(QStringLiteral("ПЕРИОД: ") + period);
    sheet.range(QStringLiteral("D4")).setText(name);
}

// Writes the ages of `ages` of a data row with its level totals and ratios.
void writeRow(Worksheet& sheet, int row, const Figures& f, std::initializer_list<int> ages) {
    for (int b = 0; b < 3; ++b) {
        for (int level = 0; level < kShownLevels; ++level) {
            // Only the requested ages are touched, so adults and children of one institution can
            // be written by separate calls without the second one zeroing the first.
            for (int age : ages) {
                sheet.cell(row, kBlocks[b] + 2 * level + age).setNumber(f.value[b][level][age]);
            }
        }
        sheet.range(row, kBlocks[b] + 8, row, kBlocks[b] + 9)
            .setFormulaR1C1(QString::fromLatin1(kLevelTotal));
        sheet.range(row, kBlocks[b] + 10, row, kBlocks[b] + 11)
            .setFormulaR1C1(QString::fromLatin1(kRatio));
    }
}

// Numbers and names of the groups, the total row and its frame.
void writeSkeleton(Worksheet& sheet, const platform::fb::ResultTable& groups) {
    const int n = groups.rowCount();
    for (int i = 0; i < n; ++i) {
        sheet.cell(kFirstRow + i, 1).setNumber(static_cast<double>(groups.integer(i, 0)));
        sheet.cell(kFirstRow + i, 2).setText(groups.text(i, 1).trimmed());
    }
    const int total = kFirstRow + n;
    // Group names run to 58 characters, beyond the column: they wrap, and
    // the print layout makes their rows tall enough.
    if (n > 0) {
        sheet.range(kFirstRow, 2, total - 1, 2).setWrapText(true);
    }
    sheet.cell(total, 1).setText(QStringLiteral("Итого:"));
    sheet.range(kFirstRow, 1, total, kFramedColumns).frame();
    for (int c = 4; c <= 67; ++c) {
        // These are the ratio columns of the first two blocks. Adding up percentages would be
        // meaningless, so they get the ratio of the totals below; the third pair, 68 and 69, lies
        // beyond the loop.
        if (c == 24 || c == 25 || c == 46 || c == 47) {
            continue;
        }
        // Without a group there is nothing to add: zero, not a sum over the
        // total row itself.
        if (n == 0) {
            sheet.cell(total, c).setNumber(0);
        } else {
            // The total row sits n rows below the first group, so with 3 groups row 11 sums rows 8
            // to 10.
            sheet.cell(total, c).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
        }
    }
    for (int c : {24, 25, 46, 47, 68, 69}) {
        sheet.cell(total, c).setFormulaR1C1(QString::fromLatin1(kRatio));
        sheet.range(kFirstRow, c, total, c).setNumberFormat(QStringLiteral("0.0%"));
    }
    // Cost is money, planned as well as paid, and so are its totals.
    const int costs = kBlocks[2];
    sheet.range(kFirstRow, costs - kPlanColumns, total, costs + 9)
        .setNumberFormat(QStringLiteral("#,##0.00"));
}

} // namespace

std::unique_ptr<Workbook> MakeKsgPlan(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    auto book = OpenCheckedTemplate(run, QStringLiteral("\\tKSG16_pf.xlt"));
    if (!book) {
        return nullptr;
    }
    // Both payment codes go into one "in" list, where 0 stands in for a code not chosen. The first
    // and fourth boxes share code 1 and are told apart by nsz, for which the facts query treats 2
    // as no restriction on dopfond.
    const int oplat1 = o.cbOplat[0] || o.cbOplat[3] ? 1 : 0;
    const int oplat2 = o.cbOplat[2] ? 7 : 0;
    const int nsz = ReserveFundMode(o.cbOplat[0], o.cbOplat[3]);
    const QDate dbeg = PlanPeriodStart(run);
    const QDate dend = PlanPeriodEnd(run);
    const QString period = PlanPeriodText(o, run.workYear);
    const QString care = PlanCareTypeText(o);

    Worksheet& summary = book->sheet(1);
    summary.setName(QStringLiteral("Все ЛПУ"));
    writeTitles(summary, care, period, QStringLiteral("Все ЛПУ"));

    platform::fb::Query groupQuery(run.db, QString::fromLatin1(KsgPlanGroups));
    groupQuery.setParam(QStringLiteral("dbeg"), dbeg);
    groupQuery.setParam(QStringLiteral("dend"), dend);
    setCareTypes(groupQuery, o);
    const platform::fb::ResultTable groups = groupQuery.open();
    const int n = groups.rowCount();
    QHash<qint64, int> rowOfGroup;
    for (int i = 0; i < n; ++i) {
        rowOfGroup.insert(groups.integer(i, 0), kFirstRow + i);
    }
    // Every sheet starts as a copy of the summary's skeleton.
    writeSkeleton(summary, groups);
    run.yield();

    platform::fb::Query lpuQuery(run.db, QString::fromLatin1(KsgPlanLpus));
    lpuQuery.setMacro(QStringLiteral("lpu"), LpuInFilter(run.selectedLpus));
    lpuQuery.setParam(QStringLiteral("oplat1"), oplat1);
    lpuQuery.setParam(QStringLiteral("oplat2"), oplat2);
    lpuQuery.setParam(QStringLiteral("dbeg"), dbeg);
    lpuQuery.setParam(QStringLiteral("dend"), dend);
    const platform::fb::ResultTable lpus = lpuQuery.open();
    LpuSheets sheets;
    for (int k = 0; k < lpus.rowCount(); ++k) {
        Worksheet& sheet = sheets.add(*book, static_cast<int>(lpus.integer(k, 0)), lpus.text(k, 1));
        // Replaces the summary's caption, which the copied skeleton brings along.
        sheet.range(QStringLiteral("D4")).setText(lpus.text(k, 1).trimmed());
    }

    platform::fb::Query profileQuery(run.db, QString::fromLatin1(KsgPlanProfiles));
    profileQuery.setParam(QStringLiteral("m1"), o.fromMonth);
    profileQuery.setParam(QStringLiteral("m2"), o.toMonth);
    setCareTypes(profileQuery, o);
    const platform::fb::ResultTable profiles = profileQuery.open();
    // Each turn consumes one run of rows with equal group and institution and joins its profiles
    // into a single cell; p then jumps to the start of the next run.
    for (int p = 0; p < profiles.rowCount();) {
        const qint64 group = profiles.integer(p, 0);
        const int lpu = static_cast<int>(profiles.integer(p, 1));
        QStringList names;
        int next = p;
        for (; next < profiles.rowCount() && profiles.integer(next, 0) == group &&
               profiles.integer(next, 1) == lpu;
             ++next) {
            names << profiles.text(next, 2).trimmed();
        }
        const LpuSheet* target = sheets.find(lpu);
        const auto row = rowOfGroup.constFind(group);
        if (target && row != rowOfGroup.constEnd()) {
            book->sheet(target->sheet).cell(*row, 3).setText(names.join(QStringLiteral(", ")));
        }
        p = next;
    }
    run.yield();

    platform::fb::Query factQuery(run.db, QString::fromLatin1(KsgPlanFacts));
    factQuery.setMacro(QStringLiteral("filters"), SampleFilter(o.rgTip) +
                                                      LpuInFilter(run.selectedLpus) +
                                                      PolicyOriginFilter(o));
    factQuery.setParam(QStringLiteral("nsz"), nsz);
    factQuery.setParam(QStringLiteral("oplat1"), oplat1);
    factQuery.setParam(QStringLiteral("oplat2"), oplat2);
    factQuery.setParam(QStringLiteral("dbeg"), dbeg);
    factQuery.setParam(QStringLiteral("dend"), dend);
    setCareTypes(factQuery, o);
    const platform::fb::ResultTable facts = factQuery.open();
    // Result positions by level and block, looked up by name once before the loop, because the
    // query returns cost first and also carries the level not shown.
    std::array<std::array<int, 3>, kShownLevels> columns{};
    for (int level = 0; level < kShownLevels; ++level) {
        columns[level] = {facts.requireColumn(QString::fromLatin1(kLevelColumns[level].kdoms)),
                          facts.requireColumn(QString::fromLatin1(kLevelColumns[level].cnt)),
                          facts.requireColumn(QString::fromLatin1(kLevelColumns[level].cost))};
    }

    run.step(0, n);
    int f = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 group = groups.integer(i, 0);
        const int row = kFirstRow + i;
        // The fact rows are in group order: skip those of groups the list
        // does not hold (a name of two spellings lists a group twice).
        while (f < facts.rowCount() && facts.integer(f, 0) < group) {
            ++f;
        }
        Figures all;
        for (; f < facts.rowCount() && facts.integer(f, 0) == group; ++f) {
            // Also the offset within a column pair: adults take the first column, children the
            // second.
            const int age = facts.integer(f, 2) == 1 ? 1 : 0;
            Figures one;
            for (int level = 0; level < kShownLevels; ++level) {
                for (int b = 0; b < 3; ++b) {
                    const double v = facts.number(f, columns[level][b]);
                    one.value[b][level][age] = v;
                    all.value[b][level][age] += v;
                }
            }
            // A fact row holds a single age group, so only that age is passed on. An institution
            // with both ages gets two calls for the same row, and the formulas are simply written
            // again.
            if (const LpuSheet* lpu = sheets.find(static_cast<int>(facts.integer(f, 1)))) {
                writeRow(book->sheet(lpu->sheet), row, one, {age});
            }
        }
        // The same group once more in the list starts its facts over.
        if (i + 1 < n && groups.integer(i + 1, 0) == group) {
            // Moves back to the group's first fact. If facts 5 to 7 belong to an id listed twice,
            // f stands at 8 after the first row and returns to 5, so the second row gets the same
            // figures.
            while (f > 0 && facts.integer(f - 1, 0) == group) {
                --f;
            }
        }
        // Written for every group, so one without facts shows zeros here, while its rows on the
        // institution sheets receive no figures.
        writeRow(summary, row, all, {0, 1});
        run.step(i + 1, n);
        if (i % 20 == 0) {
            run.yield();
        }
    }

    // Column 3 holds the profiles, which are filled in on institution sheets only. It must go
    // last: all writes above use column numbers that count it, and the summary's columns shift
    // left by one afterwards.
    summary.deleteColumns(3);
    book->activate(summary);
    return book;
}

} // namespace workbooks
