#include "workbooks/form/WorkbooksInstall.h"

#include "workbooks/form/AnGUZOForm.h"
#include "workbooks/form/AnalysisNumbers.h"
// ---- Morbidity, the data-entry workbook, ОКС/ОНМК
#include "workbooks/diag/AnDiagForm.h"
#include "workbooks/inputdata/InputDataForm.h"
#include "workbooks/oks/OksOnmkForm.h"
// ----

#include "core/main/MainFormU.h"

#include <QAction>
#include <QRadioButton>

namespace workbooks {

int MainCareKind(const core::TMainForm& mainForm) {
    const QRadioButton* buttons[] = {mainForm.RadioButtonS1, mainForm.RadioButtonS2,
                                     mainForm.RadioButtonS3, mainForm.RadioButtonS4};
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
        if (action == nullptr || FindGenerator(entry.number) == nullptr) {
            continue;
        }
        action->setEnabled(true);
        const int number = entry.number;
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm, hooks, number] {
            // A fresh form per click, gone when the call returns or throws.
            TfmAnGUZO form(*mainForm.ZrDBase, hooks, &mainForm);
            form.Enter2Analiz(number);
        });
    }
}

// ---- Morbidity by diagnosis groups, the data-entry workbook, ОКС/ОНМК
std::function<void()> InstallDiagInputOks(core::TMainForm& mainForm) {
    InstallInputData(mainForm);
    InstallOksOnmk(mainForm);
    return InstallAnDiag(mainForm);
}

} // namespace workbooks
