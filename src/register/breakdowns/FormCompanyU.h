#pragma once

#include "register/breakdowns/BreakdownWindow.h"

class QPushButton;

namespace reg {

// The current register of the full report list broken down by the insurer
// of its cases, with a print into a new workbook. Created once for the run,
// shown modally by Enter2Company.
class TFormCompany : public BreakdownWindow {
    Q_OBJECT
public:
    explicit TFormCompany(core::SharedLists& zrDBase, QWidget* parent = nullptr);

    // Nothing happens while the report list is empty; a failing query
    // throws "Ошибка открытия реестра по компаниям" and nothing is shown.
    void Enter2Company();
    // "Печать"
    void ExcelOutClick();
    // "Закрыть"
    void CloseFormClick();

    // The register's cases every insurer's share is counted against.
    qint64 TotalCases = 0;

    QLabel* LabelCOST;
    // ---- List
    platform::widgets::DataGrid* RxDBGrid1;
    QPushButton* ExcelOut;
    QPushButton* CloseForm;

private:
    void buildLayout();
};

} // namespace reg
