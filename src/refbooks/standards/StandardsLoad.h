#pragma once

#include "refbooks/dated/DatedBook.h"
#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <stdexcept>

namespace platform::fb {
class Database;
}

// Loads of the standards of care, the standards of intensive care and the
// bed-day costs from the fund's dBase files. Each load is one transaction:
// the first record that cannot be read or stored rolls back everything,
// including the ending of the open rows that the load was to do.
namespace refbooks {

// The standard levels in the order of their files: city ("st_mesg.dbf"),
// regional ("st_meso.dbf"), district ("st_mesr.dbf"). An empty path: the
// level is not loaded and its nine cost columns get 0.
enum StandardLevel { LevelTown = 0, LevelObl = 1, LevelRayon = 2 };
using StandardFiles = std::array<QString, 3>;
// The part of the column name for each level.
QString standardLevelName(int level);
// Returns the number of standards inserted.
int loadStandards(platform::fb::Database& database, const StandardFiles& files,
                  const LoadPeriod& period, const LoadProgress& progress = {});

int loadIntensiveStandards(platform::fb::Database& database, const QString& file,
                           const LoadPeriod& period, const LoadProgress& progress = {});

// Bed-day cost files: city ("koikig.dbf"), rural ("koikis.dbf"), hospital
// ("koikih.dbf"); an empty path skips the level. At least one must be given.
using BedDayFiles = std::array<QString, 3>;
// Returns the number of file rows passed to the book.
int loadBedDayCosts(platform::fb::Database& database, const BedDayFiles& files,
                    const LoadPeriod& period, const LoadProgress& progress = {});

// Messages of the loads.
namespace loadtext {
inline const char* const mesOpen = "Ошибка открытия стоимости МЭС одного из выбранных типов МЭС "
                                   "(городской, областной, районный)";
inline const char* const reanimOpen = "Ошибка открытия файла МЭСов реанимации (reanim.dbf)";
inline const char* const mesMismatch =
    "Обнаружено расхождение МЭСов разных уровней. Операция отменена";
inline const char* const mesInsert = "Не возможно добавить МЭС в таблицу МЭСов. Операция отменена";
inline const char* const koikiOpen =
    "Ошибка открытия \"koiki.dbf\" одного из выбранных уровней (городской, сельский)";
inline const char* const koikiInsert =
    "Не возможно добавить койку в таблицу KOIKI. Операция отменена";
inline const char* const koikiNoLevel =
    "Перед загрузкой \"koiki.dbf\" необходимо выбрать хотя бы один уровень (город, село, "
    "госпиталь)";
} // namespace loadtext

} // namespace refbooks
