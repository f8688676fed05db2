/*
 * Collects and checks the data of one user account, either a new one or one being changed. The
 * caller constructs the dialog, sets CurrentRole if there is one, and shows it; the first showing
 * reads the database's roles into the combo and into roles_. OK passes the typed texts and those
 * roles to AccountFormErrors, and the dialog is accepted only when no error text comes back.
 * Creating or changing the account is left to the caller, who reads the edits afterwards.
 */
#include "core/admin/uUserInfo.h"

#include "core/admin/UserAccounts.h"
#include "platform/fb/Query.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

namespace ui = platform::ui;

namespace {

const QString kTitle = QStringLiteral("Информация о пользователе");
// Put before every error, so that the errors can simply be appended to one another and each starts
// on its own line after the message's heading.
const QString kLineBreak = QStringLiteral("\n\r");

// The ranges are spelled out because only Latin letters will do: QChar::isLetter would also accept
// Cyrillic ones. An empty name fails.
bool startsLikeAName(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    const QChar c = name.at(0);
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

// The two checks are independent, so a short password with a different confirmation yields both
// errors. Spaces count, as nothing is trimmed here.
void passwordErrors(const QString& password, const QString& confirmation, QString& errors) {
    if (password.size() < 6) {
        errors += kLineBreak + QStringLiteral("Длина пароля должна быть не менее 6 символов.");
    }
    if (confirmation != password) {
        errors += kLineBreak + QStringLiteral("Пароль не был корректно поттвержден. Пароль и "
                                              "поттверждение должны совпадать.");
    }
}

} // namespace

// Gathers all errors instead of stopping at the first. Adding checks the name and the password;
// changing skips the name. With the name "1a" an addition reports two name errors, the length (2
// is below 3) and the first character, while the check of the remaining characters is not reached.
QString AccountFormErrors(AccountDialogMode mode, const QString& userName, const QString& password,
                          const QString& confirmation, const QString& role,
                          const QStringList& roles) {
    QString errors;
    if (mode == AccountDialogMode::Add) {
        const QString name = userName.trimmed();
        if (name.size() < 3) {
            errors +=
                kLineBreak + QStringLiteral("Имя пользователя не может быть короче трех символов.");
        }
        if (!startsLikeAName(name)) {
            errors += kLineBreak + QStringLiteral("Имя пользователя должно начинаться с символа "
                                                  "буквы или подчеркивания.");
        } else if (!IsPlainIdentifier(name)) {
            // The name becomes part of the statement that creates the account.
            errors += kLineBreak +
                      QStringLiteral("Имя пользователя может содержать только латинские буквы, "
                                     "цифры и символы \"_\", \"$\" и быть не длиннее 31 символа.");
        }
        passwordErrors(password, confirmation, errors);
    } else if (!password.isEmpty()) {
        // In change mode an empty password means that none was typed, so it is not an error; one
        // that was typed must meet the same rules as for a new account.
        passwordErrors(password, confirmation, errors);
    }
    const QString wanted = role.trimmed();
    if (!wanted.isEmpty() && !roles.contains(wanted, Qt::CaseInsensitive)) {
        errors += kLineBreak + QStringLiteral("Указана не существующая в базе данных роль");
    }
    return errors;
}

// Only builds the widgets. The roles are not read yet, because CurrentRole is set on the finished
// object and FillRoles needs it to select the right item.
TfmUserInfo::TfmUserInfo(platform::fb::Database& mainDatabase, AccountDialogMode mode,
                         QWidget* parent)
    : QDialog(parent), mainDatabase_(mainDatabase), mode_(mode) {
    setObjectName(QStringLiteral("fmUserInfo"));
    setWindowTitle(kTitle);

    edUserName = new QLineEdit(this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    edConfPass = new QLineEdit(this);
    edConfPass->setEchoMode(QLineEdit::Password);
    cbRole = new QComboBox(this);
    edFamily = new QLineEdit(this);
    edName = new QLineEdit(this);
    edFather = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Имя пользователя:"), edUserName);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    form->addRow(QStringLiteral("Подтверждение:"), edConfPass);
    form->addRow(QStringLiteral("Роль пользователя:"), cbRole);
    form->addRow(QStringLiteral("Фамилия:"), edFamily);
    form->addRow(QStringLiteral("Имя:"), edName);
    form->addRow(QStringLiteral("Отчество:"), edFather);

    auto* buttons = new QDialogButtonBox(this);
    btOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btOK->setDefault(true);
    // OK decides itself whether the dialog closes.
    connect(btOK, &QPushButton::clicked, this, &TfmUserInfo::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TfmUserInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!rolesFilled_) {
        // Set before the query runs, so the roles are read by the first showing only. Showing the
        // dialog again keeps the role the user has picked.
        rolesFilled_ = true;
        FillRoles();
    }
}

void TfmUserInfo::FillRoles() {
    const auto table = platform::fb::Query(mainDatabase_, QString::fromLatin1(listRoleSql)).open();
    roles_.clear();
    cbRole->clear();
    // The blank item stands for no role. It goes into the combo but not into roles_, so combo item
    // i is roles_[i - 1].
    cbRole->addItem(QString());
    for (int row = 0; row < table.rowCount(); ++row) {
        // System tables may return names padded with spaces; untrimmed, they would not match the
        // trimmed role in AccountFormErrors.
        const QString role = table.text(row, 0).trimmed();
        roles_ << role;
        cbRole->addItem(role);
    }
    cbRole->setCurrentIndex(0);
    const QString current = CurrentRole.trimmed().toUpper();
    if (mode_ == AccountDialogMode::Change && !current.isEmpty()) {
        // Starts at 1 to pass over the blank item. If the account's role is not among the
        // database's roles, the blank item stays selected.
        for (int i = 1; i < cbRole->count(); ++i) {
            if (cbRole->itemText(i).trimmed().toUpper() == current) {
                cbRole->setCurrentIndex(i);
                break;
            }
        }
    }
}

void TfmUserInfo::btOKClick() {
    const QString errors = AccountFormErrors(mode_, edUserName->text(), edPassword->text(),
                                             edConfPass->text(), cbRole->currentText(), roles_);
    if (!errors.isEmpty()) {
        ui::showMessage(ui::Message{QStringLiteral("Ошибки заполнения: ") + errors, kTitle,
                                    ui::Icon::Error, ui::Button::Ok, ui::Button::Ok},
                        this);
        // The dialog stays open with everything typed still in place, so the user can correct it.
        return;
    }
    accept();
}

} // namespace core
