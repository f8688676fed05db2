/*
 * Lets the logged-in user replace his own password. The button first checks the typed texts
 * against the password of the current run, then changes the password on the main connection, and
 * only after that records the new one in the run state and for the second connection. This order
 * matters: if the change throws, both still hold the old password, which is the one still in
 * force. The dialog stays open after a success.
 */
#include "core/admin/uUserMenu.h"

#include "core/admin/UserAccounts.h"
#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace core {

namespace ui = platform::ui;

namespace {

const QString kTitle = QStringLiteral("Смена пароля");

void say(const QString& text, ui::Icon icon, QWidget* parent) {
    ui::showMessage(ui::Message{text, kTitle, icon, ui::Button::Ok, ui::Button::Ok}, parent);
}

} // namespace

// The checks run in a fixed order and the first failure is the answer. With a right old password,
// a new one of five characters is reported as too short even if the confirmation differs too. The
// comparisons are exact, with case and spaces counting.
QString PasswordChangeError(const QString& oldPassword, const QString& newPassword,
                            const QString& confirmation, const QString& loginPassword) {
    if (oldPassword != loginPassword) {
        return QStringLiteral("Старый пароль указан неверно");
    }
    if (newPassword.size() < 6) {
        return QStringLiteral("Длина пароля должна быть не менее 6 символов");
    }
    if (confirmation != newPassword) {
        return QStringLiteral("Пароль не был корректно поттвержден. Пароль и поттверждение "
                              "должны совпадать");
    }
    return {};
}

TfmUserMenu::TfmUserMenu(DataConnections& zrDBase, QWidget* parent)
    : QDialog(parent), zr_(zrDBase) {
    setObjectName(QStringLiteral("fmUserMenu"));
    setWindowTitle(QStringLiteral("Меню пользователя"));

    pcUserMenu = new QTabWidget(this);
    auto* page = new QWidget;
    pcUserMenu->addTab(page, QStringLiteral("Сменить пароль пользователя"));

    edUserName = new QLineEdit(page);
    // Shown for information only: the account is the one of the current run and cannot be chosen
    // here.
    edUserName->setEnabled(false);
    edoldPass = new QLineEdit(page);
    edNewPass = new QLineEdit(page);
    edConfPass = new QLineEdit(page);
    for (QLineEdit* edit : {edoldPass, edNewPass, edConfPass}) {
        edit->setEchoMode(QLineEdit::Password);
    }
    Button1 = new QPushButton(QStringLiteral("Сменить пароль"), page);
    connect(Button1, &QPushButton::clicked, this, &TfmUserMenu::Button1Click);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Имя пользователя:"), edUserName);
    form->addRow(QStringLiteral("Старый пароль:"), edoldPass);
    form->addRow(QStringLiteral("Новый пароль:"), edNewPass);
    form->addRow(QStringLiteral("Подтверждение:"), edConfPass);
    form->addRow(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcUserMenu);
}

void TfmUserMenu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Read at every showing rather than in the constructor, so the name is that of the run at that
    // moment.
    edUserName->setText(runState().user());
    edoldPass->setFocus();
}

void TfmUserMenu::Button1Click() {
    // This check needs no database: the old password is compared with the one the run state holds.
    const QString problem = PasswordChangeError(edoldPass->text(), edNewPass->text(),
                                                edConfPass->text(), runState().password());
    if (!problem.isEmpty()) {
        say(problem, ui::Icon::Error, this);
        return;
    }
    // The user changes his own password on his own attachment: no other
    // account's password is needed on his workstation for it.
    if (!LoadOwnAccount(zr_.MainSDB())) {
        // Without the user's own account loaded the change is not attempted, and the typed texts
        // stay in the edits.
        return;
    }
    const QString newPassword = edNewPass->text();
    ChangeOwnPassword(zr_.MainSDB(), newPassword);
    // The run goes on with the new password: the next change asks for it as
    // the old one, and the second connection attaches with it.
    runState().setChangedPassword(newPassword);
    zr_.setIbDBPassword(newPassword);
    // The passwords are not left in the edits, and the form is ready for another change, which
    // must start from the new password.
    edoldPass->clear();
    edNewPass->clear();
    edConfPass->clear();
    say(QStringLiteral("Новый пароль для пользователя %1 установлен").arg(runState().user()),
        ui::Icon::Information, this);
}

void ShowUserMenu(DataConnections& zrDBase, const QString& itemName, QWidget* parent) {
    TfmUserMenu form(zrDBase, parent);
    // Pages are chosen by the menu item, not by the user, so the tabs are hidden. An unknown item
    // name leaves the first page current.
    form.pcUserMenu->tabBar()->hide();
    if (itemName == QLatin1String("N63")) {
        form.pcUserMenu->setCurrentIndex(0);
    }
    ui::execModal(form);
}

} // namespace core
