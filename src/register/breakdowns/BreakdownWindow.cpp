/*
 * Builds what the breakdown dialogs share: the value labels, the head, a grid over one model, and
 * the step that puts the current report's facts into the head. A derived window calls buildHead
 * first and passes the layout it returns to addGrid. When it opens, it calls currentReport, loads
 * its rows and hands them to showRows. The labels and the model are created in the constructor, so
 * they exist before a derived constructor lays them out.
 */
#include "register/breakdowns/BreakdownWindow.h"

#include "core/data/SharedLists.h"
#include "platform/widgets/DataGrid.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

BreakdownWindow::BreakdownWindow(core::SharedLists& zrDBase, QList<BreakdownModel::Column> columns,
                                 QWidget* parent)
    : QDialog(parent), zrDBase_(zrDBase), model_(new BreakdownModel(std::move(columns), this)) {
    const ReportFactLabels labels = MakeReportFactLabels(this);
    LabelLPU = labels.lpu;
    LabelTS = labels.careType;
    LabelM = labels.month;
    LabelInog = labels.origin;
    LabelFACT = BreakdownValueLabel(this, "LabelFACT");
    LabelCALC = BreakdownValueLabel(this, "LabelCALC");
    LabelILL = BreakdownValueLabel(this, "LabelILL");
    LabelKD = BreakdownValueLabel(this, "LabelKD");
}

ReportFactLabels BreakdownWindow::facts() const {
    return {LabelLPU, LabelTS, LabelM, LabelInog};
}

BreakdownHeader BreakdownWindow::header() const {
    return ReportFactsShown(facts());
}

QVBoxLayout* BreakdownWindow::buildHead(const QList<HeadLine>& sums) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BreakdownHeadLayout(this, ReportFactLines(facts()), sums));
    return layout;
}

platform::widgets::DataGrid* BreakdownWindow::addGrid(QVBoxLayout* layout, const char* name,
                                                      const QStringList& hiddenFields) {
    auto* grid = new platform::widgets::DataGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model_);
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const QString& field : hiddenFields) {
        // Hiding touches only the view: the column stays in the model, so code reading
        // model_->table() still gets its values.
        grid->setColumnHidden(model_->columnOf(field), true);
    }
    layout->addWidget(grid, 1);
    return grid;
}

core::ReportList* BreakdownWindow::currentReport() {
    core::ReportList* all = zrDBase_.ReportsAll();
    if (all->isEmpty() || all->currentRow() < 0) {
        return nullptr;
    }
    ShowReportFacts(facts(), BreakdownHeaderOf(zrDBase_));
    // This is the shared list itself, so later value() calls read whichever row is current at that
    // moment.
    return all;
}

void BreakdownWindow::showRows(platform::fb::ResultTable rows, platform::widgets::DataGrid& grid) {
    model_->setTable(std::move(rows));
    // An empty result has no row 0 to stand on.
    if (model_->rowCount() > 0) {
        grid.setCurrentSourceRow(0);
    }
}

} // namespace reg
