#pragma once

// Anket: анкета, the questionnaire of the insured persons' selections.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace core {

class TMainForm;

// Asks the year of the questionnaire selections.
class TfmAnket : public QDialog {
    Q_OBJECT
public:
    explicit TfmAnket(std::int16_t& anketYear, bool& anketConfirmed, QWidget* parent = nullptr);

    QLineEdit* lbledt1; // "Год выборки:"
    QPushButton* btn1;  // "Заполнить"

    void FormActivate();
    void btn1Click();

private:
    std::int16_t& anketYear_;
    bool& anketConfirmed_;
};

} // namespace core
