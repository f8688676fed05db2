#pragma once

#include "refbooks/kit/LoadError.h"

#include <QString>

namespace platform::fb {
class Database;
}

namespace refbooks {

// Replaces a book of codes and names (LST_OPER, ANEST, COMPOPER) with the
// ID and NAME of a dBase file in one transaction; the first bad record
// rolls back, deletion included. `oem`: the names are in the OEM code
// page. Returns the number of rows loaded.
int loadCodeNameBook(platform::fb::Database& database, const QString& table, const QString& file,
                     bool oem, const LoadProgress& progress = {});

} // namespace refbooks
