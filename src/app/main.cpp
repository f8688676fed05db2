#include "analysis/window/AnalysisInstall.h"
#include "app/ExpertiseThroughSanctions.h"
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
#include "register/search/FormMove2U.h"
#include "register/search/uFindPeople.h"
#include "workbooks/form/WorkbooksInstall.h"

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
        workbooks::InstallReportForms(mainForm, app::ExpertiseThroughSanctions(*mainForm.ZrDBase));
        // ---- Morbidity, the data-entry workbook, ОКС/ОНМК; the diagnosis
        // groups' book opens the morbidity window.
        if (auto openAnDiag = workbooks::InstallDiagInputOks(mainForm)) {
            if (auto* books = mainForm.findChild<refbooks::TRefBooksForm*>()) {
                books->setDiagAnalysis(std::move(openAnDiag));
            }
        }
    });
}
