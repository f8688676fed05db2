/*
 * Checks how one configured string selects and describes the acts database. backendOf decides
 * between SQL Server and Firebird, then odbcTargetOf or firebirdTargetOf turns the string into
 * connection data. withCatalog swaps the database name and maskPasswords prepares text for
 * display. All of it is text work driven by tables of cases; no connection is opened.
 */
#include "platform/acts/ConnectionString.h"
#include "platform/acts/ActsError.h"

#include <gtest/gtest.h>

using namespace platform::acts;

namespace {

// Shared by several tests, which derive their expected text from it by replace(). Changing a key
// here means changing those replacements and the written-out ODBC form as well.
const QString kAdo = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=expert;"
                                    "Password=Tajna;Initial Catalog=AKT;Data Source=fund-sql");

} // namespace

// A provider, driver or DSN key means SQL Server, in any letter case. A path means Firebird, even
// with a host before it or user settings after it. Blank text selects nothing.
TEST(ActsConnectionString, ChoosesTheBackEnd) {
    struct Case {
        QString value;
        std::optional<Backend> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {kAdo, Backend::SqlServer},
        {"provider=sqloledb;data source=srv", Backend::SqlServer},
        {"Driver={FreeTDS};Server=srv;Database=AKT", Backend::SqlServer},
        {"DSN=acts;UID=u;PWD=p", Backend::SqlServer},
        {"/data/acts.fdb", Backend::Firebird},
        {"fund-fb:/data/acts.fdb;User=SYSDBA;Password=masterkey", Backend::Firebird},
        {"C:\\Trellant\\ACTS.FDB", Backend::Firebird},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backendOf(c.value), c.expected) << c.value.toStdString();
    }
}

// Keys are renamed but stay in the order of the source, which is why UID comes before Database for
// kAdo. The driver goes to the front, the TDS version to the end, and Persist Security Info is
// dropped.
TEST(ActsConnectionString, TranslatesAdoForFreeTds) {
    struct Case {
        QString ado;
        QString odbc;
        bool integrated = false;
        // Expected when the string sets no Connect Timeout.
        int timeout = 15;
    };
    const Case cases[] = {
        {kAdo, "Driver=FreeTDS;UID=expert;PWD=Tajna;Database=AKT;Server=fund-sql;TDS_Version=7.4"},
        // Named instance and port stay as SQL Server writes them; FreeTDS reads both.
        {"Provider=SQLOLEDB;Data Source=srv\\SQLEXPRESS;Initial Catalog=AKT",
         "Driver=FreeTDS;Server=srv\\SQLEXPRESS;Database=AKT;TDS_Version=7.4"},
        {"Provider=SQLOLEDB;Data Source=(local),1433;Initial Catalog=AKT",
         "Driver=FreeTDS;Server=localhost,1433;Database=AKT;TDS_Version=7.4"},
        // Quoted values keep their ";", and ODBC gets them in braces.
        {"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=\"a;b}c\"",
         "Driver=FreeTDS;Server=srv;UID=u;PWD={a;b}}c};TDS_Version=7.4"},
        {"Provider=SQLOLEDB;Data Source=srv;Connect Timeout=3;Application Name=Trellant",
         "Driver=FreeTDS;Server=srv;APP=Trellant;TDS_Version=7.4", false, 3},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=AKT;Data Source=srv",
         "Driver=FreeTDS;Database=AKT;Server=srv;TDS_Version=7.4", true},
        // An ODBC string is taken as it is, driver and TDS version included.
        {"Driver={ODBC Driver 17};Server=srv;Database=AKT;TDS_Version=7.2",
         "Driver=ODBC Driver 17;Server=srv;Database=AKT;TDS_Version=7.2"},
        {"DSN=acts;UID=u;PWD=p", "DSN=acts;UID=u;PWD=p"},
    };
    for (const Case& c : cases) {
        // In the quoted case the value a;b}c becomes {a;b}}c}: braces protect the semicolon, and a
        // closing brace inside is doubled.
        const OdbcTarget target = odbcTargetOf(c.ado);
        EXPECT_EQ(target.connectionString, c.odbc) << c.ado.toStdString();
        // Integrated security and the timeout leave the string and come back as separate fields,
        // so the caller has to act on them itself.
        EXPECT_EQ(target.integratedSecurity, c.integrated) << c.ado.toStdString();
        EXPECT_EQ(target.loginTimeoutSeconds, c.timeout) << c.ado.toStdString();
    }
}

// Only the value of the catalogue key changes; the order and spelling of the rest stay. An empty
// value is filled, a braced one such as {AKT 2} is replaced with its braces, and a string without
// the key gives nullopt instead of having one added.
TEST(ActsConnectionString, ReplacesTheCatalogue) {
    struct Case {
        QString value;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {kAdo, QString(kAdo).replace("Initial Catalog=AKT", "Initial Catalog=Anketa")},
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=AKT",
         "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=Anketa"},
        {"Provider=SQLOLEDB;Initial Catalog=;Data Source=srv",
         "Provider=SQLOLEDB;Initial Catalog=Anketa;Data Source=srv"},
        {"Driver=FreeTDS;Server=srv;Database={AKT 2};UID=u",
         "Driver=FreeTDS;Server=srv;Database=Anketa;UID=u"},
        {"Provider=SQLOLEDB;Data Source=srv;User ID=u", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withCatalog(c.value, "Anketa"), c.expected) << c.value.toStdString();
    }
}

// The masked value has to end in the right place. In {x;y}};z} the doubled brace is an escaped
// one, so the value runs on to the last brace, whereas a plain value stops at a semicolon or a
// line end. "Database Password" counts as a password key, "OldPwdHint" does not.
TEST(ActsConnectionString, MasksPasswords) {
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {kAdo, QString(kAdo).replace("Password=Tajna", "Password=***")},
        {"Driver=FreeTDS;Server=s;UID=u;pwd={x;y}};z};TDS_Version=7.4",
         "Driver=FreeTDS;Server=s;UID=u;pwd=***;TDS_Version=7.4"},
        {"Data Source=s;Password = \"p;q\";User ID=u", "Data Source=s;Password = ***;User ID=u"},
        {"Cannot connect \"Server=s;PWD=abc\nline two",
         "Cannot connect \"Server=s;PWD=***\nline two"},
        {"Jet OLEDB:Database Password=x;Persist Security Info=True",
         "Jet OLEDB:Database Password=***;Persist Security Info=True"},
        {"No secret here; OldPwdHint=1", "No secret here; OldPwdHint=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskPasswords(c.text), c.expected) << c.text.toStdString();
    }
    // An error never repeats a password, whoever wrote its text.
    const ActsError error(ActsError::Kind::Connection, "failed: " + kAdo);
    // Both ways of reading the error are checked, what() and message().
    EXPECT_FALSE(QString::fromStdString(error.what()).contains("Tajna"));
    EXPECT_FALSE(error.message().contains("Tajna"));
}

// A bare path gets the user SYSDBA and an empty password.
TEST(ActsConnectionString, ReadsAFirebirdTarget) {
    const platform::fb::ConnectParams plain = firebirdTargetOf("/data/acts.fdb");
    EXPECT_EQ(plain.path, "/data/acts.fdb");
    EXPECT_EQ(plain.user, "SYSDBA");
    EXPECT_TRUE(plain.password.isEmpty());

    // Blanks around a setting are trimmed, and only the first "=" separates key and value, so the
    // password is read as "p=q". Host, port and drive letter all remain in the path.
    const platform::fb::ConnectParams server =
        firebirdTargetOf("fund-fb/3051:C:\\Acts\\ACTS.FDB; User=EXPERT ;Password=p=q;Role=AKT");
    EXPECT_EQ(server.path, "fund-fb/3051:C:\\Acts\\ACTS.FDB");
    EXPECT_EQ(server.user, "EXPERT");
    EXPECT_EQ(server.password, "p=q");
    EXPECT_EQ(server.role, "AKT");
}
