/*
 * Ties the main window's menu items to the analysis and report forms. Two patterns meet here: an
 * analysis form is built on the stack inside the click handler, while the report forms are made
 * once, during installation, and the handlers capture their pointers. The handlers use the main
 * window as their connection context and hold references into it. InstallReportForms reads the
 * window's database object at once, so that object must be set beforehand.
 */
#include "workbooks/form/WorkbooksInstall.h"

#include "workbooks/form/AnGUZOForm.h"
#include "workbooks/form/AnalysisNumbers.h"
#include "workbooks/form/Generators.h"
// ---- Morbidity, the data-entry workbook, ОКС/ОНМК
#include "workbooks/diag/AnDiagForm.h"
#include "workbooks/inputdata/InputDataForm.h"
#include "workbooks/oks/OksOnmkForm.h"
// ----

#include "workbooks/address/FormAdresRegZ.h"
#include "workbooks/deaths/FormAnSmert.h"
#include "workbooks/district/AdrsRegZ2.h"
#include "workbooks/insurers/CMOU.h"
#include "workbooks/sheets/FormCMTL.h"
#include "workbooks/summary/FormSvod.h"

#include "core/main/MainFormU.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QRadioButton>

namespace workbooks {

int MainCareKind(const core::TMainForm& mainForm) {
    const QRadioButton* buttons[] = {mainForm.RadioButtonS1, mainForm.RadioButtonS2,
                                     mainForm.RadioButtonS3, mainForm.RadioButtonS4};
    // Position k gives kind k + 1, so a checked third button returns 3; a null button pointer is
    // passed over.
    for (int k = 0; k < 4; ++k) {
        if (buttons[k] != nullptr && buttons[k]->isChecked()) {
            return k + 1;
        }
    }
    return 0;
}

void InstallWorkbooks(core::TMainForm& mainForm,
                      std::function<void(int, int)> exportInvoiceRegister) {
    WorkbookHooks hooks{[&mainForm] { return MainCareKind(mainForm); },
                        std::move(exportInvoiceRegister)};
    for (const AnalysisNumber& entry : AnalysisNumbers()) {
        QAction* action = mainForm.menuItem(entry.item);
        // An entry needs both a menu item and a generator; lacking either, it is skipped before
        // the item is enabled or connected.
        if (action == nullptr || FindGenerator(entry.number) == nullptr) {
            continue;
        }
        action->setEnabled(true);
        const int number = entry.number;
        // hooks and number are copied into the handler because both locals are gone when a click
        // comes.
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm, hooks, number] {
            // A fresh form per click, gone when the call returns or throws.
            TfmAnGUZO form(*mainForm.ZrDBase, hooks, &mainForm);
            form.Enter2Analiz(number);
        });
    }
}

// ---- The statistical report forms -----------------------------------------

namespace {

// A missing menu item drops the callback without a message, so the rest of the installation goes
// on.
void onItem(core::TMainForm& mainForm, const char* item, std::function<void()> open) {
    if (QAction* action = mainForm.menuItem(QString::fromLatin1(item))) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, &mainForm, std::move(open));
    }
}

} // namespace

ReportForms InstallReportForms(core::TMainForm& mainForm, ExpertiseHooks expertise) {
    core::TZrDBase& zr = *mainForm.ZrDBase;
    ReportForms forms;
    // expertise is moved into the deaths form and must not be read after this line.
    forms.deaths = new TfAnSmert(zr, std::move(expertise), &mainForm);
    forms.district = new TfAdrRegZ2(zr, &mainForm);
    forms.address = new TfAdresRegZ(zr, &mainForm);
    forms.sheets = new TFormColMTL(zr, &mainForm);
    forms.insurers = new TFCMO(zr.MainSDB(), &mainForm);
    forms.summary = new TSvodForm(zr, &mainForm);
    // The forms' institution grids walk the shared list for their own
    // choice; the main window's institution stays.
    onItem(mainForm, "N37", [d = forms.deaths, &zr] {
        // The guard lives until the handler ends, so it spans the whole modal call.
        const core::KeepCurrentRow keep(*zr.LPUSQL());
        platform::ui::execModal(*d);
    });
    onItem(mainForm, "N921", [d = forms.district] { platform::ui::execModal(*d); });
    onItem(mainForm, "N38", [d = forms.address, &zr] {
        const core::KeepCurrentRow keep(*zr.LPUSQL());
        platform::ui::execModal(*d);
    });
    onItem(mainForm, "N81", [d = forms.insurers] { platform::ui::execModal(*d); });
    // Opened through the form's own Enter, without execModal.
    onItem(mainForm, "N52", [w = forms.sheets] { w->Enter(); });
    onItem(mainForm, "N30", [w = forms.summary] { w->Enter(); });
    return forms;
}

// ---- Morbidity by diagnosis groups, the data-entry workbook, ОКС/ОНМК
std::function<void()> InstallDiagInputOks(core::TMainForm& mainForm) {
    InstallInputData(mainForm);
    InstallOksOnmk(mainForm);
    return InstallAnDiag(mainForm);
}

} // namespace workbooks
