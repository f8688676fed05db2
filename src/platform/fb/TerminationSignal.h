#pragma once

#include <functional>

namespace platform::fb {

// The client library catches SIGTERM and SIGINT itself and shuts its engine
// down, which would leave the program running on dead connections. Once
// this is called, the library's shutdown on those signals is refused and
// `request` runs instead, so that the program can end on its own terms:
// closing its windows, rolling back what is open and detaching.
//
// `request` runs on a thread of the client library, not the GUI thread: it
// must only post work elsewhere. Call once, at the start of the process,
// before any database is attached.
void handleTerminationSignals(std::function<void()> request);

// The library's own handler answers a signal only once its shutdown thread
// has started, and a signal that comes earlier is lost. Once the first
// database is attached (the library's handlers are in place by then), the
// program's own handlers replace them and run `request` on the calling
// (GUI) thread. Call after handleTerminationSignals.
void takeOverTerminationSignals();

} // namespace platform::fb
