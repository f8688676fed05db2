#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace core {

enum class AccountDialogMode { Add, Change };

// The filling errors of the account dialog, each preceded by a line feed and
// a carriage return; empty when there is none. The role counts when it is
// one of the database's roles (any case) or blank.
QString AccountFormErrors(AccountDialogMode mode, const QString& userName, const QString& password,
                          const QString& confirmation, const QString& role,
                          const QStringList& roles);

// "Информация о пользователе": adds an account or changes one. It only
// collects and checks what was typed; the caller does the work after OK.
class TfmUserInfo : public QDialog {
    Q_OBJECT
public:
    // mainDatabase answers the list of roles.
    TfmUserInfo(platform::fb::Database& mainDatabase, AccountDialogMode mode,
                QWidget* parent = nullptr);

    AccountDialogMode mode() const { return mode_; }
    // Change mode: the role the account has now, selected when the roles
    // are filled.
    QString CurrentRole;

    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QLineEdit* edConfPass;
    QComboBox* cbRole;
    QLineEdit* edFamily;
    QLineEdit* edName;
    QLineEdit* edFather;
    QPushButton* btOK;
    QPushButton* btCancel;

    // An empty first item and the database's roles; in change mode the
    // account's role is selected.
    void FillRoles();
    // Closes with OK when everything is filled right, else tells what is not.
    void btOKClick();
    // The roles FillRoles read.
    const QStringList& roles() const { return roles_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::fb::Database& mainDatabase_;
    AccountDialogMode mode_;
    QStringList roles_;
    bool rolesFilled_ = false;
};

inline constexpr const char* listRoleSql = "select rdb$role_name as UserRole from rdb$roles\r\n"
                                           "order by rdb$role_name";

} // namespace core
