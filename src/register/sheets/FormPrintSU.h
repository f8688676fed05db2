#pragma once

// PrintS: the print of the statistical card.

#include "platform/print/DataSource.h"
#include "platform/print/Report.h"

#include <QString>

class QWidget;

namespace reg {

// Shows a printed form's preview. Tests stand in for the modal loop (the
// modal runner) and write the same report to a PDF instead.
void PreviewReport(const platform::print::Report& report, QWidget* parent);

// The printed statistical card (form 066/у-02) of the card's case, with one
// row per operation of the case.
class TFormPrintS {
public:
    // Both sources belong to the card and outlive the print form.
    TFormPrintS(const platform::print::DataSource& card,
                const platform::print::DataSource& operations);

    // Set by the card before each preview.
    QString QRLStacName;
    QString BedDaysField = QStringLiteral("KDMTL");
    bool PrintSickLeaveDates = true;

    const platform::print::Report& report() const { return report_; }
    void Preview(QWidget* parent) { PreviewReport(report_, parent); }

private:
    void build();

    const platform::print::DataSource& card_;
    const platform::print::DataSource& operations_;
    platform::print::Report report_;
};

} // namespace reg
