#pragma once

#include <QString>

#include <stdexcept>

namespace platform::print {

// A report that cannot be produced: a field its bands name is missing from
// the data, or the output file cannot be written.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace platform::print
