#pragma once

#include "platform/widgets/DataGrid.h"

#include <QDialog>

#include <cstdint>

#include <functional>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;

namespace core {
class TMainForm;
class TZrDBase;
} // namespace core

namespace reg {

class HistoryModel;
class TFormReestr;

// The registers of the working year whatever their status, for one type of
// care and month, one institution or all, one payment source or all. The
// departments set the statuses and the invoice data of a register here and
// open its register of treated cases. Created once, shown modally by
// MakeReport.
class TFormHistory : public QDialog {
    Q_OBJECT
public:
    TFormHistory(core::TZrDBase& zrDBase, TFormReestr& reestr, QWidget* parent = nullptr);
    ~TFormHistory() override;

    // Payment code of the payment choice (1, 2, 6, 7); "Все" keeps it.
    int HistoryPayFilter = 1;
    // The kind of care the history lists (CareKind 1..4); it starts from the
    // main window's choice each time the history is entered.
    std::uint8_t HistoryTS = 0;
    // The register breakdowns by bed profile and by insurer plug in here;
    // while unset their buttons stay disabled.
    std::function<void()> EnterProfile;
    std::function<void()> EnterCompany;

    // Shows the window modally; returns its result.
    int MakeReport();
    // Posts a pending edit and reads the list again under the window's
    // choices; false when the pending edit was refused.
    bool ButtonSelClick();
    void RadioButtonS1Click(QObject* sender);
    void rgOplatClick();
    // Chooses a payment item (0..3, 4 "Все"); a change runs the payment choice.
    void setPaymentItem(int item);
    int paymentItem() const;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // A click in a grid cell; the invoice date column opens the date dialog.
    void RxDBGrid1CellClick(int sourceRow, int column);
    void de1AcceptDate(const QDate& date);
    // Ctrl+Del: deletes the current register after the confirmation.
    void DeleteCurrentRegister();
    void FormShow();
    // False when the acts database could not be connected (the window closes).
    bool FormActivate();
    void FormClose();

    // What the tests and the data module read.
    HistoryModel& model() { return *model_; }
    // Whether the row's month is open for changes.
    bool RowEditable(int sourceRow) const;
    platform::widgets::CellStyle CellStyleOf(int sourceRow, int column) const;
    int gridColumn(const QString& field) const;

    // ---- Controls
    QRadioButton* RadioButtonS1;
    QRadioButton* RadioButtonS2;
    QRadioButton* RadioButtonS3;
    QRadioButton* RadioButtonS4;
    QComboBox* ComboBoxM;
    QCheckBox* CheckBoxLPU;
    QGroupBox* rgOplat;
    QButtonGroup* rgOplatItems;
    QPushButton* ButtonSel; // "Обновить"
    QLabel* LabelRALL;
    QLabel* Label2;
    platform::widgets::DataGrid* RxDBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    // The invoice date dialog.
    QDialog* de1;
    QCalendarWidget* de1Calendar;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildCareTypeBox();
    QLayout* buildListChoices();
    QWidget* buildPaymentBox();
    QWidget* buildGrid();
    QLayout* buildBreakdownButtons();
    void buildDateDialog();
    void gridRowChanged(int sourceRow);
    void syncGridToList();
    void setCompanyButton(bool rule);
    void showCount();

    core::TZrDBase& zrDBase_;
    TFormReestr& reestr_;
    HistoryModel* model_;
    bool syncing_ = false;
    bool zrDBaseGone_ = false;
};

// Creates the report history for the main window (owned by it) and plugs
// the main window's history button into it.
TFormHistory* InstallHistory(core::TMainForm& mainForm, TFormReestr& reestr);

} // namespace reg
