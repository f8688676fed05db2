#pragma once

#include "core/data/CodeSets.h"
#include "register/history/HistoryRules.h"

#include <QString>

#include <optional>

namespace platform::fb {
class Database;
}
namespace core::acts {
class ActsDatabase;
}

// The one-shot corrections of the acts database that the marker file
// "key.set" in the program folder asks the report history for.
namespace reg {

namespace historysql {
inline constexpr const char* reportAcceptance =
    "select r.date_end, iif(" SQL_ACCEPTED_REGISTER("r.") ", 1, 0) see from reports r where "
                                                          "r.repn=:repn";
inline constexpr const char* specialSourceRegisters =
    "select r.repn, r.date_end, r.oplat from reports r\r\n"
    "where r.date_beg>='01.08.2015' and r.oplat in (6,7)\r\n"
    "order by r.repn";
} // namespace historysql

// Whether the file belongs to the user running the program.
bool OwnedByCurrentUser(const QString& path);

// Reads the first line of the marker file in the folder and deletes the
// file, so that its correction runs once. nullopt when there is no file;
// throws std::runtime_error when it exists but cannot be read.
std::optional<KeySetCommand> TakeKeySet(const QString& folder);

// Free sanctions of registers of this year's database get the mark of the
// register's acceptance where it is out of date. Returns the registers
// corrected.
int CorrectActMarks(platform::fb::Database& main, core::acts::ActsDatabase& acts);
// Sanctions of high-tech and rehabilitation registers recorded as ordinary
// round-the-clock care get their own care condition. Returns the registers
// visited.
int CorrectCareConditions(platform::fb::Database& main, core::acts::ActsDatabase& acts);

// Runs the command; returns the text to show, empty when it runs nothing.
QString RunKeySetCommand(KeySetCommand command, platform::fb::Database& main,
                         core::acts::ActsDatabase& acts);

} // namespace reg
