/*
 * Turns SIGTERM and SIGINT into a callback run by Qt's event loop. The blocked signals make a
 * signalfd readable, a socket notifier then calls readSignals(), and that empties the descriptor,
 * sets the received flag and runs the stored request.
 */
#include "platform/os/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform::os {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

std::atomic_bool received{false};
int signalFd = -1;
QPointer<QSocketNotifier> notifier;

std::function<void()>& terminationRequest() {
    static std::function<void()> request;
    return request;
}

void readSignals() {
    signalfd_siginfo info;
    bool any = false;
    // The descriptor does not block, so read() fails once the queue is empty and ends the loop.
    // SIGTERM and SIGINT waiting together thus lead to one request.
    while (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        any = true;
    }
    if (!any) {
        return;
    }
    // Set before the request runs: reading has taken the signals off the pending set, so
    // terminationRequested() needs the flag from here on.
    received = true;
    if (const auto& request = terminationRequest()) {
        request();
    }
}

} // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void onTerminationSignal(std::function<void()> request) {
    terminationRequest() = std::move(request);
    // The calling thread at least must not take the signals itself.
    blockTerminationSignals();
    if (signalFd < 0) {
        const sigset_t set = terminationSet();
        signalFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (signalFd < 0) {
            return;
        }
    }
    if (!notifier) {
        notifier = new QSocketNotifier(static_cast<qintptr>(signalFd), QSocketNotifier::Read,
                                       QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, &readSignals);
    }
}

bool terminationRequested() {
    if (received) {
        return true;
    }
    // Signals not yet read show up as pending only because they are blocked.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

} // namespace platform::os
