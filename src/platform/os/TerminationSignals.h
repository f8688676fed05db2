#pragma once

#include <functional>

// SIGTERM and SIGINT ask the program to end. They are kept blocked in every
// thread and read from the process's signal queue by the GUI thread's event
// loop, never answered by a handler: a handler interrupts whatever thread it
// lands on, and the embedded database engine, entered later with the EINTR
// that interruption leaves behind, spins for ever in its detach. Blocked,
// they also never reach the client library's own handler, which would shut
// the engine down under the program's open connections.
//
// Programs started from this one get an empty signal mask from QProcess.
namespace platform::os {

// First thing in main, before any thread exists: a thread takes the signal
// mask of the thread that starts it, and a thread with the signals open would
// let one end the process on the spot.
void blockTerminationSignals();

// `request` runs on the GUI thread, from whichever event loop runs, once for
// each arrival of the signals; one that came earlier is answered as soon as a
// loop runs. Needs the application object; a later call replaces `request`.
void onTerminationSignal(std::function<void()> request);

// Whether a termination signal has come: answered already or still waiting
// for an event loop. For the places that run no loop of their own.
bool terminationRequested();

} // namespace platform::os
