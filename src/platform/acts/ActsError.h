#pragma once

#include <QString>

#include <stdexcept>

namespace platform::acts {

// A failure of the acts database, with the back end's own message. The text
// never carries a password: a connection string quoted by a driver is masked.
class ActsError : public std::runtime_error {
public:
    enum class Kind {
        Configuration, // AKTConStr asks for something this installation cannot do
        Connection,    // the database could not be reached
        NotOpen,       // an operation was asked of a closed connection
        Statement,     // the database refused a statement (a procedure's own check included)
    };

    ActsError(Kind kind, const QString& message);

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

} // namespace platform::acts
