#pragma once

// PrintMTLUs: the print of an МТЛ with its services (услуги).

#include "platform/print/Report.h"
#include "register/sheets/FormDataset.h"
#include "register/sheets/FormPrintSU.h"

#include <QString>

class QWidget;

namespace reg {

class SheetSet;

// The printed sheet for a service: one row per service of the sheet.
class TfmPrintMTLUs {
public:
    TfmPrintMTLUs(const SheetSet& sheets, const FormDataset& services);

    QString NameLPU;
    QString TekDate;
    QString QRLStacName;

    const platform::print::Report& report() const { return report_; }
    void Preview(QWidget* parent) { PreviewReport(report_, parent); }

private:
    void build();

    const SheetSet& sheets_;
    const FormDataset& services_;
    platform::print::Report report_;
};

} // namespace reg
