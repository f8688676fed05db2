/*
 * Checks who counts as the database administrator and that others are stopped before a command has
 * any effect. The embedded database gives the positive case; a real server account gives the
 * refusal, tried on the update command and then on each acts repair. Recorded messages and an
 * untouched table row show that nothing ran.
 */
#include "core/admin/AdminGuard.h"
#include "core/acts/ActsBackend.h"
#include "core/admin/ActsRepairMenu.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/updates/UpdateCommand.h"
#include "platform/fb/Query.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FirebirdServer.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace core;
namespace ui = platform::ui;
using testsupport::FirebirdServer;

TEST(AdminGuard, TheEmbeddedAdministratorMayRunEverything) {
    testsupport::YearDatabase year;
    EXPECT_TRUE(IsDatabaseAdministrator(year.db()));
    // Never attached, so there is no user to ask about and the answer is no, without an exception.
    platform::fb::Database closed;
    EXPECT_FALSE(IsDatabaseAdministrator(closed));
}

// An ordinary account of the server is refused before anything runs, the
// update command included, whatever menu showed it the item.
TEST(AdminGuard, AnOrdinaryUserIsRefusedBeforeAnythingRuns) {
    TRELLANT_REQUIRE_FB_SERVER();
    ResetRunState();
    testsupport::ServerDatabase server;
    // Accounts are shared by the whole server, so the process id keeps parallel runs apart.
    const QString user = QStringLiteral("TG%1").arg(getpid());
    FirebirdServer::createUser(server.db(), user, "guard1");
    {
        ui::ScriptedResponder dialogs;
        ui::ScopedResponder scope(dialogs);
        testsupport::TempDir folder;
        testsupport::NoMainWindowHooks hooks;
        TZrDBase zr(hooks, folder.path());
        zr.MainSDB().attach(server.params(user, "guard1"));
        EXPECT_FALSE(IsDatabaseAdministrator(zr.MainSDB()));
        EXPECT_FALSE(updates::UpdateDatabaseFromFile(zr));
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.lastText(), "Эта команда доступна только администратору базы данных");
        EXPECT_TRUE(dialogs.fileRequests().isEmpty()) << "no file is even asked for";

        // The acts repairs refuse on their own, not only behind the menu's
        // check: a sanction without a source keeps it, none is deleted, no
        // question is asked.
        testsupport::ActsDatabase acts;
        acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, "
                 "S_TIP, S_IST) values (1, 1, 1, '31.03.2024', 500, 10, 3, 0);");
        zr.setActsDatabase(core::acts::createActsDatabase(acts.path()));
        zr.configureActsDatabase(acts.path());
        for (const QString& item : ActsRepairItems()) {
            dialogs.clear();
            EXPECT_TRUE(ActsRepairClick(zr, item)) << item.toStdString();
            ASSERT_EQ(dialogs.messages().size(), 1) << item.toStdString();
            EXPECT_EQ(dialogs.lastText(), "Эта команда доступна только администратору базы данных");
        }
        // One row left means that nothing was deleted, and a source still 0 means that nothing was
        // filled in.
        platform::fb::Query left(acts.db(), "select count(*), max(S_IST) from SANK");
        const auto sank = left.open();
        EXPECT_EQ(sank.integer(0, 0), 1);
        EXPECT_EQ(sank.integer(0, 1), 0);
        // acts is declared after zr and so destroyed before it; zr must let go of its file first.
        zr.setActsDatabase(nullptr);
    }
    // Dropped only after the block above has ended and the user's own connection with it.
    platform::fb::Query drop(server.db(), "drop user " + user);
    drop.setRawText(true);
    drop.exec();
    ResetRunState();
}
