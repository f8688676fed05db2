#include "platform/fb/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <ibase.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform::fb {

namespace {

std::function<void()>& terminationRequest() {
    static std::function<void()> request;
    return request;
}

int confirmShutdown(const int reason, const int /*mask*/, void* /*arg*/) {
    if (reason != fb_shutrsn_signal) {
        return 0; // our own shutdown at the end of the process goes ahead
    }
    if (const auto& request = terminationRequest()) {
        request();
    }
    return 1; // a refusal keeps the engine and its attachments alive
}

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    // Only what is safe in a signal handler: the GUI thread reads the pipe.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void takeOverTerminationSignals() {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (const auto& request = terminationRequest()) {
            request();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void handleTerminationSignals(std::function<void()> request) {
    terminationRequest() = std::move(request);
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
}

} // namespace platform::fb
