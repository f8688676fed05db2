#pragma once

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/print/DataSource.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace core {
class TZrDBase;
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

// ---- A form's dataset ----------------------------------------------------------------

// The rows of a query as a form reads them: duplicate column names of a
// "select a.*, b.*" are numbered as the data-aware fields name them (NAME,
// NAME_1, NAME_2, ...), calculated fields sit beside the columns, one row is
// current. Prints read it as a data source.
class FormDataset final : public platform::print::DataSource {
public:
    explicit FormDataset(QStringList calculatedFields = {});

    // Opens on a fetched result, on its first row.
    void setTable(platform::fb::ResultTable table);
    void close();
    bool isOpen() const { return open_; }
    const platform::fb::ResultTable& table() const { return table_; }
    int count() const { return open_ ? table_.rowCount() : 0; }

    void setCalculated(int row, const QString& field, const QVariant& value);
    int current() const { return current_; }
    void setCurrent(int row);
    void first() { setCurrent(0); }
    // False (and no move) at the edge.
    bool next();
    bool prior();

    // Fields of the current row; a null value is an invalid QVariant.
    QVariant field(const QString& name) const;
    QString text(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool isNull(const QString& name) const { return !field(name).isValid(); }

    int rowCount() const override { return count(); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    QString text(int row, int field) const override;

private:
    platform::fb::ResultTable table_;
    QStringList calculatedFields_;
    std::vector<QVariantList> calculated_;
    bool open_ = false;
    int current_ = -1;
};

// The current row of a dataset as a one-row source: single-record prints
// follow the row their form shows.
class CurrentRowSource final : public platform::print::DataSource {
public:
    explicit CurrentRowSource(const FormDataset& dataset) : dataset_(dataset) {}
    int rowCount() const override { return dataset_.current() >= 0 ? 1 : 0; }
    int fieldIndex(const QString& name) const override { return dataset_.fieldIndex(name); }
    QVariant value(int, int field) const override {
        return dataset_.value(dataset_.current(), field);
    }
    QString text(int, int field) const override { return dataset_.text(dataset_.current(), field); }

private:
    const FormDataset& dataset_;
};

// ---- The card -----------------------------------------------------------------------

// "Карта выбывшего из стационара": the statistical card of one treated case,
// read-only, created once with the register and shown modally by Enter2Card.
class TStatCardForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatCardForm(core::TZrDBase& zrDBase, QWidget* parent = nullptr);
    ~TStatCardForm() override;

    // What an opener does: reads the case of the register (its institution
    // for the department name), shows the care type's name and lets the
    // sheets button work only when the case has sheets to show. Throws when
    // the database version holds no number, before anything is shown.
    void Enter2Card(const QVariant& idIll, const QVariant& repn, const QVariant& lpu,
                    const QString& careTypeName, bool hasSheets);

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
    QTabWidget* TabbedNotebook1;
    QTabBar* tbcOper;
    QPushButton* ButtonMTL;
    QPushButton* Button1;
    QPushButton* Button2;
    // A graph's box by the field it shows; the bed-days box is "KD", the
    // operation code and name boxes "OPER_KOD" and "OPER_NAME".
    QLineEdit* box(const QString& key) const { return boxes_.value(key.toUpper()); }
    // The fields the switching boxes read now.
    const QString& bedDaysField() const { return kdField_; }
    const QString& operCodeField() const { return operCodeField_; }
    const QString& operNameField() const { return operNameField_; }

    TFormMTL* FormMTL() const { return formMTL_.get(); }
    TFormPrintS* FormPrintS() const { return formPrintS_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QLineEdit* addBox(const QString& key);
    void calculateCard();
    void calculateOperations(FormDataset& operations);
    void showCard();
    void showOperation();

    core::TZrDBase& zrDBase_;
    QHash<QString, QLineEdit*> boxes_;
    QString kdField_ = QStringLiteral("KDMTL");
    QString operCodeField_ = QStringLiteral("LST_ID");
    QString operNameField_ = QStringLiteral("LST_NAME");
    std::unique_ptr<TFormMTL> formMTL_;
    std::unique_ptr<TFormPrintS> formPrintS_;
};

} // namespace reg
