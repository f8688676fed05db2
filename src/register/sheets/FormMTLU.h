#pragma once

// MTL: МТЛ, the medical-technological sheet of a stay.

#include "platform/fb/Query.h"
#include "register/sheets/CaseCard.h"
#include "register/sheets/FormDataset.h"
#include "register/sheets/SheetSet.h"

#include <QDate>
#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace core {
class DataConnections;
}

namespace reg {

class ReestrFieldModel;
class TFormPrintM;
class TfmLekar;
class TfmMTLUSL;

// ---- Plain rules of the sheets ---------------------------------------------------

// The sheet query's text: 1 with the group costs of KSG_COST14, 2 of
// KSG15_COST, 3 of KSG16_COST. The variant follows the last three characters
// of the database version compared as text: below "400" 1, below "500" 2,
// else 3 (a database without a version row gets 3).
int MtlSqlVariant(const QString& dbVersion);
QString MtlSqlText(int variant);

// The doctor-action code of a concomitant disease (kvd1..kvd3): before
// 01.08.2004 as "диаг", "конс", "леч" combinations, from then on as "к",
// "л", "д" ones; empty for anything but 1..7.
QString DoctorActionText(const QVariant& code, const QDate& reestrOnDate);
// The complications and accompanying diseases of the current sheet, as the
// sheets view lists them (tip, diag, naim, mes, vr_action): those kept in
// DIAGS, then those of the sheet's own fields (the ones its print lists)
// not among them, each once.
platform::fb::ResultTable SheetDiagnoses(const FormDataset& sheet, const FormDataset& sheetMore,
                                         const FormDataset& diagnoses);
// The coded sheet fields KACH, kur, extr, inter; empty for other codes.
QString SheetCodeText(const QString& calculatedField, const QVariant& code);
// Intensive care: a yes/no flag before 01.08.2004, the number of days after.
QString IntensiveText(const QVariant& code, const QDate& reestrOnDate);
// The payment label of a sheet; nullopt leaves the label as it was.
std::optional<QString> PaymentLabel(qint64 oplat);
// The part paid by the territorial programme, in cents.
double TerritorialPart(double ocnCost, double ffoms, double zizad, double onech);

// What the bed-day tariff of an ordinary sheet is looked up by, from its
// standard code. `found` is false when the code leads to no tariff.
struct BedDayKey {
    int tip = 0;
    QString voz;
    int ts = 0;
    bool found = true;
};
BedDayKey BedDayKeyOf(const QString& kodMes);

// ---- The view of an ordinary sheet -------------------------------------------------

// "Просмотр МТЛ больного": the sheets of the card's case, one at a time. It
// owns the sheet datasets, which the view of a sheet for a service and both
// prints read too.
class TFormMTL : public QDialog, public SheetSet {
    Q_OBJECT
public:
    TFormMTL(core::DataConnections& zrDBase, CaseCard& card);
    ~TFormMTL() override;

    // The card's sheets button: reads the case's sheets and shows the view
    // that the first one needs, modally. The codes of a sheet read as they
    // read on the end date of the case's report.
    void Enter2MTL(const QDate& reportEnd);

    // ---- Handlers
    void FormShow();
    // The navigator's prior and next buttons (and the keys 1 and 2).
    void DBNavigator1Click(bool next);
    bool FormKeyDown(int key);
    void btnLekarClick();
    void Button2Click();
    void FormClose();

    void ReadSheetDetail(bool withDiagnoses) override;
    void UpdatePaymentLabel();
    void ShowModeless() override;

    // ---- Data
    platform::fb::Query MTLSQLQuery;
    platform::fb::Query MTLSQL2Query;
    platform::fb::Query qMesITQuery;
    platform::fb::Query OTPUSKSQLQuery;
    platform::fb::Query qDiagsQuery;
    platform::fb::Query get_costonekd;
    platform::fb::Query qVRdata;
    int MtlVariant;

    // ---- Controls
    QLabel* lb_VidOp;
    QLabel* lbCostOneKd;
    QTableView* DiagsGrid;
    QTableView* OtpGrid;
    QWidget* OtpBlock;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* Button1; // "Закрыть"
    QPushButton* Button2; // "Печать "
    QPushButton* btnLekar;
    QLineEdit* box(const QString& key) const { return boxes_.value(key.toUpper()); }

    CaseCard& card() const override { return card_; }
    core::DataConnections& zrDBase() const override { return zrDBase_; }
    TfmMTLUSL* fmMTLUSL() const { return fmMTLUSL_.get(); }
    TfmLekar* fmLekar() const { return fmLekar_.get(); }
    TFormPrintM* FormPrintM() const { return formPrintM_.get(); }
    // Whether the print shows the leave period's "с" and "по".
    bool PrintLeaveLabels() const { return printLeaveLabels_; }
    // Set while the view closes to hand the sheets to the other view.
    bool HandingOver = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QLayout* buildTitle();
    QLayout* buildPatientGraphs();
    QWidget* buildDiagnosesGrid();
    QLayout* buildTreatmentGraphs();
    QWidget* buildLeaveBlock();
    QLayout* buildButtons();
    // A graph of the sheet: its caption and its boxes in one row; returns the caption.
    QLabel* graph(QGridLayout* grid, const QString& caption, const QStringList& keys);
    QLineEdit* addBox(const QString& key);
    void openSheets();
    void calculateSheets();
    double bedDayCost(int row);
    QString specialityName(int row);
    void OTPUSKSQLAfterOpen();
    void showSheet();

    core::DataConnections& zrDBase_;
    CaseCard& card_;
    QDate reportEnd_;
    QHash<QString, QLineEdit*> boxes_;
    ReestrFieldModel* diagsModel_;
    ReestrFieldModel* otpModel_;
    std::unique_ptr<TfmMTLUSL> fmMTLUSL_;
    std::unique_ptr<TfmLekar> fmLekar_;
    std::unique_ptr<TFormPrintM> formPrintM_;
    bool printLeaveLabels_ = false;
};

} // namespace reg
