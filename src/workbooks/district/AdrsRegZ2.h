#pragma once

// AdrsRegZ2: by address of registration of the insured (застрахованный), per district.

#include "workbooks/district/DistrictPlan.h"
#include "workbooks/kit/PeriodForm.h"

class QCheckBox;

namespace workbooks {

// "Анализ выполнения МЗ по ОМС": the district plan-fulfilment workbook. Made
// once; the main window shows it modally.
class TfAdrRegZ2 : public PeriodListForm {
    Q_OBJECT
public:
    explicit TfAdrRegZ2(core::ReportQueries& zrDBase, QWidget* parent = nullptr);

    DistrictPlanOptions Options() const;
    // The districts as the settings describe them, read at every run.
    QList<DistrictEntry> DistrictList() const;
    void BitBtn2Click();

    QCheckBox* AllLPU;
};

} // namespace workbooks
