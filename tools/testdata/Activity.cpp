/*
 * Sums register lines into totals per plan key, then derives the planning tables of the year from
 * those totals. All lines must have gone through addLine before write is called, since write only
 * reads the totals. A plan is the amount done times a random factor, split into months and then
 * into adults and children; the institution indicators and bed counts come from the unscaled
 * totals. Row ids count up from 1 within each table, and the rows written are added to the
 * caller's counts at the end.
 */
#include "testdata/Activity.h"

#include "testdata/Books.h"
#include "testdata/Random.h"
#include "testdata/TableWriter.h"

#include <cmath>
#include <set>

namespace testdata {

void Activity::addLine(const PlanKey& key, int month, int bedDays, bool child, qint64 kopecks,
                       bool newCase) {
    Done& done = plans_[key];
    done.bedDays += bedDays;
    // Child days are counted in both sums, so childBedDays is a part of bedDays and their ratio
    // gives the child share in write.
    if (child) {
        done.childBedDays += bedDays;
    }
    done.kopecks += kopecks;
    // One case can span several lines; only the line marked as opening it adds to the count.
    if (newCase) {
        ++done.cases;
    }
    done.bedDaysByMonth[month] += bedDays;
}

namespace {

// The part of a year's total that falls to a month, so that the twelve
// parts add up to the total.
qint64 monthlyPart(qint64 total, int month) {
    // Differences of running totals lose nothing to rounding: 100 gives 8, 8 and 9 for the first
    // three months (8, 16 and 25 in all), and the twelfth month ends at exactly 100.
    return total * month / 12 - total * (month - 1) / 12;
}

// The index picks the column in each four-column array of write, so the order Р, С, Г and then the
// rest must match theirs.
int levelIndex(QChar level) {
    if (level == QChar(u'Р')) {
        return 0;
    }
    if (level == QChar(u'С')) {
        return 1;
    }
    if (level == QChar(u'Г')) {
        return 2;
    }
    return 3;
}

} // namespace

void Activity::write(const Books& books, Random& random, platform::fb::Database& year,
                     platform::fb::Transaction& transaction,
                     std::map<QString, qint64>& rowsByTable) const {
    TableWriter plans(year, transaction, "PLANINDEX",
                      {"ID",          "LPU",     "OPLAT",       "TS",
                       "NSZ",         "YEARS",   "PROFILE",     "RY",
                       "SY",          "GY",      "KY",          "PG_RY",
                       "PG_SY",       "PG_GY",   "PG_KY",       "SUM_RY",
                       "SUM_SY",      "SUM_GY",  "SUM_KY",      "GR_COST",
                       "GS_COST",     "GG_COST", "GK_COST",     "YEARMIDBED",
                       "YEARWORKBED", "KID_BED", "LONGTIMEILL", "YEARMIDBED_CALC",
                       "DATEFROM",    "DATETO"});
    TableWriter months(year, transaction, "PLAN2MONTH",
                       {"ID", "PLAN_IDX", "N_MONTH", "RY_M", "SY_M", "GY_M", "KY_M", "PGR_M",
                        "PGS_M", "PGG_M", "PGK_M", "SUM_R", "SUM_S", "SUM_G", "SUM_K"});
    TableWriter division(
        year, transaction, "PLAN_DIV",
        {"ID", "PLAN2MONTH_ID", "V_RY", "D_RY", "V_SY", "D_SY", "V_GY", "D_GY", "V_KY", "D_KY"});
    static const std::array<const char*, 4> bedDayColumns = {"RY", "SY", "GY", "KY"};
    static const std::array<const char*, 4> caseColumns = {"PG_RY", "PG_SY", "PG_GY", "PG_KY"};
    static const std::array<const char*, 4> sumColumns = {"SUM_RY", "SUM_SY", "SUM_GY", "SUM_KY"};
    static const std::array<const char*, 4> costColumns = {"GR_COST", "GS_COST", "GG_COST",
                                                           "GK_COST"};
    static const std::array<const char*, 4> monthBedDays = {"RY_M", "SY_M", "GY_M", "KY_M"};
    static const std::array<const char*, 4> monthCases = {"PGR_M", "PGS_M", "PGG_M", "PGK_M"};
    static const std::array<const char*, 4> monthSums = {"SUM_R", "SUM_S", "SUM_G", "SUM_K"};
    static const std::array<const char*, 4> adults = {"V_RY", "V_SY", "V_GY", "V_KY"};
    static const std::array<const char*, 4> children = {"D_RY", "D_SY", "D_GY", "D_KY"};

    // Captured by reference below, so the ids run on across all plans, and the month and division
    // rows can name the parent id just given out.
    int planId = 0;
    int monthId = 0;
    int divisionId = 0;
    // The reserveFund argument goes to NSZ and share scales the amounts, so one key can be written
    // twice: in full and as its reserve part.
    const auto writePlan = [&](const PlanKey& key, const Done& done, int reserveFund,
                               double share) {
        const Institution& institution = books.institutions()[key.institution];
        const int level = levelIndex(institution.info.level);
        // One draw scales days, cases and money alike, so the averages stay near the real ones. A
        // draw of 105 with a share of 0.03 gives 0.0315.
        const double factor = random.between(92, 112) / 100.0 * share;
        // At least one day and one case: a small plan could round to 0 cases, and cases is a
        // divisor below.
        const qint64 bedDays = std::max<qint64>(1, std::llround(double(done.bedDays) * factor));
        const qint64 cases = std::max<qint64>(1, std::llround(double(done.cases) * factor));
        const qint64 kopecks = std::llround(double(done.kopecks) * factor);
        const int workDays = key.careKind == 1 ? 330 : 300;
        // Rounded to the nearest bed: 500 days at 330 a bed give (500 + 165) / 330 = 2. A tiny
        // plan still gets one bed.
        const int beds = int(std::max<qint64>(1, (bedDays + workDays / 2) / workDays));
        const double childShare =
            done.bedDays > 0 ? double(done.childBedDays) / double(done.bedDays) : 0.0;

        plans.set("ID", ++planId);
        plans.set("LPU", institution.id);
        plans.set("OPLAT", key.source);
        plans.set("TS", key.careKind);
        plans.set("NSZ", reserveFund);
        plans.set("YEARS", books.year());
        plans.set("PROFILE", key.payment);
        // Only the columns of the institution's own level carry amounts; the other three levels
        // get explicit zeros.
        for (int l = 0; l < 4; ++l) {
            const bool own = l == level;
            plans.set(bedDayColumns[l], own ? bedDays : qint64(0));
            plans.set(caseColumns[l], own ? cases : qint64(0));
            plans.set(sumColumns[l], Kopecks{own ? kopecks : 0});
            plans.set(costColumns[l], Kopecks{own ? kopecks / cases : 0});
        }
        plans.set("YEARMIDBED", beds);
        plans.set("YEARWORKBED", workDays);
        plans.set("KID_BED", int(std::lround(beds * childShare)));
        plans.set("LONGTIMEILL", double(bedDays) / double(cases));
        plans.set("YEARMIDBED_CALC", double(bedDays) / workDays);
        plans.set("DATEFROM", books.yearStart());
        plans.set("DATETO", books.yearEnd());
        plans.stage();

        for (int m = 1; m <= 12; ++m) {
            const qint64 monthDays = monthlyPart(bedDays, m);
            months.set("ID", ++monthId);
            months.set("PLAN_IDX", planId);
            months.set("N_MONTH", m);
            for (int l = 0; l < 4; ++l) {
                const bool own = l == level;
                months.set(monthBedDays[l], own ? monthDays : qint64(0));
                months.set(monthCases[l], own ? monthlyPart(cases, m) : qint64(0));
                months.set(monthSums[l], Kopecks{own ? monthlyPart(kopecks, m) : 0});
            }
            months.stage();

            // Children are rounded and adults take the rest, so the two add up to the month's
            // bed-days.
            const qint64 childDays = std::llround(double(monthDays) * childShare);
            division.set("ID", ++divisionId);
            division.set("PLAN2MONTH_ID", monthId);
            for (int l = 0; l < 4; ++l) {
                const bool own = l == level;
                division.set(adults[l], own ? monthDays - childDays : qint64(0));
                division.set(children[l], own ? childDays : qint64(0));
            }
            division.stage();
        }
    };
    for (const auto& [key, done] : plans_) {
        writePlan(key, done, 0, 1.0);
        // A share of the insurance plan paid from the reserve fund.
        if (key.source == 1 && key.careKind == 1 && random.chance(0.15)) {
            // The reserve plan is written beside the full one, without reducing it, and draws a
            // random factor of its own.
            writePlan(key, done, 1, 0.03);
        }
    }
    plans.flush();
    months.flush();
    division.flush();

    // General indicators and beds of an institution and kind of care.
    struct Totals {
        qint64 bedDays = 0;
        qint64 cases = 0;
        qint64 kopecks = 0;
    };
    std::map<std::pair<int, int>, Totals> byKind;
    for (const auto& [key, done] : plans_) {
        Totals& totals = byKind[{key.institution, key.careKind}];
        totals.bedDays += done.bedDays;
        totals.cases += done.cases;
        totals.kopecks += done.kopecks;
    }
    TableWriter general(year, transaction, "PISTAC",
                        {"ID", "LPU", "TS", "STACSQ", "FONDCOST", "MEDFIO", "PP_1", "PP_2", "PP_3",
                         "STFIN1", "STFIN2", "STFIN3", "STFIN4", "STFIN5", "MEDCOST", "MIDYEARBED",
                         "PGGCOST", "PIMEDHELP", "PIMONEYOUT"});
    int generalId = 0;
    for (const auto& [key, totals] : byKind) {
        const Institution& institution = books.institutions()[key.first];
        // Whole division drops the remainder here, unlike the rounding in the plans: 500 days at
        // 330 give 1 bed.
        const int beds = int(std::max<qint64>(1, totals.bedDays / (key.second == 1 ? 330 : 300)));
        general.set("ID", ++generalId);
        general.set("LPU", institution.id);
        general.set("TS", key.second);
        general.set("STACSQ", double(beds * 7));
        // Widened before multiplying: 24 beds at 90000000 kopecks already exceed a 32-bit int.
        general.set("FONDCOST", Kopecks{qint64(beds) * 90000000});
        general.set("MEDFIO", institution.chief);
        general.set("PP_1", double(beds) / 12.0);
        general.set("PP_2", double(beds) / 5.0);
        general.set("PP_3", double(beds) / 8.0);
        for (int i = 1; i <= 5; ++i) {
            // The weights 5, 4, 3, 2 and 1 over 15 share out the whole sum, less what truncation
            // drops: 100 kopecks give 33, 26, 20, 13 and 6.
            general.set("STFIN" + std::to_string(i), Kopecks{totals.kopecks * (6 - i) / 15});
        }
        general.set("MEDCOST", Kopecks{totals.kopecks * 27 / 100});
        general.set("MIDYEARBED", beds);
        general.set("PGGCOST", Kopecks{totals.cases > 0 ? totals.kopecks / totals.cases : 0});
        general.set("PIMEDHELP", int(totals.cases));
        general.set("PIMONEYOUT", Kopecks{totals.kopecks});
        general.stage();
    }
    general.flush();

    TableWriter beds(year, transaction, "PLAN_KOEK",
                     {"ID", "LPU", "TS", "PROFIL", "KOLVO", "DET_KOLVO", "DATEBEG", "DATEEND"});
    // The source is left out of this key, so days paid from different sources count towards the
    // same beds.
    std::map<std::tuple<int, int, int>, std::pair<qint64, qint64>> byProfile;
    for (const auto& [key, done] : plans_) {
        auto& days = byProfile[{key.institution, key.careKind, key.payment}];
        days.first += done.bedDays;
        days.second += done.childBedDays;
    }
    int bedsId = 0;
    for (const auto& [key, days] : byProfile) {
        const auto& [institution, careKind, payment] = key;
        const int workDays = careKind == 1 ? 330 : 300;
        beds.set("ID", ++bedsId);
        beds.set("LPU", books.institutions()[institution].id);
        beds.set("TS", careKind);
        beds.set("PROFIL", payment);
        // A profile listed here has at least one bed, while the children's count may be 0.
        beds.set("KOLVO", int(std::max<qint64>(1, days.first / workDays)));
        beds.set("DET_KOLVO", int(days.second / workDays));
        beds.set("DATEBEG", books.yearStart());
        beds.stage();
    }
    beds.flush();

    // Read after the flushes, and added rather than assigned, so counts already in the map stay.
    for (const TableWriter* writer : {&plans, &months, &division, &general, &beds}) {
        rowsByTable[writer->table()] += writer->rowsWritten();
    }
}

} // namespace testdata
