#pragma once

#include <stdexcept>

namespace core {

// Thrown where the program must end at once (the database dialog closed,
// no role for the user, a failed connection): main() returns the code.
class ProgramExit : public std::runtime_error {
public:
    explicit ProgramExit(int code) : std::runtime_error("program exit"), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace core
