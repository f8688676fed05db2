#include "analysis/exp/SheetIndicators.h"
#include "core/data/CodeSets.h"

#include "core/main/CareTypeBox.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <array>

namespace analysis {

namespace {

constexpr int kNoCheck = -1;

// Runs 20's value 1 (emergency) is not a row of its own in the profile
// table: that row is the treated patients less the planned ones, so every
// value but 0 is left to it.
const std::array<IndicatorRun, kIndicatorRunCount> kRuns{{
    {0, "0 tmpPLS, sum(m.KD) SUMKD", false, "", nullptr, 0, 0, nullptr},
    {3, "0 tmpPLS", false, " and (m.kod_mes is not null) and (m.kod_mes<>'')", nullptr, 0, 0,
     nullptr},
    {5, "0 tmpPLS", true, " and m.kd < ms.srok * 0.9", nullptr, 0, 0, nullptr},
    {6, "0 tmpPLS", true, " and (m.kd >= ms.srok * 0.9) and (m.kd < ms.srok)", nullptr, 0, 0,
     nullptr},
    {7, "0 tmpPLS", true, " and m.kd = ms.srok", nullptr, 0, 0, nullptr},
    {8, "0 tmpPLS", true, " and (m.kd > ms.srok) and (m.kd <= ms.srok * 1.5)", nullptr, 0, 0,
     nullptr},
    {9, "0 tmpPLS", true, " and m.kd > ms.srok * 1.5", nullptr, 0, 0, nullptr},
    {10, "0 tmpPLS", false, " and m.accomp1 is null and m.accomp2 is null and m.accomp3 is null",
     nullptr, 0, 0, nullptr},
    {11, "0 tmpPLS", false,
     " and m.accomp1 is not null and m.accomp2 is null and m.accomp3 is null", nullptr, 0, 0,
     nullptr},
    {12, "0 tmpPLS", false,
     " and m.accomp1 is not null and m.accomp2 is not null and m.accomp3 is null", nullptr, 0, 0,
     nullptr},
    {13, "0 tmpPLS", false,
     " and m.accomp1 is not null and m.accomp2 is not null and m.accomp3 is not null", nullptr, 0,
     0, nullptr},
    {13, "m.kuracia tmpPLS", false, "", "m.kuracia", 1, 3,
     "- обнаружена не существующая степень курации ("},
    {16, "sum(m.intensiv) intensiv", false, " and r.date_beg >= :p_IntensiveFrom", nullptr,
     kNoCheck, kNoCheck, nullptr},
    {18, "2 tmpPLS", false, " and m.intensiv = 0", nullptr, 2, 2, nullptr},
    {21, "1 - m.interrupt tmpPLS", false, "", "m.interrupt", 0, 1,
     "- обнаружено не установленное значение законченности случая ("},
    {22, "m.res_lechen tmpPLS", false, "", "m.res_lechen", 1, 6,
     "- обнаружено не установленное значение результата лечения ("},
    {28, "m.ishod_lece tmpPLS", false, "", "m.ishod_lece", 1, 7,
     "- обнаружено не установленное значение исхода лечения ("},
    {35, "m.stan_obsl tmpPLS", false, "", "m.stan_obsl", 1, 4,
     "- обнаружен не существующий стандарт обследования ("},
    {39, "m.stan_lecen tmpPLS", false, "", "m.stan_lecen", 1, 4,
     "- обнаружен не существующий стандарт лечения ("},
    {43, "m.kash_mes tmpPLS", false, "", "m.kash_mes", 1, 2,
     "- обнаружен не существующий критерий качества МЭС ("},
    {46, "m.extren tmpPLS", false, "", "m.extren", 0, 1, nullptr},
}};

// The value a run selects: "m.kuracia", "1 - m.interrupt", a constant.
QString valueOf(const IndicatorRun& r) {
    return QString::fromUtf8(r.select).section(QStringLiteral(" tmpPLS"), 0, 0);
}

// The sheets under a condition given as the runs give theirs (" and ...").
QString countedWhere(const QString& condition) {
    return QStringLiteral("sum(case when 1 = 1") + condition +
           QStringLiteral(" then 1 else 0 end)");
}

// A coded run's value outside what the field may hold, or empty.
QString outOfRange(const IndicatorRun& r) {
    const QString v = valueOf(r);
    return QStringLiteral(" and (%1 is null or %1 < %2 or %1 > %3)")
        .arg(v)
        .arg(r.lowest)
        .arg(r.highest);
}

// The period's accepted registers of the run (its macros and parameters
// filled by IndicatorQueries::open), after the institutions' condition.
const char* const kPeriodSheets =
    "%vid_op and r.date_beg >= :p_DB and r.date_end <= :p_DE and "
    "r.tip_stac = :p_TS and " SQL_ACCEPTED_REGISTER("r.") " %inog %oplat";

// The columns of a coded run's values out of range.
constexpr int kOthersColumns = 6;

// What a column of the grouped queries holds, after the key columns.
struct Measure {
    int run;
    enum Kind { Count, Sum, Value, Others } kind;
    int value = 0; // Value: the coded value counted
};

} // namespace

IndicatorQueries::IndicatorQueries(platform::fb::Database& db, const PassOptions& options,
                                   bool byProfile)
    : db_(db), options_(options), byProfile_(byProfile) {}

IndicatorQueries::~IndicatorQueries() = default;

QString IndicatorQueries::tableSql(const QString& columns, const QString& joins,
                                   const QString& where, const QString& lpuCondition) const {
    const QString keys =
        byProfile_ ? QStringLiteral("r.lpu, m.pr_oms, p.name") : QStringLiteral("r.lpu");
    QString sql = QStringLiteral("select ") + keys + QStringLiteral(", ") + columns +
                  QStringLiteral("\r\nfrom reports r\r\nleft join mtl m on m.repn = r.repn\r\n");
    if (byProfile_) {
        sql += QStringLiteral("left join profil p on p.tip_prof = m.pr_oms\r\n");
    }
    sql += joins;
    sql += QStringLiteral("where ") + lpuCondition + QString::fromLatin1(kPeriodSheets) + where;
    if (byProfile_) {
        sql += QStringLiteral(" and m.vidmtl=0");
    }
    return sql + QStringLiteral("\r\ngroup by ") + keys;
}

QString IndicatorQueries::groupedSql(const QStringList& columns, const QString& joins,
                                     const QString& lpuCondition) const {
    if (!byProfile_) {
        return tableSql(columns.join(QStringLiteral(",\r\n")), joins, QString(), lpuCondition);
    }
    // The profile's name is joined to the grouped rows rather than to each
    // of the period's sheets: a profile has one name (TIP_PROF is the key),
    // so the groups are the same.
    QStringList named;
    QStringList outer{QStringLiteral("g.lpu"), QStringLiteral("g.pr_oms"),
                      QStringLiteral("p.name")};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        named << columns.at(i) + QStringLiteral(" as c%1").arg(i);
        outer << QStringLiteral("g.c%1").arg(i);
    }
    QString inner =
        QStringLiteral("select r.lpu, m.pr_oms, ") + named.join(QStringLiteral(",\r\n")) +
        QStringLiteral("\r\nfrom reports r\r\nleft join mtl m on m.repn = r.repn\r\n") + joins +
        QStringLiteral("where ") + lpuCondition + QString::fromLatin1(kPeriodSheets) +
        QStringLiteral(" and m.vidmtl=0\r\ngroup by r.lpu, m.pr_oms");
    return QStringLiteral("select ") + outer.join(QStringLiteral(", ")) +
           QStringLiteral("\r\nfrom (") + inner +
           QStringLiteral(") g\r\nleft join profil p on p.tip_prof = g.pr_oms");
}

platform::fb::ResultTable IndicatorQueries::open(const QString& sql) const {
    platform::fb::Query query(db_, sql);
    query.setMacro(QStringLiteral("vid_op"),
                   PaymentCondition(QStringLiteral("r.oplat"), options_.payments));
    query.setMacro(QStringLiteral("inog"), OriginAfter(options_.origin));
    query.setMacro(QStringLiteral("oplat"),
                   options_.mtlPaySplit != 0
                       ? QStringLiteral("and ") +
                             PaymentCondition(QStringLiteral("m.oplat"), options_.payments)
                       : QString());
    query.setParam(QStringLiteral("p_DB"), options_.periodStart());
    query.setParam(QStringLiteral("p_DE"), options_.periodEnd());
    query.setParam(QStringLiteral("p_TS"), options_.careType);
    // The standard valid on the period's last day.
    query.setParam(QStringLiteral("p_MesDate"), options_.periodEnd());
    // Intensive-care days are counted as days from August 2004 on.
    query.setParam(QStringLiteral("p_IntensiveFrom"), QDate(2004, 8, 1));
    return query.open();
}

IndicatorHit& IndicatorQueries::hitFor(int run, const platform::fb::ResultTable& table, int row) {
    IndicatorHit hit;
    if (byProfile_) {
        hit.profile = static_cast<int>(table.integer(row, 1));
        hit.profileName = table.text(row, 2).trimmed();
    }
    std::vector<IndicatorHit>& hits = hits_[{static_cast<int>(table.integer(row, 0)), run}];
    hits.push_back(hit);
    return hits.back();
}

void IndicatorQueries::read(const std::vector<int>& lpus, bool every) {
    hits_.clear();
    if (lpus.empty()) {
        return;
    }
    const QString lpuCondition = InstitutionFilterAnd(QStringLiteral("r.lpu"), lpus, every);
    const int keys = byProfile_ ? 3 : 1;

    // The runs on the sheets alone, one column per run or coded value.
    std::vector<Measure> measures{{0, Measure::Count}, {0, Measure::Sum}};
    QStringList columns{QStringLiteral("count(*)"), QStringLiteral("sum(m.KD)")};
    // The runs against the standard, whose join may repeat a sheet.
    std::vector<Measure> mesMeasures;
    QStringList mesColumns;
    for (int run = 1; run < kIndicatorRunCount; ++run) {
        const IndicatorRun& r = kRuns[run];
        const QString condition = QString::fromUtf8(r.condition);
        if (r.mes) {
            mesMeasures.push_back({run, Measure::Count});
            mesColumns << countedWhere(condition);
        } else if (run == kIntensiveRun) {
            measures.push_back({run, Measure::Sum});
            columns << QStringLiteral("sum(case when 1 = 1") + condition +
                           QStringLiteral(" then m.intensiv end)");
            measures.push_back({run, Measure::Count});
            columns << countedWhere(condition);
        } else if (r.groupBy == nullptr) {
            measures.push_back({run, Measure::Count});
            columns << countedWhere(condition);
        } else {
            for (int v = r.lowest; v <= r.highest; ++v) {
                measures.push_back({run, Measure::Value, v});
                columns << countedWhere(condition +
                                        QStringLiteral(" and %1 = %2").arg(valueOf(r)).arg(v));
            }
            if (r.problem != nullptr) {
                // Codes out of range, told apart from the counts of the
                // codes in range: the sheets and the filled values under
                // the run's condition, the lowest and highest value, the
                // lowest above the range and the highest below it. They
                // name the one value out of range there mostly is without
                // another reading of the period, and are plain aggregates
                // where the run has no condition: a case expression per
                // sheet and column was a sixth of the whole reading.
                const QString v = valueOf(r);
                const QString value =
                    condition.isEmpty()
                        ? v
                        : QStringLiteral("case when 1 = 1%1 then %2 end").arg(condition, v);
                columns << (condition.isEmpty() ? QStringLiteral("count(*)")
                                                : countedWhere(condition))
                        << QStringLiteral("count(%1)").arg(value)
                        << QStringLiteral("min(%1)").arg(value)
                        << QStringLiteral("max(%1)").arg(value)
                        << QStringLiteral("min(case when 1 = 1%1 and %2 > %3 then %2 end)")
                               .arg(condition, v)
                               .arg(r.highest)
                        << QStringLiteral("max(case when 1 = 1%1 and %2 < %3 then %2 end)")
                               .arg(condition, v)
                               .arg(r.lowest);
                measures.insert(measures.end(), kOthersColumns, {run, Measure::Others});
            }
        }
    }

    // Runs whose codes out of range need a reading of their own, and the
    // hits of the others, kept apart until that is known.
    std::vector<bool> others(kIndicatorRunCount, false);
    struct OddHit {
        int lpu;
        int run;
        IndicatorHit hit;
    };
    std::vector<OddHit> odd;
    const platform::fb::ResultTable table = open(groupedSql(columns, QString(), lpuCondition));
    for (int row = 0; row < table.rowCount(); ++row) {
        // The sheets of each run with a code in range, from its Value columns,
        // which come before its Others columns.
        std::vector<qint64> inRange(kIndicatorRunCount, 0);
        IndicatorHit& all = hitFor(0, table, row);
        all.value = 0;
        all.count = table.integer(row, keys);
        all.sum = table.integer(row, keys + 1);
        for (std::size_t i = 2; i < measures.size(); ++i) {
            const Measure& m = measures[i];
            const qint64 n = table.integer(row, keys + static_cast<int>(i));
            if (m.kind == Measure::Others) {
                const IndicatorRun& r = kRuns[m.run];
                const int c = keys + static_cast<int>(i);
                const qint64 filled = table.integer(row, c + 1);
                const qint64 empty = n - filled;
                const qint64 outside = filled - inRange[m.run];
                // The lowest and highest value out of range: the lowest value
                // of all when it lies below the range, else the lowest above
                // it; the highest likewise.
                qint64 lowest = 0;
                qint64 highest = 0;
                if (outside != 0) {
                    const qint64 least = table.integer(row, c + 2);
                    const qint64 most = table.integer(row, c + 3);
                    lowest = least < r.lowest ? least : table.integer(row, c + 4);
                    highest = most > r.highest ? most : table.integer(row, c + 5);
                }
                if (outside != 0 && lowest != highest) {
                    others[m.run] = true;
                } else if (empty + outside != 0) {
                    IndicatorHit hit;
                    if (byProfile_) {
                        hit.profile = static_cast<int>(table.integer(row, 1));
                        hit.profileName = table.text(row, 2).trimmed();
                    }
                    const int lpu = static_cast<int>(table.integer(row, 0));
                    // Empty values come first, as the run's grouping sorts them.
                    if (empty != 0) {
                        hit.count = empty;
                        odd.push_back({lpu, m.run, hit});
                    }
                    if (outside != 0) {
                        hit.value = static_cast<int>(lowest);
                        hit.count = outside;
                        odd.push_back({lpu, m.run, hit});
                    }
                }
                i += kOthersColumns - 1;
            } else if (m.kind == Measure::Sum) {
                // The count follows in the next column.
                const qint64 count = table.integer(row, keys + static_cast<int>(i) + 1);
                if (count != 0) {
                    IndicatorHit& hit = hitFor(m.run, table, row);
                    hit.sum = n;
                    hit.count = count;
                }
                ++i;
            } else if (n != 0) {
                IndicatorHit& hit = hitFor(m.run, table, row);
                hit.value = m.kind == Measure::Value ? m.value : valueOf(kRuns[m.run]).toInt();
                hit.count = n;
                if (m.kind == Measure::Value) {
                    inRange[m.run] += n;
                }
            }
        }
    }

    const platform::fb::ResultTable mes =
        open(groupedSql(mesColumns,
                        QStringLiteral("left join mes ms on ms.kod = m.kod_mes and ms.DATEFROM <= "
                                       ":p_MesDate and (ms.DATETO >= :p_MesDate or ms.DATETO IS "
                                       "NULL)\r\n"),
                        lpuCondition));
    for (int row = 0; row < mes.rowCount(); ++row) {
        for (std::size_t i = 0; i < mesMeasures.size(); ++i) {
            const qint64 n = mes.integer(row, keys + static_cast<int>(i));
            if (n != 0) {
                IndicatorHit& hit = hitFor(mesMeasures[i].run, mes, row);
                hit.value = valueOf(kRuns[mesMeasures[i].run]).toInt();
                hit.count = n;
            }
        }
    }

    // Codes out of range, each with its memo line, in the order of the
    // field's values as the run's own grouping gives them.
    for (const OddHit& h : odd) {
        if (!others[h.run]) {
            hits_[{h.lpu, h.run}].push_back(h.hit);
        }
    }
    for (int run = 1; run < kIndicatorRunCount; ++run) {
        if (!others[run]) {
            continue;
        }
        const IndicatorRun& r = kRuns[run];
        QString sql = tableSql(valueOf(r) + QStringLiteral(", count(*)"), QString(),
                               QString::fromUtf8(r.condition) + outOfRange(r), lpuCondition) +
                      QStringLiteral(", ") + QString::fromUtf8(r.groupBy);
        sql += QStringLiteral("\r\norder by ") +
               (byProfile_ ? QStringLiteral("1, 2, 3, ") : QStringLiteral("1, ")) +
               QString::fromUtf8(r.groupBy);
        const platform::fb::ResultTable odd = open(sql);
        for (int row = 0; row < odd.rowCount(); ++row) {
            IndicatorHit& hit = hitFor(run, odd, row);
            if (!odd.isNull(row, keys)) {
                hit.value = static_cast<int>(odd.integer(row, keys));
            }
            hit.count = odd.integer(row, keys + 1);
        }
    }
}

std::vector<IndicatorHit> IndicatorQueries::fetch(int run, int lpu) const {
    const auto found = hits_.find({lpu, run});
    return found == hits_.end() ? std::vector<IndicatorHit>{} : found->second;
}

std::optional<int> IndicatorQueries::rowOf(int run, const IndicatorHit& hit, QString& problem) {
    const IndicatorRun& r = kRuns.at(run);
    if (run == kIntensiveRun) {
        return 18;
    }
    if (!hit.value || *hit.value < r.lowest || *hit.value > r.highest) {
        if (r.problem != nullptr) {
            problem = QString::fromUtf8(r.problem) +
                      (hit.value ? QString::number(*hit.value) : QString()) + QStringLiteral(")");
        }
        return std::nullopt;
    }
    return r.base + *hit.value + 1;
}

QString CareCaptionPart(const PassOptions& options) {
    const QString caption = core::CareKindCaption(options.careType);
    return caption.isEmpty() ? QString() : QStringLiteral(", ") + caption;
}

} // namespace analysis
