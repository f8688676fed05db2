#pragma once

#include "register/search/CertSearch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHideEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace core {
class TMainForm;
class ReportQueries;
} // namespace core

namespace reg {

class CertStaysModel;

// "Справка о стоимости лечения": finds one person's stays in the accepted
// registers of every year's database of the settings, lets the user tick the
// stays to certify and prints the certificate. Created once for the run, so
// that the criteria survive between openings.
class TfmFindPeople : public QDialog {
    Q_OBJECT
public:
    explicit TfmFindPeople(core::ReportQueries& zrDBase, QWidget* parent = nullptr);
    ~TfmFindPeople() override;

    // Shows the window modally.
    int Enter2FindPeople();

    // Criteria
    QLineEdit* le_Fam;
    QLineEdit* le_Name;
    QLineEdit* le_fat;
    QLineEdit* le_day;
    QComboBox* cb_month;
    QLineEdit* le_Year;
    QLineEdit* le_Seria;
    QLineEdit* le_Number;
    QCheckBox* cb1;
    QDateEdit* d_from;
    QCheckBox* cb2;
    QDateEdit* d_TO;
    QPushButton* btn_Find;
    // Result
    QTableView* DBGridEh1;
    QLabel* lb4;
    QPushButton* btnPrint;

    // The grid's column of the tick.
    static constexpr int kCheckColumn = 9;

    void btn_FindClick();
    void btnPrintClick();
    void DBGridEh1CellClick(int row, int column);
    // 0 recounts over the result, 1 adds one stay of that cost, 2 removes one.
    void CalcZap(int mode, double cost);

    // The period of the certificate, kept from the last search.
    QString fromText() const { return fromText_; }
    QString toText() const { return toText_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The month chosen: its item number 1..12, 0 when the text names none.
    int chosenMonth() const;
    void FormClose();

    core::ReportQueries& zrDBase_;
    CertStaysModel* model_;
    int selectedCount_ = 0;
    double selectedSum_ = 0;
    QString fromText_;
    QString toText_;
};

// Creates the window for the run and connects the main window's item N120.
TfmFindPeople* InstallFindPeople(core::TMainForm& mainForm);

} // namespace reg
