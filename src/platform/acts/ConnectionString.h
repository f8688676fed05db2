#pragma once

#include "platform/fb/Database.h"

#include <QString>

#include <optional>

// The settings value AKTConStr names the acts database. The fund's
// installations hold an ADO string for SQL Server ("Provider=SQLOLEDB.1;Data
// Source=srv;Initial Catalog=db;User ID=u;Password=p"); ours may hold a
// Firebird database instead: a path ("/data/acts.fdb", "host:/data/acts.fdb"),
// optionally followed by ";User=...;Password=...;Role=...".
namespace platform::acts {

enum class Backend { Firebird, SqlServer };

// Which back end the value asks for; nothing for an empty value (no acts database).
std::optional<Backend> backendOf(const QString& aktConStr);

struct OdbcTarget {
    QString connectionString; // for SQLDriverConnect, FreeTDS unless a driver or DSN is named
    bool integratedSecurity = false; // a Windows logon was asked for: FreeTDS cannot give one here
    int loginTimeoutSeconds = 15;    // ADO's default unless "Connect Timeout" says otherwise
};

// Translates an ADO (or ODBC) connection string into one for unixODBC and FreeTDS.
OdbcTarget odbcTargetOf(const QString& aktConStr);

fb::ConnectParams firebirdTargetOf(const QString& aktConStr);

// The same string with the value of its catalogue ("Initial Catalog=" or
// "Database=", up to the next ";" or the end) replaced; nothing when it names none.
std::optional<QString> withCatalog(const QString& connectionString, const QString& catalog);

// Replaces every password value ("Password=...", "PWD=...") by asterisks, so
// that a connection string can appear in a message or a log.
QString maskPasswords(const QString& text);

} // namespace platform::acts
