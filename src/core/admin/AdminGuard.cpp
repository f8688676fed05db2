/*
 * Decides whether a connection has administrator rights and refuses a command when it has not. The
 * user name and role are tried first, and the owner recorded in the database is queried only if
 * they do not settle it. RequireDatabaseAdministrator adds the message box, so callers just stop
 * on false.
 */
#include "core/admin/AdminGuard.h"

#include "core/admin/UserAccounts.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/Session.h"
#include "platform/ui/Dialogs.h"

namespace core {

bool IsDatabaseAdministrator(platform::fb::Database& database) {
    try {
        if (!database.isAttached()) {
            return false;
        }
        const QString user = platform::fb::currentUser(database);
        if (IsAdministrator(user, platform::fb::currentRole(database))) {
            return true;
        }
        platform::fb::Query owner(database,
                                  QStringLiteral("select trim(MON$OWNER) from MON$DATABASE"));
        const auto table = owner.open();
        // No row means no. Names are compared trimmed and without regard to case, so padding
        // cannot hide the owner.
        return table.rowCount() > 0 &&
               table.text(0, 0).trimmed().compare(user.trimmed(), Qt::CaseInsensitive) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

QString AdministratorOnlyText() {
    return QStringLiteral("Эта команда доступна только администратору базы данных");
}

bool RequireDatabaseAdministrator(platform::fb::Database& database, QWidget* parent) {
    if (IsDatabaseAdministrator(database)) {
        return true;
    }
    platform::ui::error(AdministratorOnlyText(), QStringLiteral("Ошибка"), parent);
    return false;
}

} // namespace core
