#pragma once

#include "platform/fb/Database.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Server accounts of the login mode: the plain rules and statements behind
// the administrator's account page and the user's own password change.
namespace core {

// An account as the server keeps it. The dialogs use the three name parts
// for surname (first), given name (middle) and patronymic (last).
struct UserAccount {
    QString userName;
    QString firstName;
    QString middleName;
    QString lastName;
};

// What an add or a change sends. A value left unset is not sent, so a
// change keeps the stored one.
struct AccountChange {
    QString userName;
    std::optional<QString> password;
    std::optional<QString> firstName;
    std::optional<QString> middleName;
    std::optional<QString> lastName;
};

// A name the program puts into statement text: a Latin letter or "_"
// first, then Latin letters, digits, "_" or "$", at most 31 characters.
// Dialect 1 has no quoted identifiers, so nothing else may reach the text.
bool IsPlainIdentifier(const QString& name);

// Refused account work: a name that is no plain identifier, or a user who
// is not the administrator.
class AccountError : public std::runtime_error {
public:
    explicit AccountError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The name in upper case, as the server stores it; throws AccountError when
// it is no plain identifier.
QString SqlIdentifier(const QString& name);
// A text as a quoted literal: the one place where typed text (passwords,
// name parts) becomes part of a statement.
QString SqlStringLiteral(const QString& text);

QString CreateUserSql(const AccountChange& account);
// Empty when the change sends nothing.
QString AlterUserSql(const AccountChange& account);
QString DropUserSql(const QString& userName);

// The administrator of the accounts: SYSDBA, or whoever works in the role
// RDB$ADMIN.
bool IsAdministrator(const QString& user, const QString& role = {});
inline const QString kOnlyAdministrator =
    QStringLiteral("Управлять учётными записями может только администратор");

// First, middle and last name joined by single blanks.
QString AccountFullName(const UserAccount& account);
// "SYSDBA" -> "Sysdba": the first character as stored, the rest in lower case.
QString AccountCaption(const QString& userName);

// The server's account list, reached through an attachment of its own to
// the main database (the server's security database answers there). It is
// active only for a listing or a change.
class SecurityService {
public:
    // The attachment's path, user and password.
    explicit SecurityService(platform::fb::ConnectParams params);

    void activate();
    void deactivate();
    bool isActive() const { return db_.isAttached(); }
    const platform::fb::ConnectParams& params() const { return params_; }

    // Every account, activating the service when needed.
    QList<UserAccount> users();
    // The account of that name (any case), or nothing.
    std::optional<UserAccount> load(const QString& userName);
    // The changes refuse anybody but the administrator (AccountError)
    // before the server is asked; errors of the server go to the caller.
    void add(const AccountChange& account);
    void modify(const AccountChange& account);
    void remove(const QString& userName);

private:
    void requireAdministrator();
    void execute(const QString& statement);

    platform::fb::ConnectParams params_;
    platform::fb::Database db_;
};

// Keeps the service active for one listing or change and deactivates it
// afterwards, also when the work fails.
class ActiveService {
public:
    explicit ActiveService(SecurityService& service) : service_(service) { service_.activate(); }
    ~ActiveService() { service_.deactivate(); }
    ActiveService(const ActiveService&) = delete;
    ActiveService& operator=(const ActiveService&) = delete;

private:
    SecurityService& service_;
};

// The account of the attachment's own user, or nothing.
std::optional<UserAccount> LoadOwnAccount(platform::fb::Database& own);
// Gives the attachment's own user a new password; the user needs no rights
// beyond his own login for it.
void ChangeOwnPassword(platform::fb::Database& own, const QString& newPassword);

} // namespace core
