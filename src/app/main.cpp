#include "analysis/window/AnalysisInstall.h"
#include "core/main/AppErrorHandler.h"
#include "core/main/MainFormU.h"
#include "core/main/ProgramExit.h"
#include "platform/fb/Database.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/GuardedApplication.h"
#include "register/books/InvoiceRegister.h"
#include "register/books/Umid_KD.h"
#include "register/breakdowns/Breakdowns.h"
#include "register/history/FormHistoryU.h"
#include "register/reestr/FormReestrU.h"
#include "register/search/FormMove2U.h"
#include "register/search/uFindPeople.h"

int main(int argc, char* argv[]) {
    platform::ui::GuardedApplication app(argc, argv);
    app.setErrorHandler(core::HandleUnhandledError);
    QApplication::setApplicationName(QStringLiteral("Trellant"));
    QApplication::setApplicationDisplayName(
        QStringLiteral("Trellant — контроль стационарной помощи"));
    QApplication::setOrganizationName(QStringLiteral("ZIZAD"));
    int code = 0;
    try {
        core::TMainForm mainForm(platform::os::programFolder());
        reg::TFormReestr* reestr = reg::InstallReestr(mainForm);
        reg::InstallBreakdowns(mainForm, reg::InstallHistory(mainForm, *reestr));
        reg::InstallInvoiceRegister(mainForm);
        reg::InstallMidKd(mainForm);
        reg::InstallMove2(mainForm);
        reg::InstallFindPeople(mainForm);
        analysis::InstallAnalysisWindow(mainForm);
        mainForm.show();
        code = QApplication::exec();
    } catch (const core::ProgramExit& exit) {
        code = exit.code();
    }
    platform::fb::shutdownEngine();
    return code;
}
