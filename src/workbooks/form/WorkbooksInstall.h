#pragma once

#include "workbooks/deaths/DeathsList.h"

#include <functional>

namespace core {
class TMainForm;
}

namespace workbooks {

// Connects the main window's analysis items whose generators exist: each
// click creates the analysis form for the item's number, shows it and frees
// it. The items of numbers without a generator stay greyed.
// `exportInvoiceRegister` builds the register of invoices with plan columns
// for the months given.
void InstallWorkbooks(core::TMainForm& mainForm,
                      std::function<void(int, int)> exportInvoiceRegister);

// The care kind (1..4) of the main window's radio buttons; 0 when none.
int MainCareKind(const core::TMainForm& mainForm);

// ---- The statistical report forms -----------------------------------------
class TfAnSmert;
class TfAdrRegZ2;
class TfAdresRegZ;
class TFormColMTL;
class TFCMO;
class TSvodForm;

// The report forms, made once and kept until the main window goes.
struct ReportForms {
    TfAnSmert* deaths = nullptr;    // N37
    TfAdrRegZ2* district = nullptr; // N921
    TfAdresRegZ* address = nullptr; // N38
    TFormColMTL* sheets = nullptr;  // N52, beside the main window
    TFCMO* insurers = nullptr;      // N81, whose caption is its own
    TSvodForm* summary = nullptr;   // N30, beside the main window
};

// Makes the report forms and connects their menu items. `expertise` is how
// the deaths list hands its cases to the sanctions.
ReportForms InstallReportForms(core::TMainForm& mainForm, ExpertiseHooks expertise);
// ---- Morbidity by diagnosis groups, the data-entry workbook, ОКС/ОНМК
// Connects the main window's items "Выгрузка в файл "Ввод данных"" and
// "Сведения о случаях с ОКС и ОНМК" and makes the morbidity window for the
// run; the call returned shows that window (the diagnosis-group book's
// "Провести анализ").
std::function<void()> InstallDiagInputOks(core::TMainForm& mainForm);

} // namespace workbooks
