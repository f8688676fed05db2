/*
 * Reads and changes the server's user accounts through the sec$users table and the CREATE, ALTER
 * and DROP USER statements. SecurityService keeps a connection of its own, attached on first need;
 * its changes all pass through execute, which checks for the administrator before running the
 * statement. LoadOwnAccount and ChangeOwnPassword work on the caller's connection and on the
 * current user alone, without that check. The account statements are built as text, so names go
 * through SqlIdentifier and values through SqlStringLiteral.
 */
#include "core/admin/UserAccounts.h"

#include "platform/fb/Query.h"
#include "platform/fb/Session.h"
#include "platform/fb/Transaction.h"

#include <QStringList>

namespace core {

using platform::fb::Query;
using platform::fb::ResultTable;

namespace {

// accountsOf reads these columns by position, so their order must match the fields of UserAccount
// as it fills them.
constexpr const char* kAccountColumns =
    "select sec$user_name, sec$first_name, sec$middle_name, sec$last_name from sec$users";

bool isLatinLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// A server with several user managers lists an account once per manager.
QList<UserAccount> accountsOf(const ResultTable& table) {
    QList<UserAccount> accounts;
    QStringList seen;
    for (int row = 0; row < table.rowCount(); ++row) {
        UserAccount account{table.text(row, 0).trimmed(), table.text(row, 1).trimmed(),
                            table.text(row, 2).trimmed(), table.text(row, 3).trimmed()};
        // The first row of a name wins and the order of the query is kept, so a sorted query gives
        // a sorted list.
        if (!seen.contains(account.userName)) {
            seen << account.userName;
            accounts << account;
        }
    }
    return accounts;
}

// The statements carry secrets: sent as written, never expanded, and run in
// a transaction of their own that commits.
void executeStatement(platform::fb::Database& db, const QString& statement) {
    // An exception from exec skips the commit.
    platform::fb::Transaction transaction(db);
    Query query(db, statement);
    query.setRawText(true);
    query.exec(&transaction);
    transaction.commit();
}

// An absent value leaves its clause out, so the account keeps what it has, while an empty string
// is written as ''. Each part starts with a space, so the result can be appended directly to a
// statement.
QString nameParts(const AccountChange& account) {
    QString text;
    const auto part = [&text](const char* keyword, const std::optional<QString>& value) {
        if (value) {
            text += QLatin1Char(' ') + QLatin1String(keyword) + QLatin1Char(' ') +
                    SqlStringLiteral(*value);
        }
    };
    part("PASSWORD", account.password);
    part("FIRSTNAME", account.firstName);
    part("MIDDLENAME", account.middleName);
    part("LASTNAME", account.lastName);
    return text;
}

} // namespace

// Digits and the dollar sign are allowed from the second character on: A1$ passes and 1A does not.
// The name goes into the statement without quotes, so spaces, quotes and non-Latin letters are
// refused.
bool IsPlainIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 31) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool allowed =
            isLatinLetter(c) || c == QLatin1Char('_') ||
            (i > 0 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$')));
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The check runs on the trimmed, uppercased name, which is also what is returned; the error shows
// the name as it was typed.
QString SqlIdentifier(const QString& name) {
    const QString upper = name.trimmed().toUpper();
    if (!IsPlainIdentifier(upper)) {
        throw AccountError(QStringLiteral("Недопустимое имя \"%1\"").arg(name));
    }
    return upper;
}

// Quotes inside the text are doubled before the outer ones are added, so it's becomes 'it''s' and
// cannot end the literal early.
QString SqlStringLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString CreateUserSql(const AccountChange& account) {
    return QStringLiteral("CREATE USER ") + SqlIdentifier(account.userName) + nameParts(account);
}

QString AlterUserSql(const AccountChange& account) {
    const QString parts = nameParts(account);
    // Nothing to change gives an empty string, which modify takes as a reason to send no
    // statement.
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral("ALTER USER ") + SqlIdentifier(account.userName) +
           QStringLiteral(" SET") + parts;
}

QString DropUserSql(const QString& userName) {
    return QStringLiteral("DROP USER ") + SqlIdentifier(userName);
}

bool IsAdministrator(const QString& user, const QString& role) {
    return user.trimmed().toUpper() == QLatin1String("SYSDBA") ||
           role.trimmed().toUpper() == QLatin1String("RDB$ADMIN");
}

QString AccountFullName(const UserAccount& account) {
    return account.firstName + QLatin1Char(' ') + account.middleName + QLatin1Char(' ') +
           account.lastName;
}

// SYSDBA becomes Sysdba; an empty name stays empty.
QString AccountCaption(const QString& userName) {
    return userName.left(1) + userName.mid(1).toLower();
}

SecurityService::SecurityService(platform::fb::ConnectParams params) : params_(std::move(params)) {}

void SecurityService::activate() {
    if (db_.isAttached()) {
        return;
    }
    // The password is cleared in a copy, so params_ keeps it.
    platform::fb::ConnectParams params = params_;
    if (!platform::fb::Database::isServerPath(params.path)) {
        params.password.clear(); // the embedded engine checks none
    }
    db_.attach(params);
}

void SecurityService::deactivate() {
    db_.detach();
}

QList<UserAccount> SecurityService::users() {
    activate();
    Query query(db_,
                QString::fromLatin1(kAccountColumns) + QStringLiteral(" order by sec$user_name"));
    return accountsOf(query.open());
}

std::optional<UserAccount> SecurityService::load(const QString& userName) {
    activate();
    Query query(db_, QString::fromLatin1(kAccountColumns) +
                         QStringLiteral(" where sec$user_name = :user_name"));
    // The name is bound as a parameter, so it needs no identifier check; uppercasing matches the
    // form in which SqlIdentifier creates names.
    query.setParam(QStringLiteral("user_name"), userName.trimmed().toUpper());
    const QList<UserAccount> found = accountsOf(query.open());
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found.first();
}

void SecurityService::add(const AccountChange& account) {
    execute(CreateUserSql(account));
}

void SecurityService::modify(const AccountChange& account) {
    const QString statement = AlterUserSql(account);
    if (!statement.isEmpty()) {
        execute(statement);
    }
}

// The statement is built before execute is entered, so an unacceptable name throws without
// attaching to the server.
void SecurityService::remove(const QString& userName) {
    execute(DropUserSql(userName));
}

// Only SYSDBA or the RDB$ADMIN role passes here; owning the database does not count, unlike in
// IsDatabaseAdministrator. The check also attaches the connection that execute then uses.
void SecurityService::requireAdministrator() {
    activate();
    if (!IsAdministrator(platform::fb::currentUser(db_), platform::fb::currentRole(db_))) {
        throw AccountError(kOnlyAdministrator);
    }
}

void SecurityService::execute(const QString& statement) {
    requireAdministrator();
    executeStatement(db_, statement);
}

std::optional<UserAccount> LoadOwnAccount(platform::fb::Database& own) {
    Query query(own, QString::fromLatin1(kAccountColumns) +
                         QStringLiteral(" where sec$user_name = current_user"));
    // The server fills in current_user itself, so no name is passed; nullopt means the table
    // showed no row for this user.
    const QList<UserAccount> found = accountsOf(query.open());
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found.first();
}

// ALTER CURRENT USER names no account, so it can only reach the one this connection was opened
// with.
void ChangeOwnPassword(platform::fb::Database& own, const QString& newPassword) {
    executeStatement(own, QStringLiteral("ALTER CURRENT USER SET PASSWORD ") +
                              SqlStringLiteral(newPassword));
}

} // namespace core
