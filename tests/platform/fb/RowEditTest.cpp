/*
 * Runs row edits against a live Firebird server with two attached users and checks when
 * writeRowEdit stores the typed values and when it throws EditConflict. The tests share one
 * pattern on the row ID = 1: the second user changes or holds it, the first user writes along with
 * the values read earlier, and the row is then read back. conflictOf turns the exception into an
 * optional, so a test can check the kind of conflict and the stored row together.
 */
#include "platform/fb/RowEdit.h"
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "support/FirebirdServer.h"

#include <QDate>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace platform::fb;
using testsupport::FirebirdServer;
using testsupport::ServerDatabase;

namespace {

// Two users of one server database edit the same row of a small table.
class RowEditTest : public ::testing::Test {
protected:
    // The steps build on each other: the table must exist before rights on it can be granted.
    void SetUp() override {
        TRELLANT_REQUIRE_FB_SERVER();
        database.emplace();
        database->run("create table EDITED (ID integer not null primary key, A integer, "
                      "B varchar(20), C blob sub_type text, D date);"
                      "insert into EDITED (ID, A, B, C, D) values (1, 10, 'ten', 'note', "
                      "'01.02.2025')");
        // The users do not own the table and could not touch it without these grants. Insert is
        // left out because the row is only ever inserted through database->run.
        for (const char* user : {"TR_USER1", "TR_USER2"}) {
            database->grant("select, update, delete", "EDITED", user);
        }
        first = database->attach("TR_USER1", server.userPassword());
        second = database->attach("TR_USER2", server.userPassword());
    }

    // Gives an empty map when the row is gone, which is how the deleted-row case recognises it.
    // The keys are the column names as the result reports them, the upper-case A to D that the
    // cases use.
    QVariantMap stored() {
        const ResultTable row = Query(*first, "select A, B, C, D from EDITED where ID = 1").open();
        QVariantMap values;
        if (row.rowCount() == 1) {
            for (int column = 0; column < row.columnCount(); ++column) {
                values.insert(row.column(column).name, row.value(0, column));
            }
        }
        return values;
    }

    // No transaction is passed, so the change is already committed when this returns and the other
    // attachment can see it.
    void change(Database& db, const QString& sql) { Query(db, sql).exec(); }

    // Catches EditConflict alone; any other exception passes through and fails the test instead of
    // being counted as a conflict.
    static std::optional<EditConflict> conflictOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EditConflict& conflict) {
            return conflict;
        }
        return std::nullopt;
    }

    const FirebirdServer& server = FirebirdServer::instance();
    // Optional because it is created in SetUp, after the server check, and not together with the
    // fixture.
    std::optional<ServerDatabase> database;
    // Members are destroyed in reverse order, so both attachments go before the database they were
    // opened from.
    std::unique_ptr<Database> first;
    std::unique_ptr<Database> second;
};

} // namespace

// A conflict depends on the columns being written. With A read as 10 and changed to 11 by the
// other user, writing 12 is refused and 11 stays; with only B changed, writing A = 12 succeeds and
// both edits survive. The update A = A leaves the values equal, so it is no conflict: values
// count, not the fact that the row was rewritten.
TEST_F(RowEditTest, WritesOnlyWhileTheEditedColumnsHoldWhatWasRead) {
    const struct {
        const char* name;
        const char* otherUser; // what the second user commits after the first one read
        QVariantMap values;    // what the first user typed
        bool written;
        // An empty map means that the row must be gone; columns not listed here are not checked.
        QVariantMap expected; // the stored columns afterwards
    } cases[] = {
        {"the edited column changed", "update EDITED set A = 11", {{"A", 12}}, false, {{"A", 11}}},
        {"another column changed",
         "update EDITED set B = 'eleven'",
         {{"A", 12}},
         true,
         {{"A", 12}, {"B", "eleven"}}},
        {"the row was deleted", "delete from EDITED", {{"A", 12}}, false, {}},
        {"a memo changed",
         "update EDITED set C = 'other note'",
         {{"C", "my note"}},
         false,
         {{"C", "other note"}}},
        {"a date changed",
         "update EDITED set D = '02.02.2025'",
         {{"D", QDate(2025, 3, 1)}},
         false,
         {{"D", QDate(2025, 2, 2)}}},
        {"nothing changed, nulls included",
         "update EDITED set A = A",
         {{"A", QVariant()}, {"B", "twelve"}, {"C", QVariant()}},
         true,
         {{"A", QVariant()}, {"B", "twelve"}, {"C", QVariant()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is inserted anew for each case because one of them deletes it, and an update
        // could not bring it back.
        database->run("delete from EDITED; insert into EDITED (ID, A, B, C, D) values (1, 10, "
                      "'ten', 'note', '01.02.2025')");
        // Must come before the other user's change: these are the old values that the write is
        // checked against.
        const QVariantMap read = stored();
        change(*second, c.otherUser);
        // The last field, the values read, starts empty and is filled below for the typed columns
        // only. In the case where B changes, it holds just A = 10, so the new B is not compared.
        RowEdit edit{"EDITED", {{"ID", 1}}, c.values, {}};
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it) {
            edit.read.insert(it.key(), read.value(it.key()));
        }
        const auto conflict = conflictOf([&] { writeRowEdit(*first, edit); });
        EXPECT_EQ(conflict.has_value(), !c.written);
        if (conflict) {
            EXPECT_EQ(conflict->kind(), EditConflict::Kind::Changed);
            EXPECT_TRUE(conflict->text().startsWith("Запись изменена или удалена другим "
                                                    "пользователем"))
                << conflict->text().toStdString();
        }
        const QVariantMap now = stored();
        // The loop below checks nothing for an empty map, so a deleted row needs a check of its
        // own.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(now.isEmpty());
        }
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            const QVariant value = now.value(it.key());
            // Converting to QDateTime first accepts a plain date as well as a date with a time;
            // only the date part is compared.
            if (it.value().typeId() == QMetaType::QDate) {
                EXPECT_EQ(value.toDateTime().date(), it.value().toDate()) << it.key().toStdString();
            } else if (it.value().isNull()) {
                // Compared as text, a null would look the same as an empty string.
                EXPECT_TRUE(value.isNull()) << it.key().toStdString();
            } else {
                EXPECT_EQ(value.toString().trimmed(), it.value().toString())
                    << it.key().toStdString();
            }
        }
    }
}

TEST_F(RowEditTest, ARowAnotherUserHoldsIsRefusedAfterTheLockTimeout) {
    // The second user's edit stays open.
    Transaction open(*second);
    // Running inside the open transaction keeps the row locked after the statement has finished.
    Query(*second, "update EDITED set A = 20 where ID = 1").exec(&open);
    // SYSDBA sees every attachment and names the holder; an ordinary user
    // sees only his own and is told "another user".
    const struct {
        Database* writer;
        const char* holder;
    } cases[] = {{&database->db(), "пользователь TR_USER2"}, {first.get(), "другой пользователь"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        // A = 10 is still the committed value, so the refusal can only come from the lock and not
        // from a changed value.
        const RowEdit edit{"EDITED", {{"ID", 1}}, {{"A", 30}}, {{"A", 10}}};
        const auto conflict = conflictOf([&] {
            // The write uses the transaction that runEdit hands over, so the wait for the lock
            // follows the limit given to runEdit as the last argument.
            runEdit(
                *c.writer, [&](Transaction& tx) { writeRowEdit(*c.writer, edit, &tx); }, 2);
        });
        ASSERT_TRUE(conflict.has_value());
        EXPECT_EQ(conflict->kind(), EditConflict::Kind::Locked);
        EXPECT_TRUE(
            conflict->text().startsWith(QStringLiteral("Запись сейчас изменяет ") + c.holder))
            << conflict->text().toStdString();
    }
    // The holder can still commit after both refused attempts, and his 20 is stored, not the 30 of
    // the writers.
    open.commit();
    EXPECT_EQ(stored().value("A").toInt(), 20);
}

// The outcome depends on how the wait ends. Here the holder commits, the row then holds 20 where
// the writer had read 10, and the conflict is Changed rather than Locked.
TEST_F(RowEditTest, ARowCommittedWhileWaitingCountsAsChanged) {
    Transaction open(*second);
    Query(*second, "update EDITED set A = 20 where ID = 1").exec(&open);
    // The thread borrows the transaction by reference, so it must be joined before that goes out
    // of scope. Meanwhile the main thread works only on the first attachment.
    std::thread holder([&open] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        open.commit();
    });
    const RowEdit edit{"EDITED", {{"ID", 1}}, {{"A", 30}}, {{"A", 10}}};
    const auto conflict = conflictOf([&] { writeRowEdit(*first, edit); });
    // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable ends the whole process.
    holder.join();
    ASSERT_TRUE(conflict.has_value());
    EXPECT_EQ(conflict->kind(), EditConflict::Kind::Changed);
    EXPECT_EQ(stored().value("A").toInt(), 20);
}
