#pragma once

#include "register/breakdowns/BreakdownWindow.h"

class QPushButton;

namespace reg {

// The current register of the full report list broken down by the bed
// profile of its sheets, with a print into the workbook "t38.xlt". Created
// once for the run, shown modally by Enter2Profile.
class TFormProfile : public BreakdownWindow {
    Q_OBJECT
public:
    explicit TFormProfile(core::SharedLists& zrDBase, QWidget* parent = nullptr);

    // Nothing happens while the report list is empty; a failing query
    // throws "Ошибка открытия реестра по профилям" and nothing is shown.
    void Enter2Profile();
    // "Печать"
    void SpeedButtonCalcClick();

    QLabel* lbKDOMS;
    // ---- List
    platform::widgets::DataGrid* DBGridEh1;
    QPushButton* SpeedButtonCalc;

private:
    void buildLayout();
    QString footerText(int column, double sum) const;
};

} // namespace reg
