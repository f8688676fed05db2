#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace core {
class SharedList;
}
namespace platform::fb {
class Database;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class DateBox;
class FieldColumnsModel;
class TFormMESWork;

// "МЭС": the standards of care valid on a date, their load and deletion.
class TMesPage : public QWidget {
    Q_OBJECT
public:
    TMesPage(platform::fb::Database& database, TFormMESWork& dates, QWidget* parent = nullptr);

    // Book code 3: a date (invalid: none) and a code (0: none).
    void prepare(const QDate& date, qint64 code);
    // The payment columns and switch as the run's payment mode says (1 or 2; others keep).
    void applyPayMode();

    void DEMESExit();
    void RSEMESSearchChange();
    void rbMesOMSClick();
    void rbMesBudClick();
    void SBLoadMESClick();
    void SBEraseMESClick();

    BookTable* MES;
    FieldColumnsModel* columns;
    platform::widgets::DataGrid* DBGridMES;
    DateBox* DEMES;
    QLineEdit* RSEMESSearch;
    QRadioButton* rbMesOMS;
    QRadioButton* rbMesBud;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QPushButton* SBLoadMES;
    QPushButton* SBEraseMES;
    QProgressBar* PBMES;

    // Runs after a successful load (the nozology recalculation).
    std::function<void()> afterLoad;

private:
    void setBudgetColumns(bool budget);
    platform::fb::Database& database_;
    TFormMESWork& dates_;
};

// "МЭС реанимации".
class TMesItPage : public QWidget {
    Q_OBJECT
public:
    TMesItPage(platform::fb::Database& database, TFormMESWork& dates, QWidget* parent = nullptr);

    void prepare();
    void DEMESItExit();
    void RxSpinEdit1Change();
    void SpeedButton7Click();
    void SpeedButton8Click();

    BookTable* MES_IT;
    platform::widgets::DataGrid* DBGridMESIT;
    DateBox* DEMESIT;
    QLineEdit* RxSpinEdit1;
    QPushButton* SpeedButton7;
    QPushButton* SpeedButton8;
    QProgressBar* pbMesR;

private:
    platform::fb::Database& database_;
    TFormMESWork& dates_;
};

// "koiki.dbf": the bed-day costs.
class TKoikiPage : public QWidget {
    Q_OBJECT
public:
    TKoikiPage(platform::fb::Database& database, TFormMESWork& dates, core::SharedList& profiles,
               core::SharedList& careTypes, QWidget* parent = nullptr);

    // Book code 5: a date, a profile written as digits and a type of care.
    void prepare(const QDate& date, const QString& profile, int careKind);
    void applyPayMode();

    void DEKoikiExit();
    void DBLCTPChange();
    void rbKOMSClick();
    void rbKBudClick();
    void SBLoadKoikiClick();
    void SBEraseKoikiClick();
    void resizeColumns(int windowWidth);

    BookTable* KOIKI;
    FieldColumnsModel* columns;
    platform::widgets::DataGrid* DBGridKoiki;
    DateBox* DEKoiki;
    QComboBox* DBLCPrf; // profile (TIP_PROF)
    QComboBox* DBLCTP;  // type of care (ID)
    QRadioButton* rbKOMS;
    QRadioButton* rbKBud;
    QCheckBox* CB4;
    QCheckBox* CB5;
    QCheckBox* CB6;
    QPushButton* SBLoadKoiki;
    QPushButton* SBEraseKoiki;
    QProgressBar* PBKOIKI;

private:
    void setBudgetColumns(bool budget);
    void applyFilter();
    platform::fb::Database& database_;
    TFormMESWork& dates_;
};

} // namespace refbooks
