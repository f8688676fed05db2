#pragma once

#include "platform/fb/Database.h"

#include <QString>

namespace testsupport {

// Runs a ";"-separated script ("set term" understood), committing each
// statement as isql does, so that tables made by one are usable by the next.
void runScript(platform::fb::Database& db, const QString& script);

} // namespace testsupport
