/*
 * Looks up a workbook's comparison statements by the name of its row and times them. The lookup
 * hands out a pointer into one shared map; the timing builds the statement texts once from the
 * scope, runs them untimed, then takes the fastest of the timed runs.
 */
#include "twins/WorkbookTwins.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "support/Timing.h"

#include <cstdio>
#include <exception>

namespace bench {

const WorkbookTwin* findWorkbookTwin(const QString& row) {
    // Filled on the first call and kept until the program ends, so the pointers handed out stay
    // valid.
    static const WorkbookTwins twins = [] {
        WorkbookTwins all;
        addPlanAndStayTwins(all);
        addFundingTwins(all);
        addFormTwins(all);
        return all;
    }();
    const auto found = twins.find(row);
    return found == twins.end() ? nullptr : &found->second;
}

namespace {

bool runStatements(platform::fb::Database& db, const QStringList& statements) {
    try {
        for (const QString& sql : statements) {
            platform::fb::Query(db, sql).open();
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twin statement failed: %s\n", e.what());
        return false;
    }
}

} // namespace

double timeWorkbookTwin(platform::fb::Database& db, const WorkbookTwin& twin,
                        const TwinScope& scope, int runs) {
    const QStringList statements = twin(scope);
    if (!runStatements(db, statements)) {
        return -1;
    }
    return fastest(runs,
                   [&] {
                       bool ok = true;
                       Timed run = timed([&] { ok = runStatements(db, statements); });
                       if (!ok) {
                           // A failed run counts as -1 s, less than a real time, so it wins as the
                           // fastest and reaches the caller.
                           run.seconds = -1;
                       }
                       return run;
                   })
        .seconds;
}

} // namespace bench
