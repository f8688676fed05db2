// The patients of the archive forms, split by where they come from.
#include "checks/BookChecks.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <QDate>

namespace checks {

// Asks the database procedure for each care type in turn and expects the local and out-of-region
// patients of every returned row to add up to its total.
Findings CheckPatientOrigins(platform::fb::Database& db, int workYear) {
    Findings out;
    platform::fb::Query query(
        db,
        QStringLiteral("select lpu, lpu_name, summ, mest, ingor from get_kol_bol(:ts, :db, :de)"));
    query.setParam(QStringLiteral("db"), QDate(workYear, 1, 1));
    query.setParam(QStringLiteral("de"), QDate(workYear, 12, 31));
    for (int careType = 1; careType <= 4; ++careType) {
        // Only the care type changes between runs; the year's dates set above stay in force.
        query.setParam(QStringLiteral("ts"), careType);
        const platform::fb::ResultTable rows = query.open();
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Result rows count from 0 and table rows from 1, hence r + 1. A row with 10 in all, 7
            // local and 3 out-of-region passes.
            ExpectSum(
                out,
                Table(QStringLiteral("GET_KOL_BOL"), QStringLiteral("care type %1").arg(careType)),
                r + 1,
                QStringLiteral("%1 local and out-of-region patients against all")
                    .arg(rows.text(r, 1).trimmed()),
                static_cast<double>(rows.integer(r, 2)),
                static_cast<double>(rows.integer(r, 3) + rows.integer(r, 4)));
        }
    }
    return out;
}

} // namespace checks
