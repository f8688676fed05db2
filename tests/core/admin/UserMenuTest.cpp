/*
 * Checks how a user changes his own password, first as a plain rule and then against a running
 * Firebird server. SetUp creates a server user and logs the run and the data module in under that
 * name; change() types attempts into the dialog, and logsIn() asks the server which password is
 * valid. A successful change has to reach three places: the server account, the password held in
 * the run state, and the parameters of the module's second connection. TearDown removes the user
 * again.
 */
#include "core/admin/uUserMenu.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FirebirdServer.h"
#include "support/MainWindowStart.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace core;
namespace ui = platform::ui;
using testsupport::FirebirdServer;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

} // namespace

TEST(UserMenuRules, PasswordChangeNeedsTheLoginPasswordAndAConfirmedNewOne) {
    struct Case {
        QString old, fresh, confirmation, error;
    } cases[] = {
        {"login1", "newpass", "newpass", ""},
        {"other1", "newpass", "newpass", "Старый пароль указан неверно"},
        {"login1", "12345", "12345", "Длина пароля должна быть не менее 6 символов"},
        {"login1", "newpass", "newpas",
         "Пароль не был корректно поттвержден. Пароль и поттверждение должны совпадать"},
    };
    // An empty error means the change is allowed. "12345" is confirmed correctly and fails only on
    // its five characters, and "newpas" has the required six, so that row fails only on the
    // mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordChangeError(c.old, c.fresh, c.confirmation, "login1"), c.error)
            << c.old.toStdString();
    }
}

namespace {

// A user of the private server who works under his own account.
class UserMenuTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ServerDatabase> server;
    testsupport::TempDir folder;
    NoHooks hooks;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope{dialogs};
    // Declared after the hooks, the folder and the server that it works with, so it is destroyed
    // before them.
    std::unique_ptr<TZrDBase> zr;
    QString user;
    // Copied out inside the modal handler, because the form is not available to the test
    // afterwards.
    QString leftTyped; // what the password edits held when the dialog closed

    void SetUp() override {
        TRELLANT_REQUIRE_FB_SERVER();
        ResetRunState();
        server = std::make_unique<testsupport::ServerDatabase>();
        // Firebird users belong to the server and not to one database, so the process id keeps
        // simultaneous runs from sharing a name.
        user = QStringLiteral("TU%1").arg(getpid());
        FirebirdServer::createUser(server->db(), user, "login1");
        runState().setLoginMode(true);
        runState().setLogin(user, "login1");
        zr = std::make_unique<TZrDBase>(hooks, folder.path());
        zr->MainSDB().attach(server->params(user, "login1"));
        // Kept for the second connection, which ConnectIBX opens later.
        zr->setIbDBParams(server->params(user, "login1"));
    }

    void TearDown() override {
        // TearDown also runs when SetUp stopped early, and then there is no user to drop.
        if (!server) {
            return;
        }
        // The module is connected as this user, so it goes before the user is dropped.
        zr.reset();
        try {
            // The drop runs on the server's own connection, the one that created the user. If it
            // fails, the error is swallowed and the test's result stands.
            platform::fb::Query drop(server->db(), "drop user " + user);
            drop.setRawText(true);
            drop.exec();
        } catch (const std::exception&) {
        }
    }

    // Makes a real connection attempt; any exception counts as a refused login.
    bool logsIn(const QString& password) {
        try {
            server->attach(user, password);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Shows the dialog from the main window's item and types each
    // (old, new, confirmation) in turn.
    void change(const QList<QStringList>& attempts) {
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfmUserMenu&>(dialog);
            EXPECT_EQ(form.edUserName->text(), user);
            EXPECT_FALSE(form.edUserName->isEnabled());
            EXPECT_EQ(form.pcUserMenu->currentIndex(), 0);
            // All attempts are made in one showing, so the form has to stay usable after a refusal
            // as well as after a success.
            for (const QStringList& typed : attempts) {
                form.edoldPass->setText(typed.at(0));
                form.edNewPass->setText(typed.at(1));
                form.edConfPass->setText(typed.at(2));
                form.Button1->click();
            }
            leftTyped = form.edoldPass->text() + form.edNewPass->text() + form.edConfPass->text();
            return int(QDialog::Accepted);
        });
        ShowUserMenu(*zr, "N63");
    }
};

} // namespace

TEST_F(UserMenuTest, ChangesTheOwnPasswordAndTheRunFollowsIt) {
    change({{"wrong1", "second2", "second2"}});
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).text, "Старый пароль указан неверно");
    EXPECT_EQ(dialogs.messages().at(0).title, "Смена пароля");
    EXPECT_EQ(dialogs.messages().at(0).icon, ui::Icon::Error);
    EXPECT_TRUE(logsIn("login1"));
    // A refused attempt leaves the typed text in the edits, while a successful one empties them,
    // as checked further down.
    EXPECT_FALSE(leftTyped.isEmpty());

    // Forgets the earlier message, so that the count below covers the next showing only.
    dialogs.clear();
    change({{"login1", "second2", "second2"}});
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).text,
              "Новый пароль для пользователя " + user + " установлен");
    EXPECT_EQ(dialogs.messages().at(0).icon, ui::Icon::Information);
    EXPECT_FALSE(logsIn("login1"));
    EXPECT_TRUE(logsIn("second2"));
    EXPECT_TRUE(leftTyped.isEmpty());
    EXPECT_EQ(runState().password(), "second2");

    // The old password of a second change is the one just set.
    dialogs.clear();
    // The first attempt uses "login1", which was valid when the test began and is now refused; the
    // second succeeds with "second2". The check therefore follows the current password of the run.
    change({{"login1", "third33", "third33"}, {"second2", "third33", "third33"}});
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(0).text, "Старый пароль указан неверно");
    EXPECT_TRUE(logsIn("third33"));
    EXPECT_EQ(runState().password(), "third33");
    // The second connection follows the new password.
    EXPECT_TRUE(zr->ConnectIBX(server->serverPath()));
}
