/*
 * Builds the sheet that sets the monthly plan against the paid care, by care profile and level of
 * care, with one block per institution and then one per group. CalcPlanExecution makes a
 * PlanExecutionRun and calls its run, which first gathers the chosen institutions and groups and
 * then opens the plan and fact queries once for all of them. The fact sheets are folded in memory,
 * joined to the plan rows by profile code, and added to every group the institution belongs to.
 * Each block goes out through writeBlock, which writes plain figures for profiles and R1C1
 * formulas for sums and percentages. The shared row_ carries the position from block to block, so
 * blocks must be written in the order they are to appear.
 */
#include "analysis/plan/PlanExecution.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace analysis {

// Group 0 takes every institution. Group 6 takes its own members and also those of group 1 whose
// GS is 's', so one institution can come back for several groups.
const char* const OprGrps = "select distinct ID, NAME from LPU\r\n"
                            "where (LPU_GRPS = :grp) or (:grp = 0)\r\n"
                            "   or ((:grp = 6) and (LPU_GRPS = 1) and (GS = 's'))\r\n"
                            "order by ID";

// YEARMIDBED is part of the inner grouping and not summed there, since the join repeats it for
// each month: 20 beds over months 1 to 3 stay 20, not 60. The outer select then adds up the
// payment sources and care kinds of a profile. The value 2 for df_OMS or df_VMP switches that
// filter off, and ts = 5 means every kind but 1. The text put in for %lpus must be empty or end in
// "and", because the month condition follows it directly.
const char* const IspPlan =
    "select LPU_NAME, LPU, PROF, PR_NAME, sum(YBED) YBED,\r\n"
    " sum(pKD_R) pKD_R, sum(pKD_S) pKD_S, sum(pKD_G) pKD_G, sum(pKD_K) pKD_K,\r\n"
    " sum(pg_R) pg_R, sum(pg_S) pg_S, sum(pg_G) pg_G, sum(pg_K) pg_K,\r\n"
    " sum(pSUM_R) pSUM_R, sum(pSUM_S) pSUM_S, sum(pSUM_G) pSUM_G, sum(pSUM_K) pSUM_K\r\n"
    "from (\r\n"
    " select l.NAME LPU_NAME, pl.LPU, pl.OPLAT, pl.PROFILE PROF, p.NAME PR_NAME,\r\n"
    "  pl.YEARMIDBED YBED, pl.TS,\r\n"
    "  sum(p2.RY_M) pKD_R, sum(p2.SY_M) pKD_S, sum(p2.GY_M) pKD_G, sum(p2.KY_M) pKD_K,\r\n"
    "  sum(p2.PGR_M) pg_R, sum(p2.PGS_M) pg_S, sum(p2.PGG_M) pg_G, sum(p2.PGK_M) pg_K,\r\n"
    "  sum(p2.SUM_R) pSUM_R, sum(p2.SUM_S) pSUM_S, sum(p2.SUM_G) pSUM_G, sum(p2.SUM_K) pSUM_K\r\n"
    " from PLAN2MONTH p2\r\n"
    " join PLANINDEX pl on pl.ID = p2.PLAN_IDX\r\n"
    " left join PROFIL p on p.TIP_PROF = pl.PROFILE\r\n"
    " left join LPU l on l.ID = pl.LPU\r\n"
    " where (pl.OPLAT = :oplat1 or pl.OPLAT = :oplat2 or pl.OPLAT = :oplat3)\r\n"
    "  and (pl.TS = :ts or (:ts = 5 and pl.TS <> 1))\r\n"
    "  and ((coalesce(pl.NSZ, 0) = :df_OMS) or (2 = :df_OMS) or (pl.OPLAT <> 1))\r\n"
    "  and ((coalesce(pl.NSZ, 0) = :df_VMP) or (2 = :df_VMP) or (pl.OPLAT <> 6))\r\n"
    "  and %lpus p2.N_MONTH between :Monbeg and :MonEnd\r\n"
    " group by l.NAME, pl.LPU, pl.OPLAT, pl.PROFILE, p.NAME, pl.YEARMIDBED, pl.TS)\r\n"
    "group by LPU_NAME, LPU, PROF, PR_NAME\r\n"
    "order by LPU, PROF";

// The paid sheets, one row each, summed by profile and level in memory;
// which of them opens its case (IspFirstSheets) and which is at a later
// stage of a staged group (IspLaterStages) are read once for the period, not
// by a subquery per sheet. The profile's name and the institution's level
// are looked up in memory too: a join per sheet doubled the engine's work.
const char* const IspFakt =
    "select r.LPU, m.PR_OMS, coalesce(m.UR_COST, 0) UR_COST,\r\n"
    "  m.ID_ILL, m.NOM_MTL, m.OPLAT,\r\n"
    "  cast(coalesce(m.OCNCOST, 0) - coalesce(m.MOD_FFOMS_COST, 0) - coalesce(m.MOD_ZIZAD_COST, "
    "0)\r\n"
    "   - coalesce(m.MOD_TRAIN_COST, 0) - coalesce(m.ONECH_COST, 0) as numeric(15,2)) COST,\r\n"
    "  coalesce(m.ONECH_COST, 0) ONECH,\r\n"
    "  coalesce(m.KD, 0) KD, coalesce(m.KDOMS, 0) KDOMS, coalesce(m.INTENSIV, 0) INTENSIV,\r\n"
    "  coalesce(s.SUM_MEE, 0) SUM_MEE, coalesce(s.SUM_EKMP, 0) SUM_EKMP\r\n"
    " from REPORTS r\r\n"
    " join STACION s on s.REPN = r.REPN\r\n"
    " join MTL m on m.ID_ILL = s.ID_ILL and m.REPN = r.REPN\r\n"
    " where %lpus " SQL_ACCEPTED_REGISTER(
        "r.") "\r\n"
              "  and r.DATE_BEG >= :Dbeg and r.DATE_END <= :Dend\r\n"
              "  and m.OPLAT = r.OPLAT\r\n"
              "  and (r.OPLAT = :oplat1 or r.OPLAT = :oplat2 or r.OPLAT = :oplat3)\r\n"
              "  and ((coalesce(s.DOPFOND, 0) = :df_OMS) or (2 = :df_OMS) or (r.OPLAT <> 1))\r\n"
              "  and ((coalesce(s.DOPFOND, 0) = :df_VMP) or (2 = :df_VMP) or (r.OPLAT <> 6))\r\n"
              "  %inog\r\n"
              "  and (r.TIP_STAC = :ts or (:ts = 5 and r.TIP_STAC <> 1))\r\n"
              "  %stip";

// A case's first sheet of a payment source is the lowest-numbered of its
// sheets of that source in the period's accepted registers; only cases with
// more than one such sheet need a look.
const char* const IspFirstSheets =
    "select m.ID_ILL, m.OPLAT, min(m.NOM_MTL) from MTL m\r\n"
    " join REPORTS r on r.REPN = m.REPN\r\n"
    " where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.OPLAT = m.OPLAT\r\n"
              "  and r.DATE_BEG >= :Dbeg and r.DATE_END <= :Dend\r\n"
              "  and (r.OPLAT = :oplat1 or r.OPLAT = :oplat2 or r.OPLAT = :oplat3)\r\n"
              " group by m.ID_ILL, m.OPLAT\r\n"
              " having count(*) > 1";

// The sheets whose earliest stage among the staged groups valid at
// discharge is not the first.
const char* const IspLaterStages = "select o.ID_ILL, o.NOM_MTL from OPERAT o\r\n"
                                   " join STAGE_KSG sk on sk.USLUG = o.USLUG\r\n"
                                   " join STACION s on s.ID_ILL = o.ID_ILL\r\n"
                                   " where exists (select 1 from KSG16_GROUP g\r\n"
                                   "  where g.KSG_ID = sk.KSG and g.USLUG = sk.USLUG\r\n"
                                   "   and (g.DBEG is null or g.DBEG <= s.OUT_STAC)\r\n"
                                   "   and (g.DEND is null or g.DEND >= s.OUT_STAC))\r\n"
                                   " group by o.ID_ILL, o.NOM_MTL\r\n"
                                   " having min(sk.STAGE) <> 1";

namespace {

// The figures of a profile row, in this order (plan 0..12, fact 13..33).
constexpr std::array<const char*, 34> kFieldNames{
    "YBED",    "pKD_R",   "pKD_S",   "pKD_G",   "pKD_K",   "pg_R",    "pg_S",   "pg_G", "pg_K",
    "pSUM_R",  "pSUM_S",  "pSUM_G",  "pSUM_K",  "KD_R",    "KD_S",    "KD_G",   "KD_K", "KDOMS_R",
    "KDOMS_S", "KDOMS_G", "KDOMS_K", "KD_int",  "fg_R",    "fg_S",    "fg_G",   "fg_K", "COST_R",
    "COST_S",  "COST_G",  "COST_K",  "ONECH_R", "ONECH_S", "ONECH_G", "ONECH_K"};
// The border between the two sources: readInstitution reads the fields below it from the plan
// table by name and copies the rest from a FactRow at the same index. columnShown uses the same
// border to choose between the plan and fact flags.
constexpr int kFirstFact = 13;

// Planned sums are 9..12, paid costs 26..29 and the ONECH sums 30..33. These are read as decimals
// and rounded to cents on writing; all other fields are whole counts.
bool isMoneyField(int field) {
    return (field >= 9 && field <= 12) || field >= 26;
}

// Sheet column -> field of the row; -1 for the computed columns.
int fieldOfColumn(int column) {
    // The offsets below tie the template's columns to the order of kFieldNames; a change to either
    // needs the other changed too. Fields 13..16, 21 and 30..33 are gathered but have no column.
    if (column == 3) {
        return 0;
    }
    if (column >= 4 && column <= 7) {
        return column - 3;
    }
    // Columns 9..12 show KDOMS, not KD: column 9 gives field 17, KDOMS_R.
    if (column >= 9 && column <= 12) {
        return column + 8;
    }
    if (column >= 15 && column <= 18) {
        return column - 10;
    }
    // Column 20 gives field 22, fg_R, the number of cases that readFacts counts at the first
    // level.
    if (column >= 20 && column <= 23) {
        return column + 2;
    }
    // Column 26 gives field 9, pSUM_R, and column 29 gives field 12, pSUM_K.
    if (column >= 26 && column <= 29) {
        return column - 17;
    }
    // Column 31 gives field 26, COST_R, and column 34 gives field 29, COST_K.
    if (column >= 31 && column <= 34) {
        return column - 5;
    }
    return -1;
}

// Each of these adds up the four level columns just left of it, so 8 is the sum of 4..7 and 35 the
// sum of 31..34.
constexpr std::array<int, 6> kLevelSumColumns{8, 13, 19, 24, 30, 35};
constexpr int kLastColumn = 36;

// The percentage columns 14, 25 and 36 are left out, because percentages of single profiles cannot
// be added up; the total row works out its own from its sums.
bool isTotalFormulaColumn(int column) {
    return column >= 3 && column <= 35 && column != 14 && column != 25;
}

// One profile line of a block, for an institution or a group. The plan and fact flags tell which
// side had a record, and a side without one gets no figures. The mee and ekmp amounts stay outside
// values because they have no column of their own and only lower the sum in column 35.
struct ProfileRow {
    int code = 0;
    QString name;
    bool plan = false;
    bool fact = false;
    std::array<double, 34> values{};
    double mee = 0;
    double ekmp = 0;
};

// The code is also the index into groupNames, and rows fills up through fold as the institutions
// are read. A group whose rows stay empty gets no block.
struct Group {
    int code = 0;
    QString name;
    std::vector<int> lpus;
    std::vector<ProfileRow> rows;
};

// The name stays empty until readInstitution finds a plan or fact row. The groups list holds the
// codes of the groups this institution's rows are folded into.
struct Lpu {
    int id = 0;
    QString name;
    std::vector<int> groups;
    std::vector<ProfileRow> rows;
};

// The position in the list is the group code, so the order must not change: 0 is the whole region
// and 7 the group that run adds for all chosen institutions.
const QStringList& groupNames() {
    static const QStringList names{
        QStringLiteral("Вся область"),  QStringLiteral("все ЦРБ"),
        QStringLiteral("г.Тальмир"),    QStringLiteral("г.Зелвинск"),
        QStringLiteral("Областные"),    QStringLiteral("Ведомственные"),
        QStringLiteral("все ЦРБ село"), QStringLiteral("Все выбранные ЛПУ")};
    return names;
}

// The default branch serves care kind 5, which the queries take as every kind except 1.
QString careKindText(int careKind) {
    switch (careKind) {
    case 1:
        return QStringLiteral("круглосуточный стационар");
    case 2:
        return QStringLiteral("дневной при пол.");
    case 3:
        return QStringLiteral("дневной на дому");
    case 4:
        return QStringLiteral("дневной при стац.");
    default:
        return QStringLiteral("дневные стационары");
    }
}

// An institution's level of care as the sheets' levels count it: Р 2,
// С 3, Г 4, К 5; none 0.
int levelOfInstitution(const QString& urov) {
    // The position plus 2 is the level: "Г" is at index 2 and gives 4.
    static const QString letters = QStringLiteral("РСГК");
    const QString letter = urov.trimmed();
    // The length test must come first. An empty text is found at index 0 of any string and would
    // give level 2, and "РС" would be found as a part of the letters.
    return letter.size() == 1 && letters.contains(letter) ? letters.indexOf(letter) + 2 : 0;
}

// Money as the formulas carry it: cents, shortest text, "." as the point.
QString moneyText(double value) {
    // QString::number ignores the user's locale, so no decimal comma can get into a formula.
    return QString::number(RoundCents(value), 'g', QLocale::FloatingPointShortest);
}

// Callers pass the amount without its sign and write the sign themselves. Cutting a count to a
// whole number loses nothing, as counts are read as integers.
QString termText(double value, bool money) {
    return money ? moneyText(value) : QString::number(static_cast<qint64>(value));
}

// Good for a single run, since row_, lpus_ and groups_ only grow. It keeps references to the
// options, the workbook and the memo function, so all of them must outlive it.
class PlanExecutionRun {
public:
    // The sheet that is active at this moment gets all the output; activating another one later
    // does not redirect it.
    PlanExecutionRun(platform::fb::Database& db, const PlanExecutionOptions& options, int careKind,
                     platform::sheet::Workbook& book,
                     const std::function<void(const QString&)>& memo)
        : db_(db), options_(options), careKind_(careKind), sheet_(book.activeSheet()), book_(book),
          memo_(memo) {}

    // Returns false only when no institution is chosen, before anything is written to the sheet.
    // If institutions are chosen but none has data, the heading is still written and the result is
    // true.
    bool run() {
        line(QStringLiteral("Запуск расчета анализа по исполнению плана койко-дней ..."));
        collectGroups();
        if (lpus_.empty()) {
            return false;
        }
        // Group 7 is appended after the ticked groups, so its block comes last. Every institution
        // gets its code, including those that were only marked singly and belong to no ticked
        // group.
        Group all;
        all.code = 7;
        for (Lpu& lpu : lpus_) {
            all.lpus.push_back(lpu.id);
            lpu.groups.push_back(7);
        }
        groups_.push_back(all);
        // Names are looked up by code, so each code must lie within 0..7.
        for (Group& group : groups_) {
            group.name = groupNames().at(group.code);
        }
        sheet_.cell(1, 1).setText(
            QStringLiteral("Исполнение плана госпитализаций в разрезе профилей по уровням "
                           "оказания ") +
            (careKind_ == 1 ? QStringLiteral("специализированной")
                            : QStringLiteral("стационаро-замещающей")) +
            QStringLiteral(" медицинской помощи") + options_.payments.text());
        // Row 1 holds the heading, and the first block's title goes to row 4; rows 2 and 3 are
        // left as they are.
        row_ = 4;
        platform::fb::Query plan(db_, QString::fromUtf8(IspPlan));
        platform::fb::Query fact(db_, QString::fromUtf8(IspFakt));
        bindCommon(plan);
        bindCommon(fact);
        // The plan is picked by month numbers, the paid sheets by the dates of their registers.
        plan.setParam(QStringLiteral("Monbeg"), options_.pass.fromMonth);
        plan.setParam(QStringLiteral("MonEnd"), options_.pass.toMonth);
        fact.setParam(QStringLiteral("Dbeg"), options_.pass.periodStart());
        fact.setParam(QStringLiteral("Dend"), options_.pass.periodEnd());
        // Macros change the text of the query, so they must be in place before it is opened; the
        // fact query is opened only in readFacts.
        fact.setMacro(QStringLiteral("inog"), OriginAfter(options_.pass.origin));
        // Selection 1 keeps the cases without a sum_mek; any other selection keeps those whose
        // pr_nov is null or 0.
        fact.setMacro(QStringLiteral("stip"), options_.selection == 1
                                                  ? QStringLiteral(" and s.sum_mek is null")
                                                  : QStringLiteral(" and coalesce(s.pr_nov,0)=0"));
        // Every chosen institution in one pass of each query: a pass per
        // institution would read the period's sheets once for each. "Вся
        // область" takes every institution there is.
        std::vector<int> ids;
        for (const Lpu& lpu : lpus_) {
            ids.push_back(lpu.id);
        }
        const bool every = options_.pass.groups.wholeRegion;
        plan.setMacro(QStringLiteral("lpus"),
                      InstitutionFilterAnd(QStringLiteral("pl.LPU"), ids, every));
        fact.setMacro(QStringLiteral("lpus"),
                      InstitutionFilterAnd(QStringLiteral("r.LPU"), ids, every));
        const platform::fb::ResultTable plans = plan.open();
        // These are row numbers into plans, so that table has to live until the loop over the
        // institutions ends.
        RowsByLpu planRows = rowsByLpu(plans);
        FactsByLpu factRows = readFacts(fact);

        // An institution missing from either map gets an empty list from operator[]. With both
        // lists empty it is skipped: no block, and nothing added to the groups.
        for (Lpu& lpu : lpus_) {
            const bool some = readInstitution(lpu, plans, planRows[lpu.id], factRows[lpu.id]);
            if (!some) {
                continue;
            }
            // Each group keeps its own rows, so an institution in a ticked group and in group 7 is
            // added once to each.
            for (int code : lpu.groups) {
                fold(lpu, groupByCode(code));
            }
            writeBlock(lpu.name + QStringLiteral(", ") + careKindText(careKind_) +
                           QStringLiteral(", ") + selectionText() + QStringLiteral(" за период ") +
                           periodText() + QStringLiteral(", ") + OriginText(options_.pass.origin),
                       lpu.rows);
        }
        // With a single institution, the group blocks would only repeat the one already written.
        if (lpus_.size() > 1) {
            // More than one group means that at least one was ticked besides group 7; otherwise
            // the lone summary block needs no heading.
            if (groups_.size() > 1) {
                sheet_.cell(row_, 1).setText(QStringLiteral("ИТОГИ ПО ГРУППАМ:"));
                sheet_.range(QStringLiteral("A%1:A%1").arg(row_)).setBold(true);
                row_ += 2;
            }
            for (const Group& group : groups_) {
                if (group.rows.empty()) {
                    continue;
                }
                writeBlock(group.name + QStringLiteral(", ") + careKindText(careKind_) +
                               QStringLiteral(", ") + periodText() + QStringLiteral(", ") +
                               OriginText(options_.pass.origin) +
                               QStringLiteral(", суммы по профилям"),
                           group.rows);
            }
        }
        return true;
    }

private:
    void line(const QString& text) {
        // Calling an empty std::function throws, so a caller without a memo is served by this
        // test.
        if (memo_) {
            memo_(text);
        }
    }

    QString periodText() const {
        return options_.pass.fromName() + QStringLiteral("-") + options_.pass.toName() +
               QStringLiteral(" ") + QString::number(options_.pass.workYear);
    }

    // With a selection other than 0 and both flags set, the text ends in "МЭК+МЭЭ+ЭКМП"; with
    // selection 0 the flags do not show in it.
    QString selectionText() const {
        if (options_.selection == 0) {
            return QStringLiteral(" оказанная медицинская помощь");
        }
        QString text = QStringLiteral(" принятая к оплате медицинская помощь с учётом МЭК");
        if (options_.withMee) {
            text += QStringLiteral("+МЭЭ");
        }
        if (options_.withEkmp) {
            text += QStringLiteral("+ЭКМП");
        }
        return text;
    }

    // Both main queries name these six parameters alike, so plan and fact are cut by the same
    // payments and care kind. IspFirstSheets lacks three of them, which is why readFacts binds it
    // separately.
    void bindCommon(platform::fb::Query& query) const {
        const PlanPayments& p = options_.payments;
        query.setParam(QStringLiteral("oplat1"), p.oplat1());
        query.setParam(QStringLiteral("oplat2"), p.oplat2());
        query.setParam(QStringLiteral("oplat3"), p.oplat3());
        query.setParam(QStringLiteral("df_OMS"), p.dfOms());
        query.setParam(QStringLiteral("df_VMP"), p.dfVmp());
        query.setParam(QStringLiteral("ts"), careKind_);
    }

    // Finds the institution or appends it, so that it is held once however many groups name it,
    // and the order of first mention becomes the order of the blocks. The reference is good only
    // until the next append, which may move the vector's contents; callers use it at once.
    Lpu& lpuById(int id) {
        for (Lpu& lpu : lpus_) {
            if (lpu.id == id) {
                return lpu;
            }
        }
        lpus_.push_back(Lpu{id, {}, {}, {}});
        return lpus_.back();
    }

    // To be called only after run has appended group 7: groups_ is then not empty and no longer
    // grows, so the reference stays valid.
    Group& groupByCode(int code) {
        for (Group& group : groups_) {
            if (group.code == code) {
                return group;
            }
        }
        // Every institution's group codes come from the group list.
        return groups_.back();
    }

    // Fills lpus_ and groups_: first the members of the ticked groups, then the singly marked
    // institutions.
    void collectGroups() {
        static constexpr std::array<GroupBox, 7> kOrder{
            GroupBox::Crb,         GroupBox::Talmir,       GroupBox::Zelvinsk, GroupBox::Regional,
            GroupBox::WholeRegion, GroupBox::Departmental, GroupBox::CrbSelo};
        // One query object serves all groups; it is opened again with a new grp each time.
        platform::fb::Query members(db_, QString::fromUtf8(OprGrps));
        for (GroupBox box : TickedGroups(options_.pass.groups, kOrder)) {
            const int code = GroupCode(box);
            Group group;
            group.code = code;
            members.setParam(QStringLiteral("grp"), code);
            const platform::fb::ResultTable table = members.open();
            for (int r = 0; r < table.rowCount(); ++r) {
                const int id = static_cast<int>(table.integer(r, 0));
                group.lpus.push_back(id);
                // An institution of two ticked groups ends up with one entry carrying both codes.
                lpuById(id).groups.push_back(code);
            }
            groups_.push_back(group);
        }
        QStringList marks;
        for (int id : options_.pass.marked) {
            marks << QString::number(id);
        }
        // The sort compares texts, not numbers: 9, 10 and 101 come out as 10, 101, 9.
        marks.sort();
        for (const QString& id : marks) {
            // Called only for its side effect of adding the institution. One already brought in by
            // a group is found again and not doubled.
            lpuById(id.toInt());
        }
    }

    using RowsByLpu = std::map<int, std::vector<int>>;

    // The rows of each institution, in the order the query gave them.
    static RowsByLpu rowsByLpu(const platform::fb::ResultTable& table) {
        // Holds row numbers instead of copies. As IspPlan orders by LPU and PROF, each list is in
        // the order of the profile codes.
        RowsByLpu rows;
        const int lpuColumn = table.requireColumn(QStringLiteral("LPU"));
        for (int r = 0; r < table.rowCount(); ++r) {
            rows[static_cast<int>(table.integer(r, lpuColumn))].push_back(r);
        }
        return rows;
    }

    // An institution's paid care of one profile, its fields 13..33 as
    // kFieldNames names them.
    struct FactRow {
        // Carried along for institutions without a plan row, which have no other source for their
        // name.
        QString lpuName;
        int code = 0;
        QString name; // as stored
        // Indexes 0..12 stay zero; the array has full length so that a field has the same index
        // here as in ProfileRow.
        std::array<double, 34> values{};
        double mee = 0;
        double ekmp = 0;
    };
    using FactsByLpu = std::map<int, std::vector<FactRow>>;

    // The sheets folded into each institution's profiles, in the order of
    // the profiles' codes and names.
    FactsByLpu readFacts(platform::fb::Query& fact) {
        // Relies on run having set all parameters and macros of the fact query.
        const platform::fb::ResultTable sheets = fact.open();
        // This query is bound to the same payment sources and period, but not to institution, care
        // kind or selection. If a case's lowest sheet is outside the fact query's sheets, none of
        // its sheets of that source counts as the first here.
        platform::fb::Query firstQuery(db_, QString::fromUtf8(IspFirstSheets));
        firstQuery.setParam(QStringLiteral("oplat1"), options_.payments.oplat1());
        firstQuery.setParam(QStringLiteral("oplat2"), options_.payments.oplat2());
        firstQuery.setParam(QStringLiteral("oplat3"), options_.payments.oplat3());
        firstQuery.setParam(QStringLiteral("Dbeg"), options_.pass.periodStart());
        firstQuery.setParam(QStringLiteral("Dend"), options_.pass.periodEnd());
        const platform::fb::ResultTable firstTable = firstQuery.open();
        // Keyed by case and payment source. The lowest number is empty when none of the sheets has
        // one, and an empty optional equals no number.
        std::map<std::pair<qint64, qint64>, std::optional<qint64>> firstOfCase;
        for (int r = 0; r < firstTable.rowCount(); ++r) {
            firstOfCase[{firstTable.integer(r, 0), firstTable.integer(r, 1)}] =
                firstTable.isNull(r, 2) ? std::nullopt
                                        : std::optional<qint64>(firstTable.integer(r, 2));
        }
        const platform::fb::ResultTable laterTable =
            platform::fb::Query(db_, QString::fromUtf8(IspLaterStages)).open();
        // Pairs of case and sheet number that must not count as a new case. Rows without a number
        // are left out, as only numbered sheets are looked up.
        std::set<std::pair<qint64, qint64>> later;
        for (int r = 0; r < laterTable.rowCount(); ++r) {
            if (!laterTable.isNull(r, 1)) {
                later.insert({laterTable.integer(r, 0), laterTable.integer(r, 1)});
            }
        }

        // Read for all institutions at once, so that the loop over the sheets needs no further
        // queries.
        std::map<int, QString> names;
        std::map<int, int> institutionLevels;
        const platform::fb::ResultTable lpus =
            platform::fb::Query(db_, QStringLiteral("select ID, NAME, UROV from LPU")).open();
        for (int r = 0; r < lpus.rowCount(); ++r) {
            const int id = static_cast<int>(lpus.integer(r, 0));
            names[id] = lpus.text(r, 1).trimmed();
            institutionLevels[id] = levelOfInstitution(lpus.text(r, 2));
        }
        std::map<qint64, QString> profileNames; // as stored
        const platform::fb::ResultTable profiles =
            platform::fb::Query(db_, QStringLiteral("select TIP_PROF, NAME from PROFIL")).open();
        for (int r = 0; r < profiles.rowCount(); ++r) {
            profileNames[profiles.integer(r, 0)] = profiles.text(r, 1);
        }

        // The values are column positions in the select list of IspFakt, so both must keep the
        // same order. Inside this function Lpu means the column, not the struct.
        enum Column {
            Lpu,
            Profile,
            LevelCost,
            Case,
            Number,
            Source,
            Cost,
            OneDay,
            BedDays,
            PaidBedDays,
            Intensive,
            Mee,
            Ekmp
        };
        // Sets are used because one case can come up several times, for instance with a first
        // sheet under each of two payment sources; it still counts once per profile and level.
        struct Folded {
            FactRow row;
            std::array<std::set<qint64>, 4> cases; // by level Р, С, Г, К
        };
        // Both maps are sorted, which gives the rows their order by profile code and then name.
        std::map<int, std::map<std::pair<int, QString>, Folded>> folded;
        for (int r = 0; r < sheets.rowCount(); ++r) {
            const int lpu = static_cast<int>(sheets.integer(r, Lpu));
            // A sheet of a profile the book lacks counts under none.
            const auto profile = sheets.isNull(r, Profile)
                                     ? profileNames.end()
                                     : profileNames.find(sheets.integer(r, Profile));
            Folded& f =
                folded[lpu][profile == profileNames.end()
                                ? std::pair<int, QString>{0, QString()}
                                : std::pair{static_cast<int>(profile->first), profile->second}];
            // The sheet's own level of cost (5 stays 5), else its
            // institution's.
            const qint64 levelCost = sheets.integer(r, LevelCost);
            // The result is an index 0..3 for Р, С, Г, К. A sheet level of 2 gives 3 - 2 = 1, and
            // levels 4 and 5 both give 3. With no sheet level, an institution of level 4 gives 2;
            // with neither, the result is -2 and falls outside the range tested below.
            const auto own = institutionLevels.find(lpu);
            const qint64 level =
                (levelCost > 0 ? (levelCost == 5 ? 5 : levelCost + 1)
                               : (own == institutionLevels.end() ? 0 : own->second)) -
                2;
            const qint64 caseId = sheets.integer(r, Case);
            // A sheet without a number opens nothing, as it equals nothing.
            bool first = false;
            if (!sheets.isNull(r, Number)) {
                const qint64 number = sheets.integer(r, Number);
                // IspFirstSheets lists only cases with more than one sheet of a source, so a case
                // not found there has a single sheet, which is the first. Of sheets 2 and 3 of one
                // case and source, only sheet 2 passes.
                const auto lowest = sheets.isNull(r, Source)
                                        ? firstOfCase.end()
                                        : firstOfCase.find({caseId, sheets.integer(r, Source)});
                first = lowest == firstOfCase.end() || lowest->second == number;
            }
            // A sheet without a usable level adds nothing to the level fields, but its intensive
            // days and its deductions below still count for the profile.
            if (level >= 0 && level < 4) {
                const int l = static_cast<int>(level);
                // The base numbers 13, 17, 26 and 30 are where KD, KDOMS, COST and ONECH start in
                // kFieldNames; l picks the level.
                f.row.values[13 + l] += static_cast<double>(sheets.integer(r, BedDays));
                f.row.values[17 + l] += static_cast<double>(sheets.integer(r, PaidBedDays));
                f.row.values[26 + l] += sheets.number(r, Cost);
                f.row.values[30 + l] += sheets.number(r, OneDay);
                // The case is counted at its first sheet, unless that sheet belongs to a later
                // stage. The number can be read without a null test, since first is true only for
                // numbered sheets.
                if (first && !later.contains({caseId, sheets.integer(r, Number)})) {
                    f.cases[l].insert(caseId);
                }
            }
            f.row.values[21] += static_cast<double>(sheets.integer(r, Intensive));
            // SUM_MEE and SUM_EKMP belong to the case, and the join repeats them on each of its
            // sheets. Taken from every sheet, an amount of 500 on a case with three sheets would
            // become 1500.
            if (first) {
                f.row.mee += sheets.number(r, Mee);
                f.row.ekmp += sheets.number(r, Ekmp);
            }
        }
        FactsByLpu facts;
        for (auto& [lpu, profiles] : folded) {
            std::vector<FactRow>& rows = facts[lpu];
            for (auto& [key, f] : profiles) {
                f.row.lpuName = names[lpu];
                f.row.code = key.first;
                f.row.name = key.second;
                for (int l = 0; l < 4; ++l) {
                    // Fields 22..25 become the sizes of the case sets, which are complete only
                    // once all sheets have been read.
                    f.row.values[22 + l] = static_cast<double>(f.cases[l].size());
                }
                rows.push_back(std::move(f.row));
            }
        }
        return facts;
    }

    // Joins the two sides: plan rows come first, then each fact row is matched by profile code or
    // appended, so profiles without a plan stand at the end. Also sets the institution's name.
    // Returns false when there is neither plan nor fact, and lpu is then unchanged.
    bool readInstitution(Lpu& lpu, const platform::fb::ResultTable& plans,
                         const std::vector<int>& planRows, const std::vector<FactRow>& factRows) {
        std::array<int, kFirstFact> planColumns{};
        for (int f = 0; f < kFirstFact; ++f) {
            // The names in kFieldNames must match the column aliases of IspPlan, since the plan
            // fields are found by name.
            planColumns[f] = plans.requireColumn(QString::fromLatin1(kFieldNames[f]));
        }
        for (int r : planRows) {
            // The name and the progress line are taken once, from the first plan row.
            if (r == planRows.front()) {
                lpu.name = plans.text(r, QStringLiteral("LPU_NAME")).trimmed();
                line(QStringLiteral(" начало расчета ЛПУ (") + lpu.name + QStringLiteral(")"));
            }
            ProfileRow row;
            row.code = static_cast<int>(plans.integer(r, QStringLiteral("PROF")));
            row.name = plans.text(r, QStringLiteral("PR_NAME")).trimmed();
            row.plan = true;
            for (int f = 0; f < kFirstFact; ++f) {
                row.values[f] = isMoneyField(f)
                                    ? plans.number(r, planColumns[f])
                                    : static_cast<double>(plans.integer(r, planColumns[f]));
            }
            lpu.rows.push_back(row);
        }
        if (!factRows.empty()) {
            // Without a plan row the name has not been set yet and comes from the facts.
            if (planRows.empty()) {
                lpu.name = factRows.front().lpuName;
                line(QStringLiteral(" начало расчета ЛПУ (") + lpu.name + QStringLiteral(")"));
            }
            for (const FactRow& fact : factRows) {
                const int code = fact.code;
                auto it = std::find_if(lpu.rows.begin(), lpu.rows.end(),
                                       [code](const ProfileRow& p) { return p.code == code; });
                if (it == lpu.rows.end()) {
                    ProfileRow row;
                    row.code = code;
                    row.name = fact.name.trimmed();
                    lpu.rows.push_back(row);
                    // The push_back may move the rows, so the iterator has to be taken anew.
                    it = lpu.rows.end() - 1;
                }
                it->fact = true;
                for (int f = kFirstFact; f < 34; ++f) {
                    it->values[f] = fact.values[f];
                }
                // An amount not asked for becomes zero here, so writeBlock can add both without
                // looking at the options again.
                it->mee = options_.withMee ? fact.mee : 0.0;
                it->ekmp = options_.withEkmp ? fact.ekmp : 0.0;
            }
        }
        return !planRows.empty() || !factRows.empty();
    }

    // Adds an institution's rows to a group by profile code. The first institution with a profile
    // brings in the row, later ones add to it: 10 and 15 beds give 25. Rows keep the order in
    // which the profiles first turn up.
    static void fold(const Lpu& lpu, Group& group) {
        for (const ProfileRow& row : lpu.rows) {
            auto it = std::find_if(group.rows.begin(), group.rows.end(),
                                   [&row](const ProfileRow& p) { return p.code == row.code; });
            if (it == group.rows.end()) {
                ProfileRow copy = row;
                copy.plan = false;
                copy.fact = false;
                group.rows.push_back(copy);
                it = group.rows.end() - 1;
            } else {
                for (int f = 0; f < 34; ++f) {
                    it->values[f] += row.values[f];
                }
                it->mee += row.mee;
                it->ekmp += row.ekmp;
            }
            // One institution with a plan or a fact is enough for the group's row to show that
            // side.
            it->plan = it->plan || row.plan;
            it->fact = it->fact || row.fact;
        }
    }

    // Zeros leave the cell empty. Money is rounded before the test, so an amount such as 0.004
    // leaves no 0.00 behind.
    void writeValue(int row, int column, double value, bool money) {
        if (money) {
            const double cents = RoundCents(value);
            if (cents != 0.0) {
                sheet_.cell(row, column).setNumber(cents);
            }
        } else if (value != 0.0) {
            sheet_.cell(row, column).setNumber(value);
        }
    }

    // Keeps figures out of the side that has no record, and answers false for the computed
    // columns, which get formulas instead.
    static bool columnShown(const ProfileRow& row, int column) {
        const int field = fieldOfColumn(column);
        if (field < 0) {
            return false;
        }
        return field < kFirstFact ? row.plan : row.fact;
    }

    // Writes the title at row_, the profiles below it, then the total row, and moves row_ on past
    // one blank row. From row 4 with three listed profiles, these take rows 5..7, the total row 8,
    // and the next title row 10.
    void writeBlock(const QString& title, const std::vector<ProfileRow>& rows) {
        const bool deducting = options_.withMee || options_.withEkmp;
        sheet_.cell(row_, 1).setText(title);
        const int first = row_ + 1;
        int r = first;
        const ProfileRow* profile99 = nullptr;
        // Pairs of sheet row and amount, kept because the formulas of column 35 are written only
        // after all figures.
        std::vector<std::pair<int, double>> deductions;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ProfileRow& p = rows[i];
            if (p.code == 99) {
                profile99 = &p;
                continue;
            }
            sheet_.cell(r, 1).setNumber(static_cast<double>(i + 1));
            sheet_.cell(r, 2).setText(p.name);
            // Column 34 is the last that can hold a plain figure; 35 and 36 are computed.
            for (int column = 3; column <= 34; ++column) {
                if (columnShown(p, column)) {
                    const int field = fieldOfColumn(column);
                    writeValue(r, column, p.values[field], isMoneyField(field));
                }
            }
            if (p.fact) {
                deductions.emplace_back(r, p.mee + p.ekmp);
            }
            ++r;
        }
        const int total = r;
        // Can be 0 when profile 99 is the only row; the total then follows the title directly.
        const int count = total - first;
        sheet_.cell(total, 2).setText(QStringLiteral("Итого:"));
        for (int column = 3; column <= 35; ++column) {
            if (!isTotalFormulaColumn(column)) {
                continue;
            }
            // Profile 99 is the institution's own line of the plan: not
            // listed, but part of every total.
            double extra = 0;
            const int field = fieldOfColumn(column);
            const bool money = field >= 0 && isMoneyField(field);
            if (profile99 != nullptr && columnShown(*profile99, column)) {
                extra = money ? RoundCents(profile99->values[field]) : profile99->values[field];
            }
            // With three rows and an extra of 12 the formula is "=SUM(R[-1]C:R[-3]C)+12". With no
            // rows there is no range to sum, so the extra is written as a plain number.
            if (count > 0) {
                QString formula = QStringLiteral("=SUM(R[-1]C:R[-%1]C)").arg(count);
                if (extra > 0) {
                    formula += QStringLiteral("+") + termText(extra, money);
                } else if (extra < 0) {
                    // The sign is written here and the amount passed as positive, so that the
                    // formula never holds "+-".
                    formula += QStringLiteral("-") + termText(-extra, money);
                }
                sheet_.cell(total, column).setFormulaR1C1(formula);
            } else if (extra != 0) {
                sheet_.cell(total, column).setNumber(extra);
            }
        }
        double totalDeduction = 0;
        for (const auto& [row, amount] : deductions) {
            totalDeduction += amount;
        }
        // Profile 99 has no row and so no entry in the list, but its cost is in the total, so its
        // deduction must be too.
        if (profile99 != nullptr && profile99->fact) {
            totalDeduction += profile99->mee + profile99->ekmp;
        }
        // Runs through the total row as well, so its percentages come from the summed plan and
        // fact.
        for (int row = first; row <= total; ++row) {
            for (int column : {14, 25, 36}) {
                // Column 14 is 13 * 100 / 8, column 25 is 24 * 100 / 19 and column 36 is 35 * 100
                // / 30: fact against plan. Without a plan the cell shows an empty text instead of
                // a division error.
                sheet_.cell(row, column)
                    .setFormulaR1C1(QStringLiteral("=IF(RC[-6]=0,\"\",RC[-1]*100/RC[-6])"));
            }
            // In the total row these replace the column sums written above, so each level sum
            // there adds up the four totals to its left.
            for (int column : kLevelSumColumns) {
                QString formula = QStringLiteral("=SUM(RC[-4]:RC[-1])");
                // The deductions are not split by level, so they come off the sum only and columns
                // 31..34 stay undiminished. The percentage in column 36 uses the reduced sum.
                if (column == 35 && deducting) {
                    // The total row adds up its own level cells, which hold no deductions, so the
                    // whole amount has to be taken off again here.
                    if (row == total) {
                        formula += QStringLiteral("-") + moneyText(totalDeduction);
                    } else {
                        const auto it = std::find_if(
                            deductions.begin(), deductions.end(),
                            [row](const std::pair<int, double>& d) { return d.first == row; });
                        // Only rows with a fact have an entry; a profile with a plan alone keeps
                        // the bare sum.
                        if (it != deductions.end()) {
                            formula += QStringLiteral("-") + moneyText(it->second);
                        }
                    }
                }
                sheet_.cell(row, column).setFormulaR1C1(formula);
            }
        }
        for (int column : {14, 25, 36}) {
            sheet_.range(first, column, total, column).setNumberFormat(QStringLiteral("0.00"));
        }
        // Covers the planned and paid sums by level with their two sum columns, and stops before
        // the percentage in 36.
        sheet_.range(first, 26, total, 35).setNumberFormat(QStringLiteral("#,##0.00"));
        sheet_.range(QStringLiteral("A%1:AO%1").arg(total)).setBold(true);
        core::FrameCells(book_, first, 1, total, kLastColumn);
        row_ = total + 2;
    }

    platform::fb::Database& db_;
    const PlanExecutionOptions& options_;
    int careKind_;
    platform::sheet::Worksheet& sheet_;
    platform::sheet::Workbook& book_;
    const std::function<void(const QString&)>& memo_;
    // In the order their blocks are written, with group 7 last.
    std::vector<Group> groups_;
    std::vector<Lpu> lpus_;
    // Where the next block's title goes; writeBlock moves it on.
    int row_ = 4;
};

} // namespace

// Each part ends in "+", and the last character is then replaced by the bracket: СМП and ВМП give
// " (СМП+ВМП)". At least one payment must be set, since the last character is replaced whatever it
// is.
QString PlanPayments::text() const {
    QString list;
    if (nszOms) {
        list += QStringLiteral("НСЗ(ОМС)+");
    }
    if (nszVmp) {
        list += QStringLiteral("НСЗ(ВМП)+");
    }
    if (oms) {
        list += QStringLiteral("СМП+");
    }
    if (budget) {
        list += QStringLiteral("бюджет+");
    }
    if (vmp) {
        list += QStringLiteral("ВМП+");
    }
    if (rehab) {
        list += QStringLiteral("МР+");
    }
    QString text = QStringLiteral(" (") + list;
    text.back() = QLatin1Char(')');
    return text;
}

// Three layouts: up to 2013, 2014 alone, and 2015 onwards.
QString PlanTemplateForYear(int workYear) {
    if (workYear >= 2015) {
        return QStringLiteral("t42_0315.xlt");
    }
    return workYear == 2014 ? QStringLiteral("t42_14.xlt") : QStringLiteral("t42.xlt");
}

QString PlanTemplateForVersion(const QString& dbVersion) {
    // Only the last three characters count, so a version ending in 315 takes t42_14.xlt. Text that
    // is not a number gives 0 and so the oldest template.
    const int number = dbVersion.right(3).toInt();
    if (number < 300) {
        return QStringLiteral("t42.xlt");
    }
    return number < 400 ? QStringLiteral("t42_14.xlt") : QStringLiteral("t42_0315.xlt");
}

// Fills the active sheet for one care kind, 1 to 4, or 5 for all but 1. Each call starts again at
// the top rows, so another care kind needs another active sheet. False means that no institution
// was chosen.
bool CalcPlanExecution(platform::fb::Database& db, const PlanExecutionOptions& options,
                       int careKind, platform::sheet::Workbook& book,
                       const std::function<void(const QString&)>& memo) {
    return PlanExecutionRun(db, options, careKind, book, memo).run();
}

} // namespace analysis
