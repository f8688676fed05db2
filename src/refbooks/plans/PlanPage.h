#pragma once

#include "refbooks/plans/PlanStore.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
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
class EditableBookModel;

// What the plan pages take from the reference-book window.
struct PlanContext {
    platform::fb::Database* db = nullptr;
    BookTable* plans = nullptr;  // PLANINDEX, filtered by the window
    BookTable* months = nullptr; // PLAN2MONTH
    BookTable* beds = nullptr;   // PLAN_KOEK
    core::SharedList* profiles = nullptr;
    std::function<PlanStamp()> stamp;
    std::function<QString()> institutionName;
    std::function<void()> reopenPlans; // the window's filter, reopened
};

// The plan by profile (code 10) with its months and their adults/children
// split, and the bed plan by profile (code 30) on the same plan rows.
class TPlanPage : public QWidget {
    Q_OBJECT
public:
    TPlanPage(PlanContext context, QWidget* parent = nullptr);
    ~TPlanPage() override;

    // After the window opened the plan rows: code 10 with or without months.
    void preparePlans(bool monthly);
    // Code 30: the beds of the current plan row's profile.
    void prepareBeds();
    // The window closes: a pending edit of a plan row is cancelled.
    void finish();

    // Posts the current plan row's typed values; false (row still being
    // edited) when it is refused.
    bool postPlanRow();
    // Posts the current month's typed values.
    void postMonth();
    // Leaving the months: the plan row is rebuilt from them.
    void grPlanDetailExit();
    // The month's adults/children split (nothing before 2011).
    void grPlanDetailColumns0EditButtonClick();
    // The month's comment.
    void grPlanDetailColumns7EditButtons0Click();
    void rbVMPClick();
    void rbReabilClick();
    // The current plan row changed on the bed page: the beds of its profile.
    void grPlanBedCellClick();
    // Posts the current bed period; false when it is refused (and dropped).
    bool postBedPeriod();
    void BitBtn7Click(); // export
    void BitBtn8Click(); // import
    void BitBtn4Click(); // print

    // The months of the current plan row that have a split.
    const QStringList& splitMonthList() const { return splitMonths_; }
    QDate latestBedStart() const { return latestStart_; }
    int currentPlanId() const;
    int currentMonthId() const;

    platform::widgets::DataGrid* DBGridPlan;
    platform::widgets::DataGrid* grPlanDetail;
    platform::widgets::DataGrid* DBGridPlanKoek;
    EditableBookModel* planModel;
    EditableBookModel* monthModel;
    EditableBookModel* bedModel;
    QRadioButton* rbVMP;
    QRadioButton* rbReabil;
    QPushButton* BitBtn4;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* addPlan;
    QPushButton* savePlan;
    QPushButton* splitButton;
    QPushButton* commentButton;
    QPushButton* addBed;
    QPushButton* saveBed;
    QWidget* detailPanel;
    QWidget* bedPanel;

private:
    void setupPlanGrid();
    void setupMonthGrid();
    void setupBedGrid();
    void planRowChanged(int row);
    // The plan rows as stored, the row with the key current.
    void reloadPlans(int id);
    // The months as stored, the same month current.
    void reloadMonths();
    void loadMonths();
    void rebuildSplitMonths();
    void monthEditStarted();
    void setPayMode(int payMode);
    void showBedColumns(bool beds);

    PlanContext ctx_;
    QStringList splitMonths_;
    bool detailsChanged_ = false;
    bool splitReminder_ = true;
    bool monthly_ = false;
    bool bedMode_ = false;
    bool posting_ = false;
    bool bedPosting_ = false;
    int planRow_ = -1;
    int monthRow_ = -1;
    int bedRow_ = -1;
    int bedProfile_ = 0;
    QDate latestStart_;
};

} // namespace refbooks
