/*
 * Computes one monthly bed indicator per institution and bed profile, then averages it over groups
 * of institutions, writing to a text grid and, when there is one, to a workbook. The three entry
 * points differ only in the layout they hand to the same pass. The pass reads sheets and plans
 * once into memory, then prints institution by institution while adding the figures to the group
 * and region means. The group blocks come last because they are made from those means. A missing
 * figure stays empty and is not averaged as zero.
 */
#include "analysis/oms/OmsMonthly.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "analysis/oms/OmsCommon.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace analysis {

// The sheets of the chosen institutions by profile and register start, in
// one pass (a pass per institution read the period once for each); the plan
// of each institution's profiles (OMSByMPlanSQL) is matched in memory. A
// register without sheets of the chosen sources gives a row without a
// profile.
const char* const OMSByMSQL =
    "select r.lpu, m.pr_oms, r.date_beg, count(*) CNT, sum(m.kd) KD from reports r\r\n"
    "left join mtl m on m.repn = r.repn\r\n"
    "where\r\n"
    "%lpus\r\n"
    "r.date_beg >= :p_DB and\r\n"
    "r.date_end <= :p_DE and\r\n" SQL_ACCEPTED_REGISTER(
        "r.") " and r.tip_stac = :p_TS %inog %oplat %vid_op\r\n"
              "group by r.lpu, m.pr_oms, r.date_beg";

// A profile's plan may have a reserve-fund row beside the main one: the
// main one's figures count.
const char* const OMSByMPlanSQL =
    "select lpu, profile, max(yearworkbed), max(longtimeill), max(yearmidbed) from planindex\r\n"
    "where coalesce(nsz, 0) = 0 and ts = :p_TS and oplat = :p_Opl\r\n"
    "group by lpu, profile";

namespace {

// The sixteen periods of a year: months 1-3, "3 мес.", months 4-6, ...
constexpr int kPeriods = 16;

enum class Indicator { Stay, Turnover, Occupancy };

// Geometry of one table in two numberings: firstRow, lastCol and periodCol() count grid rows and
// columns from 0, while the strings are template ranges pasted into the workbook. Both must
// describe the same width: lastCol 17 goes with ranges ending in R, 33 with ranges ending in AH.
struct Layout {
    Indicator indicator;
    int firstRow;
    bool hasPlan;
    int lastCol;
    const char* header;
    const char* name;
    const char* line;
    const char* total;
    const char* separator;

    // Grid column of period k (1..16).
    int periodCol(int k) const {
        // Stay keeps its plan in column 1, so the periods shift by one; turnover has no plan;
        // occupancy gives a period two columns, the value and its share of the plan. Period 16
        // thus lands in column 17, 16 or 32, the last with its share in 33.
        switch (indicator) {
        case Indicator::Stay:
            return k + 1;
        case Indicator::Turnover:
            return k;
        case Indicator::Occupancy:
            return 2 * k;
        }
        return k;
    }
};

constexpr Layout kStay{Indicator::Stay, 3, true, 17, "A2:R4", "A5:A5", "A6:R6", "A7:R7", "A8:A8"};
constexpr Layout kTurnover{
    Indicator::Turnover, 2, false, 16, "A2:Q3", "A4:A4", "A5:Q5", "A6:Q6", "A7:A7"};
constexpr Layout kOccupancy{
    Indicator::Occupancy, 3, true, 33, "A2:AH4", "A5:A5", "A6:AH6", "A7:AH7", "A8:A8"};

using Values = std::array<std::optional<double>, kPeriods + 1>; // index 1..16

// An institution's sheets of one profile in the registers starting on one
// day, with the profile's plan.
struct MonthRow {
    std::optional<int> profile; // none: a register without sheets
    QDate start;
    double count = 0;
    double bedDays = 0;
    // The three plan figures stay 0 when the profile has no plan, and the calculations read 0 as
    // "no figure".
    double workBeds = 0;    // yearworkbed
    double stayNorm = 0;    // longtimeill
    double averageBeds = 0; // yearmidbed
};

// One row of a table: a profile, or the mean of a table's profiles.
struct Line {
    QString name;
    std::optional<double> plan;
    Values periods;
};

// A sum and how many values it holds, so that a mean divides only by the
// institutions (or months, or profiles) that have a figure.
struct Mean {
    double sum = 0;
    int count = 0;
    void add(double value) {
        sum += value;
        ++count;
    }
    std::optional<double> value() const {
        if (count == 0) {
            return std::nullopt;
        }
        // Rounded already here, so a mean built on other means, such as the quarter columns of a
        // group block, starts from rounded figures.
        return RoundCents(sum / count);
    }
};

// One profile over the institutions of a group. Only the month entries of periods are filled; the
// 3-, 6-, 9- and 12-month ones stay empty until table() derives them from the month means.
struct ProfileMeans {
    QString name;
    Mean plan;
    std::array<Mean, kPeriods + 1> periods;
};
using GroupMeans = std::map<int, ProfileMeans>;

// The 3-, 6-, 9-month and year columns up to the last month of the period:
// the mean of the months that have a figure.
void fillPeriodColumns(Line& line, int toMonth) {
    // A column is filled only when its last month lies within the run: with toMonth 7 the 3- and
    // 6-month columns are filled and the loop stops at 9. A month without a value drops out of the
    // mean, so 10, nothing and 20 give 15.
    for (int months : {3, 6, 9, 12}) {
        if (toMonth < months) {
            break;
        }
        Mean mean;
        for (int m = 1; m <= months; ++m) {
            if (const auto& v = line.periods[PeriodIndexOfMonth(m)]) {
                mean.add(*v);
            }
        }
        // The mean sits right after its last month: month 3 is period 3 and its mean period 4,
        // month 6 is period 7 and its mean period 8.
        line.periods[PeriodIndexOfMonth(months) + 1] = mean.value();
    }
}

// One object serves one run(): the rows and means only accumulate and are not reset. Database,
// layout, options and output are kept by reference and must outlive it.
class MonthlyPass {
public:
    MonthlyPass(platform::fb::Database& db, const Layout& layout, const PassOptions& options,
                PassOutput& out)
        : db_(db), layout_(layout), options_(options), out_(out), grid_(out.grid) {}

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, layout_.firstRow, QString());
        grid_.setRowCount(layout_.firstRow + 1);
        row_ = layout_.firstRow;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QString::fromLatin1(layout_.header), out_.cursor, 'R');
        }
        std::vector<const Institution*> taken;
        for (const Institution& lpu : lpus) {
            if (TakesInstitution(lpu, options_, false)) {
                taken.push_back(&lpu);
            }
        }
        // The flag tells the filter whether the ids cover the whole list passed in.
        read(taken, taken.size() == lpus.size());
        for (const Institution& lpu : lpus) {
            // The same test as above, so an institution that was not read is passed over silently
            // instead of being reported as having no registers.
            if (TakesInstitution(lpu, options_, false)) {
                institution(lpu);
            }
            out_.yield();
        }
        for (GroupBox box : TickedGroups(options_.groups, kGroupBlockOrder)) {
            // For a group that received no figures operator[] creates an empty accumulator, so a
            // ticked group still gets its title and an empty "Итого" row.
            groupBlock(GroupName(box, GroupWording::TalmirClose),
                       box == GroupBox::WholeRegion ? region_ : groups_[GroupCode(box)]);
        }
    }

private:
    void read(const std::vector<const Institution*>& taken, bool every) {
        // Without ids there is nothing to query; rows_ stays empty and the group blocks come out
        // without profiles.
        if (taken.empty()) {
            return;
        }
        std::vector<int> ids;
        for (const Institution* lpu : taken) {
            ids.push_back(lpu->id);
        }
        platform::fb::Query query(db_, QString::fromUtf8(OMSByMSQL));
        query.setMacro(QStringLiteral("lpus"),
                       InstitutionFilterAnd(QStringLiteral("r.lpu"), ids, every));
        query.setParam(QStringLiteral("p_DB"), options_.periodStart());
        query.setParam(QStringLiteral("p_DE"), options_.periodEnd());
        query.setParam(QStringLiteral("p_TS"), options_.careType);
        query.setMacro(QStringLiteral("inog"), OriginAfter(options_.origin));
        query.setMacro(QStringLiteral("oplat"), SheetPaymentCondition(options_));
        query.setMacro(QStringLiteral("vid_op"),
                       QStringLiteral(" and ") +
                           PaymentCondition(QStringLiteral("r.oplat"), options_.payments));
        const platform::fb::ResultTable sheets = query.open();

        platform::fb::Query planQuery(db_, QString::fromUtf8(OMSByMPlanSQL));
        planQuery.setParam(QStringLiteral("p_TS"), options_.careType);
        // The plan is taken for a single source, the first of the chosen ones or 1 when the list
        // is empty, although the sheets may come from several.
        planQuery.setParam(QStringLiteral("p_Opl"), options_.payments.value(0, 1));
        const platform::fb::ResultTable planTable = planQuery.open();
        std::map<std::pair<qint64, qint64>, int> plans;
        for (int r = 0; r < planTable.rowCount(); ++r) {
            // The map holds row numbers of planTable, not figures, so the table must live until
            // the sheets below are matched. The statement groups by institution and profile, so a
            // pair occurs once.
            plans[{planTable.integer(r, 0), planTable.integer(r, 1)}] = r;
        }
        const platform::fb::ResultTable names =
            platform::fb::Query(db_, QStringLiteral("select tip_prof, name from profil")).open();
        for (int r = 0; r < names.rowCount(); ++r) {
            profileNames_[static_cast<int>(names.integer(r, 0))] = names.text(r, 1).trimmed();
        }

        for (int r = 0; r < sheets.rowCount(); ++r) {
            MonthRow row;
            const qint64 lpu = sheets.integer(r, 0);
            if (!sheets.isNull(r, 1)) {
                row.profile = static_cast<int>(sheets.integer(r, 1));
                const auto plan = plans.find({lpu, *row.profile});
                // Without a plan row the average stay can still be calculated, as it needs the
                // sheets alone; turnover and occupancy stay empty.
                if (plan != plans.end()) {
                    row.workBeds = planTable.number(plan->second, 2);
                    row.stayNorm = planTable.number(plan->second, 3);
                    row.averageBeds = planTable.number(plan->second, 4);
                }
            }
            row.start = sheets.date(r, 2);
            row.count = sheets.number(r, 3);
            row.bedDays = sheets.number(r, 4);
            rows_[static_cast<int>(lpu)].push_back(row);
        }
        // As the report lists them: by profile (a register without sheets
        // first), then by the register's start.
        for (auto& [lpu, rows] : rows_) {
            std::sort(rows.begin(), rows.end(), [](const MonthRow& a, const MonthRow& b) {
                // An empty std::optional sorts below any number, which puts the rows without a
                // profile first. institution() depends on this order, since it opens a new line
                // whenever the profile changes.
                return std::pair{a.profile, a.start} < std::pair{b.profile, b.start};
            });
        }
    }

    // Divides the month's totals as the indicator asks. With 50 sheets, 620 bed-days and 25
    // average beds the stay is 620 / 50 = 12.4, the turnover 50 / 25 = 2 and the occupancy 620 /
    // 25 = 24.8. A zero on either side gives no value, so such a month is left out of the means
    // instead of lowering them.
    std::optional<double> monthValue(const MonthRow& row) const {
        const double cnt = row.count;
        const double kd = row.bedDays;
        const double beds = row.averageBeds;
        switch (layout_.indicator) {
        case Indicator::Stay:
            if (cnt != 0 && kd != 0) {
                return RoundCents(kd / cnt);
            }
            break;
        case Indicator::Turnover:
            if (cnt != 0 && beds != 0) {
                return RoundCents(cnt / beds);
            }
            break;
        case Indicator::Occupancy:
            if (kd != 0 && beds != 0) {
                return RoundCents(kd / beds);
            }
            break;
        }
        return std::nullopt;
    }

    std::optional<double> planValue(const MonthRow& row) const {
        if (!layout_.hasPlan) {
            return std::nullopt;
        }
        const double plan =
            RoundCents(layout_.indicator == Indicator::Stay ? row.stayNorm : row.workBeds);
        // Tested after rounding, so a plan that rounds to 0 also counts as none and does not enter
        // the mean of the plans.
        if (plan == 0) {
            return std::nullopt;
        }
        return plan;
    }

    void ensureRow(int row) {
        if (grid_.rowCount() <= row) {
            grid_.setRowCount(row + 1);
        }
    }

    void nameRow(const QString& text) {
        ensureRow(row_);
        grid_.setCell(0, row_, text);
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.name), out_.cursor, 0, row_,
                        0, row_, 'R');
        }
        // Moves on only after the paste, which takes its text from the grid row just written.
        ++row_;
    }

    void writeLine(const Line& line) {
        ensureRow(row_);
        grid_.setCell(0, row_, line.name);
        if (layout_.hasPlan && line.plan) {
            grid_.setCell(1, row_, CentsText(*line.plan));
        }
        for (int k = 1; k <= kPeriods; ++k) {
            if (line.periods[k]) {
                grid_.setCell(layout_.periodCol(k), row_, CentsText(*line.periods[k]));
            }
        }
        // The shares are calculated from the grid cells, so this runs after the values are set:
        // column 1 holds the plan, 2k the value and 2k + 1 receives the percentage. A plan of 340
        // and a value of 85 give 25.
        if (layout_.indicator == Indicator::Occupancy) {
            for (int k = 1; k <= kPeriods; ++k) {
                CalcColR(grid_, 1, 2 * k, 2 * k + 1, row_, row_, '%', 'R');
            }
        }
        ++row_;
    }

    // The profiles' rows, their mean ("Итого") and the workbook rows.
    void table(std::vector<Line> lines) {
        // The last period column the run can fill, by integer division: toMonth 5 gives 5 + 1 = 6,
        // which is May itself; toMonth 6 gives 6 + 2 = 8, the 6-month mean.
        const int lastPeriod = options_.toMonth + options_.toMonth / 3;
        Line total{QStringLiteral("Итого"), std::nullopt, {}};
        Mean plan;
        std::array<Mean, kPeriods + 1> periods;
        const int first = row_;
        for (Line& line : lines) {
            // Derived here for institution and group tables alike, so callers fill in month values
            // only. It must precede the loop below, which adds these columns to the total as well.
            fillPeriodColumns(line, options_.toMonth);
            if (line.plan) {
                plan.add(*line.plan);
            }
            for (int k = 1; k <= lastPeriod; ++k) {
                if (line.periods[k]) {
                    periods[k].add(*line.periods[k]);
                }
            }
            writeLine(line);
        }
        total.plan = plan.value();
        // The total of a quarter column is the mean of the profiles' quarter figures, not of the
        // monthly totals. With 10 and 20 for one profile and only January's 30 for another, the
        // months total 20 and 20, but the 3-month column is the mean of 15 and 30, 22.5.
        for (int k = 1; k <= lastPeriod; ++k) {
            total.periods[k] = periods[k].value();
        }
        writeLine(total);
        if (out_.book != nullptr) {
            // The profile rows end before row_ - 1, which is the "Итого" row and has a template
            // range of its own.
            for (int r = first; r < row_ - 1; ++r) {
                PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.line), out_.cursor, 0, r,
                            layout_.lastCol, r, 'R');
            }
            PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.total), out_.cursor, 0,
                        row_ - 1, layout_.lastCol, row_ - 1, 'R');
            PasteEmpty(*out_.book, QString::fromLatin1(layout_.separator), out_.cursor, 'R');
        }
        // Leaves an empty grid row between tables, as the separator does in the workbook.
        ++row_;
    }

    // Adds one month of an institution to a group. The plan belongs to the profile, not to the
    // month, so it goes in with the profile's first row only: a plan of 340 with rows for January
    // to March is added once, and the institution weighs no more than one with a single month.
    void addTo(GroupMeans& means, int profile, const QString& name,
               const std::optional<double>& plan, int month, const std::optional<double>& value,
               bool newProfile) {
        ProfileMeans& p = means[profile];
        p.name = name;
        if (newProfile && plan) {
            p.plan.add(*plan);
        }
        if (value) {
            p.periods[PeriodIndexOfMonth(month)].add(*value);
        }
    }

    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        const auto found = rows_.find(lpu.id);
        // Registers without sheets do count as found: such an institution gets its name and an
        // empty "Итого" row, while one without registers gets only the message.
        if (found == rows_.end()) {
            out_.line(QStringLiteral("- по ЛПУ (%1) не найден ни один отчет").arg(lpu.id));
            return;
        }
        const std::vector<MonthRow>& rows = found->second;
        nameRow(lpu.name);
        const int group = AccumulatorGroup(lpu, options_.workYear);
        // Only groups 1 to 4 have an accumulator; an institution of another group still counts
        // towards the region. The pointer stays valid because a std::map does not move its
        // elements.
        GroupMeans* groupMeans = group >= 1 && group <= 4 ? &groups_[group] : nullptr;

        std::vector<Line> lines;
        std::optional<int> current;
        // A second plan row of the same institution and profile repeats the
        // month's figures; only the first one counts.
        std::set<std::pair<int, int>> seen;
        for (const MonthRow& row : rows) {
            if (!row.profile) {
                continue; // a register without sheets
            }
            const int profile = *row.profile;
            const int month = row.start.month();
            if (!seen.insert({profile, month}).second) {
                continue;
            }
            const bool newProfile = !current || *current != profile;
            const std::optional<double> plan = planValue(row);
            if (newProfile) {
                current = profile;
                // The plan can be taken from the first row, since it was looked up by institution
                // and profile and is the same in all of the profile's rows.
                lines.push_back(Line{{}, plan, {}});
            }
            Line& line = lines.back();
            const auto name = profileNames_.find(profile);
            line.name = name != profileNames_.end() ? name->second : QString();
            const std::optional<double> value = monthValue(row);
            if (value) {
                line.periods[PeriodIndexOfMonth(month)] = value;
            }
            addTo(region_, profile, line.name, plan, month, value, newProfile);
            if (groupMeans != nullptr) {
                addTo(*groupMeans, profile, line.name, plan, month, value, newProfile);
            }
        }
        table(std::move(lines));
    }

    void groupBlock(const QString& name, const GroupMeans& means) {
        nameRow(OmsTitle(name, options_));
        std::vector<Line> lines;
        for (const auto& [profile, p] : means) {
            // A profile not found in profil has an empty name and gets no row here.
            if (p.name.isEmpty()) {
                continue;
            }
            Line line{p.name, p.plan.value(), {}};
            for (int k = 1; k <= kPeriods; ++k) {
                // An unweighted mean over the institutions that have a figure: 10 and 20 give 15,
                // however many sheets stand behind each.
                line.periods[k] = p.periods[k].value();
            }
            lines.push_back(line);
        }
        table(std::move(lines));
    }

    platform::fb::Database& db_;
    const Layout& layout_;
    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    std::map<int, std::vector<MonthRow>> rows_;
    std::map<int, QString> profileNames_;
    std::map<int, GroupMeans> groups_;
    GroupMeans region_;
    int row_ = 0;
};

} // namespace

void CalcTS9(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    MonthlyPass(db, kStay, options, out).run(lpus);
}

void CalcTS10(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out) {
    MonthlyPass(db, kTurnover, options, out).run(lpus);
}

void CalcTS11(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out) {
    MonthlyPass(db, kOccupancy, options, out).run(lpus);
}

} // namespace analysis
