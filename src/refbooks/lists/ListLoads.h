#pragma once

#include "refbooks/standards/StandardsLoad.h"

#include <QString>

#include <exception>

namespace platform::fb {
class Database;
}

namespace refbooks {

// Where a load met a record it could not take: "Файл reestrsv.dbf, запись
// 2", with ", поле BIRTHDAY" when the field is known.
QString recordPlaceText(const QString& fileName, int record, const QString& field = {});

// The cause of a failure in the user's words, without the file, record or
// field a caller names itself: the engine's failure explained, the dBase
// reader's reason, a load's own detail.
QString failureReason(const std::exception& error);

// "Файл holiday.dbf, запись 3, поле HOLIDAY: " + the reason; the record and
// field a dBase reading failure names win over the ones passed, which only
// say where the load stood.
QString recordFailureText(const QString& fileName, int record, const QString& field,
                          const std::exception& error);

// Turns the failure of one record of a load into the load's error: the
// file, the record, the field when it is known, and the cause as the engine
// or the file reader put it, so the user can find the record to mend.
[[noreturn]] void throwRecordFailure(const QString& failure, const QString& fileName, int record,
                                     const QString& field, const std::exception& error);

// Replaces a book of codes and names (LST_OPER, ANEST, COMPOPER) with the
// ID and NAME of a dBase file in one transaction; the first bad record
// rolls back, deletion included. `oem`: the names are in the OEM code
// page. Returns the number of rows loaded.
int loadCodeNameBook(platform::fb::Database& database, const QString& table, const QString& file,
                     bool oem, const LoadProgress& progress = {});

} // namespace refbooks
