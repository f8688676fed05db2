/*
 * Builds the database dialog at fixed pixel positions and keeps the payment mode once the user
 * confirms. The constructor creates the widgets as children of the dialog, which deletes them with
 * itself, and ends with FormShow to arrange them for the mode. Showing the window arranges them
 * again, and showing or activating it puts the focus on the field to fill in. ButtonOpenClick
 * stores the mode before it accepts, so the caller can read it after the dialog has ended.
 */
#include "core/startup/SelectYearU.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace core {
namespace {

// Window width in pixels; the list and the user box take 290 - 16 = 274 of it, which leaves 8 on
// both sides.
constexpr int kWidth = 290;

} // namespace

TSelectYearForm::TSelectYearForm(bool loginMode, QWidget* parent)
    : QDialog(parent), loginMode_(loginMode) {
    setObjectName(QStringLiteral("SelectYearForm"));
    setWindowTitle(QStringLiteral("Выбор базы стационара"));
    setModal(true);

    ComboBoxYears = new QComboBox(this);
    ComboBoxYears->setObjectName(QStringLiteral("ComboBoxYears"));
    ComboBoxYears->setToolTip(QStringLiteral("Окно с выбором доступных баз данных"));
    ComboBoxYears->setGeometry(8, 12, kWidth - 16, 24);

    gbAuth = new QGroupBox(QStringLiteral("Авторизация"), this);
    gbAuth->setObjectName(QStringLiteral("gbAuth"));
    gbAuth->setGeometry(8, 42, kWidth - 16, 88);
    auto* userLabel = new QLabel(QStringLiteral("&Пользователь"), gbAuth);
    userLabel->setGeometry(8, 24, 90, 22);
    edUserName = new QLineEdit(gbAuth);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edUserName->setGeometry(104, 22, kWidth - 16 - 112, 24);
    userLabel->setBuddy(edUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("П&ароль"), gbAuth);
    passwordLabel->setGeometry(8, 54, 90, 22);
    edPassword = new QLineEdit(gbAuth);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setGeometry(104, 52, kWidth - 16 - 112, 24);
    passwordLabel->setBuddy(edPassword);

    GroupBox1 = new QGroupBox(QStringLiteral("Вид оплаты"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    rb1 = new QRadioButton(QStringLiteral("ОМС"), GroupBox1);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setGeometry(10, 22, 70, 22);
    // One button starts checked and buttons of one parent exclude each other, so confirming finds
    // a choice.
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("Бюджет"), GroupBox1);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb2->setGeometry(86, 22, 80, 22);

    ButtonOpen = new QPushButton(QStringLiteral("Подключиться"), this);
    ButtonOpen->setObjectName(QStringLiteral("ButtonOpen"));
    ButtonOpen->setToolTip(QStringLiteral("Открыть выбранную базу данных"));
    ButtonOpen->setDefault(true);
    ButtonOpen->setAutoDefault(true);
    connect(ButtonOpen, &QPushButton::clicked, this, &TSelectYearForm::ButtonOpenClick);

    setTabOrder(ComboBoxYears, edUserName);
    setTabOrder(edUserName, edPassword);
    setTabOrder(edPassword, rb1);
    setTabOrder(rb1, ButtonOpen);
    FormShow(); // lay out for the mode at once, so the size is right before showing
}

void TSelectYearForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool TSelectYearForm::event(QEvent* event) {
    // The base class goes first: for a Show event it calls showEvent, so FormShow has set the
    // visibility before FormActivate picks a field.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        FormActivate();
    }
    return handled;
}

void TSelectYearForm::FormShow() {
    // Without the user box the payment choice and the button move up.
    gbAuth->setVisible(loginMode_);
    // The two layouts differ by one shift of 71: 136 - 65, 146 - 75 and 208 - 137. Changing the
    // height of the user box means changing all three.
    const int groupTop = loginMode_ ? 136 : 65;
    const int buttonTop = loginMode_ ? 146 : 75;
    const int height = loginMode_ ? 208 : 137;
    GroupBox1->setGeometry(8, groupTop, 170, 54);
    ButtonOpen->setGeometry(kWidth - 8 - 110, buttonTop, 110, 30);
    setFixedSize(kWidth, height);
}

// Runs at each activation, so returning from another window moves the focus too. With a name
// filled in, the password is what remains to be typed.
void TSelectYearForm::FormActivate() {
    if (loginMode_) {
        (edUserName->text().isEmpty() ? edUserName : edPassword)->setFocus();
    } else {
        ComboBoxYears->setFocus();
    }
}

void TSelectYearForm::ButtonOpenClick() {
    if (rb1->isChecked()) {
        chosenPayMode_ = 1;
    } else if (rb2->isChecked()) {
        chosenPayMode_ = 2;
    }
    accept();
}

} // namespace core
