/*
 * Writes the plan tables and reads back what those writes depend on. A row edit typically narrows
 * the caller's values to a list of allowed columns, limits the conflict check to what was edited,
 * and reaches the table through writeRow inside the transaction that runEdit hands to its
 * callback. Follow-up steps, such as the procedures that bring months and plan row into line, run
 * after the write in that same transaction. The bed-period path returns its refusals as message
 * text, while a missing profile or a vanished month is thrown.
 */
#include "refbooks/plans/PlanStore.h"

#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "refbooks/plans/PlanRules.h"

namespace refbooks {

using platform::fb::Database;

using platform::fb::Query;
using platform::fb::RowEdit;
using platform::fb::Transaction;
namespace sqltext = platform::fb::sqltext;

const char* const kPlanNeedsProfile =
    "Перед записью планового показателя необходимо заполнить все поля";

// Doubles as the filter for savePlanRow: a key of the caller's map that is not listed here is
// silently dropped. Names are compared case-sensitively, so the map must use this upper-case
// spelling.
const QStringList& planEditableColumns() {
    static const QStringList columns{
        "PROFILE", "RY",      "SY",      "GY",         "KY",          "PG_RY",   "PG_SY",
        "PG_GY",   "PG_KY",   "SUM_RY",  "SUM_SY",     "SUM_GY",      "SUM_KY",  "GR_COST",
        "GS_COST", "GG_COST", "GK_COST", "YEARMIDBED", "YEARWORKBED", "KID_BED", "LONGTIMEILL"};
    return columns;
}

// The months name their figures differently from the plan row (RY_M and SUM_R here, RY and SUM_RY
// there), so the two lists can't stand in for each other.
const QStringList& monthEditableColumns() {
    static const QStringList columns{"RY_M",  "SY_M",  "GY_M",  "KY_M",  "PGR_M", "PGS_M",
                                     "PGG_M", "PGK_M", "SUM_R", "SUM_S", "SUM_G", "SUM_K"};
    return columns;
}

namespace {

// The generator's name is pasted into the SQL because an identifier can't be a bound parameter;
// callers pass literals. Firebird generators stand outside transaction control, so an insert that
// is rolled back leaves a gap in the keys and its number is not handed out again.
qint64 nextKey(Database& db, const char* generator, Transaction* tx = nullptr) {
    return Query(db, QStringLiteral("select gen_id(%1, 1) from rdb$database")
                         .arg(QString::fromLatin1(generator)))
        .open(tx)
        .integer(0, 0);
}

// The insert of a new row, or the update of the given columns of a stored
// one that finds it only while the columns the user edited still hold what
// was read (`read`; other columns are written unchecked). Names come from
// this file's lists only, never from input.
void writeRow(Database& db, const QString& table, int id, bool exists, const QStringList& columns,
              const QVariantMap& values, Transaction& tx, const QVariantMap& read = {}) {
    if (exists) {
        RowEdit edit{table, {{QStringLiteral("ID"), id}}, {}, {}};
        for (const QString& column : columns) {
            // A listed column that `values` lacks would be written as an invalid QVariant, so
            // callers list just the columns they have filled in.
            edit.values.insert(column, values.value(column));
            if (read.contains(column)) {
                edit.read.insert(column, read.value(column));
            }
        }
        platform::fb::writeRowEdit(db, edit, &tx);
        return;
    }
    // Each column's name also serves as its parameter name, so the statement and the loop below
    // must use the same list.
    Query query(db, sqltext::insertStatement(table, QStringList{"ID"} + columns));
    query.setParam(QStringLiteral("ID"), id);
    for (const QString& column : columns) {
        query.setParam(column, values.value(column));
    }
    query.exec(&tx);
}

// Only the columns the user typed into are checked against what was read.
QVariantMap readOf(const QVariantMap& read, const QVariantMap& edited) {
    // An edited column that `read` lacks is left out and so gets written without a check: edited
    // {RY, SY} against read {RY, GY} yields just RY.
    QVariantMap checked;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        if (read.contains(it.key())) {
            checked.insert(it.key(), read.value(it.key()));
        }
    }
    return checked;
}

// The result follows the order of `allowed`, not of the map, and an empty result means nothing
// editable was passed.
QStringList presentColumns(const QStringList& allowed, const QVariantMap& values) {
    QStringList columns;
    for (const QString& column : allowed) {
        if (values.contains(column)) {
            columns.append(column);
        }
    }
    return columns;
}

} // namespace

// The profile is checked in `values`, not in the stored row, so an update has to pass PROFILE as
// well, even when it did not change.
int savePlanRow(Database& db, std::optional<int> id, const QVariantMap& values,
                const PlanStamp& stamp, const QVariantMap& read) {
    const QVariant profile = values.value(QStringLiteral("PROFILE"));
    // Text made of spaces counts as missing. The check comes before runEdit, so a refused row
    // opens no transaction and uses up no key.
    if (!profile.isValid() || profile.isNull() || profile.toString().trimmed().isEmpty()) {
        throw PlanRefused(kPlanNeedsProfile);
    }
    // The stamp is inserted over a copy, so an LPU or YEARS that the caller put into `values`
    // loses to the stamp.
    QVariantMap row = values;
    row.insert(QStringLiteral("TS"), stamp.careType);
    row.insert(QStringLiteral("LPU"), stamp.lpu);
    row.insert(QStringLiteral("OPLAT"), stamp.payMode);
    row.insert(QStringLiteral("YEARS"), stamp.workYear);
    row.insert(QStringLiteral("NSZ"), stamp.reserve);
    QStringList columns = presentColumns(planEditableColumns(), row);
    // The stamp columns are not in the editable list, so presentColumns can't pick them up;
    // without these additions a new row would be stored without its institution, type of care,
    // payment source, year and reserve flag.
    columns << "TS"
            << "LPU"
            << "OPLAT"
            << "YEARS"
            << "NSZ";
    int key = 0;
    // `key` is declared outside the callback because it is also the return value. readOf is given
    // `values` rather than `row`, so stamp columns the caller did not pass are written without
    // being compared with what was read.
    platform::fb::runEdit(db, [&](Transaction& tx) {
        key = id ? *id : static_cast<int>(nextKey(db, "GEN_PLANINDEX_ID", &tx));
        writeRow(db, QStringLiteral("PLANINDEX"), key, id.has_value(), columns, row, tx,
                 readOf(read, values));
        // Runs after the row is written and in the same transaction, because the procedure gets
        // nothing but the key and has to find the new figures in the table.
        Query months(db, QStringLiteral("execute procedure upd_month (:id)"));
        months.setParam(QStringLiteral("id"), key);
        months.exec(&tx);
    });
    return key;
}

namespace {

// Works in three steps that must keep their order: sum the months, write the twelve figures to the
// plan row, then derive the average costs from the row just written. It takes the caller's
// transaction, so a reader never sees new sums beside old averages.
void recomputePlan(Database& db, int planId, Transaction& tx) {
    // The aliases are chosen to equal the parameter names of the update below; that lets one loop
    // use the same name to read a sum and to bind it. Renaming one side breaks the pairing.
    Query sums(db,
               QStringLiteral("select sum(coalesce(p2.ry_m,0)) ry, sum(coalesce(p2.gy_m,0)) gy, "
                              "sum(coalesce(p2.ky_m,0)) ky, sum(coalesce(p2.sy_m,0)) sy, "
                              "sum(coalesce(p2.sum_r,0)) sum_r, sum(coalesce(p2.sum_g,0)) sum_g, "
                              "sum(coalesce(p2.sum_k,0)) sum_k, sum(coalesce(p2.sum_s,0)) sum_s, "
                              "sum(coalesce(p2.pgr_m,0)) pgr, sum(coalesce(p2.pgs_m,0)) pgs, "
                              "sum(coalesce(p2.pgg_m,0)) pgg, sum(coalesce(p2.pgk_m,0)) pgk "
                              "from plan2month p2 where p2.plan_idx = :id"));
    sums.setParam(QStringLiteral("id"), planId);
    const auto totals = sums.open(&tx);
    // A plan row without months has no sums: it gets zeros, not nulls.
    auto whole = [&totals](const char* name) {
        return totals.rowCount() == 0 ? 0 : totals.integer(0, QString::fromLatin1(name));
    };
    // Money is summed as floating point or converted to it here, so it is brought back to whole
    // kopecks before being stored; the counts above need no such step.
    auto money = [&totals](const char* name) {
        return totals.rowCount() == 0 ? 0.0
                                      : toKopecks(totals.number(0, QString::fromLatin1(name)));
    };
    Query update(db, QStringLiteral("update planindex p set p.ry = :ry, p.gy = :gy, p.ky = :ky, "
                                    "p.sy = :sy, p.pg_ry = :pgr, p.pg_sy = :pgs, p.pg_gy = :pgg, "
                                    "p.pg_ky = :pgk, p.sum_ry = :sum_r, p.sum_sy = :sum_s, "
                                    "p.sum_gy = :sum_g, p.sum_ky = :sum_k where p.id = :id"));
    for (const char* name : {"ry", "gy", "ky", "sy", "pgr", "pgs", "pgg", "pgk"}) {
        update.setParam(QString::fromLatin1(name), whole(name));
    }
    for (const char* name : {"sum_r", "sum_s", "sum_g", "sum_k"}) {
        update.setParam(QString::fromLatin1(name), money(name));
    }
    update.setParam(QStringLiteral("id"), planId);
    update.exec(&tx);
    // A separate statement on purpose: it divides the sums and counts the first update stored,
    // whereas in one UPDATE the right-hand sides would see the old values. A level with no
    // hospitalisations gets cost 0 instead of a division by zero.
    Query costs(db, QStringLiteral(
                        "update planindex p set "
                        "p.gr_cost=iif(coalesce(p.pg_ry,0)=0,0,p.sum_ry/p.pg_ry), "
                        "p.gs_cost=iif(coalesce(p.pg_sy,0)=0,0,round(p.sum_sy/p.pg_sy*100)/100), "
                        "p.gg_cost=iif(coalesce(p.pg_gy,0)=0,0,round(p.sum_gy/p.pg_gy*100)/100), "
                        "p.gk_cost=iif(coalesce(p.pg_ky,0)=0,0,round(p.sum_ky/p.pg_ky*100)/100) "
                        "where p.id = :id"));
    costs.setParam(QStringLiteral("id"), planId);
    costs.exec(&tx);
}

} // namespace

void recomputePlanFromMonths(Database& db, int planId) {
    platform::fb::runEdit(db, [&](Transaction& tx) { recomputePlan(db, planId, tx); });
}

// Updates a stored month and never inserts one. The plan row is left as it was, so its annual
// figures match the months again only after recomputePlanFromMonths. When no key is an editable
// column the call does nothing and opens no transaction.
void saveMonth(Database& db, int monthId, const QVariantMap& values, const QVariantMap& read) {
    const QStringList columns = presentColumns(monthEditableColumns(), values);
    if (!columns.isEmpty()) {
        platform::fb::runEdit(db, [&](Transaction& tx) {
            writeRow(db, QStringLiteral("PLAN2MONTH"), monthId, true, columns, values, tx,
                     readOf(read, values));
        });
    }
}

// COMMENTS is not among the month's editable columns, so saveMonth would drop it; the comment is
// written by its own single-column edit.
void saveMonthComment(Database& db, int monthId, const QString& comment, const QVariant& read) {
    RowEdit edit{QStringLiteral("PLAN2MONTH"),
                 {{QStringLiteral("ID"), monthId}},
                 {{QStringLiteral("COMMENTS"), comment}},
                 {}};
    // The test is isValid, not isNull: a comment fetched as a typed null is still a known earlier
    // value and takes part in the check.
    if (read.isValid()) {
        edit.read.insert(QStringLiteral("COMMENTS"), read);
    }
    platform::fb::writeRowEdit(db, edit);
}

// A row is enough, whatever its figures: a split holding zeros throughout still counts as a split.
bool monthHasSplit(Database& db, int monthId) {
    Query query(db, QStringLiteral("select id from plan_div pd where pd.plan2month_id = :id"));
    query.setParam(QStringLiteral("id"), monthId);
    return query.open().rowCount() > 0;
}

QStringList splitMonths(Database& db, int planId) {
    // distinct is needed because the join repeats a month once for each of its split rows.
    Query query(db, QStringLiteral("select distinct m.id from plan2month m join plan_div pd on "
                                   "pd.plan2month_id = m.id where m.plan_idx = :id"));
    query.setParam(QStringLiteral("id"), planId);
    const auto rows = query.open();
    QStringList ids;
    for (int row = 0; row < rows.rowCount(); ++row) {
        ids.append(QString::number(rows.integer(row, 0)));
    }
    // This is text order, so "10" comes before "9"; don't rely on it as a numeric order of months.
    ids.sort();
    return ids;
}

// With several split rows in a month the lowest id wins, so repeated calls pick the same row. When
// none is found `id` stays empty, which saveSplit later takes as the sign to insert.
MonthSplit loadSplit(Database& db, int monthId) {
    Query query(db, QStringLiteral("select first 1 id, v_ry, d_ry, v_gy, d_gy, v_ky, d_ky, v_sy, "
                                   "d_sy from plan_div where plan2month_id = :id order by id"));
    query.setParam(QStringLiteral("id"), monthId);
    const auto rows = query.open();
    MonthSplit split;
    if (rows.rowCount() == 0) {
        return split;
    }
    split.id = static_cast<int>(rows.integer(0, 0));
    // The order must match the select list exactly, since values are assigned by position. Column
    // 0 is the id, hence the shift by one: fields[0] takes column 1, v_ry, and fields[7] takes
    // column 8, d_sy.
    int* fields[] = {&split.vRY, &split.dRY, &split.vGY, &split.dGY,
                     &split.vKY, &split.dKY, &split.vSY, &split.dSY};
    for (int i = 0; i < 8; ++i) {
        *fields[i] = static_cast<int>(rows.integer(0, i + 1));
    }
    return split;
}

namespace {

// Finds the plan row through the month and has the database rebuild it. It must run in the
// caller's transaction to see split changes not committed yet. A month that is gone or belongs to
// no plan row is passed over silently.
void rebuildPlanOfMonth(Database& db, int monthId, Transaction& tx) {
    Query plan(db, QStringLiteral("select plan_idx from plan2month where id = :id"));
    plan.setParam(QStringLiteral("id"), monthId);
    const auto rows = plan.open(&tx);
    if (rows.rowCount() == 0 || rows.isNull(0, 0)) {
        return;
    }
    Query update(db, QStringLiteral("execute procedure update_sum_month(:plan_idx)"));
    update.setParam(QStringLiteral("plan_idx"), rows.integer(0, 0));
    update.exec(&tx);
}

} // namespace

void saveSplit(Database& db, int monthId, const MonthSplit& split, bool toAllMonths,
               const MonthSplit& read) {
    platform::fb::runEdit(db, [&](Transaction& tx) {
        // The month's values are read afresh inside the transaction instead of being taken from
        // the dialog, so the clamp works on what the table holds now. A null figure counts as 0,
        // which forces both halves of that pair to 0.
        Query month(db,
                    QStringLiteral("select coalesce(ry_m,0), coalesce(gy_m,0), coalesce(ky_m,0) "
                                   "from plan2month where id = :id"));
        month.setParam(QStringLiteral("id"), monthId);
        const auto values = month.open(&tx);
        if (values.rowCount() == 0) {
            throw std::runtime_error("the month of the split no longer exists");
        }
        // Negative or oversized entries never reach the table: each pair the
        // dialog edits adds up to its month. The С pair is carried as it is.
        const SplitPair r = clampSplit(split.vRY, static_cast<int>(values.integer(0, 0)));
        const SplitPair g = clampSplit(split.vGY, static_cast<int>(values.integer(0, 1)));
        const SplitPair k = clampSplit(split.vKY, static_cast<int>(values.integer(0, 2)));
        QVariantMap row{{"PLAN2MONTH_ID", monthId}, {"V_RY", r.entered}, {"D_RY", r.other},
                        {"V_GY", g.entered},        {"D_GY", g.other},   {"V_KY", k.entered},
                        {"D_KY", k.other},          {"V_SY", split.vSY}, {"D_SY", split.dSY}};
        const int key =
            split.id ? *split.id : static_cast<int>(nextKey(db, "GEN_PLAN_DIV_ID", &tx));
        // A stored split is rewritten whole, so all of it must be as read.
        QVariantMap stored;
        // The comparison needs `read` to describe the same row. A default `read` has no id, so
        // `stored` stays empty and the update goes through unchecked; a new split has nothing to
        // compare.
        if (split.id && read.id == split.id) {
            stored = {{"V_RY", read.vRY}, {"D_RY", read.dRY}, {"V_GY", read.vGY},
                      {"D_GY", read.dGY}, {"V_KY", read.vKY}, {"D_KY", read.dKY},
                      {"V_SY", read.vSY}, {"D_SY", read.dSY}};
        }
        writeRow(db, QStringLiteral("PLAN_DIV"), key, split.id.has_value(),
                 {"PLAN2MONTH_ID", "V_RY", "D_RY", "V_GY", "D_GY", "V_KY", "D_KY", "V_SY", "D_SY"},
                 row, tx, stored);
        // The procedure receives just the month's id, so the split has to be in the table before
        // it is called.
        if (toAllMonths) {
            Query fill(db, QStringLiteral("execute procedure fill_div(:plan2month_id)"));
            fill.setParam(QStringLiteral("plan2month_id"), monthId);
            fill.exec(&tx);
        }
        // Comes last, so the plan row is rebuilt after both the split and any copies to other
        // months are in place.
        rebuildPlanOfMonth(db, monthId, tx);
    });
}

// Removes whatever split rows the month has, not just the one loadSplit shows. The rebuild can
// follow the delete because the plan row is found through PLAN2MONTH, which this delete doesn't
// touch.
void deleteSplit(Database& db, int monthId) {
    platform::fb::runEdit(db, [&](Transaction& tx) {
        Query remove(db, QStringLiteral("delete from plan_div where plan2month_id = :id"));
        remove.setParam(QStringLiteral("id"), monthId);
        remove.exec(&tx);
        rebuildPlanOfMonth(db, monthId, tx);
    });
}

// Follows the pattern of savePlanRow, but requires no field and calls no procedure afterwards. As
// LPU and TS are added in any case, a call with empty `values` and no id still inserts a row.
int savePistac(Database& db, std::optional<int> id, const QVariantMap& values, int lpu,
               int careType, const QVariantMap& read) {
    static const QStringList editable{"MEDFIO",     "STACSQ", "FONDCOST",  "MEDCOST",
                                      "MIDYEARBED", "PP_1",   "PP_2",      "PP_3",
                                      "PGGCOST",    "STFIN1", "STFIN2",    "STFIN3",
                                      "STFIN4",     "STFIN5", "PIMEDHELP", "PIMONEYOUT"};
    // The institution and type of care from the arguments replace same-named keys in `values`.
    QVariantMap row = values;
    row.insert(QStringLiteral("LPU"), lpu);
    row.insert(QStringLiteral("TS"), careType);
    QStringList columns = presentColumns(editable, row);
    columns << "LPU"
            << "TS";
    int key = 0;
    platform::fb::runEdit(db, [&](Transaction& tx) {
        key = id ? *id : static_cast<int>(nextKey(db, "GEN_PISTAC_ID", &tx));
        writeRow(db, QStringLiteral("PISTAC"), key, id.has_value(), columns, row, tx,
                 readOf(read, values));
    });
    return key;
}

// An article that is missing or null adds 0, so a partly filled row still has a total: STFIN1 =
// 100 and STFIN3 = 50.5 alone give 150.5. The sum is not rounded here.
double pistacTotal(const QVariantMap& row) {
    double total = 0;
    for (int article = 1; article <= 5; ++article) {
        total += row.value(QStringLiteral("STFIN%1").arg(article)).toDouble();
    }
    return total;
}

QDate latestBedStart(Database& db, int lpu, int careType, int profile) {
    Query query(db, QStringLiteral("select max(k.datebeg) dbeg from plan_koek k where "
                                   "k.lpu=:lpu and k.ts=:ts and k.profil=:prf"));
    query.setParam(QStringLiteral("lpu"), lpu);
    query.setParam(QStringLiteral("ts"), careType);
    query.setParam(QStringLiteral("prf"), profile);
    const auto rows = query.open();
    // max() over no rows still returns one row, holding null, so the null test is what recognises
    // a profile without periods.
    return rows.rowCount() == 0 || rows.isNull(0, 0) ? QDate() : rows.date(0, 0);
}

namespace {

// Why the period `id`, moved to run from `start` to `end` (invalid: open),
// would share days with another period of the profile; empty when it
// shares none.
QString bedOverlapRefusal(Database& db, Transaction& tx, int lpu, int careType, int profile, int id,
                          const QDate& start, const QDate& end) {
    // Two periods share a day when each begins no later than the other ends, both ends included:
    // one of 01.03 to 10.03 collides with one starting on 10.03. A null DATEEND passes as endless,
    // and if the moved period itself has no end, the upper condition is left out. The period's own
    // row is excluded, or it would collide with itself.
    Query other(db, QStringLiteral("select DATEBEG, DATEEND from PLAN_KOEK where LPU = :lpu and "
                                   "TS = :ts and PROFIL = :prf and ID <> :ID and "
                                   "(DATEEND is null or DATEEND >= :dbeg)%1 order by DATEBEG")
                        .arg(end.isValid() ? QStringLiteral(" and DATEBEG <= :dend") : QString()));
    other.setParam(QStringLiteral("lpu"), lpu);
    other.setParam(QStringLiteral("ts"), careType);
    other.setParam(QStringLiteral("prf"), profile);
    other.setParam(QStringLiteral("ID"), id);
    other.setParam(QStringLiteral("dbeg"), start);
    // :dend exists in the statement only under this same condition, so the two tests must stay
    // alike.
    if (end.isValid()) {
        other.setParam(QStringLiteral("dend"), end);
    }
    const auto rows = other.open(&tx);
    if (rows.rowCount() == 0) {
        return {};
    }
    const QString format = QStringLiteral("dd.MM.yyyy");
    // Several periods may collide; the message names the one that starts earliest, thanks to the
    // ordering by DATEBEG.
    const QString from = rows.date(0, 0).toString(format);
    if (rows.isNull(0, 1)) {
        return QStringLiteral("Период не записан: он пересекается с периодом, действующим с %1")
            .arg(from);
    }
    // %2 appears twice and the two-argument arg() fills both places with the same end date.
    return QStringLiteral("Период не записан: он пересекается с периодом с %1 по %2; дата начала "
                          "должна быть позже %2")
        .arg(from, rows.date(0, 1).toString(format));
}

} // namespace

QString saveBedPeriod(Database& db, int lpu, int careType, int profile, const QDate& latestStart,
                      const BedPeriod& period, const QDateTime& now, const QVariantMap& read) {
    // A stored period being changed closes no other: were it the latest, it
    // would close itself. Its start may not pass its own end.
    const bool stored = period.id.has_value();
    // No end is passed at this stage, so AfterItsEnd can't come back, and latestStart is the right
    // date for the one message here that shows a date. This runs before the transaction, so a
    // plainly wrong start costs no lock.
    const BedPeriodVerdict verdict =
        checkBedPeriod(period.start, now, stored ? QDate() : latestStart);
    if (verdict != BedPeriodVerdict::Accepted) {
        return bedPeriodRefusal(verdict, latestStart);
    }
    QString refusal;
    // A refusal found inside is carried out through `refusal`; the early returns leave the
    // callback before anything has been written.
    platform::fb::runEdit(db, [&](Transaction& tx) {
        if (stored) {
            Query endQuery(db, QStringLiteral("select DATEEND from PLAN_KOEK where ID = :ID"));
            endQuery.setParam(QStringLiteral("ID"), *period.id);
            const auto rows = endQuery.open(&tx);
            // An open period and a row that is not found both give an invalid date, which the
            // checks below take as no end.
            const QDate end = rows.rowCount() == 0 || rows.isNull(0, 0) ? QDate() : rows.date(0, 0);
            // The start already passed the other checks with the same `now`, so the period's own
            // end is the one thing that can refuse here, and `end` is the date its message needs.
            const BedPeriodVerdict ends = checkBedPeriod(period.start, now, QDate(), end);
            if (ends != BedPeriodVerdict::Accepted) {
                refusal = bedPeriodRefusal(ends, end);
                return;
            }
            // Nor may it reach back into another period: a day would then
            // have two bed counts.
            refusal = bedOverlapRefusal(db, tx, lpu, careType, profile, *period.id,
                                        period.start.date(), end);
            if (!refusal.isEmpty()) {
                return;
            }
        } else if (latestStart.isValid()) {
            // The previous period ends the day before the new one starts, so no
            // day counts in both.
            Query close(db,
                        QStringLiteral("update plan_koek set dateend = :dend where lpu = :lpu and "
                                       "ts = :ts and profil = :prf and datebeg = :dbeg"));
            // A new start of 15.03 closes the previous period on 14.03. As the start was checked
            // to be later than latestStart, the earliest possible end is the previous period's own
            // first day, never a day before it.
            close.setParam(QStringLiteral("dend"), period.start.date().addDays(-1));
            close.setParam(QStringLiteral("lpu"), lpu);
            close.setParam(QStringLiteral("ts"), careType);
            close.setParam(QStringLiteral("prf"), profile);
            close.setParam(QStringLiteral("dbeg"), latestStart);
            close.exec(&tx);
        }
        const QVariantMap row{{"LPU", lpu},
                              {"TS", careType},
                              {"PROFIL", profile},
                              {"KOLVO", period.beds},
                              {"DET_KOLVO", period.childBeds},
                              {"DATEBEG", period.start.date()},
                              {"DATEEND", QVariant()}};
        const int key =
            period.id ? *period.id : static_cast<int>(nextKey(db, "GEN_PLAN_KOEK_ID", &tx));
        // DATEEND stays out of an update's column list although `row` holds a null for it; listing
        // it would reopen a closed period whenever its beds or start were changed.
        QStringList columns{"LPU", "TS", "PROFIL", "KOLVO", "DET_KOLVO", "DATEBEG"};
        if (!period.id) {
            columns.append(QStringLiteral("DATEEND")); // a new period is open
        }
        // `read` goes in without readOf, so each of the listed columns that it holds is compared,
        // changed or not.
        writeRow(db, QStringLiteral("PLAN_KOEK"), key, period.id.has_value(), columns, row, tx,
                 read);
    });
    // Empty text means the period was stored; failures inside the transaction surface as
    // exceptions instead, so callers have to handle both.
    return refusal;
}

} // namespace refbooks
