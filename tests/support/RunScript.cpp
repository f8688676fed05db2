/*
 * Splits a script into statements and executes them in order, each through a Query of its own on
 * the caller's database.
 */
#include "support/RunScript.h"

#include "platform/fb/Query.h"
#include "platform/fb/SqlText.h"

namespace testsupport {

void runScript(platform::fb::Database& db, const QString& script) {
    for (const QString& statement : platform::fb::sqltext::splitScript(script)) {
        platform::fb::Query query(db, statement);
        query.setRawText(true);
        query.exec();
    }
}

} // namespace testsupport
