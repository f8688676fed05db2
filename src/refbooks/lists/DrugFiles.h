#pragma once

#include "refbooks/kit/LoadError.h"

#include <QString>

namespace platform::fb {
class Database;
}

// The drug book SPR_LEKAR_TRN and its dBase IV file "drugs.dbf" (ID N10,
// NAME_RUS C200, NAME_LATIN C200, INN_ID N10, text in the OEM code page).
namespace refbooks {

// Replaces the book with the file's records in one transaction. The file is
// opened and its fields checked before anything is deleted; a bad record
// rolls back and names file, record and field. Returns the records loaded.
int loadDrugs(platform::fb::Database& database, const QString& file,
              const LoadProgress& progress = {});

// Writes the whole book, in ID order, as a new file under `file`, replacing
// an old one only once the new one is complete. An empty book writes
// nothing and returns 0, so that an empty file never passes for a book.
int exportDrugs(platform::fb::Database& database, const QString& file);

} // namespace refbooks
