#include "core/main/ProgramRun.h"

#include "core/main/AppErrorHandler.h"
#include "core/main/MainFormU.h"
#include "core/startup/ProgramExit.h"
#include "platform/fb/Database.h"
#include "platform/os/TerminationSignals.h"
#include "platform/ui/GuardedApplication.h"

namespace core {

void EndOnTerminationSignal() {
    // Closing the windows answers an open question with "no" and lets the
    // main window keep its settings; the open transactions roll back as
    // their owners go, so nothing half-done is committed.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

int RunProgram(platform::ui::GuardedApplication& app, const QString& programFolder,
               const std::function<void(TMainForm&)>& install) {
    app.setErrorHandler(HandleUnhandledError);
    platform::os::onTerminationSignal(&EndOnTerminationSignal);
    int code = 0;
    try {
        TMainForm mainForm(programFolder);
        if (install) {
            install(mainForm);
        }
        // A signal answered inside the start's own loops (the database
        // dialog, a wait) could not end the event loop, which was not
        // running yet; one still waiting is answered by it as it starts.
        if (!platform::os::terminationRequested()) {
            mainForm.show();
            code = QApplication::exec();
        }
    } catch (const ProgramExit& exit) {
        code = exit.code();
    } catch (const std::exception& error) {
        // A start-up failure the main window passes on (the shared lists
        // that cannot be opened): the program cannot go on without them.
        code = HandleUnhandledError(error).value_or(1);
    }
    platform::fb::shutdownEngine();
    return code;
}

} // namespace core
