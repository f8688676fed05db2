#pragma once

#include <QString>

namespace platform::fb {
class Database;
}

namespace testdata {

struct RegisterFileCounts {
    int insured = 0; // rows of polis.dbf
    int removed = 0; // rows of archive.dbf
};

// Writes the insured-persons register of the year database's local patients
// into `folder`: "polis.dbf" with those insured now, "archive.dbf" with those
// removed (every patient who died in a case, and a few who moved away), and
// the indexes the program opens beside them. Each patient, known by the
// policy number, is in exactly one of the two tables. Throws
// platform::dbf::DbfError or the database's EngineError.
RegisterFileCounts writeRegisterFiles(platform::fb::Database& year, const QString& folder);

} // namespace testdata
