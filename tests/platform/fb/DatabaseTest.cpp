/*
 * Runs the Firebird layer against a real database: values, macros, scripts, transactions,
 * procedures, errors, reattaching and the table model. The fixture gives each test its own
 * database; a test creates the tables it needs, then binds parameters by name on a Query and reads
 * the ResultTable from open or the row count from exec. A Query run without a Transaction commits
 * by itself, while one that is handed a Transaction leaves the commit to the caller. Failures
 * arrive as EngineError or ScriptError, whose codes and texts are checked.
 */
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTableModel.h"
#include "platform/fb/ScriptRunner.h"
#include "platform/fb/Session.h"
#include "platform/fb/Transaction.h"
#include "support/FreshDatabase.h"

#include <QFile>
#include <QSize>
#include <gtest/gtest.h>

using namespace platform::fb;

namespace {

class FbTest : public ::testing::Test {
protected:
    testsupport::FreshDatabase fresh;
    // Refers into fresh and must stay declared after it, because members are initialized in order
    // of declaration.
    Database& db = fresh.db();

    // Expects a single row. A wrong row count fails the test without stopping it, and with no rows
    // an empty QVariant is returned so that nothing is read from an empty table.
    QVariant scalar(const QString& sql) {
        Query query(db, sql);
        const ResultTable table = query.open();
        EXPECT_EQ(table.rowCount(), 1) << sql.toStdString();
        return table.rowCount() ? table.value(0, 0) : QVariant();
    }

    // When nothing is thrown the test is already marked as failed, and the dummy error merely lets
    // the caller finish its checks.
    EngineError errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EngineError& error) {
            return error;
        }
        ADD_FAILURE() << "no EngineError";
        return EngineError::ofOwn("none");
    }
};

} // namespace

// Dialect 1 divides integers as doubles and takes double quotes for string quotes. In dialect 3
// the division would give 0 and the quoted word would be read as a column name.
TEST_F(FbTest, SpeaksDialectOne) {
    EXPECT_DOUBLE_EQ(scalar("select 1/2 from rdb$database").toDouble(), 0.5);
    EXPECT_EQ(scalar("select \"double-quoted\" from rdb$database").toString(), "double-quoted");
    // A dialect-1 DATE carries the time of day.
    fresh.run("create table d (dt date)");
    Query insert(db, "insert into d values (:v)");
    insert.setParam("v", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)));
    insert.exec();
    EXPECT_EQ(scalar("select dt from d").toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)));
    // From midnight on the 28th to 13:45:10 on the 29th is 1 day and 49510 seconds, about 1.57.
    // The bound also accepts exactly 1, the result without the time of day.
    EXPECT_EQ(scalar("select cast(dt as date) - cast('28.02.2024' as date) from d").toDouble() >= 1,
              true);
}

TEST_F(FbTest, RoundTripsWin1251Text) {
    fresh.run("create table t (name varchar(100), code char(7), memo blob sub_type 1)");
    const QString name = QStringLiteral("Ёлкин «Иван» № 5 — щука");
    QString memo;
    for (int i = 0; i < 3000; ++i) {
        // The loop makes 61890 characters, more than the 32767 bytes a varchar can hold, so the
        // text comes back whole only if the blob is written and read completely.
        memo += QStringLiteral("Строка №%1 «текст»\n").arg(i);
    }
    Query insert(db, "insert into t values (:name, :code, :memo)");
    insert.setParam("name", name);
    insert.setParam("code", QStringLiteral("Ж12"));
    insert.setParam("memo", memo);
    EXPECT_EQ(insert.exec(), 1);
    Query select(db, "select name, code, memo, 'литерал «№»' as lit from t where name = :name");
    select.setParam("NAME", name);
    const ResultTable table = select.open();
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.text(0, "name"), name);
    EXPECT_EQ(table.text(0, "code"), QStringLiteral("Ж12")); // CHAR padding dropped
    EXPECT_EQ(table.text(0, "memo"), memo);
    EXPECT_EQ(table.text(0, "lit"), QStringLiteral("литерал «№»"));
}

// A macro such as %extra is put into the statement text, while a parameter is bound as a value.
// One setParam serves both :v and :V.
TEST_F(FbTest, MacrosAndRepeatedParameters) {
    fresh.run("create table t (a integer, b integer, s varchar(10));"
              "insert into t values (1, 2, 'x');"
              "insert into t values (2, 1, 'y');"
              "insert into t values (3, 3, 'z')");
    Query query(db, "select count(*) from t where (a = :v or b = :V) %extra");
    query.setParam("v", 1);
    EXPECT_EQ(query.open().integer(0, 0), 2);
    query.setMacro("extra", "and s = :s");
    // The :s arrives with the macro text, so parameters have to be looked up after macros are
    // expanded. Only row (2, 1, 'y') meets both conditions.
    query.setParam("s", "y");
    EXPECT_EQ(query.open().integer(0, 0), 1);
    query.setMacro("EXTRA", "");
    EXPECT_EQ(query.open().integer(0, 0), 2);
    // A quote typed by the user stays a value.
    query.setMacro("extra", "and s = :s");
    // Put into the text, this would end the string and make the condition true for every row.
    // Bound, it equals no s; its 10 characters just fit varchar(10), so no length error hides the
    // result.
    query.setParam("s", "' or 1=1--");
    EXPECT_EQ(query.open().integer(0, 0), 0);
}

TEST_F(FbTest, OneStatementRunsWithValuesAndNulls) {
    fresh.run("create table t (n integer, s varchar(20), d date)");
    Query insert(db, "insert into t values (:n, :s, :d)");
    const QVariant rows[][3] = {
        {1, "один", QDate(2024, 1, 31)},
        {QVariant(), QVariant(), QVariant()},
        {3, QVariant(), QDate(2024, 3, 1)},
        {QVariant(), "четыре", QVariant()},
    };
    for (const auto& row : rows) {
        insert.setParam("n", row[0]);
        insert.setParam("s", row[1]);
        insert.setParam("d", row[2]);
        insert.exec();
    }
    // coalesce sorts the NULL numbers as 9, after 1 and 3, and a NULL s comes before a text, so
    // the inserted rows return in the order first, third, second, fourth. The Query is a
    // temporary, and the table must stay readable after it is gone.
    const ResultTable table = Query(db, "select n, s, d from t order by coalesce(n, 9), s").open();
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.text(0, "s"), QStringLiteral("один"));
    EXPECT_TRUE(table.isNull(1, 1));
    EXPECT_EQ(table.date(1, "d"), QDate(2024, 3, 1));
    EXPECT_TRUE(table.isNull(2, 0) && table.isNull(2, 1) && table.isNull(2, 2));
    EXPECT_TRUE(table.isNull(3, 0));
    EXPECT_EQ(table.text(3, "s"), QStringLiteral("четыре"));
}

// In dialect 1 numeric(15,2) is stored as a double and numeric(9,2) as a scaled integer, so the
// two sums reach the reader in different forms.
TEST_F(FbTest, NumericColumnsKeepCents) {
    fresh.run("create table m (sum1 numeric(15,2), sum2 numeric(9,2), n integer)");
    Query insert(db, "insert into m values (:a, :b, :n)");
    const double values[] = {12345.67, 0.1, 0.2, 99999999.99};
    for (double v : values) {
        insert.setParam("a", v);
        // 99999999.99 has ten digits, too many for numeric(9,2), so 1.05 takes its place. Passing
        // text also tries the conversion from string to number.
        insert.setParam("b", QString::number(v > 9999999 ? 1.05 : v, 'f', 2));
        insert.setParam("n", 7);
        insert.exec();
    }
    const ResultTable table = Query(db, "select sum1, sum2, n from m order by sum1").open();
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_DOUBLE_EQ(table.number(0, 0), 0.1);
    EXPECT_DOUBLE_EQ(table.number(2, 0), 12345.67);
    EXPECT_EQ(table.text(2, 0), "12345.67");
    EXPECT_DOUBLE_EQ(table.number(2, 1), 12345.67);
    EXPECT_EQ(table.column(1).scale, 2);
    EXPECT_EQ(table.column(2).type, ColumnType::Integer);
    EXPECT_NEAR(scalar("select sum(sum1) from m").toDouble(), 100012345.96, 1e-6);
}

TEST_F(FbTest, ScriptRollsBackWholeOnFirstError) {
    fresh.run("create table t (id integer not null primary key)");
    ScriptRunner runner(db, "@");
    try {
        runner.run("insert into t values (1)@ insert into t values (2)@ insert into t values (1)@ "
                   "insert into t values (3)@");
        FAIL() << "duplicate key accepted";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.statementNumber(), 3);
        EXPECT_EQ(error.statement(), "insert into t values (1)");
        EXPECT_EQ(error.sqlCode(), -803);
    }
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 0);
    // Runs on the same runner with the same keys, which works only if nothing of the failed script
    // stayed behind. The result is the number of statements run.
    EXPECT_EQ(runner.run("insert into t values (1)@insert into t values (2)@"), 2);
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 2);
}

TEST_F(FbTest, ErrorListCarriesSqlCodes) {
    fresh.run("create table t (a integer)");
    const EngineError table = errorOf([&] { Query(db, "select * from no_such_table").open(); });
    ASSERT_GE(table.entries().size(), 2);
    EXPECT_EQ(table.entries().at(0).text, "General SQL error.");
    EXPECT_EQ(table.entries().at(1).sqlCode, -204);
    EXPECT_TRUE(table.message().contains("NO_SUCH_TABLE")) << table.message().toStdString();

    const EngineError column = errorOf([&] { Query(db, "select nope from t").open(); });
    EXPECT_EQ(column.sqlCode(), -206);
    EXPECT_TRUE(column.message().contains("NOPE"));
    EXPECT_GT(column.entries().size(), 2); // every ISC code of the status has its entry

    EXPECT_EQ(errorOf([&] { Query(db, "selec 1 from rdb$database").open(); }).sqlCode(), -104);
}

TEST_F(FbTest, BadInputGivesClearErrors) {
    fresh.run("create table t (a integer)");
    const EngineError unbound = errorOf([&] { Query(db, "select * from t where a = :a").open(); });
    EXPECT_TRUE(unbound.message().contains("'A'"));

    Query wrongType(db, "insert into t values (:a)");
    wrongType.setParam("a", "not a number");
    EXPECT_FALSE(errorOf([&] { wrongType.exec(); }).message().isEmpty());
    wrongType.setParam("a", QVariant::fromValue(QSize(1, 2)));
    EXPECT_TRUE(errorOf([&] { wrongType.exec(); }).message().contains("QSize"));

    // This one object takes all three failed attaches in turn and must still count as unattached
    // afterwards.
    Database other;
    ConnectParams missing;
    missing.path = fresh.dir().file("missing.fdb");
    EXPECT_EQ(errorOf([&] { other.attach(missing); }).sqlCode(), -902);

    ConnectParams garbage;
    garbage.path = fresh.dir().file("garbage.fdb");
    QFile file(garbage.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10000, 'x'));
    file.close();
    EXPECT_FALSE(errorOf([&] { other.attach(garbage); }).message().isEmpty());

    ConnectParams noServer;
    noServer.path = "127.0.0.1/1:/tmp/none.fdb"; // nothing listens on port 1
    noServer.password = "x";
    EXPECT_FALSE(errorOf([&] { other.attach(noServer); }).message().isEmpty());
    EXPECT_FALSE(other.isAttached());

    ConnectParams existing;
    existing.path = fresh.path();
    // The path is that of the fixture's own database, so create has to refuse it rather than
    // overwrite the file.
    EXPECT_TRUE(errorOf([&] { Database().create(existing); }).message().contains("exists"));
}

TEST_F(FbTest, AutocommitIsVisibleToOtherAttachments) {
    fresh.run("create table t (a integer)");
    auto other = fresh.attachAgain();
    Query count(*other, "select count(*) from t");

    Query(db, "insert into t values (1)").exec();
    EXPECT_EQ(count.open().integer(0, 0), 1);

    Transaction transaction(db);
    Query(db, "insert into t values (2)").exec(&transaction);
    EXPECT_EQ(count.open().integer(0, 0), 1);
    transaction.commit();
    EXPECT_EQ(count.open().integer(0, 0), 2);

    // nowait: a conflicting update fails at once instead of waiting.
    Transaction holder(db);
    Query(db, "update t set a = 10 where a = 1").exec(&holder);
    TransactionOptions nowait;
    nowait.wait = false;
    // holder keeps its change uncommitted until the test ends. With waiting on, the update below
    // would block until holder finished, which cannot happen while this same thread is blocked.
    Transaction second(*other, nowait);
    EXPECT_FALSE(errorOf([&] { Query(*other, "update t set a = 20 where a = 1").exec(&second); })
                     .message()
                     .isEmpty());
}

// The procedure bodies contain semicolons, so set term makes ^ the separator for the definitions
// and restores it afterwards.
TEST_F(FbTest, ProceduresReturnTheirOutputs) {
    fresh.run("set term ^ ;\n"
              "create procedure twice (x integer) returns (y integer, label varchar(20)) as\n"
              "begin y = :x * 2; label = 'дважды'; suspend; y = :x * 3; label = 'трижды'; "
              "suspend; end^\n"
              "create procedure one (x integer) returns (y integer) as begin y = :x + 1; end^\n"
              "set term ; ^");
    Query selectable(db, "select y, label from twice(:x)");
    selectable.setParam("x", 5);
    // Each suspend sends one row, so twice yields 5 * 2 = 10 and then 5 * 3 = 15. The procedure
    // one has no suspend and is called with execute procedure, which gives a single row.
    const ResultTable rows = selectable.open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.integer(1, "Y"), 15);
    EXPECT_EQ(rows.text(1, "LABEL"), QStringLiteral("трижды"));

    Query executable(db, "execute procedure one :x");
    executable.setParam("x", 41);
    EXPECT_EQ(executable.open().integer(0, "y"), 42);
}

TEST_F(FbTest, ReportsServerFactsAndSurvivesReattach) {
    EXPECT_TRUE(platform::fb::serverVersion(db).contains("3.0"))
        << platform::fb::serverVersion(db).toStdString();
    EXPECT_EQ(platform::fb::currentUser(db), "SYSDBA");
    EXPECT_TRUE(db.isEmbedded());
    // A colon after a host, or after host/port, marks a server path, but after a single drive
    // letter it belongs to a local one.
    EXPECT_TRUE(Database::isServerPath("localhost:/data/x.fdb"));
    EXPECT_TRUE(Database::isServerPath("server/3051:/data/x.fdb"));
    EXPECT_FALSE(Database::isServerPath("c:\\data\\x.fdb"));
    EXPECT_FALSE(Database::isServerPath("/data/x.fdb"));

    Query query(db, "select 1 from rdb$database");
    EXPECT_EQ(query.open().integer(0, 0), 1);
    // A prepared statement cannot outlive its attachment, so the query that has just run must not
    // rely on the old one.
    db.reattach();
    EXPECT_EQ(query.open().integer(0, 0), 1); // prepared again on the new attachment
}

TEST_F(FbTest, ModelShowsTheTable) {
    fresh.run("create table t (name varchar(10), n numeric(15,2));"
              "insert into t values ('б', 1.5)");
    ResultTableModel model;
    model.setTable(Query(db, "select name, n from t").open());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "N");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("б"));
    // The stored 1.5 is shown with both decimals of its numeric(15,2) column.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "1.50");
}
