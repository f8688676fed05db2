#pragma once

#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "register/search/MovePlsRules.h"
#include "register/reestr/ReestrModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace core {
class TZrDBase;
}

namespace reg {

// "Поиск больного за выбранный период": the other stays of the register's
// current patient in the accepted registers of a range of months, with the
// sheets of the stay selected, and their print into "T45.xlt". Created once
// with the register and shown modally by Enter2Search.
class TFormMovePls : public QDialog {
    Q_OBJECT
public:
    explicit TFormMovePls(core::TZrDBase& zrDBase, QWidget* parent = nullptr);

    // The register's current row, field by field; the register sets it.
    std::function<QVariant(const QString& field)> ReestrValue;

    // Prefills the criteria from the register's current case, shows the
    // window modally and closes both queries after it.
    void Enter2Search();
    // "Искать". Missing criteria are told to the user; a failing query
    // throws "Ошибка поиска в реестрах".
    void Button1Click();
    // "Печать"
    void SBPrintFindClick();
    // Enables the edits of the ticked criteria.
    void CB1Click();
    // Refreshes the sheets of the found stay that became current.
    void SearchSQL2AfterScroll();

    bool isSearchOpen() const { return searchOpen_; }
    bool isDetailOpen() const { return detailOpen_; }
    ReestrFieldModel& searchModel() { return *searchModel_; }
    ReestrFieldModel& detailModel() { return *detailModel_; }
    QString expandedSql() const { return SearchSQL.expandedSql(); }
    platform::widgets::CellStyle DetailCellStyle(int row, int column) const;

    // ---- Criteria
    QComboBox* DBLCFrom;
    QComboBox* DBLCTo;
    QLineEdit* EditFIO;
    QLineEdit* EditFTHR;
    QSpinBox* SEDR;
    QComboBox* CBPOL;
    QLineEdit* EditSER;
    QLineEdit* EditNUM;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QCheckBox* CB4;
    QCheckBox* CB5;
    QCheckBox* CBLPU;
    QCheckBox* CBTS1;
    QCheckBox* CBTS2;
    QCheckBox* CBTS3;
    QCheckBox* CBTS4;
    QPushButton* Button1;
    QPushButton* SBPrintFind;
    QLabel* LabelCOUNT;
    // ---- Results
    platform::widgets::DataGrid* RxDBGrid1; // stays found
    platform::widgets::DataGrid* RxDBGrid2; // sheets of the current stay

    platform::fb::Query SearchSQL;
    platform::fb::Query MTLDETAILSQL;

private:
    void buildLayout();
    void closeQueries();
    void openDetail();
    // Selects the month with this ID in a month box.
    void setMonth(QComboBox* box, int id);
    int monthOf(const QComboBox* box) const; // 0 when empty

    core::TZrDBase& zrDBase_;
    ReestrFieldModel* searchModel_;
    ReestrFieldModel* detailModel_;
    bool searchOpen_ = false;
    bool detailOpen_ = false;
};

} // namespace reg
