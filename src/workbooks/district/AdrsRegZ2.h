#pragma once

#include "workbooks/district/DistrictPlan.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace core {
class TZrDBase;
}
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

// "Анализ выполнения МЗ по ОМС": the district plan-fulfilment workbook. Made
// once; the main window shows it modally.
class TfAdrRegZ2 : public QDialog {
    Q_OBJECT
public:
    explicit TfAdrRegZ2(core::TZrDBase& zrDBase, QWidget* parent = nullptr);

    DistrictPlanOptions Options() const;
    // The districts as the settings describe them, read at every run.
    QList<DistrictEntry> DistrictList() const;
    void BitBtn2Click();

    platform::widgets::DataGrid* DBGridLPU1;
    QCheckBox* AllLPU;
    QComboBox* DBLCBFrom;
    QComboBox* DBLCBTo;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;

private:
    core::TZrDBase& zr_;
};

} // namespace workbooks
