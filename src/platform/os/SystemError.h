#pragma once

#include <QString>

namespace platform::os {

// The operating system's error code (errno) as a Russian phrase for a
// message: "на диске нет свободного места". Codes without a phrase of
// their own keep the system's text.
QString systemErrorText(int code);

// The same for an error the system reported as its English text only (a
// database engine passes these on): known texts become the Russian phrase,
// anything else is returned as it is.
QString systemErrorText(const QString& englishText);

} // namespace platform::os
