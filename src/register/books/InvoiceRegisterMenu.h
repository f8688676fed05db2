#pragma once

#include <QString>

class QWidget;

namespace core {
class TMainForm;
class TZrDBase;
} // namespace core

// The main window's way into the register of invoices: it builds the
// register (InvoiceRegister) and tells the user when there is none.
namespace reg {

// Builds the register of invoices for the months and tells over `parent`
// why no workbook was shown, when none was.
void ShowInvoiceRegister(core::TZrDBase& zrDBase, int monthFrom, int monthTo, bool notAttached,
                         bool planned, QWidget* parent = nullptr);

// The main window's items "N76" (all patients) and "N90" (patients not
// attached to the institution): the month of the current report's DATE_BEG
// as first and last month, without plan columns. Does nothing without a
// current report.
void InvoiceRegisterClick(core::TZrDBase& zrDBase, const QString& itemName);

// Connects and enables the main window's items N76 and N90.
void InstallInvoiceRegister(core::TMainForm& mainForm);

} // namespace reg
