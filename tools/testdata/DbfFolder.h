#pragma once

#include <QString>

namespace platform::fb {
class Database;
}

namespace testdata {

struct DbfFolderReport {
    int insured = 0;   // rows of polis.dbf
    int removed = 0;   // rows of archive.dbf
    int sanctions = 0; // rows of sank.dbf
};

// Writes the dBase files of the demo folder from filled databases into
// `folder`, made when missing: the insured-persons register of the year's
// patients with its indexes, and the sanctions of the acts database. Files
// of these names already there are replaced whole or, on a failure, left as
// they were. Throws platform::dbf::DbfError or the database's EngineError.
DbfFolderReport writeDbfFolder(platform::fb::Database& year, platform::fb::Database& acts,
                               const QString& folder);

} // namespace testdata
