#pragma once

#include <QString>

#include <exception>
#include <optional>

class QWidget;

// The last stop of every error that no window handles itself.
namespace core {

struct AppErrorReport {
    QString text;
    QString title;
    // The database engine itself is missing: nothing can work after this.
    bool endsProgram = false;
};

// What the user is told about an error.
AppErrorReport DescribeAppError(const std::exception& error);

// Tells the user (error icon) and, when the error leaves nothing to work
// with, throws ProgramExit.
void HandleAppError(const std::exception& error, QWidget* parent = nullptr);

// The application-wide handler of errors that escape every window: a
// ProgramExit ends the program with its code; any other error goes through
// HandleAppError. Returns the exit code when the program must end.
std::optional<int> HandleUnhandledError(const std::exception& error);

} // namespace core
