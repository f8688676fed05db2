#pragma once

// PrintM: the print of an ordinary МТЛ.

#include "platform/print/Report.h"
#include "register/sheets/FormDataset.h"
#include "register/sheets/FormPrintSU.h"

#include <QString>

class QWidget;

namespace reg {

class SheetSet;

// The printed ordinary sheet: the sheet TFormMTL shows, with the patient
// block of the card.
class TFormPrintM {
public:
    explicit TFormPrintM(const SheetSet& sheets);

    // Set by the view before each preview.
    QString NameLPU;
    QString TekDate;
    QString QRLStacName;
    QString BedDaysField = QStringLiteral("KD");
    // The doctor of the sheet (VR_FIO of MTLSQL), else the card's.
    bool DoctorFromSheet = true;
    bool PrintLeaveLabels = false;

    const platform::print::Report& report() const { return report_; }
    void Preview(QWidget* parent) { PreviewReport(report_, parent); }

private:
    void build();

    const SheetSet& sheets_;
    CurrentRowSource sheet_;
    platform::print::Report report_;
};

} // namespace reg
