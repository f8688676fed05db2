#pragma once

#include "register/breakdowns/BreakdownHead.h"
#include "register/breakdowns/BreakdownRules.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace core {
class ReportList;
class SharedLists;
} // namespace core
namespace platform::widgets {
class DataGrid;
}

namespace reg {

// A window of the current register of the full report list broken down one
// way: the head with the report's facts and sums above a grid of the
// breakdown. Created once for the run.
class BreakdownWindow : public QDialog {
    Q_OBJECT
public:
    BreakdownModel& model() { return *model_; }
    BreakdownHeader header() const;

    // ---- Header
    QLabel* LabelLPU;
    QLabel* LabelTS;
    QLabel* LabelM;
    QLabel* LabelInog;
    QLabel* LabelFACT; // the register's billed sum
    QLabel* LabelCALC; // the sum the breakdown adds up to
    QLabel* LabelILL;
    QLabel* LabelKD;

protected:
    BreakdownWindow(core::SharedLists& zrDBase, QList<BreakdownModel::Column> columns,
                    QWidget* parent);

    // The window's layout with the head in it: the report's facts on the
    // left, `sums` on the right.
    QVBoxLayout* buildHead(const QList<HeadLine>& sums);
    // The read-only grid of the model, the given fields' columns hidden.
    platform::widgets::DataGrid* addGrid(QVBoxLayout* layout, const char* name,
                                         const QStringList& hiddenFields);
    // The current row of the full report list with its facts shown in the
    // head; nullptr, and nothing shown, while the list is empty.
    core::ReportList* currentReport();
    // The breakdown's rows into the grid, which stands on the first.
    void showRows(platform::fb::ResultTable rows, platform::widgets::DataGrid& grid);

    core::SharedLists& zrDBase_;
    BreakdownModel* model_;

private:
    ReportFactLabels facts() const;
};

} // namespace reg
