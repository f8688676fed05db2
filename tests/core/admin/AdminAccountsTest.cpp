/*
 * These tests cover the administrator's account management from the inside out: the form's checks
 * on typed text, the building of SQL statements, the account dialog, and then the administrator
 * window against a real server. The first three tests need no server; the AdminAccountsTest
 * fixture attaches to one as SYSDBA. Modal dialogs never wait for a person: a scoped handler fills
 * in and closes the dialog, and a scripted responder answers and records the message boxes.
 * Results are checked twice, in the window's list and by asking the server for roles or trying to
 * log in.
 */
#include "core/admin/UserAccounts.h"
#include "core/admin/uAdmin.h"
#include "core/admin/uUserInfo.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FirebirdServer.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;
using testsupport::FirebirdServer;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Each error text is preceded by this separator, the first one included, so expected strings start
// with it and an empty string means that the form is in order.
const QString kLf = QStringLiteral("\n\r");
const QString kShort = QStringLiteral("Имя пользователя не может быть короче трех символов.");
const QString kFirst =
    QStringLiteral("Имя пользователя должно начинаться с символа буквы или подчеркивания.");
const QString kChars =
    QStringLiteral("Имя пользователя может содержать только латинские буквы, цифры и символы "
                   "\"_\", \"$\" и быть не длиннее 31 символа.");
const QString kLength = QStringLiteral("Длина пароля должна быть не менее 6 символов.");
const QString kConfirm =
    QStringLiteral("Пароль не был корректно поттвержден. Пароль и поттверждение должны совпадать.");
const QString kRole = QStringLiteral("Указана не существующая в базе данных роль");

} // namespace

// The errors are joined in a fixed order instead of stopping at the first. For "1a" with "123" and
// "124" the name has two characters, starts with a digit, the password is under six, the
// confirmation differs and the role is unknown: five texts in one string.
TEST(AdminAccountForm, CollectsEveryApplicableError) {
    using M = AccountDialogMode;
    // The list holds the roles in capitals. " r_econ " still passes below, so the typed role is
    // compared without its outer blanks and without regard to case.
    const QStringList roles{"R_ECON", "R_EXPERT"};
    struct Case {
        M mode;
        QString name, password, confirmation, role;
        QString errors;
    } cases[] = {
        {M::Add, "ab", "secret1", "secret1", "", kLf + kShort},
        {M::Add, "1abc", "secret1", "secret1", "", kLf + kFirst},
        {M::Add, "1a", "123", "124", "r_nope",
         kLf + kShort + kLf + kFirst + kLf + kLength + kLf + kConfirm + kLf + kRole},
        {M::Add, "_ok", "secret1", "secret1", " r_econ ", ""},
        // The name goes into the statement that creates the account.
        {M::Add, "ab'; drop", "secret1", "secret1", "", kLf + kChars},
        {M::Add, "a23456789012345678901234567890xy", "secret1", "secret1", "", kLf + kChars},
        // A change checks a password only when one was typed.
        {M::Change, "x", "", "", "", ""},
        {M::Change, "x", "12345", "12345", "", kLf + kLength},
        {M::Change, "x", "", "", "R_NONE", kLf + kRole},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountFormErrors(c.mode, c.name, c.password, c.confirmation, c.role, roles),
                  c.errors)
            << c.name.toStdString();
    }
}

// Names go into the statement without quotes, so they are limited to plain identifiers, trimmed
// and put in capitals; other texts go in as literals with each quote doubled, as "it's" becomes
// 'it''s'.
TEST(AdminAccountStatements, OnlyPlainNamesAndQuotedTextsReachTheText) {
    AccountChange change;
    change.userName = " ivanov ";
    change.password = "it's";
    change.lastName = "О'Нил";
    EXPECT_EQ(CreateUserSql(change), "CREATE USER IVANOV PASSWORD 'it''s' LASTNAME 'О''Нил'");
    // A field left empty as an optional gives no clause at all. With none set there is nothing to
    // alter and the text is empty, which callers must tell apart from a statement to run.
    EXPECT_EQ(AlterUserSql(AccountChange{"ivanov", {}, {}, {}, {}}), "");
    EXPECT_EQ(AlterUserSql(AccountChange{"ivanov", {}, QString("Пётр"), {}, {}}),
              "ALTER USER IVANOV SET FIRSTNAME 'Пётр'");
    // One sample for each way to leave the plain identifier: a blank, a second statement, a quoted
    // name, Cyrillic letters, an empty name and a leading digit. The exception comes before any
    // text is returned.
    for (const char* bad : {"a b", "x;drop user sysdba", "\"X\"", "Иванов", "", "1ab"}) {
        EXPECT_THROW(DropUserSql(QString::fromUtf8(bad)), AccountError) << bad;
    }
}

TEST(AdminAccountForm, StaysOpenAndTellsTheErrors) {
    testsupport::YearDatabase year;
    year.run("create role R_ECON;");
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope(dialogs);
    TfmUserInfo info(year.db(), AccountDialogMode::Change);
    // The role is handed over before the dialog is shown, with a trailing blank and in small
    // letters, to show that it is matched to the list entry R_ECON when the dialog opens.
    info.CurrentRole = "r_econ ";
    int result = -1;
    {
        // This callback runs in place of the dialog's event loop, so both presses of OK happen
        // inside one execModal call, and the value returned here becomes its result.
        ui::ScopedModalHandler modal([&](QDialog&) {
            EXPECT_EQ(info.cbRole->itemText(0), "");
            EXPECT_EQ(info.cbRole->currentText(), "R_ECON");
            // Five characters are one too few, so the first OK must report the error and leave the
            // dialog visible; six characters let the second OK accept it.
            info.edPassword->setText("12345");
            info.edConfPass->setText("12345");
            info.btOK->click();
            EXPECT_FALSE(info.isHidden()); // still open
            info.edPassword->setText("123456");
            info.edConfPass->setText("123456");
            info.btOK->click();
            return info.result();
        });
        result = ui::execModal(info);
    }
    EXPECT_EQ(result, QDialog::Accepted);
    // Two presses of OK but one message: the accepted one adds nothing.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).text, "Ошибки заполнения: " + kLf + kLength);
    EXPECT_EQ(dialogs.messages().at(0).title, "Информация о пользователе");
    EXPECT_EQ(dialogs.messages().at(0).icon, ui::Icon::Error);
}

namespace {

// The administrator's dialog on a private server database, attached as
// SYSDBA the way a login-mode run of the administrator is. Accounts made
// here carry the process id: the server's accounts are shared by every test
// process.
class AdminAccountsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so zr goes before the hooks, folder and server it
    // was set up with. Keep it declared after them.
    std::unique_ptr<testsupport::ServerDatabase> server;
    testsupport::TempDir folder;
    NoHooks hooks;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope{dialogs};
    std::unique_ptr<TZrDBase> zr;
    // Names handed out by account(), whether or not the account was then created; TearDown tries
    // to drop each one.
    QStringList made;

    void SetUp() override {
        TRELLANT_REQUIRE_FB_SERVER();
        ResetRunState();
        server = std::make_unique<testsupport::ServerDatabase>();
        server->createRole("R_ECON");
        server->createRole("R_EXPERT");
        // The login has to be in the run state before the connection parameters are built below,
        // because they are read back from it through user() and password().
        runState().setLoginMode(true);
        runState().setLogin("SYSDBA", FirebirdServer::instance().sysdbaPassword());
        zr = std::make_unique<TZrDBase>(hooks, folder.path());
        zr->MainSDB().attach(server->params(runState().user(), runState().password()));
        // The second connection only gets its parameters here. The connections page attaches it
        // while the window is open, as MenuItemsPrepareTheirPage checks.
        zr->setIbDBParams(server->params(runState().user(), runState().password()));
    }

    void TearDown() override {
        // The list is filled only from test bodies, so when SetUp ends early the loop has nothing
        // to do and the server pointer, still null, is not used.
        for (const QString& name : made) {
            // A drop may fail for a good reason, such as an account already deleted by the test or
            // refused from the start. Catching inside the loop lets the remaining names be
            // dropped.
            try {
                Query drop(server->db(), "drop user " + name);
                drop.setRawText(true);
                drop.exec();
            } catch (const std::exception&) {
            }
        }
    }

    // Process 4711 asking for number 1 gets TA4711_1. The name is in capitals, as the server
    // stores it, so it can be compared directly. It is recorded before the account exists, so a
    // test that stops halfway still gets cleaned up. Each test uses its own number.
    QString account(int n) {
        const QString name = QStringLiteral("TA%1_%2").arg(getpid()).arg(n);
        made << name;
        return name;
    }

    QStringList rolesOf(const QString& user) {
        // The server keeps role membership as a privilege row of kind 'M', with the role in the
        // relation name. The column is padded with blanks, hence the trim. No order is asked for,
        // so compare lists of more than one role with care.
        Query query(server->db(), "select trim(rdb$relation_name) from rdb$user_privileges"
                                  " where rdb$user = :u and rdb$privilege = 'M'");
        query.setParam("u", user);
        const auto table = query.open();
        QStringList roles;
        for (int row = 0; row < table.rowCount(); ++row) {
            roles << table.text(row, 0);
        }
        return roles;
    }

    // Any exception counts as a refusal, not only a wrong password. A false result therefore means
    // most next to a true one, as with "first1" and "second2" below.
    bool logsIn(const QString& user, const QString& password) {
        try {
            server->attach(user, password);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Returns null for a user who is not listed. The item belongs to the tree, so look it up again
    // after an edit or a deletion instead of keeping the pointer.
    QTreeWidgetItem* row(TfmAdmin& form, const QString& user) {
        for (int i = 0; i < form.listUsers->topLevelItemCount(); ++i) {
            if (form.listUsers->topLevelItem(i)->text(0) == user) {
                return form.listUsers->topLevelItem(i);
            }
        }
        return nullptr;
    }

    // Runs EditUser with the account dialog answered by fill.
    void edit(TfmAdmin& form, bool add, const std::function<void(TfmUserInfo&)>& fill) {
        // The cast is to a reference, so any dialog other than the account form throws instead of
        // being filled in. The handler stays in force until EditUser returns, and EditUser sees
        // the form's own result, accepted or not.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& info = dynamic_cast<TfmUserInfo&>(dialog);
            fill(info);
            info.btOK->click();
            return info.result();
        });
        form.EditUser(add);
    }
};

} // namespace

TEST_F(AdminAccountsTest, AddsAnAccountWithItsNamesAndRole) {
    const QString user = account(1);
    // The quote and the blank must survive the trip to the server unchanged; logsIn below proves
    // it with the very same text.
    const QString password = "pa'ss word";
    TfmAdmin form(*zr);
    edit(form, true, [&](TfmUserInfo& info) {
        // Typed in small letters with blanks around it, yet found in the list under the name in
        // capitals.
        info.edUserName->setText(" " + user.toLower() + " ");
        info.edPassword->setText(password);
        info.edConfPass->setText(password);
        info.cbRole->setCurrentText("R_ECON");
        info.edFamily->setText(" Иванов ");
        info.edName->setText("Иван");
        info.edFather->setText("Иванович");
    });
    QTreeWidgetItem* item = row(form, user);
    // A fatal check, because the lines after it read through the pointer.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(1), "R_ECON");
    EXPECT_EQ(item->text(2), "Иванов Иван Иванович");
    // The administrator's own account is left out of the list.
    EXPECT_EQ(row(form, "SYSDBA"), nullptr);
    EXPECT_EQ(rolesOf(user), QStringList{"R_ECON"});
    EXPECT_TRUE(logsIn(user, password));
    EXPECT_FALSE(form.ibUsers.isActive());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AdminAccountsTest, ChangeSendsOnlyWhatWasTyped) {
    const QString user = account(2);
    {
        // The account is made through the service, not the dialog, so this test depends only on
        // the change path. The third field is the one AlterUserSql writes as FIRSTNAME, and the
        // dialog shows it as the family name.
        SecurityService service(zr->MainSDB().params());
        service.add(AccountChange{user, QString("first1"), QString("Петров"), QString("Пётр"),
                                  QString("Петрович")});
    }
    server->grantRole("R_ECON", user);
    TfmAdmin form(*zr);
    form.ListUsers();
    // A change works on the current row, so the list must be filled and the row selected before
    // EditUser(false).
    form.listUsers->setCurrentItem(row(form, user));

    // Names only: the password and the role stay.
    edit(form, false, [&](TfmUserInfo& info) {
        EXPECT_FALSE(info.edUserName->isEnabled());
        EXPECT_EQ(info.edUserName->text(), user);
        EXPECT_EQ(info.edFamily->text(), "Петров");
        EXPECT_EQ(info.edFather->text(), "Петрович");
        EXPECT_EQ(info.cbRole->currentText(), "R_ECON");
        info.edFamily->setText("Сидоров");
    });
    EXPECT_EQ(row(form, user)->text(2), "Сидоров Пётр Петрович");
    // The password boxes were left empty, so the old password must still work.
    EXPECT_TRUE(logsIn(user, "first1"));
    EXPECT_EQ(rolesOf(user), QStringList{"R_ECON"});

    // The empty role removes the membership; a typed password replaces the old one.
    form.listUsers->setCurrentItem(row(form, user));
    edit(form, false, [&](TfmUserInfo& info) {
        // Entry 0 is the empty role.
        info.cbRole->setCurrentIndex(0);
        info.edPassword->setText("second2");
        info.edConfPass->setText("second2");
    });
    EXPECT_TRUE(rolesOf(user).isEmpty());
    EXPECT_EQ(row(form, user)->text(1), "");
    EXPECT_FALSE(logsIn(user, "first1"));
    EXPECT_TRUE(logsIn(user, "second2"));
}

TEST_F(AdminAccountsTest, DeletesOnlyAfterYes) {
    const QString user = account(3);
    SecurityService(zr->MainSDB().params())
        .add(AccountChange{user, QString("secret1"), {}, {}, {}});
    TfmAdmin form(*zr);
    form.ListUsers();
    // No comes first, while the account still exists for the second round. After No both the row
    // and the login must remain; after Yes both must be gone.
    for (ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        form.listUsers->setCurrentItem(row(form, user));
        // The answer is queued before DeleteUser asks its question.
        dialogs.answer(answer);
        form.DeleteUser();
        EXPECT_EQ(row(form, user) != nullptr, answer == ui::Button::No);
        EXPECT_EQ(logsIn(user, "secret1"), answer == ui::Button::No);
    }
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(0).text,
              "Вы действительно хотите удалить пользователя " + user);
    EXPECT_EQ(dialogs.messages().at(0).title, "Управление пользователями");
}

TEST_F(AdminAccountsTest, NobodyButTheAdministratorManagesAccounts) {
    const QString user = account(4);
    const FirebirdServer& fb = FirebirdServer::instance();
    // This service logs in as an ordinary user, so here the server itself turns the requests down.
    // TR_USER2 is an account shared by the tests and must still log in afterwards.
    SecurityService asUser(server->params("TR_USER1", fb.userPassword()));
    EXPECT_THROW(asUser.add(AccountChange{user, QString("secret1"), {}, {}, {}}), AccountError);
    EXPECT_THROW(asUser.remove("TR_USER2"), AccountError);
    EXPECT_FALSE(logsIn(user, "secret1"));
    EXPECT_TRUE(logsIn("TR_USER2", fb.userPassword()));

    // The dialog refuses too, before anything is asked of the server.
    runState().setUser("TR_USER1");
    TfmAdmin form(*zr);
    EXPECT_THROW(form.EditUser(true), AccountError);
    EXPECT_THROW(form.DefineRole("TR_USER2", "R_ECON"), AccountError);
    ui::ScopedModalHandler modal([](QDialog&) -> int {
        ADD_FAILURE() << "the dialog must not be shown";
        return QDialog::Rejected;
    });
    ShowAdmin(*zr, "N65");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).text, kOnlyAdministrator);
    EXPECT_EQ(dialogs.messages().at(0).title, "Раздел администратора");
}

TEST_F(AdminAccountsTest, MenuItemsPrepareTheirPage) {
    struct Case {
        QString item;
        int page;
        QString title;
        bool small;
    } cases[] = {
        {"N65", TfmAdmin::AccountsPage, "Раздел администратора - Учётные записи", true},
        {"N66", TfmAdmin::ConnectionsPage, "Раздел администратора - Текущие подключения", true},
        {"N72", TfmAdmin::JournalPage, "Раздел администратора - Журнал событий", false},
    };
    for (const Case& c : cases) {
        // Without this flag the test would pass even if the window never opened, since the checks
        // sit inside the handler.
        bool shown = false;
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfmAdmin&>(dialog);
            shown = true;
            EXPECT_EQ(form.pcAdmin->currentIndex(), c.page);
            EXPECT_EQ(form.windowTitle(), c.title);
            // The small pages must have exactly this size and button position, and the journal
            // page must have neither.
            EXPECT_EQ(form.size() == QSize(587, 317), c.small);
            EXPECT_EQ(form.BitBtn1->x() == 488, c.small);
            if (c.page == TfmAdmin::AccountsPage) {
                EXPECT_GT(form.listUsers->topLevelItemCount(), 0);
                EXPECT_FALSE(form.ibUsers.isActive());
            } else if (c.page == TfmAdmin::ConnectionsPage) {
                EXPECT_TRUE(zr->ibDB().isAttached());
                const auto* model = form.gridConn->model();
                EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "IP - адрес");
                bool sysdba = false;
                // The connections are searched for SYSDBA because their order and number depend on
                // what else is attached.
                for (int r = 0; r < model->rowCount(); ++r) {
                    sysdba |= model->index(r, 0).data().toString() == "SYSDBA";
                }
                EXPECT_TRUE(sysdba);
            } else {
                EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
                QStringList users;
                for (int r = 0; r < form.clUser->count(); ++r) {
                    users << form.clUser->item(r)->text();
                }
                // "Все" heads the list, and the names after it are shown with only the first
                // letter in capitals, SYSDBA as "Sysdba".
                EXPECT_EQ(users.first(), "Все");
                EXPECT_TRUE(users.contains("Sysdba"));
                EXPECT_TRUE(users.contains("Tr_user1"));
            }
            return int(QDialog::Accepted);
        });
        ShowAdmin(*zr, c.item);
        EXPECT_TRUE(shown) << c.item.toStdString();
        // Whatever page was opened, the second connection must be closed again when the window is
        // gone.
        EXPECT_FALSE(zr->ibDB().isAttached()) << c.item.toStdString();
    }
}
