#include "platform/fb/TerminationSignal.h"

#include <ibase.h>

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

} // namespace

void handleTerminationSignals(std::function<void()> request) {
    terminationRequest() = std::move(request);
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
}

} // namespace platform::fb
