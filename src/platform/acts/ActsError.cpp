/*
 * Builds the exception with passwords masked in both copies of its text, what() and message().
 */
#include "platform/acts/ActsError.h"

#include "platform/acts/ConnectionString.h"

namespace platform::acts {

ActsError::ActsError(Kind kind, const QString& message)
    : std::runtime_error(maskPasswords(message).toStdString()), kind_(kind),
      message_(maskPasswords(message)) {}

} // namespace platform::acts
