/*
 * Asks the engine about the current attachment by selecting one expression from rdb$database, a
 * table that holds a single row.
 */
#include "platform/fb/Session.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"

namespace platform::fb {

namespace {

// The expression is pasted into the SQL text, not bound as a parameter, so pass only literals
// written in the program.
QString contextValue(Database& database, const char* expression) {
    Query query(database,
                QStringLiteral("select %1 from rdb$database").arg(QLatin1String(expression)));
    const ResultTable table = query.open();
    return table.rowCount() > 0 ? table.text(0, 0).trimmed() : QString();
}

} // namespace

QString serverVersion(Database& database) {
    const QString reported = database.engineVersion();
    // The query runs only when the attachment reported no version.
    return reported.isEmpty()
               ? contextValue(database, "rdb$get_context('SYSTEM', 'ENGINE_VERSION')")
               : reported;
}

QString currentUser(Database& database) {
    return contextValue(database, "current_user");
}

QString currentRole(Database& database) {
    return contextValue(database, "current_role");
}

} // namespace platform::fb
