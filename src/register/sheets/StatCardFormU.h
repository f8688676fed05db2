#pragma once

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "register/sheets/CaseCard.h"
#include "register/sheets/FormDataset.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace core {
class DataConnections;
}

namespace reg {

class TFormMTL;
class TFormPrintS;

// ---- Plain rules of the card ------------------------------------------------------

// Surname, a blank, the initials with their dots ("Иванов И.П."); an empty
// name or patronymic leaves its dot alone.
QString CardFio2(const QString& family, const QString& name, const QString& father);
// The text of a coded graph of the card for its stored code: the calculated
// fields iPOL, GS, INTOXIC, FIRST1, DIS_TIME, SISHOD_LECE1, SRES_LECHEN1,
// BL1_POVOD1, BL1_POL1, RW_RESULT1, AIDS_RESULT1 and the operation fields
// APP_ENDOK1, APP_KRIOG1, APP_LASER1. A null code reads as 0.
QString CardCodeText(const QString& calculatedField, const QVariant& code);
// The number at the end of the database version (its last seven characters).
// Throws std::invalid_argument when they are not an integer.
int VersionNumber(const QString& dbVersion);
// From this version number on, operations are read from the services book.
inline constexpr int kServicesBookVersion = 300;
// The sick-leave dates are shown unless the opening date is the zero date.
bool SickLeaveShown(const QString& openingDateText);

// ---- The card -----------------------------------------------------------------------

// "Карта выбывшего из стационара": the statistical card of one treated case,
// read-only, created once with the register and shown modally by Enter2Card.
class TStatCardForm : public QDialog, public CaseCard {
    Q_OBJECT
public:
    explicit TStatCardForm(core::DataConnections& zrDBase, QWidget* parent = nullptr);
    ~TStatCardForm() override;

    // What an opener does: reads the case of the register (its institution
    // for the department name), shows the care type's name and lets the
    // sheets button work only when the case has sheets to show. The sheets
    // read their codes as on reportEnd, the end of the case's report.
    void Enter2Card(const QVariant& idIll, const QVariant& repn, const QVariant& lpu,
                    const QString& careTypeName, bool hasSheets, const QDate& reportEnd);

    const FormDataset& caseRecord() const override { return StatSQL; }
    QString institutionName() const override;
    QString hospitalName() const override;

    // ---- Handlers
    void FormActivate();
    void StacSQLOperAfterOpen();
    void tbcOperChange(int index);
    void TabbedNotebook1Change();
    // True when the key was the card's.
    bool FormKeyDown(int key);
    void ButtonMTLClick();
    void Button1Click();
    void FormClose();

    // ---- Data
    platform::fb::Query StatSQLQuery;
    platform::fb::Query StacSQLOperQuery;
    platform::fb::Query StacSQLOper14Query;
    FormDataset StatSQL;
    FormDataset StacSQLOper;
    FormDataset StacSQLOper14;
    // The operations dataset the boxes show (StatSQLOperDS).
    FormDataset* StatSQLOperDS;
    // The institution label of the register window; the sheet prints read it.
    std::function<QString()> InstitutionLabel;

    // ---- Controls
    QLabel* LabelSTAC;
    // The captions of the sick-leave dates, shown and hidden with their boxes.
    QLabel* LabelBLStart = nullptr;
    QLabel* LabelBLEnd = nullptr;
    QTabWidget* TabbedNotebook1;
    QTabBar* tbcOper;
    QPushButton* ButtonMTL;
    QPushButton* Button1;
    QPushButton* Button2;
    // A graph's box by the field it shows; the bed-days box is "KD", the
    // operation code and name boxes "OPER_KOD" and "OPER_NAME".
    QLineEdit* box(const QString& key) const { return boxes_.value(key.toUpper()); }
    // The fields the switching boxes read now.
    const QString& operCodeField() const { return operCodeField_; }

    TFormMTL* FormMTL() const { return formMTL_.get(); }
    TFormPrintS* FormPrintS() const { return formPrintS_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildHeading();
    QWidget* buildFirstPage();
    QWidget* buildSecondPage();
    QLayout* buildSickLeave();
    QLayout* buildButtons();
    // A graph of the card: its caption and its boxes in one row of a page.
    void graph(QGridLayout* grid, const QString& caption, const QStringList& keys);
    QLineEdit* addBox(const QString& key);
    void calculateCard();
    void calculateOperations(FormDataset& operations);
    void showCard();
    void showOperation();

    core::DataConnections& zrDBase_;
    QHash<QString, QLineEdit*> boxes_;
    QString kdField_ = QStringLiteral("KDMTL");
    QString operCodeField_ = QStringLiteral("LST_ID");
    QString operNameField_ = QStringLiteral("LST_NAME");
    std::unique_ptr<TFormMTL> formMTL_;
    QDate reportEnd_;
    std::unique_ptr<TFormPrintS> formPrintS_;
};

} // namespace reg
