#pragma once

#include "platform/print/Report.h"
#include "register/sheets/StatCardFormU.h"

#include <QString>

class QWidget;

namespace reg {

class TFormMTL;

// The printed sheet for a service: one row per service of the sheet.
class TfmPrintMTLUs {
public:
    TfmPrintMTLUs(const TFormMTL& sheets, const FormDataset& services);

    QString NameLPU;
    QString TekDate;
    QString QRLStacName;

    const platform::print::Report& report() const { return report_; }
    void Preview(QWidget* parent);

private:
    void build();

    const TFormMTL& sheets_;
    const FormDataset& services_;
    platform::print::Report report_;
};

} // namespace reg
