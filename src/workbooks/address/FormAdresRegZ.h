#pragma once

// AdresRegZ: the address of registration of the insured (адрес регистрации застрахованного).

#include "workbooks/address/AddressList.h"
#include "workbooks/kit/PeriodForm.h"

class QCheckBox;
class QLabel;

namespace workbooks {

// "Выборка для анализа МЗ по адресу регистрации застрахованного": the
// address list of one institution. Made once; shown modally.
class TfAdresRegZ : public PeriodListForm {
    Q_OBJECT
public:
    explicit TfAdresRegZ(core::ReportQueries& zrDBase, QWidget* parent = nullptr);

    AddressListOptions Options() const;
    void BitBtn2Click();
    void AllLPUClick();

    QCheckBox* AllLPU;
    QLabel* Label1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace workbooks
