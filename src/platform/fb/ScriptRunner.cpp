/*
 * Splits a script into statements and executes them in order inside one transaction, committing
 * only after the last has succeeded.
 */
#include "platform/fb/ScriptRunner.h"

#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"

namespace platform::fb {

ScriptRunner::ScriptRunner(Database& database, QString terminator)
    : database_(database), terminator_(std::move(terminator)) {}

int ScriptRunner::run(const QString& script) {
    return runStatements(sqltext::splitScript(script, terminator_));
}

int ScriptRunner::runStatements(const QStringList& statements) {
    Transaction transaction(database_);
    int number = 0;
    for (const QString& statement : statements) {
        // Counts from 1 over the statements passed in; SET TERM lines and empty pieces are already
        // gone when they come from run().
        ++number;
        try {
            Query query(database_);
            query.setSql(statement);
            query.setRawText(true);
            query.exec(&transaction);
        } catch (const EngineError& error) {
            transaction.rollback();
            throw ScriptError(error, number, statement);
        }
    }
    // With no statements the transaction never started, so this does nothing and the result is 0.
    transaction.commit();
    return number;
}

} // namespace platform::fb
