#pragma once

#include <QString>

// What the engine says about an attachment: who is attached, in which role,
// to which server. Read through statements, so they sit above Query.
namespace platform::fb {

class Database;

// Text such as "LI-V3.0.11.33703 Firebird 3.0".
QString serverVersion(Database& database);
QString currentUser(Database& database);
// "NONE" when attached without a role.
QString currentRole(Database& database);

} // namespace platform::fb
