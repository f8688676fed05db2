#pragma once

#include <QString>

#include <functional>

namespace platform::ui {
class GuardedApplication;
}

namespace core {

class TMainForm;

// The whole life of the program on an application object already made: the
// start-up inside the main window's creation, the windows `install` plugs
// into it, the event loop, and the end of the database engine. Every way out
// of the start-up ends here with an exit code, never with an escaped
// exception; SIGTERM and SIGINT close the windows and end the loop as the
// user's "Выход" does, and end the start wherever it is. main() blocks them
// first of all (platform::os::blockTerminationSignals).
int RunProgram(platform::ui::GuardedApplication& app, const QString& programFolder,
               const std::function<void(TMainForm&)>& install);

// What a termination signal does, on the GUI thread.
void EndOnTerminationSignal();

} // namespace core
