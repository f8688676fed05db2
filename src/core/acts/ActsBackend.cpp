/*
 * Picks the acts back end from the connection string and returns it unopened. Both back ends get
 * the trimmed string, and null means that backendOf recognised none.
 */
#include "core/acts/ActsBackend.h"

#include "core/acts/FirebirdActsDatabase.h"
#include "core/acts/OdbcActsDatabase.h"

namespace core::acts {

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

} // namespace core::acts
