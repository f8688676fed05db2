/*
 * Plays another user through a second connection to the same Firebird database and checks that the
 * program neither overwrites nor waits endlessly for that user's work. The grid test first commits
 * a foreign change behind the grid's back, then keeps one uncommitted, and expects setData to
 * refuse both times with a message caught by a scripted responder. The load tests keep a foreign
 * update open through whileHeld, run a file load against the same table, and compare a snapshot of
 * the table from before the hold with its contents afterwards. The last test repeats this through
 * a server, where the holder's name can be checked as well.
 */
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/ui/ScriptedResponder.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/lists/TableEditModel.h"
#include "refbooks/plans/PlanExchange.h"
#include "support/FirebirdServer.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace refbooks;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

// A grid that writes each edited cell at once, as another user of the same
// database sees it.
struct GridCase {
    // Goes into SCOPED_TRACE, so a failed expectation in the loop says which grid it belongs to.
    const char* name;
    // The grid over the one row of DIAGNOZ; its NAME column is edited.
    std::function<QAbstractItemModel*(platform::fb::Database&, BookTable&)> open;
};

// Builds the grid that reads through the book but writes NAME back to DIAGNOZ by its ID key. The
// book has to be open before the model is built on it. The model comes back as a bare pointer that
// the caller owns.
QAbstractItemModel* columnsModel(platform::fb::Database& db, BookTable& book) {
    book.open(db);
    auto* model =
        new EditableColumnsModel(book, {{"ID", "Код"}, {"NAME", "Название"}}, db,
                                 QStringLiteral("DIAGNOZ"), QStringLiteral("ID"), {"NAME"});
    showRefusals(model); // as the window that shows the grid does
    return model;
}

// The second parameter is unnamed because this grid opens the table by name itself; it is there so
// the function fits GridCase::open.
QAbstractItemModel* tableModel(platform::fb::Database& db, BookTable&) {
    auto* model = new TableEditModel(db);
    // Without leave to edit, a false from setData could not be told apart from the refusal under
    // test.
    model->setEditingAllowed(true);
    model->openTable(QStringLiteral("DIAGNOZ"));
    showRefusals(model);
    return model;
}

// The two grids title the same column differently, one by the field name and one by the Russian
// caption, so both are accepted. The result is -1 when neither is found, which the test stops on
// before it builds an index.
int nameColumn(const QAbstractItemModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == "NAME" ||
            model.headerData(column, Qt::Horizontal).toString() == "Название") {
            return column;
        }
    }
    return -1;
}

// Runs `load` while `open` holds its rows. Should the load wait without
// limit, the other user lets go after a while, so that a test fails rather
// than hangs.
void whileHeld(platform::fb::Transaction& open, const std::function<void()>& load) {
    std::mutex mutex;
    std::condition_variable loaded;
    bool done = false;
    // The helper thread plays the other user letting go. It wakes either when the load has
    // returned or after 30 seconds, and in both cases ends the open transaction. A load that waits
    // without limit is thereby released and then fails its expectations instead of blocking the
    // run.
    std::thread letGo([&] {
        std::unique_lock lock(mutex);
        // The predicate is checked before the first sleep, so a load that finishes before this
        // thread gets here is still noticed and the notification cannot be lost.
        loaded.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
        // This also runs after a normal, quick refusal, so by the time whileHeld returns the
        // foreign change has been rolled back and the callers can compare the table without it.
        if (open.isActive()) {
            open.rollback();
        }
    });
    // The load runs on the calling thread and is expected to handle its own refusal: an exception
    // leaving this call would skip the join below, and destroying a joinable std::thread
    // terminates the program.
    load();
    {
        // The flag is set under the same mutex the waiter holds while it tests the flag, so the
        // change cannot fall between its test and its sleep. The block ends the lock before the
        // notification, so the woken thread can take the mutex at once.
        std::lock_guard lock(mutex);
        done = true;
    }
    loaded.notify_one();
    // After the join no second thread touches the transaction, and the mutex, condition variable
    // and flag on this stack frame may go.
    letGo.join();
}

} // namespace

// A cell another user changed after the grid read it is not overwritten: the
// user is told, and the grid shows what is stored. A cell another user holds
// in an open edit is refused with his name after a few seconds' wait.
TEST(OtherUsersEdits, CellGridsNeitherOverwriteNorHang) {
    const GridCase cases[] = {{"a book's editable columns", columnsModel},
                              {"the all-tables grid", tableModel}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each grid, so the second case does not start from the values the
        // first one left.
        testsupport::YearDatabase year;
        year.run("insert into DIAGNOZ (ID, NAME, MKB) values (1, 'Первая группа', 'A00')");
        platform::fb::ConnectParams path;
        path.path = year.path();
        // A separate attachment, not just another transaction on year.db(), is what makes this a
        // different user to the database.
        platform::fb::Database other;
        other.attach(path);
        // Messages the grid shows go to this responder instead of a window; lastText() is how the
        // test reads what the user was told.
        ui::ScriptedResponder responder;
        ui::ScopedResponder scope(responder);
        BookTable book(QStringLiteral("DIAGNOZ"), QStringLiteral("select * from DIAGNOZ"));
        // Declared after the book, so it is destroyed first: the columns model is built on the
        // book and must not outlive it.
        std::unique_ptr<QAbstractItemModel> model(c.open(year.db(), book));
        const int column = nameColumn(*model);
        ASSERT_GE(column, 0);
        const QModelIndex cell = model->index(0, column);

        // No transaction is passed, and the change is already committed when exec() returns, as
        // the read through year.db() below shows. The grid still holds 'Первая группа', which is
        // what makes its copy out of date.
        Query(other, "update DIAGNOZ set NAME = 'Чужая правка' where ID = 1").exec();
        EXPECT_FALSE(model->setData(cell, "Моя правка"));
        EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим "
                                                    "пользователем"))
            << responder.lastText().toStdString();
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Чужая правка");
        // The index is taken anew because one made before the refusal need not survive the model
        // reading its row again. Trimming keeps trailing blanks out of the comparison.
        EXPECT_EQ(model->data(model->index(0, column)).toString().trimmed(), "Чужая правка");

        // Read again, the edit goes through.
        EXPECT_TRUE(model->setData(model->index(0, column), "Моя правка"));
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Моя правка");

        // The other user now changes MKB, not NAME. Firebird detects update conflicts by row and
        // not by column, so an edit of NAME still collides with it.
        platform::fb::Transaction open(other);
        Query(other, "update DIAGNOZ set MKB = 'B00' where ID = 1").exec(&open);
        // Clears the text of the first refusal, so that the next check cannot pass on an old
        // message.
        responder.clear();
        EXPECT_FALSE(model->setData(model->index(0, column), "Третья правка"));
        EXPECT_TRUE(responder.lastText().startsWith("Запись сейчас изменяет пользователь"))
            << responder.lastText().toStdString();
        // The foreign edit is committed only after the refusal. NAME must still hold the second
        // edit, which shows that the refused third one was not stored later on.
        open.commit();
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Моя правка");
    }
}

// A load behind another user's open edit of its book waits a few seconds,
// not until he lets go, then says who holds the rows; nothing is changed.
TEST(OtherUsersEdits, LoadsRefuseNamingWhoHoldsTheRows) {
    // One load to try against a held table. The load function writes its own file into the folder
    // and checks the refusal itself, since the two loads throw different error types.
    struct LoadCase {
        const char* name;
        const char* table;
        const char* held; // the other user's open change
        std::function<void(platform::fb::Database&, const QString& folder)> load;
    };
    const LoadCase cases[] = {
        {"a book of codes and names", "ANEST", "update ANEST set NAME = 'Чужая' where ID = 1",
         [](platform::fb::Database& db, const QString& folder) {
             // The file is well formed and has two records for a table that holds one, so a load
             // that went through would change the snapshot.
             refbookstest::writeDbf(folder + "/anest.dbf", {"ID;N;5;0", "NAME;C;60;0"},
                                    {{1, "Общая"}, {2, "Местная"}});
             try {
                 loadCodeNameBook(db, "ANEST", folder + "/anest.dbf", false);
                 ADD_FAILURE() << "the load must not go through";
             } catch (const LoadError& error) {
                 EXPECT_TRUE(error.detail().contains("строки справочника сейчас изменяет "
                                                     "пользователь"))
                     << error.detail().toStdString();
             }
         }},
        {"the general plan", "PISTAC", "update PISTAC set MEDFIO = 'Чужая' where ID = 1",
         [](platform::fb::Database& db, const QString& folder) {
             // The record gives values for ID, LPU and TS alone; the remaining fields are left
             // without one. Its ID and LPU differ from the stored row, so an import that went
             // through would show in the comparison.
             refbookstest::writeDbf(folder + "/PlanCommon.dbf",
                                    {"ID;N;11;0", "LPU;N;3;0", "TS;N;1;0", "STACQ;N;15;2",
                                     "FONDCOST;N;15;2", "MEDFIO;C;50;0", "PP_1;N;15;2",
                                     "PP_2;N;15;2", "PP_3;N;15;2", "STFIN1;N;15;2", "STFIN2;N;15;2",
                                     "STFIN3;N;15;2", "STFIN4;N;15;2", "STFIN5;N;15;2",
                                     "MEDCOST;N;15;2", "MIDYEARB;N;11;0", "PGGCOST;N;15;2",
                                     "PIMEDH;N;11;0", "PIMONE;N;15;2"},
                                    {{2, 8, 1}}, platform::text::CodePage::Cp866);
             try {
                 importPlanCommon(db, folder + "/PlanCommon.dbf");
                 ADD_FAILURE() << "the import must not go through";
             } catch (const PlanExchangeError& error) {
                 EXPECT_TRUE(error.text().contains("строки справочника сейчас изменяет "
                                                   "пользователь"))
                     << error.text().toStdString();
             }
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::YearDatabase year;
        // Both tables are filled whichever case runs. The row with ID 1 matters: the held update
        // has to match a row, or it would lock nothing and the load would succeed.
        year.run("insert into ANEST (ID, NAME) values (1, 'Старая');"
                 "insert into PISTAC (ID, LPU, TS, MEDFIO) values (1, 7, 1, 'Старая');");
        // Taken before the other user begins, so it describes the committed state to which the
        // table must return.
        const QStringList before = refbookstest::everyColumn(year.db(), c.table);
        platform::fb::ConnectParams path;
        path.path = year.path();
        platform::fb::Database other;
        other.attach(path);
        platform::fb::Transaction open(other);
        // Executed inside the open transaction and not committed, so the row stays held while the
        // load runs.
        Query(other, c.held).exec(&open);
        testsupport::TempDir folder;
        whileHeld(open, [&] { c.load(year.db(), folder.path()); });
        // whileHeld has already rolled the foreign update back, so a difference here could come
        // only from the load.
        EXPECT_EQ(refbookstest::everyColumn(year.db(), c.table), before);
    }
}

// Through the server, as two workstations meet: the load names the user
// whose open edit holds its book.
TEST(OtherUsersEdits, ALoadThroughTheServerNamesTheHolder) {
    TRELLANT_REQUIRE_FB_SERVER();
    testsupport::ServerDatabase server;
    server.run("insert into ANEST (ID, NAME) values (1, 'Старая')");
    const QStringList before = refbookstest::everyColumn(server.db(), "ANEST");
    // Attached under a known user name, so that the refusal can be checked down to the name. The
    // cases above check the text only as far as the word before it.
    const auto other = server.attach(QStringLiteral("SYSDBA"),
                                     testsupport::FirebirdServer::instance().sysdbaPassword());
    platform::fb::Transaction open(*other);
    Query(*other, "update ANEST set NAME = 'Чужая' where ID = 1").exec(&open);
    testsupport::TempDir folder;
    refbookstest::writeDbf(folder.file("anest.dbf"), {"ID;N;5;0", "NAME;C;60;0"},
                           {{1, "Общая"}, {2, "Местная"}});
    // The load runs on the fixture's own connection while the other one holds the row with ID 1,
    // and the refusal is checked inside the lambda so that nothing is thrown through whileHeld.
    whileHeld(open, [&] {
        try {
            loadCodeNameBook(server.db(), "ANEST", folder.file("anest.dbf"), false);
            ADD_FAILURE() << "the load must not go through";
        } catch (const LoadError& error) {
            EXPECT_TRUE(error.detail().contains("строки справочника сейчас изменяет "
                                                "пользователь SYSDBA"))
                << error.detail().toStdString();
        }
    });
    EXPECT_EQ(refbookstest::everyColumn(server.db(), "ANEST"), before);
}
