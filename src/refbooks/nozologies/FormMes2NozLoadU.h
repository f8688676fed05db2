#pragma once

// Mes2Noz: the matching of МЭС (standards of care) to nozologies.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace refbooks {

class DateBox;

// "Пересчет соответствия МЭСов нозологиям": asks for the date and rebuilds
// the correspondence. Lives for the run and keeps its date.
class TFormMes2NozLoad : public QDialog {
    Q_OBJECT
public:
    explicit TFormMes2NozLoad(platform::fb::Database& database, QWidget* parent = nullptr);

    // "Да": closes with Accepted after a recalculation, Rejected after a
    // failed or empty one; stays open without a date.
    void Button2Click();

    DateBox* DEMES2NOZOn;
    QLabel* LNozolog;
    QProgressBar* ProgressBar;
    QPushButton* Button2; // "Да"
    QPushButton* Button1; // "Нет"

private:
    void setBusy(bool busy);
    platform::fb::Database& database_;
};

} // namespace refbooks
