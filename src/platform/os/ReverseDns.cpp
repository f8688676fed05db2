#include "platform/os/SystemInfo.h"

#include <QHostAddress>
#include <QHostInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::os {
namespace {

// Shared between the caller and the look-up thread, which may outlive the
// call when the name server is slow.
struct LookupResult {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    QString hostName;
};

} // namespace

QString reverseDns(const QString& ipv4, int timeoutMs) {
    QHostAddress address;
    if (!address.setAddress(ipv4.trimmed()) ||
        address.protocol() != QAbstractSocket::IPv4Protocol) {
        return {};
    }
    const QString addressText = address.toString();
    auto result = std::make_shared<LookupResult>();
    // QHostInfo::fromName blocks without a limit of its own; the thread is
    // left to finish alone when the caller stops waiting.
    std::thread([result, addressText] {
        const QString name = QHostInfo::fromName(addressText).hostName();
        std::lock_guard lock(result->mutex);
        // Without a name the look-up hands the address back.
        result->hostName = name == addressText ? QString() : name;
        result->done = true;
        result->answered.notify_all();
    }).detach();

    std::unique_lock lock(result->mutex);
    result->answered.wait_for(lock, std::chrono::milliseconds(qMax(timeoutMs, 0)),
                              [&result] { return result->done; });
    return result->done ? result->hostName : QString();
}

} // namespace platform::os
