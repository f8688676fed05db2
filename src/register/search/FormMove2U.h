#pragma once

#include "platform/fb/Query.h"
#include "platform/fb/ResultTableModel.h"
#include "register/search/FreqRules.h"
#include "register/sheets/StatCardFormU.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLayout;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QToolButton;

namespace core {
class TMainForm;
class SharedLists;
} // namespace core
namespace platform::sheet {
class Workbook;
}
namespace platform::widgets {
class DataGrid;
}

namespace reg {

// "Анализ частоты госпитализации": the patients hospitalised several times in
// a range of months, grouped by the identity fields the user ticks, with the
// statistics of stays per patient, one patient's stays and their sheets, and
// the workbooks of all of it. Created once for the run; its criteria and
// results stay between openings.
class TFormMove2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormMove2(core::SharedLists& zrDBase, QWidget* parent = nullptr);
    ~TFormMove2() override;

    // Shows the window modally.
    void Enter2Move2();

    // ---- Handlers
    void FormActivate();
    void CBFNClick(QCheckBox* sender);
    void BitBtn2Click();
    void MDMove2Grp2AfterScroll();
    void BitBtn7Click();
    void SQLMove2Grp0AfterScroll();
    void BitBtnStatClick();
    void BitBtn5Click();
    void RxSpeedButton2Click();
    void RxSpeedButton3Click();
    void BitBtn3Click();

    // ---- Controls
    QComboBox* CBFrom;
    QComboBox* CBTo;
    QCheckBox* CBF;
    QCheckBox* CBN;
    QCheckBox* CBFN;
    QCheckBox* CBFT;
    QCheckBox* CBYR;
    QCheckBox* CBP;
    QCheckBox* CBPS;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QCheckBox* CB4;
    QCheckBox* CBLpu;
    QSpinBox* RSECNT;
    QPushButton* BitBtn2;
    QPushButton* BitBtn7;
    QPushButton* BitBtnStat;
    QPushButton* BitBtn5;
    QPushButton* BitBtn3;
    QToolButton* RxSpeedButton2;
    QToolButton* RxSpeedButton3;
    platform::widgets::DataGrid* DBGrid2Grp1; // groups
    platform::widgets::DataGrid* DBGrid2Grp2; // statistics
    platform::widgets::DataGrid* DBGrid2Grp0; // stays
    platform::widgets::DataGrid* DBGrid2MTL;  // sheets of the chosen stay

    // ---- Data
    platform::fb::Query SQLMove2Grp1;
    platform::fb::Query SQLMove2Grp0;
    platform::fb::Query SQLMove2MTL;

    // The criteria as the boxes show them now.
    FreqCriteria criteria() const;

    bool groupsOpen() const { return groupsOpen_; }
    const platform::fb::ResultTable& groups() const { return groupsModel_.table(); }
    // The groups the statistics filter leaves, in their order.
    QList<int> filteredGroups() const;
    // The group the grid stands on; -1 when none.
    int currentGroup() const;
    const QList<FreqStatRow>& statistics() const { return statistics_; }
    // Makes a statistics row current, as a click in its grid does.
    void selectStatRow(int row);
    const FormDataset& stays() const { return stays_; }
    void selectStay(int row);
    const platform::fb::ResultTable& sheets() const { return sheetsModel_.table(); }

    TStatCardForm* StatCardForm() const { return statCard_.get(); }
    // The workbook of the last export; null before one.
    platform::sheet::Workbook* excel() const { return excel_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    QWidget* buildPeriod();
    QWidget* buildIdentity();
    QWidget* buildCareKinds();
    QLayout* buildScope();
    QLayout* buildButtons();
    QWidget* buildGrids();
    void connectCommands();
    void openStaysFor(int group);
    void setGroupFilter(qint64 count);
    QString institutionName() const;

    core::SharedLists& zrDBase_;
    platform::fb::ResultTableModel groupsModel_;
    bool groupsOpen_ = false;
    qint64 groupFilter_ = -1; // -1: every group
    QList<FreqStatRow> statistics_;
    QStandardItemModel* statisticsModel_;
    FormDataset stays_;
    platform::fb::ResultTableModel staysModel_;
    platform::fb::ResultTableModel sheetsModel_;
    // What the last search ran with; the stays of a group are read under it.
    FreqCriteria searched_;

    void titleColumns();
    platform::fb::ResultTable readAllStays();
    QString groupKey(const platform::fb::ResultTable& table, int row) const;
    std::unique_ptr<TStatCardForm> statCard_;
    std::unique_ptr<platform::sheet::Workbook> excel_;
};

// Creates the window for the run and connects the main window's item N29.
TFormMove2* InstallMove2(core::TMainForm& mainForm);

} // namespace reg
