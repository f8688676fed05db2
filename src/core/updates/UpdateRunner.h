#pragma once

#include "core/updates/UpdateFile.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform::fb {
class Database;
}

namespace core::updates {

inline constexpr const char* kUnknownVersion = "<версия не определена>";

// The version kept in DBVERSIONS; kUnknownVersion when there is none or it
// cannot be read.
QString ReadDatabaseVersion(platform::fb::Database& database);
// Writes the one row of DBVERSIONS; throws on failure.
void StoreDatabaseVersion(platform::fb::Database& database, const QString& version);

struct UpdateEnvironment {
    // Whether a command text names a built-in command; on false, the text to show.
    std::function<bool(const QString& commandText, QString& error)> isKnownCommand;
    // Runs a built-in command; on false, the text to show.
    std::function<bool(const QString& commandText, QString& error)> runCommand;
    // Started with "-debug": a failing statement shows the server's text.
    bool debug = false;
    QWidget* parent = nullptr;
};

enum class UpdateResult {
    Refused,    // nothing ran: the file is unfit for this database
    Stopped,    // a block or command failed; the blocks before it stay
    Finished,   // every block ran: the program must be restarted
    EndProgram, // an unknown command: nothing ran, but the program ends
};

// Runs the update file against the database: each block in a transaction
// of its own, a block the database already has skipped, and the version
// stored after each block. Tells the user every outcome.
UpdateResult RunUpdateFile(platform::fb::Database& database, const QStringList& lines,
                           const UpdateEnvironment& environment);

} // namespace core::updates
