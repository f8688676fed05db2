/*
 * Looks up the accepted registers of one institution and turns the result into what callers need.
 * The search combines the run's institution, care type and period with the caller's payment
 * source, and returns the registers by start date. Each carries the institution's level letter,
 * which LevelSlot falls back on when a line's own level code names no column.
 */
#include "workbooks/guzo/AcceptedRegisters.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/GeneratorRun.h"

#include "platform/fb/Query.h"

#include <QStringList>

namespace workbooks {

const char* const SQLFindReps =
    "select r.repn, l.urov, r.date_beg as db, r.date_end as de from reports r "
    "left join lpu l on l.id = r.lpu "
    "where r.lpu = :p_LPU and " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat = :opl "
              "and r.tip_stac = :p_TS and r.date_beg between :p_DB and :p_DE %ing "
              "order by r.date_beg, r.repn";

std::vector<FoundRegister> FindAcceptedRegisters(const GeneratorRun& run, int oplat) {
    platform::fb::Query query(run.db, QString::fromLatin1(SQLFindReps));
    // The empty text removes the %ing placeholder, so no further condition narrows the search.
    query.setMacro(QStringLiteral("ing"), QString());
    query.setParam(QStringLiteral("p_LPU"), run.lpuId);
    query.setParam(QStringLiteral("opl"), oplat);
    query.setParam(QStringLiteral("p_TS"), run.context.analysisCareType);
    query.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    query.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    const platform::fb::ResultTable rows = query.open();
    std::vector<FoundRegister> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        found.push_back(
            {rows.integer(r, 0), rows.text(r, 1).trimmed(), rows.date(r, 2), rows.date(r, 3)});
    }
    return found;
}

QString RegisterList(const std::vector<FoundRegister>& registers) {
    QStringList numbers;
    for (const FoundRegister& reg : registers) {
        numbers << QString::number(reg.repn);
    }
    // An empty vector gives "()", which SQL rejects as an "in" list, so callers need at least one
    // register.
    return u'(' + numbers.join(u',') + u')';
}

int LevelSlot(int urmes, const QString& urov) {
    // The line's own code wins over the letter: 4 gives 1 even at an institution of level Р.
    if (urmes >= 3 && urmes <= 5) {
        return urmes - 3;
    }
    if (urov == QStringLiteral("Р")) {
        return 0;
    }
    if (urov == QStringLiteral("Г")) {
        return 1;
    }
    if (urov == QStringLiteral("К")) {
        return 2;
    }
    return -1;
}

} // namespace workbooks
