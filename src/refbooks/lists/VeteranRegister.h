#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

namespace platform::fb {
class Database;
class ResultTable;
} // namespace platform::fb

// The register of war veterans of 2010: which month a date stands for, the
// checks of the dates the user gives, the load of a month from a dBase file
// and the removal of a month.
namespace refbooks {

// The month flag column a page date shows: "m_1" to "m_4" within January
// to April 2010, else "m_4". Always one of those four names, because it
// becomes part of the list's statement.
QString veteranMonthColumn(const QDate& date);
// The list of the register for one of the columns above; any other text
// falls back to the last month.
QString veteranListSql(const QString& monthColumn);

// Empty when a load may run on `date`; otherwise the message to show.
QString veteranLoadDateProblem(const QDate& date);
// The same for a removal; with `deleteAll` the month does not matter, but
// a date in the register's range is still required.
QString veteranDeleteDateProblem(const QDate& date, bool deleteAll);

// Passes every record of the file to LOAD_VETERAN for `month` (1 to 4) in
// one transaction; a bad record rolls back and names file, record and
// field. Returns the number of records loaded.
int loadVeterans(platform::fb::Database& database, const QString& file, int month,
                 const LoadProgress& progress = {});
// Removes `month` from the register, or every record with `deleteAll`.
void deleteVeterans(platform::fb::Database& database, int month, bool deleteAll);

// The row of the first veteran whose names match, ignoring case; -1 when
// none does or `family` is empty. A filled patronymic compares all three
// names, a filled name without it family and name.
int findVeteran(const platform::fb::ResultTable& rows, const QString& family, const QString& name,
                const QString& father);

} // namespace refbooks
