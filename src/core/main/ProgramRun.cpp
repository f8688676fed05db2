#include "core/main/ProgramRun.h"

#include "core/main/AppErrorHandler.h"
#include "core/main/MainFormU.h"
#include "core/main/ProgramExit.h"
#include "platform/fb/Database.h"
#include "platform/fb/TerminationSignal.h"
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
    platform::fb::handleTerminationSignals([] {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(application, &EndOnTerminationSignal, Qt::QueuedConnection);
        }
    });
    int code = 0;
    try {
        TMainForm mainForm(programFolder);
        platform::fb::takeOverTerminationSignals();
        if (install) {
            install(mainForm);
        }
        mainForm.show();
        code = QApplication::exec();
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
