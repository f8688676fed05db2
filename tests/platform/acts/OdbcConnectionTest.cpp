/*
 * Runs OdbcConnection against a real driver: values are bound as parameters and read back, then
 * row counts, rollback and error reporting are checked. Each test works on a new database file
 * with one empty table, and is skipped where the SQLite driver is not installed.
 */
#include "platform/acts/OdbcConnection.h"
#include "platform/acts/ActsError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::acts;

// The ODBC plumbing (binding, reading, results, transactions) needs some
// driver with a database behind it; SQL Server is not here, SQLite's ODBC
// driver (Debian package libsqliteodbc) is the smallest one that is.

namespace {

class OdbcPlumbing : public ::testing::Test {
protected:
    // Stands above odbc so that the connection is destroyed first, while the folder object still
    // exists.
    testsupport::TempDir dir;
    OdbcConnection odbc;

    void SetUp() override {
        try {
            odbc.connect("Driver=SQLite3;Database=" + dir.file("plumbing.db"), 5, "sqlite");
        } catch (const ActsError& error) {
            // Skipping in SetUp returns at once and keeps the test body from running, so no
            // statement is sent without a connection.
            GTEST_SKIP() << "no SQLite ODBC driver (libsqliteodbc): " << error.what();
        }
        odbc.execute(
            "create table t (i integer, d double, s varchar(300), dt timestamp, n integer)", {});
    }
};

} // namespace

TEST_F(OdbcPlumbing, ValuesTravelBothWays) {
    const QString longText(3000, QChar(0x0416)); // read back in several chunks
    const QDateTime moment(QDate(2016, 3, 31), QTime(13, 45, 10, 500));
    // The result is the number of rows affected. The last value is a null that still carries the
    // type int.
    EXPECT_EQ(odbc.execute("insert into t values (?, ?, ?, ?, ?)",
                           {42, 12.5, QStringLiteral("Ёлка «№»"), QDate(2017, 1, 31),
                            QVariant(QMetaType::fromType<int>())}),
              1);
    odbc.execute("insert into t values (?, ?, ?, ?, ?)", {7, 0.25, longText, moment, 5});

    const platform::fb::ResultTable t =
        odbc.select("select i, d, s, dt, n from t where i > ? order by i desc", {0});
    // Descending order puts 42 in row 0 and 7 in row 1. Columns are found in any letter case, as
    // "I" shows.
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.integer(0, "I"), 42);
    EXPECT_DOUBLE_EQ(t.number(0, "d"), 12.5);
    EXPECT_EQ(t.text(0, "s"), QStringLiteral("Ёлка «№»"));
    EXPECT_EQ(t.date(0, "dt"), QDate(2017, 1, 31));
    EXPECT_TRUE(t.isNull(0, t.columnIndex("n")));
    EXPECT_EQ(t.text(1, "s"), longText);
    EXPECT_EQ(t.dateTime(1, t.columnIndex("dt")), moment);
    EXPECT_EQ(t.integer(1, "n"), 5);
}

TEST_F(OdbcPlumbing, CountsTransactionsAndErrors) {
    odbc.execute("insert into t (i) values (1)", {});
    odbc.execute("insert into t (i) values (2)", {});
    // No row matches, which is a count of 0 and not an error.
    EXPECT_EQ(odbc.execute("update t set n = 1 where i = ?", {999}), 0);
    EXPECT_EQ(odbc.execute("update t set n = 1", {}), 2);

    odbc.setAutoCommit(false);
    odbc.execute("delete from t", {});
    // The rollback has to come before auto-commit is switched on again, because ODBC commits an
    // open transaction at that switch and the delete would stay.
    odbc.rollback();
    odbc.setAutoCommit(true);
    EXPECT_EQ(odbc.select("select count(*) from t", {}).integer(0, 0), 2);

    try {
        odbc.select("select * from missing_table", {});
        FAIL() << "no error";
    } catch (const ActsError& error) {
        EXPECT_EQ(error.kind(), ActsError::Kind::Statement);
        EXPECT_TRUE(error.message().contains("missing_table")) << error.what();
    }
}
