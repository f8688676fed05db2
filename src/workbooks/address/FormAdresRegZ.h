#pragma once

#include "workbooks/address/AddressList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace core {
class TZrDBase;
}
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

// "Выборка для анализа МЗ по адресу регистрации застрахованного": the
// address list of one institution. Made once; shown modally.
class TfAdresRegZ : public QDialog {
    Q_OBJECT
public:
    explicit TfAdresRegZ(core::TZrDBase& zrDBase, QWidget* parent = nullptr);

    AddressListOptions Options() const;
    void BitBtn2Click();
    void AllLPUClick();

    platform::widgets::DataGrid* DBGridLPU1;
    QCheckBox* AllLPU;
    QComboBox* DBLCBFrom;
    QComboBox* DBLCBTo;
    QLabel* Label1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::TZrDBase& zr_;
};

} // namespace workbooks
