/*
 * Checks against a live Firebird server how logins, roles and transactions behave through
 * Database, Query and Transaction, and how an attach fails when no server listens. The fixture
 * creates a database for each test, which then attaches to it under different users, passwords and
 * roles. errorOf turns a thrown EngineError into a value to inspect, and scalar reduces a query to
 * one text to compare.
 */
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/Session.h"
#include "platform/fb/Transaction.h"
#include "support/FirebirdServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>

using namespace platform::fb;
using testsupport::FirebirdServer;
using testsupport::ServerDatabase;

namespace {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRELLANT_REQUIRE_FB_SERVER();
        database.emplace();
    }

    const FirebirdServer& server = FirebirdServer::instance();
    std::optional<ServerDatabase> database;
    // Initialised from server, so it must stay declared after it.
    const QString password = server.userPassword();
};

// Returns a copy, because the caught reference is gone once the handler ends. Exceptions of other
// types pass through and fail the test.
std::optional<EngineError> errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error;
    }
    return std::nullopt;
}

// Runs outside any transaction of the caller, so it sees committed work only. A result without
// rows gives an empty string.
QString scalar(Database& db, const QString& sql) {
    Query query(db, sql);
    const ResultTable table = query.open();
    return table.rowCount() ? table.text(0, 0).trimmed() : QString();
}

// A loopback port that nothing listens on: one the kernel just handed out
// and took back.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0, which asks the kernel to choose a free one in bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: only after bind has succeeded can getsockname write the chosen port back
    // into address.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot pick a free port";
    }
    // The socket was bound but never listened, so closing it leaves a port that refuses
    // connections.
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

// An attach that names no role must report the role NONE, for SYSDBA too.
TEST_F(ServerTest, AttachesAsTheGivenUser) {
    // Unquoted user names are upper-cased by the server, as a login dialog relies on.
    const struct {
        const char* user;
        bool sysdba;
        const char* expected;
    } cases[] = {
        {"TR_USER1", false, "TR_USER1"},
        {"tr_norole", false, "TR_NOROLE"},
        {"SYSDBA", true, "SYSDBA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto db = database->attach(c.user, c.sysdba ? server.sysdbaPassword() : password);
        EXPECT_EQ(platform::fb::currentUser(*db), c.expected);
        EXPECT_EQ(platform::fb::currentRole(*db), "NONE");
        EXPECT_TRUE(platform::fb::serverVersion(*db).contains("3.0"))
            << platform::fb::serverVersion(*db).toStdString();
    }
}

TEST_F(ServerTest, RefusesBadCredentialsWithTheLoginError) {
    // An unknown user reads exactly like a wrong password: the server does
    // not tell which names exist.
    const struct {
        const char* what;
        QString user;
        QString password;
    } cases[] = {
        {"wrong password", "TR_USER1", password + "x"},
        {"password of another user", "SYSDBA", password},
        {"unknown user", "TR_NOBODY", password},
        {"no password", "TR_USER1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, attached directly and not through the fixture's helper, so
        // that its state can still be checked after the failure.
        Database db;
        const auto error = errorOf([&] { db.attach(database->params(c.user, c.password)); });
        ASSERT_TRUE(error.has_value());
        // An ASSERT, because the next line reads the second entry, which is where the -902 stands.
        ASSERT_GE(error->entries().size(), 2);
        EXPECT_EQ(error->entries().at(1).sqlCode, -902);
        EXPECT_TRUE(error->message().contains("Your user name and password are not defined"))
            << error->message().toStdString();
        EXPECT_FALSE(db.isAttached());
    }
}

TEST_F(ServerTest, RolesComeFromTheDatabaseGrants) {
    database->run("create table fees (id integer, amount numeric(12,2));"
                  "insert into fees values (1, 150.25)");
    // The role must exist before it can receive rights or be granted to a user. TR_USER1 gets no
    // right of his own on the table, so whatever he can read comes through the role.
    database->createRole("R_CLERK");
    database->grant("select", "FEES", "R_CLERK");
    database->grantRole("R_CLERK", "TR_USER1");

    // The role name is given in lower case and still matches R_CLERK, as with unquoted user names.
    auto clerk = database->attach("TR_USER1", password, "r_clerk");
    EXPECT_EQ(platform::fb::currentRole(*clerk), "R_CLERK");
    EXPECT_EQ(scalar(*clerk, "select amount from fees where id = 1"), "150.25");

    // Without the role the same user holds no right on the table.
    auto plain = database->attach("TR_USER1", password);
    EXPECT_EQ(platform::fb::currentRole(*plain), "NONE");
    // The value is of no interest here, only the error: -551 is Firebird's code for a missing
    // right on an object.
    const auto denied = errorOf([&] { scalar(*plain, "select amount from fees"); });
    ASSERT_TRUE(denied.has_value());
    EXPECT_EQ(denied->sqlCode(), -551) << denied->message().toStdString();

    // A role never granted to the user is dropped at attach, not refused.
    auto outsider = database->attach("TR_NOROLE", password, "R_CLERK");
    EXPECT_EQ(platform::fb::currentRole(*outsider), "NONE");
    EXPECT_TRUE(errorOf([&] { scalar(*outsider, "select amount from fees"); }).has_value());
}

// Visibility follows the transaction, not the attachment. The uncommitted 7 is counted as 0 rows
// even by a second query of the writer, and as 1 row by the reader after the commit.
TEST_F(ServerTest, AttachmentsSeeOnlyEachOthersCommittedWork) {
    database->run("create table visits (id integer);"
                  "grant select, insert on visits to TR_USER1;"
                  "grant select, insert on visits to TR_USER2");
    auto writer = database->attach("TR_USER1", password);
    auto reader = database->attach("TR_USER2", password);

    Transaction work(*writer);
    Query(*writer, "insert into visits values (7)").exec(&work);
    EXPECT_EQ(scalar(*writer, "select count(*) from visits"), "0"); // own transaction only
    EXPECT_EQ(scalar(*reader, "select count(*) from visits"), "0");
    work.commit();
    EXPECT_EQ(scalar(*reader, "select count(*) from visits"), "1");

    // Without a transaction argument the insert commits by itself, so the writer sees 7 + 8 = 15.
    Query(*reader, "insert into visits values (8)").exec();
    EXPECT_EQ(scalar(*writer, "select sum(id) from visits"), "15");
}

// Needs no server: nothing listens on the port by construction.
TEST(ServerUnreachableTest, FailsFastWithTheNetworkError) {
    // The form is host/port:file. The file need not exist, because the attach already fails at the
    // connection.
    const QString path = QStringLiteral("127.0.0.1/%1:/tmp/none.fdb").arg(closedPort());
    ConnectParams params;
    params.path = path;
    params.password = QStringLiteral("x");
    Database db;
    QElapsedTimer timer;
    timer.start();
    const auto error = errorOf([&] { db.attach(params); });
    // Elapsed time is in milliseconds and covers the attach alone, so a wait for a long network
    // timeout would fail here.
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_TRUE(error.has_value()) << path.toStdString();
    ASSERT_GE(error->entries().size(), 2);
    // isc_network_error: the same SQLCODE as a refused login, told apart by the text.
    EXPECT_EQ(error->entries().at(1).sqlCode, -902);
    EXPECT_TRUE(
        error->message().contains("Unable to complete network request to host \"127.0.0.1\""))
        << error->message().toStdString();
    EXPECT_FALSE(db.isAttached());
}
