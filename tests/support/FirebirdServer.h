#pragma once

#include "platform/fb/Database.h"
#include "support/TempDir.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The private Firebird server that scripts/fbserver runs on loopback for the
// tests that need users, passwords, roles or several connections. Its env
// file is found through TRELLANT_FB_SERVER_ENV, else TRELLANT_FB_SERVER_ROOT/env,
// else the script's default ${TMPDIR:-/tmp}/trellant-fbserver-UID/env.
//
// The server runs as the user who started the script, which is the user
// running the tests, so it can open database files in the tests' scratch
// folders. Users live in the server's security database and are shared by
// every database: the script makes the test users TR_USER1, TR_USER2,
// TR_NOROLE (never granted a role) and TR_ADMIN (may manage users when
// attached with the RDB$ADMIN role) with one common password; roles and
// grants live in each database (ServerDatabase).
class FirebirdServer {
public:
    // Read once per test process.
    static const FirebirdServer& instance();

    // The env file names a server and its port answers.
    bool available() const { return reason_.isEmpty(); }
    // Why the server is not available, for the skip or failure message.
    const QString& unavailableReason() const { return reason_; }
    // TRELLANT_FB_SERVER_ENV is set: the run promised a server, so a missing
    // one is a failure rather than a skip.
    bool required() const { return required_; }

    // "127.0.0.1/3057"
    QString address() const { return value("TRELLANT_FB_SERVER"); }
    // "127.0.0.1/3057:/abs/path/file.fdb"
    QString pathOf(const QString& localFile) const;
    QString sysdbaPassword() const { return value("TRELLANT_FB_SYSDBA_PASSWORD"); }
    QString userPassword() const { return value("TRELLANT_FB_USER_PASSWORD"); }

    platform::fb::ConnectParams params(const QString& localFile, const QString& user,
                                       const QString& password, const QString& role = {}) const;

    // Creates a user of the whole server, or gives an existing one the
    // password. Test processes run in parallel: a user name of one test only
    // avoids update conflicts in the security database.
    static void createUser(platform::fb::Database& sysdba, const QString& name,
                           const QString& password);

private:
    FirebirdServer();
    QString value(const char* key) const { return values_.value(QLatin1String(key)); }

    QHash<QString, QString> values_;
    QString reason_;
    bool required_ = false;
};

// Sets TRELLANT_FB_SERVER_ROOT to the script's default folder when neither
// it nor TRELLANT_FB_SERVER_ENV is set: a test program calls it before it
// moves TMPDIR to a folder of its own, where no server's env file lies.
void pinFirebirdServerRoot();

// A private copy of the empty year database, opened by the server and
// attached through it as SYSDBA. Construct it only when the server is available.
class ServerDatabase {
public:
    ServerDatabase();

    platform::fb::Database& db() { return db_; }
    QString serverPath() const;
    platform::fb::ConnectParams params(const QString& user, const QString& password,
                                       const QString& role = {}) const;
    // Another attachment through the server; throws EngineError when refused.
    std::unique_ptr<platform::fb::Database> attach(const QString& user, const QString& password,
                                                   const QString& role = {}) const;

    void createRole(const QString& role);
    void grantRole(const QString& role, const QString& user);
    // grant("select, insert", "PEOPLE", "R_CLERK")
    void grant(const QString& privileges, const QString& table, const QString& grantee);
    // Runs a ";"-separated script as SYSDBA, committing each statement.
    void run(const QString& script);

private:
    TempDir dir_; // outlives the attachment
    QString path_;
    platform::fb::Database db_;
};

} // namespace testsupport

// Skips the test when no server runs, or fails it when the run promised one
// (scripts/test sets TRELLANT_FB_SERVER_ENV). Use in a test body or SetUp().
#define TRELLANT_REQUIRE_FB_SERVER()                                                               \
    do {                                                                                           \
        const ::testsupport::FirebirdServer& fbServer = ::testsupport::FirebirdServer::instance(); \
        if (!fbServer.available()) {                                                               \
            if (fbServer.required()) {                                                             \
                FAIL() << fbServer.unavailableReason().toStdString();                              \
            }                                                                                      \
            GTEST_SKIP() << fbServer.unavailableReason().toStdString();                            \
        }                                                                                          \
    } while (false)
