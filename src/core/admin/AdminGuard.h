#pragma once

#include <QString>

class QWidget;

namespace platform::fb {
class Database;
}

namespace core {

// Whether the connection works with the rights of the database's
// administrator: SYSDBA, the owner of the database or the role RDB$ADMIN.
// Any error reading this counts as no.
bool IsDatabaseAdministrator(platform::fb::Database& database);

// The refusal that a command reserved for the administrator shows to anyone else.
QString AdministratorOnlyText();

// For the commands that change or delete data wholesale: true when the
// connection is the administrator's; otherwise tells the user and is false.
bool RequireDatabaseAdministrator(platform::fb::Database& database, QWidget* parent = nullptr);

} // namespace core
