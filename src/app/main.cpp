#include "analysis/window/AnalysisInstall.h"
#include "core/main/MainFormU.h"
#include "core/main/ProgramRun.h"
#include "platform/os/MemoryAllocator.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/TerminationSignals.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Translations.h"
#include "platform/widgets/WindowPlacement.h"
#include "refbooks/window/InstallRefBooks.h"
#include "refbooks/window/RefBooksU.h" // the morbidity window of the diagnosis groups
#include "register/books/InvoiceRegisterMenu.h"
#include "register/books/Umid_KD.h"
#include "register/breakdowns/Breakdowns.h"
#include "register/history/FormHistoryU.h"
#include "register/reestr/FormReestrU.h"
#include "register/sanctions/SanktRules.h"
#include "register/search/FormMove2U.h"
#include "register/search/uFindPeople.h"
#include "workbooks/form/WorkbooksInstall.h"

namespace {

// ---- The deaths list hands its cases to the sanctions here, so that the
// report forms need not link the register.
workbooks::ExpertiseHooks ExpertiseThroughSanctions(core::TZrDBase& zr) {
    constexpr int ekmp = 3;
    workbooks::ExpertiseHooks hooks;
    hooks.mayAdd = [&zr] { return reg::mayHandleKind(zr.WhoDetail(), ekmp); };
    hooks.add = [&zr](const workbooks::ExpertiseCase& e) {
        reg::SanctionCase c;
        c.UslOk = e.UslOk;
        c.Repn = e.Repn;
        c.IdCase = e.IdCase;
        c.DateEnd = e.DateEnd;
        c.ExpertCode = e.ExpertCode;
        c.Mcod = e.Mcod;
        c.PaidSum = e.PaidSum;
        c.IdIll = e.IdIll;
        c.SmoCode = e.SmoCode;
        reg::NewSanction sanction;
        sanction.kind = ekmp;
        sanction.source = e.Source;
        sanction.reasonGroup = e.ParamGroup;
        const reg::AddOutcome added =
            reg::addSanctionToCase(zr.MainSDB(), zr.con1(), c, sanction, true);
        workbooks::ExpertiseOutcome outcome;
        outcome.message = added.message;
        outcome.status = added.status == reg::AddOutcome::Status::Added
                             ? workbooks::ExpertiseOutcome::Status::Added
                         : added.status == reg::AddOutcome::Status::Skipped
                             ? workbooks::ExpertiseOutcome::Status::Skipped
                             : workbooks::ExpertiseOutcome::Status::Failed;
        return outcome;
    };
    return hooks;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before the application object starts threads of its own: a signal that
    // comes from here on waits for the program to answer it.
    platform::os::blockTerminationSignals();
    platform::os::keepLargeBlocksMapped();
    platform::ui::GuardedApplication app(argc, argv);
    // No display name: the desktop would add it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Trellant"));
    platform::ui::installQtRussian(&app);
    platform::widgets::keepWindowsOnScreen(app);
    QApplication::setOrganizationName(QStringLiteral("ZIZAD"));
    return core::RunProgram(app, platform::os::programFolder(), [](core::TMainForm& mainForm) {
        reg::TFormReestr* reestr = reg::InstallReestr(mainForm);
        reg::InstallBreakdowns(mainForm, reg::InstallHistory(mainForm, *reestr));
        reg::InstallInvoiceRegister(mainForm);
        reg::InstallMidKd(mainForm);
        reg::InstallMove2(mainForm);
        reg::InstallFindPeople(mainForm);
        refbooks::InstallRefBooks(mainForm);
        analysis::InstallAnalysisWindow(mainForm);
        workbooks::InstallWorkbooks(mainForm, [&mainForm](int monthFrom, int monthTo) {
            reg::ShowInvoiceRegister(*mainForm.ZrDBase, monthFrom, monthTo, false, true);
        });
        workbooks::InstallReportForms(mainForm, ExpertiseThroughSanctions(*mainForm.ZrDBase));
        // ---- Morbidity, the data-entry workbook, ОКС/ОНМК; the diagnosis
        // groups' book opens the morbidity window.
        if (auto openAnDiag = workbooks::InstallDiagInputOks(mainForm)) {
            if (auto* books = mainForm.findChild<refbooks::TRefBooksForm*>()) {
                books->setDiagAnalysis(std::move(openAnDiag));
            }
        }
    });
}
