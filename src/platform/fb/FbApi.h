#pragma once

// Internal to the database layer: access to the client library's entry
// points and the conversion of its exceptions into EngineError.

#include "platform/fb/EngineError.h"

#include <firebird/Interface.h>

#include <cerrno>

#include <utility>

namespace platform::fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status object for one call sequence; throws Firebird::FbException on errors.
class Status {
public:
    // The embedded engine (3.0.11) spins for ever in a detach entered with
    // an EINTR left in errno by a system call interrupted somewhere before:
    // every call sequence starts with a clean errno.
    Status() : status_(master()->getStatus()), wrapper_(status_) { errno = 0; }
    ~Status() { status_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs engine calls and turns the engine's exceptions into EngineError.
template <typename Fn> decltype(auto) guarded(Fn&& fn) {
    try {
        return std::forward<Fn>(fn)();
    } catch (const Firebird::FbException& e) {
        throw EngineError::fromStatus(e.getStatus());
    }
}

// Releases a reference-counted engine object at scope exit.
template <typename T> struct Releaser {
    void operator()(T* object) const {
        if (object) {
            object->release();
        }
    }
};

// Holds an engine object until scope exit. A blob or cursor that closes
// without error is let go by the client library itself, so close() drops the
// hold; one whose close was not reached or failed is released here.
template <typename T> class Held {
public:
    explicit Held(T* object) : object_(object) {}
    ~Held() {
        if (object_) {
            object_->release();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    T* operator->() const { return object_; }
    void close(Firebird::ThrowStatusWrapper* status) {
        object_->close(status);
        object_ = nullptr;
    }

private:
    T* object_;
};

constexpr unsigned kDialect = 1;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1251 = 52;

} // namespace platform::fb::detail
