/*
 * Creates both breakdown dialogs as children of the main form and connects their opening to
 * callbacks. Each lambda holds a copy of the window pointer, because the local struct is gone once
 * the function returns; the callbacks may therefore run only while the main form keeps the dialogs
 * alive.
 */
#include "register/breakdowns/Breakdowns.h"

#include "core/data/SharedLists.h"
#include "core/main/MainFormU.h"
#include "register/breakdowns/FormCompanyU.h"
#include "register/breakdowns/FormProfileU.h"
#include "register/history/FormHistoryU.h"

namespace reg {

BreakdownWindows InstallBreakdowns(core::TMainForm& mainForm, TFormHistory* history) {
    BreakdownWindows windows;
    windows.profile = new TFormProfile(*mainForm.ZrDBase, &mainForm);
    windows.company = new TFormCompany(*mainForm.ZrDBase, &mainForm);
    TFormProfile* profile = windows.profile;
    TFormCompany* company = windows.company;
    mainForm.EnterProfile = [profile] { profile->Enter2Profile(); };
    mainForm.EnterCompany = [company] { company->Enter2Company(); };
    if (history != nullptr) {
        history->EnterProfile = [profile] { profile->Enter2Profile(); };
        history->EnterCompany = [company] { company->Enter2Company(); };
    }
    return windows;
}

} // namespace reg
