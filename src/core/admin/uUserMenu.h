#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace core {

class DataConnections;

// The first problem of a password change, or empty text: the old password
// must be the one given at login, the new one six characters or more and
// confirmed.
QString PasswordChangeError(const QString& oldPassword, const QString& newPassword,
                            const QString& confirmation, const QString& loginPassword);

// "Меню пользователя": the user changes his own password.
class TfmUserMenu : public QDialog {
    Q_OBJECT
public:
    explicit TfmUserMenu(DataConnections& zrDBase, QWidget* parent = nullptr);

    QTabWidget* pcUserMenu;
    QLineEdit* edUserName;
    QLineEdit* edoldPass;
    QLineEdit* edNewPass;
    QLineEdit* edConfPass;
    QPushButton* Button1; // "Сменить пароль"

    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataConnections& zr_;
};

// The main window's user items ("N63": the password page). Shows the
// dialog modally; errors of the change go to the caller.
void ShowUserMenu(DataConnections& zrDBase, const QString& itemName, QWidget* parent = nullptr);

} // namespace core
