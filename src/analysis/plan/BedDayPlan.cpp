/*
 * Builds a table of planned against claimed and paid bed-days per institution and bed profile,
 * split by care levels 3, 4 and 5, then the same table for groups of institutions. A pass first
 * walks the institutions, writing a block for each into a text grid and adding its figures to
 * per-group totals, so the group blocks can only be written afterwards. The finished grid is
 * copied row by row into the workbook, if there is one. Profiles come either from the register's
 * own profile code or, in the by-standard mode, from the code in the medical standard. Planned
 * beds travel beside the grid, keyed by row, and can later be added as a separate column.
 */
#include "analysis/plan/BedDayPlan.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace analysis {

// All the institution's registers of the period in one statement, their
// sheets summed by profile and level before the plan is looked up: a
// statement per register, or a plan lookup per sheet, cost more than the
// sheets themselves. The registers are the ones the register query finds
// (SQLFindReps), chosen by the same conditions rather than listed, so that
// the statement is prepared once for all the institutions. The sheets are
// read as SP_GetKDByLevel reads them, written out: a procedure call per
// register cost the engine more than the sheets.
const char* const SQLKDByLev =
    "select k.rprf, k.rurov, p.NAME, pl.RY, pl.GY, pl.KY, pl.YEARMIDBED,\r\n"
    " sum(k.CNT) CNT, sum(k.SUMKD) SUMKD, sum(k.SUMKDOMS) SUMKDOMS,\r\n"
    " sum(k.SUMINTENSIV) SUMINTENSIV, sum(k.SUMOSN) SUMOSN, sum(k.SUMDOP) SUMDOP,\r\n"
    " sum(k.SUMCOST) SUMCOST\r\n"
    "from (select r.LPU, s.rprf, s.rurov, count(*) CNT, sum(s.RKD) SUMKD,\r\n"
    "  sum(s.RKDOMS) SUMKDOMS, sum(s.RINTENSIV) SUMINTENSIV, sum(s.ROSN) SUMOSN,\r\n"
    "  sum(s.RDOP) SUMDOP, sum(s.RCOST) SUMCOST\r\n"
    " from REPORTS r\r\n"
    " join (select m.REPN, coalesce(m.PR_OMS, 0) rprf,\r\n"
    "   cast(case coalesce(m.UR_COST, 0) when 0 then :p_DefLev when 1 then '3'\r\n"
    "    when 2 then 'С' when 3 then '4' when 4 then '5' when 5 then 'Ф'\r\n"
    "    else cast(m.UR_COST as varchar(2)) end as varchar(2)) rurov,\r\n"
    "   coalesce(m.KD, 0) RKD, coalesce(m.KDOMS, 0) RKDOMS, coalesce(m.INTENSIV, 0) RINTENSIV,\r\n"
    "   coalesce(m.OCNCOST, 0) ROSN, coalesce(m.DOPCOST, 0) RDOP,\r\n"
    "   coalesce(m.OCNCOST, 0) + coalesce(m.DOPCOST, 0) RCOST\r\n"
    "  from MTL m where m.OPLAT in (:opl1, :opl2)) s on s.REPN = r.REPN\r\n"
    " where r.LPU = :p_LPU and " SQL_ACCEPTED_REGISTER(
        "r.") " and %inog\r\n"
              "  r.TIP_STAC = :p_TS and r.DATE_BEG >= :p_DB and r.DATE_BEG <= :p_DE and %vid_op\r\n"
              " group by r.LPU, s.rprf, s.rurov) k\r\n"
              "left join PROFIL p on p.TIP_PROF = k.rprf\r\n"
              "left join PLANINDEX pl on pl.LPU = k.LPU and pl.PROFILE = k.rprf and pl.TS = "
              ":p_TS\r\n"
              " and pl.OPLAT = :p_opl and coalesce(pl.NSZ, 0) = 0\r\n"
              "group by k.rprf, k.rurov, p.NAME, pl.RY, pl.GY, pl.KY, pl.YEARMIDBED\r\n"
              "order by k.rprf, k.rurov";

// Unlike the statement above, this one takes the register numbers as a list in %repn and keeps the
// age group rvozr as a column of its own, because profile 1 is later split by it. The profile name
// is reached through PROF_MES, since rprf here is not a key of PROFIL.
const char* const SQLKDByLevMes =
    "select k.rprf, k.rvozr, k.rurov, p.NAME, sum(k.RKD) SUMKD, sum(k.RKDOMS) SUMKDOMS,\r\n"
    " sum(k.RINTENSIV) SUMINTENSIV\r\n"
    "from SP_GetKDByLevel_Mes(:p_DefLev) k\r\n"
    "left join PROF_MES pm on pm.TIP = k.rprf\r\n"
    "left join PROFIL p on p.TIP_PROF = pm.PROF_MES\r\n"
    "where k.rrepn in %repn\r\n"
    "group by k.rprf, k.rvozr, k.rurov, p.NAME\r\n"
    "order by k.rprf, k.rvozr, k.rurov";

// The sums come back in the order ry, ky, gy, which is not the level order 3, 4, 5; the reader has
// to swap the last two. %cond is either empty or a whole where clause.
const char* const GetPISQLMes = "select sum(rry) ry, sum(rky) ky, sum(rgy) gy\r\n"
                                "from sp_getkdplan(:rLPU, :rPr, :rTS, :p_opl)\r\n"
                                "%cond";

// Two level letters are selected: UROV is read first and UR_B serves as the fallback. %cond
// continues the where clause, so its text has to start with "and" or be empty.
const char* const getUr = "select UROV, UR_B from PASS_LPU\r\n"
                          "where LPU_CODE = :p_LPU and TIP_STAC = :p_TS and PROF_CODE = :p_PROF\r\n"
                          "%cond";

namespace {

// Rows 0 and 1 of the grid stay free of output; the first title goes to row 2.
constexpr int kFirstRow = 2;
// Number and name are in 0 and 1, the plan by level in 2 to 4, claimed days in 6 to 8, paid days
// in 12 to 14, intensive care in 11 and 17. Columns 5, 9, 10, 15 and 16 are filled only when a
// block is totalled.
constexpr int kColumns = 18;

// Levels 3, 4, 5 (РУ, ГУ, КУ) to 0, 1, 2.
int levelIndex(int level) {
    // The result indexes arrays of three without a check, so callers must have rejected levels
    // outside 3 to 5 first.
    return level - 3;
}

// The code is a digit character, so '4' becomes 4 by subtracting '0'. Zero stands for "no level
// known" and is what callers test for.
int levelOfLetter(const QString& letter) {
    const std::uint8_t code = core::UrovLetterToCode(letter.trimmed());
    return code == 0 ? 0 : code - '0';
}

// The arrays are indexed by levelIndex, while intensive care is one figure over the levels.
// `planned` records that a yearly plan exists, which a plan of zero for the period alone would not
// show.
struct ProfileFigures {
    QString name;
    std::array<qint64, 3> plan{};
    bool planned = false;
    std::array<qint64, 3> claimed{};
    std::array<qint64, 3> paid{};
    qint64 intensive = 0;
    qint64 beds = 0;
};
// By profile code: registers of one institution add up by profile, and
// codes of 100 and more exist.
using Profiles = std::map<int, ProfileFigures>;

// Holds the prepared queries and running state of one calculation. Rows, totals and bed counts
// accumulate in the members, so one object serves one run.
class BedDayPlanPass {
public:
    // Binds what stays the same for the whole run; institution, default level and profile are set
    // just before each query is opened. The options are kept by reference and must outlive the
    // object.
    BedDayPlanPass(platform::fb::Database& db, const BedDayPlanOptions& options, PassOutput& out,
                   BedCountRows* beds)
        : options_(options), out_(out), grid_(out.grid), beds_(beds),
          finder_(db, withSourceOne(options)), levels_(db, QString::fromUtf8(SQLKDByLev)),
          licence_(db, QString::fromUtf8(getUr)), standards_(db, QString::fromUtf8(SQLKDByLevMes)),
          standardPlan_(db, QString::fromUtf8(GetPISQLMes)) {
        standardPlan_.setParam(QStringLiteral("rTS"), options.pass.careType);

        // Both end months count: March to May gives 5 - 3 + 1 = 3.
        months_ = options.pass.toMonth - options.pass.fromMonth + 1;
        // The plan is later divided by 12 as a yearly figure, so a monthly plan is balanced by
        // twelvefold months: 100 a month over 3 months is 100 / 12 * 36 = 300.
        if (options.monthlyPlan) {
            months_ *= 12;
        }
        // This value selects the plan in both plan lookups. The sheets are filtered separately
        // through opl1 and opl2, and the registers through the vid_op condition.
        const int payment = options.sourceOne ? 1 : core::runState().payMode();
        levels_.setParam(QStringLiteral("opl1"), 1);
        levels_.setParam(QStringLiteral("opl2"), 1);
        levels_.setParam(QStringLiteral("p_opl"), payment);
        standardPlan_.setParam(QStringLiteral("p_opl"), payment);
        levels_.setParam(QStringLiteral("p_TS"), options.pass.careType);
        levels_.setParam(QStringLiteral("p_DB"), options.pass.periodStart());
        levels_.setParam(QStringLiteral("p_DE"), options.pass.periodEnd());
        // The statement has no "and" between %inog and the next condition, so the substituted text
        // must bring its own or be empty. %vid_op, in contrast, must be a complete condition.
        levels_.setMacro(QStringLiteral("inog"), OriginBefore(options.pass.origin));
        levels_.setMacro(
            QStringLiteral("vid_op"),
            PaymentCondition(QStringLiteral("r.oplat"), withSourceOne(options).payments));
        // With sourceOne, levelOf does not fall back to the second letter, so licence rows without
        // a first letter are left out here already.
        licence_.setMacro(QStringLiteral("cond"),
                          options.sourceOne
                              ? QStringLiteral("and (urov <>'') and (not urov is null)")
                              : QString());
        licence_.setParam(QStringLiteral("p_TS"), options.pass.careType);
    }

    // Institutions must come before groups, because processing them fills totals_, from which the
    // group blocks are written. The export comes last, as it needs the grid complete, totals
    // included.
    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, kFirstRow, QString());
        grid_.setRowCount(kFirstRow + 1);
        row_ = kFirstRow;
        for (const Institution& lpu : lpus) {
            if (!TakesInstitution(lpu, options_.pass, !options_.byStandard)) {
                continue;
            }
            if (options_.byStandard) {
                institutionByStandard(lpu);
            } else {
                institution(lpu);
            }
        }
        const std::vector<GroupBlock> blocks = GroupBlocks(options_.pass, !options_.byStandard);
        const GroupBoxes& g = options_.pass.groups;
        // The boxes are added as numbers to count how many are ticked.
        const int ticked =
            g.crb + g.talmir + g.zelvinsk + g.regional + g.wholeRegion + g.departmental + g.crbSelo;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Intensive care appears in a group block only when exactly one box is ticked, and
            // then only in the last block; by-standard runs never show it there.
            const bool intensiveShares =
                !options_.byStandard && ticked == 1 && i + 1 == blocks.size();
            groupBlock(blocks[i], intensiveShares);
        }
        exportRows();
    }

private:
    // Returns a copy whose payment list holds a single entry. The register finder and the vid_op
    // condition both use it, so they look for registers under the same payment.
    static PassOptions withSourceOne(const BedDayPlanOptions& options) {
        PassOptions pass = options.pass;
        pass.payments = {options.sourceOne ? 1 : static_cast<int>(core::runState().payMode())};
        return pass;
    }

    // Only grows the grid, so rows already written are never cut off.
    void ensureRows(int rows) {
        if (grid_.rowCount() < rows) {
            grid_.setRowCount(rows);
        }
    }

    // A null plan counts as zero. `any` is judged on the yearly figure, before rounding: 5 days a
    // year for one month gives 0.42, rounded to 0, yet the profile still counts as planned.
    qint64 planOf(const platform::fb::ResultTable& t, int r, int column, int lpu, int profile,
                  bool& any) const {
        if (t.isNull(r, column)) {
            return 0;
        }
        const qint64 yearly = t.integer(r, column);
        any = any || yearly != 0;
        return PlanOfPeriod(yearly, months_, options_.pass.workYear, lpu, profile);
    }

    // The care level of a row: the register's own for round-the-clock care,
    // else the one of the institution's licence for the profile.
    int levelOf(const Institution& lpu, int profile, const QString& rurov) {
        // The text is a digit only for some sheets: UR_COST 3 arrives as '4' and gives level 4,
        // while the letters convert to 0, which the caller reports and skips.
        if (options_.pass.careType == 1) {
            return rurov.trimmed().toInt();
        }
        licence_.setParam(QStringLiteral("p_LPU"), lpu.id);
        licence_.setParam(QStringLiteral("p_PROF"), profile);
        const platform::fb::ResultTable t = licence_.open();
        // No licence for the profile gives level 0, so the caller leaves the volumes of that row
        // out.
        if (t.rowCount() == 0) {
            return 0;
        }
        int level = levelOfLetter(t.text(0, 0));
        if (level == 0 && !options_.sourceOne) {
            level = levelOfLetter(t.text(0, 1));
        }
        return level;
    }

    // Writes the block of one institution by register profile and adds it to the totals. Without
    // registers or without a level of its own the institution gets no block and adds nothing.
    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        // The list serves only to see whether there is anything to calculate; the statement picks
        // the registers again by its own conditions.
        const std::vector<AcceptedRegister> registers = finder_.find(lpu.id);
        if (registers.empty()) {
            return;
        }
        const int defLevel = levelOfLetter(lpu.urov);
        out_.line(QStringLiteral(" начало расчета ЛПУ (%1)").arg(lpu.id));
        if (defLevel == 0) {
            out_.line(QStringLiteral("- по ЛПУ (%1) не установлен уровень ЛПУ, расчет не будет "
                                     "выполнен")
                          .arg(lpu.id));
            return;
        }
        levels_.setParam(QStringLiteral("p_LPU"), lpu.id);
        levels_.setParam(QStringLiteral("p_DefLev"), QString::number(defLevel));
        const platform::fb::ResultTable t = levels_.open();
        Profiles profiles;
        for (int r = 0; r < t.rowCount(); ++r) {
            const int profile = static_cast<int>(t.integer(r, 0));
            const QString rurov = t.text(r, 1);
            // A profile has a row for each level, and the joined plan and beds repeat on each of
            // them. They are taken from the first row only: adding them for levels 3 and 4 would
            // double the plan.
            auto [it, fresh] = profiles.try_emplace(profile);
            ProfileFigures& f = it->second;
            if (fresh) {
                f.name = t.text(r, 2).trimmed();
                // RY, GY and KY stand in columns 3, 4 and 5 in level order, so the offset l needs
                // no mapping here.
                for (int l = 0; l < 3; ++l) {
                    f.plan[l] = planOf(t, r, 3 + l, lpu.id, profile, f.planned);
                }
                f.beds = t.integer(r, 6);
            }
            const int level = levelOf(lpu, profile, rurov);
            // The plan has already been stored at this point, so a profile whose level is unknown
            // still gets its row, only without these volumes.
            if (level < 3 || level > 5) {
                out_.line(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (") +
                          rurov.trimmed() + QStringLiteral(")"));
                continue;
            }
            f.claimed[levelIndex(level)] += t.integer(r, QStringLiteral("SUMKD"));
            f.paid[levelIndex(level)] += t.integer(r, QStringLiteral("SUMKDOMS"));
            f.intensive += t.integer(r, QStringLiteral("SUMINTENSIV"));
        }
        out_.yield();
        title(lpu.name + QStringLiteral(", ") + options_.pass.fromName() + QStringLiteral(" - ") +
              options_.pass.toName() + QStringLiteral(" ") +
              QString::number(options_.pass.workYear) + QStringLiteral(", ") +
              OriginText(options_.pass.origin) + QStringLiteral(", по профилям"));
        // Taken after the title has moved row_, so the totals start at the first profile row and
        // leave the title out.
        const int first = row_;
        int number = 1;
        for (const auto& [code, f] : profiles) {
            profileRow(number++, f, true, f.planned, false);
        }
        totalRow(first, true);
        const int group = AccumulatorGroup(lpu, options_.pass.workYear);
        for (const auto& [code, f] : profiles) {
            // An institution outside groups 1 to 5 still counts towards the region, which is added
            // to without a condition.
            if (group >= 1 && group <= 5) {
                addTo(totals_[group][code], f);
            }
            addTo(totals_[kRegionGroup][code], f);
        }
    }

    // One query over all the institution's registers; profile 1 splits into
    // therapy (age group 1) and paediatrics.
    void institutionByStandard(const Institution& lpu) {
        // Here the found registers are needed themselves, as their numbers are put into the
        // statement's text.
        const std::vector<AcceptedRegister> registers = finder_.find(lpu.id);
        if (registers.empty()) {
            return;
        }
        out_.line(QStringLiteral(" начало расчета ЛПУ (%1)").arg(lpu.id));
        const int defLevel = levelOfLetter(lpu.urov);
        if (defLevel == 0) {
            out_.line(QStringLiteral("- по ЛПУ (%1) не установлен уровень ЛПУ, расчет не будет "
                                     "выполнен")
                          .arg(lpu.id));
            return;
        }
        standards_.setMacro(QStringLiteral("repn"), RegisterNumberList(registers));
        standards_.setParam(QStringLiteral("p_DefLev"), QString::number(defLevel));
        const platform::fb::ResultTable t = standards_.open();
        Profiles profiles;
        for (int r = 0; r < t.rowCount(); ++r) {
            const int profile = static_cast<int>(t.integer(r, 0));
            const bool adults = t.integer(r, 1) == 1;
            // Multiplying by ten leaves room for the split: profile 1 becomes 11 for adults or 12
            // for children, profile 2 becomes 20 and profile 11 becomes 110, so keys never clash.
            // The map's order puts therapy directly before paediatrics.
            const int key = profile * 10 + (profile == 1 ? (adults ? 1 : 2) : 0);
            auto [it, fresh] = profiles.try_emplace(key);
            ProfileFigures& f = it->second;
            // The plan is queried once per key, on its first row; later levels or age groups with
            // the same key only add volumes.
            if (fresh) {
                f.name = profile != 1
                             ? t.text(r, 3).trimmed()
                             : (adults ? QStringLiteral("Терапия") : QStringLiteral("Педиатрия"));
                standardPlan_.setMacro(QStringLiteral("cond"),
                                       profile != 1 ? QString()
                                       : adults     ? QStringLiteral("where rproms=10")
                                                    : QStringLiteral("where rproms=9"));
                standardPlan_.setParam(QStringLiteral("rLPU"), lpu.id);
                standardPlan_.setParam(QStringLiteral("rPr"), profile);
                const platform::fb::ResultTable plan = standardPlan_.open();
                // ry, ky, gy: the levels Р, К, Г.
                const std::array<int, 3> column{0, 2, 1};
                // 1000 days a year over 3 months give 1000 / 12 * 3 = 250. The plan goes through
                // no special divisors here.
                for (int l = 0; l < 3; ++l) {
                    const qint64 yearly = plan.rowCount() > 0 ? plan.integer(0, column[l]) : 0;
                    f.plan[l] = static_cast<qint64>(
                        std::nearbyint(static_cast<double>(yearly) / 12 * months_));
                }
                f.planned = true;
            }
            // Outside round-the-clock care the institution's own level applies to each row; no
            // licence is looked up.
            const int level =
                options_.pass.careType == 1 ? t.text(r, 2).trimmed().toInt() : defLevel;
            if (level < 3 || level > 5) {
                out_.line(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (") +
                          t.text(r, 2).trimmed() + QStringLiteral(")"));
                continue;
            }
            f.claimed[levelIndex(level)] += t.integer(r, QStringLiteral("SUMKD"));
            f.paid[levelIndex(level)] += t.integer(r, QStringLiteral("SUMKDOMS"));
            f.intensive += t.integer(r, QStringLiteral("SUMINTENSIV"));
        }
        title(lpu.name + QStringLiteral(", ") + options_.pass.fromName() + QStringLiteral(" - ") +
              options_.pass.toName() + QStringLiteral(" ") +
              QString::number(options_.pass.workYear) + QStringLiteral(", ") +
              OriginText(options_.pass.origin) + QStringLiteral(", по шифру профиля в коде МЭС"));
        const int first = row_;
        int number = 1;
        for (const auto& [key, f] : profiles) {
            profileRow(number++, f, true, true, true);
        }
        totalRow(first, true);
        const int group = AccumulatorGroup(lpu, options_.pass.workYear);
        for (const auto& [key, f] : profiles) {
            if (group >= 1 && group <= 5) {
                addTo(totals_[group][key], f);
            }
            addTo(totals_[kRegionGroup][key], f);
        }
        out_.yield();
    }

    // The name is simply that of the institution added last, while `planned` stays true once one
    // institution had a plan.
    static void addTo(ProfileFigures& sum, const ProfileFigures& f) {
        sum.name = f.name;
        for (int l = 0; l < 3; ++l) {
            sum.plan[l] += f.plan[l];
            sum.claimed[l] += f.claimed[l];
            sum.paid[l] += f.paid[l];
        }
        sum.planned = sum.planned || f.planned;
        sum.intensive += f.intensive;
        sum.beds += f.beds;
    }

    // The -1 keeps a title out of the bed counts; a zero would pass the test in the export.
    void title(const QString& text) {
        ensureRows(row_ + 1);
        grid_.setCell(0, row_, text);
        rowBeds_[row_] = -1;
        ++row_;
    }

    // With planShown false the plan cells are left untouched; otherwise zeroPlanShown decides
    // between "0" and the output of IntegerOrEmpty. The same intensive figure goes into both the
    // claimed and the paid part.
    void profileRow(int number, const ProfileFigures& f, bool withIntensive, bool planShown,
                    bool zeroPlanShown) {
        ensureRows(row_ + 1);
        grid_.setCell(0, row_, QString::number(number));
        grid_.setCell(1, row_, f.name);
        for (int l = 0; l < 3; ++l) {
            if (planShown) {
                grid_.setCell(2 + l, row_,
                              zeroPlanShown ? QString::number(f.plan[l])
                                            : IntegerOrEmpty(f.plan[l]));
            }
            grid_.setCell(6 + l, row_, IntegerOrEmpty(f.claimed[l]));
            grid_.setCell(12 + l, row_, IntegerOrEmpty(f.paid[l]));
        }
        if (withIntensive) {
            grid_.setCell(11, row_, IntegerOrEmpty(f.intensive));
            grid_.setCell(17, row_, IntegerOrEmpty(f.intensive));
        }
        // Collects the beds for the total row, which takes the sum over and clears it.
        blockBeds_ += f.beds;
        rowBeds_[row_] = f.beds;
        ++row_;
    }

    // Closes the block begun at row `first`. The CalcGrid calls have to precede the CalcColR
    // calls, which work on the sum columns 5, 9 and 15 that profileRow does not write.
    void totalRow(int first, bool withIntensive) {
        ensureRows(row_ + 1);
        const int total = row_;
        grid_.setCell(1, total, QStringLiteral("ВСЕГО"));
        CalcGrid(grid_, 6, first, 9, total, 'A');
        CalcGrid(grid_, 2, first, 5, total, 'A');
        CalcGrid(grid_, 12, first, 15, total, 'A');
        if (withIntensive) {
            CalcGrid(grid_, 11, first, 11, total, 'C');
            CalcGrid(grid_, 17, first, 17, total, 'C');
            CalcColR(grid_, 9, 11, 11, first, total, '%', 'R');
            CalcColR(grid_, 15, 17, 17, first, total, '%', 'R');
        }
        CalcColR(grid_, 5, 9, 10, first, total, '%', 'R');
        CalcColR(grid_, 5, 15, 16, first, total, '%', 'R');
        rowBeds_[total] = blockBeds_;
        // Cleared so that the next block does not inherit these beds.
        blockBeds_ = 0;
        lastTotal_ = total;
        // Leaves one empty row between blocks: a total in row 10 puts the next title in row 12.
        row_ = total + 2;
        ensureRows(row_ + 1);
    }

    // A group to which no institution contributed still gets its title and total row, since
    // looking it up in totals_ yields an empty set.
    void groupBlock(const GroupBlock& block, bool intensiveShares) {
        title(block.prefix + QStringLiteral(" ") + options_.pass.fromName() +
              QStringLiteral(" - ") + options_.pass.toName() + QStringLiteral(" ") +
              QString::number(options_.pass.workYear) + QStringLiteral(", ") +
              OriginText(options_.pass.origin));
        const int first = row_;
        int number = 1;
        for (const auto& [code, f] : totals_[block.group]) {
            const bool any =
                f.plan != std::array<qint64, 3>{} || f.claimed != std::array<qint64, 3>{};
            // Profiles with neither plan nor claimed days are dropped before the number is
            // advanced, so the numbering has no gaps.
            if (!any) {
                continue;
            }
            profileRow(number++, f, intensiveShares, true, false);
        }
        totalRow(first, intensiveShares);
    }

    // Without a workbook the result stays in the grid alone. The pattern ranges are the template's
    // rows: 2 to 3 once at the start, 5 for each grid row, 6 once at the end.
    void exportRows() {
        if (out_.book == nullptr) {
            return;
        }
        PasteEmpty(*out_.book, QStringLiteral("A2:R3"), out_.cursor, 'R');
        // If no block was written, lastTotal_ is still one less than kFirstRow and the loop does
        // not run.
        for (int r = kFirstRow; r <= lastTotal_; ++r) {
            // Read before the paste, because the cursor is passed on to it and afterwards no
            // longer tells where this row went.
            const int sheetRow = out_.cursor.pasteRow;
            PasteFilled(*out_.book, grid_, QStringLiteral("A5:R5"), out_.cursor, 0, r, kColumns - 1,
                        r, 'R');
            if (beds_ != nullptr) {
                // Title rows hold -1 and the empty rows between blocks have no entry, so neither
                // is reported. Rows with zero beds are passed on.
                const auto it = rowBeds_.find(r);
                if (it != rowBeds_.end() && it->second >= 0) {
                    beds_->rows.push_back({sheetRow, it->second});
                }
            }
        }
        PasteEmpty(*out_.book, QStringLiteral("A6:R6"), out_.cursor, 'R');
    }

    const BedDayPlanOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    BedCountRows* beds_;
    RegisterFinder finder_;
    platform::fb::Query levels_;
    platform::fb::Query licence_;
    platform::fb::Query standards_;
    platform::fb::Query standardPlan_;
    int months_ = 1;
    // The next grid row to write; title, profileRow and totalRow each move it on.
    int row_ = kFirstRow;
    int lastTotal_ = kFirstRow - 1;
    qint64 blockBeds_ = 0;
    // Grid row -> planned beds of the row (-1 on title rows).
    std::map<int, qint64> rowBeds_;
    // By group number, then by the same key as the institution's profiles. The two modes use
    // different keys, a plain code or ten times it, which cannot mix because a run keeps to one
    // mode.
    std::map<int, Profiles> totals_;
};

} // namespace

// The division is done in floating point and rounded once at the end, halves going to the even
// number in the default rounding mode: 18 / 12 * 1 = 1.5 gives 2, but 6 / 12 * 1 = 0.5 gives 0. A
// smaller divisor raises the monthly share: 1000 over 3 months is 250 with 12 and 375 with 8.
qint64 PlanOfPeriod(qint64 yearly, int months, int workYear, int lpu, int profile) {
    double divisor = 12;
    if (workYear == 2009) {
        if (lpu == 72) {
            divisor = 8;
        } else if ((lpu == 29 || lpu == 33) && profile == 11) {
            divisor = 9;
        }
    }
    return static_cast<qint64>(std::nearbyint(static_cast<double>(yearly) / divisor * months));
}

// A fresh pass for each call, so no totals carry over. `beds` may be null, in which case no bed
// counts are collected.
void CalcTS1(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const BedDayPlanOptions& options, PassOutput& out, BedCountRows* beds) {
    BedDayPlanPass(db, options, out, beds).run(lpus);
}

// Works on the active sheet after the template rows are gone. The bed rows were recorded before
// that, so row 12 with 3 rows removed above is now row 9.
void AddBedCountColumn(platform::sheet::Workbook& book, const BedCountRows& beds,
                       int removedAbove) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    // The insertion comes first: it shifts the plan and everything after it one column to the
    // right, leaving column 3 free for the heading and the numbers.
    sheet.insertColumns(3);
    sheet.setColumnWidth(3, 3, 8);
    const platform::sheet::Range head = sheet.range(QStringLiteral("C2:C3"));
    head.setWrapText(true);
    head.merge();
    sheet.cell(2, 3).setText(QStringLiteral("Количество коек"));
    for (const BedCountRows::Row& row : beds.rows) {
        // Rows without beds stay blank instead of showing a zero.
        if (row.beds >= 1) {
            sheet.cell(row.sheetRow - removedAbove, 3).setNumber(static_cast<double>(row.beds));
        }
    }
}

} // namespace analysis
