/*
 * Runs one query for registers whose institution code is not in lpu and writes an output line for
 * each row. A register with a null code qualifies too, as the comparison in the subquery then
 * matches nothing.
 */
#include "analysis/grid/UnplacedRegisters.h"

#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

namespace analysis {

namespace {

// The conditions of the register query of a pass, with the institution
// turned round: registers of no institution of the book.
const char* const SQLUnplacedReps =
    "select r.repn, r.lpu from reports r\r\n"
    "where\r\n"
    "not exists (select 1 from lpu l where l.id = r.lpu) and\r\n" SQL_ACCEPTED_REGISTER(
        "r.") " and\r\n"
              "%inog\r\n"
              "r.tip_stac = :p_TS and\r\n"
              "r.date_beg >= :p_DB and\r\n"
              "r.date_beg <= :p_DE and\r\n"
              "%vid_op\r\n"
              "order by r.repn";

} // namespace

int NoteUnplacedRegisters(platform::fb::Database& db, const PassOptions& options, PassOutput& out) {
    platform::fb::Query query(db, QString::fromUtf8(SQLUnplacedReps));
    // Macros become part of the SQL text. %inog stands directly before another condition, so any
    // text it gets must bring its own closing "and"; %vid_op follows an "and", so it must be a
    // complete condition.
    query.setMacro(QStringLiteral("inog"), OriginBefore(options.origin));
    query.setMacro(QStringLiteral("vid_op"),
                   PaymentCondition(QStringLiteral("r.oplat"), options.payments));
    query.setParam(QStringLiteral("p_TS"), options.careType);
    query.setParam(QStringLiteral("p_DB"), options.periodStart());
    query.setParam(QStringLiteral("p_DE"), options.periodEnd());
    const platform::fb::ResultTable rows = query.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        out.line(UnplacedRegisterLine(rows.integer(r, 0), rows.integer(r, 1)));
    }
    return rows.rowCount();
}

} // namespace analysis
