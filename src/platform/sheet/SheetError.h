#pragma once

#include <QString>

#include <stdexcept>

namespace platform::sheet {

// Every failure of the workbook layer: a missing or broken template, a sheet
// or address that does not exist, a file that cannot be written.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace platform::sheet
