/*
 * Picks the back end from the connection string: a blank one yields a null pointer, SQL Server
 * receives the trimmed string itself and Firebird a target parsed from it.
 */
#include "platform/acts/ActsBackend.h"

#include "platform/acts/FirebirdActsDatabase.h"
#include "platform/acts/OdbcActsDatabase.h"

namespace platform::acts {

std::unique_ptr<ActsDatabase> createActsDatabase(const QString& aktConStr) {
    const std::optional<Backend> backend = backendOf(aktConStr);
    if (!backend) {
        return nullptr;
    }
    if (*backend == Backend::SqlServer) {
        return std::make_unique<OdbcActsDatabase>(aktConStr.trimmed());
    }
    return std::make_unique<FirebirdActsDatabase>(firebirdTargetOf(aktConStr.trimmed()));
}

} // namespace platform::acts
