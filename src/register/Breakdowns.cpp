/*
 * Builds the header texts of the breakdown windows from the values in ReportsAll, and creates the
 * profile and company windows together with the callbacks that open them from the main form and,
 * when one is given, from the history form.
 */
#include "register/Breakdowns.h"

#include "core/MainFormU.h"
#include "core/ZrDBaseU.h"
#include "register/FormCompanyU.h"
#include "register/FormHistoryU.h"
#include "register/FormProfileU.h"

namespace reg {

BreakdownHeader BreakdownHeaderOf(core::TZrDBase& zrDBase) {
    const core::ReportList* all = zrDBase.ReportsAll;
    BreakdownHeader header;
    header.lpu = all->value(QStringLiteral("LPUNAME")).toString();
    // ReportsAll gives the care type as an ID, so the name is looked up in TS; an invalid result
    // becomes "нет данных".
    const QVariant careType = zrDBase.TS->lookup(
        QStringLiteral("ID"), all->value(QStringLiteral("TIP_STAC")), QStringLiteral("NAME"));
    header.careType = careType.isValid() ? careType.toString() : QStringLiteral("нет данных");
    header.month = all->value(QStringLiteral("MONTH")).toString();
    header.origin = all->value(QStringLiteral("INOG")).toString();
    return header;
}

BreakdownWindows InstallBreakdowns(core::TMainForm& mainForm, TFormHistory* history) {
    BreakdownWindows windows;
    windows.profile = new TFormProfile(*mainForm.ZrDBase, &mainForm);
    windows.company = new TFormCompany(*mainForm.ZrDBase, &mainForm);
    // The callbacks copy these raw pointers, so both windows must outlive any call through them.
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
