#pragma once

#include "core/updates/UpdateFile.h"
#include "platform/ui/Responder.h"

#include <QList>
#include <QString>

#include <functional>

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
};

enum class UpdateResult {
    Refused,    // nothing ran: the file is unfit for this database
    Stopped,    // a block or command failed; the blocks before it stay
    Finished,   // every block ran: the program must be restarted
    EndProgram, // an unknown command: nothing ran, but the program ends
};

// How an update ended and what the user is to be told of it, in the order
// it happened: a version that could not be stored is told beside the end.
struct UpdateOutcome {
    UpdateResult result = UpdateResult::Refused;
    QList<platform::ui::Message> notices;

    // The last notice's text; empty when there is none.
    QString lastText() const;
};

// Runs the update file against the database: each block in a transaction
// of its own, a block the database already has skipped, and the version
// stored after each block. Shows nothing: the outcome says what to tell.
UpdateOutcome RunUpdateFile(platform::fb::Database& database, const QStringList& lines,
                            const UpdateEnvironment& environment);

// The same for a file on disk, read in the fund's code page (or UTF-8 when
// it is that); a file that cannot be opened is refused and runs nothing.
UpdateOutcome RunUpdateFileAt(platform::fb::Database& database, const QString& path,
                              const UpdateEnvironment& environment);

} // namespace core::updates
