#pragma once

#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "register/kit/ReestrModel.h"
#include "register/search/MovePlsRules.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace core {
class SharedLists;
}

namespace reg {

// "Поиск больного за выбранный период": the other stays of the register's
// current patient in the accepted registers of a range of months, with the
// sheets of the stay selected, and their print into "T45.xlt". Created once
// with the register and shown modally by Enter2Search.
class TFormMovePls : public QDialog {
    Q_OBJECT
public:
    explicit TFormMovePls(core::SharedLists& zrDBase, QWidget* parent = nullptr);

    // The register's current row, field by field; the register sets it.
    std::function<QVariant(const QString& field)> ReestrValue;

    // Prefills the criteria from the register's current case, shows the
    // window modally and closes both queries after it. The sheets of a
    // found stay are costed as on reportEnd, the end of the register's report.
    void Enter2Search(const QDate& reportEnd);
    void setReportEnd(const QDate& reportEnd) { reportEnd_ = reportEnd; }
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
    // False while a search moves through its rows: the sheets then stay put.
    bool detailFollowsRow() const { return detailFollowsRow_; }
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
    QLayout* buildPeriod();
    void addPersonCriteria(QGridLayout& criteria);
    QWidget* buildCareKinds();
    QLayout* buildActions();
    void buildGrids(QVBoxLayout& layout);
    void closeQueries();
    void openDetail();
    // Selects the month with this ID in a month box.
    void setMonth(QComboBox* box, int id);
    int monthOf(const QComboBox* box) const; // 0 when empty

    core::SharedLists& zrDBase_;
    ReestrFieldModel* searchModel_;
    ReestrFieldModel* detailModel_;
    bool searchOpen_ = false;
    bool detailOpen_ = false;
    bool detailFollowsRow_ = true;
    QDate reportEnd_;
};

} // namespace reg
