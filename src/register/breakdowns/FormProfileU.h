#pragma once

#include "platform/widgets/DataGrid.h"
#include "register/breakdowns/BreakdownRules.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace core {
class TZrDBase;
}

namespace reg {

// The current register of the full report list broken down by the bed
// profile of its sheets, with a print into the workbook "t38.xlt". Created
// once for the run, shown modally by Enter2Profile.
class TFormProfile : public QDialog {
    Q_OBJECT
public:
    explicit TFormProfile(core::TZrDBase& zrDBase, QWidget* parent = nullptr);

    // Nothing happens while the report list is empty; a failing query
    // throws "Ошибка открытия реестра по профилям" and nothing is shown.
    void Enter2Profile();
    // "Печать"
    void SpeedButtonCalcClick();

    BreakdownModel& model() { return *model_; }
    BreakdownHeader header() const;

    // ---- Header
    QLabel* LabelLPU;
    QLabel* LabelTS;
    QLabel* LabelM;
    QLabel* LabelInog;
    QLabel* LabelFACT;
    QLabel* LabelCALC;
    QLabel* LabelILL;
    QLabel* LabelKD;
    QLabel* lbKDOMS;
    // ---- List
    platform::widgets::DataGrid* DBGridEh1;
    QPushButton* SpeedButtonCalc;

private:
    void buildLayout();
    QString footerText(int column, double sum) const;

    core::TZrDBase& zrDBase_;
    BreakdownModel* model_;
};

} // namespace reg
