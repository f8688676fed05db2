/*
 * Wraps Qt's event delivery in a catch for standard exceptions and lets one installed handler
 * decide whether the program goes on or leaves its event loop with an exit code.
 */
#include "platform/ui/GuardedApplication.h"

namespace platform::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleError(error);
    }
    return false;
}

void GuardedApplication::handleError(const std::exception& error) {
    if (!handler_) {
        return;
    }
    std::optional<int> exitCode;
    try {
        exitCode = handler_(error);
    } catch (const std::exception&) {
        // A handler that fails itself must not take the event loop down.
        exitCode = 1;
    }
    if (exitCode) {
        // This is QCoreApplication::exit, not the C function: it returns here, and the running
        // loop ends afterwards.
        exit(*exitCode);
    }
}

} // namespace platform::ui
