#include "analysis/exp/SheetIndicators.h"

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

} // namespace

const IndicatorRun& IndicatorRunAt(int run) {
    return kRuns.at(run);
}

QString IndicatorSql(int run, bool byProfile) {
    const IndicatorRun& r = kRuns.at(run);
    QString sql =
        byProfile ? QStringLiteral("select m.pr_oms prf, p.name, ") : QStringLiteral("select ");
    sql += QString::fromUtf8(r.select) + QStringLiteral(", count(*) KD from reports r\r\n"
                                                        "left join mtl m on m.repn = r.repn\r\n");
    if (byProfile) {
        sql += QStringLiteral("left join profil p on p.tip_prof = m.pr_oms\r\n");
    }
    if (r.mes) {
        // The standard valid on the period's last day.
        sql +=
            QStringLiteral("left join mes ms on ms.kod = m.kod_mes and ms.DATEFROM <= :p_MesDate "
                           "and (ms.DATETO >= :p_MesDate or ms.DATETO IS NULL)\r\n");
    }
    sql += QStringLiteral("where r.lpu = :p_LPU and %vid_op and r.date_beg >= :p_DB and "
                          "r.date_end <= :p_DE and r.tip_stac = :p_TS and r.see1 = 1 and "
                          "r.see2 = 1 %inog %oplat ") +
           QString::fromUtf8(r.condition);
    if (byProfile) {
        sql += QStringLiteral(" and m.vidmtl=0\r\ngroup by m.pr_oms, p.name");
        if (r.groupBy != nullptr) {
            sql += QStringLiteral(", ") + QString::fromUtf8(r.groupBy);
        }
        sql += QStringLiteral("\r\norder by m.pr_oms");
    } else if (r.groupBy != nullptr) {
        sql += QStringLiteral("\r\ngroup by ") + QString::fromUtf8(r.groupBy);
    }
    return sql;
}

IndicatorQueries::IndicatorQueries(platform::fb::Database& db, const PassOptions& options,
                                   bool byProfile)
    : byProfile_(byProfile) {
    const QString inog = OriginAfter(options.origin);
    const QString oplat =
        options.mtlPaySplit != 0
            ? QStringLiteral("and ") + PaymentCondition(QStringLiteral("m.oplat"), options.payments)
            : QString();
    for (int run = 0; run < kIndicatorRunCount; ++run) {
        auto query = std::make_unique<platform::fb::Query>(db, IndicatorSql(run, byProfile));
        query->setMacro(QStringLiteral("vid_op"),
                        PaymentCondition(QStringLiteral("r.oplat"), options.payments));
        query->setMacro(QStringLiteral("inog"), inog);
        query->setMacro(QStringLiteral("oplat"), oplat);
        query->setParam(QStringLiteral("p_DB"), options.periodStart());
        query->setParam(QStringLiteral("p_DE"), options.periodEnd());
        query->setParam(QStringLiteral("p_TS"), options.careType);
        if (kRuns[run].mes) {
            query->setParam(QStringLiteral("p_MesDate"), options.periodEnd());
        }
        if (run == kIntensiveRun) {
            // Intensive-care days are counted as days from August 2004 on.
            query->setParam(QStringLiteral("p_IntensiveFrom"), QDate(2004, 8, 1));
        }
        queries_.push_back(std::move(query));
    }
}

IndicatorQueries::~IndicatorQueries() = default;

std::vector<IndicatorHit> IndicatorQueries::fetch(int run, int lpu) {
    platform::fb::Query& query = *queries_.at(run);
    query.setParam(QStringLiteral("p_LPU"), lpu);
    const platform::fb::ResultTable table = query.open();
    const int first = byProfile_ ? 2 : 0;
    std::vector<IndicatorHit> hits;
    hits.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        IndicatorHit hit;
        if (byProfile_) {
            hit.profile = static_cast<int>(table.integer(r, 0));
            hit.profileName = table.text(r, 1).trimmed();
        }
        if (run == kIntensiveRun) {
            hit.sum = table.integer(r, first);
            hit.count = table.integer(r, first + 1);
        } else {
            if (!table.isNull(r, first)) {
                hit.value = static_cast<int>(table.integer(r, first));
            }
            if (run == 0) {
                hit.sum = table.integer(r, first + 1);
                hit.count = table.integer(r, first + 2);
            } else {
                hit.count = table.integer(r, first + 1);
            }
        }
        hits.push_back(hit);
    }
    return hits;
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
