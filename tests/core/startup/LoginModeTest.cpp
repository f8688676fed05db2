/*
 * Starts the data module against a private Firebird server and checks which user and role it ends
 * up with. A temporary folder holds a settings file naming one database, and start() runs
 * ZrDBaseCreate while a modal handler fills in the database dialog and presses its open button.
 * The outcome is read from the exit code in ProgramExit, from the global run state and from the
 * messages caught by the scripted responder. The run state outlives a test, so SetUp resets it.
 */
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SelectYearU.h"
#include "core/startup/StartupDialogs.h"
#include "platform/fb/Session.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FirebirdServer.h"
#include "support/MainWindowStart.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;
using testsupport::FirebirdServer;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Login mode against the private server: the database dialog asks for a
// user, the server checks the password and the user's role is taken.
class LoginModeTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ServerDatabase> server;
    testsupport::TempDir folder;
    ui::ScriptedResponder responder;
    // Must stay below responder: members are built in declaration order and this one is
    // initialised with it.
    ui::ScopedResponder responderScope{responder};
    StartupDialogs startup;
    NoHooks hooks;
    bool authShown = false;

    void SetUp() override {
        TRELLANT_REQUIRE_FB_SERVER();
        ResetRunState();
        server = std::make_unique<testsupport::ServerDatabase>();
        // The role goes to TR_USER1 alone; the refusal test counts on TR_NOROLE getting none.
        server->createRole("R_ECONOMIST");
        server->grantRole("R_ECONOMIST", "TR_USER1");
        QFile ini(folder.file("trellant.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The file object is local to SetUp, so its destructor flushes and closes it before a test
        // body starts the program.
        ini.write(("[DataBases]\r\nY1=year\r\n[Y1]\r\nYear=2025\r\nMainSDB=" +
                   server->serverPath() + "\r\n")
                      .toUtf8());
    }

    // Runs the start with login mode on, typing the user and password.
    int start(const QString& user, const QString& password, TZrDBase& data) {
        data.setLoginModeProbe([] { return true; });
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            // The cast is unchecked: under this handler the start may run no modal dialog other
            // than TSelectYearForm.
            auto& form = static_cast<TSelectYearForm&>(dialog);
            authShown = form.gbAuth->isVisible();
            form.edUserName->setText(user);
            form.edPassword->setText(password);
            form.ButtonOpen->click();
            return form.result();
        });
        try {
            data.ZrDBaseCreate(startup);
            // -1 means the start went through; it cannot be confused with the exit codes 0 and 1
            // expected below.
            return -1;
        } catch (const ProgramExit& exit) {
            return exit.code();
        }
    }
};

} // namespace

TEST_F(LoginModeTest, UserWithARoleReconnectsWithIt) {
    TZrDBase data(hooks, folder.path());
    // Typed in lower case with spaces around it; the user must come out as TR_USER1.
    EXPECT_EQ(start(" tr_user1 ", FirebirdServer::instance().userPassword(), data), -1);
    EXPECT_TRUE(authShown);
    EXPECT_TRUE(runState().loginMode());
    EXPECT_EQ(runState().user(), "TR_USER1"); // the server's spelling of the user
    EXPECT_EQ(runState().role(), "R_ECONOMIST");
    EXPECT_EQ(platform::fb::currentRole(data.MainSDB()), "R_ECONOMIST");
    EXPECT_FALSE(data.ServerVersion().isEmpty());
    EXPECT_EQ(data.ibDBParams().user, "TR_USER1");
    EXPECT_TRUE(responder.messages().isEmpty());
}

TEST_F(LoginModeTest, RefusesWhatTheServerRefuses) {
    struct Case {
        QString user;
        bool rightPassword;
        QString text;
        QString title;
        int exitCode;
    } cases[] = {
        {"TR_NOROLE", true,
         "Пользователю TR_NOROLE не назначена ни одна из ролей. Вход в систему не возможен",
         "Ошибка", 0},
        {"TR_USER1", false, "Ошибка подключения: \n\rНеверное имя пользователя или пароль",
         "Ошибка подключения", 1},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole loop, so each case clears the state and messages left by
        // the one before.
        ResetRunState();
        responder.clear();
        TZrDBase data(hooks, folder.path());
        const QString password =
            c.rightPassword ? FirebirdServer::instance().userPassword() : QStringLiteral("wrong");
        EXPECT_EQ(start(c.user, password, data), c.exitCode) << c.user;
        ASSERT_EQ(responder.messages().size(), 1) << c.user;
        EXPECT_EQ(responder.messages().at(0).text, c.text);
        EXPECT_EQ(responder.messages().at(0).title, c.title);
    }
}

TEST_F(LoginModeTest, MarkerFileConnectsAsAdministrator) {
    QFile(folder.file("no_auth.key")).open(QIODevice::WriteOnly);
    QFile key(folder.file("trellant.key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(FirebirdServer::instance().sysdbaPassword().toUtf8());
    // Closing flushes the password to disk; the object itself stays alive while the start reads
    // the file.
    key.close();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    TZrDBase data(hooks, folder.path());
    // The login probe still answers true here, so the marker file has to win over it, and the
    // typed name must not be used.
    EXPECT_EQ(start("TR_USER1", "ignored", data), -1);
    EXPECT_FALSE(authShown);
    EXPECT_FALSE(runState().loginMode());
    EXPECT_EQ(runState().user(), "SYSDBA");
    EXPECT_EQ(platform::fb::currentUser(data.MainSDB()), "SYSDBA");
}
