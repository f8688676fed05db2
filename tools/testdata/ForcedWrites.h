#pragma once

#include <QString>

#include <optional>

namespace platform::fb {
class Database;
}

namespace testdata {

// Forced (synchronous) writes make the engine wait for the disk at every
// page it writes, which slows a bulk load down several times. The loaders
// switch them off for the load and back on afterwards.

// Whether the attached database writes synchronously; none when the engine
// does not say.
std::optional<bool> forcedWrites(platform::fb::Database& database);

// Switches forced writes of a database file with the engine's gfix tool
// (GFIX names another one). The database must not be attached by this
// process meanwhile: the embedded engine holds the file. Returns false and
// the reason when it could not be done.
bool setForcedWrites(const QString& path, bool on, QString* error = nullptr);

} // namespace testdata
