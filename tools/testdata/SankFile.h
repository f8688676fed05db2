#pragma once

#include <QString>

namespace platform::fb {
class Database;
}

namespace testdata {

// Writes "sank.dbf" into `folder`: every sanction of the acts database, one
// row each, keyed by its case's IDCASE and institution code in the year
// database, as the fallback file the sanctions dialog reads when the acts
// database is out of reach. Returns the number of rows. Throws
// platform::dbf::DbfError or the database's EngineError.
int writeSankFile(platform::fb::Database& year, platform::fb::Database& acts,
                  const QString& folder);

} // namespace testdata
