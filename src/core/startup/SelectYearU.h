#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {

// The database dialog of the start: which year's database to open, the
// payment source of the run and, in login mode, the user's name and password.
class TSelectYearForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectYearForm(bool loginMode, QWidget* parent = nullptr);

    QComboBox* ComboBoxYears;
    QGroupBox* gbAuth;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QGroupBox* GroupBox1;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QPushButton* ButtonOpen;

    // The payment mode chosen by "Подключиться" (1 ОМС, 2 Бюджет); 0 until then.
    int chosenPayMode() const { return chosenPayMode_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void ButtonOpenClick();

    bool loginMode_;
    int chosenPayMode_ = 0;
};

} // namespace core
